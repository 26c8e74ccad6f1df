/*
 * Turns script text into a list of steps and plays them against a Game, with no user at the
 * controls. ParseScript checks each line before anything runs; Run then hands each step to the
 * method for its kind. Those methods push input or change focus and advance the app with RunFor,
 * so the game reacts between steps. Input is given in design coordinates and converted to screen
 * pixels just before it is pushed. The script's end, a quit step and RunDefault all pass through
 * FinishRequests.
 */
#include "app/HeadlessRunner.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/log.h"

namespace pebblix {

namespace {
// The bound holds for both signs, ends included: -100000 passes, 100001 does not. NaN and
// infinities are refused.
bool Coord(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxScriptCoord;
}
}  // namespace

// Steps are appended, so whatever the caller already had in `steps` stays in front, and after a
// false return the steps of the good lines before the bad one are still there. Text with only
// blanks and comments succeeds and adds nothing.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // script text.
        ++n;
        // A log line's text is taken whole, '#' and all; elsewhere '#' starts a comment.
        {
            // The first word is read through a stream of its own, so the parse below starts from
            // the beginning of the line. "tap 10 20 # ok" is cut to "tap 10 20 ", while "log info
            // #3" keeps its text.
            std::istringstream first(line);
            std::string word;
            first >> word;
            if (word != "log")
                if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        }
        std::istringstream ls(line);
        std::string cmd;
        if (!(ls >> cmd)) continue;
        ScriptStep s{};
        s.line = n;
        bool ok = true;
        if (cmd == "wait") {
            s.kind = ScriptStep::Kind::Wait;
            ok = static_cast<bool>(ls >> s.seconds) && s.seconds >= 0 && s.seconds <= kMaxScriptWait;
        } else if (cmd == "tap") {
            s.kind = ScriptStep::Kind::Tap;
            ok = static_cast<bool>(ls >> s.x >> s.y) && Coord(s.x) && Coord(s.y);
        } else if (cmd == "drag") {
            s.kind = ScriptStep::Kind::Drag;
            ok = static_cast<bool>(ls >> s.x >> s.y >> s.x2 >> s.y2) && Coord(s.x) && Coord(s.y) &&
                 Coord(s.x2) && Coord(s.y2);
            // The duration is optional. A failed read leaves 0 in the variable, so the default has
            // to be assigned here: "drag 0 0 10 10" takes 0.3 seconds.
            if (ok && !(ls >> s.seconds)) s.seconds = 0.3;
            ok = ok && s.seconds >= 0 && s.seconds <= kMaxScriptDrag;
        } else if (cmd == "shot") {
            s.kind = ScriptStep::Kind::Shot;
            ok = static_cast<bool>(ls >> s.name);
        } else if (cmd == "back") {
            s.kind = ScriptStep::Kind::Back;
        } else if (cmd == "quit") {
            s.kind = ScriptStep::Kind::Quit;
        } else if (cmd == "away") {
            s.kind = ScriptStep::Kind::Away;
            // Away is time passing like a wait, and as bounded: a huge one would run the clock for ever.
            ok = static_cast<bool>(ls >> s.seconds) && s.seconds >= 0 && s.seconds <= kMaxScriptWait;
        } else if (cmd == "log") {
            // The rest of the line, as a subsystem would log it.
            s.kind = ScriptStep::Kind::Log;
            std::string type;
            ok = static_cast<bool>(ls >> type) &&
                 (type == "error" || type == "warning" || type == "exception" || type == "info");
            // Skips the blanks after the type and keeps the text's inner spaces: "log error  disk
            // full" logs "disk full".
            std::getline(ls >> std::ws, s.name);
            // "info" ends up in the last branch. So does an unknown type, but `ok` is already
            // false for it.
            s.logType = type == "error"       ? engine::LogType::Error
                        : type == "exception" ? engine::LogType::Exception
                        : type == "warning"   ? engine::LogType::Warning
                                              : engine::LogType::Log;
            ok = ok && !s.name.empty();
        } else {
            error = "line " + std::to_string(n) + ": unknown command \"" + cmd + "\"";
            return false;
        }
        // A leftover word makes a command bad: "tap 10 20 30" is refused instead of losing the 30.
        std::string extra;
        if (ok && s.kind != ScriptStep::Kind::Log && (ls >> extra) && s.kind != ScriptStep::Kind::Drag)
            ok = false;
        if (!ok) {
            error = "line " + std::to_string(n) + ": bad arguments for \"" + cmd + "\"";
            if (s.kind == ScriptStep::Kind::Wait || s.kind == ScriptStep::Kind::Away)
                error += " (seconds from 0 to " + std::to_string(static_cast<int>(kMaxScriptWait)) + ")";
            else if (s.kind == ScriptStep::Kind::Drag)
                error += " (seconds from 0 to " + std::to_string(static_cast<int>(kMaxScriptDrag)) + ")";
            return false;
        }
        steps.push_back(std::move(s));
    }
    return true;
}

void HeadlessRunner::Wait(double seconds) {
    game_.app().RunFor(seconds);
}

// The clock advances one fixed step after the press and one after the release, so the game gets to
// process them apart. The point is converted once, so both land on the same pixel.
void HeadlessRunner::Tap(float x, float y) {
    auto& app = game_.app();
    const engine::Vec2 p = game_.DesignToScreen({x, y});
    app.input().Push(engine::PointerPhase::Began, p);
    app.RunFor(app.options().fixedStep);
    app.input().Push(engine::PointerPhase::Ended, p);
    app.RunFor(app.options().fixedStep);
}

void HeadlessRunner::Back() {
    auto& app = game_.app();
    app.input().PushBack();
    app.RunFor(app.options().fixedStep);
}

void HeadlessRunner::Drag(float x1, float y1, float x2, float y2, double seconds) {
    auto& app = game_.app();
    const double step = app.options().fixedStep;
    // Rounds up, and a drag of 0 seconds still moves once. At a step of 1/60, 0.3 seconds gives 18
    // moves, or 20 steps with the press and the release.
    const int frames = std::max(1, static_cast<int>(std::ceil(seconds / step)));
    app.input().Push(engine::PointerPhase::Began, game_.DesignToScreen({x1, y1}));
    app.RunFor(step);
    for (int i = 1; i <= frames; ++i) {
        // Runs from 1/frames to exactly 1, so the last move is already at the end point where the
        // release follows. With 18 frames, i = 9 is halfway.
        const float t = static_cast<float>(i) / frames;
        app.input().Push(engine::PointerPhase::Moved,
                         game_.DesignToScreen({x1 + (x2 - x1) * t, y1 + (y2 - y1) * t}));
        app.RunFor(step);
    }
    app.input().Push(engine::PointerPhase::Ended, game_.DesignToScreen({x2, y2}));
    app.RunFor(step);
}

void HeadlessRunner::Away(double seconds) {
    auto& app = game_.app();
    app.SetFocused(false);
    app.RunFor(seconds);
    app.SetFocused(true);
    // One more step lets the app react to its return before the next script step.
    app.RunFor(app.options().fixedStep);
}

// The result says whether the run may go on: a skipped shot counts as success, so the same script
// also works without a directory.
bool HeadlessRunner::Shot(const std::string& name) {
    if (shotsDir_.empty()) {
        engine::Log::Warn("screenshot \"" + name + "\" skipped: no --shots directory");
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(shotsDir_, ec);
    std::string file = name;
    // "menu" becomes "menu.png" and "menu.png" stays. The length test comes first because size() -
    // 4 would wrap around for a shorter name.
    if (file.size() < 4 || file.substr(file.size() - 4) != ".png") file += ".png";
    // Names are plain file names: a script cannot write outside its shots directory.
    if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
        file.starts_with("..")) {
        engine::Log::Error("screenshot name \"" + name + "\" is not a plain file name");
        return false;
    }
    const auto path = (std::filesystem::path(shotsDir_) / file).string();
    return game_.app().renderer().SavePng(path);
}

int HeadlessRunner::Run(const std::vector<ScriptStep>& steps) {
    for (const auto& s : steps) {
        // Once the app is quitting the remaining steps are dropped, but the run still finishes its
        // requests and returns 0.
        if (game_.app().quitting()) break;
        switch (s.kind) {
            case ScriptStep::Kind::Wait:
                Wait(s.seconds);
                break;
            case ScriptStep::Kind::Back:
                Back();
                break;
            case ScriptStep::Kind::Tap:
                Tap(s.x, s.y);
                break;
            case ScriptStep::Kind::Drag:
                Drag(s.x, s.y, s.x2, s.y2, s.seconds);
                break;
            case ScriptStep::Kind::Shot:
                if (!Shot(s.name)) return 1;
                break;
            case ScriptStep::Kind::Away:
                Away(s.seconds);
                break;
            case ScriptStep::Kind::Log:
                engine::Log::Write(s.logType, s.name);
                break;
            // Returns from here because a break would only leave the switch and carry on with the
            // next step.
            case ScriptStep::Kind::Quit:
                FinishRequests();
                return 0;
        }
    }
    FinishRequests();
    return 0;
}

int HeadlessRunner::RunDefault(double seconds) {
    Wait(seconds);
    // The result is kept until the requests have finished, so a failed screenshot does not cut
    // them short.
    const bool ok = Shot("last");
    FinishRequests();
    return ok ? 0 : 1;
}

void HeadlessRunner::FinishRequests() {
    // A scripted run is over in a blink of real time; what it sent should still arrive. A frame
    // finishes the components' pending sends first.
    auto& app = game_.app();
    app.RunFor(app.options().fixedStep);
    app.web().WaitAll(kFinishRequestsMs);
}

}  // namespace pebblix
