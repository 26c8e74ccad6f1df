/*
 * Plays the game without a person and measures how it holds up. A frame hook sends queued pointer
 * events to the input; once the queue is empty and the cooldown has run out, Decide looks at the
 * top window and picks the next step: a move, a button to visit on a round of the windows, or a
 * way out. Each step is only queued, and its effect is read from the screen or the board at a
 * later look. Errors, memory, moves and stuck spells gather in figures_, from which RunHeadless
 * makes the exit code. The hook and the log subscription last from constructor to destructor.
 */
#include "app/AutoPlay.h"

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "blocks/Els1010.h"
#include "blocks/ElsAddOneWnd.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsUnitUI.h"
#include "data/MyData.h"
#include "engine/app.h"
#include "engine/log.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/catalogue/ImgMgr.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "ui/UIBase.h"
#include "ui/UIBaseManaged.h"
#include "ui/UIRoot.h"
#include "ui/UIUtils.h"

namespace pebblix {

using engine::PointerPhase;
using engine::Vec2;
using toolkit::GComponent;
using toolkit::GObject;

namespace {

// The two window bases are tried one after the other. A null pointer fails both casts and gives
// "?", which StuckDetail relies on when it lists a stack with empty entries.
std::string NameOf(const IUI* ui) {
    if (auto* w = dynamic_cast<const UIBaseWindow*>(ui)) return w->WndName();
    if (auto* m = dynamic_cast<const UIBaseManaged*>(ui)) return m->WndName();
    return "?";
}

// Accepts null. A zero-sized object is refused because its middle is no place to tap. This does
// not tell whether another object lies on top; TapReaches answers that.
bool Reachable(GObject* o) {
    return o && o->onStage() && o->internalVisible() && o->enabled() && o->width() > 0 && o->height() > 0;
}

// Whether a tap at the object's middle lands on it (or on something inside it).
bool TapReaches(Game& game, GObject* o) {
    // The hit test gives the object under the point, and the walk goes up through its parents. A
    // label inside the button leads up to the button; a window lying over it has a chain that
    // misses it, and the answer is false.
    toolkit::GRoot* root = game.uiRoot();
    if (!root) return false;
    for (GObject* hit = root->HitTestScreen(ScreenCentre(game, o)); hit; hit = hit->parent())
        if (hit == o) return true;
    return false;
}

// Appends to the list in child order, depth first, without clearing it. A hidden component is
// skipped with all it holds.
void CollectButtons(Game& game, GComponent* c, std::vector<GObject*>& out) {
    for (int i = 0; i < c->numChildren(); ++i) {
        GObject* o = c->GetChildAt(i);
        if (!o || !o->internalVisible()) continue;
        // The button test comes before the component test, so a button is not searched for further
        // buttons, even when it turns out to be out of reach.
        if (o->asButton()) {
            if (Reachable(o) && TapReaches(game, o)) out.push_back(o);
        } else if (GComponent* sub = o->asCom()) {
            CollectButtons(game, sub, out);
        }
    }
}

// How the bots leave a window and which of its buttons they visit on a round of the windows. Visits
// never spend coins or start adverts; the exits are tried in order.
struct Rule {
    std::vector<std::string> visits, exits;
};

// The modes need separate tables because the same window is left differently: MainWnd by LoginBtn
// for the link bot, by _NewGameBtn for the block bot. The tables are static, so references into
// them stay valid for the whole run.
const std::map<std::string, Rule>& Rules(AutoPlay::Mode mode) {
    // Names are compared exactly, so each spelling in use needs its own entry. This list must
    // stand before the two tables, which copy it into their last entry.
    static const std::vector<std::string> kClose = {"close_btn", "closeBtn", "_CloseBtn",  "closebtn",
                                                    "okBtn",     "BackBtn",  "continueBtn"};
    static const std::map<std::string, Rule> link = {
        {"MainWnd", {{"MainLvBtn", "taskBtn", "imgBtn", "CoinBtn"}, {"LoginBtn"}}},
        {"LevelWnd", {{"shopBtn", "taskBtn", "imgBtn", "CoinBtn"}, {"BackBtn"}}},
        {"PauseWnd", {{"themeBtn", "homeBtn"}, {"continueBtn", "close_btn"}}},
        {"ThemeWnd", {{"tab1", "tab0"}, {"close_btn"}}},
        {"TaskWnd", {{"tab1", "tab2", "tab0"}, {"close_btn"}}},
        {"GameOverWnd", {{"taskBtn"}, {"NextBtn", "_ContinueBtn"}}},
        {"ContinueWnd", {{}, {"close_btn"}}},
        {"NewGameWnd", {{}, {"close_btn"}}},
        {"", {{}, kClose}},
    };
    static const std::map<std::string, Rule> blocks = {
        {"MainWnd", {{"MainLvBtn", "taskBtn", "imgBtn", "CoinBtn"}, {"_NewGameBtn"}}},
        {"LevelWnd", {{"shopBtn", "taskBtn", "imgBtn"}, {"BackBtn"}}},
        {"GameWnd", {{}, {"SKIPBtn", "pauseBtn"}}},  // a link level came up: leave it for home
        {"PauseWnd", {{}, {"homeBtn"}}},
        {"ThemeWnd", {{"tab1", "tab0"}, {"close_btn"}}},
        {"TaskWnd", {{"tab1", "tab2", "tab0"}, {"close_btn"}}},
        {"NewGameWnd", {{}, {"bigBtn1", "_PlayBtn"}}},
        {"ElsPauseWnd", {{"homeBtn"}, {"continueBtn"}}},
        {"ElsGameOverWnd", {{}, {"StartBtn"}}},
        {"1010ContinueWnd", {{}, {"_CloseBtn"}}},
        {"ProtectionWnd", {{}, {"_CloseBtn"}}},
        {"", {{}, kClose}},
    };
    return mode == AutoPlay::Mode::Link ? link : blocks;
}

// In block mode Decide lifts a stored level from 1 to 19 up to this one; a level of 0 is left
// alone.
constexpr int kBlocksLevel = 20;
// Counted in frames, while kStartSeconds is compared with virtual seconds.
constexpr int kSettleFrames = 30;
constexpr double kStartSeconds =
    5;  // the start-up, before the bot's first look  // the main window offers the block game from here

// A window without an entry gets the table's last one: no visits, and the common close buttons as
// exits. Removing that entry would make at() throw.
const Rule& RuleFor(AutoPlay::Mode mode, const std::string& name) {
    const auto& rules = Rules(mode);
    auto it = rules.find(name);
    return it != rules.end() ? it->second : rules.at("");
}

}  // namespace

// Depth-first search for the first visible object of that name that passes Reachable. It need not
// be a button, and a covered one is still returned. A match that is disabled does not end the
// search, which goes on into its children and siblings. Null when nothing is found.
GObject* FindButton(GComponent* root, const std::string& name) {
    if (!root) return nullptr;
    for (int i = 0; i < root->numChildren(); ++i) {
        GObject* o = root->GetChildAt(i);
        if (!o || !o->internalVisible()) continue;
        if (o->name() == name && Reachable(o)) return o;
        if (GComponent* sub = o->asCom())
            if (GObject* found = FindButton(sub, name)) return found;
    }
    return nullptr;
}

// The middle is taken in the object's own coordinates, (50, 20) for one of 100 by 40, then carried
// to the root and from there to the screen, since pointer events are pushed in screen positions.
Vec2 ScreenCentre(Game& game, const GObject* o) {
    return game.DesignToScreen(o->LocalToRoot({o->width() * 0.5f, o->height() * 0.5f}));
}

// An advert goes before the window stack. The lock is reported beside the name, so Decide can
// notice a new screen even while touches are locked.
Screen TopScreen(Game& game) {
    Screen s;
    s.locked = UIUtils::TouchLockCount() > 0;
    // A full-screen advert takes every touch above all windows.
    if (toolkit::GRoot* root = game.uiRoot())
        for (int i = 0; i < root->numChildren(); ++i) {
            GObject* o = root->GetChildAt(i);
            if (o && o->name() == "AdOverlay" && o->internalVisible() && o->asCom()) {
                s.name = "AdOverlay";
                s.root = o->asCom();
            }
        }
    if (s.name.empty() && UIRoot::inst()) {
        const auto& stack = UIRoot::inst()->Data();
        // The top window is at the end of the stack, hence the reverse walk. Entries that are
        // null, have no component or are hidden are passed over; if none is left, root stays null
        // and Decide waits.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            IUI* ui = *it;
            GComponent* w = ui ? ui->Wnd() : nullptr;
            if (!w || !w->internalVisible()) continue;
            std::string name = NameOf(ui);
            if (name == "TipWnd") continue;  // a toast: touches go through to the window below
            s.name = std::move(name);
            s.window = ui;
            s.root = w;
            break;
        }
    }
    if (s.root) CollectButtons(game, s.root, s.exits);
    return s;
}

// Only the two exact lower-case words are accepted. On false, mode keeps its old value.
bool AutoPlay::ParseMode(const std::string& text, Mode& mode) {
    if (text == "link")
        mode = Mode::Link;
    else if (text == "blocks")
        mode = Mode::Blocks;
    else
        return false;
    return true;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers by these macros, Clang through __has_feature. That one is tested in
// a nested #if because a preprocessor without it could not parse the call.
#define PEBBLIX_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PEBBLIX_SANITIZER_HEAP 1
#endif
#endif
#ifdef PEBBLIX_SANITIZER_HEAP
// The sanitizer runtime's own count (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Live heap in kB. Figures are comparable only between builds of the same kind, as a sanitizer
// build asks a different source.
long AutoPlay::HeapKb() {
#ifdef PEBBLIX_SANITIZER_HEAP
    // A sanitizer's allocator replaces malloc's (mallinfo2 sees nothing) and keeps freed blocks in
    // quarantine: ask it for the live bytes.
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    // Large blocks that malloc maps directly are counted in hblkhd and not in uordblks, so both
    // are needed. The fields of mallinfo2 are size_t, where the older mallinfo has int and wraps
    // on big heaps.
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#endif
}

// Resident memory in kB from the kernel's status text. The first six characters, "VmRSS:", are cut
// off and the stream skips the blanks before the number. Gives 0 when the file or the line is not
// there.
long AutoPlay::RssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream ls(line.substr(6));
            long kb = 0;
            ls >> kb;
            return kb;
        }
    return 0;
}

AutoPlay::AutoPlay(Game& game, Options options) : game_(game), options_(options), rng_(options.seed) {
    figures_.rssStartKb = figures_.rssPeakKb = RssKb();
    figures_.heapStartKb = HeapKb();
    // With tourEvery at 100 this is -100 + 20 = -80, so the test in Decide, moves - tourAt_ >=
    // 100, first holds at move 20. The max keeps the wait at one move or more when tourEvery is
    // below 5.
    tourAt_ = -options_.tourEvery + std::max(1, options_.tourEvery / 5);  // the first round comes early
    logSub_ =
        engine::Log::Subscribe([this](const std::string& message, const std::string&, engine::LogType t) {
            // The callback runs on whichever thread logs, so the thread is checked before any
            // figure is touched. Lines that begin with "autoplay:" are counted too, but not
            // echoed, since they name the place themselves.
            if (t == engine::LogType::Error || t == engine::LogType::Exception) {
                if (std::this_thread::get_id() != mainThread_) {
                    ++otherThreadErrors_;  // the figures and the screen belong to the main thread
                    return;
                }
                // Both conditions must hold for a start-up error: one logged at 6 seconds with no
                // move made already goes to errors. The difference matters in RunHeadless, where
                // only errors spoil the exit code.
                ++(figures_.moves == 0 && figures_.virtualSeconds < kStartSeconds ? figures_.startupErrors
                                                                                  : figures_.errors);
                // The line itself is on stderr already; this ties it to the bot's place.
                if (message.rfind("autoplay:", 0) != 0)
                    std::fprintf(stderr, "autoplay: error line after move %d on %s\n", figures_.moves,
                                 lastScreen_.c_str());
            }
        });
    hook_ = game_.app().AddFrameHook(engine::FramePhase::Late, [this](double dt) { Frame(dt); });
}

// The application may be gone before the bot, and then its hook must not be touched. The log does
// not depend on it, so that subscription is dropped in either case; otherwise the log would call
// into a destroyed object.
AutoPlay::~AutoPlay() {
    if (engine::App::HasCurrent()) game_.app().RemoveFrameHook(hook_);
    engine::Log::Unsubscribe(logSub_);
}

// An event's delay counts frames after the event before it. Queued in frame N, the press goes out
// in N+1 and the release in N+2. The cooldown starts counting only then, so with afterFrames at 40
// the next look comes in frame N+42.
void AutoPlay::TapAt(Vec2 p, int afterFrames) {
    events_.push_back({0, static_cast<int>(PointerPhase::Began), p});
    events_.push_back({1, static_cast<int>(PointerPhase::Ended), p});
    cooldown_ = afterFrames;
}

void AutoPlay::Tap(const GObject* o, int afterFrames) {
    TapAt(ScreenCentre(game_, o), afterFrames);
}

// The press is followed by twelve moves, four holding moves and the release, each one frame after
// the last, so the finger lifts 17 frames after it touched.
void AutoPlay::DragTo(Vec2 from, Vec2 to, int afterFrames) {
    events_.push_back({0, static_cast<int>(PointerPhase::Began), from});
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) {
        // Even steps along a straight line: i = 6 is halfway, and i = 12 gives exactly 1, which
        // lands on the target.
        const float t = static_cast<float>(i) / kSteps;
        events_.push_back({1, static_cast<int>(PointerPhase::Moved), from + (to - from) * t});
    }
    for (int i = 0; i < 4; ++i)  // a moment's hold, as a finger rests before letting go
        events_.push_back({1, static_cast<int>(PointerPhase::Moved), to + Vec2{i % 2 ? 1.5f : 0.f, 0.f}});
    // The last holding move is 1.5 to the side, so the release names the exact target again.
    events_.push_back({1, static_cast<int>(PointerPhase::Ended), to});
    cooldown_ = afterFrames;
}

void AutoPlay::TakeOtherThreadErrors() {
    // The exchange reads and clears in one step, so an error logged at the same moment is kept for
    // the next call and not lost.
    if (const int n = otherThreadErrors_.exchange(0)) {
        figures_.errors += n;
        std::fprintf(stderr, "autoplay: %d error line(s) on another thread by move %d on %s\n", n,
                     figures_.moves, lastScreen_.c_str());
    }
}

// Runs once a frame: waiting events first, then the cooldown, then a decision. Errors from other
// threads are collected even after the bot is done, while its clock stops there.
void AutoPlay::Frame(double dt) {
    TakeOtherThreadErrors();
    if (done_) return;
    figures_.virtualSeconds += dt;
    sinceProgress_ += dt;
    // Events with no delay left go out in the same frame. The first one that still has to wait
    // ends the frame's work, which keeps the order and holds back the cooldown.
    while (!events_.empty()) {
        if (events_.front().delay > 0) {
            --events_.front().delay;
            return;
        }
        game_.app().input().Push(static_cast<PointerPhase>(events_.front().phase), events_.front().pos);
        events_.pop_front();
    }
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    Decide();
}

namespace {
std::string Steps(StepTable steps) {
    std::string d = " steps";
    for (const ElsStep& st : steps) d += " " + std::to_string(st.dx) + "," + std::to_string(st.dy);
    return d;
}
}  // namespace

// Describes the block game for the stuck line, or gives an empty text when that game is not up.
// The number of places comes from the last PlayBlocks, so it can be older than the board printed
// beside it.
std::string AutoPlay::StuckDetail() const {
    if (options_.mode != Mode::Blocks || !Els1010::inst || !Els1010::inst->Wnd() || !ElsPanelUI::UI_)
        return "";
    ElsAddOneWnd* wnd = Els1010::inst->Wnd();
    std::string d = " (block game: " + std::to_string(lastChoices_) + " places that fit, over " +
                    std::to_string(wnd->IsGameOver()) + ", coins " + std::to_string(MyData::CoinNum()) +
                    ", slots";
    for (int slot = 0; slot < ElsAddOneWnd::BoxMax_; ++slot) {
        ElsGroupUI* g = wnd->GetGroup(slot);
        d += g ? " [" + std::to_string(slot) + (g->Gray() ? " grey" : "") + (g->Landing() ? " landing" : "") +
                     (g->Dragging() ? " dragging" : "") + Steps(g->Offset()) + "]"
               : " -";
    }
    if (toolkit::GRoot* root = game_.uiRoot()) {
        d += "; under slot 0:";
        // Lists the object hit at the first slot and its parents, which shows whether something
        // lies over the piece.
        const Vec2 at = game_.DesignToScreen(wnd->PanelToRoot(wnd->SlotPos(0)));
        for (GObject* o = root->HitTestScreen(at); o; o = o->parent()) d += " " + o->name();
        d += root->touchable() ? "" : " (UI off)";
    }
    if (UIRoot::inst()) {
        d += "; stack:";
        for (IUI* ui : UIRoot::inst()->Data())
            d += " " + NameOf(ui) + (ui && ui->Wnd() && ui->Wnd()->internalVisible() ? "" : "(hidden)");
    }
    d += "; board";
    for (int y = 0; y < ElsPanelUI::H; ++y) {
        d += ' ';
        for (int x = 0; x < ElsPanelUI::W; ++x) {
            // A missing cell prints as '.', just like a free one. Each row starts with a blank.
            ElsUnitUI* u = ElsPanelUI::UI_->Cell(x, y);
            d += u && u->Status() == ElsStatus::FILL ? '#' : '.';
        }
    }
    return d + ")";
}

// Called on a new screen, on a counted move and after a stuck report, so a second report needs
// another full stuckSeconds without progress.
void AutoPlay::Progress() {
    sinceProgress_ = 0;
}

// Besides printing, this takes the memory samples. The peak is only the highest value seen at a
// report, so a short rise between two reports goes unnoticed.
void AutoPlay::Report(const char* what) {
    const long rss = RssKb();
    figures_.rssEndKb = rss;
    figures_.rssPeakKb = std::max(figures_.rssPeakKb, rss);
    figures_.heapEndKb = HeapKb();
    figures_.heapAt.push_back({figures_.moves, figures_.heapEndKb});
    std::fprintf(stderr,
                 "autoplay: %s: %d moves, %d games, %.2f h virtual, %zu screens, rss %ld kB, heap %ld kB, "
                 "%d error lines (%d at start-up), %d stuck\n",
                 what, figures_.moves, figures_.games, figures_.virtualSeconds / 3600.0,
                 figures_.windows.size(), rss, figures_.heapEndKb, figures_.errors, figures_.startupErrors,
                 figures_.stuck);
}

// Takes one step at most. New screen, stuck, move limit and report are checked before the lock and
// the missing window, so a game that stays locked or shows nothing is still found to be stuck.
void AutoPlay::Decide() {
    if (options_.mode == Mode::Blocks && ImgMgr::MaxLv() > 0 && ImgMgr::MaxLv() < kBlocksLevel) {
        // The block bot plays as someone who has reached the main window's block game.
        ImgMgr::SetMaxLv(kBlocksLevel);
    }
    const Screen s = TopScreen(game_);
    if (s.name != lastScreen_) {
        if (!s.name.empty() && figures_.windows.insert(s.name).second)
            std::fprintf(stderr, "autoplay: first %s after %d moves\n", s.name.c_str(), figures_.moves);
        // Stands inside the screen change, so a result window counts one game however long it
        // stays up.
        if (s.name == "GameOverWnd" || s.name == "ElsGameOverWnd") ++figures_.games;
        Trace("screen", s.name, lastScreen_);
        lastScreen_ = s.name;
        Progress();
        // A window that has just come up may still be moving in: look again once it has settled.
        cooldown_ = kSettleFrames;
        return;
    }
    if (sinceProgress_ > options_.stuckSeconds) {
        ++figures_.stuck;
        engine::Log::Error("autoplay: stuck on " + (s.name.empty() ? std::string("no window") : s.name) +
                           " for " + std::to_string(static_cast<int>(options_.stuckSeconds)) +
                           " s after move " + std::to_string(figures_.moves) + StuckDetail());
        Progress();
        // Then as a player would: out through the pause window and home, and back into the game.
        touring_ = true;
        // Clearing the round's memory makes the pause window due again at the next game window, so
        // the round starts over.
        tourAt_ = figures_.moves;
        visited_.clear();
        pausesThisRound_ = 0;
        if (options_.stopWhenStuck) {
            done_ = true;
            game_.app().Quit(1);
            return;
        }
    }
    // A limit of 0 means no limit.
    if (options_.moves > 0 && figures_.moves >= options_.moves) {
        done_ = true;
        Report("done");
        game_.app().Quit(0);
        return;
    }
    if (figures_.moves - lastReport_ >= options_.reportEvery) {
        lastReport_ = figures_.moves;
        Report("progress");
    }
    // A tap made now would be lost, so look again shortly.
    if (s.locked || !s.root) {
        cooldown_ = 6;
        return;
    }
    if (s.name == "AdOverlay") {
        if (GObject* close = FindButton(s.root, "closeBtn"))
            Tap(close, 20);
        else
            cooldown_ = 30;
        return;
    }
    const bool gameWnd = (options_.mode == Mode::Link && s.name == "GameWnd") ||
                         (options_.mode == Mode::Blocks && s.name == "1010AddOneWnd");
    if (gameWnd) {
        // The gap is counted from the start of the previous round, not its end.
        if (!touring_ && figures_.moves - tourAt_ >= options_.tourEvery) {
            touring_ = true;
            tourAt_ = figures_.moves;
            visited_.clear();
            pausesThisRound_ = 0;
        }
        // The round goes through the pause window, as often as it takes to visit each of its buttons
        // (a window opened from it may close it).
        const char* pause = options_.mode == Mode::Link ? "pauseBtn" : "_PauseBtn";
        const std::string pauseWnd = options_.mode == Mode::Link ? "PauseWnd" : "ElsPauseWnd";
        const auto& todo = RuleFor(options_.mode, pauseWnd).visits;
        const auto& seen = visited_[pauseWnd];
        const bool more =
            std::any_of(todo.begin(), todo.end(), [&](const std::string& v) { return !seen.count(v); });
        // The cap is one more than the buttons to visit: three pauses a round for PauseWnd in link
        // mode, two for ElsPauseWnd in block mode. Without it, a pause window that never comes up
        // would have the bot tap its button for ever.
        if (touring_ && more && pausesThisRound_ < static_cast<int>(todo.size()) + 1) {
            if (GObject* b = FindButton(s.root, pause)) {
                ++pausesThisRound_;
                Trace("visit", s.name, pause);
                Tap(b, 30);
                return;
            }
        }
        // Reached when nothing is left to visit, the cap is used up or the pause button cannot be
        // found; the round ends and play goes on.
        touring_ = false;
        const bool played = options_.mode == Mode::Link ? PlayLink(s) : PlayBlocks();
        if (!played) cooldown_ = 20;
        return;
    }
    // While a round is on, the window's unvisited buttons go before its exits.
    if (touring_ && Visit(s)) return;
    if (!Leave(s)) cooldown_ = 30;  // a window that goes by itself (a banner, a countdown)
}

bool AutoPlay::Visit(const Screen& s) {
    auto& seen = visited_[s.name];
    for (const auto& name : RuleFor(options_.mode, s.name).visits) {
        // The name is marked before the search, so a button that is not there is not looked for
        // again in this round.
        if (!seen.insert(name).second) continue;
        if (GObject* b = FindButton(s.root, name)) {
            Trace("visit", s.name, name);
            Tap(b, 40);
            return true;
        }
    }
    return false;
}

// Keeps no memory, unlike Visit: if the window is still there at the next look, the same exit is
// tapped again.
bool AutoPlay::Leave(const Screen& s) {
    for (const auto& name : RuleFor(options_.mode, s.name).exits)
        if (GObject* b = FindButton(s.root, name)) {
            Trace("leave", s.name, name);
            Tap(b, 40);
            return true;
        }
    return false;
}

void AutoPlay::Trace(const char* what, const std::string& screen, const std::string& button) const {
    if (options_.verbose)
        std::fprintf(stderr, "autoplay: %.2f s, move %d: %s %s by %s\n", figures_.virtualSeconds,
                     figures_.moves, what, screen.c_str(), button.c_str());
}

// Lets the game's own logic name a matching pair and taps its two boxes. False means there is
// nothing to do yet, and Decide waits 20 frames.
bool AutoPlay::PlayLink(const Screen& s) {
    LLLookViewHost* host = LLLookViewHost::inst();
    LLLookWnd* wnd = host ? host->Wnd() : nullptr;
    if (!wnd || !host->Ctrl()) return false;
    LLLookLogic& logic = host->Ctrl()->Logic_;
    if (logic.isGuide) {
        // The first run's tutorial: the player skips it.
        if (GObject* skip = FindButton(s.root, "SKIPBtn")) {
            Tap(skip, 60);
            return true;
        }
        return false;
    }
    const int left = static_cast<int>(logic.Box_.size());
    // A move is credited at a later look, when fewer boxes are left: 40 falling to 38 is one move.
    // A new level raises the number and only resets lastLeft_.
    if (left < lastLeft_) {
        ++figures_.moves;
        Progress();
    }
    lastLeft_ = left;
    if (left == 0) return false;  // the result is on its way
    std::vector<Point> points;
    if (!logic.DrawLine(points) || points.size() < 2) return false;  // a reshuffle may be under way
    // The two ends of the line are the boxes to tap; points between them are ignored.
    toolkit::GButton* a = wnd->FindBox(points.front().X, points.front().Y);
    toolkit::GButton* b = wnd->FindBox(points.back().X, points.back().Y);
    if (!a || !b) return false;
    // Both positions are worked out before the first tap. The second press waits six frames after
    // the first release, so the pair takes eight frames from first press to last release.
    events_.push_back({0, static_cast<int>(PointerPhase::Began), ScreenCentre(game_, a)});
    events_.push_back({1, static_cast<int>(PointerPhase::Ended), ScreenCentre(game_, a)});
    events_.push_back({6, static_cast<int>(PointerPhase::Began), ScreenCentre(game_, b)});
    events_.push_back({1, static_cast<int>(PointerPhase::Ended), ScreenCentre(game_, b)});
    cooldown_ = 12;
    return true;
}

bool AutoPlay::PlayBlocks() {
    if (!Els1010::inst) return false;
    ElsAddOneWnd* wnd = Els1010::inst->Wnd();
    ElsPanelUI* board = ElsPanelUI::UI_;
    if (!wnd || !wnd->Exist() || !board || wnd->IsGameOver()) return false;
    // A move counts once its piece has left the offer or the board has changed.
    int filled = 0;
    for (int x = 0; x < ElsPanelUI::W; ++x)
        for (int y = 0; y < ElsPanelUI::H; ++y)
            if (ElsUnitUI* u = board->Cell(x, y)) filled += u->Status() == ElsStatus::FILL;
    const int score = Els1010::inst->Params() ? Els1010::inst->Params()->score : 0;
    // Compared with the previous look. A negative lastFilled_ means there was none, so the first
    // look only stores its values. Either change will do, so a move that leaves the number of
    // filled cells equal still counts when the score differs.
    if (lastFilled_ >= 0 && (filled != lastFilled_ || score != lastScore_)) {
        ++figures_.moves;
        Progress();
    }
    lastFilled_ = filled;
    lastScore_ = score;

    auto toScreen = [&](Vec2 panel) { return game_.DesignToScreen(wnd->PanelToRoot(panel)); };
    struct Choice {
        int slot;
        ElsUnitUI* cell;
    };
    // One entry for each pair of slot and cell that fits. The draw is even over the pairs, so a
    // piece with twelve places is chosen three times as often as one with four.
    std::vector<Choice> choices;
    for (int slot = 0; slot < ElsAddOneWnd::BoxMax_; ++slot) {
        ElsGroupUI* g = wnd->GetGroup(slot);
        // Empty slots and pieces still moving or held are left out, as a drag could not pick them
        // up properly.
        if (!g || g->Landing() || g->Dragging()) continue;
        for (int x = 0; x < ElsPanelUI::W; ++x)
            for (int y = 0; y < ElsPanelUI::H; ++y)
                if (ElsUnitUI* u = board->Cell(x, y); u && ElsPanelUI::Fits(g->Offset(), u))
                    choices.push_back({slot, u});
    }
    const bool guide = Els1010::inst->Guide() && Els1010::inst->Guide()->OnGuide();
    lastChoices_ = static_cast<int>(choices.size());
    // The draw's upper bound is size() - 1, which would wrap round on an empty list.
    if (!choices.empty()) {
        // The tutorial wants its staged piece where the finger shows; otherwise any fitting place.
        Choice c = choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng_)];
        // Goes through the places in turn, so a place the tutorial refuses is followed by the next
        // one: with three places 0, 1, 2 and then 0 again.
        if (guide) {
            c = choices[static_cast<size_t>(guideAttempt_++) % choices.size()];
        }
        ElsGroupUI* g = wnd->GetGroup(c.slot);
        // Works back from the target cell: the group's own offset and the touch offset are taken
        // off the cell's position, so the finger is let go there and not on the cell itself.
        const Vec2 finger =
            board->CellPos(c.cell->X_, c.cell->Y_) - g->BigOffSetData() - ElsGroupUI::TouchOffSetY_;
        if (options_.verbose)
            std::fprintf(stderr, "autoplay: %.2f s, move %d: slot %d to cell %d,%d of %d places\n",
                         figures_.virtualSeconds, figures_.moves, c.slot, c.cell->X_, c.cell->Y_,
                         lastChoices_);
        DragTo(toScreen(wnd->SlotPos(c.slot)), toScreen(finger), 40);
        return true;
    }
    // Nothing fits: park a piece in the free storage slot when the coins allow, as the finger says.
    if (!wnd->GetGroup(3) && MyData::CoinNum() >= ElsParams::PushDCoin_)
        for (int slot = 0; slot < 3; ++slot)
            if (wnd->GetGroup(slot)) {
                // The first occupied slot of the three is used, and the release is aimed 170 units
                // along y from the storage slot's position.
                const Vec2 store = wnd->SlotPos(3) + Vec2{0, 170};
                DragTo(toScreen(wnd->SlotPos(slot)), toScreen(store), 40);
                return true;
            }
    // No place fits and nothing can be parked. If this lasts for stuckSeconds, Decide reports the
    // bot as stuck.
    return false;
}

// Advances 600 fixed steps at a time and tests the limits only between these runs, so the virtual
// time can pass maxSeconds by up to one run: 10 seconds with a step of 1/60.
int AutoPlay::RunHeadless(double maxSeconds) {
    auto& app = game_.app();
    const double step = app.options().fixedStep;
    while (!done_ && !app.quitting() && figures_.virtualSeconds < maxSeconds) app.RunFor(step * 600);
    // Ended by time or by the game quitting. Falling short of the wanted moves is a failure even
    // without an error line.
    if (!done_) {
        Report(figures_.virtualSeconds >= maxSeconds ? "out of time" : "quit");
        if (options_.moves > 0 && figures_.moves < options_.moves) return 1;
    }
    // A stop on being stuck makes no report, so the end figures are taken here in any case.
    figures_.rssEndKb = RssKb();
    figures_.heapEndKb = HeapKb();
    // Must come before the result, to include errors logged on other threads since the last frame.
    TakeOtherThreadErrors();
    return figures_.errors == 0 && figures_.stuck == 0 ? 0 : 1;
}

}  // namespace pebblix
