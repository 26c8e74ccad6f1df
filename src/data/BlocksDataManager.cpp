/*
 * Decodes the text fields of a block board row: its size, its map and its list of piece kinds.
 * Each method parses the text again on every call, and malformed text is logged with the row's id
 * and gives nullopt, never a partial result. CellCodes calls Size first and holds the map to those
 * dimensions.
 */
#include "data/BlocksDataManager.h"

#include "engine/log.h"

namespace pebblix {

namespace {

constexpr int kFree = 0, kFill = 1, kNoUse = 4;
constexpr int kMaxSide = 64;  // far beyond any board; keeps a typo from asking for millions of cells

void Bad(const BlocksData& row, const std::string& what) {
    engine::Log::Error("BlocksData " + std::to_string(row.id) + ": " + what);
}

}  // namespace

std::optional<std::pair<int, int>> BlocksData::Size() const {
    const size_t x = size.find('x');
    int64_t w = 0, h = 0;
    // The npos test must come first: npos + 1 wraps to 0, so the last parse would read the whole
    // string.
    if (x == std::string::npos ||
        !table_cell::ParseInteger(std::string_view(size).substr(0, x), 1, kMaxSide, w) ||
        !table_cell::ParseInteger(std::string_view(size).substr(x + 1), 1, kMaxSide, h)) {
        Bad(*this, "size \"" + size + "\" is not <columns>x<rows>");
        return std::nullopt;
    }
    return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

std::optional<std::vector<int>> BlocksData::CellCodes() const {
    const auto wh = Size();
    if (!wh) return std::nullopt;
    const auto [w, h] = *wh;
    std::vector<std::string_view> rows;
    std::string_view rest = mapdata;
    // Splits into views of mapdata without copying. A trailing slash adds an empty row, which
    // counts towards the height check below.
    while (true) {
        const size_t slash = rest.find('/');
        rows.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (static_cast<int>(rows.size()) != h) {
        Bad(*this, "mapdata has " + std::to_string(rows.size()) + " rows, size says " + std::to_string(h));
        return std::nullopt;
    }
    std::vector<int> codes(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        if (static_cast<int>(rows[y].size()) != w) {
            Bad(*this, "mapdata row " + std::to_string(y) + " has " + std::to_string(rows[y].size()) +
                           " cells, size says " + std::to_string(w));
            return std::nullopt;
        }
        for (int x = 0; x < w; ++x) {
            const char c = rows[y][x];
            int colour = 0, state = 0;
            if (c == '.') {
                state = kFree;
            } else if (c == '#') {
                state = kNoUse;
            } else if (c >= '0' && c <= '7') {
                state = kFill;
                colour = c - '0';
            } else {
                Bad(*this, std::string("unknown cell '") + c + "' in mapdata");
                return std::nullopt;
            }
            // Cells are stored column by column, and the added 1 keeps every code above 0. In a
            // map 10 rows high, '3' at x 2, y 1 goes to index 21 as 3 * 256 + 1 + 1 = 770; '.'
            // gives 1 and '#' gives 5.
            codes[static_cast<size_t>(x) * h + y] = colour * 256 + state + 1;
        }
    }
    return codes;
}

std::optional<std::vector<int>> BlocksData::Pieces() const {
    std::vector<int> kinds;
    std::string_view rest = order;
    // An empty order gives an empty list, not a failure. A comma at the very end is accepted too,
    // as nothing is left to parse after it.
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        int64_t v = 0;
        if (!table_cell::ParseInteger(rest.substr(0, comma), 0, INT32_MAX, v)) {
            Bad(*this, "order \"" + order + "\" is not a list of piece kinds");
            return std::nullopt;
        }
        kinds.push_back(static_cast<int>(v));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return kinds;
}

}  // namespace pebblix
