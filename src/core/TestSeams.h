#pragma once
#include <functional>

namespace pebblix {

// The one place where a test stands in for something the game reads (a clock, a total) or watches an
// event that shows nowhere else. Only tests set these; the game reads them and, when a seam is empty,
// does what it always does. Every seam is cleared when the run ends (engine::RunScope), so a test's
// lambda never outlives the game it was set for; a test without a run clears what it set.
struct TestSeams {
    // MainWnd: seconds of play, instead of the app's game clock.
    std::function<double()> playTime;
    // OnlineTime: told of each minute counted.
    std::function<void()> onMinute;
    // UnlockWnd: told of each announcement of a newly unlocked theme.
    std::function<void()> onAnnounced;
    // ImgMgr and ThemeWnd: the player's total of stars, instead of the player record's sum.
    std::function<int()> starSum;
    // ImgMgr: told of each set bought.
    std::function<void()> themeBought;

    static TestSeams& Get();
    static void Reset();
};

}  // namespace pebblix
