#include <gtest/gtest.h>

#include <string>

#include "data/MyData.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/GameOverWnd.h"
#include "meta/DepositWnd.h"
#include "meta/MainWnd.h"
#include "meta/UnlockWnd.h"
#include "playthrough/Player.h"
#include "toolkit/GProgressBar.h"

namespace pebblix {
namespace {

using namespace play;
using toolkit::GObject;

TEST(Playthrough, FirstLaunchThroughThreeLevelsAndRestart) {
    Player p(Phone({}));
    p.h.Run(3.0);  // splash, then the main window, which starts level 1 with the tutorial
    ASSERT_TRUE(MainWnd::Exist());
    ASSERT_NE(p.wnd(), nullptr);
    ASSERT_TRUE(p.logic().isGuide);
    EXPECT_EQ(MyData::CoinNum(), kStartCoins);
    GObject* skip = p.wnd()->Wnd()->GetChild("SKIPBtn");
    ASSERT_NE(skip, nullptr);
    p.TapObject(skip);
    p.h.Run(1.5);
    ASSERT_FALSE(p.logic().isGuide);

    int expectedCoins = kStartCoins;
    int stars[4] = {};
    for (int lv = 1; lv <= 3; ++lv) {
        SCOPED_TRACE("level " + std::to_string(lv));
        ASSERT_EQ(p.logic().Lv(), lv);
        ASSERT_EQ(ImgMgr::CurLv(), lv);
        ASSERT_TRUE(p.WinBoard());
        stars[lv] = MyData::GetStar(lv);
        EXPECT_GE(stars[lv], 0);
        EXPECT_LE(stars[lv], 3);
        EXPECT_EQ(GameOverWnd::Instance()->CoinNum(), GameOverWnd::Reward(stars[lv]));
        expectedCoins += GameOverWnd::Reward(stars[lv]);
        GObject* next = p.ResultChild("dipanel.NextBtn");
        ASSERT_NE(next, nullptr);
        p.TapObject(next);
        p.h.Run(4.0);  // coins fly and are paid, then the next level comes
        EXPECT_FALSE(GameOverWnd::Exist());
        EXPECT_FALSE(UnlockWnd::Exist()) << "nine stars unlock no theme";
        EXPECT_EQ(MyData::CoinNum(), expectedCoins);
        EXPECT_EQ(ImgMgr::CurLv(), lv + 1);
    }
    EXPECT_FALSE(p.wnd()->BoxComs().empty()) << "level 4 is on the board";
    EXPECT_EQ(p.timeTips, 1) << "level 3, the first with a clock, explains it once";

    p.h.Restart();
    p.h.Run(3.0);
    ASSERT_TRUE(MainWnd::Exist());
    EXPECT_EQ(MyData::CoinNum(), expectedCoins);
    for (int lv = 1; lv <= 3; ++lv) EXPECT_EQ(MyData::GetStar(lv), stars[lv]) << "level " << lv;
    EXPECT_GE(ImgMgr::MaxLv(), 4);
}

// A win whose star total reaches 30 unlocks the theme of slot 4 (set 34); the result announces it
// before the game goes on.
TEST(Playthrough, WinCrossingThirtyStarsAnnouncesTheTheme) {
    ASSERT_EQ(ImgMgr::Lvs[4], 30);
    ASSERT_EQ(ImgMgr::Sort[4], 34);
    Player p(Phone({"dev.level=11"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    ASSERT_EQ(p.logic().Lv(), 11);
    // Ten earlier levels: 29 stars, so any win with a star crosses 30.
    for (int lv = 1; lv <= 9; ++lv) MyData::OverGame(3, lv);
    MyData::OverGame(2, 10);
    ASSERT_EQ(MyData::GetSumStar(), 29);

    ASSERT_TRUE(p.WinBoard());
    const int won = MyData::GetStar(11);
    if (won < 1) GTEST_SKIP() << "the level was won without a star";
    EXPECT_FALSE(UnlockWnd::Exist()) << "announced only as the result is left";
    const int before = MyData::CoinNum();
    GObject* next = p.ResultChild("dipanel.NextBtn");
    ASSERT_NE(next, nullptr);
    p.TapObject(next);
    p.h.Run(3.0);
    ASSERT_TRUE(UnlockWnd::Exist());
    EXPECT_TRUE(GameOverWnd::Exist()) << "the result waits under the announcement";
    EXPECT_EQ(ImgMgr::CurLv(), 11) << "the next level waits";
    EXPECT_EQ(MyData::CoinNum(), before + GameOverWnd::Reward(won));
    GObject* icon = UnlockWnd::Instance()->Wnd()->GetChildByPath("dipanel.icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon(), "ui://Game/t_34");

    GObject* ok = UnlockWnd::Instance()->Wnd()->GetChildByPath("dipanel.okBtn");
    ASSERT_NE(ok, nullptr);
    p.TapObject(ok);
    p.h.Run(3.0);
    EXPECT_FALSE(UnlockWnd::Exist());
    EXPECT_FALSE(GameOverWnd::Exist());
    EXPECT_EQ(ImgMgr::CurLv(), 12);
}

// Replaying a level for the stars it already had adds nothing to the total: no announcement.
TEST(Playthrough, ReplayWithoutNewStarsAnnouncesNothing) {
    Player p(Phone({"dev.level=1"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    // Level 1 already has its best, and the player has gone past it with 30 stars in all.
    ImgMgr::SetMaxLv(12);
    for (int lv = 1; lv <= 10; ++lv) MyData::OverGame(3, lv);
    ASSERT_EQ(MyData::GetSumStar(), 30);
    ASSERT_TRUE(p.WinBoard());
    GObject* next = p.ResultChild("dipanel.NextBtn");
    ASSERT_NE(next, nullptr);
    p.TapObject(next);
    p.h.Run(3.0);
    EXPECT_FALSE(UnlockWnd::Exist());
    EXPECT_FALSE(GameOverWnd::Exist());
    EXPECT_EQ(ImgMgr::CurLv(), 2);
}

// A new player from a fresh data directory, with the demo adverts: plays on from the first level
// until the piggy bank is full, meeting the clock, bomb and hammer tips on the way, then opens the
// bank from the result window, watches its three videos and claims the 600 coins.
TEST(Playthrough, FreshPlayerMeetsTheTipsAndClaimsThePiggyBank) {
    Player p(Phone({"ads.demoAlwaysFill=true", "ads.demoVideoSeconds=1", "ads.demoInterstitialSeconds=1",
                    "ads.demoLoadSeconds=0.2"},
                   true));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    GObject* skip = p.wnd()->Wnd()->GetChild("SKIPBtn");
    ASSERT_NE(skip, nullptr);
    p.TapObject(skip);
    p.h.Run(1.5);
    ASSERT_FALSE(p.logic().isGuide);

    bool full = false;
    for (int lv = 1; lv <= 40; ++lv) {
        SCOPED_TRACE("level " + std::to_string(lv));
        ASSERT_EQ(p.logic().Lv(), lv);
        ASSERT_TRUE(p.WinBoard());
        if (MyData::CurBox() >= MyData::GoldenPigBoxMax2 && lv >= 25) {
            full = true;
            break;
        }
        GObject* next = p.ResultChild("dipanel.NextBtn");
        ASSERT_NE(next, nullptr);
        p.TapObject(next);
        p.h.Run(2.5);
        if (UnlockWnd::Exist()) {
            p.TapObject(UnlockWnd::Instance()->Wnd()->GetChildByPath("dipanel.okBtn"));
            p.h.Run(1.0);
        }
        p.SitOutAd();  // the interstitial from level 6 on
        p.h.Run(1.5);
    }
    ASSERT_TRUE(full) << "the piggy bank filled";
    EXPECT_EQ(p.timeTips, 1);
    EXPECT_EQ(p.bombTips, 1) << "level 16 has the first bombs";
    EXPECT_EQ(p.hammerTips, 1) << "level 25 has the first hammer";

    // The result's piggy button shows the full bank and opens it.
    p.h.Run(2.0);
    GObject* box = p.ResultChild("boxBtn");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), std::to_string(MyData::GoldenPigMax2));
    p.TapObject(box);
    p.h.Run(1.0);
    ASSERT_TRUE(DepositWnd::Exist());
    GObject* btn = DepositWnd::Instance()->Wnd()->GetChildByPath("dipanel.lookAdsBtn");
    ASSERT_NE(btn, nullptr);
    for (int video = 0; video < 3; ++video) {
        SCOPED_TRACE("video " + std::to_string(video));
        p.h.Run(1.0);  // the next video loads
        p.TapObject(btn);
        p.h.Run(0.5);
        ASSERT_TRUE(p.AdOnScreen());
        p.SitOutAd();
        p.h.Run(0.5);
    }
    EXPECT_EQ(MyData::LookAdsNum_, 3);
    const int before = MyData::CoinNum();
    p.TapObject(btn);
    p.h.Run(2.0);
    EXPECT_EQ(MyData::CoinNum(), before + MyData::GoldenPigMax2);
    EXPECT_EQ(MyData::CurBox(), 0);
}

// A replay that raises a level's stars across a theme's threshold fills the star bar and announces
// the theme, like a first win would.
TEST(Playthrough, ReplayThatCrossesAThresholdAnnouncesTheTheme) {
    Player p(Phone({"dev.level=1"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    ImgMgr::SetMaxLv(12);
    MyData::OverGame(0, 1);  // played before, without a star
    for (int lv = 2; lv <= 10; ++lv) MyData::OverGame(3, lv);
    MyData::OverGame(2, 11);
    ASSERT_EQ(MyData::GetSumStar(), 29);
    ASSERT_TRUE(p.WinBoard());
    if (MyData::GetStar(1) < 1) GTEST_SKIP() << "the level was won without a star";
    GObject* bar = p.ResultChild("dipanel.bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->asProgress(), nullptr);
    EXPECT_EQ(bar->asProgress()->max(), 30) << "the goal this win played toward";
    EXPECT_EQ(bar->asProgress()->value(), 30) << "reached: a full bar";
    GObject* next = p.ResultChild("dipanel.NextBtn");
    ASSERT_NE(next, nullptr);
    p.TapObject(next);
    p.h.Run(3.0);
    ASSERT_TRUE(UnlockWnd::Exist());
    GObject* icon = UnlockWnd::Instance()->Wnd()->GetChildByPath("dipanel.icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon(), "ui://Game/t_34");
}

}  // namespace
}  // namespace pebblix
