/*
 * Lays out text, fits it to the field or the field to it, and draws it from one rendered image per
 * segment. Setters that change something go through Invalidate, which drops the images and marks
 * the layout stale; the modes that size the field lay out again at once, the others when layout()
 * is next called. Relayout fills runs_ and layout_ together, because segments refer to runs by
 * index. Draw renders images as needed and keeps them, in segment order, until the layout, scale,
 * renderer or services generation changes.
 */
#include "toolkit/GTextField.h"

#include <algorithm>
#include <cmath>

#include "toolkit/GRoot.h"
#include "toolkit/Gear.h"
#include "toolkit/Painter.h"
#include "toolkit/UIConfig.h"

namespace pebblix::toolkit {

GTextField::GTextField() {
    SetTouchable(false);
}

GTextField::~GTextField() {
    ReleaseImages();
}

void GTextField::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    Invalidate();
    UpdateGear(GearType::Text);
}

// The single-property setters change a copy and come through here, so setting a value the format
// already has costs no layout and moves no gear.
void GTextField::SetTextFormat(const TextFormat& fmt) {
    if (fmt == fmt_) return;
    const bool colorChanged = fmt.color != fmt_.color;
    fmt_ = fmt;
    Invalidate();
    if (colorChanged) UpdateGear(GearType::Color);
}

void GTextField::SetFontSize(int size) {
    TextFormat f = fmt_;
    f.size = std::max(1, size);
    SetTextFormat(f);
}

void GTextField::SetColor(Color c) {
    TextFormat f = fmt_;
    f.color = c;
    SetTextFormat(f);
}

void GTextField::SetBold(bool bold) {
    TextFormat f = fmt_;
    f.bold = bold;
    SetTextFormat(f);
}

void GTextField::SetOutline(int px, Color c) {
    TextFormat f = fmt_;
    f.outline = std::max(0, px);
    f.outlineColor = c;
    SetTextFormat(f);
}

void GTextField::SetAlign(AlignH a) {
    TextFormat f = fmt_;
    f.align = a;
    SetTextFormat(f);
}

void GTextField::SetVerticalAlign(AlignV v) {
    TextFormat f = fmt_;
    f.valign = v;
    SetTextFormat(f);
}

void GTextField::SetLineSpacing(int px) {
    TextFormat f = fmt_;
    f.lineSpacing = px;
    SetTextFormat(f);
}

void GTextField::SetAutoSize(AutoSizeType a) {
    if (a == autoSize_) return;
    autoSize_ = a;
    Invalidate();
}

void GTextField::SetSingleLine(bool s) {
    if (s == singleLine_) return;
    singleLine_ = s;
    Invalidate();
}

void GTextField::SetUBBEnabled(bool on) {
    if (on == ubb_) return;
    ubb_ = on;
    Invalidate();
}

void GTextField::Invalidate() {
    dirty_ = true;
    ReleaseImages();
    // The size follows the text at once, so code can place the field right after setting it.
    if (autoSize_ == AutoSizeType::Both || autoSize_ == AutoSizeType::Height) Relayout();
}

// Relayout's own SetSize calls end up here as well; sizing_ keeps them from marking the fresh
// layout stale. With Both the size comes from the text, so a size set from outside changes nothing
// in the layout.
void GTextField::OnSizeChanged(float, float) {
    if (!sizing_ && autoSize_ != AutoSizeType::Both) {
        dirty_ = true;
        ReleaseImages();
    }
}

const TextLayoutResult& GTextField::layout() {
    if (dirty_) Relayout();
    return layout_;
}

int GTextField::ShrinkSize(int size, const TextLayoutResult& full,
                           const std::function<bool(int)>& fitsAt) const {
    // The largest whole size that fits, down to a third of the size. Every size tried is a new font
    // size to shape at, so the search starts where the overflow at full size points: a line's width
    // and height follow the size; a wrapped paragraph's height follows about its square (fewer lines
    // as well as lower ones), or the size itself when its lines are its own ("\n"). From a guess it
    // walks a step or two (line heights round), then bisects what is left; it ends where a bisection
    // of the whole range would, as long as a smaller size never stops fitting where a larger one fits.
    int lo = std::max(1, size / 3), hi = size - 1;
    if (lo > hi) return lo;
    float linear = 1;
    if (full.width > 0) linear = std::min(linear, width() / full.width);
    if (full.height > 0) linear = std::min(linear, height() / full.height);
    std::vector<float> guesses{linear};
    if (full.lines.size() > 1 && !singleLine_ && full.height > 0) {
        // The square root goes first because it is the larger guess for a text that is too high:
        // at size 40, a height of 100 in a field of 64 gives 0.8 and size 32, where the linear
        // factor gives 25.
        guesses.insert(guesses.begin(), std::sqrt(height() / full.height));
    }
    constexpr int kSteps = 2;  // line heights round, so a guess is often a size or two short
    int best = lo;
    for (size_t i = 0; i < guesses.size() && lo <= hi; ++i) {
        const int guess = std::clamp(static_cast<int>(std::floor(size * guesses[i])), lo, hi);
        if (fitsAt(guess)) {
            best = guess;
            for (int step = 0; step < kSteps; ++step) {
                // Sizes above hi are already known not to fit, from the full size or a failed
                // guess, so reaching hi ends the search.
                if (best == hi || !fitsAt(best + 1)) return best;
                ++best;
            }
            lo = best + 1;
        } else {
            hi = guess - 1;
            // Past a paragraph's guess comes the line's, which is smaller: no steps down before it.
            if (i + 1 < guesses.size()) continue;
            for (int step = 0; step < kSteps && hi >= lo; ++step, --hi)
                if (fitsAt(hi)) return hi;
        }
    }
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (fitsAt(mid))
            best = mid, lo = mid + 1;
        else
            hi = mid - 1;
    }
    // When no size fits, this is still the lower bound, and the text overflows the field at that
    // size.
    return best;
}

void GTextField::Relayout() {
    dirty_ = false;
    ReleaseImages();
    if (ubb_)
        runs_ = ParseRichText(text_, fmt_);
    else
        runs_ = {TextRun{text_, fmt_.color, fmt_.bold, fmt_.size, {}}};
    engine::TextRenderer* tr = Services().text;
    shrink_ = 1;
    // Set around the whole switch, since the cases for Both and Height resize the field while
    // laying it out.
    sizing_ = true;
    switch (autoSize_) {
        case AutoSizeType::Both:
            layout_ = LayoutText(runs_, fmt_, 0, 0, singleLine_, 1, tr);
            SetSize(std::ceil(layout_.width), std::ceil(layout_.height));
            break;
        case AutoSizeType::Height:
            layout_ = LayoutText(runs_, fmt_, width(), width(), singleLine_, 1, tr);
            SetSize(width(), std::ceil(layout_.height));
            break;
        case AutoSizeType::None:
            layout_ = LayoutText(runs_, fmt_, width(), width(), singleLine_, 1, tr);
            break;
        case AutoSizeType::Shrink: {
            auto fits = [&](const TextLayoutResult& r) {
                // Half a unit of overflow is accepted, so rounding alone does not shrink a text:
                // 100.4 fits a width of 100, 100.6 does not.
                return r.width <= width() + 0.5f && r.height <= height() + 0.5f;
            };
            layout_ = LayoutText(runs_, fmt_, width(), width(), singleLine_, 1, tr);
            if (!fits(layout_) && fmt_.size > 1) {
                const int best = ShrinkSize(fmt_.size, layout_, [&](int size) {
                    return fits(
                        LayoutText(runs_, fmt_, width(), width(), singleLine_, float(size) / fmt_.size, tr));
                });
                // Kept as a factor, such as 18 / 24 = 0.75, because Prepare and Draw multiply it
                // by the root's scale to render at the same size.
                shrink_ = float(best) / fmt_.size;
                layout_ = LayoutText(runs_, fmt_, width(), width(), singleLine_, shrink_, tr);
            }
            break;
        }
    }
    sizing_ = false;
}

// Reads layout_ as it stands, so callers run layout() first. A text higher than the field starts
// above it: height 20 with a text of 30 gives -5 for Middle and -10 for Bottom.
float GTextField::TextTop() {
    const float h = layout_.height;
    switch (fmt_.valign) {
        case AlignV::Top:
            return 0;
        case AlignV::Middle:
            return std::floor((height() - h) / 2);
        case AlignV::Bottom:
            return height() - h;
    }
    return 0;
}

// The pointer leads into runs_, so it holds only until the next Relayout replaces them. Null means
// that no linked segment lies under the point.
const std::string* GTextField::LinkAt(Vec2 local) {
    layout();
    const float top = TextTop();
    for (const TextLine& line : layout_.lines)
        for (const TextSegment& seg : line.segments) {
            const std::string& link = runs_[seg.run].link;
            if (link.empty()) continue;
            const Rect r{seg.x, top + line.y, seg.width, line.height};
            if (r.Contains(local)) return &link;
        }
    return nullptr;
}

void GTextField::ReleaseImages() {
    // Textures go back only to the renderer that made them, and only within the same services
    // generation. Otherwise the stored pointer is not used and the list is simply emptied.
    if (imageOwner_ && imageGeneration_ == ServicesGeneration())
        for (const Image& i : images_)
            if (i.img.texture) imageOwner_->DestroyTexture(i.img.texture);
    images_.clear();
}

void GTextField::Prepare() {
    engine::TextRenderer* tr = Services().text;
    if (!tr) return;
    layout();
    const GRoot* root = GRoot::inst();
    const float scale = root ? root->contentScaleFactor() : 1.f;
    // Uses the same text, style and scale as Draw, so what is prepared here matches what Draw asks
    // for later.
    for (const TextLine& line : layout_.lines)
        for (const TextSegment& seg : line.segments)
            tr->Prepare(seg.text, RunStyle(runs_[seg.run], fmt_, shrink_ * scale, seg.direction));
}

void GTextField::Draw(Painter& painter, const Affine& world, float alpha, bool grey) {
    layout();
    if (layout_.lines.empty()) return;
    engine::TextRenderer* tr = Services().text;
    if (!tr) return;
    const float top = TextTop();
    // Tested before any image is rendered, so a culled field creates no textures. The wider of
    // field and text is taken because a line can stick out of the field.
    if (painter.Culled(world, {0, top, std::max(width(), layout_.width), layout_.height})) return;
    const GRoot* root = GRoot::inst();
    const float scale = root ? root->contentScaleFactor() : 1.f;
    if (scale != imageScale_ || &painter.renderer() != imageOwner_ ||
        imageGeneration_ != ServicesGeneration()) {
        // Must come before the new owner and generation are stored, as it needs the old ones to
        // free the old textures.
        ReleaseImages();
        imageScale_ = scale;
        imageOwner_ = &painter.renderer();
        imageGeneration_ = ServicesGeneration();
    }
    const Color tint{255, 255, 255, static_cast<uint8_t>(255 * alpha + 0.5f)};
    // Index into images_, which runs parallel to the segments of all lines. Each line is walked
    // twice: first to render what is missing and find its deepest baseline, then from the same
    // start to draw.
    size_t k = 0;
    for (const TextLine& line : layout_.lines) {
        const size_t first = k;
        float baseline = 0;
        for (const TextSegment& seg : line.segments) {
            if (k >= images_.size())
                images_.push_back(
                    {tr->Render(seg.text, RunStyle(runs_[seg.run], fmt_, shrink_ * scale, seg.direction))});
            baseline = std::max(baseline, images_[k].img.baseline / scale);
            ++k;
        }
        k = first;
        for (const TextSegment& seg : line.segments) {
            const engine::TextImage& img = images_[k++].img;
            // A segment without a texture still keeps its place in images_, so the later indices
            // stay right.
            if (!img.texture) continue;
            // Images are in pixels, so dividing by scale gives design units. At scale 2, baselines
            // of 40 and 24 pixels become 20 and 12, and the smaller segment moves down by 8 to
            // stand on the same line.
            const Rect r{seg.x, top + line.y + baseline - img.baseline / scale, img.w / scale, img.h / scale};
            painter.DrawQuad(img.texture, {0, 0, float(img.w), float(img.h)}, r, world, tint, grey);
        }
    }
}

GRichTextField::GRichTextField() {
    SetUBBEnabled(true);
    // Links need touches, which the base constructor has switched off.
    SetTouchable(true);
}

void GRichTextField::HandleClick(EventContext& ctx) {
    const std::string* link = LinkAt(GlobalToLocal(ctx.position));
    if (!link) return;
    EventContext lc;
    lc.sender = lc.initiator = this;
    lc.position = ctx.position;
    // The prefix is six characters long: "event:shop" arrives as "shop", and a link without it is
    // passed on whole.
    lc.data = link->starts_with("event:") ? link->substr(6) : *link;
    onClickLink.Call(lc);
}

}  // namespace pebblix::toolkit
