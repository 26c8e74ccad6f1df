#pragma once
#include <string_view>
#include <vector>

#include "engine/current.h"
#include "engine/scene.h"
#include "link/catalogue/LevelData.h"

namespace pebblix {

// The level records, read from "levels/levels.tsv"; record n is level n (record 0 serves level 1
// of the very first run). One instance lives on the scene; `inst` is the last one made.
class LevelMgr : public engine::Component, public engine::Current<LevelMgr> {
  public:
    static constexpr std::string_view kPath = "levels/levels.tsv";
    // Levels past the last record are drawn from this many records at the end.
    static constexpr int kReplayTail = 1500;

    LevelMgr();
    ~LevelMgr() override;
    LevelMgr(const LevelMgr&) = delete;
    LevelMgr& operator=(const LevelMgr&) = delete;

    static LevelMgr* inst() { return Get(); }

    // Loads the records from the resources unless some are loaded already.
    void Awake() override;
    bool LoadFromResources();
    // Replaces the records by those of `text`, placed by their id. A malformed record (wrong field
    // count, a field that is not a number, no time, negative bombs or hammers, an id given twice) is
    // logged and skipped; the hole it leaves takes the record before it, so later levels keep their
    // numbers. Returns the number of records.
    int Load(std::string_view text, std::string_view source = "levels");

    // Record `curLv`; past the last record, one drawn at random from the last kReplayTail. Null
    // only when there are no records.
    const LevelData* GetLvData(int curLv) const;
    int Max() const { return static_cast<int>(Data_.size()); }

    std::vector<LevelData> Data_;
};

}  // namespace pebblix
