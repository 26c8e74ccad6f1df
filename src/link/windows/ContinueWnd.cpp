/*
 * Runs the continue offer: a countdown against a purchase, with an advert as a last chance when
 * time runs out. Tick counts down, OnBuy takes the payment, and both lead to Continue or straight
 * to close. TouchBtn_ marks the offer as decided, which stops the countdown and the button.
 * isOverUI holds the answer that close passes to the callback, and Continue turns it to false
 * first. After a time-out continue, stars add the time to the game clock before the window closes.
 */
#include "link/windows/ContinueWnd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Msg.h"
#include "core/TimeMgr.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "data/MyData.h"
#include "data/SoundManager.h"
#include "data/TaskMgr.h"
#include "engine/log.h"
#include "link/LLLookWnd.h"
#include "link/windows/LevelOutcome.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "ui/Effects.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {
double Now() {
    return Vex::Time::TimeMgr::Instance ? Vex::Time::TimeMgr::Instance->currentTime : 0;
}

void SetPage(toolkit::GComponent* com, const char* controller, int page) {
    if (!com) return;
    if (auto* c = com->GetController(controller)) c->SetSelectedIndex(page);
}
}  // namespace

ContinueWnd::~ContinueWnd() {
    // The timer's callback captures this, so it must stop with the window.
    if (TimeEvent_) TimeEvent_->Destroy();
}

int ContinueWnd::Price(int bornCount) {
    // A count below 1 costs as much as 1; a count of 3 costs three times CONTINUE_COIN.
    return (bornCount < 1 ? 1 : bornCount) * MyData::CONTINUE_COIN;
}

void ContinueWnd::OnCreate() {
    sumTime = kCountdown;
    // Giving up is the default answer; only Continue changes it.
    isOverUI = true;
    auto* w = Wnd();
    continueBtn = w->GetChildByPath("dipanel.continueBtn");
    if (auto* o = w->GetChildByPath("dipanel.djs")) djs = o->asProgress();
    ShowSuccess_ = w->GetTransition("showSuccess");
    if (djs) djs->SetMax(kCountdown);
    SetMText(w->GetChildByPath("dipanel.ribbon"), "LABEL_CONTINUE_1");
    if (continueBtn) continueBtn->onClick.Add([this] { OnBuy(); });
    // Must be set before the timer starts, or the first step would measure from 0 and use up the
    // countdown.
    lastMs_ = Now();
    // The timer fires at most once a frame, so the countdown takes the game time that really passed.
    TimeEvent_ = Vex::Time::TimeMgr::AddInterEvent(
        [this](int, float) {
            const double now = Now();
            const double elapsed = now - lastMs_;
            lastMs_ = now;
            // Rounds to the nearest millisecond, 16.6 to 17, and a clock that went back counts as
            // no time.
            Tick(elapsed < 0 ? 0 : static_cast<int>(elapsed + 0.5));
        },
        kStep);
    // Brings 10000 down to 9984, so the second changes from 10 to 9 and the first tick sounds at
    // once, unless the shop is open.
    Tick(kStep);
}

void ContinueWnd::Show(bool isBom, int time, std::function<void(bool)> b, int bornCount) {
    IsBom_ = isBom;
    cb = std::move(b);
    if (bornCount < 1) {
        engine::Log::Warn("ContinueWnd: bornCount " + std::to_string(bornCount) + " taken as 1");
        bornCount = 1;
    }
    BornCount_ = bornCount;
    // Half of `time` is offered: 60000 ms gives 30000, shown as 30 s.
    AddTime_ = time > 0 ? time / 2 : 0;
    UIBaseWindow::Show();
    auto* w = Wnd();
    if (!w) return;
    auto* djsCom = djs ? djs->asCom() : nullptr;
    if (IsBom_) {
        if (auto* tip = w->GetChildByPath("dipanel.tipLab"))
            tip->SetText(level_windows::Lge(LgeLib::AddBomTime));
        SetPage(w, "model", 1);
        SetPage(djsCom, "model", 1);
    } else {
        if (auto* desc = w->GetChildByPath("dipanel.descLab"))
            desc->SetText(FormatText(LgeLib::AddTime.Current(), AddTime_ / 1000));
        if (djsCom)
            if (auto* name = djsCom->GetChild("name"))
                name->SetText("+" + std::to_string(AddTime_ / 1000) + "s");
        SetPage(w, "model", 0);
        SetPage(djsCom, "model", 0);
    }
    if (auto* btn = continueBtn ? continueBtn->asCom() : nullptr)
        if (auto* name = btn->GetChild("name")) name->SetText(std::to_string(Price()));
}

void ContinueWnd::Tick(int ms) {
    // The countdown waits while the player is in the shop buying coins for the continue.
    if (TouchBtn_ || level_windows::WindowOpen("ShopWnd")) return;
    sumTime -= ms;
    if (djs) djs->SetValue(sumTime < 0 ? 0 : sumTime);
    const int seconds = sumTime / 1000;
    // Sounds when the whole second changes. A long step announces only the second it lands on, and
    // the attention motion starts once sumTime drops below 7000.
    if (sumTime >= 0 && seconds != TimeV_) {
        TimeV_ = seconds;
        ++ticks_;
        SoundManager::PlayClip(kTickSound);
        if (!attention_ && seconds <= kAttentionAt) {
            attention_ = true;
            if (auto* t = Wnd() ? Wnd()->GetTransition("show") : nullptr) t->Play({}, 10);
        }
    }
    if (sumTime >= 0) return;
    // Set before the advert is requested, so neither the button nor another tick can act while it
    // plays.
    TouchBtn_ = true;
    if (level_windows::HasIntersVideo()) {
        const bool shown = level_windows::ShowIntersVideo([this, alive = Life()](bool ok) {
            if (alive.expired()) return;
            if (ok)
                Continue();
            else
                close(nullptr);
        });
        // The advert's callback now decides. If none was shown, the window closes with the default
        // answer, which gives the level up.
        if (shown) return;
    }
    close(nullptr);
}

void ContinueWnd::OnBuy() {
    if (TouchBtn_) return;
    if (MyData::LookAdsBorn(BornCount_))
        Continue();
    else
        UIUtils::ShowShop();
}

// Reached after a payment or a finished advert. isOverUI must change before any close below, since
// close reads it for the answer.
void ContinueWnd::Continue() {
    TouchBtn_ = true;
    isOverUI = false;
    TaskMgr::Complete(TaskType::CONTINUE);
    Msg::AnalyticsLog("USE", "复活看消耗CONTINUE");
    if (IsBom_ || !ShowSuccess_) {
        close(nullptr);
        return;
    }
    // The lock is held by the callbacks that copy it, so touches stay locked through the
    // transition and the star flights.
    auto lock = UIUtils::LockTouch();
    ShowSuccess_->Play([this, lock, alive = Life()] {
        if (!alive.expired()) FlyTimeStars(lock);
    });
}

void ContinueWnd::FlyTimeStars(const std::shared_ptr<void>& lock) {
    auto* root = toolkit::GRoot::inst();
    if (!root || !LLLookWnd::Exist() || !djs) {
        close(nullptr);
        return;
    }
    const engine::Vec2 from = djs->LocalToRoot({djs->width() / 2, djs->height() / 2});
    const engine::Vec2 to = LLLookWnd::Instance()->DjsPos();
    const float dist = std::hypot(to.x - from.x, to.y - from.y);
    const float span = root->width() - 150.0f;
    // Flight time grows with distance: with a root 750 wide, span is 600 and a distance of 300
    // takes 0.5 s. A distance of 90 would give 0.15 s and is raised to kStarMinFly.
    const float duration = std::clamp(span > 0 ? dist / span : kStarMaxFly, kStarMinFly, kStarMaxFly);
    auto landed = std::make_shared<int>(0);
    for (int i = 0; i < kTimeStars; ++i) {
        // Stars start 0.25 s apart, the fifth one after 1 s.
        toolkit::GTween::DelayedCall(i * kStarGap)
            .SetTarget(Wnd())
            .OnComplete([this, root, from, to, duration, landed, lock, alive = Life()] {
                if (alive.expired()) return;
                TimeStar* star = TimeStar::GetTimeStar();
                // Also called directly when no star could be had, so the count still reaches
                // kTimeStars and the window closes. The star goes back to its pool even if the
                // window is gone.
                auto arrive = [this, star, landed, lock, alive] {
                    if (star) PoolsMgr::Reset(star);
                    if (alive.expired()) return;
                    const int n = ++*landed;
                    // Passes the running total, not a step: with AddTime_ 30000 the values are
                    // 6000, 12000 and so on up to 30000.
                    if (LLLookWnd::Exist())
                        LLLookWnd::Instance()->SetDjsTime(AddTime_ / kTimeStars * n, true);
                    if (n == kTimeStars) close(nullptr);
                };
                if (!star || !star->Com_) {
                    arrive();
                    return;
                }
                root->AddChild(star->Com_);
                star->Com_->SetXY(from.x - star->Com_->width() / 2, from.y - star->Com_->height() / 2);
                star->Com_
                    ->TweenMove({to.x - star->Com_->width() / 2, to.y - star->Com_->height() / 2}, duration)
                    .SetEase(toolkit::EaseType::BackIn)
                    .OnComplete(arrive);
            });
    }
}

void ContinueWnd::close(toolkit::EventContext* ev) {
    // A second close must not answer again.
    if (finished_) return;
    finished_ = true;
    TouchBtn_ = true;
    if (TimeEvent_) TimeEvent_->Destroy();
    // The callback and answer are moved to locals, so nothing after the base close reads a member.
    auto answer = std::move(cb);
    const bool over = isOverUI;
    UIBaseWindow::close(ev);
    if (answer) answer(over);
}

}  // namespace pebblix
