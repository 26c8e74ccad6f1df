/*
 * Turns a value within a range into the look of a bar: a title text and the size or scale of the
 * bar children. BarFill remembers the full extent of the bars and does the drawing, GBar holds the
 * value and range, and GProgressBar adds tweening and the displayed value. Changes end in
 * UpdateDisplay(), which stores what is shown and calls BarFill::Show(). ConstructFromChildren()
 * has to run first, since without the children there is nothing to draw on.
 */
#include "toolkit/GProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "toolkit/GTween.h"

namespace pebblix::toolkit {

namespace {
// Whole numbers print without decimals and others with two: 42 gives "42", 2.5 gives "2.50".
std::string Number(double v) {
    char buf[32];
    if (std::abs(v - std::round(v)) < 1e-6)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
}  // namespace

std::string FormatProgressTitle(ProgressTitleType type, double value, double min, double max) {
    switch (type) {
        case ProgressTitleType::Percent: {
            const double span = max - min;
            const double pct = span > 0 ? std::clamp((value - min) / span, 0.0, 1.0) * 100 : 0;
            // Rounds down, so 99.9 shows "99%" and not a full bar. The small addend makes up for
            // binary fractions: 0.29 * 100 comes out just below 29 and would otherwise show "28%".
            return Number(std::floor(pct + 1e-9)) + "%";
        }
        case ProgressTitleType::ValueAndMax:
            // The value is rounded but the maximum is not: 7.6 of 12.5 reads "8/12.50".
            return Number(std::round(value)) + "/" + Number(max);
        case ProgressTitleType::Value:
            return Number(std::round(value));
        case ProgressTitleType::Max:
            return Number(max);
    }
    return {};
}

void BarFill::Find(GComponent& owner) {
    bar = owner.GetChild("bar");
    barV = owner.GetChild("bar_v");
    title = owner.GetChild("title");
    if (bar) maxW = bar->width(), startX = bar->x();
    if (barV) maxH = barV->height(), startY = barV->y();
}

float BarFill::Ratio(double v, double min, double max) {
    const double span = max - min;
    return span > 0 ? static_cast<float>(std::clamp((v - min) / span, 0.0, 1.0)) : 0.f;
}

float BarFill::Show(double v, double min, double max, ProgressTitleType type, bool scaled, bool reverse) {
    const float ratio = Ratio(v, min, max);
    if (title) title->SetText(FormatProgressTitle(type, v, min, max));
    if (bar) {
        if (scaled) {
            bar->SetScale(ratio, bar->scaleY());
        } else {
            const float w = std::round(maxW * ratio);
            bar->SetWidth(w);
            // Moves the bar so its right edge stays put: with startX 10, maxW 200 and a ratio of
            // 0.25, the width is 50 and x is 160.
            if (reverse) bar->SetX(startX + maxW - w);
        }
    }
    if (barV) {
        if (scaled) {
            barV->SetScale(barV->scaleX(), ratio);
        } else {
            const float h = std::round(maxH * ratio);
            barV->SetHeight(h);
            if (reverse) barV->SetY(startY + maxH - h);
        }
    }
    return ratio;
}

void GBar::ConstructFromChildren() {
    // The bar's full size is read once: later the bar shows a fraction of it.
    if (constructed_) return;
    constructed_ = true;
    fill_.Find(*this);
    FoundChildren();
}

void GBar::SetMin(double v) {
    // The value is not clamped to the new range; Ratio() limits just the shown fraction.
    min_ = v;
    RangeChanged();
}

void GBar::SetMax(double v) {
    max_ = v;
    RangeChanged();
}

void GBar::SetTitleType(ProgressTitleType t) {
    titleType_ = t;
    Redraw();
}

void GBar::OnSizeChanged(float dw, float dh) {
    GComponent::OnSizeChanged(dw, dh);
    // The full extent must grow before Redraw(), which works out the bar's size from it.
    fill_.Grow(dw, dh);
    Redraw();
}

void GProgressBar::SetValue(double v) {
    // A tween still running would go on changing the display after the value is set.
    GTween::Kill(this, TweenPropType::Progress, false);
    value_ = v;
    UpdateDisplay(v);
}

GTweener& GProgressBar::TweenValue(double v, float duration) {
    // Starts from what is on display, not from value_. If a tween towards 100 has reached 30 and
    // the new goal is 50, the bar runs from 30 while value() is already 50.
    const double from = shown_;
    GTween::Kill(this, TweenPropType::Progress, false);
    value_ = v;
    return GTween::ToDouble(from, v, duration).SetTarget(this, TweenPropType::Progress);
}

void GProgressBar::SetBarScaled(bool scaled) {
    scaled_ = scaled;
    UpdateDisplay(shown_);
}

void GProgressBar::SetReverse(bool r) {
    reverse_ = r;
    UpdateDisplay(shown_);
}

std::string GProgressBar::text() const {
    return fill_.title ? fill_.title->text() : std::string();
}

void GProgressBar::UpdateDisplay(double v) {
    shown_ = v;
    fill_.Show(v, min_, max_, titleType_, scaled_, reverse_);
}

}  // namespace pebblix::toolkit
