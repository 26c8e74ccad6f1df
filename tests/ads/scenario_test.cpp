// The player's road to a rewarded video: from the main window's coin button to the shop's free video,
// watched to the end or closed early, and the banners beside the windows' controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "link/LLLookCtrl.h"
#include "meta/MainWnd.h"
#include "meta/ShopWnd.h"
#include "platform/AdsCtrl.h"
#include "platform/VexUtilsAds.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "ui/AdOverlay.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

struct Rect {
    float x, y, w, h;
    // The comparisons are strict, so rectangles that only share an edge do not meet: with x=0,
    // w=10 against x=10 the test 10 < 10 fails.
    bool Meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Converts both corners instead of adding the local size, so scaling by the parents is included
// and buttons and banners can be compared in one space.
Rect Global(const toolkit::GObject* o) {
    const engine::Vec2 a = o->LocalToGlobal({0, 0});
    const engine::Vec2 b = o->LocalToGlobal({o->width(), o->height()});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// Every visible button of a window, with its path.
void Buttons(const toolkit::GObject* o, const std::string& path,
             std::vector<std::pair<std::string, Rect>>& out) {
    // A hidden object ends the walk for its whole branch. A button that is merely not touchable is
    // left out, but its children are still visited.
    if (!o || !o->visible()) return;
    if (dynamic_cast<const toolkit::GButton*>(o) && o->touchable()) out.push_back({path, Global(o)});
    if (auto* c = dynamic_cast<const toolkit::GComponent*>(o))
        for (const auto& child : c->children()) Buttons(child.get(), path + "/" + child->name(), out);
}

struct Player {
    GameHarness h;
    VexUtilsAds* ads = nullptr;
    explicit Player(std::vector<std::string> extra = {}, std::string lang = "")
        : h(Options(std::move(extra), lang)) {
        // The guide entry and the ad component are both set up before StartUp, so they are in
        // place when the game starts.
        PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1, true);
        ads = VexUtilsAds::Install(h.game().app(), h.game().config());
        StartUp(h, [] {
            if (MainWnd* w = MainWnd::Instance(); w && w->Wnd()) w->Show();
        });
        // Waits at most 720 frames, 12 s at 60 frames a second, and does not fail by itself. The
        // tests therefore assert that the main window exists before they use it.
        for (int i = 0; i < 60 * 12 && !MainWnd::Exist(); ++i) h.Frames(1);
        h.Run(2.0);
    }
    static GameOptions Options(std::vector<std::string> extra, std::string lang) {
        GameOptions o;
        o.lang = std::move(lang);
        o.width = 640;
        o.height = 1136;
        // The waits in the tests depend on these numbers: an ad loads in 0.5 s, and a video lasts
        // 3 s and can be closed from the start.
        o.settings = {"ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.5", "ads.demoVideoSeconds=3",
                      "ads.demoVideoCloseAfterSeconds=0"};
        for (auto& e : extra) o.settings.push_back(std::move(e));
        return o;
    }
    // Gives null when the main window or its button is missing, or when the shop is not open 1 s
    // after the tap, so callers have to check the result.
    ShopWnd* OpenShopByTap() {
        MainWnd* m = MainWnd::Instance();
        if (!m || !m->CoinBtn()) return nullptr;
        TapObject(h, m->CoinBtn());
        h.Run(1.0);
        return ShopWnd::Exist() ? ShopWnd::Instance() : nullptr;
    }
};

TEST(AdScenario, AWatchedVideoPaysOnceAndAClosedOnePaysNothing) {
    Player p;
    ASSERT_TRUE(MainWnd::Exist());
    // Starting from zero makes the balance equal to the reward, so a second payment would show.
    MyData::SetCoinNum(0);
    ShopWnd* shop = p.OpenShopByTap();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->FreeBtn()->enabled());
    TapObject(p.h, shop->FreeBtn());
    p.h.Frames(1);
    ASSERT_TRUE(p.ads->overlay()->fullVisible());
    // About 2 s into the 3 s video, so nothing may be paid yet. The next 4 s pass its end, and the
    // 3 s after that would reveal a late second payment.
    p.h.Run(2.0);
    EXPECT_EQ(MyData::CoinNum(), 0) << "nothing before the end";
    p.h.Run(4.0);  // the end, then the coin flight
    EXPECT_EQ(MyData::CoinNum(), ShopWnd::kFreeCoins);
    EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 1);
    p.h.Run(3.0);
    EXPECT_EQ(MyData::CoinNum(), ShopWnd::kFreeCoins) << "paid once";

    // The next video, closed early.
    ASSERT_TRUE(ShopWnd::Exist());
    shop = ShopWnd::Instance();
    ASSERT_TRUE(shop->FreeBtn()->enabled()) << "the other video is ready";
    TapObject(p.h, shop->FreeBtn());
    p.h.Run(1.0);
    ASSERT_TRUE(p.ads->overlay()->fullVisible());
    TapObject(p.h, p.ads->overlay()->closeBtn());
    // Together with the 1 s before the tap this is longer than the whole video, so a reward still
    // running on its timer would have arrived by now.
    p.h.Run(4.0);
    EXPECT_FALSE(p.ads->overlay()->fullVisible());
    EXPECT_EQ(MyData::CoinNum(), ShopWnd::kFreeCoins) << "closed early pays nothing";
    EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, 1);
}

TEST(AdScenario, NoBannerCoversAControlOfTheWindowBelow) {
    for (const char* lang : {"English", "Russian", "Arabic"}) {
        Player p({}, lang);
        ASSERT_TRUE(MainWnd::Exist());
        p.h.Run(1.0);
        // An assertion that fails in here leaves only the lambda, and the test goes on with its
        // next step.
        auto check = [&](const char* where) {
            auto* strip = p.ads->overlay()->banner(4);
            ASSERT_TRUE(strip && p.ads->overlay()->bannerVisible(4)) << where << ": the bottom banner is up";
            const Rect banner = Global(strip);
            UIRoot* root = UIRoot::inst();
            ASSERT_TRUE(root && !root->Data().empty());
            std::vector<std::pair<std::string, Rect>> buttons;
            // The last entry is taken as the top window, and only its buttons are compared with
            // the banner.
            IUI* top = root->Data().back();
            Buttons(top->Wnd(), where, buttons);
            // Without this an empty list would let the loop below pass with nothing compared.
            ASSERT_FALSE(buttons.empty()) << where;
            for (const auto& [path, r] : buttons) EXPECT_FALSE(r.Meets(banner)) << lang << ": " << path;
        };
        check("MainWnd");
        ASSERT_NE(p.OpenShopByTap(), nullptr);
        p.h.Run(0.5);
        check("ShopWnd");
        const auto shot =
            (std::filesystem::temp_directory_path() / (std::string("pebblix_ad_shop_") + lang + ".png"))
                .string();
        // The picture is only for looking at, one file per language; no check depends on it.
        p.h.app().renderer().SavePng(shot);
    }
}

}  // namespace
}  // namespace pebblix::test
