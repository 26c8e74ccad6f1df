#pragma once
#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/Events.h"
#include "toolkit/Geometry.h"

namespace pebblix::toolkit {

class GButton;
class GComponent;
class GGraph;
class GGroup;
class GImage;
class GList;
class GLoader;
class GProgressBar;
class GRichTextField;
class GRoot;
class GSlider;
class GTextField;
class GTweener;
class GearBase;
class Painter;
enum class GearType : uint8_t;

class GObject;
using GObjectPtr = std::shared_ptr<GObject>;

// How a child follows its parent's size changes (window made full screen on a tall phone, say).
enum Relation : uint8_t {
    kRelationNone = 0,
    kRelationWidth = 1,    // width grows with the parent's
    kRelationHeight = 2,   // height grows with the parent's
    kRelationRight = 4,    // keeps its distance to the parent's right edge
    kRelationBottom = 8,   // keeps its distance to the parent's bottom edge
    kRelationCenter = 16,  // stays centred horizontally
    kRelationMiddle = 32,  // stays centred vertically
};

// A node of the UI tree. Objects are made with std::make_shared (or by UIPackage) and owned by their
// parent; raw pointers from GetChild are valid while the object is in the tree. Positions are in the
// parent's coordinates, design units, y down; rotation is in degrees, clockwise.
class GObject : public std::enable_shared_from_this<GObject> {
  public:
    GObject();
    virtual ~GObject();
    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;

    uint32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    GComponent* parent() const { return parent_; }
    // The nearest GRoot above (or this), null when the object is not on the stage.
    GRoot* root() const;
    bool onStage() const { return onStage_; }

    float x() const { return x_; }
    float y() const { return y_; }
    Vec2 xy() const { return {x_, y_}; }
    void SetX(float v) { SetXY(v, y_); }
    void SetY(float v) { SetXY(x_, v); }
    void SetXY(Vec2 p) { SetXY(p.x, p.y); }
    virtual void SetXY(float x, float y);

    float width() const { return width_; }
    float height() const { return height_; }
    Vec2 size() const { return {width_, height_}; }
    void SetWidth(float w) { SetSize(w, height_); }
    void SetHeight(float h) { SetSize(width_, h); }
    void SetSize(Vec2 s) { SetSize(s.x, s.y); }
    void SetSize(float w, float h);
    // The size the object was made with (package item or component file).
    Vec2 sourceSize() const { return sourceSize_; }
    void SetSourceSize(Vec2 s) { sourceSize_ = s; }

    float pivotX() const { return pivotX_; }
    float pivotY() const { return pivotY_; }
    bool pivotAsAnchor() const { return pivotAsAnchor_; }
    // Pivot in fractions of the size; scaling and rotation happen about it. As an anchor, xy names
    // where the pivot sits in the parent instead of the top-left corner.
    void SetPivot(float px, float py, bool asAnchor = false);

    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    Vec2 scale() const { return {scaleX_, scaleY_}; }
    void SetScale(Vec2 s) { SetScale(s.x, s.y); }
    void SetScale(float sx, float sy);
    float rotation() const { return rotation_; }
    void SetRotation(float degrees);
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool visible() const { return visible_; }
    void SetVisible(bool v);
    // Own visibility and that of the group the object is in.
    bool internalVisible() const;
    // Untouchable objects and everything inside them are skipped by hit testing.
    bool touchable() const { return touchable_; }
    void SetTouchable(bool t);
    // Drawn in grey, with everything inside.
    bool grayed() const { return grayed_; }
    void SetGrayed(bool g);
    // Disabled = grey and untouchable (buttons show their "disabled" page instead of grey).
    bool enabled() const { return !grayed_ && touchable_; }
    virtual void SetEnabled(bool e);
    // Drawn above siblings with a lower value; equal values keep the child order.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    const std::any& data() const { return data_; }
    void SetData(std::any d) { data_ = std::move(d); }

    // Text, icon and colour in the sense of the object's kind (a button's title, a loader's url, an
    // image's tint); gears and transitions set them through these.
    virtual std::string text() const { return {}; }
    virtual void SetText(const std::string& /*text*/) {}
    virtual std::string icon() const { return {}; }
    virtual void SetIcon(const std::string& /*url*/) {}
    virtual Color color() const { return {}; }
    virtual void SetColor(Color /*c*/) {}

    uint8_t relations() const { return relations_; }
    void SetRelations(uint8_t flags) { relations_ = flags; }

    // Dragging: the object follows the pointer once a press on it has moved past the threshold.
    bool draggable() const { return draggable_; }
    void SetDraggable(bool d) { draggable_ = d; }
    // Where the object may be dragged, in root coordinates (its top-left corner stays inside).
    void SetDragBounds(std::optional<Rect> bounds) { dragBounds_ = bounds; }
    const std::optional<Rect>& dragBounds() const { return dragBounds_; }
    // Starts dragging with the pointer that is down now.
    void StartDrag();
    void StopDrag();
    bool dragging() const;

    // Local point → screen pixels, and back.
    Vec2 LocalToGlobal(Vec2 p) const;
    Vec2 GlobalToLocal(Vec2 p) const;
    // Local point → root coordinates (design units), and back.
    Vec2 LocalToRoot(Vec2 p) const;
    Vec2 RootToLocal(Vec2 p) const;
    // A point of this object in the coordinates of `target` (null: the root).
    Vec2 TransformPoint(Vec2 p, const GObject* target) const;
    Rect TransformRect(const Rect& r, const GObject* target) const;
    // Scene space (particles): design units, origin at the root's bottom-left, y up.
    Vec2 LocalToScene(Vec2 p) const;
    Vec2 SceneToLocal(Vec2 p) const;

    // Own transform in the parent (children of a scrolled component get the scroll on top of it).
    Affine LocalMatrix() const;
    // Local → screen pixels.
    Affine MatrixToGlobal() const;
    // Local → root coordinates.
    Affine MatrixToRoot() const;

    // Tweens of this object's properties (killed with the object).
    GTweener& TweenMove(Vec2 end, float duration);
    GTweener& TweenMoveX(float end, float duration);
    GTweener& TweenMoveY(float end, float duration);
    GTweener& TweenScale(Vec2 end, float duration);
    GTweener& TweenFade(float end, float duration);
    GTweener& TweenRotate(float end, float duration);
    GTweener& TweenResize(Vec2 end, float duration);

    virtual GComponent* asCom() { return nullptr; }
    virtual GButton* asButton() { return nullptr; }
    virtual GTextField* asTextField() { return nullptr; }
    virtual GRichTextField* asRichTextField() { return nullptr; }
    virtual GLoader* asLoader() { return nullptr; }
    virtual GImage* asImage() { return nullptr; }
    virtual GGraph* asGraph() { return nullptr; }
    virtual GProgressBar* asProgress() { return nullptr; }
    virtual GSlider* asSlider() { return nullptr; }
    virtual GList* asList() { return nullptr; }
    virtual GGroup* asGroup() { return nullptr; }

    void RemoveFromParent();
    // Leaves the tree for good: stops its tweens and transitions, drops its listeners and children.
    virtual void Dispose();
    bool isDisposed() const { return disposed_; }
    // Root size, at the root's origin.
    void MakeFullScreen();
    // Centres in the parent (or the root).
    void Center();

    GearBase* GetGear(GearType type) const;
    // Creates the gear on first use.
    GearBase& GetOrCreateGear(GearType type);
    GGroup* group() const { return group_; }
    void SetGroup(GGroup* g);

    // The deepest visible, touchable object under `local` (own coordinates), or null.
    virtual GObject* HitTest(Vec2 local);
    // Emits this object's draw calls; `world` maps local coordinates to screen pixels.
    virtual void Draw(Painter& painter, const Affine& world, float alpha, bool grey);
    // Drawing only scale about the centre (a pressed button's bounce); not part of the layout.
    void SetDisplayScale(float k) { displayScale_ = k; }

    EventListener onClick, onTouchBegin, onTouchMove, onTouchEnd;
    EventListener onDragStart, onDragMove, onDragEnd;
    EventListener onAddedToStage, onRemovedFromStage;

  protected:
    virtual void OnSizeChanged(float /*dw*/, float /*dh*/) {}
    virtual void OnMoved(float /*dx*/, float /*dy*/) {}
    virtual void OnGrayedChanged() {}
    virtual void SetOnStage(bool on);
    // Built-in reactions of a kind of object, run before its listeners (buttons, sliders, links).
    virtual void HandleTouchBegin(EventContext& /*ctx*/) {}
    virtual void HandleTouchMove(EventContext& /*ctx*/) {}
    virtual void HandleTouchEnd(EventContext& /*ctx*/) {}
    virtual void HandleClick(EventContext& /*ctx*/) {}
    friend class GearBase;
    friend class GComponent;
    friend class GGroup;
    friend class GLoader;
    friend class GRoot;
    friend class Transition;
    // Lets a gear of the property record the new value as its page's (unless a gear or a transition
    // is what changes it: they set gearLocked_).
    void UpdateGear(GearType type);
    bool gearLocked_ = false;
    bool isRoot_ = false;
    // The parent, or the loader that shows this object.
    GObject* transformParent() const;
    GObject* loaderOwner_ = nullptr;

  private:
    uint32_t id_;
    std::string name_;
    GComponent* parent_ = nullptr;
    float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    Vec2 sourceSize_;
    float pivotX_ = 0, pivotY_ = 0;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    float cos_ = 1, sin_ = 0, displayScale_ = 1;
    int sortingOrder_ = 0;
    bool pivotAsAnchor_ = false, visible_ = true, touchable_ = true, grayed_ = false;
    bool onStage_ = false, disposed_ = false, draggable_ = false;
    uint8_t relations_ = kRelationNone;
    std::optional<Rect> dragBounds_;
    std::any data_;
    GGroup* group_ = nullptr;
    std::unique_ptr<std::array<std::unique_ptr<GearBase>, 7>> gears_;
};

}  // namespace pebblix::toolkit
