#pragma once
#include <cstdint>

namespace pebblix {

namespace toolkit {
class GComponent;
}

// A window in the window root's stack.
class IUI {
  public:
    virtual ~IUI() = default;
    // The window's component, null while it is not built.
    virtual toolkit::GComponent* Wnd() const = 0;
    virtual void RefashCoin(int value) = 0;
    virtual void ChangeLge() = 0;
    // The back key (Escape, Android back) while this is the top window: true when it used it.
    virtual bool OnBack() { return false; }
    // False for a window that only shows something over the others (a passing tip) and leaves the
    // touch to the window below.
    virtual bool TakesTouch() const { return true; }
};

// Which banners a window wants while it is the top window: a sum of the bits, or NoPreference to
// leave the choice to the window below.
class IAdsStatus {
  public:
    static constexpr uint8_t TopBanner = 1;
    static constexpr uint8_t BigBanner = 2;
    static constexpr uint8_t BottomBanner = 4;
    static constexpr uint8_t NoPreference = 255;

    virtual ~IAdsStatus() = default;
    virtual uint8_t CanShowAdsBanner() const = 0;
};

// What game controllers hold of their window.
class UI {
  public:
    virtual ~UI() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

}  // namespace pebblix
