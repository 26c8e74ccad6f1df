/*
 * Moves the link game from level to level and feeds timer ticks to its board logic. NextLv(),
 * ReStart() and StartLevel() all go through Show(), which picks the records with PreLvData() and
 * starts the board only when both a level and a shape were found. Status_ decides whether ticks
 * reach the board, and pending_ carries a level's end from the built-in outcome to the next
 * Update().
 */
#include "link/LLLookCtrl.h"

#include <algorithm>
#include <string>

#include "core/MessageCenter.h"
#include "core/Msg.h"
#include "core/TimeMgr.h"
#include "data/PrefsCacheMgr.h"
#include "data/TaskMgr.h"
#include "engine/log.h"
#include "link/GameCtrl.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelData.h"
#include "link/catalogue/LevelMgr.h"
#include "link/catalogue/ShapeMgr.h"
#include "platform/AnalyseUtils.h"
#include "ui/UIServices.h"

namespace pebblix {

LLLookCtrl::LLLookCtrl(ILLLookWindow* window) : window_(window), self_(std::make_shared<LLLookCtrl*>(this)) {
    // Only the first run after installation has the tutorial, even when it is left unfinished.
    isGuide = PrefsCacheMgr::GetInt(kGuideKey, 0) == 0;
    // Has to follow the read above; written first, it would turn the tutorial off on a first run
    // too.
    PrefsCacheMgr::SetInt(kGuideKey, 1);
    ImgMgr::InitMaxLv();
    Logic_.Outcome_ = &builtInEnds_;
    Logic_.onAnalytics = [](std::string_view name, std::string_view desc) {
        if (MessageCenter::Inst()) Msg::AnalyticsLog(name, desc);
    };
    Logic_.onLevelStart = [](int lv) { AnalyseUtils::StartLevel(lv); };
    // Created before the progress callback below, which uses Phb_ without a null check.
    Phb_ = std::make_unique<Phb>();
    Logic_.onLevelProgress = [this](int maxLv) {
        TaskMgr::CompleteLv(maxLv);
        Phb_->UpdateScore(maxLv);
    };
    Logic_.onTaskStep = [](int t) {
        if (t == static_cast<int>(TaskType::CLEAR_BOM))
            TaskMgr::Complete(TaskType::CLEAR_BOM);
        else
            TaskMgr::CompleteTool(static_cast<TaskType>(t));
    };

    if (auto* timer = Vex::Time::TimeMgr::Instance) {
        // The timer event is not removed when the controller goes, so the callback holds a weak
        // pointer instead of `this`.
        std::weak_ptr<LLLookCtrl*> self = self_;
        timer->AddEvent(Vex::Time::TimeState::Index, [self](int tick, float f) {
            if (auto ctrl = self.lock()) (*ctrl)->Update(tick, f);
        });
    } else {
        engine::Log::Warn("LLLookCtrl: no timer manager; the board is not ticked");
    }
}

LLLookCtrl::~LLLookCtrl() {
    // From here lock() in the timer callback fails, and a later tick does nothing instead of
    // reaching a destroyed controller.
    self_.reset();
}

void LLLookCtrl::SetOutcome(ILLLookOutcome* outcome) {
    Logic_.Outcome_ = outcome ? outcome : &builtInEnds_;
}

void LLLookCtrl::PreLvData() {
    const int level = ImgMgr::CurLv();
    // The first run's level 1 has a record of its own.
    const int index = isGuide && level == 1 ? 0 : level;
    LevelMgr* levels = LevelMgr::inst();
    ShapeMgr* shapes = ShapeMgr::inst();
    LvData_ = levels ? levels->GetLvData(index) : nullptr;
    ShapeData_ = LvData_ && shapes ? shapes->GetShape(LvData_->Shapeid_) : nullptr;
    // Also returns when either manager is null, since the search below dereferences both.
    if (ShapeData_ || !levels || !shapes) return;
    // A record whose shape is missing or was malformed: play the nearest record below that has one,
    // rather than leave an empty board.
    for (int k = std::min(index, levels->Max()) - 1; k >= 0; --k) {
        // With index 7 and Max() 5 the search starts at record 4, with index 3 at record 2. If it
        // passes record 0 without a hit, ShapeData_ stays null and Show() gives up.
        const LevelData* d = levels->GetLvData(k);
        const ShapeData* s = d ? shapes->GetShape(d->Shapeid_) : nullptr;
        if (!s) continue;
        engine::Log::Warn("LLLookCtrl: level " + std::to_string(level) +
                          " has no usable shape; dealing the board of record " + std::to_string(k));
        LvData_ = d;
        ShapeData_ = s;
        return;
    }
}

void LLLookCtrl::Show(bool restart) {
    // An end still queued from the previous board must not skip or restart the one being shown.
    pending_ = Pending::None;
    PreLvData();
    if (!LvData_ || !ShapeData_) {
        engine::Log::Error("LLLookCtrl: level " + std::to_string(ImgMgr::CurLv()) +
                           " has no level or shape record; nothing to play, back to the main window");
        // Sets Status_ to None, which stops the ticks and makes StartLevel() return false.
        Close();
        UIServices::Open("MainWnd");
        return;
    }
    Status_ = GameTypeStatus::Update;
    if (window_) window_->Show();
    Logic_.Init(*LvData_, *ShapeData_, window_, ImgMgr::CurLv(), restart, isGuide);
}

void LLLookCtrl::NextLv() {
    ImgMgr::SetCurLv(ImgMgr::CurLv() + 1);
    Show(false);
}

void LLLookCtrl::Close() {
    pending_ = Pending::None;
    if (window_) window_->Hide();
    Status_ = GameTypeStatus::None;
}

int LLLookCtrl::GetAllPassNum() {
    return ImgMgr::MaxLv();
}

void LLLookCtrl::Update(int tick, float /*f*/) {
    if (Status_ != GameTypeStatus::Update) return;
    // Level ends are carried out a tick later, outside the board's own tick.
    if (pending_ != Pending::None) {
        const Pending p = pending_;
        // Cleared before the call, so an end reported while the new board is being set up stays
        // queued for the next tick.
        pending_ = Pending::None;
        if (p == Pending::Next)
            NextLv();
        else
            ReStart();
        // The new board gets its first tick on the next call, not in the one that created it.
        return;
    }
    Logic_.Update(tick);
}

bool LLLookCtrl::StartLevel(int lv) {
    if (lv < 1) {
        engine::Log::Error("LLLookCtrl: level " + std::to_string(lv) + " does not exist");
        return false;
    }
    // Must precede Show(), which reads the flag both to choose the record and to start the logic.
    isGuide = false;
    ImgMgr::_cLv = lv;
    GameCtrl::SelectGame(this);
    Show(true);
    return Status_ == GameTypeStatus::Update;
}

void LLLookCtrl::BuiltInEnds::ShowContinue(bool isBom, int /*time*/, std::function<void(bool)> answer,
                                           int bornCount) {
    engine::Log::Info(std::string("LLLookCtrl: level ") + std::to_string(ctrl_.Logic_.Lv()) +
                      (isBom ? ": bomb" : ": time-out") + ", continue " + std::to_string(bornCount) +
                      " not offered (no continue window); the level is lost");
    // Passing true gives the level up; an empty std::function would throw if called, hence the
    // test.
    if (answer) answer(true);
}

void LLLookCtrl::BuiltInEnds::ShowResult(bool isWin, int /*boxMax*/, int /*time*/, int starLv,
                                         std::function<void(bool)> /*answer*/, int /*bornCount*/) {
    const std::string lv = std::to_string(ctrl_.Logic_.Lv());
    if (isWin) {
        engine::Log::Info("LLLookCtrl: level " + lv + " won with " + std::to_string(starLv) +
                          " stars (no result window); on to the next level");
        ctrl_.pending_ = Pending::Next;
    } else {
        engine::Log::Info("LLLookCtrl: level " + lv + " lost (no result window); restarting it");
        // `answer` goes unused, so a lost level starts again on a fresh board instead of taking
        // the paid continue.
        ctrl_.pending_ = Pending::Restart;
    }
}

}  // namespace pebblix
