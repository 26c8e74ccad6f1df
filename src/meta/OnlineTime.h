#pragma once

namespace pebblix {

// Counts the minutes the player spends in the game while the main window exists: each full minute of
// play time is one ONLINE_TIME task step.
class OnlineTime {
  public:
    // Starts a fresh minute at play time `t` (seconds).
    void Reset(double t) { last_ = t; }
    // True when a minute was counted at play time `t`.
    bool Tick(double t);
    int counted() const { return counted_; }

  private:
    double last_ = 0;
    int counted_ = 0;
};

}  // namespace pebblix
