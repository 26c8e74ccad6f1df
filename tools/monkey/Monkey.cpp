/*
 * Plays seeded random input against a running game on its virtual clock. Run lets the start-up
 * pass, then loops: it reads the top screen, draws one action, pushes the pointer or focus events
 * with frames run between them, idles briefly and looks at the screen again. One local Result
 * collects the outcome from the loop, from Note and from the log subscriber. That subscriber holds
 * a reference to it, so it must be unsubscribed before Run returns.
 */
#include "Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AutoPlay.h"
#include "app/Game.h"
#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/GObject.h"

namespace pebblix {

using engine::PointerPhase;
using engine::Vec2;

namespace {
constexpr double kStartSeconds = 3;  // the splash: no input, no counting
constexpr size_t kKeepInputs = 12;
}  // namespace

// Called before the input is played, so the input that ends a run is already in the list. The
// number is the count of inputs finished so far, which makes the first one #0.
void Monkey::Note(Result& r, std::string input) {
    char head[64];
    std::snprintf(head, sizeof head, "#%d %.2f s ", r.inputs, r.virtualSeconds);
    input = head + input;
    if (options_.verbose) std::fprintf(stderr, "monkey: %s\n", input.c_str());
    r.lastInputs.push_back(std::move(input));
    if (r.lastInputs.size() > kKeepInputs) r.lastInputs.erase(r.lastInputs.begin());
}

Monkey::Result Monkey::Run() {
    Result r;
    auto& app = game_.app();
    const double step = app.options().fixedStep;
    auto run = [&](double seconds) {
        // Whole frames and at least one, so the clock moves on even for a tiny wait. With a step
        // of 0.05 s, 0.12 s becomes 2 frames, and 0.10 s is what gets counted.
        const int frames = std::max(1, static_cast<int>(std::lround(seconds / step)));
        app.RunFor(frames * step);
        r.virtualSeconds += frames * step;
    };
    run(kStartSeconds);
    const int sub = engine::Log::Subscribe([&r](const std::string&, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error || t == engine::LogType::Exception) ++r.errors;
    });
    const engine::DeviceInfo& d = app.device();
    const Vec2 size{static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
    auto anywhere = [&] {
        return Vec2{static_cast<float>(Uniform(0, size.x)), static_cast<float>(Uniform(0, size.y))};
    };
    // Virtual time over consecutive turns that ended without a way out; one turn that ends with a
    // way out clears it.
    double noWayOut = 0;
    while (r.virtualSeconds < options_.seconds && !app.quitting()) {
        const Screen s = TopScreen(game_);
        if (std::find(r.screens.begin(), r.screens.end(), s.name) == r.screens.end() && !s.name.empty())
            r.screens.push_back(s.name);
        const double before = r.virtualSeconds;
        const double pick = Uniform(0, 1);
        // On a locked screen or one without exits, a pick below 0.45 falls through to the tap
        // anywhere, so such taps then make up 75% of the turns instead of 30%.
        if (pick < 0.45 && !s.exits.empty() && !s.locked) {
            const auto* b = s.exits[std::uniform_int_distribution<size_t>(0, s.exits.size() - 1)(rng_)];
            Note(r, "tap " + b->name() + " on " + s.name);
            const Vec2 p = ScreenCentre(game_, b);
            app.input().Push(PointerPhase::Began, p);
            run(step);
            app.input().Push(PointerPhase::Ended, p);
            run(step);
        } else if (pick < 0.75) {
            const Vec2 p = anywhere();
            Note(r, "tap " + std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)));
            app.input().Push(PointerPhase::Began, p);
            run(step * std::uniform_int_distribution<int>(1, 40)(rng_));  // sometimes a long press
            app.input().Push(PointerPhase::Ended, p);
            run(step);
        } else if (pick < 0.93) {
            const Vec2 a = anywhere(), b = anywhere();
            const int frames = std::uniform_int_distribution<int>(2, 40)(rng_);
            Note(r, "drag " + std::to_string(static_cast<int>(a.x)) + "," +
                        std::to_string(static_cast<int>(a.y)) + " to " +
                        std::to_string(static_cast<int>(b.x)) + "," + std::to_string(static_cast<int>(b.y)));
            app.input().Push(PointerPhase::Began, a);
            run(step);
            for (int i = 1; i <= frames; ++i) {
                // The fraction reaches 1 at the last step, so the pointer is already at b when it
                // is released.
                app.input().Push(PointerPhase::Moved, a + (b - a) * (static_cast<float>(i) / frames));
                run(step);
            }
            app.input().Push(PointerPhase::Ended, b);
            run(step);
        } else if (pick < 0.97) {
            // The clock runs on while the app is unfocused, so this time counts towards the length
            // of the run.
            const double away = Uniform(0.2, 30);
            Note(r, "away " + std::to_string(away) + " s");
            app.SetFocused(false);
            run(away);
            app.SetFocused(true);
            run(step);
        } else {
            Note(r, "wait");
            run(Uniform(0.5, 4));
        }
        ++r.inputs;
        run(step * std::uniform_int_distribution<int>(1, 30)(rng_));
        // A screen offers a way out while a button takes taps; a held touch lock offers none.
        const Screen after = TopScreen(game_);
        if (after.locked || after.exits.empty()) {
            // The whole turn is charged, absences and waits included. With a limit of 60 s, three
            // turns of 25 s without a way out add up to 75 s and stop the run.
            noWayOut += r.virtualSeconds - before;
            if (noWayOut >= options_.stuckSeconds) {
                r.stuck = true;
                r.stuckScreen = after.name.empty() ? "no window" : after.name;
                if (after.locked) r.stuckScreen += " (touch lock held)";
                break;
            }
        } else {
            noWayOut = 0;
        }
    }
    engine::Log::Unsubscribe(sub);
    return r;
}

}  // namespace pebblix
