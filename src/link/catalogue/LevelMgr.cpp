#include "link/catalogue/LevelMgr.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/random.h"
#include "link/catalogue/RecordText.h"

namespace pebblix {

namespace {
constexpr int kMaxId = 99999;  // a mistyped id must not make the table huge
}

LevelMgr::LevelMgr() {}

LevelMgr::~LevelMgr() {}

void LevelMgr::Awake() {
    if (Data_.empty()) LoadFromResources();
}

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
    std::map<int, LevelData> byId;
    record_text::ForEachRecord(text, [&](int lineNo, const std::vector<std::string_view>& f) {
        const auto bad = [&](const std::string& why) {
            engine::Log::Warn(where + ":" + std::to_string(lineNo) + ": level skipped, " + why);
        };
        if (f.size() != 9) return bad("expected 9 fields, found " + std::to_string(f.size()));
        int v[9];
        for (size_t i = 0; i < 9; ++i) {
            const auto n = record_text::ParseInt(f[i]);
            if (!n) return bad("field " + std::to_string(i + 1) + " is not a number");
            v[i] = *n;
        }
        const LevelData d{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
        if (d.ID_ < 0 || d.ID_ > kMaxId) return bad("id must be 0 to " + std::to_string(kMaxId));
        // A clock in milliseconds must fit an int.
        if (d.Time_ <= 0 || d.Time_ > 1000000) return bad("time must be 1 to 1000000 seconds");
        if (d.Boom_ < 0 || d.Props_ < 0) return bad("negative bombs or hammers");
        if (!byId.emplace(d.ID_, d).second) return bad("id " + std::to_string(d.ID_) + " given twice");
    });
    if (byId.empty()) {
        engine::Log::Error(where + ": no usable level");
        return 0;
    }
    const int last = byId.rbegin()->first;
    const auto first = byId.begin();
    int holes = 0;
    Data_.reserve(static_cast<size_t>(last) + 1);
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
    const uint32_t mixed = static_cast<uint32_t>(curLv) * 2654435761u;
    const int pick = from + static_cast<int>((mixed >> 8) % static_cast<uint32_t>(count - from));
    return &Data_[static_cast<size_t>(pick)];
}

}  // namespace pebblix
