#pragma once
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "engine/current.h"
#include "engine/input.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "toolkit/GComponent.h"
#include "toolkit/UIConfig.h"

namespace pebblix::engine {
class App;
}

namespace pebblix::toolkit {

// How the design resolution maps to the screen. MatchWidthOrHeight: scale = min(screen width / design
// width, screen height / design height), so the whole design fits; the root then spans the whole
// screen, one side equal to the design and the other longer (the design area sits centred in it:
// designRect).
enum class ScreenMatchMode { MatchWidthOrHeight, MatchWidth, MatchHeight };

// The top of the UI tree: content scaling, input (hit testing, touch events, clicks, drags, popups) and
// drawing. Root coordinates are design units with y down, origin at the screen's top-left; screen
// ("global") coordinates are pixels; scene space (particles) is design units with the origin at the
// root's bottom-left and y up.
class GRoot : public GComponent, public engine::Current<GRoot> {
  public:
    // The root that exists now (the last one made), or null.
    static GRoot* inst() { return Get(); }

    explicit GRoot(UIServices services);
    ~GRoot() override;

    // A root fed by the app: its renderer, text renderer and resources; input, tweens and transitions
    // in the UI phase of each frame, drawing in the draw phase; scaled to 640 × 1136.
    static std::shared_ptr<GRoot> CreateForApp(engine::App& app, int designWidth = engine::kDesignWidth,
                                               int designHeight = engine::kDesignHeight);

    void SetContentScaleFactor(int designWidth, int designHeight,
                               ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);
    float contentScaleFactor() const { return scale_; }
    // The drawing surface's size in pixels; the root's size follows (screen / scale).
    void SetScreenSize(int width, int height);
    Vec2 screenSize() const { return screen_; }
    Vec2 designSize() const { return design_; }
    // The design resolution's rectangle, centred in the root.
    Rect designRect() const;

    // The UI-wide touch switch: while off, taps reach nothing (touches that began earlier still end).
    void SetTouchable(bool t) { GObject::SetTouchable(t); }

    void ProcessInput(const std::vector<engine::PointerEvent>& events);
    void HandlePointer(const engine::PointerEvent& e);
    // The deepest visible, touchable object under a screen point (the root itself when nothing else).
    GObject* HitTestScreen(Vec2 screen);
    // No click at the end of the current touch (a scroll or a drag took it).
    void CancelClick() { clickCancelled_ = true; }
    bool isTouchDown() const { return touchDown_; }
    Vec2 touchPosition() const { return touchPos_; }
    GObject* touchTarget() const { return beginTarget_.lock().get(); }

    void StartDrag(GObject* obj);
    void StopDrag(GObject* obj);
    GObject* draggingObject() const { return dragging_ ? dragObject_.lock().get() : nullptr; }

    // A popup closes when a touch begins outside it.
    void ShowPopup(GObject* popup);
    void HidePopup(GObject* popup = nullptr);
    bool hasAnyPopup() const;

    // Advances tweens, transitions and scrolling (the Ticker).
    void Update(double dt, double unscaledDt = -1);
    // Emits the whole tree into `r` (but the overlay, once deferred).
    void DrawTree(engine::Renderer& r);
    // Children of the root at or above `fromSorting` (the adverts) are left out of DrawTree and drawn
    // by DrawOverlay, so that whoever draws between the two (the particle effects) stays under them.
    void DeferOverlay(int fromSorting) { overlayFrom_ = fromSorting; }
    void DrawOverlay(engine::Renderer& r);
    int lastDrawCalls() const { return lastCalls_; }

    Vec2 RootToScene(Vec2 p) const { return {p.x, height() - p.y}; }
    Vec2 SceneToRoot(Vec2 p) const { return {p.x, height() - p.y}; }
    Vec2 SceneToScreen(Vec2 p) const { return LocalToGlobal(SceneToRoot(p)); }
    Vec2 ScreenToScene(Vec2 p) const { return RootToScene(GlobalToLocal(p)); }
    // Scene space → screen pixels, for the particle system.
    engine::SceneTransform sceneTransform() const { return {scale_, LocalToGlobal({0, height()})}; }

    GObject* HitTest(Vec2 local) override;

  private:
    void DispatchChain(std::vector<std::shared_ptr<GObject>>& chain, int kind, EventContext& ctx);
    void MoveDragged(Vec2 screen);
    void EndDrag();

    UIServices services_;
    Vec2 screen_, design_;
    ScreenMatchMode mode_ = ScreenMatchMode::MatchWidthOrHeight;
    float scale_ = 1;
    // Touch.
    bool touchDown_ = false, clickCancelled_ = false;
    Vec2 touchPos_, touchStart_;
    std::weak_ptr<GObject> beginTarget_;
    std::vector<std::weak_ptr<GObject>> monitors_;
    // Drag.
    std::weak_ptr<GObject> dragCandidate_, dragObject_;
    bool dragging_ = false;
    Vec2 dragStartXY_, dragStartPointer_;
    std::vector<std::weak_ptr<GObject>> popups_;
    int lastCalls_ = 0;
    int overlayFrom_ = INT_MAX;
    void DrawChildrenIn(engine::Renderer& r, bool overlay);
    std::function<void()> detach_;  // removes the app's frame hooks
};

}  // namespace pebblix::toolkit
