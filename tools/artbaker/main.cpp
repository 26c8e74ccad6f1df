// artbaker: bakes the SVG art of each UI package, and the emoji tile cards, into atlas pages.
//
//   artbaker --art DIR --out DIR [--tiles DIR] [--emoji-font FILE] [--stamp FILE] [--quiet]
//
// DIR/<Package>/*.svg (+ optional art.json) -> OUT/UI/<Package>/atlas<N>.png and atlas.json.
// Tile sets TILES/<set>.json become the items "<set>_<n>" and "t_<set>" of package "Game".
// Broken inputs are reported one line each and skipped; the bake still succeeds.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas.h"
#include "raster.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace pebblix::tools;

namespace {

constexpr int kPicturesPerSet = 21;
constexpr int kCardSize = 96;   // the largest board tile is 92 design px
// A set icon takes 132 px in a page: 128, plus a border of 1 on each side, plus a gap of 2.
// BakeTileSet asks for a page side of 2 * 132 = 264, which has room for two by two icons.
constexpr int kIconSize = 128;  // theme list icon
const char* const kDefaultEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Only Warn raises this. It feeds the closing summary in main and has no effect on the exit code.
int g_warnings = 0;

void Warn(const std::string& message) {
    std::cerr << "artbaker: " << message << "\n";
    ++g_warnings;
}

// The extension includes its dot and is compared with case. Directory order is unspecified, so the
// list is sorted to make every run see the files in the same order. A directory that cannot be
// read gives an empty list, because the error goes to ec instead of being thrown.
std::vector<fs::path> FilesWithExtension(const fs::path& dir, const std::string& ext) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened ends up in the same handler as malformed JSON, since parsing an
// unreadable stream throws. The assignment happens only after a full parse, so out is untouched on
// failure.
bool ReadJson(const fs::path& file, json& out) {
    try {
        std::ifstream in(file);
        out = json::parse(in);
        return true;
    } catch (const std::exception& e) {
        Warn("skipping " + file.string() + ": " + e.what());
        return false;
    }
}

// Zero width and height leave the size to the SVG itself, and an empty page leaves the item in the
// group derived from its name. BakeSvgs uses a default-constructed value for pictures that have no
// entry.
struct ItemSettings {
    int width = 0, height = 0;
    bool has_nine = false;
    int nine[4] = {0, 0, 0, 0};
    std::string page;
};

std::map<std::string, ItemSettings> ReadArtSettings(const fs::path& file) {
    std::map<std::string, ItemSettings> settings;
    json j;
    // The existence test comes first so that a package without art.json passes silently. Only a
    // file that exists but does not parse is reported, by ReadJson.
    if (!fs::exists(file) || !ReadJson(file, j)) return settings;
    if (!j.is_object()) {
        Warn("skipping " + file.string() + ": expected an object of items");
        return settings;
    }
    for (auto& [name, entry] : j.items()) {
        if (name.starts_with("_")) continue;  // notes for the artist
        ItemSettings s;
        // A wrong type or a short array throws from at() or get(), and the range checks throw too,
        // so a single handler drops the whole entry. The picture is then baked as if it had no
        // entry, not with the half that was read.
        try {
            if (entry.contains("size")) {
                s.width = entry["size"].at(0).get<int>();
                s.height = entry["size"].at(1).get<int>();
                if (s.width <= 0 || s.height <= 0) throw std::runtime_error("size must be positive");
            }
            if (entry.contains("nine")) {
                for (int k = 0; k < 4; ++k)
                    s.nine[k] = entry["nine"].at(static_cast<std::size_t>(k)).get<int>();
                s.has_nine = true;
            }
            if (entry.contains("page")) {
                s.page = entry["page"].get<std::string>();
                if (s.page.empty()) throw std::runtime_error("page must name a group");
            }
        } catch (const std::exception& e) {
            Warn(file.string() + ": ignoring the entry \"" + name + "\": " + e.what());
            continue;
        }
        settings[name] = s;
    }
    return settings;
}

void BakeSvgs(const fs::path& dir, std::vector<ArtItem>& items) {
    auto settings = ReadArtSettings(dir / "art.json");
    // Names go in only after a successful rasterization. An entry whose SVG is missing or failed
    // to render is therefore reported by the loop at the end.
    std::set<std::string> seen;
    for (const fs::path& file : FilesWithExtension(dir, ".svg")) {
        ArtItem item;
        item.name = file.stem().string();
        const auto it = settings.find(item.name);
        const ItemSettings s = it != settings.end() ? it->second : ItemSettings{};
        std::string error;
        if (!RasterizeSvg(file, s.width, s.height, item.image, error)) {
            Warn("skipping " + file.string() + ": " + error);
            continue;
        }
        seen.insert(item.name);
        item.page_group = s.page;
        if (s.has_nine) {
            const int* n = s.nine;
            // The borders are checked against the rendered size, so this has to follow
            // RasterizeSvg. At least one pixel must remain between opposite borders: with a width
            // of 20, left 10 and right 9 pass, while 10 and 10 do not.
            if (n[0] < 0 || n[1] < 0 || n[2] < 0 || n[3] < 0 || n[0] + n[2] >= item.image.width ||
                n[1] + n[3] >= item.image.height) {
                Warn(file.string() + ": nine-slice borders do not fit the item; baked without them");
            } else {
                item.has_nine = true;
                std::copy_n(n, 4, item.nine);
            }
        }
        items.push_back(std::move(item));
    }
    for (const auto& [name, s] : settings)
        if (!seen.contains(name))
            Warn((dir / "art.json").string() + ": no picture \"" + name + ".svg\" was baked");
}

// An absent key counts as success and leaves out at the default the caller put there. False means
// the key is present but unusable, and the caller then drops the set.
bool Colour(const json& card, const char* key, std::uint32_t& out, const fs::path& file) {
    if (!card.contains(key)) return true;
    if (card[key].is_string() && ParseColour(card[key].get<std::string>(), out)) return true;
    Warn(file.string() + ": \"card." + key + "\" must be a colour like \"#ffcc88\"");
    return false;
}

// One tile set: 21 cards and the theme icon. A set with a fault is left out whole, so that a board
// never shows half a set.
void BakeTileSet(const fs::path& file, EmojiPainter& painter, std::vector<ArtItem>& items) {
    const std::string id = file.stem().string();
    // The stem becomes part of every item name, so only the digits 0 to 9 are accepted, and an
    // empty stem is refused as well.
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Warn("skipping " + file.string() + ": a tile set file is named by its set number");
        return;
    }
    json j;
    if (!ReadJson(file, j)) return;
    if (!j.is_object() || !j.contains("emoji") || !j["emoji"].is_array()) {
        Warn("skipping " + file.string() + ": expected an object with an array \"emoji\"");
        return;
    }
    std::vector<std::string> emoji;
    // An entry that is not a string becomes an empty one, not a gap, so the count and the
    // positions of the others stay right. Two such entries are caught by the repeat check below.
    for (const json& e : j["emoji"]) emoji.push_back(e.is_string() ? e.get<std::string>() : std::string());
    if (emoji.size() != kPicturesPerSet) {
        Warn("skipping " + file.string() + ": a set has 21 pictures, this one " +
             std::to_string(emoji.size()));
        return;
    }
    if (std::set<std::string>(emoji.begin(), emoji.end()).size() != emoji.size()) {
        Warn("skipping " + file.string() + ": the set repeats an emoji");
        return;
    }
    // Starts from the default colours, and each key given under "card" replaces one of them. The
    // checks stop at the first bad colour, so one run reports just one per file.
    CardStyle style;
    const json card = j.value("card", json::object());
    if (!Colour(card, "top", style.top, file) || !Colour(card, "bottom", style.bottom, file) ||
        !Colour(card, "edge", style.edge, file))
        return;
    // The first picture stands in when no icon is given. Reading emoji[0] relies on the count
    // check above.
    const std::string icon = j.value("icon", emoji[0]);

    // Items gather here and reach the caller's list only after the loop has drawn every one, so an
    // early return in the middle leaves that list as it was.
    std::vector<ArtItem> set;
    // Runs 22 times: n from 0 to 20 draws the pictures and n = 21 the icon. Set 10 yields "10_0"
    // to "10_20" and then "t_10".
    for (int n = 0; n <= kPicturesPerSet; ++n) {
        ArtItem item;
        const bool is_icon = n == kPicturesPerSet;
        item.name = is_icon ? "t_" + id : id + "_" + std::to_string(n);
        // Set icons are shown one at a time (the main window's current set) or all together (the
        // theme list): small pages of four, so the one does not decode all of them.
        if (is_icon) item.page_side = 2 * (kIconSize + 2 * kExtrude + kPadding);
        const std::string& text = is_icon ? icon : emoji[static_cast<std::size_t>(n)];
        std::string error;
        if (!painter.DrawCard(text, is_icon ? kIconSize : kCardSize, style, item.image, error)) {
            Warn("skipping " + file.string() + ": \"" + text + "\" (" + item.name + "): " + error);
            return;
        }
        set.push_back(std::move(item));
    }
    for (ArtItem& item : set) items.push_back(std::move(item));
}

// Pages are numbered without gaps from 0, so deletion goes on until the first number that is not
// there. Errors are ignored, which makes a call on a directory without an atlas harmless. Other
// files and the directory itself stay.
void RemoveAtlas(const fs::path& dir) {
    std::error_code ec;
    fs::remove(dir / "atlas.json", ec);
    for (int p = 0; fs::remove(dir / ("atlas" + std::to_string(p) + ".png"), ec); ++p) {
    }
}

int Usage() {
    std::cerr
        << "usage: artbaker --art DIR --out DIR [--tiles DIR] [--emoji-font FILE] [--stamp FILE] [--quiet]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path art, out, tiles, stamp, font = kDefaultEmojiFont;
    bool quiet = false;
    // An option that takes a value matches only if another argument follows, so a trailing "--out"
    // falls through to Usage. When an option is repeated, the last value wins.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quiet") {
            quiet = true;
        } else if (i + 1 < argc && a == "--art") {
            art = argv[++i];
        } else if (i + 1 < argc && a == "--out") {
            out = argv[++i];
        } else if (i + 1 < argc && a == "--tiles") {
            tiles = argv[++i];
        } else if (i + 1 < argc && a == "--emoji-font") {
            font = argv[++i];
        } else if (i + 1 < argc && a == "--stamp") {
            stamp = argv[++i];
        } else {
            return Usage();
        }
    }
    if (art.empty() || out.empty()) return Usage();

    std::map<std::string, std::vector<ArtItem>> packages;
    std::error_code ec;
    if (fs::is_directory(art)) {
        std::vector<fs::path> dirs;
        for (const auto& e : fs::directory_iterator(art, ec))
            if (e.is_directory()) dirs.push_back(e.path());
        std::sort(dirs.begin(), dirs.end());
        // Indexing the map creates the package even if the directory yields no items. The empty
        // list matters later: it makes the loop over packages delete an old atlas of that name.
        for (const fs::path& dir : dirs) BakeSvgs(dir, packages[dir.filename().string()]);
    }

    if (!tiles.empty() && fs::is_directory(tiles)) {
        auto sets = FilesWithExtension(tiles, ".json");
        // The painter is built only when there are sets to draw, so a missing emoji font causes no
        // warning in a bake without tiles.
        if (!sets.empty()) {
            EmojiPainter painter(font);
            if (!painter.Ok()) {
                Warn("no tile cards: " + painter.Error());
            } else {
                auto& game = packages["Game"];
                // Holds the names of the SVG items alone. The cards cannot clash with each other,
                // since file stems differ within a directory and each name is built from its set
                // number and index.
                std::set<std::string> names;
                for (const ArtItem& item : game) names.insert(item.name);
                std::vector<ArtItem> cards;
                for (const fs::path& file : sets) BakeTileSet(file, painter, cards);
                for (ArtItem& card : cards) {
                    if (names.contains(card.name)) {
                        Warn("Game: the tile card \"" + card.name +
                             "\" clashes with an SVG of that name; the SVG is kept");
                        continue;
                    }
                    game.push_back(std::move(card));
                }
            }
        }
    }

    const fs::path ui = out / "UI";
    fs::create_directories(ui, ec);
    // Clears the atlases of packages that have disappeared since an earlier bake. It must run
    // after the tile sets are read, because they can add "Game" without an art directory of that
    // name.
    for (const auto& e : fs::directory_iterator(ui, ec))
        if (e.is_directory() && !packages.contains(e.path().filename().string())) RemoveAtlas(e.path());

    std::size_t baked = 0;
    for (auto& [name, items] : packages) {
        if (items.empty()) {
            RemoveAtlas(ui / name);
            continue;
        }
        // Packing follows the order of the items, so sorting by name fixes the result whatever
        // order they were collected in. The order is textual: "10_10" comes before "10_2".
        // Placements match items by index, so the list must not change between Pack and
        // WriteAtlas.
        std::sort(items.begin(), items.end(),
                  [](const ArtItem& a, const ArtItem& b) { return a.name < b.name; });
        const AtlasLayout layout = Pack(items);
        for (const std::string& big : layout.rejected)
            Warn(name + ": \"" + big + "\" is larger than an atlas page (" + std::to_string(kMaxPage) +
                 " px) and was left out");
        std::string error;
        // A write error is the one failure that ends the bake with a non-zero code once the
        // arguments are accepted. Packages earlier in the map are already written by then, and the
        // stamp is not.
        if (!WriteAtlas(ui / name, items, layout, error)) {
            std::cerr << "artbaker: " << error << "\n";
            return 1;
        }
        baked += items.size() - layout.rejected.size();
        if (!quiet) {
            std::printf("artbaker: %-12s %4zu items on %zu page(s):", name.c_str(),
                        items.size() - layout.rejected.size(), layout.page_width.size());
            for (std::size_t p = 0; p < layout.page_width.size(); ++p)
                std::printf(" %dx%d", layout.page_width[p], layout.page_height[p]);
            std::printf("\n");
        }
    }
    if (g_warnings > 0) std::cerr << "artbaker: warning: " << g_warnings << " problem(s), see above\n";
    // Written last, so the stamp changes only when every package was written. Warnings do not
    // prevent it.
    if (!stamp.empty()) std::ofstream(stamp) << baked << " items\n";
    return 0;
}
