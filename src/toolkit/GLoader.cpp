/*
 * Shows either an image item, drawn directly through GImage::DrawItem, or a built object held in
 * content_. SetURL and SetContent empty the loader through ClearContent before filling it.
 * UpdateLayout then turns the source size, fill mode and alignment into contentRect_, which places
 * the image, and into the position and scale of a held object. That object is not added as a
 * child, so stage changes, touches, drawing and disposal are passed on to it by hand.
 */
#include "toolkit/GLoader.h"

#include <algorithm>

#include "toolkit/GComponent.h"
#include "toolkit/GImage.h"
#include "toolkit/Gear.h"
#include "toolkit/Painter.h"
#include "toolkit/UIPackage.h"

namespace pebblix::toolkit {

GLoader::GLoader() = default;

GLoader::~GLoader() {
    if (content_) content_->loaderOwner_ = nullptr;
}

void GLoader::ClearContent() {
    image_.reset();
    imageUse_.Set(nullptr);
    if (content_) {
        if (content_->onStage_) content_->SetOnStage(false);
        // The object may be held elsewhere and live on, so its link back to the loader is cleared.
        content_->loaderOwner_ = nullptr;
        content_.reset();
    }
}

void GLoader::SetURL(const std::string& url) {
    if (url == url_) return;
    url_ = url;
    ClearContent();
    if (!url.empty()) {
        if (auto item = UIPackage::GetItemByURL(url)) {
            if (item->type == PackageItemType::Image) {
                image_ = std::move(item);
                imageUse_.Set(image_->texture);
            } else if (GObjectPtr obj = UIPackage::CreateObjectFromURL(url)) {
                content_ = std::move(obj);
                content_->loaderOwner_ = this;
                if (onStage()) content_->SetOnStage(true);
            }
        }
    }
    UpdateLayout();
    UpdateGear(GearType::Icon);
}

void GLoader::SetContent(GObjectPtr content) {
    // With the old url forgotten, a later SetURL of that same url loads it again instead of
    // returning early.
    url_.clear();
    ClearContent();
    if (content) {
        content->RemoveFromParent();
        content_ = std::move(content);
        content_->loaderOwner_ = this;
        if (onStage()) content_->SetOnStage(true);
    }
    UpdateLayout();
}

GComponent* GLoader::component() const {
    return content_ ? content_->asCom() : nullptr;
}

void GLoader::SetFill(LoaderFill f) {
    fill_ = f;
    UpdateLayout();
}

void GLoader::SetAlign(AlignH a, AlignV v) {
    align_ = a;
    valign_ = v;
    UpdateLayout();
}

void GLoader::SetShrinkOnly(bool s) {
    shrinkOnly_ = s;
    UpdateLayout();
}

void GLoader::SetAutoSize(bool a) {
    autoSize_ = a;
    UpdateLayout();
}

void GLoader::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    UpdateGear(GearType::Color);
}

void GLoader::OnSizeChanged(float, float) {
    if (!updating_) UpdateLayout();
}

void GLoader::UpdateLayout() {
    Vec2 src;
    if (image_)
        src = image_->size;
    else if (content_)
        src = content_->size();
    else {
        contentRect_ = {};
        return;
    }
    if (autoSize_) {
        // SetSize can come back through OnSizeChanged; the flag stops it from laying out again
        // halfway.
        updating_ = true;
        SetSize(src);
        updating_ = false;
    }
    float w = src.x, h = src.y;
    const float W = width(), H = height();
    if (src.x > 0 && src.y > 0 && fill_ != LoaderFill::None) {
        float kx = W / src.x, ky = H / src.y;
        // For a loader of 200 by 100 and a source of 100 by 100, kx is 2 and ky is 1: Scale takes
        // 1 and fits inside, ScaleNoBorder takes 2 and covers the area with some overhang, and the
        // default keeps both and stretches.
        switch (fill_) {
            case LoaderFill::Scale:
                kx = ky = std::min(kx, ky);
                break;
            case LoaderFill::ScaleMatchHeight:
                kx = ky;
                break;
            case LoaderFill::ScaleMatchWidth:
                ky = kx;
                break;
            case LoaderFill::ScaleNoBorder:
                kx = ky = std::max(kx, ky);
                break;
            default:
                break;
        }
        if (shrinkOnly_) kx = std::min(kx, 1.f), ky = std::min(ky, 1.f);
        w = src.x * kx;
        h = src.y * ky;
    }
    float x = 0, y = 0;
    if (align_ == AlignH::Center) x = (W - w) / 2;
    if (align_ == AlignH::Right) x = W - w;
    if (valign_ == AlignV::Middle) y = (H - h) / 2;
    if (valign_ == AlignV::Bottom) y = H - h;
    contentRect_ = {x, y, w, h};
    if (content_) {
        // The object keeps its own size and is scaled instead; with the pivot at 0, its position
        // is its top left corner.
        content_->SetPivot(0, 0, false);
        content_->SetXY(x, y);
        content_->SetScale(src.x > 0 ? w / src.x : 1, src.y > 0 ? h / src.y : 1);
    }
}

GObject* GLoader::HitTest(Vec2 local) {
    // Content scaled to zero, as when it is fitted into a loader of width 0, has no inverse matrix
    // to bring the point into its space, so only the loader's own area is tested.
    if (content_ && content_->touchable() && content_->internalVisible() &&
        content_->LocalMatrix().det() != 0)
        if (GObject* hit = content_->HitTest(content_->LocalMatrix().Inverse().Apply(local))) return hit;
    return GObject::HitTest(local);
}

void GLoader::Draw(Painter& painter, const Affine& world, float alpha, bool grey) {
    if (image_) {
        Color tint = color_;
        tint.a = static_cast<uint8_t>(tint.a * alpha + 0.5f);
        GImage::DrawItem(painter, *image_, contentRect_, world, tint, grey);
    } else if (content_ && content_->internalVisible()) {
        content_->Draw(painter, world * content_->LocalMatrix(), alpha * content_->alpha(),
                       grey || content_->grayed());
    }
}

void GLoader::SetOnStage(bool on) {
    GObject::SetOnStage(on);
    imageUse_.SetOn(on);
    if (content_) content_->SetOnStage(on);
}

void GLoader::Dispose() {
    if (isDisposed()) return;
    // ClearContent drops content_, so this reference keeps the object for its own Dispose.
    GObjectPtr c = content_;
    ClearContent();
    GObject::Dispose();
    if (c) c->Dispose();
}

}  // namespace pebblix::toolkit
