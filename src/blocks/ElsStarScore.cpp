/*
 * Keeps the level and points of a reward bar and mirrors both to the preferences. SetScore stores
 * the new total first, then animates the bar, and the end of that animation runs OnBarFill, which
 * pays and moves on to the next level. Without a bar the same check runs at once, so the rules do
 * not depend on a view.
 */
#include "blocks/ElsStarScore.h"

#include <string>

#include "core/Msg.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GTween.h"

namespace pebblix {

namespace {
engine::Vec2 CentreOf(const toolkit::GObject* o) {
    return o ? o->LocalToRoot({o->width() / 2, o->height() / 2}) : engine::Vec2{};
}
}  // namespace

ElsStarScore::ElsStarScore(toolkit::GComponent* root) : Root_(root) {
    score_ = PrefsCacheMgr::GetInt(kScoreKey, 0);
    lv_ = PrefsCacheMgr::GetInt(kLvKey, 0);
    if (score_ < 0 || lv_ < 0) {
        engine::Log::Warn("blocks: the stored star bar (" + std::to_string(score_) + ", level " +
                          std::to_string(lv_) + ") is out of range; it starts empty");
        SetCurScore(0);
        SetCurLv(0);
    }
    if (Root_) {
        toolkit::GObject* bar = Root_->GetChild("_Bar");
        Bar_ = bar ? bar->asProgress() : nullptr;
        StarImg_ = Bar_ ? Bar_->GetChild("star") : nullptr;
        RewardImg_ = Root_->GetChild("_RewardImg");
        RewardLab_ = Root_->GetChild("_RewardLab");
        CoinBtn_ = Root_->GetChild("_CoinBtn");
    }
    SetLv();
    if (Bar_) Bar_->SetValue(score_);
}

void ElsStarScore::SetCurScore(int v) {
    score_ = v;
    PrefsCacheMgr::SetInt(kScoreKey, v);
}

void ElsStarScore::SetCurLv(int v) {
    lv_ = v;
    PrefsCacheMgr::SetInt(kLvKey, v);
}

void ElsStarScore::SetLv() {
    // Brings a stored level into the range of the tables before it is used as an index: 5 becomes
    // 2. The constructor has already replaced a negative one.
    SetCurLv(lv_ % 3);
    if (RewardLab_) RewardLab_->SetText(std::to_string(Rewards_[static_cast<size_t>(lv_)]));
    if (Bar_) Bar_->SetMax(Scores_[static_cast<size_t>(lv_)]);
}

void ElsStarScore::SetScore(int value) {
    SetCurScore(score_ + value);
    if (!Bar_) {
        OnBarFill();
        return;
    }
    // A gain during the 0.3 s fill replaces the running animation; the new one heads for the
    // total, which already includes the earlier points.
    toolkit::GTween::Kill(Bar_, toolkit::TweenPropType::Progress, false);
    Bar_->TweenValue(score_, 0.3f).OnComplete([this] { OnBarFill(); });
}

void ElsStarScore::OnBarFill() {
    const int need = Scores_[static_cast<size_t>(lv_)];
    // Exactly the needed points do not pay. At level 0, 1000 stays put, while 1200 pays 20 coins
    // and carries 200 into level 1. One call pays one level at most.
    if (score_ <= need) return;
    SetCurScore(score_ - need);
    // Read before the level advances and captured by value, because the coin flight may end after
    // lv_ has changed.
    const int r = Rewards_[static_cast<size_t>(lv_)];
    auto pay = [r] { Msg::Send(MsgID::InCome, r); };
    if (RewardImg_ && CoinBtn_) {
        IMsgRst* sent = Msg::Send(MsgID::PlayBeizer, CentreOf(RewardImg_), CentreOf(CoinBtn_), pay);
        if (!sent || sent->I() != 1) pay();  // no coin flight: pay at once rather than never
    } else {
        pay();
    }
    SetCurLv((lv_ + 1) % 3);
    if (Bar_) {
        Bar_->SetMax(Scores_[static_cast<size_t>(lv_)]);
        Bar_->SetValue(score_);
    }
    if (RewardLab_) RewardLab_->SetText(std::to_string(Rewards_[static_cast<size_t>(lv_)]));
}

void ElsStarScore::Reset() {
    SetCurScore(0);
    SetCurLv(0);
}

void ElsStarScore::ResetStored() {
    PrefsCacheMgr::SetInt(kScoreKey, 0);
    PrefsCacheMgr::SetInt(kLvKey, 0);
}

engine::Vec2 ElsStarScore::Star() const {
    return CentreOf(StarImg_ ? StarImg_ : Bar_);
}

}  // namespace pebblix
