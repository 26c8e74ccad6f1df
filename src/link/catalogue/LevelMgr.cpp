/*
 * Turns the level table's text into a gapless array in which the index is the level id, and
 * answers lookups for any level number. Load checks the rows, collects the good ones by id and
 * then fills the holes. GetLvData relies on that layout to index directly, and maps levels beyond
 * the table onto its last records.
 */
#include "link/catalogue/LevelMgr.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "data/TableBase.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/random.h"
#include "link/LinkRandom.h"

namespace pebblix {

namespace {
constexpr int kMaxId = 99999;  // a mistyped id must not make the table huge

// A record of the table, under the names of the level's fields.
struct LevelRow {
    LevelData d;

    // Binds a column name to a LevelData member, so one converter serves all the fields and writes
    // straight into the row.
    static TableColumn<LevelRow> Field(std::string name, int LevelData::*member) {
        return {std::move(name), "int", [member](LevelRow& r, std::string_view cell) {
                    return table_cell::Convert(cell, r.d.*member);
                }};
    }
    static const TableColumns<LevelRow>& Columns() {
        static const TableColumns<LevelRow> c = {
            Field("_ID", &LevelData::ID_),       Field("_Shapeid", &LevelData::Shapeid_),
            Field("_Time", &LevelData::Time_),   Field("_Boom", &LevelData::Boom_),
            Field("_Up", &LevelData::Up_),       Field("_Down", &LevelData::Down_),
            Field("_Left", &LevelData::Left_),   Field("_Right", &LevelData::Right_),
            Field("_Props", &LevelData::Props_),
        };
        return c;
    }
};
}  // namespace

LevelMgr::LevelMgr() {}

LevelMgr::~LevelMgr() {}

// Records that are already loaded are kept, so a table passed to Load beforehand is not replaced.
void LevelMgr::Awake() {
    if (Data_.empty()) LoadFromResources();
}

// If the text cannot be read, the present records stay; once Load is reached they are cleared,
// even if no row proves usable.
bool LevelMgr::LoadFromResources() {
    if (!engine::App::HasCurrent()) {
        engine::Log::Error("LevelMgr: no app to load \"" + std::string(kPath) + "\" from");
        return false;
    }
    const auto text = engine::App::Current().resources().LoadText(kPath);
    if (!text) return false;
    return Load(*text, kPath) > 0;
}

int LevelMgr::Load(std::string_view text, std::string_view source) {
    Data_.clear();
    const std::string where(source);
    std::vector<TableRowInfo> info;
    const auto rows = LoadLocalTable::ProcessText<LevelRow>(text, source, false, &info);
    // The map keeps the ids sorted, so its last key sets the table's size. Its emplace refuses an
    // id already present, so the first of two equal ids wins.
    std::map<int, LevelData> byId;
    if (rows && LoadLocalTable::HasEveryColumn<LevelRow>(text, where)) {
        for (size_t i = 0; i < rows->size(); ++i) {
            const auto bad = [&](const std::string& why) {
                engine::Log::Warn(where + ":" + std::to_string(info[i].line) + ": level skipped, " + why);
            };
            const LevelData& d = (*rows)[i].d;
            // The order of the checks matters: the cell count and the conversion come first,
            // because the range tests mean nothing on a field that was not converted.
            if (info[i].cells != info[i].names) {
                bad("expected " + std::to_string(info[i].names) + " fields, found " +
                    std::to_string(info[i].cells));
            } else if (!info[i].converted) {
                bad("a field is not a number");
            } else if (d.ID_ < 0 || d.ID_ > kMaxId) {
                bad("id must be 0 to " + std::to_string(kMaxId));
            } else if (d.Time_ <= 0 || d.Time_ > 1000000) {
                // A clock in milliseconds must fit an int.
                bad("time must be 1 to 1000000 seconds");
            } else if (d.Boom_ < 0 || d.Props_ < 0) {
                bad("negative bombs or hammers");
            } else if (!byId.emplace(d.ID_, d).second) {
                bad("id " + std::to_string(d.ID_) + " given twice");
            }
        }
    }
    if (byId.empty()) {
        engine::Log::Error(where + ": no usable level");
        return 0;
    }
    const int last = byId.rbegin()->first;
    const auto first = byId.begin();
    int holes = 0;
    Data_.reserve(static_cast<size_t>(last) + 1);
    // A missing id copies the record before it, or the first good record when none precedes it.
    // With only ids 2 and 5 given, slots 0, 1, 3 and 4 all copy level 2 under their own ids, and
    // Load returns 6.
    for (int id = 0; id <= last; ++id) {
        auto it = byId.find(id);
        if (it != byId.end()) {
            Data_.push_back(it->second);
        } else {
            ++holes;
            LevelData standIn = Data_.empty() ? first->second : Data_.back();
            standIn.ID_ = id;
            Data_.push_back(standIn);
        }
    }
    if (holes > 0)
        engine::Log::Warn(where + ": " + std::to_string(holes) +
                          " level ids missing; their neighbours stand in");
    return static_cast<int>(Data_.size());
}

// The pointer leads into Data_, so it must not be kept across another Load. It is null only when
// there are no records; a negative level gets record 0.
const LevelData* LevelMgr::GetLvData(int curLv) const {
    const int count = Max();
    if (count == 0) {
        engine::Log::Error("LevelMgr: no level records");
        return nullptr;
    }
    if (curLv < 0) return &Data_[0];
    if (curLv < count) return &Data_[static_cast<size_t>(curLv)];
    // Past the last record a level borrows one of the last records, always the same one for the
    // same level, so that its saved board resumes on the shape it was dealt on.
    const int from = std::max(0, count - kReplayTail);
    // Unsigned arithmetic lets the product wrap without undefined behaviour, and the shift drops
    // the weakly mixed low bits. Level 1000 mixes to 145972072, which shifts to 570203; with ten
    // records to choose from, that picks from + 3.
    const uint32_t mixed = static_cast<uint32_t>(curLv) * 2654435761u;
    const int pick = from + static_cast<int>((mixed >> 8) % static_cast<uint32_t>(count - from));
    return &Data_[static_cast<size_t>(pick)];
}

}  // namespace pebblix
