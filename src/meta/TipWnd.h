#pragma once
#include <map>
#include <string>

#include "data/TaskMgr.h"
#include "ui/UIBase.h"

namespace pebblix {

namespace toolkit {
class Controller;
}

// The short banner at the top of the screen: an achievement tier reached (with its icon and level)
// or a line of text. It sits above the coin displays, never blocks the screen and hides itself when
// its animation ends; a tap opens the achievements in the task window.
class TipWnd final : public UIBase<TipWnd> {
  public:
    static constexpr int kAchievementModel = 0;
    static constexpr int kTextModel = 1;

    TipWnd() : UIBase("TipWnd") {}
    uint8_t CanShowAdsBanner() const override { return 255; }
    bool TakesTouch() const override { return false; }

    // `_inst`: the one tip window, made on first use.
    static TipWnd* inst() { return Instance(); }

    // The achievement of kind `icon` reached tier `lv`: shown once per tier and kind in a run, then
    // reported to the game services.
    void ShowTip(int lv, TaskType icon);
    // A text tip.
    void ShowTip(const std::string& context);

    toolkit::GObject* com() const { return com_; }
    // The highest tier tipped in this run for a kind (0 for none).
    int Tipped(TaskType kind) const;

  protected:
    void OnCreate() override;

  private:
    void Play();
    static void Report(TaskType kind, int lv);

    toolkit::GObject* com_ = nullptr;
    toolkit::Controller* Lv_ = nullptr;
    toolkit::Controller* Model_ = nullptr;
    toolkit::Transition* ShowTransition_ = nullptr;
    std::map<int, int> Dic_;
};

}  // namespace pebblix
