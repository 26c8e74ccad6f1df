/*
 * Turns the shape table's text into board outlines that are looked up by id. Load parses the rows,
 * drops those with a wrong field count or a failed conversion, lets each remaining row check and
 * unpack its own cells, and keeps the first shape of an id. Awake loads only while the list is
 * empty, whereas Load starts by clearing it. GetShape returns a pointer into that list, so it
 * holds only until the next Load.
 */
#include "link/catalogue/ShapeMgr.h"

#include <algorithm>
#include <optional>
#include <string>

#include "data/TableBase.h"
#include "engine/app.h"
#include "engine/log.h"

namespace pebblix {

namespace {

// A record of the table: the outline's size and its cells as written.
struct ShapeRow {
    int id = 0, width = 0, height = 0;
    std::string cells;

    // Ties the table's header names to the members. _Row fills the width and _Col the height, and
    // IsModel takes them in that order.
    static const TableColumns<ShapeRow>& Columns() {
        static const TableColumns<ShapeRow> c = {
            Column("_ID", &ShapeRow::id),
            Column("_Row", &ShapeRow::width),
            Column("_Col", &ShapeRow::height),
            Column("_Datas", &ShapeRow::cells),
        };
        return c;
    }

    // The outline, or nothing with the reason in `why`.
    std::optional<ShapeData> Shape(std::string& why) const {
        if (!ShapeMgr::IsModel(width, height)) {
            why = "no board layout for " + std::to_string(width) + "-" + std::to_string(height);
            return std::nullopt;
        }
        ShapeData s;
        s.ID_ = id;
        s.Row_ = static_cast<uint8_t>(width);
        s.Col_ = static_cast<uint8_t>(height);
        int rows = 0;
        size_t pos = 0;
        const std::string_view all = cells;
        // Running while pos is at most the size gives empty text one empty row, and a trailing
        // slash one row more; both fail the width check. Five rows of five cells make 29
        // characters: slashes at 5, 11, 17 and 23, then the end at 29, and pos 30 stops the loop.
        while (pos <= all.size()) {
            const size_t slash = std::min(all.find('/', pos), all.size());
            const std::string_view row = all.substr(pos, slash - pos);
            if (static_cast<int>(row.size()) != width) {
                why = "row " + std::to_string(rows + 1) + " is not " + std::to_string(width) + " cells wide";
                return std::nullopt;
            }
            for (char c : row) {
                if (c < '0' || c > '9') {
                    why = "cells must be digits, 0 for a tile";
                    return std::nullopt;
                }
                s.Datas_.push_back(static_cast<uint8_t>(c - '0'));
            }
            ++rows;
            pos = slash + 1;
        }
        if (rows != height) {
            why = std::to_string(rows) + " rows instead of " + std::to_string(height);
            return std::nullopt;
        }
        // A match takes off two tiles, so an odd count would leave one over. Zero is even and
        // needs the separate lower bound.
        const int tiles = s.TileCount();
        if (tiles < 2 || tiles % 2 != 0) {
            why = std::to_string(tiles) + " tile cells; it needs an even number";
            return std::nullopt;
        }
        return s;
    }
};

}  // namespace

bool ShapeMgr::IsModel(int width, int height) {
    return std::find(kModels.begin(), kModels.end(), std::pair{width, height}) != kModels.end();
}

ShapeMgr::ShapeMgr() {}

ShapeMgr::~ShapeMgr() {}

void ShapeMgr::Awake() {
    if (Data_.empty()) LoadFromResources();
}

bool ShapeMgr::LoadFromResources() {
    if (!engine::App::HasCurrent()) {
        engine::Log::Error("ShapeMgr: no app to load \"" + std::string(kPath) + "\" from");
        return false;
    }
    const auto text = engine::App::Current().resources().LoadText(kPath);
    if (!text) return false;  // the resource layer has said why
    return Load(*text, kPath) > 0;
}

int ShapeMgr::Load(std::string_view text, std::string_view source) {
    Data_.clear();
    const std::string where(source);
    std::vector<TableRowInfo> info;
    const auto rows = LoadLocalTable::ProcessText<ShapeRow>(text, source, false, &info);
    // The old shapes are gone by now, so text that does not parse or lacks a column leaves the
    // list empty and ends in the error below.
    if (rows && LoadLocalTable::HasEveryColumn<ShapeRow>(text, where)) {
        for (size_t i = 0; i < rows->size(); ++i) {
            const auto bad = [&](const std::string& why) {
                engine::Log::Warn(where + ":" + std::to_string(info[i].line) + ": shape skipped, " + why);
            };
            if (info[i].cells != info[i].names) {
                bad("expected " + std::to_string(info[i].names) + " fields, found " +
                    std::to_string(info[i].cells));
                continue;
            }
            if (!info[i].converted) {
                bad("id, width and height must be numbers");
                continue;
            }
            std::string why;
            std::optional<ShapeData> s = (*rows)[i].Shape(why);
            // The first shape of an id stays; a later one is reset here so that it is reported
            // like the other refused records.
            if (s &&
                std::any_of(Data_.begin(), Data_.end(), [&](const ShapeData& o) { return o.ID_ == s->ID_; }))
                why = "id " + std::to_string(s->ID_) + " given twice", s.reset();
            if (s)
                Data_.push_back(std::move(*s));
            else
                bad(why);
        }
    }
    if (Data_.empty()) engine::Log::Error(where + ": no usable shape");
    return static_cast<int>(Data_.size());
}

const ShapeData* ShapeMgr::GetShape(int shapeid) const {
    for (const ShapeData& s : Data_)
        if (s.ID_ == shapeid) return &s;
    engine::Log::Error("没有找到相关的shape数据:" + std::to_string(shapeid));
    return nullptr;
}

}  // namespace pebblix
