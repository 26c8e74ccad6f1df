#pragma once
#include <functional>
#include <string>

namespace pebblix::engine {
class Random;
}

namespace pebblix::sdk {

// Settings of one demo ad network. The ad SDK reads them from "ads.demo…", the mediation SDK from
// "ads.relay…" of the config, so each can be made to fail on its own.
struct DemoNetworkConfig {
    double initSeconds = 0.3;           // until the SDK reports its initialization
    double loadSeconds = 2.0;           // one load attempt
    double fillRate = 0.9;              // chance that a load fills, 0 … 1
    double retrySeconds = 15.0;         // the mediation's own video reload after a miss
    double videoSeconds = 5.0;          // a rewarded video (and a rewarded interstitial) to the end
    double interstitialSeconds = 5.0;   // an interstitial closes itself after this
    double videoCloseAfterSeconds = 0;  // when a video's close button appears
    bool alwaysFill = false;            // every load fills
    bool fail = false;                  // no load ever fills
    bool slow = false;                  // loads take slowLoadSeconds instead
    double slowLoadSeconds = 20.0;
    bool failShow = false;    // a loaded full-screen ad fails to show
    bool silentOpen = false;  // an interstitial does not report its opening
    bool initFail = false;    // the SDK never reports its initialization
};

// Bad values (negative or not-a-number seconds, a fill rate outside 0 … 1) fall back with a log line.
DemoNetworkConfig Sane(DemoNetworkConfig c, const char* prefix);

// Whether one load fills under `c`.
bool Fills(const DemoNetworkConfig& c, engine::Random* random);
double LoadTime(const DemoNetworkConfig& c);

// What a network draws this frame.
struct DemoScreen {
    bool full = false;  // an interstitial or a rewarded ad is on screen
    bool rewarded = false;
    double remaining = 0, length = 0;  // seconds
    bool closable = false;
    bool top = false, big = false, bottom = false;  // banners on screen
};

// The one full-screen ad a network plays: a countdown, the reward at its end, the close button.
class DemoPlayer {
  public:
    struct Events {
        std::function<void()> rewarded;  // a rewarded ad reached its end
        std::function<void()> closed;    // gone from the screen (after `rewarded`, or early)
    };
    void Start(bool rewarded, double length, double closeAfter, Events ev);
    // Advances the ad; its end reports the reward (when rewarded) and then the close.
    void Tick(double dt);
    // The close button: a rewarded ad closed before its end earns nothing.
    void Close();
    bool showing() const { return showing_; }
    void Fill(DemoScreen& s) const;

  private:
    void End(bool reward);
    bool showing_ = false, rewarded_ = false;
    double length_ = 0, elapsed_ = 0, closeAfter_ = 0;
    Events ev_;
};

}  // namespace pebblix::sdk
