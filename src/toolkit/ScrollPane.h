#pragma once
#include "toolkit/Events.h"
#include "toolkit/Geometry.h"
#include "toolkit/Ticker.h"

namespace pebblix::toolkit {

class GComponent;

// Scrolling of a component's children: drag with rubber-band edges, inertia after release, animated
// scrolls. The position is the top-left of the view in content coordinates.
class ScrollPane final : public ITickable {
  public:
    explicit ScrollPane(GComponent& owner);
    ~ScrollPane() override;

    void SetDirections(bool vertical, bool horizontal);
    bool vertical() const { return vertical_; }
    bool horizontal() const { return horizontal_; }
    // Edges stretch a little when dragged past and spring back.
    void SetBounce(bool b) { bounce_ = b; }

    Vec2 pos() const { return pos_; }
    float posX() const { return pos_.x; }
    float posY() const { return pos_.y; }
    void SetPos(Vec2 p, bool animated = false);
    void SetPosX(float x, bool animated = false) { SetPos({x, pos_.y}, animated); }
    void SetPosY(float y, bool animated = false) { SetPos({pos_.x, y}, animated); }
    float percY() const;
    void SetPercY(float p, bool animated = false);
    void ScrollTop(bool animated = false) { SetPosY(0, animated); }
    void ScrollBottom(bool animated = false) { SetPosY(maxPos().y, animated); }
    // Scrolls the least needed to show `rect` (content coordinates); `setFirst` puts it at the top.
    void ScrollToView(const Rect& rect, bool animated = false, bool setFirst = false);

    // Size of what scrolls; by default the bounds of the owner's children.
    Vec2 contentSize() const;
    void SetContentSize(Vec2 s);
    Vec2 viewSize() const;
    Vec2 maxPos() const;

    bool isDragging() const { return dragging_; }
    bool isMoving() const { return state_ != State::Idle || dragging_; }
    // Ends any drag, inertia or animation where it is.
    void Stop();
    // The owner is being disposed: ends every motion and lets go of the listeners, without settling,
    // so nothing is called back into whoever set the list up.
    void Release();

    EventListener onScroll;
    EventListener onScrollEnd;

    // Touches arriving at the owner.
    void OnTouchBegin(EventContext& ctx);
    void OnTouchMove(EventContext& ctx);
    void OnTouchEnd(EventContext& ctx);
    void OnViewResized();

    void Tick(double dt, double unscaledDt) override;

  private:
    enum class State { Idle, Inertia, Animating };
    void Apply(Vec2 p);
    Vec2 Clamp(Vec2 p) const;
    Vec2 ToLocalDelta(Vec2 screenDelta) const;
    void Settle();

    GComponent& owner_;
    bool vertical_ = true, horizontal_ = false, bounce_ = true;
    Vec2 pos_;
    bool hasContentSize_ = false;
    Vec2 contentSize_;
    // Touch.
    bool touching_ = false, dragging_ = false;
    Vec2 touchStart_, posStart_, lastPos_;
    double clock_ = 0, lastMove_ = 0;
    Vec2 velocity_;
    // Animation.
    State state_ = State::Idle;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0.3f;
};

}  // namespace pebblix::toolkit
