// Rasterizing SVG art and drawing emoji tile cards.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "image.h"

namespace pebblix::tools {

// Renders the SVG at `width` x `height` pixels; 0 for both means the document's own size. The
// document keeps its aspect ratio inside the box. Returns false with a message on any failure.
bool RasterizeSvg(const std::filesystem::path& file, int width, int height, Image& out, std::string& error);

struct CardStyle {
    std::uint32_t top = 0xFFFFFFFFu;  // face gradient, opaque ARGB
    std::uint32_t bottom = 0xFFFFF1D6u;
    std::uint32_t edge = 0xFFF0A860u;  // the card's thick lower edge and outline
};

// Draws colour emoji from a colour font (CBDT/sbix bitmaps through FreeType, shaped with HarfBuzz so
// that sequences such as flags and ZWJ families come out as one picture).
class EmojiPainter {
  public:
    explicit EmojiPainter(const std::filesystem::path& font);
    ~EmojiPainter();
    EmojiPainter(const EmojiPainter&) = delete;
    EmojiPainter& operator=(const EmojiPainter&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }

    // A card `size` x `size` with the emoji centred on its face.
    bool DrawCard(const std::string& utf8, int size, const CardStyle& style, Image& out, std::string& error);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    std::string error_;
};

// "#RRGGBB" or "#AARRGGBB" to ARGB; false on anything else.
bool ParseColour(const std::string& text, std::uint32_t& argb);

}  // namespace pebblix::tools
