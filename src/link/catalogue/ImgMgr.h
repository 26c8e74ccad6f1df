#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace pebblix {

namespace img_detail {
template <size_t N>
constexpr std::array<int, N> Ones() {
    std::array<int, N> a{};
    for (int& v : a) v = 1;
    return a;
}
}  // namespace img_detail

// Progress through the link levels and the two catalogues that unlock with it: 35 tile image sets
// (by total stars, or bought with coins) and 13 backgrounds (by level reached, coins or an advert).
// Everything is static and lives for the run; the catalogue state is kept in the preferences.
class ImgMgr {
  public:
    static constexpr int kSetCount = 35;
    static constexpr int kBgCount = 13;

    static int MaxLv() { return maxLv_; }
    // Also stores "LLKMaxNum".
    static void SetMaxLv(int v);
    static int CurLv() { return _cLv; }
    // Playing a level beyond the highest one reached raises it.
    static void SetCurLv(int v);
    static int MaxNum() { return kSetCount; }
    static int MaxBgNum() { return kBgCount; }

    // Reads the highest level and the chosen background.
    static void InitMaxLv();
    // Replaces the bought, unlocked and switched-on flags by the stored ones where they parse.
    static void Open();
    static void Save();

    // The image set of a new board (`changeTools` false) or of the change-picture prop (true): a set
    // just unlocked by stars comes first, otherwise one of the open sets at random.
    static int GetRandomImg(bool changeTools);
    static bool IsOpen(int starNum, int i);
    // Coins to buy slot `index` early; cheaper the further the player has come, and may reach 0 or less.
    static int GetOpenCoin(int index);
    static int GetOpenBgCoin(int index);
    static int GetLv(int index);
    static int GetBgLv(int index);
    static int GetStatus(int index);
    static int GetBgStatus(int index);
    static int GetOpen(int index);
    static void SetStatus(int index);
    static void SetOpen(int index);
    static void SetBgStatus(int index);
    // The next unlock goal in stars, or 0 when every set is unlocked.
    static int GetNextStar();
    // The next star goal above a star total: the first threshold higher than it, 0 past the last.
    static int GetNextStar(int stars);
    // The set id of the first slot not yet passed by the star total, or 0.
    static int GetIndex();

    // Back to the built-in catalogue and level 1 (a wiped save, tests).
    static void ResetCatalogue();
    // The tile set that a rise from `oldStars` to `newStars` opens ("t_<set>"), "" when none.
    static std::string UnlockedTheme(int oldStars, int newStars);

    // The built-in catalogue.
    static constexpr std::array<int, kSetCount> kSort = {9,  11, 32, 28, 34, 21, 2,  35, 17, 25, 16, 23,
                                                         4,  6,  12, 19, 15, 37, 27, 26, 10, 20, 1,  5,
                                                         13, 14, 18, 22, 30, 24, 29, 3,  31, 33, 36};
    static constexpr std::array<int, kSetCount> kLvs = {0,    0,    0,    0,    30,   45,   60,   90,   120,
                                                        150,  225,  300,  450,  600,  750,  900,  1125, 1350,
                                                        1575, 1800, 2100, 2400, 2700, 3000, 3450, 3900, 4350,
                                                        4800, 5250, 5700, 6150, 6600, 7050, 7500, 7950};
    static constexpr std::array<int, kSetCount> kLvStatus = {1, 1, 1, 1};  // the first four sets come free
    static constexpr std::array<int, kBgCount> kBgIndex = {0, 3, 1, 9, 7, 10, 12, 11, 5, 6, 4, 2, 8};
    static constexpr std::array<int, kBgCount> kBgLvs = {0,   -1,  -1,  8,   18,  38, 68,
                                                         108, 158, 218, 288, 368, 458};
    static constexpr std::array<int, kBgCount> kBgLvsCoin = {0,    -1,   2000, 1000, 1500, 2000, 2500,
                                                             3000, 3500, 4000, 4500, 5000, 5500};
    static constexpr std::array<int, kBgCount> kBgStatus = {1};  // the default background is owned
    static constexpr std::array<int, kSetCount> kLvClose = img_detail::Ones<kSetCount>();

    static inline int _cLv = 1;
    static inline std::array<int, kSetCount> Sort = kSort;          // set id of each slot
    static inline std::array<int, kSetCount> Lvs = kLvs;            // stars needed; 0 = free
    static inline std::array<int, kSetCount> LvStatus = kLvStatus;  // 1 = bought
    static inline std::array<int, kSetCount> LvClose = kLvClose;    // 1 = used on boards
    static inline std::array<int, kBgCount> BgStatus_ = kBgStatus;  // 1 = bought or unlocked
    static inline std::array<int, kBgCount> BgLvs_ = kBgLvs;  // free after this level; -1 = never by level
    static inline std::array<int, kBgCount> BgLvsCoin_ = kBgLvsCoin;  // price; -1 = unlocked by an advert
    static inline std::array<int, kBgCount> BgIndex_ =
        kBgIndex;                     // package "UI/bgcom_<id>", picture "zhuti_bg_<id>"
    static inline int SelectBg_ = 0;  // chosen background, a position in these arrays
    static inline std::vector<int> RandomRange_;

  private:
    static int StarSum();
    static inline int maxLv_ = 1;
};

}  // namespace pebblix
