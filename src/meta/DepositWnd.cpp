/*
 * Shows the fill of the coin bank and runs its single button, which plays a video or pays out
 * depending on CanClaim. The numbers live in MyData and the window keeps only widget pointers, so
 * Refresh has to follow each change to them. OnLookAds is the one way into Claim, which pays,
 * clears the counters, saves and refreshes in that order.
 */
#include "meta/DepositWnd.h"

#include "core/Msg.h"
#include "core/PoolsMgr.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "data/MyData.h"
#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GRoot.h"
#include "ui/Effects.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtils.h"

namespace pebblix {

void DepositWnd::OnCreate() {
    auto* w = Wnd();
    if (auto* o = w->GetChildByPath("dipanel.bar")) bar = o->asProgress();
    boxlab = w->GetChildByPath("dipanel.boxlab");
    LookAdsBtn_ = w->GetChildByPath("dipanel.lookAdsBtn");
    if (auto* t = w->GetChildByPath("dipanel.ribbon.title")) SetMText(t, "LABEL_PIGGY_BANK");
    if (auto* d = w->GetChildByPath("dipanel.desc")) SetMText(d, "LABEL_PIGGY_DESC");
    if (bar) bar->SetMax(MyData::GoldenPigMax2);
    if (LookAdsBtn_) LookAdsBtn_->onClick.Add([this] { OnLookAds(); });
    if (!bar || !boxlab || !LookAdsBtn_)
        engine::Log::Error("DepositWnd: the component lacks bar, boxlab or lookAdsBtn");
    InitCoin();
    Refresh();
}

bool DepositWnd::CanClaim() const {
    return MyData::LookAdsNum_ >= kVideos && MyData::CurBox() >= MyData::GoldenPigBoxMax2;
}

// The two conditions of CanClaim show separately: the fill of the bank enables the button, the
// video count picks its text. After one video the text carries 1/3; from three on it offers the
// claim, yet the button stays disabled until the bank is full.
void DepositWnd::Refresh() {
    const int show = MyData::BoxShow();
    if (bar) bar->SetValue(show);
    if (boxlab) boxlab->SetText(std::to_string(show));
    if (!LookAdsBtn_) return;
    LookAdsBtn_->SetEnabled(MyData::CurBox() >= MyData::GoldenPigBoxMax2);
    if (MyData::LookAdsNum_ >= kVideos)
        LookAdsBtn_->SetText(std::string(LgeLib::Claim.Current()));
    else
        LookAdsBtn_->SetText(FormatText(LgeLib::LookAds.Current(),
                                        std::to_string(MyData::LookAdsNum_) + "/" + std::to_string(kVideos)));
}

void DepositWnd::OnLookAds() {
    if (CanClaim()) {
        Claim();
        return;
    }
    // The callback holds this token instead of this, because the video can finish after the window
    // is gone.
    LifeToken alive = Life();
    // The ad layer has counted a finished video into the bank already.
    IMsgRst* r = Msg::Send(MsgID::ShowVideo, [alive](bool ok) {
        if (ok && !alive.expired() && DepositWnd::Exist()) DepositWnd::Instance()->Refresh();
    });
    if (!r) engine::Log::Warn("DepositWnd: no ad layer answers ShowVideo");
}

// Checks nothing itself, so callers must have asked CanClaim first.
void DepositWnd::Claim() {
    toolkit::GObject* box = Wnd()->GetChildByPath("dipanel.box");
    engine::Vec2 start{320, 568};
    if (box) {
        const engine::Vec2 g = box->LocalToGlobal({box->width() / 2, box->height() / 2});
        start = toolkit::GRoot::inst() ? toolkit::GRoot::inst()->GlobalToLocal(g) : g;
    }
    const engine::Vec2 end = UIUtils::Pos(Wnd());
    auto& app = engine::App::Current();
    // The sprites start 0.015 seconds apart, the last at 29 * 0.015 = 0.435 seconds. Their
    // callbacks copy both points and leave the window alone, so they can still run after it
    // closes.
    for (int i = 0; i < kSprites; ++i) {
        app.DelayedCall(i * kSpriteGap, [start, end] {
            if (auto* fly = PoolsMgr::Get<flycomNoLight>()) fly->SetValue(start, end, kSpriteSpeed);
        });
    }
    // Paid with the claim, not when the sprites land: the bank is emptied now, and a quit during the
    // flight must not lose the payout.
    MyData::SetCoin(MyData::GoldenPigMax2);
    Msg::AnalyticsLog("GET_COIN", "金猪领取:" + std::to_string(MyData::GoldenPigMax2));
    MyData::ClearLookAdsNum();
    // The payout and the emptied bank reach the disk together.
    MyData::SaveNow();
    Refresh();
}

}  // namespace pebblix
