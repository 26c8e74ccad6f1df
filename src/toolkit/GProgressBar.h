#pragma once
#include "toolkit/GComponent.h"

namespace pebblix::toolkit {

class GTweener;

// What the title child shows: "42%", "42/100", "42" or "100".
enum class ProgressTitleType { Percent, ValueAndMax, Value, Max };

// The filling part of a bar and a slider: the children "bar" (horizontal), "bar_v" (vertical) and
// "title", with the bars' full size read once.
struct BarFill {
    GObject* bar = nullptr;
    GObject* barV = nullptr;
    GObject* title = nullptr;
    float maxW = 0, maxH = 0, startX = 0, startY = 0;

    void Find(GComponent& owner);
    // `v` between min and max as 0..1; 0 for an empty range.
    static float Ratio(double v, double min, double max);
    // Title and bars at `v`: the bars resized (or scaled) to the fraction, from the right or bottom
    // when reversed. Returns the fraction.
    float Show(double v, double min, double max, ProgressTitleType type, bool scaled = false,
               bool reverse = false);
    // The owner grew by (dw, dh): the bars keep their margins to the edges.
    void Grow(float dw, float dh) {
        maxW += dw;
        maxH += dh;
    }
};

// What a progress bar and a slider share: a value between min and max that the children "bar",
// "bar_v" and "title" show, and the title's form. Each kind says how it shows a change.
class GBar : public GComponent {
  public:
    double value() const { return value_; }
    double min() const { return min_; }
    double max() const { return max_; }
    void SetMin(double v);
    void SetMax(double v);
    ProgressTitleType titleType() const { return titleType_; }
    void SetTitleType(ProgressTitleType t);

    // Finds "bar", "bar_v", "title" (and a slider's "grip"); the first call counts.
    void ConstructFromChildren();

  protected:
    void OnSizeChanged(float dw, float dh) override;
    // The children are found: the first display.
    virtual void FoundChildren() = 0;
    // Min or max changed.
    virtual void RangeChanged() { Redraw(); }
    // Shows what is current again.
    virtual void Redraw() = 0;

    BarFill fill_;
    double value_ = 50, min_ = 0, max_ = 100;
    ProgressTitleType titleType_ = ProgressTitleType::Percent;

  private:
    bool constructed_ = false;
};

// A bar that fills from min to max: its child "bar" (horizontal) and/or "bar_v" (vertical) is resized,
// or scaled, to the fraction; "title" shows the value.
class GProgressBar : public GBar {
  public:
    GProgressBar* asProgress() override { return this; }

    // Sets at once (stops a running TweenValue).
    void SetValue(double v);
    // Animates the display from what it shows now to `v`; value() is `v` at once.
    GTweener& TweenValue(double v, float duration);
    // What the bar shows (differs from value() while tweening).
    double displayedValue() const { return shown_; }
    // Draws the bar at `v` without changing value().
    void UpdateDisplay(double v);

    // Scale the bar instead of resizing it (for bars whose art must not stretch).
    void SetBarScaled(bool scaled);
    // Fill from the right (or bottom).
    void SetReverse(bool r);

    std::string text() const override;
    void SetText(const std::string&) override {}

  protected:
    void FoundChildren() override { UpdateDisplay(value_); }
    void Redraw() override { UpdateDisplay(shown_); }

  private:
    double shown_ = 50;
    bool scaled_ = false, reverse_ = false;
};

std::string FormatProgressTitle(ProgressTitleType type, double value, double min, double max);

}  // namespace pebblix::toolkit
