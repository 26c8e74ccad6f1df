#pragma once
#include <functional>
#include <string>
#include <vector>

#include "toolkit/GObject.h"
#include "toolkit/TextLayout.h"

namespace pebblix::toolkit {

// Both: the field takes the text's size. Height: wraps at its width and takes the text's height.
// None: wraps at its width, keeps its size. Shrink: keeps its size and scales the text down to fit.
enum class AutoSizeType { None, Both, Height, Shrink };

// A text label. Measured and drawn through the engine's text renderer; lines are drawn into textures
// once and kept until the text, its format or the screen scale changes. Not touchable unless asked
// (labels over buttons should not swallow taps).
class GTextField : public GObject {
  public:
    GTextField();
    ~GTextField() override;
    GTextField* asTextField() override { return this; }

    std::string text() const override { return text_; }
    void SetText(const std::string& text) override;

    const TextFormat& textFormat() const { return fmt_; }
    void SetTextFormat(const TextFormat& fmt);
    int fontSize() const { return fmt_.size; }
    void SetFontSize(int size);
    Color color() const override { return fmt_.color; }
    void SetColor(Color c) override;
    void SetBold(bool bold);
    void SetOutline(int px, Color c);
    void SetAlign(AlignH a);
    void SetVerticalAlign(AlignV v);
    void SetLineSpacing(int px);

    AutoSizeType autoSize() const { return autoSize_; }
    void SetAutoSize(AutoSizeType a);
    bool singleLine() const { return singleLine_; }
    void SetSingleLine(bool s);
    // Markup ([color], [b], links) in the text.
    bool ubbEnabled() const { return ubb_; }
    void SetUBBEnabled(bool on);

    // The laid-out text.
    const TextLayoutResult& layout();
    float textWidth() { return layout().width; }
    float textHeight() { return layout().height; }
    // The factor shrink-to-fit applied (1 = none).
    float shrinkScale() {
        layout();
        return shrink_;
    }
    const std::vector<TextRun>& runs() {
        layout();
        return runs_;
    }
    // Lays the text out and has its lines drawn into the text renderer's cache at the screen's
    // scale, so that the first Draw only makes their textures (a window warmed before it opens).
    void Prepare();
    // The link under a local point, or null.
    const std::string* LinkAt(Vec2 local);

    void Draw(Painter& painter, const Affine& world, float alpha, bool grey) override;

  protected:
    void OnSizeChanged(float dw, float dh) override;
    float TextTop();
    void Invalidate();
    void ReleaseImages();

  private:
    struct Image {
        engine::TextImage img;
    };
    void Relayout();
    // Shrink-to-fit: the font size to draw at, given the layout at full `size`.
    int ShrinkSize(int size, const TextLayoutResult& full, const std::function<bool(int)>& fitsAt) const;

    std::string text_;
    TextFormat fmt_;
    AutoSizeType autoSize_ = AutoSizeType::Both;
    bool singleLine_ = false, ubb_ = false;
    bool dirty_ = true, sizing_ = false;
    float shrink_ = 1;
    std::vector<TextRun> runs_;
    TextLayoutResult layout_;
    std::vector<Image> images_;  // one per segment, in line order
    float imageScale_ = 0;
    engine::Renderer* imageOwner_ = nullptr;
    uint32_t imageGeneration_ = 0;
};

// A text field with markup on and links that can be clicked: onClickLink gets the link's text (the
// part after "event:") as the context's data.
class GRichTextField : public GTextField {
  public:
    GRichTextField();
    GRichTextField* asRichTextField() override { return this; }
    EventListener onClickLink;

  protected:
    void HandleClick(EventContext& ctx) override;
};

}  // namespace pebblix::toolkit
