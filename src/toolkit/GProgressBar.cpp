#include "toolkit/GProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "toolkit/GTween.h"

namespace pebblix::toolkit {

namespace {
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
            return Number(std::floor(pct + 1e-9)) + "%";
        }
        case ProgressTitleType::ValueAndMax:
            return Number(std::round(value)) + "/" + Number(max);
        case ProgressTitleType::Value:
            return Number(std::round(value));
        case ProgressTitleType::Max:
            return Number(max);
    }
    return {};
}

void GProgressBar::ConstructFromChildren() {
    // The bar's full size is read once: later the bar shows a fraction of it.
    if (constructed_) return;
    constructed_ = true;
    bar_ = GetChild("bar");
    barV_ = GetChild("bar_v");
    title_ = GetChild("title");
    if (bar_) barMaxW_ = bar_->width(), barStartX_ = bar_->x();
    if (barV_) barMaxH_ = barV_->height(), barStartY_ = barV_->y();
    UpdateDisplay(value_);
}

void GProgressBar::SetValue(double v) {
    GTween::Kill(this, TweenPropType::Progress, false);
    value_ = v;
    UpdateDisplay(v);
}

void GProgressBar::SetMin(double v) {
    min_ = v;
    UpdateDisplay(shown_);
}

void GProgressBar::SetMax(double v) {
    max_ = v;
    UpdateDisplay(shown_);
}

GTweener& GProgressBar::TweenValue(double v, float duration) {
    const double from = shown_;
    GTween::Kill(this, TweenPropType::Progress, false);
    value_ = v;
    return GTween::ToDouble(from, v, duration).SetTarget(this, TweenPropType::Progress);
}

void GProgressBar::SetTitleType(ProgressTitleType t) {
    titleType_ = t;
    UpdateDisplay(shown_);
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
    return title_ ? title_->text() : std::string();
}

void GProgressBar::UpdateDisplay(double v) {
    shown_ = v;
    const double span = max_ - min_;
    const float ratio = span > 0 ? static_cast<float>(std::clamp((v - min_) / span, 0.0, 1.0)) : 0.f;
    if (title_) title_->SetText(FormatProgressTitle(titleType_, v, min_, max_));
    if (bar_) {
        if (scaled_) {
            bar_->SetScale(ratio, bar_->scaleY());
        } else {
            const float w = std::round(barMaxW_ * ratio);
            bar_->SetWidth(w);
            if (reverse_) bar_->SetX(barStartX_ + barMaxW_ - w);
        }
    }
    if (barV_) {
        if (scaled_) {
            barV_->SetScale(barV_->scaleX(), ratio);
        } else {
            const float h = std::round(barMaxH_ * ratio);
            barV_->SetHeight(h);
            if (reverse_) barV_->SetY(barStartY_ + barMaxH_ - h);
        }
    }
}

void GProgressBar::OnSizeChanged(float dw, float dh) {
    GComponent::OnSizeChanged(dw, dh);
    // The bars keep their margins to the edges.
    barMaxW_ += dw;
    barMaxH_ += dh;
    UpdateDisplay(shown_);
}

}  // namespace pebblix::toolkit
