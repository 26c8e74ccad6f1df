// Pixels as the art baker handles them: premultiplied ARGB, one 32-bit word per pixel (cairo's layout).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pebblix::tools {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // row-major, width * height

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0u) {}
    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An item to be placed in a package's atlas.
struct ArtItem {
    std::string name;
    Image image;
    bool has_nine = false;
    int nine[4] = {0, 0, 0, 0};  // left, top, right, bottom borders in design pixels
    // Pages of their own for the items that name the same group (a window's or screen's art), so
    // that a window decodes only what it shows. Empty: the family of the name ("10_3" -> "10").
    std::string page_group;
    // Largest side of the group's pages (0: the atlas's), for families shown one at a time.
    int page_side = 0;
};

}  // namespace pebblix::tools
