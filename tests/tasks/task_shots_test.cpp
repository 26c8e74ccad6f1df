// The task window and the achievements page in every language: the texts fit their fields, nothing
// overlaps the buttons and the panel stays clear of the bottom banner. English, Arabic and Chinese are
// written to <temp>/pebblix_tasks_<lang>_<page>.png for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "data/Localization.h"
#include "data/MyData.h"
#include "data/TaskMgr.h"
#include "meta/TaskWnd.h"
#include "meta/TipWnd.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GTextField.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

using toolkit::GObject;

// The part of the name before its first underscore picks the language: "Arabic_daily" gives
// "Arabic" and is saved as pebblix_tasks_Arabic_daily.png, while a name with any other language
// returns before anything is written.
void Shot(GameHarness& h, const std::string& name) {
    const std::string lang = name.substr(0, name.find('_'));
    if (lang != "English" && lang != "Arabic" && lang != "ChineseSimplified") return;
    const auto path = (std::filesystem::temp_directory_path() / ("pebblix_tasks_" + name + ".png")).string();
    ASSERT_TRUE(h.app().renderer().SavePng(path));
    std::cout << "shot: " << path << "\n";
}

// Every rendered row: its texts inside it, readable and clear of the buttons and the coin label.
void CheckRows(toolkit::GList* list, const char* lang, std::initializer_list<const char*> texts,
               std::initializer_list<const char*> others) {
    // A failed ASSERT leaves this helper only. The calling test goes on with its next page, so one
    // broken page does not hide the results of the others.
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->numChildren(), 0);
    for (int i = 0; i < list->numChildren(); ++i) {
        auto* row = list->GetChildAt(i)->asCom();
        ASSERT_NE(row, nullptr);
        const Box rowBox = RootBox(row);
        for (const char* t : texts) {
            GObject* o = row->GetChild(t);
            ASSERT_NE(o, nullptr) << t;
            SCOPED_TRACE(std::string(lang) + " row " + std::to_string(i) + " " + t + ": " + o->text());
            EXPECT_FALSE(o->text().empty());
            EXPECT_TRUE(RootBox(o).Inside(rowBox));
            if (auto* tf = o->asTextField()) {
                // The toolkit may shrink a text to fit its field, so fitting alone proves little.
                // Below 0.6 of its size it counts as unreadable.
                EXPECT_GE(tf->shrinkScale(), 0.6f);
            }
            // A row may lack one of these or hide it, and then there is nothing to overlap. A name
            // in `texts` that is missing is a failure instead.
            for (const char* other : others)
                if (GObject* b = row->GetChild(other); b && b->visible()) {
                    EXPECT_FALSE(RootBox(o).Meets(RootBox(b))) << other;
                }
        }
    }
}

// Checked in all ten languages; pictures of three.
TEST(TaskShots, TaskWindowAndAchievementsInEveryLanguage) {
    for (std::string_view code : kLanguageCodes) {
        // The codes are string views, which need not end in a null character. This copy does, and
        // it must outlive `lang`, which points into it.
        const std::string langName(code);
        const char* lang = langName.c_str();
        SCOPED_TRACE(lang);
        GameOptions o;
        o.lang = lang;
        o.settings = {"ads.demoEnabled=false"};
        GameHarness h(o);
        StartUp(h);
        LanguageState::Instance().SetLanguage(lang);
        // Some of everything: finished, half done, untouched.
        TaskMgr::CompleteTool(TaskType::USE_TIP);
        // Each CompleteTool call counts one use, so two calls leave the "use 5 bombs" tier at 2 of
        // 5, a row with partial progress.
        TaskMgr::CompleteTool(TaskType::USE_BOM);
        TaskMgr::CompleteTool(TaskType::USE_BOM);
        TaskMgr::CompleteLookAds();
        TaskMgr::CompleteLv(12);
        TaskMgr::Complete(TaskType::USE_COIN, 600);
        TaskMgr::Complete(TaskType::CONTINUE, 6);
        MyData::SetCoin(500);
        h.Run(0.1);

        TaskWnd* w = TaskWnd::Instance();
        ASSERT_TRUE(w && w->Wnd());
        w->ShowPage(TaskWnd::kDailyPage);
        // The page gets a second of frames before its boxes are read, so they are not measured in
        // the middle of the switch.
        h.Run(1.0);
        const Box panel = RootBox(w->Wnd()->GetChild("dipanel"));
        // y grows downwards. The lowest 96 of the 1136 design units belong to the banner, so the
        // panel may reach down to y = 1040 at most.
        EXPECT_LE(panel.y1, 1136 - 96) << "clear of the bottom banner";
        EXPECT_FALSE(
            RootBox(w->Wnd()->GetChildByPath("dipanel.title")).Meets(RootBox(w->Wnd()->GetChild("CoinBtn"))))
            << "the title ribbon clear of the coins";
        for (const char* tab : {"dipanel.tab0", "dipanel.tab1", "dipanel.tab2"}) {
            auto* t = w->Wnd()->GetChildByPath((std::string(tab) + ".title").c_str());
            ASSERT_NE(t, nullptr);
            EXPECT_FALSE(t->text().empty());
            if (auto* tf = t->asTextField()) {
                EXPECT_GE(tf->shrinkScale(), 0.6f) << tab;
            }
        }
        CheckRows(w->List(), lang, {"title", "desc"}, {"StartBtn", "ClaimBtn", "coinLab", "coin"});
        Shot(h, std::string(lang) + "_daily");

        w->ShowPage(TaskWnd::kAchievementPage);
        h.Run(1.0);
        CheckRows(w->List(), lang, {"title", "desc"}, {"StartBtn", "ClaimBtn", "coinLab", "coin"});
        Shot(h, std::string(lang) + "_tiers");

        w->ShowPage(TaskWnd::kTrophyPage);
        h.Run(1.0);
        // This page has a list of its own, reached through Chengjiu() and not through w->List().
        // Its rows are checked by title alone, against the three s-off children.
        CheckRows(w->Chengjiu().List(), lang, {"title"}, {"s1off", "s2off", "s3off"});
        Shot(h, std::string(lang) + "_trophies");

        TipWnd::inst()->ShowTip(2, TaskType::USE_BOM);
        // The toast is measured 0.6 seconds after it is asked for. By then its top edge must not
        // be above the screen, which is y = 0.
        h.Run(0.6);
        GObject* tips = TipWnd::inst()->com();
        EXPECT_GE(RootBox(tips).y0, 0) << "the banner is on screen";
        if (auto* tf = tips->asCom()->GetChild("title")->asTextField()) {
            EXPECT_GE(tf->shrinkScale(), 0.6f);
        }
        Shot(h, std::string(lang) + "_toast");
    }
}

}  // namespace
}  // namespace pebblix::test
