#include "Monkey.h"

#include <algorithm>
#include <random>

#include "engine/app.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "ui/IUI.h"
#include "ui/UIBase.h"
#include "ui/UIRoot.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {

// Objects a player could tap now: visible, touchable, listening for clicks, and the first thing a
// touch at their centre reaches.
void Tappable(toolkit::GObject* o, std::vector<engine::Vec2>& out, toolkit::GRoot& root) {
    if (!o || !o->visible() || !o->touchable()) return;
    if (!o->onClick.empty() && o->width() > 0 && o->height() > 0) {
        const engine::Vec2 g = o->LocalToGlobal({o->width() / 2, o->height() / 2});
        for (toolkit::GObject* hit = root.HitTestScreen(g); hit; hit = hit->parent()) {
            if (hit == o) {
                out.push_back(g);
                break;
            }
        }
    }
    if (auto* c = o->asCom())
        for (const auto& child : c->children()) Tappable(child.get(), out, root);
}

}  // namespace

std::string WindowStack() {
    std::string s;
    if (!UIRoot::inst()) return s;
    for (const IUI* ui : UIRoot::inst()->Data()) {
        if (!s.empty()) s += '>';
        const auto* w = dynamic_cast<const UIBaseWindow*>(ui);
        s += w ? w->WndName() : std::string("?");
    }
    return s;
}

MonkeyResult RunMonkey(Game& game, const MonkeyOptions& options) {
    MonkeyResult r;
    auto& app = game.app();
    const double step = app.options().fixedStep;
    std::mt19937 rng(options.seed);
    const auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    const auto& device = app.device();
    const auto w = static_cast<float>(device.screenWidth), h = static_cast<float>(device.screenHeight);

    std::string stack = WindowStack();
    double noWayOut = 0;  // seconds without anything to tap
    const auto frames = [&](int n) {
        for (int i = 0; i < n && !app.quitting(); ++i) {
            app.Step(step);
            r.played += step;
        }
    };
    frames(static_cast<int>(3.0 / step));  // start-up and splash
    while (r.played < options.seconds && !app.quitting()) {
        std::vector<engine::Vec2> targets;
        if (auto* root = toolkit::GRoot::inst(); root && root->touchable() && UIUtils::TouchLockCount() == 0)
            Tappable(root, targets, *root);
        if (targets.empty()) {
            noWayOut += step;
            frames(1);
        } else {
            noWayOut = 0;
            const unsigned pick = rng() % 10;
            engine::Vec2 p =
                pick < 8 ? targets[rng() % targets.size()] : engine::Vec2{uniform(0, w), uniform(0, h)};
            if (pick == 9) {
                // A drag from the chosen point to a random one.
                const engine::Vec2 q{uniform(0, w), uniform(0, h)};
                app.input().Push(engine::PointerPhase::Began, p);
                frames(1);
                for (int i = 1; i <= 8; ++i) {
                    app.input().Push(engine::PointerPhase::Moved,
                                     {p.x + (q.x - p.x) * i / 8.f, p.y + (q.y - p.y) * i / 8.f});
                    frames(1);
                }
                app.input().Push(engine::PointerPhase::Ended, q);
                ++r.drags;
            } else {
                app.input().Push(engine::PointerPhase::Began, p);
                frames(1);
                app.input().Push(engine::PointerPhase::Ended, p);
                ++r.taps;
            }
            // A player's pace: a few tenths of a second between touches.
            frames(1 + static_cast<int>(rng() % 30));
        }
        const std::string now = WindowStack();
        if (now != stack) {
            stack = now;
            ++r.screens;
        }
        if (noWayOut >= options.stuckSeconds) {
            r.stuck = true;
            auto* root = toolkit::GRoot::inst();
            r.stuckOn = stack + (root && !root->touchable() ? ", the UI takes no touches" : "") +
                        (UIUtils::TouchLockCount()
                             ? ", " + std::to_string(UIUtils::TouchLockCount()) + " touch locks held"
                             : std::string());
            break;
        }
    }
    return r;
}

}  // namespace pebblix
