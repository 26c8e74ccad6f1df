#pragma once
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/log.h"

namespace pebblix {

// One step of a headless script.
struct ScriptStep {
    enum class Kind { Wait, Tap, Drag, Shot, Quit, Away, Log, Back } kind;
    double seconds = 0;
    float x = 0, y = 0, x2 = 0, y2 = 0;  // design coordinates
    std::string name;                    // a shot's file name, a log line's text
    engine::LogType logType = engine::LogType::Log;
    int line = 0;
};

// Limits of a script: an hour of virtual time per wait, a minute per drag, coordinates within reach of
// the 640 x 1136 layout.
inline constexpr double kMaxScriptWait = 3600, kMaxScriptDrag = 60;
inline constexpr float kMaxScriptCoord = 100000;

// Parses a script: one command a line, '#' starts a comment.
//   wait SECONDS | tap X Y | drag X1 Y1 X2 Y2 [SECONDS] | shot NAME | quit
//   away SECONDS (the app loses focus for that long) | log error|warning|exception|info TEXT
//   back (the back key: Android's back button, Escape on the desktop)
// Returns false with `error` naming the line on the first bad line.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

// Runs the game on the virtual clock through a script (or, with none, the start-up for a few seconds),
// writing screenshots into `shotsDir`. Returns the process exit code.
class HeadlessRunner {
  public:
    HeadlessRunner(Game& game, std::string shotsDir) : game_(game), shotsDir_(std::move(shotsDir)) {}
    int Run(const std::vector<ScriptStep>& steps);
    int RunDefault(double seconds = 3.0);

    void Wait(double seconds);
    void Tap(float x, float y);
    // One press of the back key.
    void Back();
    void Drag(float x1, float y1, float x2, float y2, double seconds);
    bool Shot(const std::string& name);
    // The app loses focus, `seconds` pass, it comes back.
    void Away(double seconds);
    // Web requests still in flight at the end of a run get this long (real time) to finish.
    static constexpr int kFinishRequestsMs = 5000;

  private:
    void FinishRequests();

    Game& game_;
    std::string shotsDir_;
};

}  // namespace pebblix
