#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/IMgr.h"
#include "core/LifeGuard.h"
#include "engine/types.h"
#include "ui/IUI.h"
#include "ui/UITransition.h"

namespace pebblix {

namespace toolkit {
class EventContext;
class GComponent;
class GObject;
class GTweener;
}  // namespace toolkit

// A window owned by a manager (the block game's, the rewards' and the leaderboard's windows). The
// object lives as long as its manager; Open() builds its component from package "UI/" + PkgName()
// when it is not built and plays a random open transition, Close() plays the matching close
// transition and disposes the component.
class UIBaseManaged : public IUI, public IAdsStatus, public ITime {
  public:
    static constexpr float kCloseDelay = 0.2f;    // seconds between the close tap and the close
    static constexpr float kOccludeSize = 10000;  // the input blocker's side

    UIBaseManaged() = default;
    ~UIBaseManaged() override;
    UIBaseManaged(const UIBaseManaged&) = delete;
    UIBaseManaged& operator=(const UIBaseManaged&) = delete;

    toolkit::GComponent* Wnd() const override { return Wnd_.get(); }
    // Held by calls that may come back after the window is gone (ad answers, tweens, delayed calls):
    // expired once the window is destroyed.
    using LifeToken = LifeGuard::Token;
    LifeToken Life() const { return life_.token(); }
    void RefashCoin(int value) override;
    virtual bool batching() const { return true; }
    // `Exist_`: the component is built and not disposed.
    virtual bool Exist() const;
    virtual std::string PkgName() const = 0;
    virtual std::string WndName() const = 0;
    // A tap on the blank area around the dialog closes it.
    virtual bool CanCloseForBlank() const { return true; }
    uint8_t CanShowAdsBanner() const override { return BottomBanner; }
    virtual void Close();
    virtual bool OnClose();
    void OnUpdate(int /*tick*/) override {}
    virtual void Open();
    virtual void InitOpenTrans();
    virtual void InitCloseTrans();
    virtual void InitCloseBtn();
    virtual void BlankOnClick();
    virtual void OnCloseBtn(toolkit::EventContext* ev);
    bool OnBack() override;
    virtual void InitCoinBtn();
    virtual bool OnShow() { return true; }
    virtual bool OnOpen();
    void ChangeLge() override {}

    // Brings the window to the top and calls OnShow().
    void Show();
    // The title of the bottom panel, through the localized setter (a label key).
    void SetTitle(std::string_view v);
    void OpenShop();
    void InitBtmPanel();
    // Puts a transparent blocker over the window, so taps on a closing window are swallowed.
    void InitOcclude();

    // A close is pending (the close delay) or its transition is playing.
    bool closing() const { return closing_ || CloseTwen_ != nullptr; }
    const UITransition& transition() const { return Transition_; }
    engine::Vec2 CoinBtnPos() const { return CoinBtnPos_; }
    toolkit::GObject* CoinBtn() const { return CoinBtn_; }
    toolkit::GObject* TitleLab() const { return TitleLab_; }

  protected:
    UITransition Transition_;
    std::shared_ptr<toolkit::GComponent> Wnd_;
    toolkit::GObject* CoinBtn_ = nullptr;
    toolkit::GObject* CloseBtn_ = nullptr;
    toolkit::GComponent* BtmPanel_ = nullptr;
    toolkit::GObject* TitleLab_ = nullptr;
    toolkit::GTweener* CloseTwen_ = nullptr;  // the pending delayed close
    std::shared_ptr<toolkit::GObject> Occlude_;
    engine::Vec2 CoinBtnPos_;

  private:
    void CancelClose();
    void ForgetChildren();
    bool closing_ = false;
    LifeGuard life_;
};

}  // namespace pebblix
