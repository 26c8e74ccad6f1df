/*
 * Runs a timed state machine per kind of ad: NotLoaded, Loading, Ready, Showing, then back to
 * NotLoaded. Tick moves the loads along and ends a show that has run its length, Show claims a
 * ready slot, and both Tick and Close finish through End, which resets the slot and reports to the
 * handler. current_ holds the kind on screen, or -1 for none, so one full-screen ad runs at a
 * time.
 */
#include "sdk/DemoAds.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/random.h"

namespace pebblix::sdk {

namespace {
double Seconds(double v, double def, const char* name) {
    if (std::isfinite(v) && v >= 0) return v;
    engine::Log::Warn(std::string("ads: ") + name + " must be a number of seconds >= 0; using the default");
    return def;
}

DemoAdsConfig Sane(DemoAdsConfig c) {
    const DemoAdsConfig d;
    c.loadSeconds = Seconds(c.loadSeconds, d.loadSeconds, "demoLoadSeconds");
    c.retrySeconds = Seconds(c.retrySeconds, d.retrySeconds, "demoRetrySeconds");
    c.videoSeconds = Seconds(c.videoSeconds, d.videoSeconds, "demoVideoSeconds");
    c.interstitialSeconds = Seconds(c.interstitialSeconds, d.interstitialSeconds, "demoInterstitialSeconds");
    c.videoCloseAfterSeconds =
        Seconds(c.videoCloseAfterSeconds, d.videoCloseAfterSeconds, "demoVideoCloseAfterSeconds");
    c.slowLoadSeconds = Seconds(c.slowLoadSeconds, d.slowLoadSeconds, "demoSlowLoadSeconds");
    // Checked before the clamp, which would let NaN through. Infinite values also get the default,
    // while finite ones are clamped: 1.5 becomes 1 and -0.2 becomes 0.
    if (!std::isfinite(c.fillRate)) {
        engine::Log::Warn("ads: demoFillRate is not a number; using the default");
        c.fillRate = d.fillRate;
    }
    c.fillRate = std::clamp(c.fillRate, 0.0, 1.0);
    return c;
}
}  // namespace

DemoAds::DemoAds(DemoAdsConfig cfg, engine::Random* random) : cfg_(Sane(cfg)), random_(random) {}

void DemoAds::SetConfig(DemoAdsConfig cfg) {
    cfg_ = Sane(cfg);
}

// fail wins over alwaysFill. Without a random source the draw is 0, which fills at any rate above
// 0 but not at 0, because the comparison is strict.
bool DemoAds::Fills() {
    if (cfg_.fail) return false;
    if (cfg_.alwaysFill || cfg_.fillRate >= 1) return true;
    const float r = random_ ? random_->Value() : 0.0f;
    return r < cfg_.fillRate;
}

void DemoAds::Tick(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
    for (auto& s : slots_) {
        switch (s.state) {
            case State::NotLoaded:
                // A fresh slot has timer 0, so its load starts at the next tick. A slot changes
                // state at most once per tick and leftover time is not carried over: with
                // loadSeconds 2 and ticks of 0.5, the first tick starts the load and the fifth
                // answers it.
                s.timer -= dt;
                if (s.timer <= 0) {
                    s.state = State::Loading;
                    s.timer = cfg_.slow ? cfg_.slowLoadSeconds : cfg_.loadSeconds;
                }
                break;
            case State::Loading:
                s.timer -= dt;
                if (s.timer <= 0) {
                    if (Fills()) {
                        s.state = State::Ready;
                    } else {
                        s.state = State::NotLoaded;
                        s.timer = cfg_.retrySeconds;
                    }
                }
                break;
            case State::Ready:
            case State::Showing:
                break;
        }
    }
    if (current_ >= 0) {
        elapsed_ += dt;
        if (elapsed_ >= length(current())) End(true);
    }
}

// Banners are refused here, and since only End resets a slot, a banner that has filled stays
// Ready.
bool DemoAds::Show(Kind k) {
    if (IsBanner(k) || current_ >= 0 || !IsReady(k)) return false;
    slot(k).state = State::Showing;
    current_ = static_cast<int>(k);
    elapsed_ = 0;
    ++shown_;
    return true;
}

// Does not consult closable(); the caller asks that before offering the close button.
void DemoAds::Close() {
    if (current_ < 0) return;
    // An interstitial closed at any time counts as seen; a rewarded ad only at its end.
    End(!IsRewarded(current()));
}

void DemoAds::End(bool completed) {
    // Read before current_ is cleared, because current() falls back to kind 0 when nothing is on
    // screen.
    const Kind k = current();
    current_ = -1;
    elapsed_ = 0;
    // The slot loads its next ad at once, as a real network keeps one in stock.
    slot(k) = Slot{};
    // Called last, with the state already reset, so the handler may start another ready ad.
    if (finished_) finished_(k, completed);
}

double DemoAds::length(Kind k) const {
    if (IsBanner(k)) return 0;
    return k == Kind::Interstitial ? cfg_.interstitialSeconds : cfg_.videoSeconds;
}

double DemoAds::remaining() const {
    if (current_ < 0) return 0;
    // Lengths are read from the live config, so SetConfig can shorten a running ad below elapsed_;
    // the floor keeps the result from going negative.
    return std::max(0.0, length(current()) - elapsed_);
}

bool DemoAds::closable() const {
    if (current_ < 0) return false;
    if (!IsRewarded(current())) return true;
    return elapsed_ >= cfg_.videoCloseAfterSeconds;
}

}  // namespace pebblix::sdk
