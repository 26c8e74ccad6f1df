#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/types.h"

namespace pebblix {

namespace toolkit {
class GComponent;
class GObject;
}  // namespace toolkit

// What the ad layer shows this frame.
struct AdView {
    bool fullScreen = false;  // an interstitial or a rewarded video is on screen
    bool rewarded = false;
    double remaining = 0;  // seconds
    double length = 0;
    bool closable = false;
    bool top = false, big = false, bottom = false;  // banners on screen
    // Drawn by the mediation SDK rather than the ad SDK: told apart by the accent colour.
    bool fullFromRelay = false, bottomFromRelay = false;
};

// The demo adverts drawn with the toolkit above every window: a full-screen dark layer with a
// countdown and a close button that takes every touch, and banner strips at their places.
class AdOverlay {
  public:
    static constexpr int kBannerSorting = 900;  // above windows and coin flights
    static constexpr int kFullSorting = 1000;

    explicit AdOverlay(std::function<void()> onClose);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    void Apply(const AdView& v);

    // Where the banner of `bit` (1 top, 2 big, 4 bottom) stands on the root now, in root
    // coordinates, whether or not it is shown; empty for another bit or without its component.
    static engine::Rect BannerRect(int bit);
    // The part of the root that the banners of `mask` leave free (the whole root for none).
    static engine::Rect FreeOfBanners(uint8_t mask);

    toolkit::GComponent* full() const { return full_.get(); }
    toolkit::GComponent* banner(int bit) const;
    toolkit::GObject* closeBtn() const;
    bool fullVisible() const;
    bool bannerVisible(int bit) const;

  private:
    std::shared_ptr<toolkit::GComponent> Make(const char* component, const char* name, int sorting);
    void Place();

    std::function<void()> onClose_;
    std::shared_ptr<toolkit::GComponent> full_, top_, big_, bottom_;
    int shownSeconds_ = -1;
    bool built_ = false;
};

}  // namespace pebblix
