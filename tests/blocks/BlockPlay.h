#pragma once
// The block game in the harness: a board and offer laid out by the test, drags by the finger, and a
// recorder of the end-of-board chain.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blocks/Els1010.h"
#include "blocks/ElsAddOneCtrl.h"
#include "blocks/ElsAddOneWnd.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsUnitUI.h"
#include "blocks/ElsWnds.h"
#include "core/Msg.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/Serialization.h"
#include "engine/store.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/catalogue/ImgMgr.h"
#include "meta/MainWnd.h"
#include "toolkit/GComponent.h"
#include "toolkit/GObject.h"

namespace pebblix::test {

using engine::Vec2;

// What the end-of-board chain asks for, in order.
struct Recorder final : IElsOutcome {
    std::vector<std::string> calls;
    std::function<void()> best;
    void OpenNoMove() override { calls.push_back("nomove"); }
    void OpenProtection(int score) override { calls.push_back("protection " + std::to_string(score)); }
    void OpenContinue() override { calls.push_back("continue"); }
    void OpenBest(std::function<void()> then) override {
        calls.push_back(then ? "best+over" : "best");
        best = std::move(then);
    }
    void OpenGameOver(int score, int best, bool isBest) override {
        calls.push_back("over " + std::to_string(score) + " " + std::to_string(best) +
                        (isBest ? " best" : ""));
    }
};

inline GameOptions Sized(int w = 640, int h = 1136) {
    GameOptions o;
    o.width = w;
    o.height = h;
    return o;
}

inline int Code(int kind, int color) {
    return color * 256 + kind + 1;
}

// The real game, in the block game after the splash, on a board and offer laid out by the test.
struct BlockPlay {
    // Straight into the block game, as --blocks does, with nothing of the link game on screen.
    explicit BlockPlay(GameOptions o = Sized(), bool dev = true)
        : own_(std::make_unique<GameHarness>(dev ? WithBlocks(std::move(o)) : std::move(o))), h(*own_) {
        h.Run(3.0);
    }
    // On a game that is already running (one that reached the block game from the main window).
    explicit BlockPlay(GameHarness& running) : h(running) {}
    static GameOptions WithBlocks(GameOptions o) {
        o.settings.push_back("dev.blocks=true");
        return o;
    }

    // Rows from the top: '.' free, '#' filled (colour 4); slots as piece codes (0 = empty).
    void Lay(const std::vector<std::string>& rows, std::array<int, 4> slots) {
        std::map<int, int> cells;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                const bool filled = y < static_cast<int>(rows.size()) &&
                                    rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
                cells[x * 10 + y] = filled ? 4 * 256 + 2 : 1;
            }
        PrefsCacheMgr::Store()->SetString("ZfxDic", Serialization<int, int>(cells).ToJson());
        for (int i = 0; i < 4; ++i)
            PrefsCacheMgr::SetInt(ElsAddOneCtrl::SlotKey(i), slots[static_cast<size_t>(i)]);
    }
    // Taps the middle of a UI object.
    void TapOn(const toolkit::GObject* o) {
        const Vec2 c = o->LocalToRoot({o->width() / 2, o->height() / 2});
        h.Tap(c.x, c.y);
    }
    void Start() {
        recorder = new Recorder;
        Els1010::inst->SetOutcome(std::unique_ptr<IElsOutcome>(recorder));
        // The window builds its board from the store when it opens: close it first if it is up.
        if (wnd() && wnd()->Exist()) {
            wnd()->Close();
            h.Run(1.0);
        }
        Msg::Send(MsgID::Start1010AddOne);
        h.Run(1.0);
    }

    ElsAddOneWnd* wnd() { return Els1010::inst->Wnd(); }
    ElsPanelUI* board() { return ElsPanelUI::UI_; }
    ElsUnitUI* at(int x, int y) { return board()->Cell(x, y); }
    Vec2 Screen(Vec2 panel) { return h.game().DesignToScreen(wnd()->PanelToRoot(panel)); }

    // Where the finger goes for the anchor of the piece in `slot` to snap onto cell (x, y).
    Vec2 FingerFor(int slot, int x, int y) {
        ElsGroupUI* g = wnd()->GetGroup(slot);
        return board()->CellPos(x, y) - g->BigOffSetData() - ElsGroupUI::TouchOffSetY_;
    }
    // Presses on the slot and moves the finger to `to` (game panel coordinates) over a few frames,
    // holding it there a moment, without letting go.
    void Press(int slot, Vec2 to) {
        auto& app = h.app();
        const double step = app.options().fixedStep;
        const Vec2 from = wnd()->SlotPos(slot);
        app.input().Push(engine::PointerPhase::Began, Screen(from));
        app.RunFor(step);
        for (int i = 1; i <= 12; ++i) {
            const float t = static_cast<float>(i) / 12;
            app.input().Push(engine::PointerPhase::Moved, Screen(from + (to - from) * t));
            app.RunFor(step);
        }
        for (int i = 0; i < 4; ++i) {
            app.input().Push(engine::PointerPhase::Moved, Screen(to + Vec2{i % 2 ? 1.5f : 0, 0}));
            app.RunFor(step);
        }
    }
    void Release(Vec2 at) {
        h.app().input().Push(engine::PointerPhase::Ended, Screen(at));
        h.Run(1.6);
    }
    void DropOn(int slot, int x, int y) {
        const Vec2 f = FingerFor(slot, x, y);
        Press(slot, f);
        Release(f);
    }
    int Filled() {
        int n = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) n += at(x, y)->Status() == ElsStatus::FILL;
        return n;
    }

    // One move of a simple player: the first offered piece that fits goes where the hint would put it;
    // when nothing fits, a piece goes into the free storage slot if the coins allow, as the finger says
    // (counted in `parked`). False when the player can do nothing.
    bool PlayOneMove(int* parked = nullptr) {
        for (int slot = 0; slot < 4; ++slot) {
            ElsGroupUI* g = wnd()->GetGroup(slot);
            if (!g) continue;
            int n = 0;
            const auto cells = board()->AllConfirm(g->Offset(), n);
            if (n == 0) continue;
            DropOn(slot, cells.front()->X_, cells.front()->Y_);
            return true;
        }
        if (wnd()->GetGroup(3) || MyData::CoinNum() < ElsParams::PushDCoin_) return false;
        for (int slot = 0; slot < 3; ++slot)
            if (wnd()->GetGroup(slot)) {
                const Vec2 store = wnd()->SlotPos(3) + Vec2{0, 170};
                Press(slot, store);
                Release(store);
                if (!wnd()->GetGroup(3)) return false;
                if (parked) ++*parked;
                return true;
            }
        return false;
    }

    std::unique_ptr<GameHarness> own_;
    GameHarness& h;
    Recorder* recorder = nullptr;
};

// A full board with one free diagonal: nothing bigger than a single square fits.
inline const std::vector<std::string> kStuck = {".#########", "#.########", "##.#######", "###.######",
                                                "####.#####", "#####.####", "######.###", "#######.##",
                                                "########.#", "#########."};

// The main window of a run that is not the first, past the block game's gate, with the block game's
// scores stored before it started.
struct Hub {
    explicit Hub(GameOptions o, int score = 0, int best = 0, bool guideSeen = true) : p(std::move(o), false) {
        auto* store = PrefsCacheMgr::Store();
        store->SetInt(ElsParams::kScoreKey, score);
        store->SetInt(ElsParams::kMaxScoreKey, best);
        if (guideSeen) store->SetInt(ELS::Guide::Key_, 1);
        PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1, true);
        PrefsCacheMgr::inst()->Flush();
        p.h.Restart();
        p.h.Run(3.0);
        for (int i = 0; i < 600 && !MainWnd::Exist(); ++i) p.h.Frames(1);
        p.h.Run(0.5);
        ImgMgr::SetMaxLv(20);
        MainWnd::Instance()->Show();
        p.h.Run(0.5);
    }
    toolkit::GObject* Main(const char* path) { return MainWnd::Instance()->Wnd()->GetChildByPath(path); }
    // Main window → the block game's button → its entry window → play.
    void Enter() {
        p.TapOn(Main("root._NewGameBtn"));
        p.h.Run(0.8);
        ASSERT_TRUE(NewGameWnd::Exist());
        p.TapOn(NewGameWnd::Instance()->Wnd()->GetChildByPath("dipanel.bigBtn1"));
        p.h.Run(1.0);
    }
    ElsOutcome* outcome() { return dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome()); }
    toolkit::GObject* In(UIBaseManaged& w, const char* path) {
        return w.Wnd() ? w.Wnd()->GetChildByPath(path) : nullptr;
    }

    BlockPlay p;
};

}  // namespace pebblix::test
