/*
 * Runs the block game mode by answering messages. InitMgr creates the score record and binds the
 * handlers, so it has to come before the rest; Start creates the tutorial, controller and window
 * on first use and reuses them later. Handlers mostly pass work on to the controller and the
 * window, and check for them because messages can arrive while no window is open. When a board
 * ends, Over1010, OnBest and Over choose which window of Outcome_ comes next.
 */
#include "blocks/Els1010.h"

#include <algorithm>

#include "blocks/ElsAddOneCtrl.h"
#include "blocks/ElsAddOneWnd.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsStarScore.h"
#include "blocks/ElsUnitUI.h"
#include "blocks/ElsWnds.h"
#include "core/Msg.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "toolkit/GTween.h"
#include "ui/Effects.h"
#include "ui/Finger.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {
// Gives null both for a null message and for one of another type, so handlers test once and then
// fall back to a default or refuse.
template <class T>
T* As(IMsg* m) {
    return dynamic_cast<T*>(m);
}

// The platform taking the app away (focus lost, sent to the background) ends a drag: the piece goes
// home rather than staying in the air.
class ElsFocusWatch final : public engine::Component {
  public:
    void OnApplicationFocus(bool focused) override {
        if (!focused) Cancel();
    }
    void OnApplicationPause(bool paused) override {
        if (paused) Cancel();
    }

  private:
    // Goes through `inst` at the time of the event, because this component sits on a scene object
    // and holds no tie to the manager, whose destructor clears `inst`.
    static void Cancel() {
        if (Els1010::inst && Els1010::inst->Wnd() && Els1010::inst->Wnd()->Exist())
            Els1010::inst->Wnd()->CancelDrag();
    }
};
}  // namespace

Els1010::Els1010() {
    inst = this;
}

Els1010::~Els1010() {
    // Delayed calls made here capture `this`, so they have to go first. The window and the
    // controller then end while `inst` still points at this manager and Params_, which the
    // controller was given, still exists.
    toolkit::GTween::Kill(static_cast<const void*>(this));
    Wnd_.reset();
    Ctrl_.reset();
    // A manager created later has already taken `inst` over and must keep it.
    if (inst == this) inst = nullptr;
}

void Els1010::SetOutcome(std::unique_ptr<IElsOutcome> o) {
    Outcome_ = std::move(o);
}

bool Els1010::WndLive() const {
    return Wnd_ && Wnd_->Exist();
}

void Els1010::InitMgr() {
    // The record may already announce a best score; nothing of this mode listens yet.
    Params_ = std::make_unique<ElsParams>();
    // Windows given through SetOutcome before this point are kept.
    if (!Outcome_) Outcome_ = std::make_unique<ElsOutcome>();
    // With no current app or no "main" object, the mode works without the focus watch.
    if (engine::App::HasCurrent())
        if (engine::GameObject* main = engine::App::Current().scene().Find("main"))
            main->GetAddComponent<ElsFocusWatch>();

    Bind(MsgID::Start1010AddOne, [this](IMsg* m) { return Start(m); });
    Bind(MsgID::Restart1010, [this](IMsg* m) { return Restart(m); });
    Bind(MsgID::Close1010, [this](IMsg* m) { return Close(m); });
    Bind(MsgID::Refash1010Group, [this](IMsg* m) { return Refash1010Group(m); });
    Bind(MsgID::ElsAddScore, [this](IMsg* m) { return OnElsAddScore(m); });
    Bind(MsgID::RefashButtom, [this](IMsg* m) { return OnRefashButtom(m); });
    Bind(MsgID::SwitchButtom, [this](IMsg* m) { return OnSwitchButtom(m); });
    Bind(MsgID::SwitchBtm, [this](IMsg* m) { return OnSwitchBtm(m); });
    Bind(MsgID::GetDPos, [this](IMsg* m) { return GetDPos(m); });
    Bind(MsgID::PushD, [this](IMsg* m) { return OnPushD(m); });
    Bind(MsgID::Get3Block, [this](IMsg* m) { return Get3Block(m); });
    Bind(MsgID::OpenNoMoveWnd, [this](IMsg* m) { return OpenNoMove(m); });
    Bind(MsgID::Over1010, [this](IMsg* m) { return Over1010(m); });
    Bind(MsgID::Open1010OverWnd, [this](IMsg* m) { return Over(m); });
    Bind(MsgID::ElsBest, [this](IMsg* m) { return OnBest(m); });
    // The two score queries read the record directly, so they are answered even with no window
    // open.
    Bind(MsgID::ElsScore, [this](IMsg*) { return MsgRstInt::Get(Params_->score); });
    Bind(MsgID::ElsMaxScore, [this](IMsg*) { return MsgRstInt::Get(Params_->MaxScore()); });
    Bind(MsgID::PlareStar, [this](IMsg* m) { return OnPlareStar(m); });
    Bind(MsgID::ElsGuide1, [this](IMsg* m) { return OnGuide(m, 1); });
    Bind(MsgID::ElsGuide2, [this](IMsg* m) { return OnGuide(m, 2); });
    Bind(MsgID::ElsGuide3, [this](IMsg* m) { return OnGuide(m, 3); });
    Bind(MsgID::ElsUnGuide1, [this](IMsg* m) { return OnUnGuide1(m); });
    Bind(MsgID::ElsGuideStorage, [this](IMsg* m) { return ElsStorage(m); });
    Bind(MsgID::ElsExitGuide, [this](IMsg* m) { return ElsExitGuide(m); });
    GameCoreBase::InitMgr();
}

// Ignores the content of `msg`, which Restart relies on when it passes null. Params_ must exist,
// because the controller and the counters both take their scores from it.
IMsgRst* Els1010::Start(IMsg* msg) {
    Msg::Send(MsgID::BeginRealTimePhb, ElsParams::PhbId);
    if (!Guide_) Guide_ = std::make_unique<ELS::Guide>();
    IsStart_ = true;
    if (!Ctrl_) Ctrl_ = std::make_unique<ElsAddOneCtrl>(Params_.get());
    if (!Wnd_) Wnd_ = std::make_unique<ElsAddOneWnd>();
    Wnd_->Open();
    Wnd_->SetScore(Params_->score, Params_->MaxScore());
    // While the tutorial is on, its Update takes the place of the normal first deal.
    if (Guide_->OnGuide())
        Guide_->Update();
    else
        Ctrl_->InitButtom();
    return GameCoreBase::Start(msg);
}

void Els1010::OnUpdate(int tick) {
    // Without the window there is no board to deal against; while its entry window is up, the cells
    // of the board to come are made a few a tick.
    if (!IsStart_ || !WndLive()) {
        // Close leaves IsStart_ set, so this also works for a mode that was played before. The
        // cells come 10 a tick, while the texts are asked for just once in the manager's life.
        if (!WndLive() && NewGameWnd::Exist() && NewGameWnd::Instance()->Visible()) {
            ElsUnitUI::Prebuild(kPrebuildPerTick);
            if (!textsWarmed_) {
                textsWarmed_ = true;
                ElsAddOneWnd::WarmAhead(ELS::Guide::Due());
            }
        }
        return;
    }
    Ctrl_->RefashButtom(-1);
    Wnd_->Tick(tick);
}

// A value other than 0 keeps the score for the new board; 0 or no value clears it.
IMsgRst* Els1010::Restart(IMsg* msg) {
    const auto* m = As<MsgInt>(msg);
    const int keep = m ? m->Value_ : 0;
    if (!Wnd_) Wnd_ = std::make_unique<ElsAddOneWnd>();
    Wnd_->DataReset(false, ElsAddOneWnd::BoxMax_);
    // Has to come before Start, which puts the record's score on the window.
    if (keep == 0) Params_->Reset();
    if (Ctrl_) Ctrl_->Reset(ElsAddOneCtrl::kSlots);
    IsStart_ = false;
    // The new board gets its own offer to continue from Over1010.
    IsContinued_ = false;
    Start(nullptr);
    return GameCoreBase::Restart(msg);
}

// A drag is ended before the window closes. The window, controller and record objects are kept, so
// a later Start reuses them.
IMsgRst* Els1010::Close(IMsg* msg) {
    if (Wnd_) {
        Wnd_->CancelDrag();
        Wnd_->Close();
    }
    Msg::Send(MsgID::OpenMain);
    return GameCoreBase::Close(msg);
}

// The message is not read, so OnGuide can call this with null.
IMsgRst* Els1010::Refash1010Group(IMsg* /*msg*/) {
    if (WndLive() && Ctrl_) {
        Wnd_->RefashGroup(Ctrl_->Groups());
        Wnd_->GameOver();
    }
    return MsgRstInt::One();
}

IMsgRst* Els1010::OnElsAddScore(IMsg* msg) {
    const auto* m = As<MsgInt3>(msg);
    if (!m) return MsgRstInt::Zero();
    const int points = std::max(0, m->Value2_);
    // The message carries the total so far and the points gained, and negatives count as 0: 120
    // and 30 give 150, and 120 and -5 stay at 120.
    const int num = std::max(0, m->Value1_) + points;
    Params_->SetScore(num);
    // The record is already updated; only the display waits. The window may close in the meantime,
    // hence the new check. If 30 more points arrive during the wait, the first call shows the
    // record's 180 but still passes its own 150 to SetStarScore.
    auto show = [this, num] {
        if (!WndLive()) return;
        Wnd_->SetScore(Params_->score, Params_->MaxScore());
        Wnd_->SetStarScore(num);
    };
    if (points == 0)
        show();
    else
        toolkit::GTween::DelayedCall(kScoreShowDelay)
            .SetTarget(static_cast<const void*>(this))
            .OnComplete(show);
    if (WndLive()) {
        // Tutorial boards are staged: they never become the saved game.
        if (!Wnd_->isGuide) Wnd_->SaveData();
        Wnd_->PlayEffect(m->Value3_);
    } else if (ElsPanelUI::UI_) {
        ElsPanelUI::UI_->SaveData();
    }
    return MsgRstInt::One();
}

IMsgRst* Els1010::OnRefashButtom(IMsg* msg) {
    const auto* m = As<MsgInt>(msg);
    if (Ctrl_) Ctrl_->RefashButtom(m ? m->Value_ : -1);
    if (Guide_) {
        // Read before Update, which may move the tutorial on, so the finger is also stopped after
        // the step that ends it.
        const bool guiding = Guide_->OnGuide();
        Guide_->Update();
        if (guiding) Finger::Stop();
    }
    if (WndLive()) Wnd_->SetTip(true);
    return MsgRstInt::One();
}

IMsgRst* Els1010::OnSwitchButtom(IMsg* msg) {
    const auto* m = As<MsgInt2>(msg);
    if (m && Ctrl_) Ctrl_->OnSwitchButtom(m->Value1_, m->Value2_);
    return MsgRstInt::One();
}

IMsgRst* Els1010::OnSwitchBtm(IMsg* msg) {
    const auto* m = As<Msg1010GroupUI>(msg);
    if (m && WndLive()) Wnd_->SwitchBtm(m->GroupUI_);
    return MsgRstInt::One();
}

IMsgRst* Els1010::GetDPos(IMsg* msg) {
    const auto* m = As<MsgVec2B>(msg);
    if (!m || !WndLive()) return MsgRstBool::Get(false);
    return MsgRstBool::Get(Wnd_->GetDPos(m->Vec2_, m->B_));
}

IMsgRst* Els1010::OnPushD(IMsg* /*msg*/) {
    IMsgRst* coins = Msg::Send(MsgID::GetCoin);
    // Only tells whether the coins would suffice; nothing is spent here. No answer to GetCoin
    // counts as too few.
    return MsgRstBool::Get(coins && coins->I() >= ElsParams::PushDCoin_);
}

IMsgRst* Els1010::Get3Block(IMsg* /*msg*/) {
    if (!Ctrl_) return MsgRstInt::Zero();
    Ctrl_->Get3Block();
    if (WndLive()) Wnd_->Update3One(Ctrl_->Groups());
    return MsgRstInt::One();
}

IMsgRst* Els1010::OpenNoMove(IMsg* /*msg*/) {
    if (Outcome_)
        Outcome_->OpenNoMove();
    else
        engine::Log::Warn("blocks: no end-of-board windows are installed");
    return MsgRstInt::One();
}

// Picks the end of a board by score. With a best of 1000, 499 opens the protection window (998 <
// 1000), while 500 gets the offer to continue, or the game-over window if that offer was already
// made. The sum is done in long long because doubling a large int could overflow.
IMsgRst* Els1010::Over1010(IMsg* /*msg*/) {
    if (2 * static_cast<long long>(Params_->score) < Params_->MaxScore()) {
        if (Outcome_) Outcome_->OpenProtection(Params_->score);
    } else if (IsContinued_) {
        Over(nullptr);
    } else {
        // Set when the offer is made, whether or not it is taken up, so it comes once per board
        // until Restart clears it.
        IsContinued_ = true;
        if (Outcome_) Outcome_->OpenContinue();
    }
    return MsgRstInt::One();
}

// With 1 this is a link in the end-of-board chain: a score below the best goes straight to game
// over, and a best score shows the banner first. With another value, or none, only the banner
// opens and nothing follows it.
IMsgRst* Els1010::OnBest(IMsg* msg) {
    const auto* m = As<MsgInt>(msg);
    const int v = m ? m->Value_ : 0;
    if (v == 1) {
        if (Params_->score != Params_->MaxScore())
            Over(nullptr);
        else if (Outcome_)
            Outcome_->OpenBest([] { Msg::Send(MsgID::Open1010OverWnd); });
    } else if (Outcome_) {
        Outcome_->OpenBest({});
    }
    return MsgRstInt::One();
}

IMsgRst* Els1010::Over(IMsg* /*msg*/) {
    if (Outcome_)
        Outcome_->OpenGameOver(Params_->score, Params_->MaxScore(), Params_->score == Params_->MaxScore());
    return MsgRstInt::One();
}

IMsgRst* Els1010::OnPlareStar(IMsg* msg) {
    const auto* m = As<MsgVec>(msg);
    if (!m || !WndLive()) return MsgRstInt::One();
    // An empty answer from the pool just means no star is shown.
    if (auto* star = PoolsMgr::Get<FlareStar>()) star->SetValue(m->Vec_, Wnd_->StarPos());
    return MsgRstInt::One();
}

// Stages tutorial board 1 to 3 with its fixed pieces: board 2 takes the second row, 8, 9 and 12.
// Without a live window it calls the tutorial's Back and answers zero.
IMsgRst* Els1010::OnGuide(IMsg* /*msg*/, int board) {
    static constexpr int kPieces[3][3] = {{11, 8, 12}, {8, 9, 12}, {4, 13, 5}};
    if (board < 1 || board > 3) return MsgRstInt::Zero();
    if (!WndLive() || !Ctrl_) {
        if (Guide_) Guide_->Back();
        return MsgRstInt::Zero();
    }
    // The board is cleared before the pieces are dealt, and the pieces are on the window before
    // the SetGuilde call sets up the board.
    Wnd_->DataReset(true, ElsAddOneWnd::BoxMax_);
    Ctrl_->Get3Block(kPieces[board - 1]);
    Refash1010Group(nullptr);
    if (board == 1)
        Wnd_->SetGuilde1();
    else if (board == 2)
        Wnd_->SetGuilde2();
    else
        Wnd_->SetGuilde3();
    // Refash1010Group has already called this, but before the board was staged, so it is repeated
    // for the final state.
    Wnd_->GameOver();
    return MsgRstInt::One();
}

// Pauses between tutorial steps for the message's number of seconds, or 2 without one, with touch
// locked meanwhile.
IMsgRst* Els1010::OnUnGuide1(IMsg* msg) {
    const auto* m = As<MsgInt>(msg);
    const float t = m ? static_cast<float>(m->Value_) : 2.0f;
    if (WndLive()) Wnd_->HideGuideLab();
    // Held by a shared pointer so that copies of the callback share one lock. It is released
    // before Update, so the next step starts with touch free.
    auto lock = std::make_shared<UIUtils::TouchLock>(UIUtils::LockTouch());
    toolkit::GTween::DelayedCall(t).SetTarget(static_cast<const void*>(this)).OnComplete([this, lock] {
        lock->reset();
        if (Guide_) Guide_->Update();
    });
    return MsgRstInt::One();
}

// Clears the board and the slots first, then refills the slots, and only then lets the window set
// up its step.
IMsgRst* Els1010::ElsStorage(IMsg* /*msg*/) {
    if (!WndLive() || !Ctrl_) {
        if (Guide_) Guide_->Back();
        return MsgRstInt::Zero();
    }
    Wnd_->DataReset(false, ElsAddOneWnd::BoxMax_);
    Ctrl_->Reset(ElsAddOneCtrl::kSlots);
    Ctrl_->RefashButtom(-1);
    Wnd_->GuideStorage();
    return MsgRstInt::One();
}

// Follows the order of ElsStorage, but passes 3 to both resets in place of BoxMax_ and kSlots.
// Without a live window it answers zero and leaves the tutorial where it is.
IMsgRst* Els1010::ElsExitGuide(IMsg* /*msg*/) {
    if (!WndLive() || !Ctrl_) return MsgRstInt::Zero();
    Wnd_->DataReset(false, 3);
    Ctrl_->Reset(3);
    Ctrl_->RefashButtom(-1);
    Wnd_->ExitGuide();
    return MsgRstInt::One();
}

}  // namespace pebblix
