/*
 * Implements the base node of the UI tree: its geometry, look, stage state and coordinate
 * conversions. Property setters store the new value, then run a hook for subclasses or let a
 * matching gear record the change. Conversions climb through transformParent(), so content shown
 * by a loader is placed like an ordinary child. LocalMatrix() supplies the step from one node to
 * the next, and the point and rectangle helpers build on the matrices made from it. Dispose()
 * takes a node out of the tree and drops its tweens, gears and listeners.
 */
#include "toolkit/GObject.h"

#include <cmath>
#include <numbers>

#include "toolkit/GComponent.h"
#include "toolkit/GGroup.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/Gear.h"

namespace pebblix::toolkit {

namespace {
// A plain counter without locking, so objects have to be created on one thread for ids to stay
// unique.
uint32_t g_nextId = 1;
}

GObject::GObject() : id_(g_nextId++) {}

GObject::~GObject() {
    // The group is told here as well, for an object destroyed without Dispose() having run;
    // otherwise it would keep a member that no longer exists.
    if (group_) group_->RemoveMember(this);
    GTween::Kill(this);
}

GRoot* GObject::root() const {
    const GObject* o = this;
    while (o) {
        if (o->isRoot_) return static_cast<GRoot*>(const_cast<GObject*>(o));
        o = o->transformParent();
    }
    return nullptr;
}

GObject* GObject::transformParent() const {
    if (parent_) return parent_;
    return loaderOwner_;
}

void GObject::SetXY(float x, float y) {
    if (x == x_ && y == y_) return;
    // The delta is taken before the fields change, and the fields change before the hook, so
    // OnMoved() sees the new position together with the distance moved.
    const float dx = x - x_, dy = y - y_;
    x_ = x;
    y_ = y;
    OnMoved(dx, dy);
    UpdateGear(GearType::XY);
}

void GObject::SetSize(float w, float h) {
    // Negative sizes become 0 before the comparison, so the delta matches what is stored: going
    // from width 10 to -5 reports dw = -10.
    w = std::max(0.f, w);
    h = std::max(0.f, h);
    if (w == width_ && h == height_) return;
    const float dw = w - width_, dh = h - height_;
    width_ = w;
    height_ = h;
    OnSizeChanged(dw, dh);
    UpdateGear(GearType::Size);
}

void GObject::SetPivot(float px, float py, bool asAnchor) {
    pivotX_ = px;
    pivotY_ = py;
    pivotAsAnchor_ = asAnchor;
}

void GObject::SetScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}

void GObject::SetRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    const float rad = degrees * std::numbers::pi_v<float> / 180.f;
    // Sine and cosine are cached because LocalMatrix() needs them on every conversion and draw.
    // They must change together with rotation_.
    cos_ = std::cos(rad);
    sin_ = std::sin(rad);
    UpdateGear(GearType::Look);
}

void GObject::SetAlpha(float a) {
    a = std::clamp(a, 0.f, 1.f);
    if (a == alpha_) return;
    alpha_ = a;
    UpdateGear(GearType::Look);
}

void GObject::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
}

// Three conditions must all hold: the object's own flag, its display gear and its group, which
// asks its own group in turn. Parent components are not consulted. The cast holds because
// GetOrCreateGear() puts nothing but a GearDisplay in that slot.
bool GObject::internalVisible() const {
    if (!visible_) return false;
    if (gears_) {
        if (auto* g = static_cast<GearDisplay*>((*gears_)[static_cast<int>(GearType::Display)].get()))
            if (!g->shown()) return false;
    }
    return !group_ || group_->internalVisible();
}

void GObject::SetTouchable(bool t) {
    if (t == touchable_) return;
    touchable_ = t;
    UpdateGear(GearType::Look);
}

void GObject::SetGrayed(bool g) {
    if (g == grayed_) return;
    grayed_ = g;
    OnGrayedChanged();
    UpdateGear(GearType::Look);
}

void GObject::SetEnabled(bool e) {
    SetGrayed(!e);
    SetTouchable(e);
}

void GObject::SetSortingOrder(int order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    // Siblings are drawn in an order the parent keeps, so the parent has to be told that it is
    // stale.
    if (parent_) parent_->MarkDrawOrderDirty();
}

void GObject::StartDrag() {
    if (GRoot* r = root()) r->StartDrag(this);
}

void GObject::StopDrag() {
    if (GRoot* r = root()) r->StopDrag(this);
}

bool GObject::dragging() const {
    const GRoot* r = root();
    return r && r->draggingObject() == this;
}

// Maps own coordinates to the parent's, scaling first, then rotating, with the pivot held in
// place. For a 100x40 object at (10, 20) with pivot (0.5, 0.5), not an anchor, and scale 2, the
// pivot sits at (60, 40), so tx = 60 - 2 * 50 = -40 and ty = 40 - 2 * 20 = 0.
Affine GObject::LocalMatrix() const {
    const float px = pivotX_ * width_, py = pivotY_ * height_;
    const float ox = pivotAsAnchor_ ? x_ : x_ + px;
    const float oy = pivotAsAnchor_ ? y_ : y_ + py;
    Affine m;
    if (rotation_ == 0 && scaleX_ == 1 && scaleY_ == 1) {
        m = Affine::Translate(ox - px, oy - py);
    } else {
        m.a = cos_ * scaleX_;
        m.b = sin_ * scaleX_;
        m.c = -sin_ * scaleY_;
        m.d = cos_ * scaleY_;
        m.tx = ox - (m.a * px + m.c * py);
        m.ty = oy - (m.b * px + m.d * py);
    }
    // Applied innermost, about the middle of the object whatever its pivot is: at 0.9 a 100 wide
    // object is drawn from 5 to 95 in its own coordinates.
    if (displayScale_ != 1) {
        const float cx = width_ / 2, cy = height_ / 2;
        m = m * Affine::Translate(cx, cy) * Affine::Scale(displayScale_, displayScale_) *
            Affine::Translate(-cx, -cy);
    }
    return m;
}

Affine GObject::MatrixToGlobal() const {
    Affine m = LocalMatrix();
    for (const GObject* cur = this; GObject* p = cur->transformParent(); cur = p) {
        // The scroll offset belongs to a component and its children, so content held by a loader,
        // which has no parent_, skips it. It goes on before the parent's own matrix because it is
        // in the parent's coordinates.
        if (cur->parent_)
            m = Affine::Translate(cur->parent_->contentOffset().x, cur->parent_->contentOffset().y) * m;
        m = p->LocalMatrix() * m;
    }
    return m;
}

Affine GObject::MatrixToRoot() const {
    // The root's own matrix scales design units to pixels. It is left out here and in the loop
    // below, which stops after adding the root's content offset.
    if (isRoot_) return {};
    Affine m = LocalMatrix();
    for (const GObject* cur = this; GObject* p = cur->transformParent(); cur = p) {
        if (cur->parent_)
            m = Affine::Translate(cur->parent_->contentOffset().x, cur->parent_->contentOffset().y) * m;
        if (p->isRoot_) break;
        m = p->LocalMatrix() * m;
    }
    return m;
}

Vec2 GObject::LocalToGlobal(Vec2 p) const {
    return MatrixToGlobal().Apply(p);
}
Vec2 GObject::GlobalToLocal(Vec2 p) const {
    return MatrixToGlobal().Inverse().Apply(p);
}
Vec2 GObject::LocalToRoot(Vec2 p) const {
    return MatrixToRoot().Apply(p);
}
Vec2 GObject::RootToLocal(Vec2 p) const {
    return MatrixToRoot().Inverse().Apply(p);
}

// Goes by way of root coordinates, so this object and the target have to be under the same root
// for the result to mean anything.
Vec2 GObject::TransformPoint(Vec2 p, const GObject* target) const {
    const Vec2 r = LocalToRoot(p);
    return target ? target->RootToLocal(r) : r;
}

Rect GObject::TransformRect(const Rect& r, const GObject* target) const {
    Affine m = MatrixToRoot();
    if (target) m = target->MatrixToRoot().Inverse() * m;
    // The qualifier is needed: inside the class the plain name finds this member instead of the
    // free function.
    return toolkit::TransformRect(m, r);
}

Vec2 GObject::LocalToScene(Vec2 p) const {
    const Vec2 r = LocalToRoot(p);
    const GRoot* root = GRoot::inst();
    // Flips the y axis: with a root 640 high, y = 100 becomes 540. Without a root the height
    // counts as 0 and y is merely negated. SceneToLocal() applies the same flip, which is its own
    // inverse.
    return {r.x, (root ? root->height() : 0) - r.y};
}

Vec2 GObject::SceneToLocal(Vec2 p) const {
    const GRoot* root = GRoot::inst();
    return RootToLocal({p.x, (root ? root->height() : 0) - p.y});
}

// Like the other tween helpers, starts from the value the property has at the time of the call and
// returns the tweener for further setup.
GTweener& GObject::TweenMove(Vec2 end, float duration) {
    return GTween::To(xy(), end, duration).SetTarget(this, TweenPropType::Position);
}
GTweener& GObject::TweenMoveX(float end, float duration) {
    return GTween::To(x_, end, duration).SetTarget(this, TweenPropType::X);
}
GTweener& GObject::TweenMoveY(float end, float duration) {
    return GTween::To(y_, end, duration).SetTarget(this, TweenPropType::Y);
}
GTweener& GObject::TweenScale(Vec2 end, float duration) {
    return GTween::To(scale(), end, duration).SetTarget(this, TweenPropType::Scale);
}
GTweener& GObject::TweenFade(float end, float duration) {
    return GTween::To(alpha_, end, duration).SetTarget(this, TweenPropType::Alpha);
}
GTweener& GObject::TweenRotate(float end, float duration) {
    return GTween::To(rotation_, end, duration).SetTarget(this, TweenPropType::Rotation);
}
GTweener& GObject::TweenResize(Vec2 end, float duration) {
    return GTween::To(size(), end, duration).SetTarget(this, TweenPropType::Size);
}

void GObject::RemoveFromParent() {
    if (parent_) parent_->RemoveChild(this);
}

void GObject::Dispose() {
    if (disposed_) return;
    // Set before anything else, so a call that comes back here during the teardown returns at
    // once.
    disposed_ = true;
    auto keep = weak_from_this().lock();  // the parent may hold the last reference
    GTween::Kill(this);
    RemoveFromParent();
    if (group_) SetGroup(nullptr);
    gears_.reset();
    // Listeners go last, so events raised while the object leaves its parent can still reach them.
    for (EventListener* l : {&onClick, &onTouchBegin, &onTouchMove, &onTouchEnd, &onDragStart, &onDragMove,
                             &onDragEnd, &onAddedToStage, &onRemovedFromStage})
        l->Clear();
}

void GObject::MakeFullScreen() {
    if (const GRoot* r = GRoot::inst()) SetSize(r->width(), r->height());
}

void GObject::Center() {
    const GObject* p = parent_ ? static_cast<const GObject*>(parent_) : GRoot::inst();
    if (!p) return;
    // As an anchor, xy names the pivot, so its offset is added. A 101 wide object in an 800 wide
    // parent gets 349.5, rounded to 350; with an anchor at 0.5 it gets 349.5 + 50.5 = 400.
    const float px = pivotAsAnchor_ ? pivotX_ * width_ : 0, py = pivotAsAnchor_ ? pivotY_ * height_ : 0;
    SetXY(std::round((p->width() - width_) / 2 + px), std::round((p->height() - height_) / 2 + py));
}

GearBase* GObject::GetGear(GearType type) const {
    if (!gears_) return nullptr;
    return (*gears_)[static_cast<int>(type)].get();
}

GearBase& GObject::GetOrCreateGear(GearType type) {
    // The array is allocated with the first gear, so an object without gears carries just a null
    // pointer. Slots are indexed by the enum's value, which must stay below 7.
    if (!gears_) gears_ = std::make_unique<std::array<std::unique_ptr<GearBase>, 7>>();
    auto& slot = (*gears_)[static_cast<int>(type)];
    if (!slot) {
        switch (type) {
            case GearType::Display:
                slot = std::make_unique<GearDisplay>(this);
                break;
            case GearType::XY:
                slot = std::make_unique<GearXY>(this);
                break;
            case GearType::Size:
                slot = std::make_unique<GearSize>(this);
                break;
            case GearType::Look:
                slot = std::make_unique<GearLook>(this);
                break;
            case GearType::Color:
                slot = std::make_unique<GearColor>(this);
                break;
            case GearType::Text:
                slot = std::make_unique<GearText>(this);
                break;
            case GearType::Icon:
                slot = std::make_unique<GearIcon>(this);
                break;
        }
        // Runs once, when the gear is made; later calls return the same gear without it.
        slot->CaptureDefault();
    }
    return *slot;
}

void GObject::UpdateGear(GearType type) {
    // The lock keeps a value that a gear or transition is applying from being recorded as a new
    // page value. A gear without a controller has no page to record for.
    if (gearLocked_ || !gears_) return;
    if (GearBase* g = (*gears_)[static_cast<int>(type)].get())
        if (g->controller()) g->UpdateState();
}

void GObject::SetGroup(GGroup* g) {
    if (g == group_) return;
    if (group_) group_->RemoveMember(this);
    // Assigned before AddMember(), so a nested call with the same group ends at the first check.
    group_ = g;
    if (group_) group_->AddMember(this);
}

GObject* GObject::HitTest(Vec2 local) {
    // The right and bottom edges are excluded, so two objects placed side by side never both claim
    // the shared edge. Visibility and touchability are not tested here.
    if (local.x >= 0 && local.y >= 0 && local.x < width_ && local.y < height_) return this;
    return nullptr;
}

void GObject::Draw(Painter&, const Affine&, float, bool) {}

void GObject::SetOnStage(bool on) {
    if (on == onStage_) return;
    // Updated before the event, so a listener asking onStage() gets the new answer. Repeated calls
    // with the same state raise nothing.
    onStage_ = on;
    EventContext ctx;
    ctx.sender = ctx.initiator = this;
    (on ? onAddedToStage : onRemovedFromStage).Call(ctx);
}

}  // namespace pebblix::toolkit
