/*
 * Runs the hub screen: finds its buttons once, decides which of them the player's progress allows,
 * and starts the games and windows behind them. OnCreate looks up the controls and wires the
 * clicks; Show then refreshes labels, gates and the idle clock each time the hub returns, and
 * Update does the work of each frame. The idle hints share time_, while the online minutes keep a
 * mark of their own. Static entry points such as SetRotate let other windows refresh the hub and
 * do nothing when it does not exist.
 */
#include "meta/MainWnd.h"

#include "toolkit/TextWarmer.h"

#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blocks/ElsWnds.h"
#include "core/AppParam.h"
#include "core/MainScript.h"
#include "core/MessagerBase.h"
#include "core/TestSeams.h"
#include "data/LgeLib.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/TaskMgr.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/store.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/LevelWnd.h"
#include "meta/DepositWnd.h"
#include "meta/ExitWnd.h"
#include "meta/PhbWnd.h"
#include "meta/SettingWnd.h"
#include "meta/TaskWnd.h"
#include "meta/ThemeWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "platform/UserSDKMgr.h"
#include "platform/VexUtilsAds.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GTween.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/Transition.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {

std::string Lge(const LgeText& t) {
    return std::string(t.Current());
}

}  // namespace

void MainWnd::Install() {
    BindTimedWindow("MainWnd");
    UIUtils::SetGoldPos("MainWnd", [](toolkit::GComponent* wnd) -> std::optional<engine::Vec2> {
        // A hidden main window is no place for coins to land.
        if (!Exist() || !Instance()->Visible()) return std::nullopt;
        return Instance()->GoldPos(wnd);
    });
}

MainWnd::~MainWnd() = default;

// The idle hints and the online minutes both read this clock, so a test that sets playTime drives
// them together.
double MainWnd::Now() {
    const auto& playTime = TestSeams::Get().playTime;
    return playTime ? playTime() : engine::App::Current().time().time();
}

void MainWnd::OnCreate() {
    auto* w = Wnd();
    // A returning player is signed in quietly; the leaderboard button asks with the dialog.
    if (UserSDK* sdk = UserSDKMgr::Sdk()) sdk->Login_JinMo([](bool) {});
    // A missing or zero guide value marks a first run; the end of this method acts on it.
    const bool firstRun = PrefsCacheMgr::GetInt(LLLookCtrl::kGuideKey, 0) == 0;
    // The catalogue's progress and chosen background, before anything shows them; the link game's
    // controller reads them again when the play button first builds it.
    ImgMgr::InitMaxLv();

    bus_ = std::make_unique<MessagerBase>();
    bus_->Bind(MsgID::OpenMain, [](IMsg*) {
        if (Exist()) Instance()->Show();
        return MsgRstInt::One();
    });
    // The share buttons of the level windows.
    bus_->Bind(MsgID::OnShare, [](IMsg*) {
        TaskWnd::Share();
        return MsgRstInt::One();
    });

    lvBtn_ = w->GetChildByPath("root.MainLvBtn");
    if (lvBtn_ && lvBtn_->asCom()) maxLabel_ = lvBtn_->asCom()->GetChild("MaxLabel");
    if (lvBtn_)
        lvBtn_->onClick.Add([this] {
            // The hub hides only after the level window is shown, so a window that could not be
            // built leaves the player on the hub.
            if (LevelWnd* lv = LevelWnd::Instance(); lv && lv->Wnd()) {
                lv->Show();
                Hide();
            }
        });
    playBtn_ = w->GetChildByPath("root.LoginBtn");
    if (playBtn_) playBtn_->onClick.Add([this] { Play(); });
    newGameBtn_ = w->GetChildByPath("root._NewGameBtn");
    if (newGameBtn_) newGameBtn_->onClick.Add([] { NewGameWnd::Instance()->Show(); });
    imgBtn_ = w->GetChild("imgBtn");
    if (imgBtn_) imgBtn_->onClick.Add([] { ThemeWnd::Open(nullptr, 1); });
    taskBtn_ = w->GetChild("taskBtn");
    if (taskBtn_)
        taskBtn_->onClick.Add([] {
            if (TaskWnd* t = TaskWnd::Instance(); t && t->Wnd()) t->Show();
        });
    shopBtn_ = w->GetChild("shopBtn");
    if (shopBtn_) shopBtn_->onClick.Add([] { UIUtils::ShowShop(); });
    depositBtn_ = w->GetChild("depositBtn");
    if (depositBtn_) depositBtn_->onClick.Add([] { DepositWnd::Instance()->Show(); });
    if (toolkit::GObject* b = w->GetChild("SettingBtn"))
        b->onClick.Add([] { SettingWnd::Instance()->Show(); });
    if (toolkit::GObject* b = w->GetChild("exitBtn")) b->onClick.Add([] { OpenExit(); });
    FreeCoin_ = w->GetChild("freeCoins");
    if (FreeCoin_) {
        FreeCoin_->onClick.Add([] {
            if (FreeCoinsWnd* f = FreeCoinsWnd::Instance(); f && f->Wnd()) f->Show();
        });
        if (FreeCoin_->asCom()) FreeCoinPlay_ = FreeCoin_->asCom()->GetTransition("show");
    }
    RotateBtn_ = w->GetChild("rotateBtn");
    if (RotateBtn_)
        RotateBtn_->onClick.Add([] {
            if (ZhuanPanWnd* z = ZhuanPanWnd::Instance(); z && z->Wnd()) z->Show();
        });
    phbBtn_ = w->GetChild("phbBtn");
    if (phbBtn_)
        phbBtn_->onClick.Add([] {
            UserSDK* sdk = UserSDKMgr::Sdk();
            if (!sdk) return;
            Msg::Send(MsgID::OpenPhb);
            // The sign-in dialog over it; the window shows the boards once it succeeds.
            sdk->Login_Zhudong([](bool ok) {
                if (ok && PhbWnd::Exist()) PhbWnd::Instance()->Reload();
            });
        });
    show_ = w->GetTransition("show");
    playbtn_ = w->GetTransition("playbtn");
    // This needs the button members, so it has to follow the lookups above.
    PrefetchWindows();

    InitCoin();
    CoinPos_ = GoldPos(nullptr);
    time_ = Now();
    online_.Reset(time_);
    RefreshTexts();
    RefreshGated();
    SetIcon();
    SetRotate_();
    RefreshGates();

    if (firstRun) {
        // A first launch goes straight into the tutorial level.
        std::weak_ptr<toolkit::GComponent> alive = WndCom;
        // The short wait lets creation finish before Play hides this window. The weak pointer
        // covers a window destroyed before the call comes due.
        toolkit::GTween::DelayedCall(0.016f).OnComplete([alive] {
            if (!alive.expired() && Exist()) Instance()->Play();
        });
    }
}

void MainWnd::PrefetchWindows() {
    auto* w = Wnd();
    std::vector<std::string> themes = {"ui://Game/ThemeWnd"};
    // The theme list shows every set's icon, spread over several pages.
    for (int set : ImgMgr::Sort) themes.push_back("ui://Game/t_" + std::to_string(set));
    std::vector<std::string> settings = {"ui://Game/SettingWnd"};
    // Its language button and list show the flags.
    for (std::string_view flag : SettingWnd::lge_string) settings.push_back("ui://Game/" + std::string(flag));
    // Each row mirrors what its button opens. When a click handler gets another window, its row
    // here has to change too, or the wrong pages are decoded on the press.
    const std::pair<toolkit::GObject*, std::vector<std::string>> pages[] = {
        {shopBtn_, {"ui://Game/ShopWnd"}},
        {w->GetChild("CoinBtn"), {"ui://Game/ShopWnd"}},
        {taskBtn_, {"ui://Game/TaskWnd", "ui://Game/task_1"}},
        {imgBtn_, std::move(themes)},
        {RotateBtn_, {"ui://Game/ZhuanPanWnd"}},
        {depositBtn_, {"ui://Game/DepositWnd"}},
        {FreeCoin_, {"ui://Game/FreeCoinsWnd"}},
        {w->GetChild("SettingBtn"), std::move(settings)},
        {lvBtn_, {"ui://Game/LevelWnd"}},
        {w->GetChild("exitBtn"), {"ui://Game/ExitWnd"}},
        {newGameBtn_, {"ui://1010AddOne/NewGameWnd", "ui://1010AddOne/1010AddOneWnd"}},
    };
    for (const auto& [button, urls] : pages) UIUtils::PrefetchOnPress(button, urls);
}

// The check for the link game comes before Hide, so a failed start leaves the hub on screen
// instead of nothing. The current level is set to the highest one reached, replacing whatever
// level was current before.
void MainWnd::Play() {
    if (!LLLookViewHost::inst()) {
        engine::Log::Error("MainWnd: no link game to start");
        return;
    }
    ImgMgr::SetCurLv(ImgMgr::MaxLv());
    Hide();
    LLLookViewHost::inst()->Start(0);
}

void MainWnd::Show() {
    // A Show during the opening transition lets it run on instead of starting it over.
    if (show_ && !show_->playing()) show_->Play();
    UIBaseWindow::Show();
    // Time spent hidden must not count as idle. Without this, coming back after 300 seconds would
    // exceed both limits and set off the wobble and the pulse on the next frame.
    time_ = Now();
    if (playbtn_) playbtn_->Stop();
    UpdateCoin(MyData::CoinNum());
    RefreshTexts();
    RefreshGated();
    SetIcon();
    RefreshRed();
    RefreshGates();
    SetRotate_();
}

void MainWnd::RefreshGates() {
    const int lv = ImgMgr::MaxLv();
    // Level and claim state are both needed: a high enough level still hides the button while
    // MyData has no free coins to offer.
    if (FreeCoin_) FreeCoin_->SetVisible(lv >= AppParam::OpenDepositLv && MyData::CanShowFreeCoin());
    UserSDK* sdk = UserSDKMgr::Sdk();
    if (phbBtn_) phbBtn_->SetVisible(sdk && sdk->HasServices());
}

int MainWnd::Today() {
    const double ms = engine::App::Current().clock().NowUnixMs();
    // Rounding down keeps times before 1970 in the right second: -500 ms becomes -1, where a plain
    // cast would give 0. If the local time cannot be worked out, the day counts as 1.
    const std::time_t t = static_cast<std::time_t>(std::floor(ms / 1000.0));
    const std::tm* local = std::localtime(&t);
    return local ? local->tm_mday : 1;
}

// This only records the day. The button itself changes at the next SetRotate or Show.
void MainWnd::OverRotate() {
    engine::App::Current().store().SetInt(kRotateKey, Today());
}

void MainWnd::SetRotate() {
    if (Exist()) Instance()->SetRotate_();
}

void MainWnd::SetRotate_() {
    if (!RotateBtn_) return;
    // Days run from 1 to 31, so the default 0 matches none and a player who never used the wheel
    // is offered it. After a payout on the 14th the store holds 14, and the button stays hidden
    // for the rest of that day.
    const bool used = engine::App::Current().store().GetInt(kRotateKey, 0) == Today();
    RotateBtn_->SetVisible(!used && ImgMgr::MaxLv() >= AppParam::OpenThubLv);
}

void MainWnd::RefreshFreeCoins() {
    if (Exist()) Instance()->RefreshGates();
}

void MainWnd::RefreshGated() {
    if (!depositBtn_) return;
    depositBtn_->SetVisible(ImgMgr::MaxLv() >= AppParam::OpenDepositLv);
    depositBtn_->SetText(std::to_string(MyData::BoxShow()));
    if (auto* com = depositBtn_->asCom())
        if (auto* c = com->GetController("disable"))
            c->SetSelectedIndex(MyData::CurBox() >= MyData::GoldenPigBoxMax2 ? 0 : 1);
}

void MainWnd::ChangeLge() {
    RefreshTexts();
}

void MainWnd::RefreshRed() {
    toolkit::Controller* red =
        taskBtn_ && taskBtn_->asCom() ? taskBtn_->asCom()->GetController("red") : nullptr;
    if (red) red->SetSelectedIndex(TaskMgr::IsRed() ? 1 : 0);
}

// WarmAhead and RefreshTexts share this, so the texts prepared in advance are put together the
// same way as those shown later. Null objects are skipped, because a layout may lack some of the
// controls.
void MainWnd::Labels(toolkit::GObject* maxLabel, toolkit::GObject* play, toolkit::GObject* newGame) {
    if (maxLabel) maxLabel->SetText(Lge(LgeLib::Lv) + std::to_string(ImgMgr::MaxLv()));
    if (play) play->SetText(Lge(LgeLib::Play2));
    if (newGame) {
        newGame->SetText(Lge(LgeLib::NewGame));
        newGame->SetVisible(ImgMgr::MaxLv() >= AppParam::OpenNewGame);
    }
}

void MainWnd::WarmAhead() {
    // The callback works on the component it is given and finds the labels by path, since the
    // members are filled only in OnCreate. These paths must match the ones used there.
    toolkit::TextWarmer::Warm("ui://Game/MainWnd", [](toolkit::GComponent& w) {
        SelectLanguage(w);
        Labels(w.GetChildByPath("root.MainLvBtn.MaxLabel"), w.GetChildByPath("root.LoginBtn"),
               w.GetChildByPath("root._NewGameBtn"));
        if (auto* coins = w.GetChild("CoinBtn")) coins->SetText(std::to_string(MyData::CoinNum()));
    });
}

void MainWnd::RefreshTexts() {
    Labels(maxLabel_, playBtn_, newGameBtn_);
}

void MainWnd::OpenExit() {
    if (ExitWnd::Exist())
        ExitWnd::Instance()->close(nullptr);
    else
        ExitWnd::Instance()->Show();
}

void MainWnd::Update(int /*t1*/, float /*t2*/) {
    const double t = Now();
    // A clock that went back would otherwise hold up the hints: with the mark at 100 and the clock
    // now at 5, the wobble would wait until 126 instead of 31.
    if (t < time_) time_ = t;
    const bool visible = Visible();
    // Moving the mark makes the wobble repeat. Shown at 100 and left alone, the hub wobbles just
    // after 126 and again just after 152.
    if (visible && t - time_ > kHintAfter) {
        time_ = t;
        if (imgBtn_) {
            // A running wobble is stopped and the scale put back first, so the new one does not
            // start from a half-grown button.
            toolkit::GTween::Kill(imgBtn_);
            imgBtn_->SetScale(1, 1);
            imgBtn_->TweenScale({1.1f, 1.1f}, 0.5f).SetEase(toolkit::EaseType::Linear).SetRepeat(3, true);
        }
    }
    // The pulse loops without end until Show stops it; the playing test keeps it from starting
    // again on each frame.
    if (visible && t - time_ > kPulseAfter && playbtn_ && !playbtn_->playing()) playbtn_->Play(nullptr, -1);
    // This stays outside the visibility test, so minutes also count while another screen covers
    // the hub.
    online_.Tick(t);
    if (visible) {
        SetIcon();
        RefreshRed();
        RefreshGated();  // the piggy bank fills and is claimed while the hub is on screen
        if (FreeCoin_ && FreeCoin_->visible()) {
            const bool ready = VexUtilsAds::CanLookVideo();
            // The enabled state is written only when it changes. The animation follows the same
            // flag, so the button moves only while a video can be watched.
            if (FreeCoin_->enabled() != ready) FreeCoin_->SetEnabled(ready);
            if (FreeCoinPlay_ && ready && !FreeCoinPlay_->playing())
                FreeCoinPlay_->Play(nullptr, -1);
            else if (FreeCoinPlay_ && !ready && FreeCoinPlay_->playing())
                FreeCoinPlay_->Stop();
        }
    }
}

}  // namespace pebblix
