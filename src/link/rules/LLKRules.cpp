/*
 * Runs a link level tick by tick and applies matches, bombs and hammers to the board. Update
 * drives the clock, the bomb countdowns, the idle hint and the no-move check, and leads to Lose or
 * Win. Matches enter through SelectPair and CanLLL, which take tiles off before the slide or the
 * hammers follow. A lost level can come back through the callback made by Answer, while a won one
 * is finished by AdvanceWin over later ticks. Status_ and winPhase_ decide what may still happen,
 * and session_ reveals that a callback has begun another level.
 */
#include "link/rules/LLKRules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/PoolsMgr.h"
#include "data/MyData.h"
#include "engine/log.h"
#include "engine/random.h"
#include "link/ILLLookView.h"
#include "link/LinkRandom.h"
#include "link/board/LLLBox.h"
#include "link/catalogue/ImgMgr.h"

namespace pebblix {

// Tested from the top, so the thresholds must rise. With 100, 200 and 300 a score of 250 gives 2;
// with all three at zero even a score of 0 gives 3.
int LLKRules::StarsFor(int value) const {
    if (value >= StarScore_[2]) return 3;
    if (value >= StarScore_[1]) return 2;
    if (value >= StarScore_[0]) return 1;
    return 0;
}

int LLKRules::StarLv(int value) {
    StarLv_ = StarsFor(value);
    return StarLv_;
}

const char* LLKTaskName(LLKTask t) {
    switch (t) {
        case LLKTask::USE_TIP:
            return "USE_TIP";
        case LLKTask::USE_BOM:
            return "USE_BOM";
        case LLKTask::USE_REFASH:
            return "USE_REFASH";
        case LLKTask::USE_PASS:
            return "USE_PASS";
        case LLKTask::CLEAR_BOM:
            return "CLEAR_BOM";
    }
    return "";
}

void LLKRules::ResetPlay() {
    // Makes the callbacks handed out for the previous level stale, and lets SelectPair, Fire and
    // Bom notice that the level changed under them.
    ++session_;
    idle_ = kIdleTime;
    isTiping_ = false;
    tipA_ = tipB_ = nullptr;
    bomDatas_.clear();
    moveCheck_ = -1;
    winPhase_ = 0;
    winMs_ = 0;
    lastBoming_ = false;
    path_.clear();
}

void LLKRules::Drawn() {
    idle_ = kIdleTime;
    isTiping_ = false;
    tipA_ = tipB_ = nullptr;
    RebuildBomDatas();
}

void LLKRules::ForgetMarks() {
    bomDatas_.clear();
    tipA_ = tipB_ = nullptr;
}

void LLKRules::AddStarNum(int n) {
    // Summed in a wider type so that the clamp sees the true value: the score stops at INT_MAX
    // instead of overflowing, and at 0 for a negative n.
    const long long sum = static_cast<long long>(Star_) + n;
    SetStarNum(static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX)));
}

bool LLKRules::IsLowTime() const {
    return CurTime_ > 0 && AllTime_ > 0 && static_cast<float>(CurTime_) / static_cast<float>(AllTime_) < 0.2f;
}

void LLKRules::TouchBox() {
    idle_ = kIdleTime;
    // An ended level waits for its continue or result: a stray tap must not restart its clock.
    if (Status_ != LLKStatus::End) Status_ = LLKStatus::Start;
}

void LLKRules::Stop() {
    if (Status_ != LLKStatus::End) Status_ = LLKStatus::Pause;
}

void LLKRules::Update(int tick) {
    tick = std::max(tick, 0);
    if (Wnd_) Wnd_->YinDaoUpdate(tick);
    // On a tutorial board only the guide gets the tick; clock, bombs and move check stand still.
    if (isGuide) return;
    if (Wnd_) Wnd_->PlayStar();
    if (winPhase_ != 0) {
        AdvanceWin(tick);
        return;
    }
    // Counted before the status is looked at, so a paused board still gets its check. 500 ms at 16
    // ms a tick takes 32 ticks.
    if (moveCheck_ >= 0) {
        moveCheck_ -= tick;
        if (moveCheck_ <= 0) {
            moveCheck_ = -1;
            CanAutoRandomPos();
        }
    }
    // Up to TIP_LV anything but an ended level runs, even untouched or paused; above it only Start
    // does.
    const bool runs = Status_ == LLKStatus::Start || (Status_ != LLKStatus::End && Lv() <= TIP_LV);
    if (!runs) return;
    const bool boming = TickBar(tick);
    // Below level 3 the clock is shown but does not fall.
    if (Lv() >= 3) CurTime_ = std::max(CurTime_ - tick, 0);
    // Only a board with tiles left can lose, so clearing the last pair as the time runs out still
    // wins. If a bomb and the clock end on the same tick, the bomb is the reason given.
    if (!Box_.empty() && (CurTime_ <= 0 || boming)) {
        Lose(boming);
        return;
    }
    if (Box_.empty()) Win();
}

bool LLKRules::TickBar(int tick) {
    if (Wnd_) Wnd_->UpdateBar(CurTime_, AllTime_);
    // Stores the clock once it has moved by more than a second either way, so time given back by a
    // continue is caught too.
    if (std::abs(static_cast<long long>(CurTime_) - savedTime_) > 1000) {
        SaveTime();
        savedTime_ = CurTime_;
    }
    idle_ -= tick;
    if (idle_ < 0) {
        idle_ = kIdleTime;
        const bool autoTip = Lv() <= TIP_LV;
        // The hint clears the tip label as it draws, so the idle text goes in after it.
        if (autoTip) OnTip(true);
        if (Wnd_) Wnd_->OnIdle(autoTip);
    }
    bool boming = false;
    for (size_t i = 0; i < bomDatas_.size(); ++i) {
        BomMark& m = bomDatas_[i];
        LLLBox& t = *m.tile;
        t.BomTime_ =
            static_cast<int>(std::max<long long>(static_cast<long long>(t.BomTime_) - tick, INT_MIN));
        // The number is renewed only when the whole second changes, and only from 9 down: 10010 ms
        // less 16 leaves 9994, which writes 9. At exactly 0 ms the bomb is still live; it goes off
        // below zero. The loop goes on after that, so the remaining bombs get their tick as well.
        const int s = t.BomTime_ / 1000;
        if (t.BomTime_ < 0)
            boming = true;
        else if (s <= 9 && s != m.Djs_)
            m.Djs_ = s;
        if (Wnd_) Wnd_->UpdateBom(t, m.Djs_, t._maxtime, t.BomTime_);
    }
    return boming;
}

void LLKRules::RebuildBomDatas() {
    bomDatas_.clear();
    for (LLLBox* t : Box_)
        if (t->_maxtime > 0 && t->BomTime_ > 0) bomDatas_.push_back(BomMark{t, -1});
}

std::function<void(bool)> LLKRules::Answer(bool boming) {
    // The session is copied now and compared when the answer arrives, so a late answer cannot
    // touch the next level. The callback keeps a plain pointer to this object, which must outlive
    // it.
    const unsigned session = session_;
    return [this, session, boming](bool isOver) {
        if (session != session_) return;  // the level has been left since
        if (boming)
            BomContinue(isOver);
        else
            AddTime(isOver);
    };
}

void LLKRules::Lose(bool boming) {
    // Ended before the offer opens, so that an offer answered at once finds the level ended.
    Status_ = LLKStatus::End;
    lastBoming_ = boming;
    engine::Log::Info("LLLookLogic: level " + std::to_string(Lv()) +
                      (boming ? " lost: a bomb went off" : " lost: the time ran out"));
    // Only time-outs are counted in BronCount_ here; a bomb's offer is given 1.
    int bornCount = 1;
    if (!boming) bornCount = ++BronCount_;
    if (!Outcome_) {
        engine::Log::Warn("LLLookLogic: no continue offer is attached; the level stays ended");
        return;
    }
    Outcome_->ShowContinue(boming, AllTime_, Answer(boming), bornCount);
}

void LLKRules::BomContinue(bool isOver) {
    // Only an ended level that was not won takes an answer, so a second continue is ignored.
    // Giving up leaves Status_ at End, and the callback passed to the lost result can therefore
    // still revive the level.
    if (Status_ != LLKStatus::End || winPhase_ != 0) return;
    if (!isOver) {
        SetDestroyBom();
        Status_ = LLKStatus::Start;
        return;
    }
    engine::Log::Info("LLLookLogic: level " + std::to_string(Lv()) + " given up after a bomb");
    if (Outcome_) Outcome_->ShowResult(false, 0, 0, 0, Answer(true), 1);
}

void LLKRules::AddTime(bool isOver) {
    if (Status_ != LLKStatus::End || winPhase_ != 0) return;
    if (!isOver) {
        Status_ = LLKStatus::Start;
        // A continue grants half the full time: 90000 ms gives 45000.
        CurTime_ = AllTime_ / 2;
        return;
    }
    engine::Log::Info("LLLookLogic: level " + std::to_string(Lv()) + " given up after the time ran out");
    if (Outcome_) Outcome_->ShowResult(false, 0, 0, 0, Answer(false), BronCount_);
}

void LLKRules::SetDestroyBom() {
    // One task step for each marked bomb, counted before the marks go. The bomb that went off
    // stays below zero, so RebuildBomDatas will not mark it again.
    for (size_t i = 0; i < bomDatas_.size(); ++i) TaskStep(LLKTask::CLEAR_BOM);
    bomDatas_.clear();
    if (Wnd_) Wnd_->SetDestroyBom();
}

void LLKRules::Win() {
    Status_ = LLKStatus::End;
    winPhase_ = 1;
    winMs_ = 0;
    // A move check left over from the last match is dropped.
    moveCheck_ = -1;
    engine::Log::Info("LLLookLogic: level " + std::to_string(Lv()) + " cleared");
    if (Wnd_) Wnd_->CanTouch(false);
    if (Outcome_) Outcome_->PrepareResult(true);
}

void LLKRules::AdvanceWin(int tick) {
    if (winPhase_ >= 3) return;
    // Both delays count from the win itself, so the result follows the level-up by 3300 ms. The
    // two tests are separate so that one long tick can pass both in order.
    winMs_ += tick;
    if (winPhase_ == 1 && winMs_ >= kLevelUpDelay) {
        winPhase_ = 2;
        // Whole seconds left become points, 42500 ms giving 42. This also renews StarLv_, which
        // the result phase reports.
        AddStarNum(CurTime_ / 1000);
        if (Wnd_) Wnd_->ShowLevelUp(CurTime_);
        if (onLeaderboard) onLeaderboard(ImgMgr::MaxLv());
    }
    if (winPhase_ == 2 && winMs_ >= kResultDelay) {
        winPhase_ = 3;
        if (Wnd_) Wnd_->CanTouch(true);
        const int bornCount = ++BronCount_;
        MyData::OverGame(StarLv_, Lv());
        SaveBox(true);
        engine::Log::Info("LLLookLogic: level " + std::to_string(Lv()) + " won with " +
                          std::to_string(Star_) + " points, " + std::to_string(StarLv_) + " stars");
        if (Outcome_)
            Outcome_->ShowResult(true, MaxNum_, CurTime_ / 1000, StarLv_, Answer(lastBoming_), bornCount);
        else
            engine::Log::Warn("LLLookLogic: no result window is attached");
    }
}

// Takes the tile out of the rules' lists without releasing it: CanLLL and Fire still pass it on to
// the view or to ReleaseGone. A hint that names the tile goes too, as its pointers would no longer
// match the board.
void LLKRules::TakeOff(LLLBox* t) {
    std::erase(Box_, t);
    if (t == tipA_ || t == tipB_) ResetLineTip();
    const auto mark =
        std::find_if(bomDatas_.begin(), bomDatas_.end(), [t](const BomMark& m) { return m.tile == t; });
    if (mark != bomDatas_.end()) {
        bomDatas_.erase(mark);
        if (Wnd_) Wnd_->SetDestroyBomSinge(*t);
        TaskStep(LLKTask::CLEAR_BOM);
    }
}

void LLKRules::ReleaseGone(const std::vector<LLLBox*>& tiles) {
    for (LLLBox* t : tiles) PoolsMgr::Reset(t);
}

bool LLKRules::CanLLL(LLLBox* boxA, LLLBox* boxB, std::vector<Point>& points, bool isAstar,
                      bool isCanRemoveBox) {
    points.clear();
    if (boxA == boxB || !OnBoard(boxA) || !OnBoard(boxB)) return false;
    // Two pictures that differ would leave a picture without its partner.
    if (isCanRemoveBox && boxA->ImgIndex_ != boxB->ImgIndex_) return false;
    if (!GetLinePoint(boxA, boxB, points, isAstar)) return false;
    if (Status_ != LLKStatus::End) Status_ = LLKStatus::Start;
    if (!isCanRemoveBox) return true;
    ResetLineTip();
    TakeOff(boxA);
    TakeOff(boxB);
    // The score is the path's cell count, so a path of 5 cells adds 5. Both tiles are off by now
    // and the save follows, so the stored board and score agree before the view's callback runs.
    AddStarNum(static_cast<int>(points.size()));
    SaveBox(false);
    if (ViewOwnsTiles())
        Wnd_->OnLinked(boxA, boxB, points);
    else
        ReleaseGone({boxA, boxB});
    return true;
}

bool LLKRules::SelectPair(LLLBox* a, LLLBox* b) {
    TouchBox();
    if (a == b || !OnBoard(a) || !OnBoard(b) || a->ImgIndex_ != b->ImgIndex_) return false;
    // Read before the tiles are handed on.
    std::vector<Shot> hammers;
    for (const LLLBox* t : {a, b})
        if (t->isCuizi) hammers.push_back(Shot{Point(t->X, t->Y), 0, true});
    const unsigned session = session_;
    if (CanLLL(a, b, path_, false, true)) {
        // A view that started another level from its callback has ended this match.
        if (session != session_) return true;
        MyData::AddBox();
        MyData::AddBox();
        if (hammers.empty()) {
            OnAction();
        } else {
            Fire(std::move(hammers));
            if (session != session_) return true;
            // CanLLL stored the board before the hammers fired, so it is stored again without the
            // tiles they cleared.
            SaveBox(false);
            // No slide after a hammer, but the board may be left without a move.
            ScheduleMoveCheck(500);
        }
        return true;
    }
    // Levels 1 and 2 show the route such a pair would need.
    if (Lv() <= 2) CanLLL(a, b, path_, true, false);
    if (Wnd_) Wnd_->OnLinkRefused(a, b, path_);
    return false;
}

bool LLKRules::GuideLink(LLLBox* a, LLLBox* b) {
    if (!isGuide || Step_ < 1 || Step_ > 3) return false;
    // The third board shows a route the rule refuses.
    const bool lastBoard = Step_ == 3;
    // The third board passes isAstar as true, the wider search that SelectPair uses only to show a
    // route.
    if (!CanLLL(a, b, path_, lastBoard, true)) return false;
    if (lastBoard) Step_ = 4;
    return true;
}

void LLKRules::SkipGuide() {
    Step_ = std::max(Step_, 4);
}

void LLKRules::OnAction() {
    const bool moved = Slide();
    // The slid board is the one to resume.
    if (moved) SaveBox(false);
    MoveXY(moved);
    ScheduleMoveCheck(moved ? 700 : 500);
}

void LLKRules::ScheduleMoveCheck(int ms) {
    if (!isGuide) moveCheck_ = ms;
}

bool LLKRules::CanAutoRandomPos() {
    if (isGuide || Box_.empty()) return false;
    if (DrawLine(scratch_)) return false;
    if (Wnd_) {
        Wnd_->ClearSelect();
        Wnd_->OnNoMoves();
    }
    ResetLineTip();
    RandomPos(false, true);
    return true;
}

void LLKRules::Fire(std::vector<Shot> shots) {
    ResetLineTip();
    engine::Random& rng = LinkRandom::Get();
    const unsigned session = session_;
    // The shots form a queue that grows as it is walked: cleared hammers are appended. Hence the
    // index and the copy of each shot, since push_back may move the storage. An empty board or a
    // new session ends the chain.
    for (size_t k = 0; k < shots.size() && !Box_.empty() && session == session_; ++k) {
        const Shot shot = shots[k];
        // Drawing a tile rather than a picture favours common pictures: one on 6 of 24 tiles comes
        // up one time in four.
        const int img = Box_[static_cast<size_t>(rng.Range(0, static_cast<int>(Box_.size())))]->ImgIndex_;
        std::vector<LLLBox*> gone;
        // Collected first, because TakeOff erases from Box_.
        for (size_t i = Box_.size(); i-- > 0;)
            if (Box_[i]->ImgIndex_ == img) gone.push_back(Box_[i]);
        // Hammers cleared by the bomb prop fly first; those cleared by a hammer follow it.
        const int nextHop = shot.hammer ? shot.hop + 1 : 0;
        for (LLLBox* t : gone) {
            if (t->isCuizi) shots.push_back(Shot{Point(t->X, t->Y), nextHop, true});
            TakeOff(t);
            MyData::AddBox();
        }
        if (!ViewOwnsTiles())
            ReleaseGone(gone);
        else if (shot.hammer)
            Wnd_->OnCuizi(gone, shot.from, shot.hop);
        else
            Wnd_->Bom(gone);
    }
}

void LLKRules::Bom(bool isCuizi, Point from) {
    if (Status_ != LLKStatus::End) Status_ = LLKStatus::Start;
    if (Box_.empty()) return;
    const unsigned session = session_;
    Fire({Shot{from, 0, isCuizi}});
    // Another level may have begun in the view's callback; saving or scheduling now would act on
    // its board.
    if (session != session_) return;
    SaveBox(false);
    // Nothing slides, but the board may be left without a move.
    ScheduleMoveCheck(500);
}

void LLKRules::ResetLineTip() {
    isTiping_ = false;
    tipA_ = tipB_ = nullptr;
    if (Wnd_) Wnd_->ResetLineTip();
}

void LLKRules::TaskStep(LLKTask t) {
    if (onTaskStep) onTaskStep(static_cast<int>(t));
}

}  // namespace pebblix
