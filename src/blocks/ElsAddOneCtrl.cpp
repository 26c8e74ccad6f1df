/*
 * Deals, moves and clears the pooled pieces behind the slots and keeps one int per slot in the
 * preferences, where 0 is an empty slot. InitButtom rebuilds the slots from that store; afterwards
 * RefashButtom clears a used slot and deals three new pieces once slots 0 to 2 are empty, testing
 * draws against the live board through CheckCanPush. The slots own their pieces, so a piece goes
 * back to PoolsMgr before its pointer is overwritten. Refash1010Group is sent after a load or a
 * deal.
 */
#include "blocks/ElsAddOneCtrl.h"

#include <string>

#include "blocks/ElsGroupBase.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsUnitUI.h"
#include "core/Msg.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"

namespace pebblix {

ElsAddOneCtrl::ElsAddOneCtrl(ElsParams* p) : Params_(p) {}

ElsAddOneCtrl::~ElsAddOneCtrl() {
    for (ElsGroupBase*& g : Groups_) {
        PoolsMgr::Reset(g);
        g = nullptr;
    }
}

std::string ElsAddOneCtrl::SlotKey(int slot) {
    return "ElsGroups_" + std::to_string(slot);
}

void ElsAddOneCtrl::Store(int slot, int code) {
    PrefsCacheMgr::SetInt(SlotKey(slot), code);
}

ElsGroupBase* ElsAddOneCtrl::Group(int slot) const {
    return slot >= 0 && slot < kSlots ? Groups_[static_cast<size_t>(slot)] : nullptr;
}

void ElsAddOneCtrl::InitButtom() {
    for (int i = 0; i < kSlots; ++i) {
        auto& g = Groups_[static_cast<size_t>(i)];
        PoolsMgr::Reset(g);
        g = nullptr;
        const int code = PrefsCacheMgr::GetInt(SlotKey(i), 0);
        if (code == 0) continue;
        const int kind = ElsGroupBase::GetPoolType(code), color = ElsGroupBase::GetColorIndex(code);
        // A stored code counts only if the part above its low eight bits is below ColorMax_ and
        // its kind has an entry among the shapes. Anything else is overwritten with 0, so the same
        // warning does not return at the next start.
        if (code < 0 || code >= (ElsParams::ColorMax_ << 8) || kind < 0 ||
            kind >= ElsGroupBase::kShapeCount) {
            engine::Log::Warn("blocks: stored piece " + std::to_string(code) + " of slot " +
                              std::to_string(i) + " is unknown; the slot starts empty");
            Store(i, 0);
            continue;
        }
        g = ElsGroupBase::Get(kind);
        if (g) g->ColorIndex_ = color;
    }
    Msg::Send(MsgID::Refash1010Group);
}

bool ElsAddOneCtrl::NeedRefashNewGroup() const {
    return !Groups_[0] && !Groups_[1] && !Groups_[2];
}

// Stops at the first board cell where the piece fits and returns 1; no fit, no piece and no board
// all give -1.
int ElsAddOneCtrl::CheckCanPush(const ElsGroupBase* item) {
    const auto* bg = ElsPanelUI::GetBG();
    if (!item || !bg) return -1;
    for (const auto& col : *bg)
        for (const ElsUnitUI* c : col)
            if (item->Confirm(c)) return 1;
    return -1;
}

// OnUpdate calls this with -1, so nothing is sent unless a slot was cleared or a new offer was
// dealt.
void ElsAddOneCtrl::RefashButtom(int index) {
    if (index >= 0) ResetSingle(index);
    if (!NeedRefashNewGroup()) {
        if (index >= 0) Msg::Send(MsgID::Refash1010Group);
        return;
    }
    const int score = Params_ ? Params_->score : 0;
    // The budget is shared by the three slots: if slot 0 uses 150 redraws, slot 1 has 50 left.
    int redraws = 0;
    for (int j = 0; j < 3; ++j) {
        auto& slot = Groups_[static_cast<size_t>(j)];
        for (;;) {
            slot = RandomMgr_.Random(score);
            if (!slot) break;
            // Out of redraws: the rest are taken as they come and not stored, so a restart deals anew.
            if (redraws >= kMaxRedraw) break;
            // Slots 0 and 1 must each fit somewhere on the board as it stands; slot 2 takes its
            // first draw whatever the board looks like.
            if (j == 2 || CheckCanPush(slot) == 1) {
                Store(j, slot->GetOnlyKey());
                break;
            }
            // The rejected piece goes back to its pool rather than being dropped on the floor.
            PoolsMgr::Reset(slot);
            slot = nullptr;
            ++redraws;
        }
    }
    lastRedraws_ = redraws;
    Msg::Send(MsgID::Refash1010Group);
}

void ElsAddOneCtrl::ResetSingle(int index) {
    if (index < 0 || index >= kSlots) return;
    auto& g = Groups_[static_cast<size_t>(index)];
    PoolsMgr::Reset(g);
    g = nullptr;
    Store(index, 0);
}

void ElsAddOneCtrl::Reset(int num) {
    for (int i = 0; i < num && i < kSlots; ++i) ResetSingle(i);
}

void ElsAddOneCtrl::OnSwitchButtom(int A, int B) {
    if (A < 0 || A >= kSlots || B < 0 || B >= kSlots || A == B || !Groups_[static_cast<size_t>(A)] ||
        Groups_[static_cast<size_t>(B)]) {
        engine::Log::Warn("blocks: a piece cannot move from slot " + std::to_string(A) + " to slot " +
                          std::to_string(B));
        return;
    }
    auto& from = Groups_[static_cast<size_t>(A)];
    auto& to = Groups_[static_cast<size_t>(B)];
    // The pointer moves rather than being copied: with both slots holding it, the same object
    // would go back to the pool twice.
    to = from;
    from = nullptr;
    Store(A, 0);
    Store(B, to->GetOnlyKey());
    Msg::Send(MsgID::UseCoin, ElsParams::PushDCoin_);
}

void ElsAddOneCtrl::Get3Block() {
    for (int i = 0; i < 3; ++i) {
        if (Groups_[static_cast<size_t>(i)]) ResetSingle(i);
        Groups_[static_cast<size_t>(i)] = RandomMgr_.GetOne();
    }
}

void ElsAddOneCtrl::Get3Block(std::span<const int> indexs) {
    for (int i = 0; i < 3; ++i) {
        if (Groups_[static_cast<size_t>(i)]) ResetSingle(i);
        // A list shorter than three is filled up with kind 0: {5} asks for kinds 5, 0 and 0.
        const int kind = static_cast<size_t>(i) < indexs.size() ? indexs[static_cast<size_t>(i)] : 0;
        ElsGroupBase* g = RandomMgr_.Get(kind);
        // Staged pieces are laid out for their first orientation; a recycled object may carry another.
        if (g) g->RotateIndex_ = 0;
        Groups_[static_cast<size_t>(i)] = g;
    }
}

}  // namespace pebblix
