// Packs a package's items into atlas pages and writes them with their index (atlas.json).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image.h"

namespace pebblix::tools {

struct Placement {
    int page = 0;
    int x = 0, y = 0;  // top-left of the item itself; the extruded border lies outside it
};

struct AtlasLayout {
    std::vector<Placement> placements;  // one per item, in the order given
    std::vector<int> page_width, page_height;
    std::vector<std::string> rejected;  // items larger than a page
};

constexpr int kMaxPage = 2048;
constexpr int kPadding = 2;  // transparent gap between the extruded borders of neighbours
constexpr int kExtrude = 1;  // edge pixels repeated round each item so that filtering never bleeds

// Deterministic skyline packing. Items that cannot fit on any page keep page -1 and are named in
// `rejected`.
AtlasLayout Pack(const std::vector<ArtItem>& items, int max_page = kMaxPage);

// Builds the pages, writes <dir>/atlas<N>.png and <dir>/atlas.json, and removes pages left over from
// an earlier, larger bake. Files whose content is unchanged are not rewritten. Returns false on an
// I/O error.
bool WriteAtlas(const std::filesystem::path& dir, const std::vector<ArtItem>& items,
                const AtlasLayout& layout, std::string& error);

}  // namespace pebblix::tools
