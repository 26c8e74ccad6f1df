/*
 * Spends the props and carries out their effects. A button handler first turns away an empty or
 * tutorial board, then pays through MyData where a price is due, and only then acts and calls
 * Used, which informs the view, the task counter and the analytics. The hint and the picture
 * change look for something to do before they pay. A failed payment goes through Refused and
 * leaves the board as it was.
 */
#include "link/rules/LLKRules.h"

#include <algorithm>

#include "data/MyData.h"
#include "engine/log.h"
#include "link/ILLLookView.h"
#include "link/board/LLLBox.h"

// The four paid props and the hint.

namespace pebblix {

bool LLKRules::ChangeImg() {
    const int set = PickOtherImgSet();
    if (set < 0) {
        engine::Log::Warn("LLLookLogic: no other image set is open; the pictures stay");
        return false;
    }
    ApplyImgSet(set);
    return true;
}

// Expects a set that PickOtherImgSet found, not its negative answer. The tiles switch before
// RandomPos redraws them; its first flag drops the search for a linkable pair, its second keeps
// new bombs and hammers off the board.
void LLKRules::ApplyImgSet(int set) {
    BigImg_ = set;
    for (LLLBox* t : Box_) t->BigImgIndex_ = set;
    RandomPos(true, true);
    // Stored now: the player paid for the new set.
    SaveBox(false);
}

int LLKRules::PropPrice(LLKProp prop) {
    return prop == LLKProp::ChangeImg ? MyData::ImgPropPrice : MyData::PropPrice;
}

LLKPropLabel LLKRules::PropLabel(LLKProp prop) {
    int held = 0;
    switch (prop) {
        case LLKProp::Refash:
            held = MyData::Refash_Num;
            break;
        case LLKProp::Bom:
            held = MyData::Bom_Num;
            break;
        case LLKProp::Tip:
            held = MyData::Tip_Num;
            break;
        case LLKProp::ChangeImg:
            held = MyData::Img_Num;
            break;
    }
    if (held > 0) return {"x" + std::to_string(held), 1};
    return {std::to_string(PropPrice(prop)), 0};
}

void LLKRules::Used(LLKProp prop, bool shown) {
    if (Wnd_) Wnd_->OnPropUsed(prop, shown);
    if (!shown) return;
    static constexpr struct {
        LLKTask task;
        const char* desc;
    } kUse[] = {{LLKTask::USE_REFASH, "刷新道具"},
                {LLKTask::USE_BOM, "炸弹道具"},
                {LLKTask::USE_TIP, "提示道具"},
                {LLKTask::USE_PASS, "换图片"}};
    // Indexed by the prop's numeric value, so the entries must stay in the order of LLKProp.
    const auto& use = kUse[static_cast<size_t>(prop)];
    TaskStep(use.task);
    if (onAnalytics) onAnalytics("USE", std::string(use.desc) + LLKTaskName(use.task));
}

void LLKRules::Refused(LLKProp prop, bool tell) {
    if (tell && Wnd_) Wnd_->OnPropRefused(prop);
}

LLKPropResult LLKRules::OnRefash() {
    if (Box_.empty() || isGuide) return LLKPropResult::Skipped;
    if (!MyData::Refash()) {
        Refused(LLKProp::Refash, true);
        return LLKPropResult::Refused;
    }
    if (Wnd_) Wnd_->ClearSelect();
    ResetLineTip();
    RandomPos(false, true);
    Used(LLKProp::Refash, true);
    return LLKPropResult::Used;
}

LLKPropResult LLKRules::OnBom() {
    if (Box_.empty() || isGuide) return LLKPropResult::Skipped;
    if (!MyData::Bom()) {
        Refused(LLKProp::Bom, true);
        return LLKPropResult::Refused;
    }
    ResetLineTip();
    // The cell is only a filler: Fire passes an origin to the view for hammer shots alone.
    Bom(false, Point(0, 0));
    Used(LLKProp::Bom, true);
    return LLKPropResult::Used;
}

LLKPropResult LLKRules::OnTip(bool isAutoTip) {
    if (isTiping_ || Box_.empty() || isGuide) return LLKPropResult::Skipped;
    // Looked for before paying: a hint with nothing to show costs nothing.
    LLLBox *a, *b;
    if (!FirstLinkable(a, b, path_)) return LLKPropResult::Skipped;
    // Below level 3 the first test fails and MyData is not asked, so nothing is spent. From level
    // 3 on an idle hint is paid for like a requested one, but its refusal is not shown.
    if (Lv() >= 3 && !MyData::OnTip()) {
        Refused(LLKProp::Tip, !isAutoTip);
        return LLKPropResult::Refused;
    }
    tipA_ = a;
    tipB_ = b;
    isTiping_ = true;
    if (Wnd_) Wnd_->ShowTip(a, b, path_);
    Used(LLKProp::Tip, true);
    return LLKPropResult::Used;
}

LLKPropResult LLKRules::OnChangeImg() {
    if (Box_.empty() || isGuide) return LLKPropResult::Skipped;
    // Looked for before paying: with one open set there is nothing to change to.
    const int set = PickOtherImgSet();
    if (set < 0) {
        engine::Log::Warn("LLLookLogic: no other image set is open; nothing to change to");
        return LLKPropResult::Skipped;
    }
    if (!MyData::ChangeImg()) {
        Refused(LLKProp::ChangeImg, true);
        return LLKPropResult::Refused;
    }
    // Applies the set found before paying; going through ChangeImg would pick a second time.
    ApplyImgSet(set);
    Used(LLKProp::ChangeImg, true);
    return LLKPropResult::Used;
}

}  // namespace pebblix
