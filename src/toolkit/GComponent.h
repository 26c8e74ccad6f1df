#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "toolkit/GObject.h"

namespace pebblix::toolkit {

class Controller;
class ScrollPane;
class Transition;

// A container: children drawn in order (sorting order first), controllers and transitions, an optional
// clipping rectangle and scrolling.
class GComponent : public GObject {
  public:
    GComponent();
    ~GComponent() override;
    GComponent* asCom() override { return this; }

    // Adding a child that is already here moves it to the top.
    GObject* AddChild(GObjectPtr child);
    GObject* AddChild(GObject* child);
    GObject* AddChildAt(GObjectPtr child, int index);
    // Returns the child (still alive while the caller holds it); `dispose` also disposes it.
    GObjectPtr RemoveChild(GObject* child, bool dispose = false);
    GObjectPtr RemoveChildAt(int index, bool dispose = false);
    void RemoveChildren(int begin = 0, int end = -1, bool dispose = false);

    GObject* GetChild(std::string_view name) const;
    GObject* GetChildAt(int index) const;
    GObject* GetChildById(uint32_t id) const;
    // "panel.title": children of children by name.
    GObject* GetChildByPath(std::string_view path) const;
    int GetChildIndex(const GObject* child) const;
    void SetChildIndex(GObject* child, int index);
    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<GObjectPtr>& children() const { return children_; }

    Controller* GetController(std::string_view name) const;
    Controller* GetControllerAt(int index) const;
    Controller& AddController(std::string name, std::vector<std::string> pages);
    const std::vector<std::unique_ptr<Controller>>& controllers() const { return controllers_; }

    Transition* GetTransition(std::string_view name) const;
    Transition* GetTransitionAt(int index) const;
    Transition& AddTransition(std::string name);
    const std::vector<std::unique_ptr<Transition>>& transitions() const { return transitions_; }

    // Opaque components take touches anywhere in their rectangle, not only on their children.
    bool opaque() const { return opaque_; }
    void SetOpaque(bool o) { opaque_ = o; }
    // Children are cut off at the component's rectangle.
    bool clipping() const { return clipping_; }
    void SetClipping(bool c) { clipping_ = c; }
    // Draw-call batching is the renderer's business; kept so windows can state their wish.
    bool batching() const { return batching_; }
    void SetBatching(bool b) { batching_ = b; }

    // Offset added to every child's position (the scroll position, negated).
    Vec2 contentOffset() const { return contentOffset_; }
    void SetContentOffset(Vec2 o) { contentOffset_ = o; }
    ScrollPane* scrollPane() const { return scrollPane_.get(); }
    ScrollPane& EnableScrolling(bool vertical, bool horizontal);

    // A component's text and icon are those of its children "title" and "icon", when it has them.
    std::string text() const override;
    void SetText(const std::string& text) override;
    std::string icon() const override;
    void SetIcon(const std::string& url) override;

    // The rectangle around the children, in own coordinates.
    Rect ChildrenBounds() const;

    GObject* HitTest(Vec2 local) override;
    void Draw(Painter& painter, const Affine& world, float alpha, bool grey) override;
    void Dispose() override;

    // Children in drawing order (bottom first).
    const std::vector<GObject*>& drawOrder() const;
    void MarkDrawOrderDirty() { drawOrderDirty_ = true; }

    // Called when the scroll position changed.
    virtual void HandleScroll() {}
    // Called when a controller of this component changes page.
    virtual void HandleControllerChanged(Controller& /*c*/) {}

  protected:
    void HandleTouchBegin(EventContext& ctx) override;
    void HandleTouchMove(EventContext& ctx) override;
    void HandleTouchEnd(EventContext& ctx) override;
    void OnSizeChanged(float dw, float dh) override;
    void SetOnStage(bool on) override;
    void DrawChildren(Painter& painter, const Affine& world, float alpha, bool grey);
    GObject* HitTestChildren(Vec2 local);

    std::vector<GObjectPtr> children_;
    std::vector<std::unique_ptr<Controller>> controllers_;
    std::vector<std::unique_ptr<Transition>> transitions_;
    std::unique_ptr<ScrollPane> scrollPane_;
    Vec2 contentOffset_;
    bool opaque_ = false, clipping_ = false, batching_ = true;

  private:
    void Attach(GObject* child);
    mutable std::vector<GObject*> drawOrder_;
    mutable bool drawOrderDirty_ = true;
};

}  // namespace pebblix::toolkit
