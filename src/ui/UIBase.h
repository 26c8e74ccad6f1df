#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/LifeGuard.h"
#include "engine/types.h"
#include "ui/IUI.h"
#include "ui/UIRoot.h"

namespace pebblix {

namespace toolkit {
class EventContext;
class GComponent;
class GObject;
class Transition;
}  // namespace toolkit

// What every singleton window does; UIBase<T> adds the instance. The window's component comes from
// its package ("Game" unless PkgName says otherwise) by the name its class gives, full screen at
// `AppParam::offxy`, in the window root's stack. Optional children switch features on: "language"
// (a controller with a page per language code), "close_btn" (in "dipanel" or the window),
// "close_panel" (with the transitions "up_in", "left_in", "down_out", "right_out"), "CoinBtn",
// "icon" (the theme background).
class UIBaseWindow : public IUI, public IAdsStatus, public UI {
  public:
    static constexpr float kCloseBtnDelay = 0.3f;  // seconds from the close tap to the close

    ~UIBaseWindow() override;
    UIBaseWindow(const UIBaseWindow&) = delete;
    UIBaseWindow& operator=(const UIBaseWindow&) = delete;

    toolkit::GComponent* Wnd() const override { return WndCom.get(); }
    // Held by calls that may come back after the window is gone (ad and store answers, tweens,
    // delayed calls): expired once the window is destroyed.
    using LifeToken = LifeGuard::Token;
    LifeToken Life() const { return life_.token(); }
    // Disposes the window's component; whoever owns a window calls it before destroying it.
    void DisposeComponent();
    // Every coin display follows the balance (the window root passes each change on).
    void RefashCoin(int value) override { UpdateCoin(value); }
    void ChangeLge() override {}
    // A window that can be closed by a tap closes.
    bool OnBack() override;
    virtual std::string PkgName() const { return "Game"; }
    virtual bool IsBatching() const { return true; }
    // A tap on "close_panel" closes the window.
    virtual void ClosePanel();
    virtual void PreMove() {}
    virtual void ShowSound();
    virtual void OnTip(bool /*isAutoTip*/ = false) {}
    // "CoinBtn": shows the coins and opens the shop.
    virtual void InitCoin();
    virtual void ShowOk() {}
    virtual void InitEffect();
    virtual void InitLanguage();
    // Selects the page of `wnd`'s "language" controller for the game's language (English when it has
    // none); also for a window's component built off stage to warm its texts.
    static void SelectLanguage(toolkit::GComponent& wnd);
    virtual void SetGlobalData(int coin_num, int star_num = 0);
    // Plays the close transition (input off meanwhile) and then discards the window; a second call
    // while it plays is ignored.
    virtual void close(toolkit::EventContext* ev);
    // The button sound, then close.
    virtual void Close();
    void Hide() override;
    void Show() override;
    // The frame tick of the windows that animate by time.
    virtual void Update(int /*t1*/, float /*t2*/) {}
    uint8_t CanShowAdsBanner() const override { return BottomBanner; }

    // Keeps the window clear of the banners it asks for (CanShowAdsBanner): it shrinks to the strip
    // between them, so children tied to its bottom move up; its backdrop still covers the screen and
    // a "dipanel" that no longer fits is scaled down, centred in the strip.
    void LayoutAroundBanners();

    void UpdateCoin(int num);
    // The background picture of the chosen theme in the loader "icon".
    void SetIcon();
    void ShowEffect();
    bool Visible() const;
    const std::string& WndName() const { return WndName_; }
    toolkit::GObject* CoinBtn() const { return CoinBtn_; }
    // Where coin flights to this window land: the coin button's icon centre in `wnd`'s coordinates
    // plus the window offset (root coordinates when `wnd` is null); the offset alone without a button.
    engine::Vec2 GoldPos(toolkit::GComponent* wnd) const;

  protected:
    explicit UIBaseWindow(std::string wndName);
    // The window's own set-up, after the base has built the component; runs only when it was built.
    virtual void OnCreate() {}

    std::shared_ptr<toolkit::GComponent> WndCom;  // `Wnd`
    toolkit::GObject* close_panel = nullptr;
    toolkit::GObject* close_btn = nullptr;
    std::array<toolkit::Transition*, 2> show_act{};
    std::array<toolkit::Transition*, 2> close_act{};
    bool hasEffect_ = false;  // InitEffect ran
    int ran = 0;
    toolkit::GObject* Icon_ = nullptr;
    toolkit::GObject* CoinBtn_ = nullptr;
    std::string bgComName;
    int bgComIndex = -1;  // the background package shown, -1 for none
    std::string WndName_;

    // The construction: component, stack, language, hooks, close button, close panel, open motion.
    bool Construct();
    // Gives up the instance if it is this window (kept alive until the next tick).
    virtual void DropInstance() = 0;
    static void BindTimedSlot(const char* slot, std::function<bool()> exist,
                              std::function<void(int, float)> update);

  private:
    LifeGuard life_;
    void FinishClose();
};

// A singleton window: made by Instance() on first use, gone when closed; the next Instance() builds a
// fresh one. A window class passes its component name: `PauseWnd() : UIBase("PauseWnd") {}` and does
// its own set-up in OnCreate().
template <class T>
class UIBase : public UIBaseWindow {
  public:
    static T* Instance() {
        if (!msInstance) {
            // The component goes while the whole window is still there: its lists, buttons and
            // tweens hold callbacks into the window's own members.
            std::shared_ptr<T> w(new T(), [](T* p) {
                p->DisposeComponent();
                delete p;
            });
            msInstance = w;
            UIRoot::RegisterSingleton(&UIBase::ResetInstance);
            UIBase* self = w.get();  // the set-up hooks are reached through the base
            if (self->Construct()) self->OnCreate();
        }
        return msInstance.get();
    }
    static bool Exist() { return msInstance != nullptr; }
    // Fills the window's slot of the frame tick (MainScript::TimedWindows).
    static void BindTimedWindow(const char* slot) {
        BindTimedSlot(
            slot, [] { return Exist(); },
            [](int t1, float t2) {
                if (msInstance) msInstance->Update(t1, t2);
            });
    }

  protected:
    explicit UIBase(std::string wndName) : UIBaseWindow(std::move(wndName)) {}

  private:
    void DropInstance() final {
        if (msInstance.get() != static_cast<UIBaseWindow*>(this)) return;
        if (UIRoot::inst()) UIRoot::inst()->Retire(msInstance);
        msInstance.reset();
    }
    static void ResetInstance() { msInstance.reset(); }

    static inline std::shared_ptr<T> msInstance;
};

}  // namespace pebblix
