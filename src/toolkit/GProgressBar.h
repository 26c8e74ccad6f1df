#pragma once
#include "toolkit/GComponent.h"

namespace pebblix::toolkit {

class GTweener;

// What the title child shows: "42%", "42/100", "42" or "100".
enum class ProgressTitleType { Percent, ValueAndMax, Value, Max };

// A bar that fills from min to max: its child "bar" (horizontal) and/or "bar_v" (vertical) is resized,
// or scaled, to the fraction; "title" shows the value.
class GProgressBar : public GComponent {
  public:
    GProgressBar* asProgress() override { return this; }

    double value() const { return value_; }
    // Sets at once (stops a running TweenValue).
    void SetValue(double v);
    double min() const { return min_; }
    double max() const { return max_; }
    void SetMin(double v);
    void SetMax(double v);
    // Animates the display from what it shows now to `v`; value() is `v` at once.
    GTweener& TweenValue(double v, float duration);
    // What the bar shows (differs from value() while tweening).
    double displayedValue() const { return shown_; }
    // Draws the bar at `v` without changing value().
    void UpdateDisplay(double v);

    ProgressTitleType titleType() const { return titleType_; }
    void SetTitleType(ProgressTitleType t);
    // Scale the bar instead of resizing it (for bars whose art must not stretch).
    void SetBarScaled(bool scaled);
    // Fill from the right (or bottom).
    void SetReverse(bool r);

    std::string text() const override;
    void SetText(const std::string&) override {}

    // Finds "bar", "bar_v", "title" (and "grip"); the first call counts.
    void ConstructFromChildren();

  protected:
    void OnSizeChanged(float dw, float dh) override;

  private:
    bool constructed_ = false;
    GObject* bar_ = nullptr;
    GObject* barV_ = nullptr;
    GObject* title_ = nullptr;
    float barMaxW_ = 0, barMaxH_ = 0, barStartX_ = 0, barStartY_ = 0;
    double value_ = 50, min_ = 0, max_ = 100, shown_ = 50;
    ProgressTitleType titleType_ = ProgressTitleType::Percent;
    bool scaled_ = false, reverse_ = false;
};

std::string FormatProgressTitle(ProgressTitleType type, double value, double min, double max);

}  // namespace pebblix::toolkit
