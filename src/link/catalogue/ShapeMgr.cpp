#include "link/catalogue/ShapeMgr.h"

#include <algorithm>
#include <string>

#include "engine/app.h"
#include "engine/log.h"
#include "link/catalogue/RecordText.h"

namespace pebblix {

using record_text::ParseInt;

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
    record_text::ForEachRecord(text, [&](int lineNo, const std::vector<std::string_view>& f) {
        const auto bad = [&](const std::string& why) {
            engine::Log::Warn(where + ":" + std::to_string(lineNo) + ": shape skipped, " + why);
        };
        if (f.size() != 4) return bad("expected 4 fields, found " + std::to_string(f.size()));
        const auto id = ParseInt(f[0]), w = ParseInt(f[1]), h = ParseInt(f[2]);
        if (!id || !w || !h) return bad("id, width and height must be numbers");
        if (!IsModel(*w, *h))
            return bad("no board layout for " + std::to_string(*w) + "-" + std::to_string(*h));
        ShapeData s;
        s.ID_ = *id;
        s.Row_ = static_cast<uint8_t>(*w);
        s.Col_ = static_cast<uint8_t>(*h);
        int rows = 0;
        size_t pos = 0;
        const std::string_view cells = f[3];
        while (pos <= cells.size()) {
            const size_t slash = std::min(cells.find('/', pos), cells.size());
            const std::string_view row = cells.substr(pos, slash - pos);
            if (static_cast<int>(row.size()) != *w)
                return bad("row " + std::to_string(rows + 1) + " is not " + std::to_string(*w) +
                           " cells wide");
            for (char c : row) {
                if (c < '0' || c > '9') return bad("cells must be digits, 0 for a tile");
                s.Datas_.push_back(static_cast<uint8_t>(c - '0'));
            }
            ++rows;
            pos = slash + 1;
        }
        if (rows != *h) return bad(std::to_string(rows) + " rows instead of " + std::to_string(*h));
        const int tiles = s.TileCount();
        if (tiles < 2 || tiles % 2 != 0)
            return bad(std::to_string(tiles) + " tile cells; it needs an even number");
        if (std::any_of(Data_.begin(), Data_.end(), [&](const ShapeData& o) { return o.ID_ == s.ID_; }))
            return bad("id " + std::to_string(s.ID_) + " given twice");
        Data_.push_back(std::move(s));
    });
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
