/*
 * Draws one package item at the object's size, and tells use_ about both the item's texture and
 * the stage state. DrawItem is static and takes all it needs as arguments, so a caller without a
 * GImage can use it; Draw only adds the tint and the mirroring.
 */
#include "toolkit/GImage.h"

#include "toolkit/Gear.h"
#include "toolkit/Painter.h"
#include "toolkit/TextureCache.h"

namespace pebblix::toolkit {

void GImage::SetItem(std::shared_ptr<const PackageItem> item) {
    item_ = std::move(item);
    use_.Set(item_ ? item_->texture : nullptr);
    if (item_ && width() == 0 && height() == 0) {
        SetSize(item_->size);
        SetSourceSize(item_->size);
    }
}

void GImage::SetOnStage(bool on) {
    GObject::SetOnStage(on);
    use_.SetOn(on);
}

void GImage::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    UpdateGear(GearType::Color);
}

void GImage::DrawItem(Painter& painter, const PackageItem& item, const Rect& rect, const Affine& world,
                      Color tint, bool grey) {
    if (!item.texture) return;
    if (painter.Culled(world, rect)) return;  // before the texture, so parked objects never load theirs
    const engine::TextureId tex = item.texture->Get();
    if (!tex) {
        // A texture that is not there yet draws nothing; the placeholder appears only once it has
        // failed.
        if (item.texture->failed())
            if (const engine::TextureId p = TextureCache::Placeholder())
                painter.DrawQuad(p, {0, 0, 2, 2}, rect, world, tint, grey);
        return;
    }
    const bool stretched = rect.w != item.size.x || rect.h != item.size.y;
    if (item.hasNine && stretched)
        painter.DrawNine(tex, item.src, item.nine, rect, world, tint, grey);
    else
        painter.DrawQuad(tex, item.src, rect, world, tint, grey);
}

void GImage::Draw(Painter& painter, const Affine& world, float alpha, bool grey) {
    if (!item_) return;
    Color tint = color_;
    tint.a = static_cast<uint8_t>(tint.a * alpha + 0.5f);
    Affine m = world;
    // The scale acts on the point first and the shift then brings it back into the rectangle: at
    // width 100, x = 10 becomes -10, then 90.
    if (flip_ == FlipType::Horizontal || flip_ == FlipType::Both)
        m = m * Affine::Translate(width(), 0) * Affine::Scale(-1, 1);
    if (flip_ == FlipType::Vertical || flip_ == FlipType::Both)
        m = m * Affine::Translate(0, height()) * Affine::Scale(1, -1);
    DrawItem(painter, *item_, {0, 0, width(), height()}, m, tint, grey);
}

}  // namespace pebblix::toolkit
