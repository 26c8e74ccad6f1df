#pragma once
#include <array>

#include "engine/types.h"

namespace pebblix {

namespace toolkit {
class GComponent;
class GObject;
class GProgressBar;
}  // namespace toolkit

// The star bar of the block game: points fill it, and more than a level's points pay that level's
// coins (20, 50, 100, then round again). Its state lives in "ElsStarScore" and "ElsStarLv".
class ElsStarScore {
  public:
    static constexpr std::array<int, 3> Scores_{1000, 2500, 5000};
    static constexpr std::array<int, 3> Rewards_{20, 50, 100};
    static constexpr const char* kScoreKey = "ElsStarScore";
    static constexpr const char* kLvKey = "ElsStarLv";

    // `root`: the game window (null: the bar without a view).
    explicit ElsStarScore(toolkit::GComponent* root);

    void SetLv();
    void SetScore(int value);
    void OnBarFill();
    void Reset();
    // Resets the stored bar without a window.
    static void ResetStored();

    int CurScore() const { return score_; }
    void SetCurScore(int v);
    int CurLv() const { return lv_; }
    void SetCurLv(int v);
    // The star image's centre in root coordinates.
    engine::Vec2 Star() const;

  private:
    toolkit::GComponent* Root_ = nullptr;
    toolkit::GProgressBar* Bar_ = nullptr;
    toolkit::GObject* StarImg_ = nullptr;
    toolkit::GObject* RewardImg_ = nullptr;
    toolkit::GObject* RewardLab_ = nullptr;
    toolkit::GObject* CoinBtn_ = nullptr;
    int score_ = 0;
    int lv_ = 0;
};

}  // namespace pebblix
