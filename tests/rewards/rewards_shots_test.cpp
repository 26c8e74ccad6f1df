// The windows of the free rewards, the wheel and the leaderboards in every language: texts present
// and not shrunk past reading, the panels' parts inside their panels and clear of each other.
// English, Arabic and Chinese are written to <temp>/pebblix_rewards_<lang>_<window>.png for people to
// look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "data/Localization.h"
#include "data/MyData.h"
#include "meta/FreeGiftWnd.h"
#include "meta/PhbWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "platform/UserSDKMgr.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GTextField.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

using toolkit::GObject;

void Shot(GameHarness& h, const std::string& lang, const std::string& name) {
    // Only the pictures are limited to three languages; the layout checks run for all of them.
    if (lang != "English" && lang != "Arabic" && lang != "ChineseSimplified") return;
    const auto path =
        (std::filesystem::temp_directory_path() / ("pebblix_rewards_" + lang + "_" + name + ".png")).string();
    ASSERT_TRUE(h.app().renderer().SavePng(path));
    std::cout << "shot: " << path << "\n";
}

// Each named text has words, reads at 60 % of its size or more, and stays inside `within`; the named
// parts meet none of the others.
void Check(toolkit::GComponent* w, const char* within, std::initializer_list<const char*> texts,
           std::initializer_list<const char*> parts) {
    // An ASSERT that fails here leaves only Check, and the test goes on to its next window.
    ASSERT_NE(w, nullptr);
    // Without `within` the whole window is the limit, which suits ribbons and buttons that are not
    // held to the panel. The name is streamed below only on failure, which cannot happen for a
    // null `within` because `w` was already checked.
    GObject* area = within ? w->GetChildByPath(within) : w;
    ASSERT_NE(area, nullptr) << within;
    const Box panel = RootBox(area);
    for (const char* t : texts) {
        GObject* o = w->GetChildByPath(t);
        ASSERT_NE(o, nullptr) << t;
        SCOPED_TRACE(std::string(t) + ": " + o->text());
        EXPECT_FALSE(o->text().empty());
        EXPECT_TRUE(RootBox(o).Inside(panel));
        // A plain text field reports its own shrink scale; a component such as a button is judged
        // by its "title" child. A component without a title text is checked for words and bounds
        // only.
        if (auto* tf = o->asTextField()) {
            EXPECT_GE(tf->shrinkScale(), 0.6f);
        } else if (auto* c = o->asCom()) {
            if (auto* title = c->GetChild("title"); title && title->asTextField()) {
                EXPECT_GE(title->asTextField()->shrinkScale(), 0.6f);
            }
        }
    }
    // Each pair is compared once, so four parts make six comparisons. Both must exist even when
    // hidden, but overlap counts only while both are visible.
    for (auto a = parts.begin(); a != parts.end(); ++a)
        for (auto b = a + 1; b != parts.end(); ++b) {
            GObject* oa = w->GetChildByPath(*a);
            GObject* ob = w->GetChildByPath(*b);
            ASSERT_TRUE(oa && ob) << *a << " " << *b;
            if (oa->visible() && ob->visible()) {
                EXPECT_FALSE(RootBox(oa).Meets(RootBox(ob))) << *a << " meets " << *b;
            }
        }
}

// Every language gets a fresh game, and the windows are opened directly instead of by taps. Each
// Show is followed by a run long enough for the layout to settle, because Check measures at that
// moment.
TEST(RewardShots, EveryWindowInEveryLanguage) {
    for (std::string_view code : kLanguageCodes) {
        const std::string lang(code);
        SCOPED_TRACE(lang);
        GameOptions o;
        o.lang = lang;
        // The demo advert always fills and loads in 0.2 seconds, well within the run below. The
        // later check that the video button is enabled depends on it.
        o.settings = {"ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.2"};
        GameHarness h(o);
        StartUp(h);
        LanguageState::Instance().SetLanguage(lang);
        h.Run(2.5);  // signed in, an advert loaded

        FreeCoinsWnd::Instance()->Show();
        h.Run(1.0);
        Check(FreeCoinsWnd::Instance()->Wnd(), "dipanel",
              {"dipanel.last", "dipanel.lookAdsBtn", "dipanel.coin"},
              {"dipanel.coin", "dipanel.last", "dipanel.lookAdsBtn"});
        // The ribbon is checked in a second call because its title is measured against the window,
        // not against "dipanel".
        Check(FreeCoinsWnd::Instance()->Wnd(), nullptr, {"dipanel.ribbon.title"},
              {"dipanel.ribbon", "CoinBtn"});
        EXPECT_TRUE(FreeCoinsWnd::Instance()->LookAdsBtn()->enabled()) << "a video is ready";
        Shot(h, lang, "freecoins");
        FreeCoinsWnd::Instance()->close(nullptr);
        h.Run(1.0);

        ZhuanPanWnd* z = ZhuanPanWnd::Instance();
        z->Show();
        h.Run(1.0);
        Check(z->Wnd(), nullptr, {"panel.ribbon.title", "panel.SpinBtn"},
              {"panel.ribbon", "panel.SpinBtn", "panel.pan"});
        // This pair is tested alone because the coin button is compared only with the ribbon here,
        // not with the disc or the spin button.
        EXPECT_FALSE(
            RootBox(z->Wnd()->GetChildByPath("panel.ribbon")).Meets(RootBox(z->Wnd()->GetChild("CoinBtn"))));
        Shot(h, lang, "wheel");
        // Prize 4 is shown without a spin, over the wheel that is still open. The prize closes
        // first and the wheel after it.
        RawardWnd::Instance()->Show(4);
        h.Run(1.0);
        Check(RawardWnd::Instance()->Wnd(), "dipanel",
              {"dipanel.okBtn", "dipanel.lookadsBtn", "dipanel.amount"},
              {"dipanel.okBtn", "dipanel.lookadsBtn", "dipanel.amount", "dipanel.icon"});
        Check(RawardWnd::Instance()->Wnd(), nullptr, {"dipanel.ribbon.title"}, {"dipanel.ribbon", "CoinBtn"});
        Shot(h, lang, "prize");
        RawardWnd::Instance()->close(nullptr);
        z->CloseWheel();
        h.Run(1.0);

        // A different class from the FreeCoinsWnd above, with its own child names; the qualifier
        // selects it.
        Moonpail::FreeCoinsWnd::Instance()->Show();
        h.Run(1.0);
        Check(Moonpail::FreeCoinsWnd::Instance()->Wnd(), "dipanel",
              {"dipanel._DescLab", "dipanel._FreeLab", "dipanel._LookAdsBtn"},
              {"dipanel._DescLab", "dipanel._FreeLab", "dipanel._LookAdsBtn"});
        Check(Moonpail::FreeCoinsWnd::Instance()->Wnd(), nullptr, {"dipanel.ribbon.title"},
              {"dipanel.ribbon", "CoinBtn"});
        Shot(h, lang, "freecoins2");
        Moonpail::FreeCoinsWnd::Instance()->close(nullptr);
        h.Run(1.0);

        Moonpail::FreeGiftWnd* g = Moonpail::FreeGiftWnd::Instance();
        g->Show();
        h.Run(2.6);
        // Before a choice all three gifts, "0" to "2", must stand clear of the ribbon and the
        // description.
        Check(g->Wnd(), nullptr, {"ribbon.title", "_DescLab"}, {"ribbon", "_DescLab", "0", "1", "2"});
        Shot(h, lang, "gift");
        // Opens the middle gift. The texts checked next belong to the opened state, so the run
        // must come first, and only gift "1" is compared with them.
        g->Pick(1);
        h.Run(3.0);
        Check(g->Wnd(), nullptr, {"_DescLab1", "_DescLab2", "_LookAdsBtn"},
              {"_DescLab1", "_DescLab2", "_LookAdsBtn", "1"});
        Shot(h, lang, "gift_open");
        g->close(nullptr);
        h.Run(2.0);

        PhbWnd::Open(PhbWnd::kBlocksTab);
        h.Run(1.0);
        PhbWnd* p = PhbWnd::Instance();
        // The row loop below would pass on an empty list, so rows are required first. This ASSERT
        // sits in the test body and ends the run for the remaining languages too.
        ASSERT_GT(p->List()->numChildren(), 0);
        Check(p->Wnd(), "dipanel", {"dipanel.tab0", "dipanel.tab1"},
              {"dipanel.tab0", "dipanel.tab1", "dipanel.list"});
        for (int i = 0; i < p->List()->numChildren(); ++i) {
            auto* row = p->List()->GetChildAt(i)->asCom();
            // Each row must lie wholly inside the list, so the rows have to fit without scrolling.
            EXPECT_TRUE(RootBox(row).Inside(RootBox(p->List())));
            EXPECT_FALSE(row->GetChild("name")->text().empty());
        }
        Check(p->Wnd(), nullptr, {"dipanel.title.title"}, {"dipanel.title", "dipanel._ExitBtn"});
        Shot(h, lang, "phb");
        // Signing out comes last because the row checks need a signed-in player. Reload brings the
        // open window to its signed-out state, where the message and the sign-in button must not
        // overlap.
        UserSDKMgr::Sdk()->SignOut();
        p->Reload();
        h.Run(0.5);
        Check(p->Wnd(), "dipanel", {"dipanel.state", "dipanel.signInBtn"},
              {"dipanel.state", "dipanel.signInBtn"});
        Shot(h, lang, "phb_signedout");
    }
}

}  // namespace
}  // namespace pebblix::test
