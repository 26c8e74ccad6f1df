#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/IMgr.h"
#include "core/MessagerBase.h"
#include "engine/current.h"
#include "ui/IUI.h"

namespace pebblix {

namespace toolkit {
class GComponent;
}

// The window root: the stack of windows (bottom first) under one container of the toolkit's root;
// ticks the manager-owned windows, tells the ad controller every 100 ms which banners the top window
// wants and reports long idle periods.
class UIRoot : public MessagerBase, public IMgr, public ITime, public engine::Current<UIRoot> {
  public:
    static UIRoot* inst() { return Get(); }

    static constexpr int kAdsReportMs = 100;    // banner report when more than this has passed
    static constexpr int kIdleMs = 30001;       // first idle report
    static constexpr int kIdleRepeatMs = 2200;  // then again after this much more

    UIRoot();
    ~UIRoot() override;

    void InitMgr() override;
    void OnUpdate(int tick) override;

    // Puts the window's component into the root and the window on top of the stack.
    void AddChild(IUI* ui);
    // Disposes the window's component and takes the window out of the stack.
    void RemoveChild(IUI* ui);
    // Shows the window's component above its siblings and moves the window to the top of the stack.
    void SwitchTop(IUI* ui);
    // The window that decides the banners: from the top down the first with a preference, else the
    // bottom window; null when the stack is empty.
    IUI* GetLasAds() const;
    IMsgRst* OnChangeLge(IMsg* msg);
    IMsgRst* RefashCoin(IMsg* msg);
    // Any touch on the root.
    void OnNoUse();
    // The back key: the top window on screen closes (or does what its back means); nothing while
    // the UI is locked or a full-screen advert is up.
    void OnBack();

    // Takes a window object that goes away out of the stack, leaving its component alone.
    void Forget(IUI* ui);
    bool Contains(const IUI* ui) const;
    // Keeps a closed window object alive until the next tick, so it can finish the call that closed
    // it.
    void Retire(std::shared_ptr<void> object);

    // The parent of every window.
    toolkit::GComponent* Root() const { return UIRoot_.get(); }
    const std::vector<IUI*>& Data() const { return Data_; }
    int Time() const { return Time_; }
    int NoUseTouchTime() const { return NoUseTouchTime_; }
    bool NoUseEvent() const { return NoUseEvent_; }

    // Banner wish of a window; windows without one leave it to the window below.
    static uint8_t BannerOf(const IUI* ui);

    // Each singleton window kind registers how to drop its instance; the end of a run drops them all.
    static void RegisterSingleton(void (*reset)());

  private:
    std::shared_ptr<toolkit::GComponent> UIRoot_;
    std::vector<IUI*> Data_;
    int Time_ = 0;
    int NoUseTouchTime_ = 0;
    bool NoUseEvent_ = false;
    int64_t backFrame_ = -1;  // the frame whose back presses were handled
    std::vector<std::shared_ptr<void>> retired_;
};

}  // namespace pebblix
