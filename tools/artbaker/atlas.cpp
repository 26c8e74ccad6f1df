/*
 * Packs images into atlas pages and writes them as PNG files with a JSON index. Pack groups the
 * items into families, tries several page widths for each through PackFamily, and gives each item
 * a page and position, or page -1 if it was rejected. WriteAtlas then copies the images into place
 * and writes pages and index. It matches placements to items by position in the vector, so it
 * needs the same items in the same order as Pack. Packing reserves the margin that Blit fills, so
 * both must agree on kExtrude.
 */
#include "atlas.h"

#include <algorithm>
#include <fstream>
#include <numeric>

#include <cairo.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace pebblix::tools {
namespace {

// One step of the skyline: over the columns from x to x + width, y is the first free row.
struct Segment {
    int x, y, width;
};

// Tracks the free space of one page as a row of segments. They run from left to right without gaps
// and together span the page width, which Fits relies on. Space enclosed beneath a segment is
// given up, not reused.
class Skyline {
  public:
    Skyline(int width, int height) : width_(width), height_(height), line_{{0, 0, width}} {}

    // Bottom-left rule: the lowest top edge wins, then the leftmost position.
    bool Insert(int w, int h, int& out_x, int& out_y) {
        // One more than any top edge that fits, so the first position found is taken. The index
        // stays -1 if there is none; the skyline and the outputs are then left as they were.
        int best_top = height_ + 1, best_x = 0, best_index = -1, best_y = 0;
        for (std::size_t i = 0; i < line_.size(); ++i) {
            int y = 0;
            if (!Fits(i, w, h, y)) continue;
            if (y + h < best_top || (y + h == best_top && line_[i].x < best_x)) {
                best_top = y + h;
                best_x = line_[i].x;
                best_y = y;
                best_index = static_cast<int>(i);
            }
        }
        if (best_index < 0) return false;
        Place(static_cast<std::size_t>(best_index), w, h, best_y);
        out_x = best_x;
        out_y = best_y;
        return true;
    }

  private:
    // Finds the row at which a w x h box rests when its left edge is at segment `index`: the
    // largest y of the segments it spans. With segments (x, y, width) of (0, 3, 4), (4, 2, 5), (9,
    // 0, 1), a box 6 wide at index 0 spans the first two and rests at 3.
    bool Fits(std::size_t index, int w, int h, int& y) const {
        if (line_[index].x + w > width_) return false;
        int left = w;
        y = line_[index].y;
        for (std::size_t i = index; left > 0; ++i) {
            if (i >= line_.size()) return false;
            y = std::max(y, line_[i].y);
            if (y + h > height_) return false;
            left -= line_[i].width;
        }
        return true;
    }

    // Needs an index and y that Fits has accepted. On a 10 wide page with segments (0, 3, 4), (4,
    // 0, 6), placing a 5 x 2 box at index 1 gives (0, 3, 4), (4, 2, 5), (9, 0, 1).
    void Place(std::size_t index, int w, int h, int y) {
        const int x = line_[index].x;
        line_.insert(line_.begin() + static_cast<std::ptrdiff_t>(index), Segment{x, y + h, w});
        // Trim or drop the segments now covered by the new one.
        for (std::size_t i = index + 1; i < line_.size();) {
            // How far the new segment reaches into this one. In the example above it is 4 + 5 - 4
            // = 5 of 6 columns, so the old segment keeps one column, starting at 9.
            const int covered = x + w - line_[i].x;
            if (covered <= 0) break;
            if (covered >= line_[i].width) {
                line_.erase(line_.begin() + static_cast<std::ptrdiff_t>(i));
                // Erasing moves the next segment to index i, so i must not advance.
                continue;
            }
            line_[i].x += covered;
            line_[i].width -= covered;
            break;
        }
        // Joins neighbours of equal height. After a join i stays, because the wider segment may
        // also match the one that follows.
        for (std::size_t i = 0; i + 1 < line_.size();) {
            if (line_[i].y == line_[i + 1].y) {
                line_[i].width += line_[i + 1].width;
                line_.erase(line_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            } else {
                ++i;
            }
        }
    }

    int width_, height_;
    std::vector<Segment> line_;
};

// A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Leaves a file with the same content alone, so its modification time does not change; that counts
// as success too. Sizes are compared first, which avoids reading a file that must differ.
bool WriteIfChanged(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (fs::exists(p, ec) && fs::file_size(p, ec) == bytes.size() && ReadAll(p) == bytes) return true;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Cairo delivers the PNG in pieces, so each call appends to the vector passed as closure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Pixels are copied unconverted, so they must already be in cairo's ARGB32 form: 32-bit values in
// native byte order with premultiplied alpha.
std::vector<std::uint8_t> EncodePng(const Image& page) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.width, page.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so the stride can exceed width * 4 and the rows are copied one at a
    // time.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < page.height; ++y)
        std::copy_n(&page.pixels[static_cast<std::size_t>(y) * page.width], page.width,
                    reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    // Cairo has to be told that the pixels were changed directly, without its drawing calls.
    cairo_surface_mark_dirty(surface);
    std::vector<std::uint8_t> bytes;
    cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// (x0, y0) is the corner of the image itself, so kExtrude pixels must be free around it on all
// sides. The repeated border keeps filtered sampling at the image's edge from picking up foreign
// pixels.
void Blit(Image& page, const Image& img, int x0, int y0) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) page.At(x0 + x, y0 + y) = img.At(x, y);
    // Repeat the outermost pixels one step outwards (corners included).
    for (int e = 1; e <= kExtrude; ++e) {
        for (int x = -e; x < img.width + e; ++x) {
            // For an image 3 wide and e = 1, x runs from -1 to 3 and reads columns 0, 0, 1, 2, 2.
            const int sx = std::clamp(x, 0, img.width - 1);
            page.At(x0 + x, y0 - e) = img.At(sx, 0);
            page.At(x0 + x, y0 + img.height - 1 + e) = img.At(sx, img.height - 1);
        }
        for (int y = 0; y < img.height; ++y) {
            page.At(x0 - e, y0 + y) = img.At(0, y);
            page.At(x0 + img.width - 1 + e, y0 + y) = img.At(img.width - 1, y);
        }
    }
}

}  // namespace

namespace {
// "10_3" -> "10", "t_12" -> "t"; names not ending in "_<number>" are of the common family "".
std::string NameFamily(const std::string& name) {
    // Splits at the last underscore, so "a_1_2" belongs to "a_1". A name such as "_5", "a_" or
    // "a_2x" has no family of its own.
    const std::size_t bar = name.rfind('_');
    if (bar == std::string::npos || bar + 1 >= name.size() || bar == 0) return {};
    for (std::size_t i = bar + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return {};
    return name.substr(0, bar);
}

// A declared group comes before the name's family; "=" keeps the two kinds apart.
std::string Family(const ArtItem& item) {
    return item.page_group.empty() ? NameFamily(item.name) : "=" + item.page_group;
}

// The pages of one family packed at most `width` wide (and no wider than an item's own page side).
struct FamilyPages {
    std::vector<std::pair<std::size_t, Placement>> placed;  // item index, where
    // Sizes by page number, as cropped to the content.
    std::vector<int> width, height;
    // Total pixels over the pages, the measure by which Pack compares widths.
    long long area = 0;
};

// A page side of zero or less means the item sets no limit. With max_page 2048, an item asking for
// 512 gets 512 and one with 0 gets 2048.
int Side(const ArtItem& item, int max_page) {
    return item.page_side > 0 ? std::min(item.page_side, max_page) : max_page;
}

// First fit: an item goes to the earliest page with room, and a new page is opened when none has
// any. Callers must pass a width no smaller than the widest cell and only items whose cell fits
// their own side; that is why the Insert into a fresh page is expected to succeed.
FamilyPages PackFamily(const std::vector<ArtItem>& items, const std::vector<std::size_t>& family, int width,
                       int max_page) {
    FamilyPages out;
    std::vector<Skyline> pages;
    for (std::size_t index : family) {
        const Image& img = items[index].image;
        const int side = Side(items[index], max_page);
        // A cell holds the image, its repeated border on both sides and the padding once, at the
        // right and bottom, which is enough to part it from its neighbours.
        const int cw = img.width + 2 * kExtrude + kPadding, ch = img.height + 2 * kExtrude + kPadding;
        int x = 0, y = 0;
        std::size_t page = 0;
        for (; page < pages.size(); ++page)
            if (pages[page].Insert(cw, ch, x, y)) break;
        if (page == pages.size()) {
            pages.emplace_back(std::min(width, side), side);
            pages.back().Insert(cw, ch, x, y);
            out.width.push_back(0);
            out.height.push_back(0);
        }
        // The placement is the corner of the image, not of its cell, which is what Blit and the
        // index expect.
        out.placed.emplace_back(index, Placement{static_cast<int>(page), x + kExtrude, y + kExtrude});
        // Pages are cropped to what they hold (rounded up to 4 px) rather than kept at the full size.
        auto round4 = [](int v) { return (v + 3) / 4 * 4; };
        // The page grows with the cells it receives: a cell ending at 61 makes it 64 wide, one
        // ending at 64 leaves it at that.
        out.width[page] = std::max(out.width[page], std::min(round4(x + cw), side));
        out.height[page] = std::max(out.height[page], std::min(round4(y + ch), side));
    }
    for (std::size_t p = 0; p < out.width.size(); ++p)
        out.area += static_cast<long long>(out.width[p]) * out.height[p];
    return out;
}

}  // namespace

AtlasLayout Pack(const std::vector<ArtItem>& items, int max_page) {
    AtlasLayout layout;
    // Page -1 marks an item without a place. Rejected items keep it, and WriteAtlas skips them.
    layout.placements.assign(items.size(), Placement{-1, 0, 0});
    // Indices are sorted instead of the items, so placements can be stored by input position.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Tall items first packs tightly; the name breaks ties so that the result never depends on input order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Image &ia = items[a].image, &ib = items[b].image;
        if (ia.height != ib.height) return ia.height > ib.height;
        if (ia.width != ib.width) return ia.width > ib.width;
        return items[a].name < items[b].name;
    });
    // Items of one family ("10_3", "10_4": the cards of a tile set; "t_1", "t_2": the set icons) share
    // pages of their own, so a window that shows one set decodes that set's page and not the others.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return Family(items[a]) < Family(items[b]); });
    // After the stable sort a family is one unbroken run, still with its tallest items first. Each
    // pass handles the run from begin to end.
    for (std::size_t begin = 0; begin < order.size();) {
        const std::string family = Family(items[order[begin]]);
        std::vector<std::size_t> members;
        int widest = 1;
        std::size_t end = begin;
        for (; end < order.size() && Family(items[order[end]]) == family; ++end) {
            const std::size_t index = order[end];
            const Image& img = items[index].image;
            const int side = Side(items[index], max_page);
            const int cw = img.width + 2 * kExtrude + kPadding, ch = img.height + 2 * kExtrude + kPadding;
            // The margins count towards the limit, so an image exactly as large as its page side
            // is rejected. Images without pixels are rejected as well.
            if (img.width <= 0 || img.height <= 0 || cw > side || ch > side) {
                layout.rejected.push_back(items[index].name);
                continue;
            }
            members.push_back(index);
            widest = std::max(widest, cw);
        }
        begin = end;
        // With all its items rejected a family adds no page.
        if (members.empty()) continue;
        // A page is decoded whole, so its pixels are what it costs: of the widths that need no more
        // pages than the widest, the one whose pages hold the fewest pixels (a tile set's 21 cards
        // 7 x 3 rather than 20 and one). Ties keep the wider page.
        FamilyPages best = PackFamily(items, members, max_page, max_page);
        // Starts at the largest multiple of 4 below max_page, for example 2044 for 2048. It stops
        // at the widest cell, since a narrower page could not hold that item.
        for (int width = (max_page - 1) / 4 * 4; width >= widest; width -= 4) {
            FamilyPages p = PackFamily(items, members, width, max_page);
            if (p.width.size() == best.width.size() && p.area < best.area) best = std::move(p);
        }
        // PackFamily numbers its pages from 0, so they are shifted past those of earlier families:
        // with 3 pages already laid out, page 1 of this family becomes page 4.
        const int first_page = static_cast<int>(layout.page_width.size());
        for (const auto& [index, at] : best.placed)
            layout.placements[index] = Placement{first_page + at.page, at.x, at.y};
        layout.page_width.insert(layout.page_width.end(), best.width.begin(), best.width.end());
        layout.page_height.insert(layout.page_height.end(), best.height.begin(), best.height.end());
    }
    // Sorted by name, so the list does not follow the packing order.
    std::sort(layout.rejected.begin(), layout.rejected.end());
    return layout;
}

bool WriteAtlas(const fs::path& dir, const std::vector<ArtItem>& items, const AtlasLayout& layout,
                std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    std::vector<Image> pages;
    for (std::size_t p = 0; p < layout.page_width.size(); ++p)
        pages.emplace_back(layout.page_width[p], layout.page_height[p]);
    nlohmann::json index;
    index["pages"] = nlohmann::json::array();
    index["items"] = nlohmann::json::object();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Placement& at = layout.placements[i];
        if (at.page < 0) continue;
        const ArtItem& item = items[i];
        Blit(pages[static_cast<std::size_t>(at.page)], item.image, at.x, at.y);
        // Position and size describe the image alone, without border or padding.
        nlohmann::json entry = {
            {"page", at.page}, {"x", at.x}, {"y", at.y}, {"w", item.image.width}, {"h", item.image.height}};
        if (item.has_nine) entry["nine"] = {item.nine[0], item.nine[1], item.nine[2], item.nine[3]};
        // Entries are keyed by name, so names must be unique; a repeated one replaces the earlier
        // entry.
        index["items"][item.name] = entry;
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string name = "atlas" + std::to_string(p) + ".png";
        // Names are added in page order, so an item's "page" is an index into this array.
        index["pages"].push_back(name);
        if (!WriteIfChanged(dir / name, EncodePng(pages[p]))) {
            error = "cannot write " + (dir / name).string();
            return false;
        }
    }
    // Removes pages left by an earlier, larger atlas, counting up until a file is not there. If 4
    // pages existed and 2 are written now, atlas2.png and atlas3.png go and the missing atlas4.png
    // ends the loop.
    for (std::size_t p = pages.size();; ++p) {
        const fs::path stale = dir / ("atlas" + std::to_string(p) + ".png");
        if (!fs::remove(stale, ec)) break;
    }
    // The index is written last, so a page that fails to write leaves the previous index in place.
    // The JSON object keeps its keys sorted, so the order of the items does not change the text.
    const std::string text = index.dump(1) + "\n";
    if (!WriteIfChanged(dir / "atlas.json", std::vector<std::uint8_t>(text.begin(), text.end()))) {
        error = "cannot write " + (dir / "atlas.json").string();
        return false;
    }
    return true;
}

}  // namespace pebblix::tools
