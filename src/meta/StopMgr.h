#pragma once
#include <memory>
#include <string>

#include "core/IMgr.h"
#include "core/MessagerBase.h"
#include "ui/UIBaseManaged.h"

namespace pebblix {

// "Taking a break?": opened when the screen dims after a long spell without a touch. Closing it shows
// an advert: the rewarded interstitial after more than five minutes away (when one is ready), else an
// interstitial.
class StopWnd final : public UIBaseManaged {
  public:
    static constexpr int kLongAwaySeconds = 300;
    enum class Advert { Interstitial, InterstitialVideo };

    std::string PkgName() const override { return "1010AddOne"; }
    std::string WndName() const override { return "StopWnd"; }
    uint8_t CanShowAdsBanner() const override { return BigBanner | BottomBanner; }
    bool OnOpen() override;
    bool OnClose() override;

    // The advert for a window open `seconds` (whole seconds) with or without a ready rewarded
    // interstitial.
    static Advert AdvertFor(int seconds, bool interVideoReady);

    double OpenStopTime() const { return OpenStopTime_; }

  private:
    double OpenStopTime_ = 0;  // real time at opening, seconds
};

// Owns the stop window and opens it on "OpenStopWnd" (one at a time).
class StopMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override;
    IMsgRst* OpenStopWnd(IMsg* msg);
    StopWnd* Wnd() const { return Wnd_.get(); }

  private:
    std::unique_ptr<StopWnd> Wnd_;
};

}  // namespace pebblix
