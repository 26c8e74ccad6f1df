#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pebblix {

class Game;

// The random-tap monkey: seeded taps, drags and absences over the real game on the virtual clock, half
// of the taps aimed at buttons the screen offers so that it gets about. It fails on a stuck screen —
// no way out (nothing to tap, or the UI's touch lock held) for `stuckSeconds` of virtual time — and
// counts the error lines logged after the start-up. The same seed plays the same inputs.
class Monkey {
  public:
    struct Options {
        uint32_t seed = 1;
        double seconds = 600;      // virtual time to play
        double stuckSeconds = 60;  // no way out this long: stuck
        bool verbose = false;      // a line for every input
    };
    struct Result {
        int inputs = 0;
        double virtualSeconds = 0;
        int errors = 0;  // error and exception lines after the start-up
        bool stuck = false;
        std::string stuckScreen;              // where it was stuck
        std::vector<std::string> screens;     // every screen that came up, in order of first sight
        std::vector<std::string> lastInputs;  // the inputs before the end, for a report
        bool ok() const { return !stuck && errors == 0; }
    };

    Monkey(Game& game, Options options) : game_(game), options_(options), rng_(options.seed) {}
    Result Run();

  private:
    void Note(Result& r, std::string input);
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    Game& game_;
    Options options_;
    std::mt19937 rng_;
};

}  // namespace pebblix
