#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"
#include "toolkit/Geometry.h"

namespace pebblix::toolkit {

enum class AlignH { Left, Center, Right };
enum class AlignV { Top, Middle, Bottom };

struct TextFormat {
    int size = 24;
    Color color{0, 0, 0, 255};
    bool bold = false;
    int outline = 0;  // outline width in design pixels
    Color outlineColor{0, 0, 0, 255};
    AlignH align = AlignH::Left;
    AlignV valign = AlignV::Top;
    int lineSpacing = 3;  // extra space between lines
    bool operator==(const TextFormat&) const = default;
};

// A stretch of text in one style.
struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    int size = 24;
    std::string link;  // the target of a link ("event:…" in the markup), "" = none
};

// Rich text markup: [color=#rrggbb]…[/color], [b]…[/b], [size=N]…[/size], <a href='…'>…</a> (also
// [url=…]…[/url]); "\n" breaks a line. Unknown or unbalanced tags are kept as plain text.
std::vector<TextRun> ParseRichText(std::string_view markup, const TextFormat& base);
// Removes the markup, keeping the text.
std::string StripRichText(std::string_view markup);

struct TextSegment {
    int run = 0;
    std::string text;
    float x = 0, width = 0;
    engine::TextDirection direction = engine::TextDirection::Auto;  // the paragraph direction it is drawn in
};

struct TextLine {
    std::vector<TextSegment> segments;  // in visual order, left to right
    float y = 0, width = 0, height = 0;
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    float width = 0, height = 0;
    bool rtl = false;
};

// Lays runs out in lines: wraps where the Unicode line-breaking rules allow (between words, between
// Chinese and Japanese characters but never before closing punctuation or small kana, between Korean
// words), cuts an over-long word between characters. Lines are ordered by the bidirectional
// algorithm in the direction of the text's first strong letter. `maxWidth` <= 0 wraps nowhere. `sizeScale`
// multiplies every run's size (shrink-to-fit). Lines are placed by `align` inside `boxWidth`; a right-to-left
// paragraph that is left aligned is placed on the right.
TextLayoutResult LayoutText(const std::vector<TextRun>& runs, const TextFormat& fmt, float maxWidth,
                            float boxWidth, bool singleLine, float sizeScale, engine::TextRenderer* text);

// The engine style that draws a run at `scale` times its size.
engine::TextStyle RunStyle(const TextRun& run, const TextFormat& fmt, float scale,
                           engine::TextDirection direction = engine::TextDirection::Auto);

// UTF-8 helpers.
char32_t NextCodepoint(std::string_view s, size_t& i);
size_t CodepointCount(std::string_view s);

}  // namespace pebblix::toolkit
