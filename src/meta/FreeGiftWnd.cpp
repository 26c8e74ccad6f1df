/*
 * Runs two windows that pay coins: one for a watched video, one for a box the player opens,
 * doubled by a video. Both send the payment from the callback of a coin flight, so it arrives when
 * the coins land, and both guard their late callbacks with a life token. The gift window moves
 * strictly forward: OnCreate shuffles the amounts and plays the intro, Pick draws the result,
 * Opened reveals the buttons, and close pays. The flags picked_ and paying_ keep these steps from
 * running twice.
 */
#include "meta/FreeGiftWnd.h"

#include <algorithm>

#include "core/Msg.h"
#include "engine/app.h"
#include "engine/log.h"
#include "meta/ShopMgr.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtils.h"

namespace pebblix::Moonpail {

namespace {

engine::Vec2 ScreenCentre() {
    auto* root = toolkit::GRoot::inst();
    return root ? engine::Vec2{root->width() / 2, root->height() / 2} : engine::Vec2{320, 568};
}

// A Bezier coin flight into `wnd`'s coin counter, then `landed`; at once when nobody flies coins.
void Fly(toolkit::GComponent* wnd, std::function<void()> landed) {
    const engine::Vec2 end = UIUtils::Pos(wnd);
    // A false result means nobody took over landed, so it runs here; the callers pay and close in
    // it and would otherwise do neither.
    if (!Msg::Send(MsgID::PlayBeizer, ScreenCentre(), end, landed)) landed();
}

void FadeIn(toolkit::GObject* o) {
    if (!o) return;
    // Made transparent before it becomes visible, so it does not flash at full opacity before the
    // fade.
    o->SetAlpha(0);
    o->SetVisible(true);
    o->TweenFade(1, 0.5f);
}

}  // namespace

// ---- the free coins of the shop messages --------------------------------------------------------

void FreeCoinsWnd::OnCreate() {
    auto* w = Wnd();
    InitCoin();
    LookAdsBtn_ = w->GetChildByPath("dipanel._LookAdsBtn");
    DescLab_ = w->GetChildByPath("dipanel._DescLab");
    if (LookAdsBtn_) LookAdsBtn_->onClick.Add([this] { OnLookAds(); });
    if (!LookAdsBtn_) engine::Log::Error("Moonpail::FreeCoinsWnd: the component lacks _LookAdsBtn");
    Refresh();
}

void FreeCoinsWnd::Refresh() {
    auto* w = Wnd();
    // The language can change while there is no component to write to.
    if (!w) return;
    SetMText(w->GetChildByPath("dipanel.ribbon.title"), "LABEL_FREE_COINS");
    SetMText(LookAdsBtn_, "LABEL_CLAIM");
    MTextFormat(DescLab_, "LABEL_WATCH_VIDEO", std::to_string(ShopMgr::FreeGetCoins()));
    SetMText(w->GetChildByPath("dipanel._FreeLab"), "LABEL_FREE_BIG");
}

void FreeCoinsWnd::OnLookAds() {
    if (claiming_) return;
    LifeToken alive = Life();
    IMsgRst* r = Msg::Send(MsgID::ShowVideo, [alive](bool ok) {
        if (!ok || alive.expired() || !Exist()) return;
        FreeCoinsWnd* w = Instance();
        // Set only after a successful video, so a failed one leaves the button usable. It is never
        // cleared, because the window closes when the coins land.
        w->claiming_ = true;
        // The payment comes before the check of the token, so the coins are credited even if the
        // window goes away during the flight.
        Fly(w->Wnd(), [alive] {
            // The video just watched is counted by now.
            Msg::Send(MsgID::InCome, ShopMgr::FreeGetCoins());
            if (!alive.expired() && Exist()) Instance()->close(nullptr);
        });
    });
    if (!r) engine::Log::Warn("Moonpail::FreeCoinsWnd: no ad layer answers ShowVideo");
}

// ---- the free gift ------------------------------------------------------------------------------

void FreeGiftWnd::OnCreate() {
    auto* w = Wnd();
    InitCoin();
    BeginMoveCtrl_ = w->GetTransition("BeginMove");
    Rotate_ = w->GetTransition("Rotate");
    Point_ = w->GetChild("point");
    DescLab_ = w->GetChild("_DescLab");
    DescLab1_ = w->GetChild("_DescLab1");
    DescLab2_ = w->GetChild("_DescLab2");
    LookAdsBtn_ = w->GetChild("_LookAdsBtn");
    for (int i = 0; i < 3; ++i) _btns[i] = w->GetChild(std::to_string(i));
    if (!_btns[0] || !_btns[1] || !_btns[2] || !Point_ || !LookAdsBtn_)
        engine::Log::Error("FreeGiftWnd: the component lacks its boxes, point or _LookAdsBtn");

    // Three different amounts in random order.
    auto& rnd = engine::App::Current().random();
    std::array<int, 4> pool = kAmounts;
    // A Fisher-Yates shuffle: slot i swaps with a random slot from 0 to i, the upper bound of
    // Range being exclusive. The first three amounts go to the boxes and the fourth is left out,
    // so a pool of 45, 30, 50, 40 offers 45, 30 and 50.
    for (int i = 3; i > 0; --i) std::swap(pool[i], pool[rnd.Range(0, i + 1)]);
    std::copy_n(pool.begin(), 3, giftNum.begin());
    for (int i = 0; i < 3; ++i)
        if (_btns[i] && _btns[i]->asCom())
            if (auto* g = _btns[i]->asCom()->GetChild("gift")) g->SetText(std::to_string(giftNum[i]));
    MTextFormat(LookAdsBtn_, "LABEL_CLAIM_X", 2);
    SetMText(DescLab_, "LABEL_CHOOSE_YOUR_GIFT");
    ChangeLge();
    for (auto* o : {LookAdsBtn_, DescLab1_, DescLab2_})
        if (o) o->SetVisible(false);
    if (close_btn) close_btn->SetVisible(false);
    if (LookAdsBtn_) LookAdsBtn_->onClick.Add([this] { OnLookAds(); });

    // The holder is shared because the nested callbacks are copied and each must keep the touch
    // lock alive. Touches return after 1.0 + 1.25 = 2.25 seconds, when the last callback resets
    // it.
    auto lock = std::make_shared<UIUtils::TouchLock>(UIUtils::LockTouch());
    LifeToken alive = Life();
    engine::App::Current().DelayedCall(1.0, [this, alive, lock] {
        if (alive.expired()) return;
        for (int i = 0; i < 3; ++i) {
            if (!_btns[i]) continue;
            // Connected only now, so a box cannot be picked before the intro has started.
            _btns[i]->onClick.Add([this, i] { Pick(i); });
            if (auto* c = _btns[i]->asCom())
                if (auto* t = c->GetTransition("open1")) t->Play();
        }
        engine::App::Current().DelayedCall(1.25, [this, alive, lock] {
            if (alive.expired()) return;
            if (BeginMoveCtrl_) BeginMoveCtrl_->Play();
            // Loops until Pick stops it.
            if (Rotate_) Rotate_->Play(nullptr, -1);
            lock->reset();
        });
    });
}

void FreeGiftWnd::ChangeLge() {
    if (auto* t = Wnd() ? Wnd()->GetChildByPath("ribbon.title") : nullptr) SetMText(t, "LABEL_FREE_GIFT");
}

void FreeGiftWnd::Pick(int box) {
    // Index_ and the payout belong to one pick, so later taps on any box are ignored.
    if (picked_ || box < 0 || box > 2 || !_btns[box]) return;
    picked_ = true;
    auto lock = std::make_shared<UIUtils::TouchLock>(UIUtils::LockTouch());
    for (int i = 0; i < 3; ++i)
        if (i != box && _btns[i]) _btns[i]->TweenFade(0, 1.0f);
    if (Rotate_) Rotate_->Stop(false);
    if (DescLab_) DescLab_->TweenFade(0, 0.5f);
    toolkit::GObject* b = _btns[box];
    LifeToken alive = Life();
    const engine::Vec2 to = Point_ ? engine::Vec2{Point_->x(), Point_->y()} : engine::Vec2{b->x(), b->y()};
    // The rest is a chain, each step started by the end of the one before: turn upright, move to
    // the point, draw the amount, play open2, then Opened. Each link checks the token first,
    // because b and the other widgets belong to the window.
    b->TweenRotate(0, 0.5f).OnComplete([this, alive, b, to, lock] {
        if (alive.expired()) return;
        b->TweenMove(to, 0.5f).OnComplete([this, alive, b, lock] {
            if (alive.expired()) return;
            // The amount is drawn now, whatever box was picked.
            Index_ = engine::App::Current().random().Range(0, 3);
            auto* c = b->asCom();
            if (c)
                if (auto* t = c->GetTransition("rotatelight")) t->Play(nullptr, -1);
            if (c)
                if (auto* g = c->GetChild("gift")) g->SetText(std::to_string(giftNum[Index_]));
            toolkit::Transition* open2 = c ? c->GetTransition("open2") : nullptr;
            // The lock lasts until here because close needs only picked_, which is set long before
            // Index_ is drawn. A missing open2 calls this directly, so the buttons still appear.
            auto opened = [this, alive, lock] {
                if (alive.expired()) return;
                Opened();
                lock->reset();
            };
            if (open2)
                open2->Play(opened);
            else
                opened();
        });
    });
}

void FreeGiftWnd::Opened() {
    MTextFormat(DescLab1_, "LABEL_FREE_DIAMONDS", std::to_string(giftNum[Index_]));
    SetMText(DescLab2_, "LABEL_FREE_GIFT_VIDEO");
    FadeIn(LookAdsBtn_);
    FadeIn(DescLab1_);
    FadeIn(DescLab2_);
    if (close_btn) close_btn->SetVisible(true);
}

void FreeGiftWnd::OnLookAds() {
    if (paying_) return;
    LifeToken alive = Life();
    IMsgRst* r = Msg::Send(MsgID::ShowVideo, [alive](bool ok) {
        if (!ok || alive.expired() || !Exist()) return;
        // Must be set before close, which fixes the amount on entry. A failed video changes
        // nothing, and the player can try again or leave with the single amount.
        Instance()->IsDouble_ = true;
        Instance()->close(nullptr);
    });
    if (!r) engine::Log::Warn("FreeGiftWnd: no ad layer answers ShowVideo");
}

void FreeGiftWnd::close(toolkit::EventContext* /*ev*/) {
    if (!picked_) return;  // the gift is chosen before it can be left
    if (paying_) return;
    paying_ = true;
    // Worked out before the flight and copied into the callback, so the payment does not depend on
    // the window: 45 becomes 90 after a video.
    const int amount = giftNum[Index_] * (IsDouble_ ? 2 : 1);
    LifeToken alive = Life();
    Fly(Wnd(), [alive, amount] {
        Msg::Send(MsgID::InCome, amount);
        if (alive.expired() || !Exist()) return;
        Instance()->IsDouble_ = false;
        // Calls the base version directly, since this class's own close would return at once on
        // paying_.
        Instance()->UIBaseWindow::close(nullptr);
    });
}

}  // namespace pebblix::Moonpail
