/*
 * Simulates an ad SDK in which each load yields its own ad object with its own handlers. Load
 * queues an ad in ads_, Tick counts it down and answers through its handlers, and Show passes a
 * full-screen ad to Present, which starts the shared player_. Because Load itself reports nothing,
 * the caller has until the next Tick to set handlers on the returned ad. Banners bypass the
 * player: their flags are read by screen().
 */
#include "sdk/DemoAdSdk.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/log.h"

namespace pebblix::sdk {

namespace {
// Handlers run from a copy: one may replace or drop the handlers of its own ad.
template <class F, class... A>
void Fire(const F& f, A&&... a) {
    if (F copy = f) copy(std::forward<A>(a)...);
}

bool Digits(std::string_view s, size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

bool DemoAdSdk::ValidPublisherId(std::string_view id) {
    return id.starts_with(kIdPrefix) && Digits(id.substr(kIdPrefix.size()), 16);
}

// Splits at the first slash; a second one would land in the unit part and fail the digit check.
bool DemoAdSdk::ValidUnitId(std::string_view id) {
    const size_t slash = id.find('/');
    if (slash == std::string_view::npos) return false;
    return ValidPublisherId(id.substr(0, slash)) && Digits(id.substr(slash + 1), 10);
}

DemoAdSdk::DemoAdSdk(DemoNetworkConfig cfg, engine::Random* random)
    : cfg_(Sane(cfg, "demo")), random_(random) {}

void DemoAdSdk::SetConfig(DemoNetworkConfig cfg) {
    cfg_ = Sane(cfg, "demo");
}

// A call made while the delay is running replaces the handler but does not restart the timer. A
// negative initTimer_ means that no delay has been started; once initialized, the handler runs
// inside this call.
void DemoAdSdk::Initialize(std::function<void()> done) {
    if (initialized_) {
        if (done) done();
        return;
    }
    initDone_ = std::move(done);
    if (initTimer_ < 0) initTimer_ = cfg_.initSeconds;
}

std::shared_ptr<DemoAdSdk::Ad> DemoAdSdk::Load(Format format, const std::string& unitId,
                                               const AdRequest& /*request*/) {
    auto ad = std::make_shared<Ad>();
    ad->sdk_ = this;
    ad->format_ = format;
    ad->unitId_ = unitId;
    ad->loading_ = true;
    ad->timer_ = LoadTime(cfg_);
    ads_.push_back(ad);
    ++loads_;
    return ad;
}

void DemoAdSdk::Tick(double dt) {
    // A NaN must not reach the timers: comparisons with it are false, so initialization would
    // never finish while every pending load would answer at once.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (initTimer_ >= 0 && !initialized_ && !cfg_.initFail) {
        initTimer_ -= dt;
        // The test is strict, so a delay of 0 finishes at the first tick with dt above 0, not at
        // one with dt 0.
        if (initTimer_ < 0) {
            initialized_ = true;
            // Moved out so it runs once; initialized_ is already set, so an Initialize call made
            // inside it answers at once.
            if (auto done = std::move(initDone_)) done();
        }
    }
    // Answers may load new ads (a failed id moves on to the next): walk a copy.
    auto ads = ads_;
    for (auto& ad : ads) {
        // Also skips a banner that an earlier handler in this same walk has destroyed.
        if (!ad->loading_) continue;
        ad->timer_ -= dt;
        if (ad->timer_ > 0) continue;
        ad->loading_ = false;
        std::string error;
        // The id is checked here rather than in Load so that a bad one arrives through
        // OnAdFailedToLoad like any other miss. It also skips the fill draw.
        if (!ValidUnitId(ad->unitId_))
            error = "invalid ad unit id \"" + ad->unitId_ + "\"";
        else if (!Fills(cfg_, random_))
            error = "no fill";
        if (error.empty()) {
            // Set before the handler runs, so OnAdLoaded may call Show directly.
            ad->loaded_ = true;
            Fire(ad->OnAdLoaded);
        } else {
            Fire(ad->OnAdFailedToLoad, error);
        }
    }
    player_.Tick(dt);
    // Ads nobody holds any more and that are off screen are forgotten.
    std::erase_if(ads_, [](const std::shared_ptr<Ad>& a) {
        return a.use_count() == 1 && !a->loading_ && !(a->visible_ && !a->destroyed_);
    });
}

void DemoAdSdk::Ad::Show() {
    if (destroyed_ || !sdk_) return;
    if (format_ == Format::Banner) {
        visible_ = true;
        return;
    }
    sdk_->Present(*this);
}

// Refusals go to OnAdFailedToShow and leave the ad's state alone, so a loaded ad refused because
// another is on screen can be shown later. Formats other than the two rewarded ones, app-open
// included, run for interstitialSeconds.
void DemoAdSdk::Present(Ad& ad) {
    std::string error;
    if (!ad.loaded_ || ad.used_)
        error = "the ad is not loaded";
    else if (player_.showing())
        error = "another ad is on screen";
    else if (cfg_.failShow)
        error = "the ad could not be shown";
    if (!error.empty()) {
        Fire(ad.OnAdFailedToShow, error);
        return;
    }
    ad.used_ = true;
    ad.loaded_ = false;
    ++shown_;
    const bool rewarded = ad.format_ == Format::Rewarded || ad.format_ == Format::RewardedInterstitial;
    const double length = rewarded ? cfg_.videoSeconds : cfg_.interstitialSeconds;
    // The player reports to the ad's handlers as they are when it ends; the ad stays alive as long.
    auto keep = std::find_if(ads_.begin(), ads_.end(), [&](auto& a) { return a.get() == &ad; });
    // Present gets a plain reference, so the owning pointer is looked up in ads_; the player's
    // callbacks hold it and keep the handlers valid until the show ends.
    std::shared_ptr<Ad> self = keep != ads_.end() ? *keep : nullptr;
    DemoPlayer::Events ev;
    ev.rewarded = [self] {
        if (self) Fire(self->OnUserEarnedReward);
    };
    ev.closed = [self] {
        if (self) Fire(self->OnAdClosed);
    };
    player_.Start(rewarded, length, cfg_.videoCloseAfterSeconds, std::move(ev));
    // silentOpen drops the opening event for unrewarded formats only; rewarded ones still report
    // it.
    if (!(cfg_.silentOpen && !rewarded)) Fire(ad.OnAdOpening);
}

void DemoAdSdk::Ad::Hide() {
    if (format_ == Format::Banner) visible_ = false;
}

// Clearing loading_ cancels a pending load, so neither load handler fires afterwards. destroyed_
// is not reset, which makes later Show calls return early.
void DemoAdSdk::Ad::Destroy() {
    if (format_ != Format::Banner) return;
    destroyed_ = true;
    visible_ = false;
    loading_ = false;
    loaded_ = false;
}

void DemoAdSdk::CloseShowing() {
    player_.Close();
}

// A banner needs both Show and a finished load to appear, in either order. A medium rectangle sets
// big whatever its pos says.
DemoScreen DemoAdSdk::screen() const {
    DemoScreen s;
    player_.Fill(s);
    for (const auto& ad : ads_) {
        if (ad->format_ != Format::Banner || !ad->visible_ || !ad->loaded_ || ad->destroyed_) continue;
        if (ad->size == BannerSize::MediumRectangle)
            s.big = true;
        else if (ad->pos == BannerPos::Top)
            s.top = true;
        else
            s.bottom = true;
    }
    return s;
}

}  // namespace pebblix::sdk
