#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/types.h"

namespace pebblix {

class Game;
class IUI;
namespace toolkit {
class GComponent;
class GObject;
}  // namespace toolkit

// What the player sees on top: the front window of the stack (a toast lets touches through, so the
// window under it counts) or a full-screen advert, and the buttons a finger can reach on it.
struct Screen {
    std::string name;  // the window's name, "AdOverlay", or "" while nothing is up
    IUI* window = nullptr;
    toolkit::GComponent* root = nullptr;
    std::vector<toolkit::GObject*> exits;  // visible, enabled buttons a tap at their middle reaches
    bool locked = false;                   // the UI-wide touch lock is held
};
Screen TopScreen(Game& game);
// The first visible, enabled object of that name under `root`, searching depth first.
toolkit::GObject* FindButton(toolkit::GComponent* root, const std::string& name);
// Screen pixels of the middle of a UI object.
engine::Vec2 ScreenCentre(Game& game, const toolkit::GObject* o);

// A player that plays one of the two games through the real UI, by pointer events only: the link bot
// links the pairs the board's own search offers, the block bot drags offered pieces to where they fit.
// On its way it opens the windows around the game (pause, themes, level list, shop, tasks, results)
// and leaves each by its own buttons. It runs as a frame hook, so it drives the windowed game and
// headless runs alike; it counts moves, error lines and stuck screens.
class AutoPlay {
  public:
    enum class Mode { Link, Blocks };
    struct Options {
        Mode mode = Mode::Link;
        uint32_t seed = 1;
        int moves = 0;               // stop (quit the app) after this many moves; 0 = play on
        int tourEvery = 150;         // moves between two rounds of the windows around the game
        int reportEvery = 10000;     // moves between two progress lines
        double stuckSeconds = 60;    // no move and no change of screen this long: stuck
        bool verbose = false;        // a line for every window button the bot taps
        bool stopWhenStuck = false;  // else it goes home and on, and the run fails at its end
    };
    struct Figures {
        int moves = 0;
        int games = 0;          // levels finished or block boards ended
        int errors = 0;         // error and exception lines logged while playing
        int startupErrors = 0;  // those logged while the game started, before the first move
        int stuck = 0;
        std::set<std::string> windows;  // every screen that came up
        double virtualSeconds = 0;
        long rssStartKb = 0, rssEndKb = 0, rssPeakKb = 0;
        long heapStartKb = 0, heapEndKb = 0;       // live heap blocks
        std::vector<std::pair<int, long>> heapAt;  // (moves, live heap kB) at each progress line
    };

    AutoPlay(Game& game, Options options);
    ~AutoPlay();
    AutoPlay(const AutoPlay&) = delete;
    AutoPlay& operator=(const AutoPlay&) = delete;

    // Headless: runs frames until the move count is reached, the app quits or `maxSeconds` of virtual
    // time pass. Returns the exit code: 0 when no error line was logged and no screen stuck.
    int RunHeadless(double maxSeconds);
    const Figures& figures() const { return figures_; }
    bool done() const { return done_; }
    static bool ParseMode(const std::string& text, Mode& mode);
    // Resident memory of this process in kB (0 where it cannot be read).
    static long RssKb();
    // Bytes in live heap blocks in kB (the sanitizer's count under ASan, else the C library's).
    static long HeapKb();

  private:
    struct Event {
        int delay;  // frames after the previous event
        int phase;  // engine::PointerPhase
        engine::Vec2 pos;
    };
    void Frame(double dt);
    void Decide();
    void TapAt(engine::Vec2 screen, int afterFrames);
    void Tap(const toolkit::GObject* o, int afterFrames = 24);
    void DragTo(engine::Vec2 from, engine::Vec2 to, int afterFrames);
    bool PlayLink(const Screen& s);
    bool PlayBlocks();
    bool Visit(const Screen& s);
    bool Leave(const Screen& s);
    void Progress();
    void Report(const char* what);
    std::string StuckDetail() const;
    void Trace(const char* what, const std::string& screen, const std::string& button) const;

    Game& game_;
    Options options_;
    Figures figures_;
    std::mt19937 rng_;
    int hook_ = 0, logSub_ = 0;
    // Error lines logged on other threads, counted there and added to the figures on the main thread.
    const std::thread::id mainThread_ = std::this_thread::get_id();
    std::atomic<int> otherThreadErrors_{0};
    void TakeOtherThreadErrors();
    std::deque<Event> events_;
    int cooldown_ = 0;
    bool done_ = false;
    // The windows' tour: which visit buttons were taken this round, and when the round began.
    std::map<std::string, std::set<std::string>> visited_;
    int tourAt_ = 0;
    bool touring_ = false;
    int pausesThisRound_ = 0;
    std::string lastScreen_;
    double sinceProgress_ = 0;
    int lastReport_ = 0;
    // What the last look at the board saw, to tell a move that went through from one refused.
    int lastLeft_ = 0, lastFilled_ = -1, lastScore_ = -1, guideAttempt_ = 0, lastChoices_ = 0;
};

}  // namespace pebblix
