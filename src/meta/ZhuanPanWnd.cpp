/*
 * Runs the lucky wheel, its prize window and the free coins window. Spin starts a looping
 * transition whose time scale Update raises, holds and lowers to zero; Settle then turns the
 * disc's angle into a prize number and passes it to RawardWnd::Show. Collect and Double both end
 * in Pay, which grants the prize before the icon flies. Ad, delay and animation callbacks can
 * outlive their window, so they hold a Life token and test it together with Exist before they
 * touch the instance.
 */
#include "meta/ZhuanPanWnd.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Msg.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "data/MyData.h"
#include "data/SoundManager.h"
#include "engine/app.h"
#include "engine/log.h"
#include "meta/MainWnd.h"
#include "platform/VexUtilsAds.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {

// Without a root the result is the centre of a 640 by 1136 area.
engine::Vec2 ScreenCentre() {
    auto* root = toolkit::GRoot::inst();
    return root ? engine::Vec2{root->width() / 2, root->height() / 2} : engine::Vec2{320, 568};
}

// Maps the object's own middle into root coordinates, the space coin flights start from; a null
// object gives the screen centre instead.
engine::Vec2 RootCentre(const toolkit::GObject* o) {
    if (!o) return ScreenCentre();
    return o->LocalToRoot({o->width() / 2, o->height() / 2});
}

// The Update methods call this on every tick, so SetEnabled runs only when the state really
// changes.
void SetEnabledKeepLook(toolkit::GObject* b, bool on) {
    if (b && b->enabled() != on) b->SetEnabled(on);
}

}  // namespace

// ---- ZhuanPanWnd --------------------------------------------------------------------------------

void ZhuanPanWnd::Install() {
    BindTimedWindow("ZhuanPanWnd");
}

// The loop is stopped by CloseWheel; at the end of a run the audio goes with everything else.
ZhuanPanWnd::~ZhuanPanWnd() = default;

int ZhuanPanWnd::PrizeAt(float rotation) {
    // A disc that turned past a full circle (or backwards) still shows one of the eight prizes.
    double r = std::fmod(static_cast<double>(rotation), 360.0);
    if (r < 0) r += 360.0;
    // Prizes are 45 degrees wide and shifted by 7.5, and prize 8 spans the zero angle, so it needs
    // its own test. For example 7.5 gives 8, 52.5 gives ceil(45 / 45) = 1, 60 gives ceil(1.17) =
    // 2, 322.5 gives 7, and -10 becomes 350 and gives 8.
    if (r <= 7.5 || r > 322.5) return 8;
    return static_cast<int>(std::ceil((r - 7.5) / 45.0));
}

void ZhuanPanWnd::OnCreate() {
    auto* w = Wnd();
    // Compared with Time_, which grows by 16 a tick, so the slowing down begins after roughly 280
    // to 345 ticks. It is drawn once per window, so a second spin uses the same value.
    RandomTime_ = engine::App::Current().random().Range(4500, 5500);
    if (auto* p = w->GetChild("panel")) Root_ = p->asCom();
    if (Root_) {
        Panel_ = Root_->GetChild("pan");
        Show_ = Root_->GetTransition("show");
        Status_ = Root_->GetController("status");
        SpinBtn_ = Root_->GetChild("SpinBtn");
        LookSpinBtn_ = Root_->GetChild("LookSpinBtn");
        for (int i = 0; i < kLamps; ++i) {
            auto* lamp = Root_->GetChild(std::to_string(i + 1));
            // Lamps are the children named "1" to "23"; one that is missing stays null, and Lights
            // and Lamp both allow for that.
            Lights_[i] = lamp && lamp->asCom() ? lamp->asCom()->GetController("show") : nullptr;
        }
        if (auto* c = Root_->GetChild("close_btn")) c->onClick.Add([this] { CloseWheel(); });
        SetMText(Root_->GetChildByPath("ribbon.title"), "LABEL_LUCKY");
    }
    // A missing part is only logged; the code that uses these pointers tests them again, and
    // without the transition Spin does nothing.
    if (!Panel_ || !Show_ || !SpinBtn_ || !LookSpinBtn_)
        engine::Log::Error(
            "ZhuanPanWnd: the component lacks panel.pan, its \"show\", SpinBtn or LookSpinBtn");
    if (SpinBtn_) {
        SetMText(SpinBtn_, "LABEL_SPIN");
        SpinBtn_->onClick.Add([this] { Spin(); });
    }
    if (LookSpinBtn_) {
        SetMText(LookSpinBtn_, "LABEL_SPIN_AGAIN");
        LookSpinBtn_->onClick.Add([this] { LookSpin(); });
        // Offered once the free spin has paid.
        LookSpinBtn_->SetVisible(false);
    }
    InitCoin();
}

void ZhuanPanWnd::Spin() {
    // A second press during a run must not restart the clock or the sound loop.
    if (Run_ || !Show_) return;
    Show_->SetTimeScale(1);
    Show_->Play(nullptr, kLoops);
    Time_ = 0;
    Run_ = true;
    // Rearms the switch to the stopping sound in Update, which a previous spin has used up.
    stopped_ = false;
    if (SpinBtn_) SpinBtn_->SetVisible(false);
    if (Status_) Status_->SetSelectedIndex(0);
    SoundManager::PlayClipLoop("旋转");
    isSound = true;
}

void ZhuanPanWnd::LookSpin() {
    if (Run_ || videoUsed_) return;
    // Set before the video is requested, so further clicks cannot ask for another. It is not
    // cleared again, which limits a window to one extra spin and tells Settle to close the wheel
    // afterwards.
    videoUsed_ = true;
    LifeToken alive = Life();
    VexUtilsAds::OnShowVideo([alive](bool /*watched*/) {
        if (alive.expired() || !Exist()) return;
        ZhuanPanWnd* w = Instance();
        w->Spin();
        if (w->LookSpinBtn_) w->LookSpinBtn_->SetVisible(false);
    });
}

// Gives -1 both for an index outside 0 to 22 and for a lamp that was not found.
int ZhuanPanWnd::Lamp(int i) const {
    return i >= 0 && i < kLamps && Lights_[i] ? Lights_[i]->selectedIndex() : -1;
}

void ZhuanPanWnd::Update(int /*t1*/, float /*t2*/) {
    if (LookSpinBtn_) SetEnabledKeepLook(LookSpinBtn_, VexUtilsAds::CanLookVideo());
    if (!Run_ || !Show_) return;
    // Time advances by a fixed step per tick, whatever the arguments say, so the length of a run
    // depends on the number of ticks.
    Time_ += kFrameMs;
    if (Time_ <= RandomTime_) {
        isSound = true;
        // From 1 the scale needs about 134 ticks to reach the limit of 5. The test comes before
        // the addition, so it can end slightly above the limit.
        if (Show_->timeScale() < kMaxScale) Show_->SetTimeScale(Show_->timeScale() + kSpeedUp);
    } else {
        if (!stopped_) {
            // Makes the change from the loop to the stopping sound happen once, although this
            // branch runs on every tick of the slowing down, about 200 from full speed.
            stopped_ = true;
            SoundManager::StopClipLoop("旋转");
            isSound = false;
            SoundManager::PlayClip("旋转停止");
        }
        const float s = Show_->timeScale() - kSlowDown;
        if (s <= 0) {
            Show_->SetTimeScale(0);
            // Cleared before Settle, so the back key works again and LookSpin is accepted when its
            // button appears.
            Run_ = false;
            // Keep the disc where it stopped.
            Show_->Stop(false, false);
            Settle();
            return;
        }
        Show_->SetTimeScale(s);
    }
    Lights();
}

void ZhuanPanWnd::Lights() {
    // The lamp interval shrinks as the disc speeds up: 140 ms at scale 1, 60 ms at scale 5. Since
    // the divisor varies, the step number can jump; only the fact that it changed matters, and the
    // pattern then moves by one lamp.
    const int s = static_cast<int>(160 - 20 * Show_->timeScale());
    const int step = s == 0 ? 0 : Time_ / s;
    if (step == temp_Time) return;
    temp_Time = step;
    --_list_index;
    for (auto* c : Lights_)
        if (c) c->SetSelectedIndex(0);
    // The second modulo keeps the position within 0 to 22 even if the falling index goes below
    // zero.
    const int p = ((_list_index % kLamps) + kLamps) % kLamps;
    // Lights six neighbouring lamps in pairs with pages 1, 1, 2, 2, 3, 3, wrapping at the end:
    // from position 21 they are 21, 22, 0, 1, 2, 3.
    for (int k = 0; k < 6; ++k)
        if (auto* c = Lights_[(p + k) % kLamps]) c->SetSelectedIndex(1 + k / 2);
}

void ZhuanPanWnd::Settle() {
    // The angle is read now and the number captured by value, so nothing that happens to the disc
    // during the delay can change the prize.
    const int prize = PrizeAt(Panel_ ? Panel_->rotation() : 0);
    LifeToken alive = Life();
    engine::App::Current().DelayedCall(kSettleDelay, [alive, prize] {
        if (alive.expired() || !Exist()) return;
        ZhuanPanWnd* w = Instance();
        if (RawardWnd* r = RawardWnd::Instance(); r && r->Wnd()) r->Show(prize);
        if (w->Status_) w->Status_->SetSelectedIndex(1);
        // After the video spin nothing is left to offer, so the wheel closes; after the free spin
        // it stays open and shows the video button.
        if (w->videoUsed_) {
            w->CloseWheel();
        } else if (w->LookSpinBtn_) {
            w->LookSpinBtn_->SetVisible(true);
        }
    });
}

void ZhuanPanWnd::CloseWheel() {
    // The close button, the back key and Settle can all arrive here; the latch keeps the closing
    // transition and close itself from being started twice.
    if (closing_) return;
    closing_ = true;
    if (isSound) SoundManager::StopClipLoop("旋转");
    isSound = false;
    Run_ = false;
    toolkit::Transition* t = Wnd() ? Wnd()->GetTransition("Close") : nullptr;
    LifeToken alive = Life();
    // Runs when the closing transition ends, or at once if the component has none.
    auto done = [alive] {
        if (!alive.expired() && Exist()) Instance()->close(nullptr);
    };
    if (t)
        t->Play(done);
    else
        done();
}

// ---- RawardWnd ----------------------------------------------------------------------------------

void RawardWnd::Install() {
    UIUtils::SetGoldPos("RawardWnd", [](toolkit::GComponent* wnd) -> std::optional<engine::Vec2> {
        // Returns no position while the window or its component is absent, so GoldPos is not
        // called on a missing instance.
        if (!Exist() || !Instance()->Wnd()) return std::nullopt;
        return Instance()->GoldPos(wnd);
    });
}

void RawardWnd::OnCreate() {
    auto* w = Wnd();
    Double_ = 1;
    InitCoin();
    CoinPos_ = GoldPos(nullptr);
    rewardIcon_ = w->GetChildByPath("dipanel.icon");
    light = w->GetChildByPath("dipanel.light");
    okBtn_ = w->GetChildByPath("dipanel.okBtn");
    lookAdsBtn_ = w->GetChildByPath("dipanel.lookadsBtn");
    SetMText(w->GetChildByPath("dipanel.ribbon.title"), "LABEL_LUCKY");
    SetMText(okBtn_, "LABEL_CLAIM");
    MTextFormat(lookAdsBtn_, "LABEL_CLAIM_X", 2);
    if (okBtn_) okBtn_->onClick.Add([this] { Collect(); });
    if (lookAdsBtn_) lookAdsBtn_->onClick.Add([this] { Double(); });
    if (!rewardIcon_ || !okBtn_ || !lookAdsBtn_)
        engine::Log::Error("RawardWnd: the component lacks icon, okBtn or lookadsBtn");
}

void RawardWnd::Show(int i) {
    // Clears what an earlier prize left behind; without resetting paid_, Collect and Double would
    // both refuse.
    index = i;
    paid_ = false;
    Double_ = 1;
    RewardStr_ = "RotateReward" + std::to_string(i);
    if (rewardIcon_) {
        rewardIcon_->SetIcon("ui://Game/" + RewardStr_);
        rewardIcon_->SetVisible(true);
    }
    if (light) light->SetVisible(true);
    if (i >= 1 && i <= kPrizes)
        if (auto* amount = Wnd()->GetChildByPath("dipanel.amount")) {
            // Each table row has a single non-zero column, so the sum is that column's amount:
            // prize 4 reads "x140" and prize 2 reads "x1".
            const Prize& p = kTable[i - 1];
            amount->SetText("x" + std::to_string(p.coins + p.reshuffles + p.bombs + p.hints));
        }
    if (lookAdsBtn_) lookAdsBtn_->SetEnabled(VexUtilsAds::CanLookVideo());
    UIBaseWindow::Show();
}

void RawardWnd::Collect() {
    if (paid_) return;
    Double_ = 1;
    Pay();
}

void RawardWnd::Double() {
    if (paid_) return;
    // Also blocks Collect while the video is running. The callback lowers the flag again just
    // before Pay, which would otherwise return at its own check.
    paid_ = true;  // one video per prize
    LifeToken alive = Life();
    VexUtilsAds::OnShowVideo([alive](bool /*watched*/) {
        if (alive.expired() || !Exist()) return;
        RawardWnd* w = Instance();
        w->Double_ = 2;
        w->paid_ = false;
        w->Pay();
    });
}

bool RawardWnd::Grant(int i, int times) {
    if (i < 1 || i > kPrizes) {
        engine::Log::Error("RawardWnd: no prize " + std::to_string(i));
        return false;
    }
    // Prize numbers start at 1 and table rows at 0. Columns holding zero are skipped; prize 3 with
    // times 2 passes 200 to SetCoin and touches nothing else.
    const Prize& p = kTable[i - 1];
    if (p.coins) MyData::SetCoin(p.coins * times);
    if (p.reshuffles) MyData::SetRefash(p.reshuffles * times);
    if (p.bombs) MyData::SetBom(p.bombs * times);
    if (p.hints) MyData::SetTip(p.hints * times);
    return true;
}

void RawardWnd::Pay() {
    if (paid_) return;
    paid_ = true;
    if (rewardIcon_) rewardIcon_->SetVisible(false);
    if (light) light->SetVisible(false);
    // The flying picture has its own name, the prize icon's with an underscore added, such as
    // "RotateReward3_".
    RewardStr_ += "_";
    const engine::Vec2 from = RootCentre(rewardIcon_);
    // Granted now, not when the icon lands: the wheel counts as used from this moment, and a quit
    // during the flight must not lose the prize.
    Grant(index, Double_);
    LifeToken alive = Life();
    UIUtils::ShowCoin(
        [alive] {
            if (!alive.expired() && Exist()) Instance()->close(nullptr);
        },
        from, Wnd(), RewardStr_);
    // A doubled prize sends a second icon 0.1 seconds after the first. Its completion is empty
    // because the first flight already closes the window, and the grant above has covered both.
    if (Double_ == 2) {
        const std::string icon = RewardStr_;
        engine::App::Current().DelayedCall(0.1, [alive, from, icon] {
            if (!alive.expired() && Exist()) UIUtils::ShowCoin([] {}, from, Instance()->Wnd(), icon);
        });
    }
    MainWnd::OverRotate();
    MainWnd::SetRotate();
    Msg::AnalyticsLog("GET_COIN", "转盘 是否看视频:" + std::to_string(Double_));
}

// ---- FreeCoinsWnd -------------------------------------------------------------------------------

void FreeCoinsWnd::Install() {
    BindTimedWindow("FreeCoinsWnd");
}

void FreeCoinsWnd::OnCreate() {
    auto* w = Wnd();
    InitCoin();
    lookAdsBtn = w->GetChildByPath("dipanel.lookAdsBtn");
    Coin_ = w->GetChildByPath("dipanel.coin");
    FreeCoinPlay_ = Coin_ && Coin_->asCom() ? Coin_->asCom()->GetTransition("show") : nullptr;
    if (lookAdsBtn) lookAdsBtn->onClick.Add([this] { OnLookAds(); });
    if (!lookAdsBtn || !Coin_) engine::Log::Error("FreeCoinsWnd: the component lacks lookAdsBtn or coin");
    Refresh();
}

// Sets every text of the window in one place, so that a language change and a new claim can both
// call it again. With one claim made the counter reads "2/3", and it does not fall below zero.
void FreeCoinsWnd::Refresh() {
    auto* w = Wnd();
    if (!w) return;
    SetMText(w->GetChildByPath("dipanel.ribbon.title"), "LABEL_FREE_COINS");
    if (auto* last = w->GetChildByPath("dipanel.last"))
        // The label reads "remaining", so it counts the claims left, not the ones made.
        last->SetText(FormatText(
            LgeLib::Last.Current(),
            std::to_string(std::max(0, kClaims - MyData::FreeCoinsTime_)) + "/" + std::to_string(kClaims)));
    if (lookAdsBtn) lookAdsBtn->SetText(std::string(LgeLib::Claim.Current()));
    if (Coin_) Coin_->SetText("x" + std::to_string(kCoins));
}

void FreeCoinsWnd::Update(int /*t1*/, float /*t2*/) {
    if (!lookAdsBtn) return;
    // claiming_ stays set until the window closes, so the button remains disabled during the coin
    // flight. The coin animation follows the same condition and is started or stopped only when it
    // differs.
    const bool ready = !claiming_ && VexUtilsAds::CanLookVideo() && MyData::CanShowFreeCoin();
    SetEnabledKeepLook(lookAdsBtn, ready);
    if (!FreeCoinPlay_) return;
    if (ready && !FreeCoinPlay_->playing())
        FreeCoinPlay_->Play(nullptr, -1);
    else if (!ready && FreeCoinPlay_->playing())
        FreeCoinPlay_->Stop();
}

void FreeCoinsWnd::OnLookAds() {
    // The day's allowance is checked again: the window may have stayed open across claims elsewhere.
    if (claiming_ || !MyData::CanShowFreeCoin()) return;
    LifeToken alive = Life();
    VexUtilsAds::OnShowVideo([alive](bool ok) {
        // An unfinished video pays nothing and leaves the allowance as it was.
        if (!ok) return;
        MyData::AddFreeCoin();
        // Paid with the claim, as the allowance is spent: the flight is only to be seen.
        MyData::SetCoin(kCoins);
        Msg::AnalyticsLog("GET_COIN", "免费金币界面领取:" + std::to_string(kCoins));
        // The claim is already credited here, so a window closed during the video costs the player
        // nothing; only the main window still needs refreshing.
        if (alive.expired() || !Exist()) {
            MainWnd::RefreshFreeCoins();
            return;
        }
        FreeCoinsWnd* w = Instance();
        w->claiming_ = true;
        w->Refresh();
        MainWnd::RefreshFreeCoins();
        UIUtils::ShowCoin(
            [alive] {
                if (!alive.expired() && Exist()) Instance()->close(nullptr);
            },
            ScreenCentre(), w->Wnd());
    });
}

}  // namespace pebblix
