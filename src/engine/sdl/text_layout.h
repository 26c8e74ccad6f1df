#pragma once
// The font-independent half of text rendering: UTF-8 decoding, a per-character script and
// bidirectional class, paragraph direction, a compact subset of the Unicode Bidirectional Algorithm
// (UAX #9) for one line without explicit embeddings, and the cut of a line into runs that one font
// shapes at once. No SDL here, so the rules are tested on their own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Bidirectional classes (UAX #9), reduced to what one line of UI text needs.
enum class BidiClass : uint8_t { L, R, AL, EN, AN, ES, ET, CS, NSM, WS, ON };

// Decodes UTF-8; invalid bytes become U+FFFD, control characters other than tab are dropped, tab
// becomes a space (one line of text has no control codes).
std::u32string DecodeUtf8(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t c);

Script ScriptOf(char32_t c);
BidiClass BidiClassOf(char32_t c);
// Characters drawn from the colour emoji font by default (Emoji_Presentation, plus regional
// indicators and skin-tone modifiers).
bool IsEmojiPresentation(char32_t c);
// Joiners, variation selectors, keycap and tag characters that glue an emoji sequence together.
bool IsEmojiComponent(char32_t c);

// True when the first strong character is right to left.
bool IsRightToLeft(std::u32string_view text);

// Embedding level of every character for a paragraph of level `paragraphLevel` (0 or 1).
std::vector<uint8_t> ResolveLevels(std::u32string_view text, int paragraphLevel);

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

// Runs of one font, script and level, in visual order (left to right on screen).
std::vector<Run> LayoutRuns(std::u32string_view text, const std::vector<int>& fonts, int paragraphLevel);

// ISO 15924 tag HarfBuzz gets for a run ("Latn", "Arab", "Hani", ...).
const char* ScriptTag(Script s, std::u32string_view runText);

}  // namespace pebblix::engine::text
