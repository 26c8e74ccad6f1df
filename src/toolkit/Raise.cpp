/*
 * Moves an object from its parent to the root and later back, with the token holding what is
 * needed to undo it. The constructor records the old place before changing anything, and PutBack,
 * also run by the destructor and by move assignment, restores it. Both object and parent are held
 * weakly, so the token keeps neither alive.
 */
#include "toolkit/Raise.h"

#include <utility>

#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"

namespace pebblix::toolkit {

RaisedObject::RaisedObject(GObject* obj, int sortingOrder) {
    GRoot* root = GRoot::inst();
    // The token stays empty in these cases, and PutBack then does nothing.
    if (!obj || !root || obj->isDisposed() || !obj->parent() || obj->parent() == root) return;
    GComponent* parent = obj->parent();
    engine::Vec2 scale = obj->scale();
    // The ancestors' scales are lost on leaving them, so they are multiplied in: 1.5 inside a
    // parent at 0.5 becomes 0.75.
    for (const GObject* p = parent; p && p != root; p = p->parent()) {
        scale.x *= p->scaleX();
        scale.y *= p->scale().y;
    }
    const engine::Vec2 at = obj->LocalToRoot({0, 0});
    obj_ = obj->weak_from_this();
    parent_ = parent->weak_from_this();
    index_ = parent->GetChildIndex(obj);
    sorting_ = obj->sortingOrder();
    xy_ = obj->xy();
    scale_ = obj->scale();
    // The index had to be read before this; keep holds the object while it has no parent.
    GObjectPtr keep = parent->RemoveChild(obj);
    obj->SetSortingOrder(sortingOrder);
    obj->SetScale(scale.x, scale.y);
    root->AddChild(keep);
    // Wherever the pivot puts it, the top-left corner lands where it was.
    const engine::Vec2 now = obj->LocalToRoot({0, 0});
    obj->SetXY(obj->x() + at.x - now.x, obj->y() + at.y - now.y);
}

RaisedObject::~RaisedObject() {
    PutBack();
}

RaisedObject::RaisedObject(RaisedObject&& o) noexcept {
    *this = std::move(o);
}

RaisedObject& RaisedObject::operator=(RaisedObject&& o) noexcept {
    if (this == &o) return *this;
    PutBack();
    // Emptying the source stops its destructor from putting the object back.
    obj_ = std::exchange(o.obj_, {});
    parent_ = std::exchange(o.parent_, {});
    index_ = o.index_;
    sorting_ = o.sorting_;
    xy_ = o.xy_;
    scale_ = o.scale_;
    return *this;
}

bool RaisedObject::raised() const {
    return !obj_.expired();
}

void RaisedObject::PutBack() {
    auto obj = obj_.lock();
    auto parentObj = parent_.lock();
    // Cleared first, so a repeated call finds nothing to do.
    obj_.reset();
    parent_.reset();
    if (!obj) return;
    auto* parent = parentObj ? parentObj->asCom() : nullptr;
    if (obj->parent()) obj->parent()->RemoveChild(obj.get());
    if (!parent || parent->isDisposed() || obj->isDisposed()) {
        // With no parent left to return to, the object is disposed of instead of staying on the
        // root.
        if (!obj->isDisposed()) obj->Dispose();
        return;
    }
    obj->SetSortingOrder(sorting_);
    obj->SetScale(scale_.x, scale_.y);
    obj->SetXY(xy_);
    parent->AddChildAt(obj, index_);
}

}  // namespace pebblix::toolkit
