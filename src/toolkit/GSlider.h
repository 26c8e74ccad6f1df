#pragma once
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"

namespace pebblix::toolkit {

// A value picked by dragging the child "grip" (or pressing the bar): the child "bar" (or "bar_v") shows
// the fraction, "title" the value. onChanged runs when the player moves it, not when code sets it.
class GSlider : public GComponent {
  public:
    GSlider();
    GSlider* asSlider() override { return this; }

    double value() const { return value_; }
    void SetValue(double v);
    double min() const { return min_; }
    double max() const { return max_; }
    void SetMin(double v);
    void SetMax(double v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool w);
    // A press on the bar jumps the grip there (default on).
    void SetChangeOnClick(bool c) { changeOnClick_ = c; }
    void SetTitleType(ProgressTitleType t);

    EventListener onChanged;
    EventListener onGripTouchEnd;

    // Finds "bar", "bar_v", "title" (and "grip"); the first call counts.
    void ConstructFromChildren();

  protected:
    void HandleTouchBegin(EventContext& ctx) override;
    void HandleTouchMove(EventContext& ctx) override;
    void HandleTouchEnd(EventContext& ctx) override;
    void OnSizeChanged(float dw, float dh) override;

  private:
    void UpdateDisplay();
    float RatioAt(Vec2 screen) const;
    void SetFromPointer(Vec2 screen);

    bool constructed_ = false;
    BarFill fill_;
    GObject* grip_ = nullptr;
    double value_ = 50, min_ = 0, max_ = 100;
    bool wholeNumbers_ = false, changeOnClick_ = true, dragging_ = false;
    float grabOffset_ = 0;
    ProgressTitleType titleType_ = ProgressTitleType::Percent;
};

}  // namespace pebblix::toolkit
