/*
 * Shows a level's result, pays its coins and starts what comes next. Show fills the window and, on
 * a win, keeps the reward in CoinNum_ until the player leaves. Leaving goes through close, which
 * pays first by way of PayAndLeave and is then entered again to announce an unlocked theme, if
 * any. LastStep schedules Next, which continues, advances or restarts the level. Update500 runs on
 * a timer meanwhile and refreshes the buttons, and leaving_ keeps the exit from running twice.
 */
#include "link/windows/GameOverWnd.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Msg.h"
#include "core/TimeMgr.h"
#include "data/LgeLib.h"
#include "data/MyData.h"
#include "data/SoundManager.h"
#include "data/TaskMgr.h"
#include "engine/log.h"
#include "link/GameCtrl.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/LevelOutcome.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/Transition.h"
#include "ui/Effects.h"
#include "ui/UIServices.h"
#include "ui/UIUtils.h"

namespace pebblix {

using level_windows::Lge;

namespace {

// The theme that this result's win unlocked, announced as the window is left; one result window is
// open at a time, so one slot is enough.
std::string pendingTheme;

// The board records the best stars just before the result shows; what that record added (a first
// win's stars, or a replay's improvement) gives the total before this win.
int StarsBeforeWin(int total) {
    // A total of 20 with a gain of 3 gives 17. The clamp keeps the result between 0 and total.
    const int gained = std::clamp(MyData::LastStarGain_, 0, total);
    return total - gained;
}

}  // namespace

GameOverWnd::~GameOverWnd() {
    // The timer calls into this window, so it stops here too, in case close did not run.
    if (_taskRed) _taskRed->Destroy();
    if (_louyan) PoolsMgr::Reset(_louyan);
}

// Any result below two stars, 0 included, pays 50.
int GameOverWnd::Reward(int starLv) {
    if (starLv >= 3) return 80;
    if (starLv == 2) return 60;
    return 50;
}

int GameOverWnd::ContinuePrice() const {
    return (bornCount_ < 1 ? 1 : bornCount_) * MyData::CONTINUE_COIN;
}

// Needs no window instance, so WarmAhead and Show use the same code and the text prepared ahead
// matches the text shown.
void GameOverWnd::Labels(toolkit::GComponent& w, bool win) {
    auto find = [&w](const char* path) { return w.GetChildByPath(path); };
    if (auto* next = find("dipanel.NextBtn")) next->SetText(Lge(win ? LgeLib::Next : LgeLib::ReStar));
    level_windows::SetLabel(find("dipanel.title"), Lge(win ? LgeLib::YOUWIN : LgeLib::YOU_CLOSE));
    if (auto* lv = find("dipanel.lvNum")) lv->SetText(Lge(LgeLib::Lv) + std::to_string(ImgMgr::CurLv()));
    level_windows::SetLabel(find("dipanel.nextLab"), Lge(LgeLib::NextCoin));
    level_windows::SetLabel(find("shareBtn"), Lge(LgeLib::Share));
    level_windows::SetLabel(find("taskBtn"), Lge(LgeLib::Task));
    if (auto* c = w.GetController("Status")) c->SetSelectedIndex(win ? 0 : 1);
}

void GameOverWnd::WarmAhead(bool win) {
    toolkit::TextWarmer::Warm("ui://Game/GameOverWnd", [win](toolkit::GComponent& w) {
        SelectLanguage(w);
        Labels(w, win);
        if (auto* coins = w.GetChild("CoinBtn")) coins->SetText(std::to_string(MyData::CoinNum()));
    });
}

void GameOverWnd::OnCreate() {
    TimeNum_ = kBtnShowMs;
    auto* w = Wnd();
    auto find = [w](const char* path) { return w->GetChildByPath(path); };
    if (auto* o = find("dipanel.starCoin")) StarCoin_ = o->asProgress();
    if (auto* o = find("dipanel.bar")) Bar_ = o->asProgress();
    NextBtn_ = find("dipanel.NextBtn");
    LookAdsBtn_ = find("dipanel.LookAdsBtn");
    ContinueBtn_ = find("dipanel._ContinueBtn");
    BoxBtn_ = find("boxBtn");
    Btnshow_ = w->GetTransition("btnshow");
    if (NextBtn_) NextBtn_->onClick.Add([this] { Close(); });
    if (LookAdsBtn_) LookAdsBtn_->onClick.Add([this] { LookAds(); });
    TaskBtn_ = find("taskBtn");
    if (TaskBtn_) TaskBtn_->onClick.Add([] { UIServices::Open("TaskWnd"); });
    if (auto* s = find("shareBtn")) s->onClick.Add([] { Msg::Send(MsgID::OnShare); });
    if (BoxBtn_)
        BoxBtn_->onClick.Add([] {
            SoundManager::PlayClip("通用按钮");
            UIServices::Open("DepositWnd");
        });
    InitCoin();
    if (auto* coin = find("CoinBtn.icon"))
        CoinPos_ = coin->LocalToRoot({coin->width() / 2, coin->height() / 2});
    // Run once directly, so the red dot and the video button are right before the first interval
    // has passed.
    Update500();
    _taskRed = Vex::Time::TimeMgr::AddInterEvent([this](int, float) { Update500(); }, kUpdateMs);
}

void GameOverWnd::Show(bool _isWin, int boxMax, int time, int starLv, std::function<void(bool)> b,
                       int bornCount) {
    (void)time;
    isWin = _isWin;
    answer_ = std::move(b);
    bornCount_ = bornCount < 1 ? 1 : bornCount;
    UIBaseWindow::Show();
    auto* w = Wnd();
    if (!w) return;
    Msg::Send(_isWin ? MsgID::AnalyticsLvSuccess : MsgID::AnalyticsLvFail, GameCtrl::inst()->GetAllPassNum());
    auto find = [w](const char* path) { return w->GetChildByPath(path); };
    Labels(*w, _isWin);
    const int total = MyData::GetSumStar();
    const int before = _isWin ? StarsBeforeWin(total) : total;
    // The goal this win played toward: read from the total before it, so a win that reaches it fills
    // the bar instead of showing the goal after.
    StarLv_ = ImgMgr::GetNextStar(before);
    if (auto* lv = find("dipanel.lvbtn")) lv->SetText(std::to_string(StarLv_));
    if (Bar_) Bar_->SetMax(StarLv_ > 0 ? StarLv_ : 1);
    // A loss empties the slot, so a theme left from an earlier result is not announced.
    pendingTheme = _isWin ? ImgMgr::UnlockedTheme(before, total) : std::string();

    if (!_isWin) {
        if (auto* btn = ContinueBtn_ ? ContinueBtn_->asCom() : nullptr) {
            if (auto* name = btn->GetChild("name")) name->SetText(std::to_string(ContinuePrice()));
            // Set replaces the earlier handler, so showing the window again does not charge twice
            // for one click.
            btn->onClick.Set([this] {
                if (leaving_) return;
                if (MyData::LookAdsBorn(bornCount_)) {
                    // Continue_ tells Next to continue instead of restarting. A loss leaves
                    // CoinNum_ untouched, so with no coins owed close goes straight on to
                    // LastStep.
                    Continue_ = answer_;
                    close(nullptr);
                } else {
                    UIUtils::ShowShop();
                }
            });
        }
        if (Bar_) Bar_->SetValue(total);
        SetBoxTitle(0, 0);
    } else {
        if (starLv > 0) ShowStar(1, 0.7f);
        if (starLv > 1) ShowStar(2, 1.2f);
        if (starLv > 2) ShowStar(3, 1.7f);
        // Starts from the count without this level's share; FlyBoxCoins later shows the full one.
        SetBoxTitle(MyData::Bfb(boxMax), boxMax);
        // SetBoxTitle has just set the grey state, so the coins fly only while the shown count is
        // below GoldenPigMax2.
        if (BoxBtn_ && BoxBtn_->grayed()) FlyBoxCoins();
        // The level's stars were recorded as it ended; the bar rises from the earlier total.
        if (Bar_) {
            Bar_->SetValue(before);
            // The bar stops at its goal: with a goal of 20, a rise from 17 to a total of 22 ends
            // at 20.
            Bar_->TweenValue(std::min<double>(total, Bar_->max()), 1.0f);
        }
        _louyan = PoolsMgr::Get<Firework>();
        if (_louyan) _louyan->SetValue();
        const int reward = Reward(starLv);
        if (StarCoin_) {
            StarCoin_->SetMax(reward);
            StarCoin_->SetValue(0);
            auto lock = UIUtils::LockTouch();
            // The empty callback exists to hold the lock, so touches stay locked while the reward
            // counts up.
            StarCoin_->TweenValue(reward, 1.0f).SetDelay(0.5f).OnComplete([lock] {});
        }
        // Only noted here; close pays it, or LookAds replaces it with the video reward.
        CoinNum_ += reward;
    }
    if (auto* cur = find("dipanel.curstar")) cur->SetText(std::to_string(total));
    SoundManager::PlayClip(_isWin ? "胜利" : "失败");
    if (LookAdsBtn_) LookAdsBtn_->SetText("x" + std::to_string(VideoCoins()));
}

void GameOverWnd::ShowStar(int index, float delay) {
    auto* w = Wnd();
    auto* star = w ? w->GetChildByPath("dipanel.star" + std::to_string(index)) : nullptr;
    if (!star) return;
    // Hidden until its delay ends; the calls in Show use 0.7, 1.2 and 1.7 s, so the stars appear
    // one after another.
    star->SetVisible(false);
    toolkit::GTween::DelayedCall(delay).SetTarget(star).OnComplete([star, alive = Life()] {
        if (alive.expired()) return;
        star->SetVisible(true);
        if (auto* com = star->asCom())
            if (auto* t = com->GetTransition("show")) t->Play();
        SoundManager::PlayClip("结算星星");
    });
}

void GameOverWnd::FlyBoxCoins() {
    // This level's share flies into the piggy bank, and the button then shows the full count.
    LifeToken alive = Life();
    toolkit::GTween::DelayedCall(kBoxFlyDelay).SetTarget(BoxBtn_).OnComplete([this, alive] {
        if (alive.expired() || !Wnd() || !BoxBtn_) return;
        auto* w = Wnd();
        const engine::Vec2 from = w->LocalToRoot({w->width() / 2, w->height() / 2});
        engine::Vec2 to = BoxBtn_->LocalToRoot({BoxBtn_->width() / 2, BoxBtn_->height() / 2});
        to.y += 10;
        // These calls capture only the two points and have no target, so coins already scheduled
        // do not depend on the window.
        for (int i = 0; i < kBoxCoins; ++i)
            toolkit::GTween::DelayedCall(kBoxCoinGap * static_cast<float>(i)).OnComplete([from, to] {
                if (auto* fly = PoolsMgr::Get<flycomNoLight>()) fly->SetValue(from, to, kBoxCoinSpeed);
            });
        // Counted from the moment the coins start, not from the opening of the window.
        toolkit::GTween::DelayedCall(kBoxLandDelay).SetTarget(BoxBtn_).OnComplete([this, alive] {
            if (!alive.expired()) SetBoxTitle(0, 0);
        });
    });
}

void GameOverWnd::SetBoxTitle(int v, int num) {
    if (!BoxBtn_) return;
    // If the bank without this level's `num` was already above GoldenPigBoxMax2, nothing is
    // subtracted: with a limit of 1000, CurBox() 1200 and num 50 leave 1150, so v becomes 0.
    if (MyData::CurBox() - num > MyData::GoldenPigBoxMax2) v = 0;
    const int shown = MyData::BoxShow() - v;
    BoxBtn_->SetText(std::to_string(shown < 0 ? 0 : shown));
    BoxBtn_->SetGrayed(shown < MyData::GoldenPigMax2);
}

void GameOverWnd::Update500() {
    if (!Wnd() || Wnd()->isDisposed()) return;
    if (auto* task = TaskBtn_ ? TaskBtn_->asCom() : nullptr)
        if (auto* red = task->GetController("red")) {
            red->SetSelectedIndex(TaskMgr::IsRed() ? 1 : 0);
        }
    if (LookAdsBtn_) {
        const bool video = level_windows::HasVideo();
        LookAdsBtn_->SetEnabled(video);
        // Counts down even while no video is ready, so the button's motion can play on the first
        // update that finds one after the wait has run out.
        TimeNum_ -= kUpdateMs;
        if (video && TimeNum_ <= 0) {
            TimeNum_ = kBtnShowMs;
            if (Btnshow_ && !Btnshow_->playing()) Btnshow_->Play();
        }
    }
    if (_louyan)
        _louyan->SetVisible(!level_windows::WindowOpen("ShopWnd") &&
                            !level_windows::WindowOpen("DepositWnd") &&
                            !level_windows::WindowOpen("ThemeWnd"));
    // The piggy bank's count can change while its window is open, so the title follows it.
    if (level_windows::WindowOpen("DepositWnd")) SetBoxTitle(0, 0);
}

void GameOverWnd::LookAds() {
    if (leaving_) return;
    const bool shown = level_windows::ShowVideo([this, alive = Life()](bool ok) {
        // The player may have left during the video, so leaving_ is checked again before paying.
        if (!ok || alive.expired() || leaving_) return;
        const int coins = VideoCoins();
        // The video's coins replace the level reward; a value left here would make close pay both.
        CoinNum_ = 0;
        PayAndLeave(coins, "结算界面看视频:");
    });
    if (!shown) engine::Log::Info("GameOverWnd: no rewarded video to show");
}

// `event` is kept as a bare pointer until the coin lands, so it must outlive the flight; both
// callers pass string literals.
void GameOverWnd::PayAndLeave(int coins, const char* event) {
    // On disk before the coin flies, so quitting or a kill during the flight keeps the reward.
    MyData::Give({.coins = coins});
    if (auto* w = Wnd()) {
        const engine::Vec2 from = w->LocalToRoot({w->width() / 2, w->height() / 2});
        UIUtils::ShowCoin(
            [coins, event] {
                MyData::Land(coins);
                Msg::AnalyticsLog("GET_COIN", std::string(event) + std::to_string(coins));
            },
            from, w);
    } else {
        // With no window there is no flight, but the Give above still needs its Land.
        MyData::Land(coins);
    }
    close(nullptr);
}

void GameOverWnd::close(toolkit::EventContext* ev) {
    // leaving_ is set only after the payment step, so the nested call from PayAndLeave gets
    // through. For a three-star win, the first pass takes 80 and zeroes CoinNum_, and the second
    // one leaves.
    if (leaving_) return;
    if (_taskRed) _taskRed->Destroy();
    if (CoinNum_ != 0) {
        const int coins = CoinNum_;
        CoinNum_ = 0;
        PayAndLeave(coins, "结算界面过关奖励 :");  // re-enters close with nothing left to pay
        return;
    }
    leaving_ = true;
    // The exchange empties the slot as it reads it, so a theme is announced once.
    if (std::string theme = std::exchange(pendingTheme, {}); isWin && !theme.empty()) {
        // The result stays under the announcement: its theme button hides and re-shows both.
        const bool won = isWin;
        UIServices::Open("UnlockWnd", {.text = theme, .done = [this, won, alive = Life()] {
                                           // If the result window is already gone, its members
                                           // cannot be used; the copied `won` is enough to go on.
                                           if (alive.expired()) {
                                               Next(won, nullptr);
                                               return;
                                           }
                                           LastStep();
                                           UIBaseWindow::close(nullptr);
                                       }});
        return;
    }
    LastStep();
    UIBaseWindow::close(ev);
}

void GameOverWnd::LastStep() {
    if (_louyan) {
        PoolsMgr::Reset(_louyan);
        // Cleared so that the destructor does not give the same firework back again.
        _louyan = nullptr;
    }
    const bool won = isWin;
    auto cont = std::move(Continue_);
    // Captures copies and calls the static Next, so it can still run after this window is gone.
    toolkit::GTween::DelayedCall(0.5f).OnComplete([won, cont] { Next(won, cont); });
}

void GameOverWnd::Next(bool won, std::function<void(bool)> cont) {
    // A paid continue comes before the win or loss: with cont set, neither NextLv nor ReStart is
    // called.
    auto go = [won, cont] {
        if (cont)
            cont(false);
        else if (won)
            GameCtrl::inst()->NextLv();
        else
            GameCtrl::inst()->ReStart();
        // One more level end: the rating prompt comes over the next board when it is due.
        UIServices::Open("GoodWnd");
    };
    if (ImgMgr::MaxLv() >= kInterstitialLv) {
        auto done = std::make_shared<bool>(false);
        // Shared by the copies of `once`, so repeated advert callbacks move the game on a single
        // time, whatever result they report.
        auto once = [go, done](bool) {
            if (*done) return;
            *done = true;
            go();
        };
        // When an advert is shown, its callback moves on; otherwise the step below runs at once.
        if (Msg::ShowInterstitial(once)) return;
    }
    go();
}

}  // namespace pebblix
