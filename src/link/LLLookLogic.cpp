#include "link/LLLookLogic.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/log.h"
#include "link/ILLLookView.h"
#include "link/board/LLLBox.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelData.h"

namespace pebblix {

LLLookLogic::LLLookLogic() = default;

// The board is being replaced: the window gives back the tiles it shows when it redraws; tiles
// never drawn go back here.
void LLLookLogic::DropBoard() {
    ForgetMarks();
    if (viewHoldsTiles_)
        Box_.clear();
    else
        ReleaseTiles(Box_);
    viewHoldsTiles_ = false;
}

void LLLookLogic::Init(const LevelData& LevelInfo_, const ShapeData& ShapeInfo_, ILLLookView* wnd, int Lv,
                       bool restar, bool guide) {
    const std::string lv = std::to_string(Lv);
    SetKeys(Lv);

    BronCount_ = 0;
    Status_ = LLKStatus::None;
    ResetPlay();
    isGuide = guide;
    Star_ = 0;
    StarLv_ = 0;
    SetLv(Lv);

    MaxWidth_ = ShapeInfo_.Row_;
    MaxHeight_ = ShapeInfo_.Col_;
    BomNum_ = LevelInfo_.Boom_;
    CuiziNum_ = LevelInfo_.Props_;
    ModelStr_ = std::to_string(ShapeInfo_.Row_) + "-" + std::to_string(ShapeInfo_.Col_);
    const int levelTime = static_cast<int>(std::clamp<long long>(LevelInfo_.Time_ * 1000LL, 0, INT_MAX));
    AllTime_ = CurTime_ = levelTime;

    DropBoard();
    std::vector<LLLBox*> list;
    if (isGuide) {
        list = GuideMgr_.GetGuilde(true, Step_);
        if (Step_ > 3) {
            isGuide = false;
            if (onLevelProgress) onLevelProgress(ImgMgr::MaxLv());
        }
    } else {
        // A restart makes a new board whatever is stored, so the stored one is not even read.
        if (!restar) list = LoadBox();
        if (onLevelProgress) onLevelProgress(ImgMgr::MaxLv());
    }

    const bool resume = !list.empty() && (isGuide || !restar);
    int storedScore = 0;
    if (resume) {
        BigImg_ = list.front()->BigImgIndex_;
        const Stored stored = ReadStored();
        AllTime_ = stored.allTime;
        CurTime_ = stored.curTime;
        storedScore = stored.score;
        MaxNum_ = stored.maxNum;
        if (AllTime_ <= 0) {
            // The clock keys did not survive with the board: give the level its full time.
            if (!isGuide) engine::Log::Warn("LLLookLogic: level " + lv + " resumed without a stored clock");
            AllTime_ = CurTime_ = levelTime;
        }
        CurTime_ = std::min(CurTime_, AllTime_);
        MaxNum_ = std::max(MaxNum_, static_cast<int>(list.size()));
    } else {
        ReleaseTiles(list);
        list = RandomCreate(false, ShapeInfo_.Datas_);
        MaxNum_ = static_cast<int>(list.size());
    }

    StarScore_ = {static_cast<int>(std::floor(MaxNum_ * 1.5f)), static_cast<int>(std::floor(MaxNum_ * 3.5f)),
                  static_cast<int>(std::floor(MaxNum_ * 5.0f))};
    // Thresholds first, so that a resumed score gets the star level of this board.
    if (resume) SetStarNum(storedScore);

    Box_ = std::move(list);
    Wnd_ = wnd;
    RandomPos(resume, false);
    savedTime_ = CurTime_;
    // A stored board may have been left without a move.
    if (!isGuide) CanAutoRandomPos();
    if (Wnd_) {
        Wnd_->BeginGame();
        Wnd_->UpdateBar(CurTime_, AllTime_);
    }
    if (onLevelStart) onLevelStart(Lv);
}

void LLLookLogic::RandomPos(bool isJumpRandom, bool refash) {
    if (!isJumpRandom && !isGuide) {
        if (Box_.empty()) return;
        ShuffleLinkable(refash);
        SaveBox(false);
    }
    RestartDraw(refash);
}

void LLLookLogic::SaveBox(bool isOver) {
    if (isGuide || BOXDATA_KEY.empty()) return;
    if (isOver) DropBoard();
    StoreBoard(StarNum());
    SaveTime();
}

void LLLookLogic::SaveTime() {
    StoreClock(AllTime_, CurTime_);
}

void LLLookLogic::RestartDraw(bool refash) {
    // A drawn board starts without a hint, idle time or stale bomb displays.
    Drawn();
    if (!Wnd_) {
        viewHoldsTiles_ = false;
        return;
    }
    viewHoldsTiles_ = true;
    Wnd_->RestartDraw(Box_, *this, MaxWidth_, MaxHeight_, refash);
}

void LLLookLogic::MoveXY(bool b) {
    if (Wnd_) Wnd_->MoveXY(Box_, b);
}

}  // namespace pebblix
