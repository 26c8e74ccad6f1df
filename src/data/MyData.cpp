#include "data/MyData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "core/MainScript.h"
#include "core/Msg.h"
#include "data/PrefsCacheMgr.h"
#include "data/Serialization.h"
#include "data/TaskMgr.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/store.h"

namespace pebblix {

namespace {

constexpr const char* kCoinKey = "MyDataCoinNum";
constexpr const char* kSoundKey = "MyDataSound";
constexpr const char* kMusicKey = "MyDataMusic";
constexpr const char* kStarKey = "_StarLv";

float Volume(int percent) {
    return std::clamp(static_cast<float>(percent) / 100.0f, 0.0f, 1.0f);
}

// Zero-padded ("Coin20250105"): the unpadded day text makes 1 November and 11 January one key.
std::string FreeCoinKey(const std::string& ymd) {
    return "Coin" + ymd;
}

constexpr int kMaxStars = 3;

// A stored count, kept in its range. A value that is not a number, or is out of range, is replaced
// with one log line, so that a damaged save explains itself.
int ReadCount(const char* key, int def, int lo, int hi) {
    int v = PrefsCacheMgr::GetInt(key, def);
    // A string under the key reads as no number at all (the store gives the default for it).
    if (auto* store = PrefsCacheMgr::Store(); store && store->GetString(key, "\x01") != "\x01") {
        engine::Log::Warn(std::string("MyData: stored ") + key + " is not a number; using " +
                          std::to_string(def));
        v = def;
    }
    if (v < lo || v > hi) {
        const int fixed = std::clamp(v, lo, hi);
        engine::Log::Warn(std::string("MyData: stored ") + key + " " + std::to_string(v) +
                          " is out of range " + std::to_string(lo) + ".." + std::to_string(hi) + "; using " +
                          std::to_string(fixed));
        v = fixed;
    }
    return v;
}

// The star map as saved, with every key and value checked: a level id beyond 16 bits would land on
// another level, more than three stars would unlock themes for nothing.
std::map<uint16_t, uint8_t> ParseStars(const std::string& text) {
    std::map<uint16_t, uint8_t> out;
    auto parsed = Serialization<int64_t, int64_t>::FromJson(text, kStarKey);
    if (!parsed) return out;
    int dropped = 0, clamped = 0;
    for (const auto& [level, stars] : parsed->target) {
        if (level < 0 || level > UINT16_MAX) {
            ++dropped;
            continue;
        }
        if (stars < 0 || stars > kMaxStars) ++clamped;
        out[static_cast<uint16_t>(level)] = static_cast<uint8_t>(std::clamp<int64_t>(stars, 0, kMaxStars));
    }
    if (dropped)
        engine::Log::Warn("MyData: " + std::to_string(dropped) + " stored star records of levels beyond " +
                          std::to_string(UINT16_MAX) + " dropped");
    if (clamped)
        engine::Log::Warn("MyData: " + std::to_string(clamped) + " stored star records out of 0.." +
                          std::to_string(kMaxStars) + " clamped");
    return out;
}

}  // namespace

MyData::MyData() {
    Load();
}

void MyData::Load() {
    Flying_ = 0;  // what was on its way is in the saved balance
    SetCoinNum(ReadCount(kCoinKey, 100, 0, INT32_MAX));
    Sound_ = ReadCount(kSoundKey, 50, 0, 100);
    Music_ = ReadCount(kMusicKey, 40, 0, 100);
    // The remove-ads flag ("REMOVE_ADS" = 1) is handed to the ad component here once it exists.
    SetMusic();
    SetSound();

    Bom_Num = ReadCount("Bom_Num", 1, 0, INT32_MAX);
    Refash_Num = ReadCount("Refash_Num", 1, 0, INT32_MAX);
    Tip_Num = ReadCount("Tip_Num", 1, 0, INT32_MAX);
    Img_Num = ReadCount("Img_Num", 1, 0, INT32_MAX);
    SetCurBox(ReadCount("_CurBox", 0, 0, GoldenPigBoxMax2));
    LookAdsNum_ = 0;

    StarLv_.clear();
    if (auto* store = PrefsCacheMgr::Store()) {
        const std::string text = store->GetString(kStarKey);
        if (!text.empty()) StarLv_ = ParseStars(text);
    }

    freeCoinDay_ = PaddedYMD();
    FreeCoinsTime_ = std::max(0, PrefsCacheMgr::GetInt(FreeCoinKey(freeCoinDay_), 0));
    loaded_ = true;
}

void MyData::SetCoinNum(int v) {
    Coin_ = v;
    PrefsCacheMgr::SetInt(kCoinKey, static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(v) + Flying_,
                                                                         INT32_MIN, INT32_MAX)));
}

void MyData::SetCurBox(int v) {
    _box = v;
    PrefsCacheMgr::SetInt("_CurBox", v);
}

void MyData::SetCoin(int num) {
    // Saturates rather than wrapping: a wrapped balance would turn a fortune into a debt.
    const int64_t sum = static_cast<int64_t>(Coin_) + num;
    SetCoinNum(static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
    if (num >= 0)
        TaskMgr::Complete(TaskType::CLAIM_COIN_EVE_DAY, Coin_, true);
    else
        TaskMgr::Complete(TaskType::USE_COIN, num == INT32_MIN ? INT32_MAX : -num, false);
    Msg::Send(MsgID::RefashCoin, Coin_);
}

void MyData::Give(const Grant& g) {
    Bom_Num += g.bombs;
    Refash_Num += g.reshuffles;
    Tip_Num += g.hints;
    Img_Num += g.tiles;
    if (g.bombs || g.reshuffles || g.hints || g.tiles) SaveProps();
    if (g.coins > 0) {
        Flying_ += g.coins;
        SetCoinNum(Coin_);
    }
    SaveNow();
}

void MyData::Land(int coins) {
    if (coins <= 0) return;
    Flying_ = std::max(0, Flying_ - coins);
    SetCoin(coins);
}

void MyData::SaveNow() {
    PrefsCacheMgr::SaveNow();
}

void MyData::SaveProps() {
    PrefsCacheMgr::SetInt("Bom_Num", Bom_Num);
    PrefsCacheMgr::SetInt("Refash_Num", Refash_Num);
    PrefsCacheMgr::SetInt("Tip_Num", Tip_Num);
    PrefsCacheMgr::SetInt("Img_Num", Img_Num);
}

void MyData::SetBom(int v) {
    Bom_Num += v;
    SaveProps();
}

void MyData::SetRefash(int v) {
    Refash_Num += v;
    SaveProps();
}

void MyData::SetTip(int v) {
    Tip_Num += v;
    SaveProps();
}

void MyData::SetImg(int v) {
    Img_Num += v;
    SaveProps();
}

bool MyData::UseProp(int& count, int price) {
    if (count <= 0 && Coin_ < price) return false;
    if (count <= 0) {
        SetCoin(-price);
    } else {
        --count;
        SaveProps();
    }
    return true;
}

bool MyData::Bom() {
    return UseProp(Bom_Num, PropPrice);
}
bool MyData::Refash() {
    return UseProp(Refash_Num, PropPrice);
}
bool MyData::OnTip() {
    return UseProp(Tip_Num, PropPrice);
}
bool MyData::ChangeImg() {
    return UseProp(Img_Num, ImgPropPrice);
}

bool MyData::Unlock(int num) {
    if (Coin_ < num) return false;
    SetCoin(-num);
    return true;
}

bool MyData::LookAdsBorn(int count) {
    const int64_t price = static_cast<int64_t>(count) * CONTINUE_COIN;
    if (Coin_ < price) return false;
    SetCoin(static_cast<int>(-price));
    return true;
}

void MyData::AddTaskReward(int coin) {
    SetCoin(coin);
}

void MyData::SetSound() {
    PrefsCacheMgr::SetInt(kSoundKey, Sound_);
    if (applySound_) applySound_(Volume(Sound_));
}

void MyData::SetMusic() {
    PrefsCacheMgr::SetInt(kMusicKey, Music_);
    if (MainScript::inst() && MainScript::inst()->Source_)
        MainScript::inst()->Source_->SetVolume(Volume(Music_));
}

void MyData::BindSoundVolume(std::function<void(float)> apply) {
    applySound_ = std::move(apply);
    if (applySound_ && loaded_) applySound_(Volume(Sound_));
}

int MyData::GetStar(int temp) {
    if (temp < 0 || temp > UINT16_MAX) return 0;
    auto it = StarLv_.find(static_cast<uint16_t>(temp));
    return it == StarLv_.end() ? 0 : it->second;
}

int MyData::OverGame(int temp, int level) {
    // Level ids are 16-bit in the saved map: a wider one would overwrite another level's record.
    if (level < 0 || level > UINT16_MAX) {
        engine::Log::Error("MyData.OverGame: level " + std::to_string(level) + " out of range");
        return 0;
    }
    LastStarGain_ = 0;
    const uint8_t stars = static_cast<uint8_t>(std::clamp(temp, 0, kMaxStars));
    const uint16_t id = static_cast<uint16_t>(level);
    auto it = StarLv_.find(id);
    if (it != StarLv_.end()) {
        if (it->second >= stars) return 0;
        const int gained = stars - it->second;
        it->second = stars;
        SaveStars();
        LastStarGain_ = gained;
        return gained;
    }
    StarLv_.emplace(id, stars);
    SaveStars();
    LastStarGain_ = stars;
    return stars;
}

void MyData::SaveStars() {
    auto* store = PrefsCacheMgr::Store();
    if (!store) return;
    store->SetString(kStarKey, Serialization<uint16_t, uint8_t>(StarLv_).ToJson());
    // Straight to disk: a best result is too precious to wait for the next flush.
    store->Save();
}

int MyData::GetSumStar() {
    int sum = 0;
    for (const auto& [level, stars] : StarLv_) sum += stars;
    return sum;
}

void MyData::RefreshFreeCoinDay() {
    // Past midnight the claims of the new day count, under the new day's key.
    const std::string today = PaddedYMD();
    if (today == freeCoinDay_) return;
    freeCoinDay_ = today;
    FreeCoinsTime_ = PrefsCacheMgr::GetInt(FreeCoinKey(today), 0);
}

bool MyData::CanShowFreeCoin() {
    RefreshFreeCoinDay();
    return FreeCoinsTime_ < 3;
}

void MyData::AddFreeCoin() {
    RefreshFreeCoinDay();
    ++FreeCoinsTime_;
    PrefsCacheMgr::SetInt(FreeCoinKey(freeCoinDay_), FreeCoinsTime_);
}

int MyData::Bfb(int v) {
    return static_cast<int>(std::floor(static_cast<float>(v) / static_cast<float>(GoldenPigBoxMax2) *
                                       static_cast<float>(GoldenPigMax2)));
}

int MyData::BoxShow() {
    return _box < GoldenPigBoxMax2 ? Bfb(_box) : GoldenPigMax2;
}

void MyData::AddBox() {
    // Full is full: counting on would only run towards an overflow.
    if (_box < GoldenPigBoxMax2) SetCurBox(_box + 1);
}

void MyData::SetLookAdsNum() {
    if (_box >= GoldenPigBoxMax2) ++LookAdsNum_;
}

void MyData::ClearLookAdsNum() {
    LookAdsNum_ = 0;
    SetCurBox(0);
}

namespace {
const std::tm* LocalNow() {
    const double ms =
        engine::App::HasCurrent() ? engine::App::Current().clock().NowUnixMs() : engine::Clock().NowUnixMs();
    const std::time_t t = static_cast<std::time_t>(std::floor(ms / 1000.0));
    // Main thread only, so the shared buffer of localtime is safe here.
    return std::localtime(&t);
}
}  // namespace

std::string MyData::TimeYMD() {
    const std::tm* local = LocalNow();
    if (!local) return "197011";
    return std::to_string(local->tm_year + 1900) + std::to_string(local->tm_mon + 1) +
           std::to_string(local->tm_mday);
}

std::string MyData::PaddedYMD() {
    const std::tm* local = LocalNow();
    if (!local) return "19700101";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
    return buf;
}

}  // namespace pebblix
