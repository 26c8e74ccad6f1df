/*
 * Runs the dialogs around a block game: the no-move notice, the offers to protect the score or
 * play on, the new-best celebration, the result, the pause and the entry window. They talk to the
 * game through messages, and several report their outcome only in OnClose, from a flag that a
 * payment or a video set earlier; the flag must therefore be set before Close. Callbacks of videos
 * and timers can arrive after a window has gone, so many check a life token or the window first.
 * ElsOutcome is the front through which the end-of-game windows are opened.
 */
#include "blocks/ElsWnds.h"

#include <string>
#include <vector>

#include "blocks/ElsParams.h"
#include "core/Msg.h"
#include "data/LgeLib.h"
#include "data/Localization.h"
#include "engine/log.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"
#include "toolkit/GTween.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/Transition.h"
#include "ui/Effects.h"
#include "ui/LocalizedText.h"
#include "ui/UIRoot.h"
#include "ui/UIUtils.h"

namespace pebblix {

using toolkit::GComponent;
using toolkit::GObject;
using toolkit::GTween;

namespace {
constexpr const char* kButtonSound = "通用按钮";

GObject* Find(GComponent* w, const char* path) {
    return w ? w->GetChildByPath(path) : nullptr;
}

void Text(GObject* o, const std::string& s) {
    if (o) o->SetText(s);
}

// The "name" label inside a button.
void NameOf(GObject* button, const std::string& s) {
    if (button && button->asCom())
        if (GObject* n = button->asCom()->GetChild("name")) n->SetText(s);
}

bool HasVideo() {
    IMsgRst* r = Msg::Send(MsgID::HasVideo);
    // No reply counts as no video, which leaves the coin button as the one on offer.
    return r && r->B();
}

bool Pay(int coins) {
    IMsgRst* r = Msg::Send(MsgID::UseCoin, coins);
    // Only a reply of 1 means the coins were taken; a missing reply counts as refused.
    return r && r->I() == 1;
}

bool ShopOpen() {
    IMsgRst* r = Msg::Send(MsgID::OpendShop);
    return r && r->B();
}

void Sound(const char* name) {
    Msg::Send(MsgID::PlayClipSound, name);
}

void OnClick(GObject* o, std::function<void()> fn) {
    if (o)
        o->onClick.Add([fn = std::move(fn)](toolkit::EventContext& e) {
            // Stopped before the action runs, so the same click does not travel on to the objects
            // around the button.
            e.StopPropagation();
            fn();
        });
}

void CountUp(GObject* o, double to, float delay, float duration, std::function<void()> done = {}) {
    toolkit::GProgressBar* bar = o ? o->asProgress() : nullptr;
    if (!bar) {
        // Without a progress bar there is nothing to animate, yet the follow-up still runs, at
        // once, so a caller waiting for it is not stuck.
        if (done) done();
        return;
    }
    // The bar serves as a rolling number here, and the huge maximum keeps ordinary scores from
    // being capped.
    bar->SetMax(2e9);
    bar->SetValue(0);
    GTween::DelayedCall(delay).SetTarget(bar).OnComplete([bar, to, duration, done] {
        auto& t = bar->TweenValue(to, duration);
        if (done) t.OnComplete(done);
    });
}
}  // namespace

// ---- NoMoveWnd ----

bool NoMoveWnd::OnOpen() {
    SetMText(Find(Wnd_.get(), "_Title"), "LABEL_NO_BLOCK_CAN_MOVE");
    // The window closes itself when its animation ends, or straight away when there is none.
    // Closing is what moves the game on, so one of the two has to happen.
    if (toolkit::Transition* t = Wnd_->GetTransition("show"))
        t->Play([this] { Close(); });
    else
        Close();
    return UIBaseManaged::OnOpen();
}

bool NoMoveWnd::OnClose() {
    UIBaseManaged::OnClose();
    // Over1010 goes out after the base class has closed the window, so what it triggers does not
    // find this one still open.
    Msg::Send(MsgID::Over1010);
    return true;
}

// ---- ProtectionWnd ----

bool ProtectionWnd::OnOpen() {
    // Means that the protection was earned, by coins as well as by a video. It starts false so
    // that a plain close leads to the result window.
    isWatch = false;
    GComponent* w = Wnd_.get();
    SetTitle("LABEL_LUCKY");
    SetMText(Find(w, "_BtmPanel._Desc0Lab"), "LABEL_SCORE_PROTECTION");
    SetMText(Find(w, "_BtmPanel._Desc1Lab"), "LABEL_WATCH_AD");
    // Asked once per opening: exactly one of the two buttons is shown, the video if one is ready
    // and the coins otherwise.
    const bool video = HasVideo();
    GObject* coin = Find(w, "_BtmPanel._UseCoinBtn");
    GObject* ads = Find(w, "_BtmPanel._WatchAdsBtn");
    if (coin) {
        SetMText(coin, "LABEL_CONTINUE_BIG");
        NameOf(coin, std::to_string(ElsParams::Protection_));
        coin->SetVisible(!video);
        OnClick(coin, [this] { OnUseCoin(); });
    }
    if (ads) {
        SetMText(ads, "LABEL_CONTINUE_BIG");
        ads->SetVisible(video);
        OnClick(ads, [this] { OnWatchAds(); });
    }
    Msg::Send(MsgID::RefashPhb);
    return UIBaseManaged::OnOpen();
}

void ProtectionWnd::SetValue(int score) {
    if (GObject* d = Find(Wnd_.get(), "_BtmPanel._Desc2Lab")) MTextFormat(d, "LABEL_SCORE_NEXT", score);
}

void ProtectionWnd::OnUseCoin() {
    if (closing()) return;
    Sound(kButtonSound);
    // A failed payment opens the shop and leaves this window up with the flag unset, so the player
    // can try again afterwards.
    if (!Pay(ElsParams::Protection_)) {
        Msg::Send(MsgID::OpenShop);
        return;
    }
    isWatch = true;
    Close();
}

void ProtectionWnd::OnWatchAds() {
    if (closing()) return;
    Sound(kButtonSound);
    Msg::Send(MsgID::ShowVideo, std::function<void(bool)>([this](bool ok) {
                  // The answer may come long after the click, so the window must still exist and
                  // not be closing already.
                  if (!ok || !Exist() || closing()) return;
                  isWatch = true;
                  Close();
              }));
}

bool ProtectionWnd::OnClose() {
    UIBaseManaged::OnClose();
    // An earned protection restarts the game with argument 1, where a normal replay sends 0;
    // otherwise the result window is requested.
    if (isWatch)
        Msg::Send(MsgID::Restart1010, 1);
    else
        Msg::Send(MsgID::Open1010OverWnd);
    isWatch = false;
    return true;
}

// ---- ElsContinueWnd ----

bool ElsContinueWnd::OnOpen() {
    GComponent* w = Wnd_.get();
    SetTitle("LABEL_CONTINUE_1");
    SetMText(Find(w, "_BtmPanel._DescLab"), "LABEL_Get_3_SINGLE_BLOCK");
    const bool video = HasVideo();
    if (GObject* c = Find(w, "_BtmPanel._ContinueBtn")) {
        SetMText(c, "LABEL_PLAY_ON");
        NameOf(c, "X" + std::to_string(ElsParams::ContinueCoin_));
        c->SetVisible(!video);
        OnClick(c, [this] { OnContinue(); });
    }
    if (GObject* a = Find(w, "_BtmPanel._AdsBtn")) {
        SetMText(a, "LABEL_PLAY_ON");
        a->SetVisible(video);
        OnClick(a, [this] { OnAds(); });
    }
    // Both flags and the countdown start afresh on each opening, since OnClose leaves isOver set.
    isOver = false;
    SuccessContinue = false;
    SumTime_ = kCountdownMs;
    MsTime_ = 0;
    if (GObject* b = Find(w, "_BtmPanel._Bar"); b && b->asProgress()) {
        b->asProgress()->SetMax(kCountdownMs);
        b->asProgress()->SetValue(kCountdownMs);
    }
    Msg::Send(MsgID::RefashPhb);
    return UIBaseManaged::OnOpen();
}

void ElsContinueWnd::OnUpdate(int tick) {
    // The countdown stands still while the shop is open, so buying coins does not cost the player
    // the offer.
    if (!Exist() || isOver || closing() || ShopOpen()) return;
    SumTime_ -= tick;
    const int seconds = SumTime_ / 1000;
    // Label and sound change once per whole second, not on each tick: going from 4010 to 3994
    // turns 4 into 3. The last second shows 0.
    if (SumTime_ >= 0 && seconds != MsTime_) {
        MsTime_ = seconds;
        Text(Find(Wnd_.get(), "_BtmPanel._NumLab"), std::to_string(seconds));
        Sound("失败倒计时");
    }
    if (GObject* b = Find(Wnd_.get(), "_BtmPanel._Bar"); b && b->asProgress())
        b->asProgress()->SetValue(SumTime_ < 0 ? 0 : SumTime_);
    // Zero itself is still running; time is up only below it.
    if (SumTime_ >= 0) return;
    // Set before the advertisement so that neither further ticks nor the buttons act while it is
    // showing.
    isOver = true;
    if (Msg::HasIntersVideo()) {
        LifeToken alive = Life();
        const bool shown = Msg::ShowInterstitialVideo([this, alive](bool ok) {
                               if (alive.expired()) return;
                               // The advertisement's result decides the outcome: a successful one
                               // continues the game just as a payment would.
                               SuccessContinue = ok;
                               Close();
                           }) != nullptr;
        // A reply means the callback above will close the window. Without one, control falls
        // through and closes it now as not continued.
        if (shown) return;
    }
    Close();
}

void ElsContinueWnd::OnContinue() {
    if (isOver || closing()) return;
    Sound(kButtonSound);
    if (!Pay(ElsParams::ContinueCoin_)) {
        Msg::Send(MsgID::OpenShop);
        return;
    }
    SuccessContinue = true;
    // Ends the countdown before Close, so a tick during the closing cannot run the time-out path.
    isOver = true;
    Close();
}

void ElsContinueWnd::OnAds() {
    if (isOver || closing()) return;
    Sound(kButtonSound);
    LifeToken alive = Life();
    Msg::Send(MsgID::ShowVideo, std::function<void(bool)>([this, alive](bool ok) {
                  // isOver is set only on success, so a failed video leaves the offer standing.
                  // The token is tested first because the other checks read this object.
                  if (!ok || alive.expired() || !Exist() || closing()) return;
                  SuccessContinue = true;
                  isOver = true;
                  Close();
              }));
}

bool ElsContinueWnd::OnClose() {
    UIBaseManaged::OnClose();
    // Copied and cleared before the message goes out, so whatever it triggers, even a new opening,
    // finds the window in its idle state.
    const bool ok = SuccessContinue;
    SuccessContinue = false;
    isOver = true;
    if (ok)
        Msg::Send(MsgID::Get3Block);
    else
        Msg::Send(MsgID::ElsBest, 1);
    return true;
}

// ---- ElsBestWnd ----

void ElsBestWnd::Show(std::function<void()> act) {
    // Stored before opening, since OnOpen starts the timer that will run it.
    Act_ = std::move(act);
    Open();
}

bool ElsBestWnd::OnOpen() {
    Sound("新奖杯1010");
    Text(Find(Wnd_.get(), "panel.ribbon"), std::string(LgeLib::Best.Current()));
    LifeToken alive = Life();
    // Both timers are bound to this window so that OnClose can cancel them together.
    GTween::DelayedCall(0.1f).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
        if (alive.expired() || !Exist()) return;
        if (auto* fx = PoolsMgr::Get<Lipao>())
            fx->SetValue(Wnd_->LocalToScene({Wnd_->width() / 2, Wnd_->height() * 0.35f}), 100, 100);
    });
    GTween::DelayedCall(kShowSeconds).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
        if (alive.expired()) return;
        // Taken out of the member first because OnClose clears Act_. It runs after Close, so the
        // next window does not open on top of this one.
        std::function<void()> act = std::move(Act_);
        Act_ = nullptr;
        Close();
        if (act) act();
    });
    return UIBaseManaged::OnOpen();
}

bool ElsBestWnd::OnClose() {
    GTween::Kill(static_cast<const void*>(this));
    // Closing before the time is up drops the follow-up action as well as the timers.
    Act_ = nullptr;
    return UIBaseManaged::OnClose();
}

// ---- ElsGameOverWnd ----

ElsGameOverWnd::~ElsGameOverWnd() {
    // Covers the timers bound to the window; the repeating firework sound is bound to louyan_ and
    // is ended by StopFireworks.
    GTween::Kill(static_cast<const void*>(this));
    StopFireworks();
}

void ElsGameOverWnd::Labels(GComponent& wnd) {
    // Works on the window passed in and on no instance, because WarmAhead runs it on a window that
    // is not the live one.
    GComponent* w = &wnd;
    Text(Find(w, "dipanel.bestName"), std::string(LgeLib::Best.Current()));
    Text(Find(w, "dipanel.scoreName"), std::string(LgeLib::Score.Current()));
    SetMText(Find(w, "dipanel.ribbon"), "LABEL_NO_BLOCK_CAN_MOVE");
    Text(Find(w, "dipanel.StartBtn"), std::string(LgeLib::Replay.Current()));
    if (GObject* gift = Find(w, "dipanel.libaoBtn")) {
        Text(gift, std::string(LgeLib::Free.Current()));
        if (gift->asCom())
            if (GObject* n = gift->asCom()->GetChild("iconNum")) n->SetText(std::to_string(kGiftCoins));
    }
    IMsgRst* pre = Msg::Send(MsgID::GetPreScore);
    IMsgRst* rank = Msg::Send(MsgID::GetRank);
    const int64_t p = pre ? pre->L() : 0;
    const int64_t k = rank ? rank->L() : 0;
    // Page 1 is for a known rank; a missing reply reads as 0 and gives page 0.
    if (auto* model = w->GetController("Model")) model->SetSelectedIndex(k != 0 ? 1 : 0);
    if (p != 0)
        Text(Find(w, "dipanel.upScore"), std::string(LgeLib::UpScore.Current()) + ":" + std::to_string(p));
    if (GObject* down = Find(w, "dipanel.upScoreDown"))
        down->SetText(k <= 0 ? std::string()
                             : std::string(LgeLib::Rank.Current()) + std::to_string(k) +
                                   "[color=#1EFF04][b]<a href='event:xx'>" +
                                   std::string(LgeLib::PHB.Current()) + "</a>[/b][/color]");
}

void ElsGameOverWnd::WarmAhead() {
    toolkit::TextWarmer::Warm("ui://1010AddOne/ElsGameOverWnd", [](GComponent& w) {
        SelectLanguage(w);
        Labels(w);
    });
}

void ElsGameOverWnd::OnCreate() {
    GComponent* w = Wnd();
    Labels(*w);
    OnClick(Find(w, "dipanel.homeBtn"), [this] { Home(); });
    // Sharing needs the native clipboard, and the leaderboard a signed-in player: shown when there.
    if (GObject* share = Find(w, "dipanel.shareBtn")) share->SetVisible(false);
    OnClick(Find(w, "dipanel.StartBtn"), [this] { OnStart(); });
    OnClick(Find(w, "dipanel.closebtn"), [this] { OnStart(); });
    if (GObject* gift = Find(w, "dipanel.libaoBtn")) {
        gift->SetVisible(HasVideo());
        OnClick(gift, [this] { OnGift(); });
    }
    IMsgRst* rank = Msg::Send(MsgID::GetRank);
    const int64_t k = rank ? rank->L() : 0;
    if (GObject* phb = Find(w, "dipanel.phbBtn")) {
        phb->SetVisible(rank != nullptr);
        OnClick(phb, [] { Msg::Send(MsgID::OpenSourcePhb); });
    }
    // The small buttons that are shown share the bottom row, centred.
    if (GObject* dp = Find(w, "dipanel"); dp && dp->asCom()) {
        GComponent* panel = dp->asCom();
        std::vector<GObject*> row;
        for (const char* name : {"homeBtn", "shareBtn", "phbBtn", "libaoBtn"})
            if (GObject* b = panel->GetChild(name); b && b->visible()) row.push_back(b);
        constexpr float kGap = 20;
        float width = -kGap;
        for (GObject* b : row) width += b->width() + kGap;
        float x = (panel->width() - width) / 2;
        for (GObject* b : row) {
            b->SetX(x);
            x += b->width() + kGap;
        }
    }
    if (k <= 0) {
        if (GObject* start = Find(w, "dipanel.StartBtn")) start->SetY(start->y() - 50);
    } else if (GObject* down = Find(w, "dipanel.upScoreDown")) {
        down->onClick.Add([] { Msg::Send(MsgID::OpenSourcePhb); });
    }
}

void ElsGameOverWnd::Show(int ScoreInt, int BestScoreInt, bool isUpdate) {
    UIBaseWindow::Show();
    GComponent* w = Wnd();
    if (!w) return;
    GTween::DelayedCall(0.4f).SetTarget(static_cast<const void*>(this)).OnComplete([] { Sound("数字跳动"); });
    CountUp(Find(w, "dipanel.score"), ScoreInt, 0.4f, 1.1f);
    GObject* best = Find(w, "dipanel.bestScore");
    if (!isUpdate) {
        if (best && best->asProgress()) {
            best->asProgress()->SetMax(2e9);
            best->asProgress()->SetValue(BestScoreInt);
        }
        return;
    }
    lock_ = UIUtils::LockTouch();
    LifeToken alive = Life();
    CountUp(best, BestScoreInt, 0.6f, 1.56f, [this, alive] {
        if (alive.expired()) return;
        GTween::DelayedCall(0.7f).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
            if (alive.expired() || !Wnd()) {
                lock_.reset();
                return;
            }
            if (GObject* icon = Find(Wnd(), "dipanel.icon"))
                if (auto* fx = PoolsMgr::Get<StarEffect>())
                    fx->SetValue(icon->LocalToScene({icon->width() / 2, icon->height() / 2}), 1, 1);
            toolkit::Transition* show2 = Wnd()->GetTransition("show2");
            auto end = [this, alive] {
                if (alive.expired()) return;
                Sound("砸下来");
                lock_.reset();
            };
            if (show2)
                show2->Play(end);
            else
                end();
            if (!louyan_ && !leaving_) {
                louyan_ = PoolsMgr::Get<Firework>();
                if (louyan_) louyan_->SetValue();
                Sound("烟花");
                GTween::DelayedCall(6.0f).SetTarget(&louyan_).SetRepeat(-1).OnComplete([] { Sound("烟花"); });
            }
        });
    });
}

void ElsGameOverWnd::StopFireworks() {
    GTween::Kill(&louyan_);
    if (louyan_) PoolsMgr::Reset(louyan_);
    louyan_ = nullptr;
}

void ElsGameOverWnd::OnStart() {
    if (leaving_) return;
    leaving_ = true;
    lock_.reset();
    StopFireworks();
    // The manager outlives this window: the restart is sent from a call it owns.
    GTween::DelayedCall(0.5f).SetTarget(Els1010::inst).OnComplete([] {
        IMsgRst* r = Msg::ShowInterstitial([](bool) { Msg::Send(MsgID::Restart1010, 0); });
        if (!r) Msg::Send(MsgID::Restart1010, 0);
    });
    close(nullptr);
}

void ElsGameOverWnd::Home() {
    if (leaving_) return;
    leaving_ = true;
    lock_.reset();
    StopFireworks();
    Sound(kButtonSound);
    // A fresh game waits for the next visit; the main window comes back now.
    Msg::Send(MsgID::Restart1010, 0);
    Msg::Send(MsgID::Close1010);
    close(nullptr);
}

void ElsGameOverWnd::OnGift() {
    if (leaving_) return;
    Sound(kButtonSound);
    LifeToken alive = Life();
    Msg::Send(MsgID::ShowVideo, std::function<void(bool)>([this, alive](bool ok) {
                  if (!ok || alive.expired() || !Wnd()) return;
                  const engine::Vec2 from = Wnd()->LocalToRoot({Wnd()->width() / 2, Wnd()->height() / 2});
                  const engine::Vec2 to = UIUtils::Pos(Wnd());
                  Msg::Send(MsgID::PlayBeizer, from, to, [] {
                      Msg::Send(MsgID::InCome, kGiftCoins);
                      Msg::AnalyticsLog("GetCoin", "结算界面礼包看视频奖励=" + std::to_string(kGiftCoins));
                  });
                  OnStart();
              }));
}

// ---- ElsPauseWnd ----

void ElsPauseWnd::OnCreate() {
    GComponent* w = Wnd();
    SetMText(Find(w, "dipanel.ribbon"), "LABEL_PAUSE");
    if (GObject* c = Find(w, "dipanel.continueBtn")) {
        c->SetText(std::string(LgeLib::Play2.Current()));
        OnClick(c, [this] { Close(); });
    }
    UIUtils::BindVolumeSliders(w);
    Text(Find(w, "dipanel.restarBtn"), std::string(LgeLib::Replay.Current()));
    Text(Find(w, "dipanel.homeBtn"), std::string(LgeLib::HomeName.Current()));
    OnClick(Find(w, "dipanel.homeBtn"), [this] {
        Close();
        GTween::DelayedCall(0.5f).SetTarget(Els1010::inst).OnComplete([] { Msg::Send(MsgID::Close1010); });
    });
    OnClick(Find(w, "dipanel.restarBtn"), [this] {
        Close();
        GTween::DelayedCall(0.5f).SetTarget(Els1010::inst).OnComplete([] {
            Msg::Send(MsgID::Restart1010, 0);
        });
    });
    // The leaderboard screen needs the sign-in service: shown once it answers.
    if (GObject* phb = Find(w, "dipanel.phbBtn")) phb->SetVisible(false);
    Msg::Send(MsgID::RefashPhb);
}

void ElsPauseWnd::close(toolkit::EventContext* ev) {
    if (!played_) {
        played_ = true;
        Msg::Send(MsgID::Play);
    }
    UIBaseWindow::close(ev);
}

// ---- NewGameWnd ----

void NewGameWnd::OnCreate() {
    GComponent* w = Wnd();
    Text(Find(w, "dipanel.title"), std::string(LgeLib::NewGame.Current()));
    GObject* big = Find(w, "dipanel.bigBtn1");
    Text(Find(w, "dipanel.bigBtn1.nameLab"), std::string(LgeLib::BlockPuzzle.Current()));
    Text(Find(w, "dipanel.bigBtn1.scoreLab"), std::string(LgeLib::Score2.Current()));
    Text(Find(w, "dipanel.bigBtn1.bestLab"), std::string(LgeLib::Best2.Current()));
    Text(Find(w, "dipanel.bigBtn1._PlayBtn"), std::string(LgeLib::Play2.Current()));
    // The second entry has nothing behind it yet.
    if (GObject* b2 = Find(w, "dipanel.bigBtn2")) b2->SetVisible(false);
    OnClick(big, [this] {
        Sound(kButtonSound);
        // The main window goes under the block game; Close1010 brings it back.
        if (UIRoot::inst())
            for (IUI* ui : UIRoot::inst()->Data())
                if (auto* wnd = dynamic_cast<UIBaseWindow*>(ui); wnd && wnd->WndName() == "MainWnd")
                    wnd->Hide();
        Msg::Send(MsgID::Start1010AddOne);
        Msg::AnalyticsLog("lv", "进入木块1010");
        close(nullptr);
    });
}

void NewGameWnd::Show() {
    UIBaseWindow::Show();
    GComponent* w = Wnd();
    IMsgRst* score = Msg::Send(MsgID::ElsScore);
    Text(Find(w, "dipanel.bigBtn1.score"), score ? score->S() : "0");
    IMsgRst* best = Msg::Send(MsgID::ElsMaxScore);
    Text(Find(w, "dipanel.bigBtn1.best"), best ? best->S() : "0");
}

// ---- ElsOutcome ----

void ElsOutcome::OpenNoMove() {
    NoMove.Open();
    // The result follows the continue offers: its words are drawn meanwhile.
    ElsGameOverWnd::WarmAhead();
}

void ElsOutcome::OpenProtection(int score) {
    Protection.Open();
    Protection.SetValue(score);
}

void ElsOutcome::OpenContinue() {
    Continue.Open();
}

void ElsOutcome::OpenBest(std::function<void()> then) {
    Best.Show(std::move(then));
}

void ElsOutcome::OpenGameOver(int score, int best, bool isBest) {
    ElsGameOverWnd::Instance()->Show(score, best, isBest);
}

}  // namespace pebblix
