/*
 * Runs the top of the UI tree: it fits the design size to the screen, turns pointer events into
 * touches, drags and clicks, keeps the popups and draws the children. A press fixes the chain of
 * objects that receive the later moves and the release, and it picks the one object that may be
 * dragged. Objects are remembered between events through weak pointers and locked for each
 * dispatch, so a handler may drop them. Drawing is one pass, or two when children from a certain
 * sorting order on go to an overlay.
 */
#include "toolkit/GRoot.h"

#include <algorithm>
#include <cmath>

#include "toolkit/Painter.h"
#include "toolkit/Ticker.h"

namespace pebblix::toolkit {

namespace {
enum Kind { kBegin, kMove, kEnd, kClick };

// An object counts as inside itself, and a null object is inside nothing.
bool IsInside(const GObject* o, const GObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}
}  // namespace

GRoot::GRoot(UIServices services) : services_(services) {
    isRoot_ = true;
    SetName("GRoot");
    SetServices(std::move(services));
    // Set directly instead of through SetOnStage(), so no stage event is raised for the root.
    onStage_ = true;
    if (services_.renderer) SetScreenSize(services_.renderer->width(), services_.renderer->height());
}

GRoot::~GRoot() {
    if (detach_) detach_();
    // The tree goes while its renderer is still there to take its textures back; after that nothing
    // made through that renderer is destroyed through it again (it may be gone next).
    RemoveChildren(0, -1, true);
    // A root that is no longer the current one leaves the services as they are.
    if (IsCurrent()) SetServices({});
}

void GRoot::SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode) {
    design_ = {static_cast<float>(designWidth), static_cast<float>(designHeight)};
    mode_ = mode;
    const Vec2 s = screen_;
    // Cleared so that SetScreenSize() does not take the unchanged size for a repeat and skip the
    // new scale.
    screen_ = {};
    SetScreenSize(static_cast<int>(s.x), static_cast<int>(s.y));
}

void GRoot::SetScreenSize(int width, int height) {
    const Vec2 s{static_cast<float>(width), static_cast<float>(height)};
    if (s == screen_) return;
    screen_ = s;
    // Stays 1 without a design size or with an empty screen, which also avoids dividing by zero
    // below.
    float k = 1;
    if (design_.x > 0 && design_.y > 0 && s.x > 0 && s.y > 0) {
        const float kx = s.x / design_.x, ky = s.y / design_.y;
        switch (mode_) {
            case ScreenMatchMode::MatchWidthOrHeight:
                // The smaller factor keeps the whole design visible. A 1000x500 design on a
                // 2000x1500 screen has factors 2 and 3, so k is 2, the root becomes 1000x750 and
                // designRect() starts at y = 125.
                k = std::min(kx, ky);
                break;
            case ScreenMatchMode::MatchWidth:
                k = kx;
                break;
            case ScreenMatchMode::MatchHeight:
                k = ky;
                break;
        }
    }
    scale_ = k;
    SetScale(k, k);
    SetSize(s.x / k, s.y / k);
}

Rect GRoot::designRect() const {
    if (design_.x <= 0) return {0, 0, width(), height()};
    return {(width() - design_.x) / 2, (height() - design_.y) / 2, design_.x, design_.y};
}

// Tests the children alone and not the root's own box, so empty space gives null here.
GObject* GRoot::HitTest(Vec2 local) {
    return HitTestChildren(local);
}

GObject* GRoot::HitTestScreen(Vec2 screen) {
    if (!touchable()) return nullptr;
    GObject* hit = HitTest(GlobalToLocal(screen));
    // A press on empty space falls to the root, so its touch listeners still run. Null is left for
    // an untouchable root.
    return hit ? hit : this;
}

void GRoot::ProcessInput(const std::vector<engine::PointerEvent>& events) {
    for (const engine::PointerEvent& e : events) HandlePointer(e);
}

// Walks from the innermost object outwards, running the built-in reaction before the listeners.
// The chain holds shared pointers, so an object removed by a handler lives until the dispatch is
// over; entries already gone are null and skipped.
void GRoot::DispatchChain(std::vector<std::shared_ptr<GObject>>& chain, int kind, EventContext& ctx) {
    for (auto& o : chain) {
        if (!o) continue;
        ctx.sender = o.get();
        switch (kind) {
            case kBegin:
                o->HandleTouchBegin(ctx);
                o->onTouchBegin.Call(ctx);
                // Registered even if this object stops propagation, since the check comes after
                // the switch. Objects further out are then left out of the moves and the release
                // too.
                monitors_.push_back(o);
                break;
            case kMove:
                o->HandleTouchMove(ctx);
                o->onTouchMove.Call(ctx);
                break;
            case kEnd:
                o->HandleTouchEnd(ctx);
                o->onTouchEnd.Call(ctx);
                break;
            case kClick:
                o->HandleClick(ctx);
                o->onClick.Call(ctx);
                break;
        }
        if (ctx.isPropagationStopped()) break;
    }
}

void GRoot::HandlePointer(const engine::PointerEvent& e) {
    touchPos_ = e.pos;
    switch (e.phase) {
        case engine::PointerPhase::Began: {
            if (touchDown_) return;  // one pointer only
            GObject* hit = HitTestScreen(e.pos);
            if (!hit) return;  // the UI is switched off: this touch reaches nothing
            touchDown_ = true;
            clickCancelled_ = false;
            touchStart_ = e.pos;
            if (!popups_.empty()) {
                bool inside = false;
                for (auto& w : popups_)
                    if (auto p = w.lock(); p && IsInside(hit, p.get())) inside = true;
                // A press outside every open popup closes them all, and the same press still goes
                // on to what it hit.
                if (!inside) HidePopup();
            }
            std::vector<std::shared_ptr<GObject>> chain;
            // Uses transformParent(), so a press inside a loader's content also reaches the
            // loader. An object not owned by a shared pointer yields a null entry.
            for (GObject* o = hit; o; o = o->transformParent()) chain.push_back(o->weak_from_this().lock());
            beginTarget_ = chain.front();
            monitors_.clear();
            dragCandidate_.reset();
            for (auto& o : chain)
                if (o && o->draggable()) {
                    // The chain starts at the innermost object, so the nearest draggable one wins.
                    dragCandidate_ = o;
                    break;
                }
            EventContext ctx;
            ctx.initiator = hit;
            ctx.position = e.pos;
            DispatchChain(chain, kBegin, ctx);
            break;
        }
        case engine::PointerPhase::Moved: {
            if (!touchDown_) return;
            if (!dragging_) {
                if (auto c = dragCandidate_.lock()) {
                    const Vec2 d = e.pos - touchStart_;
                    if (std::hypot(d.x, d.y) >= UIConfig::dragThreshold) {
                        // Cleared before the drag starts, so a listener that prevents it is asked
                        // once per press and not on every move.
                        dragCandidate_.reset();
                        StartDrag(c.get());
                        // Replaces the position StartDrag() took, so the distance covered before
                        // the threshold counts as well and the object catches up with the pointer.
                        dragStartPointer_ = touchStart_;
                    }
                }
            }
            if (dragging_) MoveDragged(e.pos);
            std::vector<std::shared_ptr<GObject>> chain;
            for (auto& w : monitors_) chain.push_back(w.lock());
            EventContext ctx;
            ctx.initiator = beginTarget_.lock().get();
            ctx.position = e.pos;
            ctx.dragging = clickCancelled_;
            DispatchChain(chain, kMove, ctx);
            break;
        }
        case engine::PointerPhase::Ended: {
            if (!touchDown_) return;
            touchDown_ = false;
            std::vector<std::shared_ptr<GObject>> chain;
            for (auto& w : monitors_) chain.push_back(w.lock());
            // The press state is moved into locals and cleared before any handler runs, so the
            // dispatch does not depend on members a handler might change.
            monitors_.clear();
            auto begin = beginTarget_.lock();
            beginTarget_.reset();
            EventContext ctx;
            ctx.initiator = begin.get();
            ctx.position = e.pos;
            ctx.dragging = clickCancelled_;
            DispatchChain(chain, kEnd, ctx);
            // Comes after the touch end dispatch, so onTouchEnd listeners run while the object
            // still counts as dragged, and onDragEnd follows.
            if (dragging_) EndDrag();
            if (clickCancelled_ || !begin || !touchable()) return;
            // The click goes to the nearest object that holds both where the press began and where
            // it ended: a release over another button clicks nothing.
            GObject* release = HitTestScreen(e.pos);
            GObject* target = nullptr;
            for (GObject* o = release; o && !target; o = o->transformParent())
                for (GObject* b = begin.get(); b; b = b->transformParent())
                    if (b == o) {
                        target = o;
                        break;
                    }
            // The root holds every pair of points, so meeting only there means press and release
            // had nothing closer in common, and no click is sent.
            if (!target || target == this) return;
            std::vector<std::shared_ptr<GObject>> clickChain;
            for (GObject* o = target; o; o = o->transformParent())
                clickChain.push_back(o->weak_from_this().lock());
            EventContext cc;
            cc.initiator = target;
            cc.position = e.pos;
            DispatchChain(clickChain, kClick, cc);
            break;
        }
    }
}

void GRoot::StartDrag(GObject* obj) {
    if (!obj) return;
    if (dragging_) EndDrag();
    auto p = obj->weak_from_this().lock();
    if (!p) return;
    EventContext ctx;
    ctx.sender = ctx.initiator = obj;
    ctx.position = touchPos_;
    // Listeners run before any drag state is set, so preventing the default leaves nothing to
    // undo. The object's position is read afterwards and includes a move made by a listener.
    obj->onDragStart.Call(ctx);
    if (ctx.isDefaultPrevented()) return;
    dragObject_ = p;
    dragging_ = true;
    dragStartXY_ = obj->xy();
    dragStartPointer_ = touchPos_;
    CancelClick();
}

void GRoot::StopDrag(GObject* obj) {
    if (dragging_ && dragObject_.lock().get() == obj) EndDrag();
}

void GRoot::EndDrag() {
    auto o = dragObject_.lock();
    // Cleared before the listeners, so one of them can start another drag without this call wiping
    // it out.
    dragging_ = false;
    dragObject_.reset();
    if (!o) return;
    EventContext ctx;
    ctx.sender = ctx.initiator = o.get();
    ctx.position = touchPos_;
    o->onDragEnd.Call(ctx);
}

void GRoot::MoveDragged(Vec2 screen) {
    auto o = dragObject_.lock();
    if (!o) {
        dragging_ = false;
        return;
    }
    const GObject* space = o->transformParent();
    // Both pointer positions are converted to the parent's space, so scale and rotation above the
    // object are accounted for: at a root scale of 2, 30 pixels move a direct child by 15 units.
    // Measuring from the start of the drag each time keeps rounding errors from adding up.
    const Vec2 a = space ? space->GlobalToLocal(dragStartPointer_) : dragStartPointer_;
    const Vec2 b = space ? space->GlobalToLocal(screen) : screen;
    Vec2 xy = dragStartXY_ + (b - a);
    if (const auto& bounds = o->dragBounds(); bounds && space) {
        Vec2 r = space->LocalToRoot(xy);
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires. With bounds from 0 to 300, a 100 wide object may go from 0 to 200, and a 400
        // wide one is held at 0.
        r.x = std::clamp(r.x, bounds->x, std::max(bounds->x, bounds->x + bounds->w - o->width()));
        r.y = std::clamp(r.y, bounds->y, std::max(bounds->y, bounds->y + bounds->h - o->height()));
        xy = space->RootToLocal(r);
    }
    o->SetXY(xy);
    EventContext ctx;
    ctx.sender = ctx.initiator = o.get();
    ctx.position = screen;
    o->onDragMove.Call(ctx);
}

void GRoot::ShowPopup(GObject* popup) {
    if (!popup) return;
    AddChild(popup);
    // An already listed popup is not added a second time.
    for (auto& w : popups_)
        if (w.lock().get() == popup) return;
    popups_.push_back(popup->weak_from_this());
}

// Null closes all popups. Destroyed ones are dropped from the list, and one that has since moved
// to another parent is forgotten but left where it is.
void GRoot::HidePopup(GObject* popup) {
    std::vector<std::weak_ptr<GObject>> keep;
    // The list is emptied before children are removed, so a popup opened during a removal lands in
    // the fresh list and is not lost.
    auto list = std::move(popups_);
    popups_.clear();
    for (auto& w : list) {
        auto p = w.lock();
        if (!p) continue;
        if (popup && p.get() != popup) {
            keep.push_back(w);
            continue;
        }
        if (p->parent() == this) RemoveChild(p.get());
    }
    for (auto& w : keep) popups_.push_back(w);
}

bool GRoot::hasAnyPopup() const {
    // Destroyed popups stay listed until the next HidePopup(), so a non-empty list alone proves
    // nothing.
    return std::any_of(popups_.begin(), popups_.end(), [](const auto& w) { return !w.expired(); });
}

void GRoot::Update(double dt, double unscaledDt) {
    Ticker::Tick(dt, unscaledDt);
}

void GRoot::DrawTree(engine::Renderer& r) {
    // INT_MAX means no overlay is split off, and the whole tree is drawn in one pass.
    if (overlayFrom_ == INT_MAX) {
        Painter painter(r, {0, 0, static_cast<float>(r.width()), static_cast<float>(r.height())});
        if (internalVisible()) Draw(painter, LocalMatrix(), alpha(), grayed());
        lastCalls_ = painter.calls();
        return;
    }
    DrawChildrenIn(r, false);
}

void GRoot::DrawOverlay(engine::Renderer& r) {
    if (overlayFrom_ != INT_MAX) DrawChildrenIn(r, true);
}

void GRoot::DrawChildrenIn(engine::Renderer& r, bool overlay) {
    Painter painter(r, {0, 0, static_cast<float>(r.width()), static_cast<float>(r.height())});
    if (internalVisible()) {
        const Affine world = LocalMatrix();
        for (GObject* c : drawOrder()) {
            // Each child belongs to exactly one pass: those at or above overlayFrom_ to the
            // overlay, the rest to the tree.
            if ((c->sortingOrder() >= overlayFrom_) != overlay || !c->internalVisible()) continue;
            const float a = alpha() * c->alpha();
            // Children this faint are skipped with everything in them.
            if (a <= 0.002f) continue;
            c->Draw(painter, world * c->LocalMatrix(), a, grayed() || c->grayed());
        }
    }
    // The overlay adds to the count the tree pass has set, so DrawTree() must come first in a
    // frame for the total to be right.
    if (overlay)
        lastCalls_ += painter.calls();
    else
        lastCalls_ = painter.calls();
}

}  // namespace pebblix::toolkit
