#pragma once

#include "ui/UIBase.h"

namespace pebblix {

// "Leave the game?", from the main window's exit button and the back key. It shows the big banner while
// open; leaving shows an interstitial first and quits whatever became of it.
class ExitWnd final : public UIBase<ExitWnd> {
  public:
    // Seconds to wait for the interstitial's answer before quitting anyway.
    static constexpr double kQuitAfter = 3.0;

    ExitWnd() : UIBase("ExitWnd") {}
    uint8_t CanShowAdsBanner() const override { return BigBanner | BottomBanner; }
    void close(toolkit::EventContext* ev) override;
    // "OkBtn": the interstitial, then quit (once, however often it is tapped).
    void OnOk();
    bool leaving() const { return leaving_; }

  protected:
    void OnCreate() override;

  private:
    bool leaving_ = false;
};

}  // namespace pebblix
