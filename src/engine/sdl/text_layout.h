#pragma once
// The font-independent half of text rendering: UTF-8 decoding, a per-character script, the choice
// of font for every character and the cut of a line into runs that one font shapes at once, in
// visual order by the bidirectional levels of engine/text_unicode.h. No SDL here, so the rules are
// tested on their own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_unicode.h"

namespace pebblix::engine::text {

// Scripts as far as font choice and shaping care. Common and Inherited take their neighbours' script.
enum class Script : uint8_t {
    Common,
    Inherited,
    Latin,
    Greek,
    Cyrillic,
    Arabic,
    Hebrew,
    Thai,
    Devanagari,
    Cjk,
    Hangul,
    Other
};

// Decodes UTF-8; invalid bytes become U+FFFD, control characters other than tab are dropped, tab
// becomes a space (one line of text has no control codes).
std::u32string DecodeUtf8(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t c);

Script ScriptOf(char32_t c);
// Characters drawn from the colour emoji font by default (Emoji_Presentation, plus regional
// indicators and skin-tone modifiers).
bool IsEmojiPresentation(char32_t c);
// Joiners, variation selectors, keycap and tag characters that glue an emoji sequence together.
bool IsEmojiComponent(char32_t c);

// Which font of the chain draws a character; -1 = none has it.
using CoverageFn = std::function<bool(int font, char32_t c)>;

struct FontChainInfo {
    int fontCount = 0;
    int emojiFont = -1;  // index of the colour emoji font in the chain, -1 = none
};

// Picks a font for every character: emoji sequences go to the emoji font, characters of a script
// to the first font that has them, neutral characters stay with their neighbours' font when it has
// them (so an Arabic phrase with its spaces and punctuation is shaped as a whole). Characters that no
// font has get font 0 (drawn as the font's missing-glyph box).
std::vector<int> AssignFonts(std::u32string_view text, const FontChainInfo& chain, const CoverageFn& has);

struct Run {
    size_t begin = 0, end = 0;  // character range in the logical text
    int font = 0;
    Script script = Script::Latin;
    uint8_t level = 0;  // odd = right to left
    bool rtl() const { return level & 1; }
};

// Runs of one font, script and level, in visual order (left to right on screen), for a line whose
// paragraph direction is `direction`.
std::vector<Run> LayoutRuns(std::u32string_view text, const std::vector<int>& fonts, TextDirection direction);

// ISO 15924 tag HarfBuzz gets for a run ("Latn", "Arab", "Hani", ...).
const char* ScriptTag(Script s, std::u32string_view runText);

}  // namespace pebblix::engine::text
