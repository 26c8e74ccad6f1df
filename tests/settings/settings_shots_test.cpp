// The settings window in all ten languages (both pages) and the exit, rating, help and stop windows:
// texts fit their fields, buttons are finger-sized, none lies under a banner its window asks for or on
// another button. Screenshots are left in the temp directory for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "data/LgeLib.h"
#include "data/Localization.h"
#include "engine/render.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "meta/ExitWnd.h"
#include "meta/GoodWnd.h"
#include "meta/SettingWnd.h"
#include "meta/StopMgr.h"
#include "meta/TipsWnd.h"
#include "settings/SettingsHarness.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"
#include "ui/UIRoot.h"

namespace pebblix {
namespace {

using engine::Rect;
using toolkit::GComponent;
using toolkit::GObject;

// Strict comparisons: rectangles that only share an edge do not overlap, so a button ending at x =
// 100 may sit beside one starting there.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Walks the tree depth first, passing the same button list down, so buttons in different
// containers are compared too. A hidden or fully faded object is skipped together with everything
// inside it.
void CheckLayout(GComponent* com, const std::string& where, const std::vector<Rect>& banners,
                 std::vector<std::pair<std::string, Rect>>& buttons) {
    for (const auto& c : com->children()) {
        GObject* o = c.get();
        if (!o->internalVisible() || o->alpha() <= 0.01f) continue;
        if (auto* t = o->asTextField(); t && !t->text().empty()) {
            EXPECT_GE(t->shrinkScale(), 0.6f) << where << "/" << o->name() << ": " << t->text();
            // The width after shrinking must fit, with one unit to spare for rounding: a text 300
            // wide at scale 0.6 takes 180 and fits a field of 200.
            EXPECT_LE(t->textWidth() * t->shrinkScale(), t->width() + 1.0f) << where << "/" << o->name();
        }
        if (o->asButton() && o->touchable()) {
            // Buttons sit in different parents, so their own coordinates cannot be compared; each
            // is brought into one common space first.
            const Rect r = o->TransformRect({0, 0, o->width(), o->height()}, nullptr);
            EXPECT_GE(r.h, 87.5f) << where << "/" << o->name();
            EXPECT_GE(r.w, 87.5f) << where << "/" << o->name();
            for (const Rect& b : banners)
                EXPECT_FALSE(Overlap(r, b)) << where << "/" << o->name() << " under a banner";
            // The list holds only buttons met earlier and this one joins it afterwards, so each
            // pair is compared once and no button is compared with itself.
            for (const auto& [name, other] : buttons)
                EXPECT_FALSE(Overlap(r, other)) << where << "/" << o->name() << " on " << name;
            buttons.emplace_back(o->name(), r);
        }
        // A button counts as one target and is not entered: a button nested in it would be
        // reported as lying on it.
        if (auto* inner = o->asCom(); inner && !o->asButton())
            CheckLayout(inner, where + "/" + o->name(), banners, buttons);
    }
}

// Turns the banner mask into rectangles and starts the walk with an empty button list. Both bits
// may be set, and then both areas are kept free.
void CheckLayout(IUI* ui, const std::string& where, uint8_t mask) {
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->Wnd(), nullptr);
    toolkit::GRoot* root = toolkit::GRoot::inst();
    std::vector<Rect> banners;
    // A strip 96 high across the whole width, at the bottom edge of the root.
    if (mask & IAdsStatus::BottomBanner) banners.push_back({0, root->height() - 96, root->width(), 96});
    if (mask & IAdsStatus::BigBanner) {
        const Rect d = root->designRect();
        // Centred across the root and 8 below the top of the design area, not of the root: with a
        // root 640 wide, x is (640 - 534) / 2 = 53.
        banners.push_back({(root->width() - 534) / 2, d.y + 8, 534, 444});
    }
    std::vector<std::pair<std::string, Rect>> buttons;
    CheckLayout(ui->Wnd(), where, banners, buttons);
    // With no buttons found, the size and overlap checks would pass without having looked at
    // anything.
    EXPECT_FALSE(buttons.empty()) << where;
}

// The name becomes part of the file name, so callers add the language to keep the pictures apart.
void Save(test::Hub& hub, const std::string& name) {
    const auto path = (std::filesystem::temp_directory_path() / ("pebblix_small_" + name + ".png")).string();
    ASSERT_TRUE(hub.h.app().renderer().SavePng(path));
}

TEST(SettingsShots, BothPagesInAllTenLanguages) {
    for (std::string_view code : kLanguageCodes) {
        const std::string lang(code);
        SCOPED_TRACE(lang);
        // The language is a start option, so each one gets a game of its own.
        test::Hub hub(test::HubOptions(
            {"privacyUrl=https://pebblix.example/privacy", "feedbackEmail=help@pebblix.example"}, lang));
        ASSERT_TRUE(hub.ready());
        hub.Tap(hub.main()->GetChild("SettingBtn"));
        hub.h.Run(0.8);
        ASSERT_TRUE(SettingWnd::Exist());
        SettingWnd* s = SettingWnd::Instance();
        CheckLayout(s, "settings", IAdsStatus::BottomBanner);
        // The language button wears the language's own name and its flag.
        GObject* lge = s->Wnd()->GetChildByPath("dipanel.setPanel.lgeBtn");
        EXPECT_EQ(lge->text(), std::string(LgeLib::Lge[lang]));
        EXPECT_EQ(lge->icon(), SettingWnd::FlagOf(lang));
        Save(hub, "settings_" + lang);
        // Switches the page inside the same window. The check after it starts a new button list,
        // so buttons of the two pages are not compared with each other.
        s->OpenLanguage();
        hub.h.Run(0.2);
        CheckLayout(s, "languages", IAdsStatus::BottomBanner);
        Save(hub, "languages_" + lang);
    }
}

TEST(SmallWindowShots, ExitRatingHelpAndStopInThreeLanguages) {
    for (const char* lang : {"English", "Russian", "Arabic"}) {
        SCOPED_TRACE(lang);
        {
            test::Hub hub(test::HubOptions({}, lang));
            ASSERT_TRUE(hub.ready());
            ExitWnd::Instance()->Show();
            hub.h.Run(0.8);
            CheckLayout(ExitWnd::Instance(), "exit", UIRoot::BannerOf(ExitWnd::Instance()));
            Save(hub, std::string("exit_") + lang);
            // Each window is closed and given time to go before the next opens, so that checks and
            // pictures do not mix two of them.
            ExitWnd::Instance()->close(nullptr);
            hub.h.Run(0.6);

            GoodWnd::Instance()->Show();
            hub.h.Run(0.8);
            CheckLayout(GoodWnd::Instance(), "rating", UIRoot::BannerOf(GoodWnd::Instance()));
            Save(hub, std::string("rating_") + lang);
            GoodWnd::Instance()->close(nullptr);
            hub.h.Run(0.6);

            Msg::Send(MsgID::OpenStopWnd);
            hub.h.Run(0.8);
            StopWnd* stop = nullptr;
            // This window is opened by a message, which hands back no pointer, so it is looked up
            // by type among the root's windows; stop stays null if none is open.
            for (IUI* ui : UIRoot::inst()->Data())
                if (auto* w = dynamic_cast<StopWnd*>(ui); w && w->Exist()) stop = w;
            ASSERT_NE(stop, nullptr);
            CheckLayout(stop, "stop", UIRoot::BannerOf(stop));
            Save(hub, std::string("stop_") + lang);
        }
        {
            // The help window is checked over a running level, so a second game is started
            // straight in level 5, after the first has been destroyed at the end of its block.
            test::Hub hub(test::HubOptions({"dev.level=5"}, lang));
            ASSERT_TRUE(LLLookWnd::Exist());
            TipsWnd::Instance()->Show();
            hub.h.Run(0.8);
            // It leaves the banners to the game screen under it.
            CheckLayout(TipsWnd::Instance(), "help", UIRoot::BannerOf(LLLookWnd::Instance()));
            Save(hub, std::string("help_") + lang);
        }
    }
    // Prints where the pictures are, as the temp directory differs between machines.
    std::cout << "small window shots: " << std::filesystem::temp_directory_path().string()
              << "/pebblix_small_*.png\n";
}

}  // namespace
}  // namespace pebblix
