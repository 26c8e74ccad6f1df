// The level windows in three languages: every text fits its field, every button is big enough for a
// finger, and a screenshot of each is left in the temp directory for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "data/Localization.h"
#include "data/MyData.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/BomTipWnd.h"
#include "link/windows/ContinueWnd.h"
#include "link/windows/CuiziTipWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/LevelOutcome.h"
#include "link/windows/LevelWnd.h"
#include "link/windows/PauseWnd.h"
#include "link/windows/TimeTipWnd.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GTextField.h"

namespace pebblix {
namespace {

using toolkit::GComponent;
using toolkit::GObject;

// Every shown text fits (shrunk to no less than 60 %) and every shown button is at least 88 px high.
void CheckLayout(GComponent* com, const std::string& where) {
    // Walks the tree downwards; a hidden object is skipped together with everything inside it.
    for (const auto& c : com->children()) {
        GObject* o = c.get();
        if (!o->visible()) continue;
        if (auto* t = o->asTextField(); t && !t->text().empty()) {
            // Two conditions, since shrinking could make nearly any text fit: a text 200 wide in a
            // field of 140 passes at scale 0.7, while one that needs 0.5 is too small to read. The
            // extra unit of width allows for rounding.
            EXPECT_GE(t->shrinkScale(), 0.6f) << where << "/" << o->name() << ": " << t->text();
            EXPECT_LE(t->textWidth() * t->shrinkScale(), t->width() + 1.0f) << where << "/" << o->name();
        }
        if (o->asButton() && o->touchable()) {
            // The object's own scale counts: a button 100 high passes at 0.9 and fails at 0.8.
            // Buttons that take no touches are exempt.
            EXPECT_GE(o->height() * o->scaleY(), 88.0f) << where << "/" << o->name();
            EXPECT_GE(o->width() * o->scaleX(), 88.0f) << where << "/" << o->name();
        }
        // Buttons that are components are entered as well, so their labels are checked too. Lists
        // are not entered.
        if (auto* inner = o->asCom(); inner && !o->asList()) CheckLayout(inner, where + "/" + o->name());
    }
}

// The window is opened by a function because it needs a running game, and each shot starts its
// own.
struct Shot {
    const char* name;
    std::function<UIBaseWindow*()> open;
};

TEST(LevelWindowShots, FitInEnglishArabicAndChinese) {
    const std::vector<Shot> shots = {
        {"continue",
         [] {
             LevelOutcome::Get().ShowContinue(false, 60000, nullptr, 2);
             return ContinueWnd::Instance();
         }},
        {"continue_bomb",
         [] {
             LevelOutcome::Get().ShowContinue(true, 60000, nullptr, 1);
             return ContinueWnd::Instance();
         }},
        {"won",
         [] {
             LevelOutcome::Get().ShowResult(true, 40, 12, 3, nullptr, 1);
             return GameOverWnd::Instance();
         }},
        {"lost",
         [] {
             LevelOutcome::Get().ShowResult(false, 0, 0, 0, nullptr, 2);
             return GameOverWnd::Instance();
         }},
        {"pause", [] { return PauseWnd::Instance(); }},
        {"timetip", [] { return TimeTipWnd::Instance(); }},
        {"bomtip", [] { return BomTipWnd::Instance(); }},
        {"cuizitip", [] { return CuiziTipWnd::Instance(); }},
        {"levels",
         [] {
             // Gives the list something to draw: levels 9 and 10 finished with three stars and one
             // star, and 12 as the highest. LevelWnd also needs Show, while the other windows are
             // expected on screen without a call to it here.
             ImgMgr::SetMaxLv(12);
             MyData::OverGame(3, 9);
             MyData::OverGame(1, 10);
             LevelWnd::Instance()->Show();
             return LevelWnd::Instance();
         }},
    };
    for (const char* lang : {"English", "Arabic", "ChineseSimplified"}) {
        for (const Shot& s : shots) {
            SCOPED_TRACE(std::string(lang) + " " + s.name);
            GameOptions o;
            o.width = 640;
            o.height = 1136;
            o.lang = lang;
            o.settings = {"dev.level=5", "ads.demoEnabled=false"};
            // A new game for every window in every language, so nothing left open by one shot can
            // show in the next.
            test::GameHarness h(o);
            h.Run(3.0);
            // Set before the window opens, so that its texts are made in this language.
            LanguageState::Instance().SetLanguage(lang);
            ASSERT_NE(LLLookViewHost::inst(), nullptr);
            LevelOutcome::Install(*LLLookViewHost::inst()->Ctrl());
            UIBaseWindow* w = s.open();
            ASSERT_NE(w, nullptr);
            // Long enough for the window to settle, yet far short of the ten seconds after which
            // the continue offer closes itself.
            h.Run(2.6);
            ASSERT_NE(w->Wnd(), nullptr);
            CheckLayout(w->Wnd(), s.name);
            // The name is fixed, as in pebblix_lv_won_Arabic.png, so a later run replaces the
            // picture.
            const auto path = (std::filesystem::temp_directory_path() /
                               ("pebblix_lv_" + std::string(s.name) + "_" + lang + ".png"))
                                  .string();
            ASSERT_TRUE(h.game().app().renderer().SavePng(path));
            // The window is on screen: its panel is drawn, lighter than the dimmed game beside it.
            GObject* panel = w->Wnd()->GetChild("dipanel");
            // This branch ends with continue, so the brightness comparison below is for windows
            // with a panel only.
            if (!panel) {
                // The level list has no panel: its blue back button is drawn.
                GObject* back = w->Wnd()->GetChild("BackBtn");
                ASSERT_NE(back, nullptr);
                const engine::Vec2 b = back->LocalToRoot({back->width() * 0.5f, back->height() * 0.2f});
                const engine::Color px = h.Pixel(b.x, b.y);
                // A failed read gives black, where blue does not exceed red by 60, so it cannot
                // pass for a drawn button.
                EXPECT_GT(px.b, px.r + 60) << s.name;
                continue;
            }
            // A point near the panel's left edge at half its height is compared with one at the
            // same height by the screen's left edge.
            const engine::Vec2 c = panel->LocalToRoot({panel->width() * 0.07f, panel->height() * 0.5f});
            const engine::Color inside = h.Pixel(c.x, c.y);
            const engine::Color beside = h.Pixel(4, c.y);
            // The sums run from 0 to 765, so 150 is about 50 per channel. If both reads fail, both
            // sums are 0 and the check fails too.
            EXPECT_GT(inside.r + inside.g + inside.b, beside.r + beside.g + beside.b + 150) << s.name;
        }
    }
    std::cout << "level window shots: " << std::filesystem::temp_directory_path().string()
              << "/pebblix_lv_*.png\n";
}

}  // namespace
}  // namespace pebblix
