/*
 * Deals, shuffles, searches and stores the tiles of one level. LoadBox and RandomCreate only
 * return tile lists; the shuffles, searches and BoardJson work on Box_, so the list has to be
 * placed there first. A shuffle leaves the tiles where they are and moves pictures, bombs and
 * hammers between them, repeating until AStar_ finds an equal pair that links. SetKeys has to run
 * before anything is stored or read, because the keys start out empty.
 */
#include "link/board/LLKBoard.h"

#include <algorithm>
#include <climits>
#include <set>

#include <nlohmann/json.hpp>

#include "core/PoolsMgr.h"
#include "core/TimeMgr.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "link/LinkRandom.h"
#include "link/board/LLLBox.h"
#include "link/board/PoolExt.h"
#include "link/catalogue/ImgMgr.h"

namespace pebblix {

namespace {

// Reads into a wide type first, so 3000000000 is refused instead of being squeezed into an int.
// Fractions and strings are refused too, and `out` is written only on success.
bool ReadInt(const nlohmann::json& tile, const char* key, int& out) {
    auto it = tile.find(key);
    if (it == tile.end() || !it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Level 12 gives "BoxData12", "StarNum12" and so on. Boards already stored are found only under
// these exact names, so changing a prefix loses them.
void LLKBoard::SetKeys(int lv) {
    const std::string text = std::to_string(lv);
    BOXDATA_KEY = "BoxData" + text;
    STAR_NUM_KEY = "StarNum" + text;
    MAX_NUM = "MAX_NUM" + text;
    BOX_CUR_TIME_KEY = "BoxCurTime" + text;
    BOX_MAXTIME_KEY = "BoxMaxTime" + text;
}

LLKBoard::Stored LLKBoard::ReadStored() const {
    return Stored{PrefsCacheMgr::GetInt(BOX_MAXTIME_KEY, 0), PrefsCacheMgr::GetInt(BOX_CUR_TIME_KEY, 0),
                  PrefsCacheMgr::GetInt(STAR_NUM_KEY, 0), PrefsCacheMgr::GetInt(MAX_NUM, 0)};
}

void LLKBoard::StoreBoard(int score) {
    PrefsCacheMgr::SetString(BOXDATA_KEY, BoardJson());
    PrefsCacheMgr::SetInt(STAR_NUM_KEY, score);
    PrefsCacheMgr::SetInt(MAX_NUM, MaxNum_);
}

void LLKBoard::StoreClock(int allTime, int curTime) {
    // An empty key means SetKeys has not run, so there is no level to file the clock under.
    if (BOX_MAXTIME_KEY.empty()) return;
    PrefsCacheMgr::SetInt(BOX_MAXTIME_KEY, allTime);
    PrefsCacheMgr::SetInt(BOX_CUR_TIME_KEY, curTime);
}

void LLKBoard::ReleaseTiles(std::vector<LLLBox*>& tiles) {
    for (LLLBox* t : tiles) PoolsMgr::Reset(t);
    tiles.clear();
}

// All or nothing: a single bad tile drops the whole board. Box_ and BigImg_ are left alone, so
// taking over the result is up to the caller.
std::vector<LLLBox*> LLKBoard::LoadBox() {
    std::vector<LLLBox*> tiles;
    if (BOXDATA_KEY.empty()) return tiles;
    const std::string text = PrefsCacheMgr::GetString(BOXDATA_KEY);
    if (text.empty()) return tiles;

    // Tiles made before the fault are already out of the pool, so every refusal inside the loop or
    // after it has to go through here to hand them back.
    const auto reject = [&](const std::string& why) {
        engine::Log::Warn("LLLookLogic: stored board \"" + BOXDATA_KEY + "\" ignored, " + why);
        ReleaseTiles(tiles);
        return std::vector<LLLBox*>{};
    };
    // The last argument turns exceptions off; broken text comes back as a discarded value, which
    // the next line tests.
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
        // The width fits in a uint8_t, so x stays below 1000 and each cell gets its own number: x
        // 3, y 2 gives 2003, while x 2, y 3 gives 3002.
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
    // Tiles leave in equal pairs, so a picture with an odd count could never be cleared.
    if (std::any_of(perPicture.begin(), perPicture.end(), [](int n) { return n % 2 != 0; }))
        return reject("a picture has no partner");
    return tiles;
}

// Walks the cells row by row, in step with `boxinfo`; cells past its end get no tile. Pictures
// come out in full groups only when the number of tiles is a multiple of SameImgNum_.
std::vector<LLLBox*> LLKBoard::RandomCreate(bool /*restar*/, const std::vector<uint8_t>& boxinfo) {
    BigImg_ = ImgMgr::GetRandomImg(false);
    const int a = LinkRandom::Get().Range(0, AllNum_);
    // Odd-numbered tiles go to the front, so the list holds them in reverse, then the even ones.
    std::vector<LLLBox*> front, back;
    int c = 0;
    size_t cell = 0;
    for (int y = 1; y <= MaxHeight_; ++y) {
        for (int x = 1; x <= MaxWidth_; ++x, ++cell) {
            if (cell >= boxinfo.size() || boxinfo[cell] != 0) continue;
            // Neighbours in the count share a picture. With a = 3, SameImgNum_ = 2 and AllNum_ =
            // 21, tiles 0 and 1 get 6 / 2 = 3 and 7 / 2 = 3, tiles 2 and 3 get 4, and tile 42
            // wraps round to 24 % 21 = 3.
            const int img = ((2 * a + c) / SameImgNum_) % AllNum_;
            LLLBox* box = PoolExt::GetLLLBox(BigImg_, img, x, y);
            if (!box) continue;
            (c % 2 != 0 ? front : back).push_back(box);
            // Counted only when a tile was made, so a skipped cell does not split a pair.
            ++c;
        }
    }
    // Six tiles end up in the order 5, 3, 1, 0, 2, 4.
    std::vector<LLLBox*> list(front.rbegin(), front.rend());
    list.insert(list.end(), back.begin(), back.end());
    return list;
}

// Takes a record of every tile before writing to any, so no picture is overwritten before it is
// read. Keys 70, 20, 50 hand the first tile what the second carried, the second what the third
// carried, and the third what the first carried.
void LLKBoard::Shuffle() {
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

bool LLKBoard::LinkableByRule() {
    return DrawLine(scratch_);
}

// Every board of two or more tiles has two tiles that can link: the topmost tiles of two columns
// always join over the top ring, and two tiles alone in one column join straight. So the first pair
// of positions that links gets equal pictures, by swapping what one of them carries with a tile of
// the other's picture.
void LLKBoard::MakeLinkable() {
    FindBox_.assign(Box_.begin(), Box_.end());
    AStar_.PrepareBoard(FindBox_, MaxWidth_, MaxHeight_);
    for (size_t i = 0; i < Box_.size(); ++i) {
        for (size_t j = i + 1; j < Box_.size(); ++j) {
            // Pictures play no part in this search, only positions. The swap below moves no tile,
            // so the path found here still holds after it.
            if (!AStar_.RuleSearch(Box_[i], Box_[j], scratch_)) continue;
            // Looks for a third tile with the picture of tile i. If there is none, the search goes
            // on with the next pair of positions.
            for (size_t k = 0; k < Box_.size(); ++k) {
                if (k == i || k == j || Box_[k]->ImgIndex_ != Box_[i]->ImgIndex_) continue;
                LLLBox& to = *Box_[j];
                LLLBox& from = *Box_[k];
                // Everything a tile carries is exchanged, so the numbers of each picture, of bombs
                // and of hammers stay as dealt.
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

void LLKBoard::ShuffleLinkable(bool refash) {
    // Reseeds the shared generator, so whatever draws from LinkRandom later follows this seed as
    // well. The same MsTime and the same list give the same deal.
    LinkRandom::Get().Seed(static_cast<uint32_t>(Vex::Time::TimeMgr::MsTime));
    bool linked = false;
    // At least one pass runs even when maxShuffles is 0 or less; without it the bombs and hammers
    // would never be placed.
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
}

// A tile with _maxtime 0 carries no bomb. Five tiles give a drawable range of 4, a single tile
// still gives 1, and an empty board gives 0.
void LLKBoard::RandomBom(int num) {
    // The last tile of the list is never drawn.
    const int drawable = std::max(static_cast<int>(Box_.size()) - 1, Box_.empty() ? 0 : 1);
    engine::Random& rng = LinkRandom::Get();
    for (int k = 0; k < num; ++k) {
        const auto first = Box_.begin();
        // The redraw loop below ends only if some drawable tile is still without a bomb. An empty
        // board also stops here, before a draw from an empty range.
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

// Same draw as RandomBom but with its own mark, so one tile can carry both a bomb and a hammer.
void LLKBoard::RandomCuizi(int num) {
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

// Pictures are compared before the path is searched, which spares a search for every unequal pair.
// Both exits write a and b, so callers may pass them uninitialised.
bool LLKBoard::FirstLinkable(LLLBox*& a, LLLBox*& b, std::vector<Point>& points) {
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
    // When no two pictures matched, no search ran and `points` would still hold the caller's old
    // path.
    points.clear();
    a = b = nullptr;
    return false;
}

bool LLKBoard::DrawLine(std::vector<Point>& points) {
    LLLBox *a, *b;
    return FirstLinkable(a, b, points);
}

// Does not compare pictures. It lays out the grid afresh without recounting the tiles per cell, so
// RuleSearch needs a new PrepareBoard after this.
bool LLKBoard::GetLinePoint(LLLBox* boxA, LLLBox* boxB, std::vector<Point>& points, bool isAstar) {
    FindBox_.assign(Box_.begin(), Box_.end());
    return AStar_.FindPath(FindBox_, boxA, boxB, MaxWidth_, MaxHeight_, points, isAstar);
}

// The field names must match those LoadBox asks for. Values are only numbers and booleans, so
// nothing needs escaping. An empty board gives an empty list, which LoadBox accepts without a
// warning.
std::string LLKBoard::BoardJson() const {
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

// Compares addresses only and never reads through `t`, so it can be asked about a tile that has
// already left the board.
bool LLKBoard::OnBoard(const LLLBox* t) const {
    return t && std::find(Box_.begin(), Box_.end(), t) != Box_.end();
}

int LLKBoard::PickOtherImgSet() {
    int set = ImgMgr::GetRandomImg(true);
    // With no other set in the range, redrawing would be pointless, so the one draw decides.
    if (std::none_of(ImgMgr::RandomRange_.begin(), ImgMgr::RandomRange_.end(),
                     [this](int s) { return s != BigImg_; }))
        return set != BigImg_ ? set : -1;
    // Redrawing keeps the choice random; the limit of 64 stops a long run of repeats, after which
    // the first other set in the range is taken.
    for (int attempt = 0; set == BigImg_ && attempt < 64; ++attempt) set = ImgMgr::GetRandomImg(true);
    if (set != BigImg_) return set;
    for (int s : ImgMgr::RandomRange_)
        if (s != BigImg_) return s;
    return -1;
}

// Tiles may change cells here, so a grid prepared earlier no longer matches the board.
bool LLKBoard::Slide() {
    return Action_.Change(lv_, Box_, MaxWidth_, MaxHeight_);
}

}  // namespace pebblix
