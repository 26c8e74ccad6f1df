#include "link/LLLookLogic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <set>

#include <nlohmann/json.hpp>

#include "core/PoolsMgr.h"
#include "core/TimeMgr.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "link/ILLLookView.h"
#include "link/board/LLLBox.h"
#include "link/board/LinkRandom.h"
#include "link/board/PoolExt.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelData.h"

namespace pebblix {

namespace {

bool ReadInt(const nlohmann::json& tile, const char* key, int& out) {
    auto it = tile.find(key);
    if (it == tile.end() || !it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

LLLookLogic::LLLookLogic() = default;

int LLLookLogic::StarsFor(int value) const {
    if (value >= StarScore_[2]) return 3;
    if (value >= StarScore_[1]) return 2;
    if (value >= StarScore_[0]) return 1;
    return 0;
}

int LLLookLogic::StarLv(int value) {
    StarLv_ = StarsFor(value);
    return StarLv_;
}

void LLLookLogic::ReleaseTiles(std::vector<LLLBox*>& tiles) {
    for (LLLBox* t : tiles) PoolsMgr::Reset(t);
    tiles.clear();
}

// The board is being replaced: the window gives back the tiles it shows when it redraws; tiles
// never drawn go back here.
void LLLookLogic::DropBoard() {
    bomDatas_.clear();
    tipA_ = tipB_ = nullptr;
    if (viewHoldsTiles_)
        Box_.clear();
    else
        ReleaseTiles(Box_);
    viewHoldsTiles_ = false;
}

void LLLookLogic::Init(const LevelData& _LevelInfo, const ShapeData& _ShapeInfo, ILLLookView* wnd, int Lv,
                       bool restar, bool guide) {
    const std::string lv = std::to_string(Lv);
    BOXDATA_KEY = "BoxData" + lv;
    STAR_NUM_KEY = "StarNum" + lv;
    MAX_NUM = "MAX_NUM" + lv;
    BOX_CUR_TIME_KEY = "BoxCurTime" + lv;
    BOX_MAXTIME_KEY = "BoxMaxTime" + lv;

    BronCount_ = 0;
    Status_ = LLKStatus::None;
    ResetPlay();
    isGuide = guide;
    Star_ = 0;
    StarLv_ = 0;
    SetLv(Lv);

    MaxWidth_ = _ShapeInfo.Row_;
    MaxHeight_ = _ShapeInfo.Col_;
    BomNum_ = _LevelInfo.Boom_;
    CuiziNum_ = _LevelInfo.Props_;
    ModelStr_ = std::to_string(_ShapeInfo.Row_) + "-" + std::to_string(_ShapeInfo.Col_);
    const int levelTime = static_cast<int>(std::clamp<long long>(_LevelInfo.Time_ * 1000LL, 0, INT_MAX));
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
        AllTime_ = PrefsCacheMgr::GetInt(BOX_MAXTIME_KEY, 0);
        CurTime_ = PrefsCacheMgr::GetInt(BOX_CUR_TIME_KEY, 0);
        storedScore = PrefsCacheMgr::GetInt(STAR_NUM_KEY, 0);
        MaxNum_ = PrefsCacheMgr::GetInt(MAX_NUM, 0);
        if (AllTime_ <= 0) {
            // The clock keys did not survive with the board: give the level its full time.
            if (!isGuide) engine::Log::Warn("LLLookLogic: level " + lv + " resumed without a stored clock");
            AllTime_ = CurTime_ = levelTime;
        }
        CurTime_ = std::min(CurTime_, AllTime_);
        MaxNum_ = std::max(MaxNum_, static_cast<int>(list.size()));
    } else {
        ReleaseTiles(list);
        list = RandomCreate(false, _ShapeInfo.Datas_);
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

std::vector<LLLBox*> LLLookLogic::LoadBox() {
    std::vector<LLLBox*> tiles;
    if (BOXDATA_KEY.empty()) return tiles;
    const std::string text = PrefsCacheMgr::GetString(BOXDATA_KEY);
    if (text.empty()) return tiles;

    const auto reject = [&](const std::string& why) {
        engine::Log::Warn("LLLookLogic: stored board \"" + BOXDATA_KEY + "\" ignored, " + why);
        ReleaseTiles(tiles);
        return std::vector<LLLBox*>{};
    };
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return reject("it is not JSON");
    const auto target = j.find("target");
    if (target == j.end() || !target->is_array()) return reject("it has no tile list");

    std::set<int> cells;
    std::vector<int> perPicture(AllNum_, 0);
    for (const nlohmann::json& t : *target) {
        int big = 0, img = 0, x = 0, y = 0, bomTime = 0, maxTime = 0;
        if (!t.is_object() || !ReadInt(t, "_BigImgIndex", big) || !ReadInt(t, "_ImgIndex", img) ||
            !ReadInt(t, "X", x) || !ReadInt(t, "Y", y) || !ReadInt(t, "_BomTime", bomTime) ||
            !ReadInt(t, "_maxtime", maxTime))
            return reject("a tile lacks a field");
        const auto cuizi = t.find("isCuizi");
        if (cuizi == t.end() || !cuizi->is_boolean()) return reject("a tile lacks a field");
        // Inside the board proper: the ring around it must stay free for paths.
        if (x < 1 || x > MaxWidth_ || y < 1 || y > MaxHeight_) return reject("a tile lies off the board");
        if (!cells.insert(y * 1000 + x).second) return reject("two tiles share a cell");
        if (img < 0 || img >= AllNum_) return reject("a picture is out of range");
        if (maxTime < 0 || bomTime > maxTime) return reject("a bomb time is out of range");
        if (!tiles.empty() && big != tiles.front()->BigImgIndex_) return reject("it mixes image sets");
        if (std::find(ImgMgr::kSort.begin(), ImgMgr::kSort.end(), big) == ImgMgr::kSort.end())
            return reject("its image set does not exist");
        LLLBox* box = PoolExt::GetLLLBox(big, img, x, y);
        if (!box) return reject("no tile could be made");
        box->_maxtime = maxTime;
        box->BomTime_ = bomTime;
        box->isCuizi = cuizi->get<bool>();
        tiles.push_back(box);
        ++perPicture[static_cast<size_t>(img)];
    }
    if (std::any_of(perPicture.begin(), perPicture.end(), [](int n) { return n % 2 != 0; }))
        return reject("a picture has no partner");
    return tiles;
}

std::vector<LLLBox*> LLLookLogic::RandomCreate(bool /*restar*/, const std::vector<uint8_t>& boxinfo) {
    BigImg_ = ImgMgr::GetRandomImg(false);
    const int a = LinkRandom::Get().Range(0, AllNum_);
    // Odd-numbered tiles go to the front, so the list holds them in reverse, then the even ones.
    std::vector<LLLBox*> front, back;
    int c = 0;
    size_t cell = 0;
    for (int y = 1; y <= MaxHeight_; ++y) {
        for (int x = 1; x <= MaxWidth_; ++x, ++cell) {
            if (cell >= boxinfo.size() || boxinfo[cell] != 0) continue;
            const int img = ((2 * a + c) / SameImgNum_) % AllNum_;
            LLLBox* box = PoolExt::GetLLLBox(BigImg_, img, x, y);
            if (!box) continue;
            (c % 2 != 0 ? front : back).push_back(box);
            ++c;
        }
    }
    std::vector<LLLBox*> list(front.rbegin(), front.rend());
    list.insert(list.end(), back.begin(), back.end());
    return list;
}

void LLLookLogic::Shuffle() {
    engine::Random& rng = LinkRandom::Get();
    sorts_.clear();
    for (const LLLBox* b : Box_)
        sorts_.push_back(ImgSort{b->ImgIndex_, rng.Range(0, 10000), b->MaxTime(), b->BomTime_, b->isCuizi});
    // Equal keys keep list order: any fixed tie-break deals the same odds.
    std::stable_sort(sorts_.begin(), sorts_.end(),
                     [](const ImgSort& l, const ImgSort& r) { return l.Sort_ < r.Sort_; });
    for (size_t i = 0; i < Box_.size(); ++i) {
        LLLBox* b = Box_[i];
        const ImgSort& s = sorts_[i];
        b->ImgIndex_ = s.Index_;
        b->SetMaxTime(s.MaxTime_);
        b->BomTime_ = s.BomTime_;
        b->isCuizi = s.isCuizi;
    }
}

bool LLLookLogic::LinkableByRule() {
    return DrawLine(scratch_);
}

// Every board of two or more tiles has two tiles that can link: the topmost tiles of two columns
// always join over the top ring, and two tiles alone in one column join straight. So the first pair
// of positions that links gets equal pictures, by swapping what one of them carries with a tile of
// the other's picture.
void LLLookLogic::MakeLinkable() {
    FindBox_.assign(Box_.begin(), Box_.end());
    AStar_.PrepareBoard(FindBox_, MaxWidth_, MaxHeight_);
    for (size_t i = 0; i < Box_.size(); ++i) {
        for (size_t j = i + 1; j < Box_.size(); ++j) {
            if (!AStar_.RuleSearch(Box_[i], Box_[j], scratch_)) continue;
            for (size_t k = 0; k < Box_.size(); ++k) {
                if (k == i || k == j || Box_[k]->ImgIndex_ != Box_[i]->ImgIndex_) continue;
                LLLBox& to = *Box_[j];
                LLLBox& from = *Box_[k];
                std::swap(to.ImgIndex_, from.ImgIndex_);
                std::swap(to._maxtime, from._maxtime);
                std::swap(to.BomTime_, from.BomTime_);
                std::swap(to.isCuizi, from.isCuizi);
                engine::Log::Warn("LLLookLogic: level " + std::to_string(lv_) +
                                  " found no linkable pair in " + std::to_string(maxShuffles) +
                                  " shuffles; dealt one on purpose");
                return;
            }
        }
    }
    engine::Log::Error("LLLookLogic: level " + std::to_string(lv_) +
                       " has no two tiles that could ever link");
}

void LLLookLogic::RandomPos(bool isJumpRandom, bool refash) {
    if (!isJumpRandom && !isGuide) {
        if (Box_.empty()) return;
        LinkRandom::Get().Seed(static_cast<uint32_t>(Vex::Time::TimeMgr::MsTime));
        bool linked = false;
        for (int attempt = 0; attempt < std::max(maxShuffles, 1) && !linked; ++attempt) {
            Shuffle();
            // The level's bombs and hammers are placed once; later attempts shuffle them along.
            if (!refash && attempt == 0) {
                RandomBom(BomNum_);
                RandomCuizi(CuiziNum_);
            }
            linked = LinkableByRule();
        }
        if (!linked) MakeLinkable();
        SaveBox(false);
    }
    RestartDraw(refash);
}

void LLLookLogic::RandomBom(int num) {
    // The last tile of the list is never drawn.
    const int drawable = std::max(static_cast<int>(Box_.size()) - 1, Box_.empty() ? 0 : 1);
    engine::Random& rng = LinkRandom::Get();
    for (int k = 0; k < num; ++k) {
        const auto first = Box_.begin();
        if (std::none_of(first, first + drawable, [](const LLLBox* b) { return b->_maxtime == 0; })) {
            engine::Log::Warn("LLLookLogic: level " + std::to_string(lv_) + " has no tile left for bomb " +
                              std::to_string(k + 1) + " of " + std::to_string(num));
            return;
        }
        LLLBox* b;
        do b = Box_[static_cast<size_t>(rng.Range(0, drawable))];
        while (b->_maxtime != 0);
        b->SetMaxTime(kBombTime);
    }
}

void LLLookLogic::RandomCuizi(int num) {
    const int drawable = std::max(static_cast<int>(Box_.size()) - 1, Box_.empty() ? 0 : 1);
    engine::Random& rng = LinkRandom::Get();
    for (int k = 0; k < num; ++k) {
        const auto first = Box_.begin();
        if (std::none_of(first, first + drawable, [](const LLLBox* b) { return !b->isCuizi; })) {
            engine::Log::Warn("LLLookLogic: level " + std::to_string(lv_) + " has no tile left for hammer " +
                              std::to_string(k + 1) + " of " + std::to_string(num));
            return;
        }
        LLLBox* b;
        do b = Box_[static_cast<size_t>(rng.Range(0, drawable))];
        while (b->isCuizi);
        b->isCuizi = true;
    }
}

bool LLLookLogic::FirstLinkable(LLLBox*& a, LLLBox*& b, std::vector<Point>& points) {
    // One grid for all pairs; each answer is the one GetLinePoint would give.
    FindBox_.assign(Box_.begin(), Box_.end());
    AStar_.PrepareBoard(FindBox_, MaxWidth_, MaxHeight_);
    const size_t n = Box_.size();
    for (size_t i = 0; i < n; ++i) {
        const int img = Box_[i]->ImgIndex_;
        for (size_t j = i + 1; j < n; ++j)
            if (Box_[j]->ImgIndex_ == img && AStar_.RuleSearch(Box_[i], Box_[j], points)) {
                a = Box_[i];
                b = Box_[j];
                return true;
            }
    }
    points.clear();
    a = b = nullptr;
    return false;
}

bool LLLookLogic::DrawLine(std::vector<Point>& points) {
    LLLBox *a, *b;
    return FirstLinkable(a, b, points);
}

bool LLLookLogic::GetLinePoint(LLLBox* boxA, LLLBox* boxB, std::vector<Point>& points, bool isAstar) {
    FindBox_.assign(Box_.begin(), Box_.end());
    return AStar_.FindPath(FindBox_, boxA, boxB, MaxWidth_, MaxHeight_, points, isAstar);
}

std::string LLLookLogic::BoardJson() const {
    std::string s;
    s.reserve(16 + Box_.size() * 100);
    s += "{\"target\":[";
    for (size_t i = 0; i < Box_.size(); ++i) {
        const LLLBox& b = *Box_[i];
        if (i) s += ',';
        s += "{\"_BigImgIndex\":" + std::to_string(b.BigImgIndex_);
        s += ",\"_ImgIndex\":" + std::to_string(b.ImgIndex_);
        s += ",\"X\":" + std::to_string(b.X);
        s += ",\"Y\":" + std::to_string(b.Y);
        s += ",\"_BomTime\":" + std::to_string(b.BomTime_);
        s += ",\"_maxtime\":" + std::to_string(b._maxtime);
        s += b.isCuizi ? ",\"isCuizi\":true}" : ",\"isCuizi\":false}";
    }
    s += "]}";
    return s;
}

void LLLookLogic::SaveBox(bool isOver) {
    if (isGuide || BOXDATA_KEY.empty()) return;
    if (isOver) DropBoard();
    PrefsCacheMgr::SetString(BOXDATA_KEY, BoardJson());
    PrefsCacheMgr::SetInt(STAR_NUM_KEY, StarNum());
    PrefsCacheMgr::SetInt(MAX_NUM, MaxNum_);
    SaveTime();
}

void LLLookLogic::SaveTime() {
    if (BOX_MAXTIME_KEY.empty()) return;
    PrefsCacheMgr::SetInt(BOX_MAXTIME_KEY, AllTime_);
    PrefsCacheMgr::SetInt(BOX_CUR_TIME_KEY, CurTime_);
}

void LLLookLogic::RestartDraw(bool refash) {
    // A drawn board starts without a hint, idle time or stale bomb displays.
    idle_ = kIdleTime;
    isTiping_ = false;
    tipA_ = tipB_ = nullptr;
    RebuildBomDatas();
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

// ---- the rules of a level in play ----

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

void LLLookLogic::ResetPlay() {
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

void LLLookLogic::AddStarNum(int n) {
    const long long sum = static_cast<long long>(Star_) + n;
    SetStarNum(static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX)));
}

bool LLLookLogic::IsLowTime() const {
    return CurTime_ > 0 && AllTime_ > 0 && static_cast<float>(CurTime_) / static_cast<float>(AllTime_) < 0.2f;
}

void LLLookLogic::TouchBox() {
    idle_ = kIdleTime;
    // An ended level waits for its continue or result: a stray tap must not restart its clock.
    if (Status_ != LLKStatus::End) Status_ = LLKStatus::Start;
}

void LLLookLogic::Stop() {
    if (Status_ != LLKStatus::End) Status_ = LLKStatus::Pause;
}

void LLLookLogic::Update(int tick) {
    tick = std::max(tick, 0);
    if (Wnd_) Wnd_->YinDaoUpdate(tick);
    if (isGuide) return;
    if (Wnd_) Wnd_->PlayStar();
    if (winPhase_ != 0) {
        AdvanceWin(tick);
        return;
    }
    if (moveCheck_ >= 0) {
        moveCheck_ -= tick;
        if (moveCheck_ <= 0) {
            moveCheck_ = -1;
            CanAutoRandomPos();
        }
    }
    const bool runs = Status_ == LLKStatus::Start || (Status_ != LLKStatus::End && lv_ <= TIP_LV);
    if (!runs) return;
    const bool boming = TickBar(tick);
    if (lv_ >= 3) CurTime_ = std::max(CurTime_ - tick, 0);
    if (!Box_.empty() && (CurTime_ <= 0 || boming)) {
        Lose(boming);
        return;
    }
    if (Box_.empty()) Win();
}

bool LLLookLogic::TickBar(int tick) {
    if (Wnd_) Wnd_->UpdateBar(CurTime_, AllTime_);
    if (std::abs(static_cast<long long>(CurTime_) - savedTime_) > 1000) {
        SaveTime();
        savedTime_ = CurTime_;
    }
    idle_ -= tick;
    if (idle_ < 0) {
        idle_ = kIdleTime;
        const bool autoTip = lv_ <= TIP_LV;
        if (Wnd_) Wnd_->OnIdle(autoTip);
        if (autoTip) OnTip(true);
    }
    bool boming = false;
    for (size_t i = 0; i < bomDatas_.size(); ++i) {
        BomMark& m = bomDatas_[i];
        LLLBox& t = *m.tile;
        t.BomTime_ =
            static_cast<int>(std::max<long long>(static_cast<long long>(t.BomTime_) - tick, INT_MIN));
        const int s = t.BomTime_ / 1000;
        if (t.BomTime_ < 0)
            boming = true;
        else if (s <= 9 && s != m.Djs_)
            m.Djs_ = s;
        if (Wnd_) Wnd_->UpdateBom(t, m.Djs_, t._maxtime, t.BomTime_);
    }
    return boming;
}

void LLLookLogic::RebuildBomDatas() {
    bomDatas_.clear();
    for (LLLBox* t : Box_)
        if (t->_maxtime > 0 && t->BomTime_ > 0) bomDatas_.push_back(BomMark{t, -1});
}

std::function<void(bool)> LLLookLogic::Answer(bool boming) {
    const unsigned session = session_;
    return [this, session, boming](bool isOver) {
        if (session != session_) return;  // the level has been left since
        if (boming)
            BomContinue(isOver);
        else
            AddTime(isOver);
    };
}

void LLLookLogic::Lose(bool boming) {
    // Ended before the offer opens, so that an offer answered at once finds the level ended.
    Status_ = LLKStatus::End;
    lastBoming_ = boming;
    engine::Log::Info("LLLookLogic: level " + std::to_string(lv_) +
                      (boming ? " lost: a bomb went off" : " lost: the time ran out"));
    int bornCount = 1;
    if (!boming) bornCount = ++BronCount_;
    if (!Outcome_) {
        engine::Log::Warn("LLLookLogic: no continue offer is attached; the level stays ended");
        return;
    }
    Outcome_->ShowContinue(boming, AllTime_, Answer(boming), bornCount);
}

void LLLookLogic::BomContinue(bool isOver) {
    if (Status_ != LLKStatus::End || winPhase_ != 0) return;
    if (!isOver) {
        SetDestroyBom();
        Status_ = LLKStatus::Start;
        return;
    }
    engine::Log::Info("LLLookLogic: level " + std::to_string(lv_) + " given up after a bomb");
    if (Outcome_) Outcome_->ShowResult(false, 0, 0, 0, Answer(true), 1);
}

void LLLookLogic::AddTime(bool isOver) {
    if (Status_ != LLKStatus::End || winPhase_ != 0) return;
    if (!isOver) {
        Status_ = LLKStatus::Start;
        CurTime_ = AllTime_ / 2;
        return;
    }
    engine::Log::Info("LLLookLogic: level " + std::to_string(lv_) + " given up after the time ran out");
    if (Outcome_) Outcome_->ShowResult(false, 0, 0, 0, Answer(false), BronCount_);
}

void LLLookLogic::SetDestroyBom() {
    for (size_t i = 0; i < bomDatas_.size(); ++i) TaskStep(LLKTask::CLEAR_BOM);
    bomDatas_.clear();
    if (Wnd_) Wnd_->SetDestroyBom();
}

void LLLookLogic::Win() {
    Status_ = LLKStatus::End;
    winPhase_ = 1;
    winMs_ = 0;
    moveCheck_ = -1;
    engine::Log::Info("LLLookLogic: level " + std::to_string(lv_) + " cleared");
    if (Wnd_) Wnd_->CanTouch(false);
}

void LLLookLogic::AdvanceWin(int tick) {
    if (winPhase_ >= 3) return;
    winMs_ += tick;
    if (winPhase_ == 1 && winMs_ >= kLevelUpDelay) {
        winPhase_ = 2;
        AddStarNum(CurTime_ / 1000);
        if (Wnd_) Wnd_->ShowLevelUp(CurTime_);
        if (onLeaderboard) onLeaderboard(ImgMgr::MaxLv());
    }
    if (winPhase_ == 2 && winMs_ >= kResultDelay) {
        winPhase_ = 3;
        if (Wnd_) Wnd_->CanTouch(true);
        const int bornCount = ++BronCount_;
        MyData::OverGame(StarLv_, lv_);
        SaveBox(true);
        engine::Log::Info("LLLookLogic: level " + std::to_string(lv_) + " won with " + std::to_string(Star_) +
                          " points, " + std::to_string(StarLv_) + " stars");
        if (Outcome_)
            Outcome_->ShowResult(true, MaxNum_, CurTime_ / 1000, StarLv_, Answer(lastBoming_), bornCount);
        else
            engine::Log::Warn("LLLookLogic: no result window is attached");
    }
}

bool LLLookLogic::OnBoard(const LLLBox* t) const {
    return t && std::find(Box_.begin(), Box_.end(), t) != Box_.end();
}

void LLLookLogic::TakeOff(LLLBox* t) {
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

void LLLookLogic::ReleaseGone(const std::vector<LLLBox*>& tiles) {
    for (LLLBox* t : tiles) PoolsMgr::Reset(t);
}

bool LLLookLogic::CanLLL(LLLBox* boxA, LLLBox* boxB, std::vector<Point>& points, bool isAstar,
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
    AddStarNum(static_cast<int>(points.size()));
    SaveBox(false);
    if (ViewOwnsTiles())
        Wnd_->OnLinked(boxA, boxB, points);
    else
        ReleaseGone({boxA, boxB});
    return true;
}

bool LLLookLogic::SelectPair(LLLBox* a, LLLBox* b) {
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
            SaveBox(false);
            // No slide after a hammer, but the board may be left without a move.
            ScheduleMoveCheck(500);
        }
        return true;
    }
    // Levels 1 and 2 show the route such a pair would need.
    if (lv_ <= 2) CanLLL(a, b, path_, true, false);
    if (Wnd_) Wnd_->OnLinkRefused(a, b, path_);
    return false;
}

bool LLLookLogic::GuideLink(LLLBox* a, LLLBox* b) {
    if (!isGuide || Step_ < 1 || Step_ > 3) return false;
    // The third board shows a route the rule refuses.
    const bool lastBoard = Step_ == 3;
    if (!CanLLL(a, b, path_, lastBoard, true)) return false;
    if (lastBoard) Step_ = 4;
    return true;
}

void LLLookLogic::SkipGuide() {
    Step_ = std::max(Step_, 4);
}

void LLLookLogic::OnAction() {
    const bool moved = Action_.Change(lv_, Box_, MaxWidth_, MaxHeight_);
    // The slid board is the one to resume.
    if (moved) SaveBox(false);
    MoveXY(moved);
    ScheduleMoveCheck(moved ? 700 : 500);
}

void LLLookLogic::ScheduleMoveCheck(int ms) {
    if (!isGuide) moveCheck_ = ms;
}

bool LLLookLogic::CanAutoRandomPos() {
    if (isGuide || Box_.empty()) return false;
    if (DrawLine(scratch_)) return false;
    if (Wnd_) Wnd_->ClearSelect();
    ResetLineTip();
    RandomPos(false, true);
    return true;
}

void LLLookLogic::Fire(std::vector<Shot> shots) {
    ResetLineTip();
    engine::Random& rng = LinkRandom::Get();
    const unsigned session = session_;
    for (size_t k = 0; k < shots.size() && !Box_.empty() && session == session_; ++k) {
        const Shot shot = shots[k];
        const int img = Box_[static_cast<size_t>(rng.Range(0, static_cast<int>(Box_.size())))]->ImgIndex_;
        std::vector<LLLBox*> gone;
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

void LLLookLogic::Bom(bool isCuizi, Point from) {
    if (Status_ != LLKStatus::End) Status_ = LLKStatus::Start;
    if (Box_.empty()) return;
    const unsigned session = session_;
    Fire({Shot{from, 0, isCuizi}});
    if (session != session_) return;
    SaveBox(false);
    // Nothing slides, but the board may be left without a move.
    ScheduleMoveCheck(500);
}

void LLLookLogic::ResetLineTip() {
    isTiping_ = false;
    tipA_ = tipB_ = nullptr;
    if (Wnd_) Wnd_->ResetLineTip();
}

int LLLookLogic::PickOtherImgSet() {
    int set = ImgMgr::GetRandomImg(true);
    if (std::none_of(ImgMgr::RandomRange_.begin(), ImgMgr::RandomRange_.end(),
                     [this](int s) { return s != BigImg_; }))
        return set != BigImg_ ? set : -1;
    for (int attempt = 0; set == BigImg_ && attempt < 64; ++attempt) set = ImgMgr::GetRandomImg(true);
    if (set != BigImg_) return set;
    for (int s : ImgMgr::RandomRange_)
        if (s != BigImg_) return s;
    return -1;
}

bool LLLookLogic::ChangeImg() {
    const int set = PickOtherImgSet();
    if (set < 0) {
        engine::Log::Warn("LLLookLogic: no other image set is open; the pictures stay");
        return false;
    }
    ApplyImgSet(set);
    return true;
}

void LLLookLogic::ApplyImgSet(int set) {
    BigImg_ = set;
    for (LLLBox* t : Box_) t->BigImgIndex_ = set;
    RandomPos(true, true);
    // Stored now: the player paid for the new set.
    SaveBox(false);
}

void LLLookLogic::TaskStep(LLKTask t) {
    if (onTaskStep) onTaskStep(static_cast<int>(t));
}

int LLLookLogic::PropPrice(LLKProp prop) {
    return prop == LLKProp::ChangeImg ? MyData::ImgPropPrice : MyData::PropPrice;
}

LLKPropLabel LLLookLogic::PropLabel(LLKProp prop) {
    int held = 0;
    switch (prop) {
        case LLKProp::Refash:
            held = MyData::Refash_Num;
            break;
        case LLKProp::Bom:
            held = MyData::Bom_Num;
            break;
        case LLKProp::Tip:
            held = MyData::Tip_Num;
            break;
        case LLKProp::ChangeImg:
            held = MyData::Img_Num;
            break;
    }
    if (held > 0) return {"x" + std::to_string(held), 1};
    return {std::to_string(PropPrice(prop)), 0};
}

void LLLookLogic::Used(LLKProp prop, bool shown) {
    if (Wnd_) Wnd_->OnPropUsed(prop, shown);
    if (!shown) return;
    static constexpr struct {
        LLKTask task;
        const char* desc;
    } kUse[] = {{LLKTask::USE_REFASH, "刷新道具"},
                {LLKTask::USE_BOM, "炸弹道具"},
                {LLKTask::USE_TIP, "提示道具"},
                {LLKTask::USE_PASS, "换图片"}};
    const auto& use = kUse[static_cast<size_t>(prop)];
    TaskStep(use.task);
    if (onAnalytics) onAnalytics("USE", std::string(use.desc) + LLKTaskName(use.task));
}

void LLLookLogic::Refused(LLKProp prop, bool tell) {
    if (tell && Wnd_) Wnd_->OnPropRefused(prop);
}

LLKPropResult LLLookLogic::OnRefash() {
    if (Box_.empty() || isGuide) return LLKPropResult::Skipped;
    if (!MyData::Refash()) {
        Refused(LLKProp::Refash, true);
        return LLKPropResult::Refused;
    }
    if (Wnd_) Wnd_->ClearSelect();
    ResetLineTip();
    RandomPos(false, true);
    Used(LLKProp::Refash, true);
    return LLKPropResult::Used;
}

LLKPropResult LLLookLogic::OnBom() {
    if (Box_.empty() || isGuide) return LLKPropResult::Skipped;
    if (!MyData::Bom()) {
        Refused(LLKProp::Bom, true);
        return LLKPropResult::Refused;
    }
    ResetLineTip();
    Bom(false, Point(0, 0));
    Used(LLKProp::Bom, true);
    return LLKPropResult::Used;
}

LLKPropResult LLLookLogic::OnTip(bool isAutoTip) {
    if (isTiping_ || Box_.empty() || isGuide) return LLKPropResult::Skipped;
    if (lv_ >= 3 && !MyData::OnTip()) {
        Refused(LLKProp::Tip, !isAutoTip);
        return LLKPropResult::Refused;
    }
    LLLBox *a, *b;
    if (!FirstLinkable(a, b, path_)) {
        if (lv_ < 3) return LLKPropResult::Skipped;
        Used(LLKProp::Tip, false);
        return LLKPropResult::Wasted;
    }
    tipA_ = a;
    tipB_ = b;
    isTiping_ = true;
    if (Wnd_) Wnd_->ShowTip(a, b, path_);
    Used(LLKProp::Tip, true);
    return LLKPropResult::Used;
}

LLKPropResult LLLookLogic::OnChangeImg() {
    if (Box_.empty() || isGuide) return LLKPropResult::Skipped;
    // Looked for before paying: with one open set there is nothing to change to.
    const int set = PickOtherImgSet();
    if (set < 0) {
        engine::Log::Warn("LLLookLogic: no other image set is open; nothing to change to");
        return LLKPropResult::Skipped;
    }
    if (!MyData::ChangeImg()) {
        Refused(LLKProp::ChangeImg, true);
        return LLKPropResult::Refused;
    }
    ApplyImgSet(set);
    Used(LLKProp::ChangeImg, true);
    return LLKPropResult::Used;
}

}  // namespace pebblix
