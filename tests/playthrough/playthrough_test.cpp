#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/MyData.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/board/LLLBox.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/TimeTipWnd.h"
#include "meta/MainWnd.h"
#include "meta/UnlockWnd.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GLoader.h"

namespace pebblix {
namespace {

using test::GameHarness;
using toolkit::GButton;
using toolkit::GObject;

constexpr int kStartCoins = 100;

GameOptions Phone(std::vector<std::string> settings) {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    o.settings = std::move(settings);
    o.settings.push_back("ads.demoEnabled=false");
    return o;
}

struct Player {
    explicit Player(GameOptions o) : h(std::move(o)) {}
    LLLookWnd* wnd() { return LLLookViewHost::inst() ? LLLookViewHost::inst()->Wnd() : nullptr; }
    LLLookLogic& logic() { return LLLookViewHost::inst()->Ctrl()->Logic_; }

    void TapObject(const GObject* b) {
        const engine::Vec2 p = b->LocalToRoot({b->width() * 0.5f, b->height() * 0.5f});
        h.Tap(p.x, p.y);
    }
    GObject* ResultChild(const char* path) {
        if (!GameOverWnd::Exist() || !GameOverWnd::Instance()->Wnd()) return nullptr;
        return GameOverWnd::Instance()->Wnd()->GetChildByPath(path);
    }

    // Links pairs found by the board's own search until the board is empty, then waits for the
    // result; false when the board stops offering pairs or no result comes.
    bool WinBoard() {
        for (int guard = 0; guard < 300 && !logic().Box_.empty(); ++guard) {
            // The time tip of level 3 covers the board until it is acknowledged.
            if (TimeTipWnd::Exist()) {
                GObject* ok = TimeTipWnd::Instance()->Wnd()->GetChildByPath("dipanel.okBtn");
                if (!ok) return false;
                TapObject(ok);
                h.Run(0.6);
                continue;
            }
            std::vector<Point> points;
            if (!logic().DrawLine(points) || points.size() < 2) {
                h.Run(0.5);  // a reshuffle may be under way
                continue;
            }
            GButton* a = wnd()->FindBox(points.front().X, points.front().Y);
            GButton* b = wnd()->FindBox(points.back().X, points.back().Y);
            if (!a || !b) return false;
            TapObject(a);
            TapObject(b);
            h.Run(1.4);
        }
        if (!logic().Box_.empty()) return false;
        for (int i = 0; i < 40 && !GameOverWnd::Exist(); ++i) h.Run(0.25);
        if (!GameOverWnd::Exist()) return false;
        h.Run(4.0);  // stars, reward bar and buttons appear
        return GameOverWnd::Instance()->IsWin();
    }

    GameHarness h;
};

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

}  // namespace
}  // namespace pebblix
