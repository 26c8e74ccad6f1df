/*
 * Decides which tile sets and backgrounds are open, what they cost and which set a new board
 * shows. Star thresholds, bought flags and switched-on flags sit in parallel arrays indexed by
 * slot, and Sort turns a slot into a set id. Open overlays the stored flags on the built-in ones,
 * and Save writes them back. The highest level and the chosen background are stored separately, as
 * soon as their setters run.
 */
#include "link/catalogue/ImgMgr.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/TestSeams.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/Serialization.h"
#include "data/TaskMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/run_scope.h"
#include "link/LinkRandom.h"
#include "link/catalogue/LevelMgr.h"

namespace pebblix {

namespace {

constexpr const char* kMaxLvKey = "LLKMaxNum";
constexpr const char* kSelectBgKey = "_SelectBg";
constexpr const char* kLvStatusKey = "LvStatus";
constexpr const char* kBgStatusKey = "BgStatus";
constexpr const char* kLvCloseKey = "LvClose";

// A bad index is logged and read as 0, which a caller cannot tell from a stored 0.
template <size_t N>
int Read(const std::array<int, N>& a, int index, const char* what) {
    if (index < 0 || index >= static_cast<int>(N)) {
        engine::Log::Error(std::string("ImgMgr: ") + what + " index " + std::to_string(index) +
                           " out of range");
        return 0;
    }
    return a[static_cast<size_t>(index)];
}

template <size_t N>
bool Write(std::array<int, N>& a, int index, int value, const char* what) {
    if (index < 0 || index >= static_cast<int>(N)) {
        engine::Log::Error(std::string("ImgMgr: ") + what + " index " + std::to_string(index) +
                           " out of range");
        return false;
    }
    a[static_cast<size_t>(index)] = value;
    return true;
}

// Stored values replace the flags position by position. A list of 30 for 35 slots changes the
// first 30, and surplus entries are ignored.
template <size_t N>
void LoadFlags(std::array<int, N>& a, const char* key) {
    const std::string text = PrefsCacheMgr::GetString(key);
    if (text.empty()) return;
    const auto stored = Serialization<int>::FromJson(text, key);
    if (!stored) return;  // logged; the built-in flags stay
    const std::vector<int>& v = stored->ToList();
    if (v.size() != N)
        engine::Log::Warn(std::string("ImgMgr: \"") + key + "\" holds " + std::to_string(v.size()) +
                          " flags instead of " + std::to_string(N) + "; the rest keep their defaults");
    for (size_t i = 0; i < N && i < v.size(); ++i) a[i] = v[i];
}

template <size_t N>
void SaveFlags(const std::array<int, N>& a, const char* key) {
    PrefsCacheMgr::SetString(key, Serialization<int>(std::vector<int>(a.begin(), a.end())).ToJson());
}

}  // namespace

// Works on memory only: maxLv_ is assigned directly, because SetMaxLv would also overwrite the
// stored level.
void ImgMgr::ResetCatalogue() {
    Sort = kSort;
    Lvs = kLvs;
    LvStatus = kLvStatus;
    LvClose = kLvClose;
    BgIndex_ = kBgIndex;
    BgLvs_ = kBgLvs;
    BgLvsCoin_ = kBgLvsCoin;
    BgStatus_ = kBgStatus;
    SelectBg_ = 0;
    maxLv_ = 1;
    _cLv = 1;
    RandomRange_.clear();
}

int ImgMgr::StarSum() {
    const auto& seam = TestSeams::Get().starSum;
    return seam ? seam() : MyData::GetSumStar();
}

void ImgMgr::SetMaxLv(int v) {
    maxLv_ = v;
    PrefsCacheMgr::SetInt(kMaxLvKey, v);
}

void ImgMgr::SetCurLv(int v) {
    _cLv = v;
    if (_cLv > maxLv_) SetMaxLv(_cLv);
}

// A repaired level is written back through SetMaxLv, while a repaired background is corrected in
// memory only. The level table should be loaded before this runs; without it the upper limit is
// just 65535.
void ImgMgr::InitMaxLv() {
    maxLv_ = PrefsCacheMgr::GetInt(kMaxLvKey, 1);
    // Level ids are 16-bit in the saved star map; the catalogue may be smaller still.
    const int top = LevelMgr::inst() && LevelMgr::inst()->Max() > 0 ? LevelMgr::inst()->Max() : UINT16_MAX;
    if (maxLv_ < 1 || maxLv_ > top) {
        const int fixed = std::clamp(maxLv_, 1, top);
        engine::Log::Warn("ImgMgr: stored highest level " + std::to_string(maxLv_) +
                          " is not a level; using " + std::to_string(fixed));
        SetMaxLv(fixed);
    }
    SelectBg_ = PrefsCacheMgr::GetInt(kSelectBgKey, BgIndex_[0]);
    if (SelectBg_ < 0 || SelectBg_ >= kBgCount) {
        engine::Log::Warn("ImgMgr: stored background " + std::to_string(SelectBg_) +
                          " does not exist; using 0");
        SelectBg_ = 0;
    }
}

void ImgMgr::Open() {
    // The catalogue is static, so without this reset the flags of one run would carry over into
    // the next.
    engine::RunScope::AtEnd(&ImgMgr::ResetCatalogue);
    LoadFlags(LvStatus, kLvStatusKey);
    LoadFlags(BgStatus_, kBgStatusKey);
    LoadFlags(LvClose, kLvCloseKey);
}

void ImgMgr::Save() {
    SaveFlags(LvStatus, kLvStatusKey);
    SaveFlags(BgStatus_, kBgStatusKey);
    SaveFlags(LvClose, kLvCloseKey);
}

// The switched-on flag is needed in either case, so a set that was bought or earned stays off the
// boards while its LvClose is not 1.
bool ImgMgr::IsOpen(int starNum, int i) {
    if (i < 0 || i >= kSetCount) return false;
    const size_t k = static_cast<size_t>(i);
    // Open at the threshold, as the themes window and the unlock announcement count it.
    return (Lvs[k] <= starNum || LvStatus[k] == 1) && LvClose[k] == 1;
}

// The unlock shortcut needs the star total to equal a threshold: exactly 60 stars gives slot 6,
// which is set 2, but 61 goes to the random pick. Free sets are left out of it, or a player with 0
// stars would get slot 0 every time.
int ImgMgr::GetRandomImg(bool changeTools) {
    const int stars = StarSum();
    if (!changeTools)
        for (size_t i = 0; i < Sort.size(); ++i)
            if (Lvs[i] > 0 && stars == Lvs[i]) return Sort[i];  // a set just unlocked comes first
    RandomRange_.clear();
    for (int i = 0; i < kSetCount; ++i)
        if (IsOpen(stars, i)) RandomRange_.push_back(Sort[static_cast<size_t>(i)]);
    if (RandomRange_.empty()) {
        // Every set switched off: the first set still gives the player a board.
        engine::Log::Warn("ImgMgr: no image set is open; using set " + std::to_string(Sort[0]));
        return Sort[0];
    }
    return RandomRange_[static_cast<size_t>(
        LinkRandom::Get().Range(0, static_cast<int>(RandomRange_.size())))];
}

// Every two levels of progress take 80 coins off. For a 30-star slot with highest level 11 the
// price is (30 - 5) * 80 - 80 = 1920.
int ImgMgr::GetOpenCoin(int index) {
    return (Read(Lvs, index, "set") - (maxLv_ - 1) / 2) * 80 - 80;
}
int ImgMgr::GetOpenBgCoin(int index) {
    return Read(BgLvsCoin_, index, "background");
}
int ImgMgr::GetLv(int index) {
    return Read(Lvs, index, "set");
}
int ImgMgr::GetBgLv(int index) {
    return Read(BgLvs_, index, "background");
}
int ImgMgr::GetStatus(int index) {
    return Read(LvStatus, index, "set");
}
int ImgMgr::GetBgStatus(int index) {
    return Read(BgStatus_, index, "background");
}
int ImgMgr::GetOpen(int index) {
    return Read(LvClose, index, "set");
}

// The flag changes in memory and reaches the preferences at the next Save. A bad index returns
// early, so it cannot complete the task.
void ImgMgr::SetStatus(int index) {
    if (!Write(LvStatus, index, 1, "set")) return;
    TaskMgr::Complete(TaskType::LOCK_THEME);
    if (const auto& seam = TestSeams::Get().themeBought) seam();
}

void ImgMgr::SetOpen(int index) {
    Write(LvClose, index, 1, "set");
}

// The choice of background is stored at once, but the owned flag waits for Save.
void ImgMgr::SetBgStatus(int index) {
    if (!Write(BgStatus_, index, 1, "background")) return;
    SelectBg_ = index;
    PrefsCacheMgr::SetInt(kSelectBgKey, index);
}

int ImgMgr::GetNextStar() {
    return GetNextStar(StarSum());
}

// Relies on ascending thresholds, since the first match is returned. A total equal to a threshold
// counts as past it: 45 stars gives 60.
int ImgMgr::GetNextStar(int stars) {
    for (int need : Lvs)
        if (need != 0 && need > stars) return need;
    return 0;
}

// Unlike GetNextStar, a threshold equal to the total still matches, and the result is a set id: 45
// stars gives slot 5, set 21.
int ImgMgr::GetIndex() {
    const int stars = StarSum();
    for (size_t i = 0; i < Lvs.size(); ++i)
        if (Lvs[i] >= stars) return Sort[i];
    return 0;
}

// Only the lowest threshold crossed is reported. A rise from 40 to 65 stars passes both 45 and 60
// and returns "t_21".
std::string ImgMgr::UnlockedTheme(int oldStars, int newStars) {
    for (int i = 0; i < ImgMgr::kSetCount; ++i) {
        const int need = ImgMgr::Lvs[i];
        if (need > 0 && oldStars < need && newStars >= need) return "t_" + std::to_string(ImgMgr::Sort[i]);
    }
    return {};
}

}  // namespace pebblix
