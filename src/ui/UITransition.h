#pragma once
#include <array>
#include <functional>
#include <memory>

namespace pebblix {

namespace toolkit {
class GComponent;
class Transition;
}  // namespace toolkit

// The open and close motion of a window: one of up to two open transitions at random, and the close
// transition of the same index.
class UITransition {
  public:
    std::array<toolkit::Transition*, 2> OpenTrans_{};
    std::array<toolkit::Transition*, 2> CloseTrans_{};
    int RandomNum_ = 0;

    // The transitions are those of `owner`; they are only played while it is alive.
    void SetOwner(const std::shared_ptr<toolkit::GComponent>& owner) { owner_ = owner; }
    // Looks the named transitions up in the owner (missing ones stay empty).
    void SetOpen(const char* first, const char* second);
    void SetClose(const char* first, const char* second);

    // Picks one of the open transitions that exist and plays it.
    void Show();
    // Plays the close transition matching the open one and calls back when it ends; without one,
    // calls back at once.
    void Close(std::function<void()> callback);
    // The close transition that Close would play, or null.
    toolkit::Transition* closing() const;

  private:
    bool Alive() const;
    std::weak_ptr<toolkit::GComponent> owner_;
};

}  // namespace pebblix
