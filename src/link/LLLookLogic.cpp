#include "link/LLLookLogic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <set>

#include <nlohmann/json.hpp>

#include "core/PoolsMgr.h"
#include "core/TimeMgr.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "link/ILLLookView.h"
#include "link/ImgMgr.h"
#include "link/LLLBox.h"
#include "link/LevelData.h"
#include "link/LinkRandom.h"
#include "link/PoolExt.h"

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

int LLLookLogic::StarLv(int value) {
    if (value >= StarScore_[2])
        StarLv_ = 3;
    else if (value >= StarScore_[1])
        StarLv_ = 2;
    else if (value >= StarScore_[0])
        StarLv_ = 1;
    else
        StarLv_ = 0;
    return StarLv_;
}

void LLLookLogic::ReleaseTiles(std::vector<LLLBox*>& tiles) {
    for (LLLBox* t : tiles) PoolsMgr::Reset(t);
    tiles.clear();
}

// The board is being replaced: the window gives back the tiles it shows when it redraws; tiles
// never drawn go back here.
void LLLookLogic::DropBoard() {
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

bool LLLookLogic::DrawLine(std::vector<Point>& points) {
    // One grid for all pairs; each answer is the one GetLinePoint would give.
    FindBox_.assign(Box_.begin(), Box_.end());
    AStar_.PrepareBoard(FindBox_, MaxWidth_, MaxHeight_);
    const size_t n = Box_.size();
    for (size_t i = 0; i < n; ++i) {
        const int img = Box_[i]->ImgIndex_;
        for (size_t j = i + 1; j < n; ++j)
            if (Box_[j]->ImgIndex_ == img && AStar_.RuleSearch(Box_[i], Box_[j], points)) return true;
    }
    points.clear();
    return false;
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
