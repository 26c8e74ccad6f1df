/*
 * A container that owns its children through shared pointers, while each child points back to it
 * with a plain parent_. Adding and removing keep the list, that back pointer and the child's
 * on-stage state in step, and mark the cached drawing order stale. Drawing walks that order from
 * bottom to top and hit testing walks it backwards, so the object seen on top gets the touch
 * first. Both apply the content offset, through which the scroll position moves the children. Size
 * changes, stage changes and disposal are passed down to the children from here.
 */
#include "toolkit/GComponent.h"

#include <algorithm>

#include "engine/log.h"
#include "toolkit/Controller.h"
#include "toolkit/Painter.h"
#include "toolkit/ScrollPane.h"
#include "toolkit/Transition.h"

namespace pebblix::toolkit {

GComponent::GComponent() = default;

GComponent::~GComponent() {
    // Transitions and the scroll pane may still be registered with the UI clock.
    scrollPane_.reset();
    transitions_.clear();
    // Others may still hold a child; it must not keep a pointer to a destroyed parent.
    for (auto& c : children_) c->parent_ = nullptr;
}

void GComponent::Attach(GObject* child) {
    // Set before the child enters the stage, so its listeners already see the parent.
    child->parent_ = this;
    drawOrderDirty_ = true;
    if (onStage_) child->SetOnStage(true);
}

GObject* GComponent::AddChild(GObjectPtr child) {
    return AddChildAt(std::move(child), numChildren());
}

GObject* GComponent::AddChild(GObject* child) {
    if (!child) return nullptr;
    // The shared pointer must come from the object's existing owner; wrapping the raw pointer anew
    // would create a second owner and a double delete.
    GObjectPtr p = child->weak_from_this().lock();
    if (!p) {
        engine::Log::Error("UI: AddChild of an object not made with std::make_shared");
        return nullptr;
    }
    return AddChild(std::move(p));
}

// Returns null, with nothing changed, for a null or disposed child and for one that is this
// component or one of its ancestors.
GObject* GComponent::AddChildAt(GObjectPtr child, int index) {
    if (!child || child->disposed_) return nullptr;
    // A cycle would make the recursive walks for drawing and disposal endless.
    for (const GObject* a = this; a; a = a->transformParent())
        if (a == child.get()) {
            engine::Log::Error("UI: cannot add \"" + child->name() + "\" inside itself");
            return nullptr;
        }
    if (child->parent_ == this) {
        // Already a child: only its place changes, with no leaving and entering of the stage. The
        // last valid index is one less than the count, as nothing is added.
        SetChildIndex(child.get(), std::min(index, numChildren() - 1));
        return child.get();
    }
    // An object has one parent at a time. The `child` parameter holds a reference, so leaving the
    // old list cannot destroy it.
    if (child->parent_) child->parent_->RemoveChild(child.get());
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    Attach(child.get());
    return child.get();
}

GObjectPtr GComponent::RemoveChild(GObject* child, bool dispose) {
    if (!child || child->parent_ != this) return nullptr;
    const int i = GetChildIndex(child);
    return i < 0 ? nullptr : RemoveChildAt(i, dispose);
}

GObjectPtr GComponent::RemoveChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) return nullptr;
    // Keeps the child alive after the erase, which may drop the last other reference.
    GObjectPtr child = children_[index];
    children_.erase(children_.begin() + index);
    child->parent_ = nullptr;
    drawOrderDirty_ = true;
    // Runs after the list and parent_ are updated, so a listener finds the child fully detached.
    if (child->onStage_) child->SetOnStage(false);
    if (dispose) child->Dispose();
    return child;
}

void GComponent::RemoveChildren(int begin, int end, bool dispose) {
    if (end < 0 || end > numChildren()) end = numChildren();
    // Goes backwards because each removal shifts the later children down. With begin 1 and end 3
    // it removes 2, then 1; `end` itself is not removed.
    for (int i = end - 1; i >= begin; --i) RemoveChildAt(i, dispose);
}

// With duplicate names the lowest child in the list wins.
GObject* GComponent::GetChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name() == name) return c.get();
    return nullptr;
}

GObject* GComponent::GetChildAt(int index) const {
    return index >= 0 && index < numChildren() ? children_[index].get() : nullptr;
}

GObject* GComponent::GetChildById(uint32_t id) const {
    for (const auto& c : children_)
        if (c->id() == id) return c.get();
    return nullptr;
}

GObject* GComponent::GetChildByPath(std::string_view path) const {
    const GComponent* com = this;
    while (true) {
        // For "panel.title" the first round finds "panel" and leaves "title"; the second finds no
        // dot and returns that child. A child whose own name holds a dot cannot be reached this
        // way.
        const size_t dot = path.find('.');
        GObject* o = com->GetChild(path.substr(0, dot));
        if (!o || dot == std::string_view::npos) return o;
        com = o->asCom();
        // A step in the middle of the path that is not a container ends the search.
        if (!com) return nullptr;
        path.remove_prefix(dot + 1);
    }
}

int GComponent::GetChildIndex(const GObject* child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == child) return i;
    return -1;
}

void GComponent::SetChildIndex(GObject* child, int index) {
    const int from = GetChildIndex(child);
    if (from < 0) return;
    // The index is the child's final place: in A, B, C, moving A to 2 gives B, C, A.
    index = std::clamp(index, 0, numChildren() - 1);
    if (from == index) return;
    GObjectPtr keep = children_[from];
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, std::move(keep));
    drawOrderDirty_ = true;
}

// Rebuilt on demand. The cache holds plain pointers, so every change to children_ must set
// drawOrderDirty_, or a removed child could still be drawn. A changed sorting order needs
// MarkDrawOrderDirty too.
const std::vector<GObject*>& GComponent::drawOrder() const {
    if (drawOrderDirty_) {
        drawOrderDirty_ = false;
        drawOrder_.clear();
        bool sorted = false;
        for (const auto& c : children_) {
            drawOrder_.push_back(c.get());
            sorted |= c->sortingOrder() != 0;
        }
        // Stable, so equal orders keep the child order: A(0), B(5), C(0) gives A, C, B. With all
        // orders 0 the list is already right.
        if (sorted)
            std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [](const GObject* a, const GObject* b) {
                return a->sortingOrder() < b->sortingOrder();
            });
    }
    return drawOrder_;
}

Controller* GComponent::GetController(std::string_view name) const {
    for (const auto& c : controllers_)
        if (c->name() == name) return c.get();
    return nullptr;
}

Controller* GComponent::GetControllerAt(int index) const {
    return index >= 0 && index < static_cast<int>(controllers_.size()) ? controllers_[index].get() : nullptr;
}

Controller& GComponent::AddController(std::string name, std::vector<std::string> pages) {
    // Held by unique_ptr, so the returned reference stays valid when the vector grows.
    controllers_.push_back(std::make_unique<Controller>(this, std::move(name), std::move(pages)));
    return *controllers_.back();
}

Transition* GComponent::GetTransition(std::string_view name) const {
    for (const auto& t : transitions_)
        if (t->name() == name) return t.get();
    return nullptr;
}

Transition* GComponent::GetTransitionAt(int index) const {
    return index >= 0 && index < static_cast<int>(transitions_.size()) ? transitions_[index].get() : nullptr;
}

Transition& GComponent::AddTransition(std::string name) {
    transitions_.push_back(std::make_unique<Transition>(this, std::move(name)));
    return *transitions_.back();
}

ScrollPane& GComponent::EnableScrolling(bool vertical, bool horizontal) {
    // A second call keeps the existing pane and only changes its directions.
    if (!scrollPane_) scrollPane_ = std::make_unique<ScrollPane>(*this);
    scrollPane_->SetDirections(vertical, horizontal);
    // Scrolled children move past the rectangle, so they have to be cut off at its edge.
    clipping_ = true;
    return *scrollPane_;
}

std::string GComponent::text() const {
    const GObject* t = GetChild("title");
    return t ? t->text() : std::string();
}

void GComponent::SetText(const std::string& text) {
    if (GObject* t = GetChild("title")) t->SetText(text);
}

std::string GComponent::icon() const {
    const GObject* t = GetChild("icon");
    return t ? t->icon() : std::string();
}

void GComponent::SetIcon(const std::string& url) {
    if (GObject* t = GetChild("icon")) t->SetIcon(url);
}

Rect GComponent::ChildrenBounds() const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& c : children_) {
        if (!c->internalVisible()) continue;
        const Rect r = toolkit::TransformRect(c->LocalMatrix(), {0, 0, c->width(), c->height()});
        // The first visible child sets the box. Starting from zero would pull in the origin: a
        // lone child from 50 to 80 would give 0 to 80. With no visible child the result is an
        // empty rectangle at 0, 0.
        if (!any) {
            x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
            any = true;
        } else {
            x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

GObject* GComponent::HitTestChildren(Vec2 local) {
    // Undoes the offset that drawing adds: with an offset of -40, a touch at y = 10 meets the
    // child placed at y = 50.
    const Vec2 p = local - contentOffset_;
    const auto& order = drawOrder();
    for (size_t i = order.size(); i-- > 0;) {
        GObject* c = order[i];
        if (!c->touchable() || !c->internalVisible()) continue;
        // Scaled to nothing (a button growing in from scale 0): it covers no point, and its
        // matrix has no inverse to map the touch with.
        const Affine m = c->LocalMatrix();
        if (m.det() == 0) continue;
        if (GObject* hit = c->HitTest(m.Inverse().Apply(p))) return hit;
    }
    return nullptr;
}

GObject* GComponent::HitTest(Vec2 local) {
    const bool inside = local.x >= 0 && local.y >= 0 && local.x < width() && local.y < height();
    // What clipping hides cannot be touched. Without clipping, children outside the rectangle
    // still take touches.
    if (clipping_ && !inside) return nullptr;
    if (GObject* hit = HitTestChildren(local)) return hit;
    // Children come first; the component takes only what they leave, and only if opaque.
    return opaque_ && inside ? this : nullptr;
}

void GComponent::DrawChildren(Painter& painter, const Affine& world, float alpha, bool grey) {
    const Affine base =
        contentOffset_ == Vec2{} ? world : world * Affine::Translate(contentOffset_.x, contentOffset_.y);
    for (GObject* c : drawOrder()) {
        if (!c->internalVisible()) continue;
        const float a = alpha * c->alpha();
        // 0.002 is about half a step of an 8-bit channel, so nothing visible is lost.
        if (a <= 0.002f) continue;
        c->Draw(painter, base * c->LocalMatrix(), a, grey || c->grayed());
    }
}

void GComponent::Draw(Painter& painter, const Affine& world, float alpha, bool grey) {
    if (!clipping_) {
        DrawChildren(painter, world, alpha, grey);
        return;
    }
    const Rect box{0, 0, width(), height()};
    // Must return before PushClip, so that each push has its pop. Culling is limited to the
    // clipped case because otherwise children may show outside the box.
    if (painter.Culled(world, box)) return;
    painter.PushClip(world, box);
    DrawChildren(painter, world, alpha, grey);
    painter.PopClip();
}

void GComponent::HandleTouchBegin(EventContext& ctx) {
    if (scrollPane_) scrollPane_->OnTouchBegin(ctx);
}

void GComponent::HandleTouchMove(EventContext& ctx) {
    if (scrollPane_) scrollPane_->OnTouchMove(ctx);
}

void GComponent::HandleTouchEnd(EventContext& ctx) {
    if (scrollPane_) scrollPane_->OnTouchEnd(ctx);
}

// Moves or stretches children by the change in size, not by the new size. Growing from 100 to 140
// gives dw = 40: a width relation adds 40 to the child's width, a right one shifts it by 40, a
// center one by 20.
void GComponent::OnSizeChanged(float dw, float dh) {
    for (const auto& c : children_) {
        const uint8_t r = c->relations();
        if (!r) continue;
        float x = c->x(), y = c->y(), w = c->width(), h = c->height();
        if (r & kRelationWidth) w += dw;
        if (r & kRelationHeight) h += dh;
        if (r & kRelationRight) x += dw;
        if (r & kRelationBottom) y += dh;
        if (r & kRelationCenter) x += dw / 2;
        if (r & kRelationMiddle) y += dh / 2;
        c->SetSize(w, h);
        c->SetXY(x, y);
    }
    if (scrollPane_) scrollPane_->OnViewResized();
}

void GComponent::SetOnStage(bool on) {
    if (on == onStage_) return;
    GObject::SetOnStage(on);
    // A listener may change the children; walk a copy.
    const std::vector<GObjectPtr> kids = children_;
    for (const auto& c : kids)
        if (c->parent_ == this) c->SetOnStage(on);
    for (const auto& t : transitions_) t->OnOwnerStage(on);
}

void GComponent::Dispose() {
    if (isDisposed()) return;
    // Detaching may drop the last reference to this component, which the code below still uses.
    auto keep = weak_from_this().lock();
    for (const auto& t : transitions_) t->Stop(false, false);
    if (scrollPane_) scrollPane_->Release();
    GObject::Dispose();
    // Taken out of the member first, so whatever runs while a child is disposed cannot change the
    // list being walked.
    std::vector<GObjectPtr> kids = std::move(children_);
    children_.clear();
    drawOrderDirty_ = true;
    for (auto& c : kids) {
        c->parent_ = nullptr;
        c->Dispose();
    }
}

}  // namespace pebblix::toolkit
