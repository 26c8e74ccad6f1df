#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "link/ILLLookView.h"

namespace pebblix {

class LLLookCtrl;
struct LgeText;
namespace toolkit {
class GObject;
}

// The level's ends as windows: the continue offer (ContinueWnd) and the result (GameOverWnd).
class LevelOutcome final : public ILLLookOutcome {
  public:
    // Attaches the continue and result windows to `ctrl` and the pause window to the game window's
    // pause button; the outcome lives for the process.
    static void Install(LLLookCtrl& ctrl);
    static LevelOutcome& Get();

    void ShowContinue(bool isBom, int time, std::function<void(bool)> answer, int bornCount) override;
    void ShowResult(bool isWin, int boxMax, int time, int starLv, std::function<void(bool)> answer,
                    int bornCount) override;
    void PrepareResult(bool isWin) override;
};

namespace level_windows {

// Whether a window of that name is on the window root's stack.
bool WindowOpen(std::string_view name);
// The ad layer's answers; a missing answer means no advert.
bool HasVideo();
bool ShowVideo(std::function<void(bool)> done);
bool HasIntersVideo();
bool ShowIntersVideo(std::function<void(bool)> done);
// A text of the built-in library in the current language.
std::string Lge(const LgeText& text);
// Text into a field, a button's title or a component's "title" child; nothing for null.
void SetLabel(toolkit::GObject* obj, const std::string& text);

}  // namespace level_windows

}  // namespace pebblix
