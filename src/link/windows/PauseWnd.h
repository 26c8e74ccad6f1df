#pragma once
#include "ui/UIBase.h"

namespace pebblix {

class LLLookLogic;

// The link level's pause: volumes, resume, home, restart, leaderboards, share. The clock stands while
// it is open; any way of closing it but home and restart lets the level go on.
class PauseWnd final : public UIBase<PauseWnd> {
  public:
    static constexpr float kLeaveDelay = 0.5f;  // seconds from the tap to leaving the level

    PauseWnd() : UIBase("PauseWnd") {}
    uint8_t CanShowAdsBanner() const override { return 6; }
    void close(toolkit::EventContext* ev) override;

  protected:
    void OnCreate() override;

  private:
    // Closes without resuming, then after kLeaveDelay runs `then`.
    void Leave(void (*then)());
    bool resume_ = true;
};

}  // namespace pebblix
