// The longest frame of a scripted play-through of both games, driven by taps and drags on real
// buttons: a first launch (splash, main window, the tutorial skipped), three link levels won through
// their result windows and coin flights; a returning player's start, the main window and a level with
// its pause window; a player who has reached the block game entering it from the main window, its
// tutorial, a pause, a game of clears of one and of several lines played until nothing fits, the
// end-of-board windows and home; and the windows a player opens from the main window (shop, tasks with
// their tabs, settings with the language list, the lucky wheel spun, the piggy bank, themes with their
// tabs, the leaderboards, the level list, the exit window; free coins only when a video can pay them,
// and this run has no adverts). Every frame's CPU time (update and draw list; the headless renderer
// rasterizes only when read) is measured, so a hitch from lazy loading shows. Prints
// "frames: <what> <count> max <ms> ms" lines for bench/report, one per scenario, each followed by its
// frames over 16 ms. Needs the baked content: build `pebblix_assets` first.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/AutoPlay.h"
#include "app/Game.h"
#include "blocks/Els1010.h"
#include "blocks/ElsAddOneWnd.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsUnitUI.h"
#include "blocks/ElsWnds.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "engine/image_decode.h"
#include "engine/log.h"
#include "engine/perf.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/TimeTipWnd.h"
#include "meta/MainWnd.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"

using namespace pebblix;
using engine::Vec2;
using toolkit::GObject;

namespace {

struct Worst {
    double ms = 0;
    int64_t frame = 0;
    std::string where;
};

GameOptions Options(const std::string& dataDir) {
    GameOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    o.dataDir = dataDir;
    o.seed = 7;
    o.settings.push_back("ads.demoEnabled=false");
    return o;
}

// Filled cells of the block game's board.
int Filled() {
    int n = 0;
    if (ElsPanelUI* board = ElsPanelUI::UI_)
        for (int x = 0; x < ElsPanelUI::W; ++x)
            for (int y = 0; y < ElsPanelUI::H; ++y) n += board->Cell(x, y)->Status() == ElsStatus::FILL;
    return n;
}

class Player {
  public:
    // A finger's tap lasts about a tenth of a second.
    static constexpr int kHoldFrames = 6;
    static constexpr std::chrono::microseconds kFramePeriod{16667};

    Player(const std::string& dataDir, const char* label) : label_(label) {
        game_ = std::make_unique<Game>(Options(dataDir));
    }
    ~Player() {
        std::printf("frames: %s %lld max %.2f ms (frame %lld, %s)\n", label_, static_cast<long long>(frames_),
                    worst_.ms, static_cast<long long>(worst_.frame), worst_.where.c_str());
        std::sort(over_.begin(), over_.end(), [](const Worst& a, const Worst& b) { return a.ms > b.ms; });
        for (const Worst& w : over_)
            std::printf("  over 16 ms: %.2f ms at frame %lld (%s)\n", w.ms, static_cast<long long>(w.frame),
                        w.where.c_str());
        std::fflush(stdout);
    }

    void Frame() {
        auto& app = game_->app();
        const auto wall0 = std::chrono::steady_clock::now();
        const double t0 = engine::ThreadCpuSeconds();
        app.Step(app.options().fixedStep);
        const double ms = (engine::ThreadCpuSeconds() - t0) * 1000.0;
        // A phone's frame lasts its whole 1/60 s even when the CPU work is done sooner: while pages
        // decode on the workers the run waits out the rest of the frame, so they get the time they
        // would have (the virtual clock otherwise runs far ahead of them).
        while (engine::ImageDecodeQueue::Shared().pending() > 0 &&
               std::chrono::steady_clock::now() - wall0 < kFramePeriod)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        ++frames_;
        const Worst w{ms, frames_, where_};
        if (ms > worst_.ms) worst_ = w;
        if (ms > 16) over_.push_back(w);
    }
    void Run(double seconds) {
        const int n = static_cast<int>(seconds / game_->app().options().fixedStep + 0.5);
        for (int i = 0; i < n; ++i) Frame();
    }
    // A tap at the middle of a UI object, the finger down for `holdFrames` frames.
    void TapObject(const toolkit::GObject* b, int holdFrames = 1) {
        if (!b) return;
        const engine::Vec2 p = b->LocalToGlobal({b->width() * 0.5f, b->height() * 0.5f});
        game_->app().input().Push(engine::PointerPhase::Began, p);
        Frame();
        for (int k = 1; k < holdFrames; ++k) Frame();
        game_->app().input().Push(engine::PointerPhase::Ended, p);
        Frame();
    }
    void At(std::string where) { where_ = std::move(where); }
    // Something the script expected did not come up: the figures cover less than they say.
    void Miss(const std::string& what) {
        std::fprintf(stderr, "bench_playthrough: %s: %s (at %s)\n", label_, what.c_str(), where_.c_str());
        ok_ = false;
    }
    bool ok() const { return ok_; }

    // The name of the window on top ("" while none), as the bots see it.
    std::string Top() { return TopScreen(*game_).name; }
    // Taps the button of that name on the top window; false (and a miss) when no finger can reach one.
    bool Tap(const std::string& name) {
        const Screen s = TopScreen(*game_);
        GObject* b = s.root && !s.locked ? FindButton(s.root, name) : nullptr;
        if (!b) {
            Miss("no button " + name + " on " + (s.name.empty() ? "the screen" : s.name));
            return false;
        }
        TapObject(b, kHoldFrames);
        return true;
    }
    // Runs until the window of that name is on top (and not locked), at most `seconds`.
    bool WaitFor(const std::string& name, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            const Screen s = TopScreen(*game_);
            if (s.name == name && !s.locked) return true;
            Run(0.1);
        }
        return false;
    }
    // Opens a window from the top one by a button and lets it move in.
    bool Open(const std::string& button, const std::string& window) {
        if (!Tap(button)) return false;
        if (WaitFor(window, 3.0)) {
            Run(0.8);
            return true;
        }
        Miss(button + " did not open " + window + " (top: " + Top() + ")");
        return false;
    }
    // Closes windows by their own close buttons until `window` is on top again.
    bool Back(const std::string& window) {
        static const std::array<const char*, 9> kClose = {"close_btn", "closeBtn", "_CloseBtn",
                                                          "_ExitBtn",  "closebtn", "CancelBtn",
                                                          "BackBtn",   "okBtn",    "continueBtn"};
        for (int tries = 0; tries < 8; ++tries) {
            const Screen s = TopScreen(*game_);
            if (s.name == window && !s.locked) {
                Run(0.5);
                return true;
            }
            if (s.locked || !s.root) {
                Run(0.3);
                continue;
            }
            bool tapped = false;
            for (const char* name : kClose)
                if (GObject* b = FindButton(s.root, name)) {
                    TapObject(b, kHoldFrames);
                    tapped = true;
                    break;
                }
            Run(tapped ? 1.0 : 0.5);
        }
        Miss("could not get back to " + window + " (top: " + Top() + ")");
        return false;
    }

    // The block game: screen pixels of a point of the game panel.
    Vec2 PanelToScreen(Vec2 panel) { return game_->DesignToScreen(Els1010::inst->Wnd()->PanelToRoot(panel)); }
    // A finger presses on a slot, moves to `to` (game panel coordinates), rests a moment and lets go.
    void Drag(int slot, Vec2 to) {
        ElsAddOneWnd* wnd = Els1010::inst->Wnd();
        const Vec2 from = wnd->SlotPos(slot);
        auto& input = game_->app().input();
        input.Push(engine::PointerPhase::Began, PanelToScreen(from));
        Frame();
        for (int i = 1; i <= 12; ++i) {
            const float t = static_cast<float>(i) / 12;
            input.Push(engine::PointerPhase::Moved, PanelToScreen(from + (to - from) * t));
            Frame();
        }
        for (int i = 0; i < 4; ++i) {
            input.Push(engine::PointerPhase::Moved, PanelToScreen(to + Vec2{i % 2 ? 1.5f : 0, 0}));
            Frame();
        }
        input.Push(engine::PointerPhase::Ended, PanelToScreen(to));
        Frame();
    }
    // Drops the piece of `slot` with its anchor on cell (x, y).
    void DropOn(int slot, int x, int y) {
        ElsGroupUI* g = Els1010::inst->Wnd()->GetGroup(slot);
        Drag(slot, ElsPanelUI::UI_->CellPos(x, y) - g->BigOffSetData() - ElsGroupUI::TouchOffSetY_);
    }
    // One drop of a player who looks for lines (`greedy`: the placement worth most by the lines it
    // clears and the rows and columns it fills), or of one who takes the first place that fits, which
    // soon fills the board. When nothing fits a piece goes
    // into the free storage slot if the coins allow. False when nothing can be done.
    bool PlayBlock(bool greedy) {
        ElsAddOneWnd* wnd = Els1010::inst ? Els1010::inst->Wnd() : nullptr;
        ElsPanelUI* board = ElsPanelUI::UI_;
        if (!wnd || !wnd->Exist() || !board || wnd->IsGameOver()) return false;
        int bestSlot = -1, bestX = 0, bestY = 0, bestValue = -1;
        std::vector<ElsUnitUI*> cells;
        for (int slot = 0; slot < ElsAddOneWnd::BoxMax_; ++slot) {
            ElsGroupUI* g = wnd->GetGroup(slot);
            if (!g) continue;
            for (int x = 0; x < ElsPanelUI::W; ++x)
                for (int y = 0; y < ElsPanelUI::H; ++y) {
                    ElsUnitUI* u = board->Cell(x, y);
                    cells.clear();
                    if (!u || !board->SingleData(g->Offset(), u, cells)) continue;
                    // Lines cleared count most (two at once far more than one), then how full the
                    // other rows and columns get, which sets up clears of several lines.
                    int value = 0;
                    if (greedy) {
                        bool full[ElsPanelUI::W][ElsPanelUI::H] = {};
                        for (int i = 0; i < ElsPanelUI::W; ++i)
                            for (int j = 0; j < ElsPanelUI::H; ++j)
                                full[i][j] = board->Cell(i, j)->Status() == ElsStatus::FILL;
                        for (const ElsUnitUI* c : cells) full[c->X_][c->Y_] = true;
                        int lines = 0, fill = 0;
                        for (int i = 0; i < ElsPanelUI::W; ++i) {
                            int col = 0, row = 0;
                            for (int j = 0; j < ElsPanelUI::H; ++j) {
                                col += full[i][j];
                                row += full[j][i];
                            }
                            lines += (col == ElsPanelUI::H) + (row == ElsPanelUI::W);
                            fill +=
                                (col < ElsPanelUI::H ? col * col : 0) + (row < ElsPanelUI::W ? row * row : 0);
                        }
                        value = 1000 * lines * lines + fill;
                    }
                    if (value > bestValue) {
                        bestSlot = slot;
                        bestX = x;
                        bestY = y;
                        bestValue = value;
                    }
                }
        }
        if (bestSlot >= 0) {
            DropOn(bestSlot, bestX, bestY);
            Run(1.2);
            return true;
        }
        if (wnd->GetGroup(3) || MyData::CoinNum() < ElsParams::PushDCoin_) return false;
        for (int slot = 0; slot < 3; ++slot)
            if (wnd->GetGroup(slot)) {
                Drag(slot, wnd->SlotPos(3) + Vec2{0, 170});
                Run(1.2);
                return wnd->GetGroup(3) != nullptr;
            }
        return false;
    }

    LLLookWnd* wnd() { return LLLookViewHost::inst() ? LLLookViewHost::inst()->Wnd() : nullptr; }
    LLLookLogic* logic() {
        auto* h = LLLookViewHost::inst();
        return h && h->Ctrl() ? &h->Ctrl()->Logic_ : nullptr;
    }

    // Links pairs the board's own search finds until the board is empty and the result is shown.
    bool WinBoard() {
        for (int guard = 0; guard < 300 && logic() && !logic()->Box_.empty(); ++guard) {
            if (TimeTipWnd::Exist()) {
                TapObject(TimeTipWnd::Instance()->Wnd()->GetChildByPath("dipanel.okBtn"));
                Run(0.6);
                continue;
            }
            std::vector<Point> points;
            if (!logic()->DrawLine(points) || points.size() < 2) {
                Run(0.5);
                continue;
            }
            TapObject(wnd()->FindBox(points.front().X, points.front().Y));
            TapObject(wnd()->FindBox(points.back().X, points.back().Y));
            Run(1.4);
        }
        for (int i = 0; i < 40 && !GameOverWnd::Exist(); ++i) Run(0.25);
        return GameOverWnd::Exist();
    }

  private:
    const char* label_;
    std::unique_ptr<Game> game_;
    int64_t frames_ = 0;
    Worst worst_;
    std::vector<Worst> over_;  // every frame over 16 ms
    std::string where_ = "start-up";
    bool ok_ = true;
};

// Not measured: the player goes on to level 20, where the main window offers the block game and
// every window around it, as if levels 1 to 19 had been won with two stars.
void ReachLevel20(const std::string& dataDir) {
    Game game(Options(dataDir));
    for (int i = 0; i < 600 && !MainWnd::Exist(); ++i) game.app().Step(game.app().options().fixedStep);
    for (int lv = 1; lv <= 19; ++lv) MyData::OverGame(2, lv);
    ImgMgr::SetCurLv(20);
    PrefsCacheMgr::inst()->Flush();
}

// The block game from the main window: its entry window, the tutorial (three staged boards and the
// storage lesson), a pause, a game of line clears and then drops that fill the board until nothing
// fits, the end-of-board windows (no move, the continue offer refused, the new best, the result) and
// home.
void BlocksFirstGame(Player& p) {
    p.Run(3.0);
    p.At("main window");
    if (!p.WaitFor("MainWnd", 3.0)) p.Miss("no main window");
    p.At("block entry window");
    if (!p.Open("_NewGameBtn", "NewGameWnd")) return;
    p.At("block game opening");
    if (!p.Tap("bigBtn1")) return;
    p.Run(1.0);
    if (!Els1010::inst || !Els1010::inst->Wnd() || !Els1010::inst->Wnd()->Exist()) {
        p.Miss("the block game did not open");
        return;
    }
    p.At("block tutorial");
    if (!Els1010::inst->Guide() || !Els1010::inst->Guide()->OnGuide()) p.Miss("no tutorial on a first entry");
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{4, 6}, std::pair{4, 4}}) {
        p.DropOn(1, x, y);
        p.Run(2.5);
    }
    p.PlayBlock(false);
    p.Run(1.5);
    if (Els1010::inst->Guide()->OnGuide()) p.Miss("the tutorial did not end");
    p.At("block pause window");
    if (p.Open("_PauseBtn", "ElsPauseWnd")) {
        p.Tap("continueBtn");
        p.Run(1.0);
    }
    // Lines first (the clear effects, the praise of two and more at once, the star bar's coins),
    // then drops anywhere, which fill the board.
    // A drop adds at most five squares; one that leaves 14 or more fewer has cleared two lines or
    // more at once.
    constexpr int kClears = 12, kMultiClears = 3;
    int moves = 0, clears = 0, multi = 0;
    p.At("block game, clearing lines");
    while (moves < 400 && (clears < kClears || multi < kMultiClears)) {
        const int before = Filled();
        if (!p.PlayBlock(true)) break;
        ++moves;
        clears += Filled() < before;
        multi += Filled() <= before - 14;
    }
    if (clears < kClears || multi < kMultiClears)
        p.Miss(std::to_string(clears) + " drops cleared lines, " + std::to_string(multi) +
               " of them several");
    p.At("block game, filling the board");
    while (moves < 800 && p.PlayBlock(false)) ++moves;
    p.At("block game over");
    for (int i = 0; i < 300 && !p.Top().empty() && p.Top() != "1010ContinueWnd" &&
                    p.Top() != "ProtectionWnd" && !ElsGameOverWnd::Exist();
         ++i)
        p.Run(0.1);
    if (p.WaitFor("1010ContinueWnd", 3.0)) {
        p.At("block continue offer");
        p.Run(1.5);
        p.Tap("_CloseBtn");
    }
    p.At("block result");
    for (int i = 0; i < 300 && !ElsGameOverWnd::Exist(); ++i) p.Run(0.1);
    if (!p.WaitFor("ElsGameOverWnd", 10.0)) {
        p.Miss("no result window (top: " + p.Top() + ")");
        return;
    }
    p.Run(5.0);
    p.At("home from the block game");
    p.Tap("homeBtn");
    if (!p.WaitFor("MainWnd", 3.0)) p.Miss("not back home");
    p.Run(2.0);
}

// The windows a player opens from the main window, each left by its own close button.
void Windows(Player& p) {
    p.Run(3.0);
    if (!p.WaitFor("MainWnd", 3.0)) {
        p.Miss("no main window");
        return;
    }
    auto visit = [&p](const char* button, const char* window, auto&& inside) {
        p.At(window);
        if (!p.Open(button, window)) return;
        inside();
        p.Back("MainWnd");
    };
    auto tabs = [&p](std::initializer_list<const char*> names) {
        return [&p, names] {
            for (const char* t : names)
                if (p.Tap(t)) p.Run(0.8);
        };
    };
    visit("shopBtn", "ShopWnd", [&p] { p.Run(0.5); });
    visit("taskBtn", "TaskWnd", tabs({"tab1", "tab2", "tab0"}));
    visit("SettingBtn", "SettingWnd", [&p] {
        if (p.Tap("lgeBtn")) {
            p.Run(1.0);
            p.Tap("closeLanguage");
            p.Run(0.8);
        }
    });
    visit("rotateBtn", "ZhuanPanWnd", [&p] {
        if (p.Tap("SpinBtn")) p.Run(9.0);  // the wheel turns, stops and pays
    });
    visit("depositBtn", "DepositWnd", [&p] { p.Run(0.5); });
    // Free coins pay by a video: without adverts (as here) the button is there but disabled.
    if (GObject* free = MainWnd::Instance()->FreeCoinBtn(); free && free->visible() && free->enabled())
        visit("freeCoins", "FreeCoinsWnd", [&p] { p.Run(0.5); });
    visit("imgBtn", "ThemeWnd", tabs({"tab1", "tab0"}));
    if (MainWnd::Instance()->PhbBtn() && MainWnd::Instance()->PhbBtn()->visible())
        visit("phbBtn", "PhbWnd", [&p] { p.Run(1.0); });
    p.At("LevelWnd");
    if (p.Open("MainLvBtn", "LevelWnd")) {
        p.Run(0.5);
        p.Tap("BackBtn");
        if (!p.WaitFor("MainWnd", 3.0)) p.Miss("the level list did not go home");
    }
    visit("exitBtn", "ExitWnd", [&p] { p.Run(0.3); });
    p.At("main window");
    p.Run(1.0);
}

}  // namespace

int main() {
    engine::Log::SetQuiet(true);
    const auto dir =
        std::filesystem::temp_directory_path() / ("pebblix_playthrough_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    bool ok = true;
    {
        Player p(dir.string(), "link-first-launch");
        p.Run(3.0);
        p.At("tutorial");
        if (p.wnd()) p.TapObject(p.wnd()->Wnd()->GetChild("SKIPBtn"));
        p.Run(1.5);
        for (int lv = 1; lv <= 3 && ok; ++lv) {
            p.At("level " + std::to_string(lv));
            ok = p.WinBoard();
            p.At("result of level " + std::to_string(lv));
            p.Run(4.0);
            if (ok) p.TapObject(GameOverWnd::Instance()->Wnd()->GetChildByPath("dipanel.NextBtn"));
            p.At("coins after level " + std::to_string(lv));
            p.Run(4.0);
        }
    }
    {
        Player p(dir.string(), "link-returning");
        p.Run(3.0);
        p.At("main window");
        if (MainWnd::Exist() && MainWnd::Instance()->Wnd())
            p.TapObject(MainWnd::Instance()->Wnd()->GetChildByPath("root.LoginBtn"));
        p.At("level 4");
        p.Run(3.0);
        if (p.wnd()) {
            p.At("pause window");
            p.TapObject(p.wnd()->Wnd()->GetChild("pauseBtn"));
            p.Run(1.5);
        }
    }
    ReachLevel20(dir.string());
    {
        Player p(dir.string(), "blocks-first-game");
        BlocksFirstGame(p);
        ok = ok && p.ok();
    }
    {
        Player p(dir.string(), "windows");
        Windows(p);
        ok = ok && p.ok();
    }
    std::filesystem::remove_all(dir);
    if (!ok) std::fprintf(stderr, "bench_playthrough: a step did not come off; the figures cover less\n");
    return ok ? 0 : 1;
}
