#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LifeGuard.h"
#include "platform/UserSDK.h"

namespace pebblix {

// The link game's best level against the level board: the same walk, but only strictly better players
// are targets, the page above loads by itself and the level is reported on every step.
class Phb {
  public:
    static constexpr int kMoreRows = 25;
    // The link game's board id and best level, for the report (set by the app).
    static inline std::string LevelBoard;
    static inline std::function<int64_t()> bestLevel;

    Phb();
    ~Phb();
    void Init();
    void PreScore();
    void UpdateScore(int64_t score);
    static void PbhSync();
    // Shows the short tip of a passed rank (set by the app).
    static inline std::function<void(int rank)> showBeyond;

    std::optional<PhbPage> leaderboard;
    std::vector<PhbEntry> Scores_;
    std::optional<PhbEntry> myScore;
    int SuperIndex_ = -1;
    int64_t myCurScore = 0;

  private:
    void Keep(const PhbPage& page);
    void Target(int64_t t);
    LifeGuard life_;
};

}  // namespace pebblix
