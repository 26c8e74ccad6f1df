// Every block window in all ten languages on a short and a tall phone, with the real ad layer's banners
// and without adverts (the coin offers): texts fit their fields, buttons are big enough for a finger and
// none lies under a banner the window asks for. Screenshots in English, Arabic and Chinese are left in
// the temp directory for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "blocks/BlockPlay.h"
#include "blocks/ElsWnds.h"
#include "data/Localization.h"
#include "engine/render.h"
#include "platform/VexUtilsAds.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"
#include "ui/AdOverlay.h"
#include "ui/IUI.h"

namespace pebblix {
namespace {

using engine::Rect;
using test::BlockPlay;
using toolkit::GComponent;
using toolkit::GObject;

// The comparisons are strict, so rectangles that merely touch do not overlap: a button whose
// bottom is at y = 1000 and a banner starting at y = 1000 give 1000 < 1000, which is false.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Walks the tree below com depth first, and where grows into the path shown in a failure. The
// checks are EXPECTs, so one bad text or button does not hide the next. The banners stay in root
// coordinates at every depth.
void CheckLayout(GComponent* com, const std::string& where, const std::vector<Rect>& banners) {
    for (const auto& c : com->children()) {
        GObject* o = c.get();
        // Skipping here drops the whole subtree, so children of a hidden or faded-out panel are
        // not measured even if they are visible themselves.
        if (!o->visible() || o->alpha() <= 0.01f) continue;
        if (auto* t = o->asTextField(); t && !t->text().empty()) {
            EXPECT_GE(t->shrinkScale(), 0.6f) << where << "/" << o->name() << ": " << t->text();
            // The width is multiplied by the shrink scale before it is compared: a text 300 wide
            // at scale 0.7 takes 210 and fits a field of 210. The extra 1 absorbs rounding.
            EXPECT_LE(t->textWidth() * t->shrinkScale(), t->width() + 1.0f) << where << "/" << o->name();
        }
        if (o->asButton() && o->touchable()) {
            // Converted to root coordinates, because the banner strips are given there and the
            // button's own position is relative to its parent.
            const Rect r = o->TransformRect({0, 0, o->width(), o->height()}, nullptr);
            EXPECT_GE(r.h, 88.0f) << where << "/" << o->name();
            EXPECT_GE(r.w, 88.0f) << where << "/" << o->name();
            for (const Rect& b : banners)
                EXPECT_FALSE(Overlap(r, b)) << where << "/" << o->name() << " under a banner";
        }
        // Buttons that are components are entered too, so their labels get the text checks. Lists
        // are not entered, so their items go unchecked.
        if (auto* inner = o->asCom(); inner && !o->asList())
            CheckLayout(inner, where + "/" + o->name(), banners);
    }
}

// Where the banner strips a window asks for lie, in root coordinates.
std::vector<Rect> Banners(uint8_t mask) {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    std::vector<Rect> out;
    // Tested before the single bits, so this value gives no strips however its bits are set.
    if (mask == IAdsStatus::NoPreference) return out;
    if (mask & IAdsStatus::BottomBanner) out.push_back({0, root->height() - 96, root->width(), 96});
    if (mask & IAdsStatus::TopBanner) out.push_back({0, 0, root->width(), 96});
    if (mask & IAdsStatus::BigBanner) {
        // The big banner hangs 8 below the top of the design area, not of the root, and is centred
        // across the root: a root 640 wide puts its left edge at (640 - 534) / 2 = 53.
        const Rect d = root->designRect();
        out.push_back({(root->width() - 534) / 2, d.y + 8, 534, 444});
    }
    return out;
}

Rect RootRect(const GObject* o) {
    return o->TransformRect({0, 0, o->width(), o->height()}, nullptr);
}

// With the ad layer on, the banners the window asks for are on screen where the strips above say.
void CheckRealBanners(uint8_t mask, const std::string& where) {
    AdOverlay* overlay = VexUtilsAds::inst() ? VexUtilsAds::inst()->overlay() : nullptr;
    // A failed ASSERT leaves only this helper; the calling test carries on with its layout check.
    // The overlay has to exist even for a window without a banner preference.
    ASSERT_NE(overlay, nullptr) << where;
    if (mask == IAdsStatus::NoPreference) return;
    for (int bit : {IAdsStatus::TopBanner, IAdsStatus::BigBanner, IAdsStatus::BottomBanner}) {
        if (!(mask & bit)) continue;
        ASSERT_TRUE(overlay->bannerVisible(bit)) << where << ": banner " << bit;
        const Rect real = RootRect(overlay->banner(bit));
        // One bit at a time gives a list of one strip, which is what makes front() valid.
        const Rect model = Banners(static_cast<uint8_t>(bit)).front();
        EXPECT_NEAR(real.x, model.x, 1) << where << ": banner " << bit;
        EXPECT_NEAR(real.y, model.y, 1) << where << ": banner " << bit;
        EXPECT_NEAR(real.w, model.w, 1) << where << ": banner " << bit;
        EXPECT_NEAR(real.h, model.h, 1) << where << ": banner " << bit;
    }
}

struct Shot {
    const char* name;
    // Opens the window and returns it. The pointer is used again after the wait, so it must point
    // to something that outlives the call, such as a member of the outcome or a singleton.
    std::function<IUI*(BlockPlay&, ElsOutcome&)> open;
    float wait = 1.2f;
    bool coins = false;  // offers a video when one is ready, else coins
};

// The table is built once and reused for every game. That works because the lambdas capture
// nothing and receive the current game and outcome as arguments. The outcome windows are opened
// directly, without playing to a stuck board.
const std::vector<Shot>& Shots() {
    static const std::vector<Shot> shots = {
        {"game", [](BlockPlay& p, ElsOutcome&) -> IUI* { return p.wnd(); }},
        {"nomove",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenNoMove();
             return &o.NoMove;
         },
         0.8f},
        {"protection",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenProtection(499);
             return &o.Protection;
         },
         1.2f, true},
        {"continue",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenContinue();
             return &o.Continue;
         },
         3.0f, true},
        {"best",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenBest({});
             return &o.Best;
         }},
        {"gameover",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenGameOver(640, 1280, false);
             return ElsGameOverWnd::Instance();
         },
         2.5f, true},
        {"gameover_best",
         [](BlockPlay&, ElsOutcome& o) -> IUI* {
             o.OpenGameOver(1500, 1500, true);
             return ElsGameOverWnd::Instance();
         },
         5.0f},
        {"pause",
         [](BlockPlay&, ElsOutcome&) -> IUI* {
             Msg::Send(MsgID::Pause);
             return ElsPauseWnd::Instance();
         }},
        {"newgame",
         [](BlockPlay&, ElsOutcome&) -> IUI* {
             NewGameWnd::Instance()->Show();
             return NewGameWnd::Instance();
         }},
    };
    return shots;
}

class BlockWindowShots : public ::testing::TestWithParam<std::string_view> {};

// Each language runs 24 games: nine windows with adverts plus three coin variants, on two screen
// sizes.
TEST_P(BlockWindowShots, FitWithTheirBanners) {
    const std::string lang(GetParam());
    const bool keep = lang == "English" || lang == "Arabic" || lang == "ChineseSimplified";
    for (auto [w, h] : {std::pair{640, 1136}, std::pair{1080, 2400}}) {
        for (bool ads : {true, false}) {
            for (const Shot& s : Shots()) {
                // Without adverts only the windows whose offers change are looked at again.
                if (!ads && !s.coins) continue;
                // Names both the failure trace and the screenshot, so it must differ for each
                // combination, for example continue_coins_Arabic_1080.
                const std::string tag =
                    std::string(s.name) + (ads ? "" : "_coins") + "_" + lang + "_" + std::to_string(w);
                SCOPED_TRACE(tag);
                GameOptions o = test::Sized(w, h);
                o.lang = lang;
                if (ads)
                    o.settings = {"ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.3"};
                else
                    o.settings = {"ads.demoEnabled=false"};
                // A new game for each window, so nothing opened for the previous one can cover or
                // change this one.
                BlockPlay p(o);
                ASSERT_NE(p.wnd(), nullptr);
                // The ad layer starts after the consent answer: wait for its videos and banners.
                for (int i = 0; ads && i < 60 * 10 && !VexUtilsAds::CanLookVideo(); ++i) p.h.Frames(1);
                // Also catches the wait above running out after 600 frames. Without adverts no
                // video may be ready, otherwise the coin offers would not be the ones measured.
                ASSERT_EQ(VexUtilsAds::CanLookVideo(), ads);
                auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
                ASSERT_NE(outcome, nullptr);
                IUI* ui = s.open(p, *outcome);
                p.h.Run(s.wait);
                ASSERT_NE(ui, nullptr);
                ASSERT_NE(ui->Wnd(), nullptr);
                // Read once the wait is over, from the window that is actually up.
                const uint8_t mask = UIRoot::BannerOf(ui);
                if (ads) CheckRealBanners(mask, tag);
                // The strips are applied without adverts as well, so the coin variants must leave
                // the same room although no real banner is compared.
                CheckLayout(ui->Wnd(), s.name, Banners(mask));
                if (keep) {
                    const auto path =
                        (std::filesystem::temp_directory_path() / ("pebblix_blockwnd_" + tag + ".png"))
                            .string();
                    ASSERT_TRUE(p.h.game().app().renderer().SavePng(path));
                }
            }
        }
    }
    if (keep)
        std::cout << "block window shots: " << std::filesystem::temp_directory_path().string()
                  << "/pebblix_blockwnd_*_" << lang << "_*.png\n";
}

// The language code becomes the test name suffix, so each code must be unique and hold only
// letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(AllLanguages, BlockWindowShots, ::testing::ValuesIn(kLanguageCodes),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace pebblix
