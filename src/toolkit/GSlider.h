#pragma once
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"

namespace pebblix::toolkit {

// A value picked by dragging the child "grip" (or pressing the bar): the child "bar" (or "bar_v") shows
// the fraction, "title" the value. onChanged runs when the player moves it, not when code sets it.
class GSlider : public GBar {
  public:
    GSlider();
    GSlider* asSlider() override { return this; }

    void SetValue(double v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool w);
    // A press on the bar jumps the grip there (default on).
    void SetChangeOnClick(bool c) { changeOnClick_ = c; }

    EventListener onChanged;
    EventListener onGripTouchEnd;

  protected:
    void HandleTouchBegin(EventContext& ctx) override;
    void HandleTouchMove(EventContext& ctx) override;
    void HandleTouchEnd(EventContext& ctx) override;
    void FoundChildren() override;
    void RangeChanged() override { SetValue(value_); }
    void Redraw() override { UpdateDisplay(); }

  private:
    void UpdateDisplay();
    float RatioAt(Vec2 screen) const;
    void SetFromPointer(Vec2 screen);

    GObject* grip_ = nullptr;
    bool wholeNumbers_ = false, changeOnClick_ = true, dragging_ = false;
    float grabOffset_ = 0;
};

}  // namespace pebblix::toolkit
