#pragma once
#include <array>
#include <span>
#include <string>

#include "blocks/ElsRandom.h"

namespace pebblix {

class ElsGroupBase;
class ElsParams;

// The four piece slots: 0, 1, 2 offered, 3 the storage. Refills the offer when the three offered
// slots are empty, parks a piece in storage, gives rescue and tutorial pieces, and keeps the slots in
// "ElsGroups_<n>" so a game survives an app restart.
class ElsAddOneCtrl {
  public:
    static constexpr int kSlots = 4;
    static constexpr int kMaxRedraw = 200;

    explicit ElsAddOneCtrl(ElsParams* p);
    ~ElsAddOneCtrl();
    ElsAddOneCtrl(const ElsAddOneCtrl&) = delete;
    ElsAddOneCtrl& operator=(const ElsAddOneCtrl&) = delete;

    static std::string SlotKey(int slot);

    void InitButtom();
    void RefashButtom(int index = -1);
    bool NeedRefashNewGroup() const;
    static int CheckCanPush(const ElsGroupBase* item);
    void ResetSingle(int index);
    void Reset(int num = kSlots);
    void OnSwitchButtom(int A, int B);
    void Get3Block();
    void Get3Block(std::span<const int> indexs);
    void OnUpdate(int /*tick*/) { RefashButtom(-1); }

    ElsGroupBase* Group(int slot) const;
    const std::array<ElsGroupBase*, kSlots>& Groups() const { return Groups_; }
    // Redraws spent on the last new offer (tests, benchmarks).
    int LastRedraws() const { return lastRedraws_; }

  private:
    void Store(int slot, int code);

    std::array<ElsGroupBase*, kSlots> Groups_{};
    ElsRandom RandomMgr_;
    ElsParams* Params_ = nullptr;
    int lastRedraws_ = 0;
};

}  // namespace pebblix
