#pragma once
#include <memory>
#include <string>

#include "toolkit/GObject.h"
#include "toolkit/PackageItem.h"
#include "toolkit/TextLayout.h"

namespace pebblix::toolkit {

// How a loader fits its content: None keeps the content's size; Scale fits inside keeping the aspect;
// MatchHeight / MatchWidth scale to that side; Free stretches; NoBorder covers keeping the aspect.
enum class LoaderFill { None, Scale, ScaleMatchHeight, ScaleMatchWidth, ScaleFree, ScaleNoBorder };

// Shows a package item by url ("ui://Package/item"): an image, or a component made from the item.
// A missing item logs one line and shows nothing.
class GLoader : public GObject {
  public:
    GLoader();
    ~GLoader() override;
    GLoader* asLoader() override { return this; }

    const std::string& url() const { return url_; }
    void SetURL(const std::string& url);
    std::string icon() const override { return url_; }
    void SetIcon(const std::string& url) override { SetURL(url); }

    // Shows `content` (any object) instead of a url.
    void SetContent(GObjectPtr content);
    GObject* content() const { return content_.get(); }
    GComponent* component() const;
    const PackageItem* imageItem() const { return image_.get(); }

    LoaderFill fill() const { return fill_; }
    void SetFill(LoaderFill f);
    AlignH align() const { return align_; }
    AlignV verticalAlign() const { return valign_; }
    void SetAlign(AlignH a, AlignV v);
    // Only ever scales down.
    void SetShrinkOnly(bool s);
    // The loader takes the content's size.
    bool autoSize() const { return autoSize_; }
    void SetAutoSize(bool a);
    Color color() const override { return color_; }
    void SetColor(Color c) override;

    // Where the content is drawn, in own coordinates.
    Rect contentRect() const { return contentRect_; }

    GObject* HitTest(Vec2 local) override;
    void Draw(Painter& painter, const Affine& world, float alpha, bool grey) override;
    void Dispose() override;

  protected:
    void OnSizeChanged(float dw, float dh) override;
    void SetOnStage(bool on) override;

  private:
    void ClearContent();
    void UpdateLayout();

    std::string url_;
    std::shared_ptr<const PackageItem> image_;
    TextureUse imageUse_;
    GObjectPtr content_;
    LoaderFill fill_ = LoaderFill::None;
    AlignH align_ = AlignH::Left;
    AlignV valign_ = AlignV::Top;
    bool shrinkOnly_ = false, autoSize_ = false, updating_ = false;
    Color color_{255, 255, 255, 255};
    Rect contentRect_;
};

}  // namespace pebblix::toolkit
