#pragma once
#include <string>

namespace pebblix {

// The block game's constants and its current and best score. One record lives for the app run.
class ElsParams {
  public:
    static constexpr int Dis_ = 61;  // cell pitch in design units
    static constexpr int ColorMax_ = 8;
    static constexpr int PushDCoin_ = 4;  // parking a piece in the storage slot
    static constexpr int Protection_ = 50;
    static constexpr int PanelWidth_ = 10;
    static constexpr int PanelHeight_ = 10;
    static constexpr int ContinueCoin_ = 200;

    static constexpr const char* kScoreKey = "Els1010Score";
    static constexpr const char* kMaxScoreKey = "MaxEls1010Score";

    // The leaderboard of the best block score (a game-services setting, set at start-up).
    static inline std::string PhbId;

    // Reads the best and the current score; a stored value that is negative is logged and read as 0.
    ElsParams();

    int Score() const { return score; }
    // Assigning the score property: sets the score and runs the best-score rule.
    void AssignScore(int value);
    // Adds `v` and stores the score.
    void SetScore(int v);
    void Reset();
    int MaxScore() const { return MaxScore_; }

    int score = 0;

  private:
    int MaxScore_ = 0;
};

}  // namespace pebblix
