#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace pebblix::engine {
class Random;
}

namespace pebblix::sdk {

// Settings of the demo ad provider ("ads.demo…" in the config).
struct DemoAdsConfig {
    double loadSeconds = 2.0;           // one load attempt
    double fillRate = 0.9;              // chance that a load fills, 0 … 1
    double retrySeconds = 15.0;         // after a load that did not fill
    double videoSeconds = 5.0;          // a rewarded video (and a rewarded interstitial) to the end
    double interstitialSeconds = 5.0;   // an interstitial closes itself after this
    double videoCloseAfterSeconds = 0;  // when a video's close button appears
    bool alwaysFill = false;            // every load fills (tests)
    bool fail = false;                  // no load ever fills
    bool slow = false;                  // loads take slowLoadSeconds instead
    double slowLoadSeconds = 20.0;
};

// A stand-in ad network on the desktop: one slot per kind of ad, loaded after a delay and filled at
// random, shown as the game's own overlay. Drawing is someone else's: the provider only keeps time.
class DemoAds {
  public:
    enum class Kind : uint8_t { Video, Interstitial, IntersVideo, BannerTop, BannerBig, BannerBottom };
    static constexpr int kKinds = 6;
    enum class State : uint8_t { NotLoaded, Loading, Ready, Showing };
    // How a full-screen ad ended: watched to the end (or, for an interstitial, seen) or closed early.
    using Finished = std::function<void(Kind kind, bool completed)>;

    DemoAds(DemoAdsConfig cfg, engine::Random* random);

    const DemoAdsConfig& config() const { return cfg_; }
    void SetConfig(DemoAdsConfig cfg);

    // Advances loads and the ad on screen by `dt` seconds; ends of shows are reported through the
    // finished handler from here.
    void Tick(double dt);
    void SetFinished(Finished f) { finished_ = std::move(f); }

    State state(Kind k) const { return slot(k).state; }
    bool IsReady(Kind k) const { return state(k) == State::Ready; }
    static bool IsBanner(Kind k) { return k >= Kind::BannerTop; }
    static bool IsRewarded(Kind k) { return k == Kind::Video || k == Kind::IntersVideo; }

    // Starts a full-screen ad when one is loaded and none is on screen; false otherwise.
    bool Show(Kind k);
    // The close button: ends the full-screen ad on screen (a rewarded one without its reward).
    void Close();
    // The full-screen ad on screen, if any.
    bool showing() const { return current_ >= 0; }
    Kind current() const { return static_cast<Kind>(current_ < 0 ? 0 : current_); }
    // Seconds left of the ad on screen (0 when none).
    double remaining() const;
    double length(Kind k) const;
    bool closable() const;

    // Full-screen ads started so far.
    int shown() const { return shown_; }

  private:
    struct Slot {
        State state = State::NotLoaded;
        double timer = 0;  // Loading: until the load answers; NotLoaded: until the next attempt
    };
    Slot& slot(Kind k) { return slots_[static_cast<int>(k)]; }
    const Slot& slot(Kind k) const { return slots_[static_cast<int>(k)]; }
    bool Fills();
    void End(bool completed);

    DemoAdsConfig cfg_;
    engine::Random* random_;
    std::array<Slot, kKinds> slots_{};
    int current_ = -1;
    double elapsed_ = 0;
    int shown_ = 0;
    Finished finished_;
};

}  // namespace pebblix::sdk
