#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/Game.h"

namespace pebblix {

// The random-tap monkey: drives the real game by taps and drags chosen from a seeded generator, mostly
// on what the screen offers to tap, sometimes anywhere. Reproducible: one seed, one run.
struct MonkeyOptions {
    uint32_t seed = 1;
    double seconds = 120;      // virtual time to play
    double stuckSeconds = 60;  // a screen that offers no way out this long fails the run
};

struct MonkeyResult {
    int taps = 0, drags = 0, screens = 0;  // screens: changes of the window stack
    double played = 0;                     // virtual seconds
    bool stuck = false;
    std::string stuckOn;  // the window stack when stuck
};

// Plays `game` (headless) by the options.
MonkeyResult RunMonkey(Game& game, const MonkeyOptions& options);

// The window stack, bottom first, as "MainWnd>LevelWnd".
std::string WindowStack();

}  // namespace pebblix
