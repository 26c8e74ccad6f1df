/*
 * Simulates an ad network with timers and chance. Sane replaces unusable settings, Fills and
 * LoadTime give the outcome and the length of one load, and DemoPlayer runs one full-screen ad as
 * a countdown. Start arms the player, Tick or Close finishes it through End, and Fill copies its
 * state for drawing.
 */
#include "sdk/DemoNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/random.h"

namespace pebblix::sdk {

namespace {
double Seconds(double v, double def, const char* prefix, const char* name) {
    if (std::isfinite(v) && v >= 0) return v;
    engine::Log::Warn(std::string("ads: ") + prefix + name + " must be a number of seconds >= 0; using " +
                      std::to_string(def));
    return def;
}
}  // namespace

DemoNetworkConfig Sane(DemoNetworkConfig c, const char* prefix) {
    const DemoNetworkConfig d;
    c.initSeconds = Seconds(c.initSeconds, d.initSeconds, prefix, "InitSeconds");
    c.loadSeconds = Seconds(c.loadSeconds, d.loadSeconds, prefix, "LoadSeconds");
    c.retrySeconds = Seconds(c.retrySeconds, d.retrySeconds, prefix, "RetrySeconds");
    c.videoSeconds = Seconds(c.videoSeconds, d.videoSeconds, prefix, "VideoSeconds");
    c.interstitialSeconds =
        Seconds(c.interstitialSeconds, d.interstitialSeconds, prefix, "InterstitialSeconds");
    c.videoCloseAfterSeconds =
        Seconds(c.videoCloseAfterSeconds, d.videoCloseAfterSeconds, prefix, "VideoCloseAfterSeconds");
    c.slowLoadSeconds = Seconds(c.slowLoadSeconds, d.slowLoadSeconds, prefix, "SlowLoadSeconds");
    if (!std::isfinite(c.fillRate)) {
        engine::Log::Warn(std::string("ads: ") + prefix + "FillRate is not a number; using the default");
        c.fillRate = d.fillRate;
    }
    // A finite rate goes to the nearest bound, 1.7 to 1, instead of back to the default.
    c.fillRate = std::clamp(c.fillRate, 0.0, 1.0);
    return c;
}

// `fail` is tested first, so it wins over `alwaysFill`. Without a random source the draw is 0, and
// a rate above 0 fills.
bool Fills(const DemoNetworkConfig& c, engine::Random* random) {
    if (c.fail) return false;
    if (c.alwaysFill || c.fillRate >= 1) return true;
    if (c.fillRate <= 0) return false;
    const float r = random ? random->Value() : 0.0f;
    return r < c.fillRate;
}

double LoadTime(const DemoNetworkConfig& c) {
    return c.slow ? c.slowLoadSeconds : c.loadSeconds;
}

void DemoPlayer::Start(bool rewarded, double length, double closeAfter, Events ev) {
    showing_ = true;
    rewarded_ = rewarded;
    length_ = length;
    // Only a rewarded ad can hold back its close button; others are closable from the start.
    closeAfter_ = rewarded ? closeAfter : 0;
    elapsed_ = 0;
    ev_ = std::move(ev);
}

void DemoPlayer::Tick(double dt) {
    if (!showing_) return;
    // A bad or zero step adds no time, but the end is still tested, so an ad of length 0 ends on
    // its first Tick.
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    if (elapsed_ >= length_) End(rewarded_);
}

void DemoPlayer::Close() {
    // A 5 s video closed at 3 s reports only `closed`.
    if (showing_) End(rewarded_ && elapsed_ >= length_);
}

void DemoPlayer::End(bool reward) {
    showing_ = false;
    // Moved out first: a handler may start the next ad on this player.
    Events ev = std::move(ev_);
    // A moved-from std::function has no specified content, so the slots are emptied explicitly
    // before a handler can call Start.
    ev_ = {};
    if (reward && ev.rewarded) ev.rewarded();
    if (ev.closed) ev.closed();
}

void DemoPlayer::Fill(DemoScreen& s) const {
    if (!showing_) return;
    s.full = true;
    s.rewarded = rewarded_;
    s.length = length_;
    s.remaining = std::max(0.0, length_ - elapsed_);
    s.closable = elapsed_ >= closeAfter_;
}

}  // namespace pebblix::sdk
