#pragma once
// The Unicode rules text layout needs, font-independent: bidirectional levels (UAX #9, through
// FriBidi), the visual order of runs on a line, line-break opportunities (UAX #14, through
// libunibreak) and where one user-perceived character ends. The toolkit wraps and orders lines
// with them; the text backend orders the runs of one line.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/text.h"

namespace pebblix::engine::text {

// Embedding level of every character of one paragraph (odd = right to left). `paragraphLevel`, when
// given, receives the paragraph's own level (0 or 1): the direction asked, or with Auto the first
// strong character's.
std::vector<uint8_t> BidiLevels(std::u32string_view text, TextDirection direction,
                                int* paragraphLevel = nullptr);

// True when the first strong character is right to left.
bool IsRightToLeft(std::u32string_view text);

// Indices of items with the given levels in the order they appear from left to right (UAX #9 L2:
// from the highest level down to the lowest odd one, every stretch at or above it is reversed).
std::vector<size_t> VisualOrder(const std::vector<uint8_t>& levels);

enum class LineBreak : uint8_t { Mandatory, Allowed, None };

// Whether a line may (or must) end after each character. Tailored for the game's languages: Korean
// breaks between words rather than between syllables, Japanese small kana and "ー" never begin a
// line, and a user-perceived character (an emoji with
// its skin tone or joiners, a flag, a letter with its marks) is never split. The last character
// always gets Mandatory.
std::vector<LineBreak> LineBreaks(std::u32string_view text);

// For every character, whether it begins a user-perceived character (a combining mark, joiner,
// variation selector, skin tone or keycap continues the one before; regional indicators pair into
// flags). A word too long for a line is cut only where this is true.
std::vector<bool> ClusterStarts(std::u32string_view text);

}  // namespace pebblix::engine::text
