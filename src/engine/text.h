#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render.h"
#include "engine/types.h"

namespace pebblix::engine {

// Base direction of a paragraph: Auto takes it from the first strong character (left to right when
// there is none).
enum class TextDirection : uint8_t { Auto, LeftToRight, RightToLeft };

struct TextStyle {
    int sizePx = 24;
    bool bold = false;
    Color color{255, 255, 255, 255};
    int outlinePx = 0;
    Color outlineColor{0, 0, 0, 255};
    TextDirection direction = TextDirection::Auto;
};

// A run of text drawn into a texture. The texture belongs to the caller (Renderer::DestroyTexture).
struct TextImage {
    TextureId texture = 0;
    int w = 0, h = 0;
    int baseline = 0;  // pixels from the top to the baseline
};

// Shaped text through a chain of fonts: Latin and Cyrillic, Arabic (right to left, joined), Chinese in
// both scripts, Japanese, Korean and colour emoji. Each character is drawn with the first font of the
// chain that has it; runs of one script are shaped together.
class TextRenderer {
  public:
    virtual ~TextRenderer() = default;
    // Size of one line of text without drawing it.
    virtual TextureSize Measure(std::string_view utf8, const TextStyle& style) = 0;
    // One line of text; an empty string gives an empty image.
    virtual TextImage Render(std::string_view utf8, const TextStyle& style) = 0;
    // Line height (ascent + descent + gap) for a size.
    virtual int LineHeight(int sizePx, bool bold) = 0;
    // Whether the paragraph's base direction is right to left (first strong character).
    virtual bool IsRightToLeft(std::string_view utf8) = 0;
    // The game's current language as an engine language name ("ChineseTraditional", "Japanese", ...).
    // Han characters look different in each of the Chinese scripts and Japanese; this picks the
    // regional glyph forms for text that does not tell by itself (kana mean Japanese, Hangul Korean).
    virtual void SetLanguageHint(std::string_view /*languageName*/) {}
    // Does the costly part of a later Render (shaping, hinting, drawing the pixels) now and keeps the
    // result, so a window that is about to open finds its texts ready. No texture is made.
    virtual void Prepare(std::string_view /*utf8*/, const TextStyle& /*style*/) {}
};

}  // namespace pebblix::engine
