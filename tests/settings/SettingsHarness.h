#pragma once
// The game on its main window for the settings and small-window tests, with a recorder of the
// analytics lines and advert requests the windows send.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "data/PrefsCacheMgr.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "meta/MainWnd.h"
#include "toolkit/GComponent.h"

namespace pebblix::test {

// Bound after the game's own handlers, so its answer to "is a rewarded interstitial ready" wins.
class AdRecorder : public MessagerBase {
  public:
    bool intersVideoReady = false;
    int interstitials = 0, intersVideos = 0;
    std::vector<std::pair<std::string, std::string>> logs;
    AdRecorder() {
        Bind(MsgID::HasInterstitialVideo, [this](IMsg*) { return MsgRstBool::Get(intersVideoReady); });
        // No answer of its own: the ad layer's answer (or its absence) stands.
        Bind(MsgID::ShowInterstitial, [this](IMsg*) -> IMsgRst* {
            ++interstitials;
            return nullptr;
        });
        Bind(MsgID::ShowIntersVideo, [this](IMsg*) -> IMsgRst* {
            ++intersVideos;
            return nullptr;
        });
        Bind(MsgID::AnalyticsLog, [this](IMsg* m) -> IMsgRst* {
            if (auto* s = dynamic_cast<MsgString2*>(m)) logs.emplace_back(s->Value1_, s->Value2_);
            return MsgRstInt::One();
        });
    }
    // A line with this title whose text is `text` (or begins with it, for `prefix`).
    bool Logged(const std::string& title, const std::string& text, bool prefix = false) const {
        for (const auto& l : logs)
            if (l.first == title && (prefix ? l.second.starts_with(text) : l.second == text)) return true;
        return false;
    }
};

inline GameOptions HubOptions(std::vector<std::string> settings = {}, std::string lang = "") {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    o.lang = std::move(lang);
    o.settings = {"ads.demoEnabled=false"};
    for (auto& s : settings) o.settings.push_back(std::move(s));
    return o;
}

// The main window on screen (past the first-run tutorial).
struct Hub {
    explicit Hub(GameOptions o = HubOptions()) : h(std::move(o)) {
        PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1, true);
        for (int i = 0; i < 60 * 12 && !(MainWnd::Exist() && MainWnd::Instance()->Visible()); ++i)
            h.Frames(1);
        h.Run(0.6);
        ads = std::make_unique<AdRecorder>();
    }
    bool ready() const { return MainWnd::Exist() && MainWnd::Instance()->Wnd(); }
    toolkit::GComponent* main() const { return MainWnd::Instance()->Wnd(); }
    void Tap(const toolkit::GObject* o) {
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->onStage());
        const engine::Vec2 d = h.game().ScreenToDesign(o->LocalToGlobal({o->width() / 2, o->height() / 2}));
        h.Tap(d.x, d.y);
    }

    GameHarness h;
    std::unique_ptr<AdRecorder> ads;
};

}  // namespace pebblix::test
