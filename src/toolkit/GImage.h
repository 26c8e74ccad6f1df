#pragma once
#include <memory>

#include "toolkit/GObject.h"
#include "toolkit/PackageItem.h"

namespace pebblix::toolkit {

enum class FlipType { None, Horizontal, Vertical, Both };

// An image item of a package, stretched to the object's size (nine-slice when the item has borders),
// tinted by its colour.
class GImage : public GObject {
  public:
    GImage* asImage() override { return this; }

    const PackageItem* item() const { return item_.get(); }
    // Also takes the item's size when the image has none yet.
    void SetItem(std::shared_ptr<const PackageItem> item);

    Color color() const override { return color_; }
    void SetColor(Color c) override;
    FlipType flip() const { return flip_; }
    void SetFlip(FlipType f) { flip_ = f; }

    void Draw(Painter& painter, const Affine& world, float alpha, bool grey) override;

    // Draws `item` into `rect` (shared with loaders).
    static void DrawItem(Painter& painter, const PackageItem& item, const Rect& rect, const Affine& world,
                         Color tint, bool grey);

  protected:
    void SetOnStage(bool on) override;

  private:
    std::shared_ptr<const PackageItem> item_;
    TextureUse use_;
    Color color_{255, 255, 255, 255};
    FlipType flip_ = FlipType::None;
};

}  // namespace pebblix::toolkit
