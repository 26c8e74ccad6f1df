#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "blocks/BlockPlay.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsStarScore.h"
#include "blocks/ElsWnds.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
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

// Coins the block game's star bar pays for `points` scored since it was last reset.
int StarBarCoins(int points) {
    int coins = 0;
    for (size_t lv = 0; points > ElsStarScore::Scores_[lv]; lv = (lv + 1) % 3) {
        points -= ElsStarScore::Scores_[lv];
        coins += ElsStarScore::Rewards_[lv];
    }
    return coins;
}

// The block game's leg: a player who has won the first 19 levels finds the block game on the main
// window, learns it, plays a game to its end and goes home; the coins and the best outlive a restart.
TEST(Playthrough, BlockGameFromTheGateToGameOverAndRestart) {
    Player p(Phone({}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    p.TapObject(p.wnd()->Wnd()->GetChild("SKIPBtn"));
    p.h.Run(1.5);
    ASSERT_TRUE(p.WinBoard());
    const int won = MyData::GetStar(1);
    p.TapObject(p.ResultChild("dipanel.NextBtn"));
    p.h.Run(4.0);
    ASSERT_EQ(ImgMgr::CurLv(), 2);
    // Levels 2 to 19 as if won with two stars each, recorded the way a win records them.
    for (int lv = 2; lv <= 19; ++lv) MyData::OverGame(2, lv);
    ImgMgr::SetCurLv(20);
    ASSERT_EQ(ImgMgr::MaxLv(), 20);
    PrefsCacheMgr::inst()->Flush();
    int coins = MyData::CoinNum();
    ASSERT_EQ(coins, kStartCoins + GameOverWnd::Reward(won));

    // The next launch opens on the main window, which now offers the block game.
    p.h.Restart();
    p.h.Run(3.0);
    ASSERT_TRUE(MainWnd::Exist());
    ASSERT_TRUE(MainWnd::Instance()->Visible());
    GObject* entry = MainWnd::Instance()->Wnd()->GetChildByPath("root._NewGameBtn");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->visible());
    p.TapObject(entry);
    p.h.Run(0.8);
    ASSERT_TRUE(NewGameWnd::Exist());
    p.TapObject(NewGameWnd::Instance()->Wnd()->GetChildByPath("dipanel.bigBtn1"));
    p.h.Run(1.0);
    test::BlockPlay b(p.h);
    ASSERT_TRUE(b.wnd() && b.wnd()->Exist());
    EXPECT_FALSE(MainWnd::Instance()->Visible());

    // The tutorial's three staged boards, then its storage lesson ended by a drop.
    ASSERT_TRUE(Els1010::inst->Guide()->OnGuide());
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{4, 6}, std::pair{4, 4}}) {
        b.DropOn(1, x, y);
        p.h.Run(2.5);
    }
    ASSERT_TRUE(b.PlayOneMove());
    p.h.Run(1.5);
    ASSERT_FALSE(Els1010::inst->Guide()->OnGuide());
    EXPECT_EQ(MyData::CoinNum(), coins) << "the tutorial costs nothing";
    const int tutorialScore = Els1010::inst->Params()->score;

    // A game to its end: until nothing fits and no coins are left for the storage slot.
    int parked = 0, moves = 0;
    while (moves < 400 && !b.wnd()->IsGameOver() && b.PlayOneMove(&parked)) ++moves;
    ASSERT_LT(moves, 400);
    const int score = Els1010::inst->Params()->score;
    EXPECT_GT(score, tutorialScore);
    auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
    ASSERT_NE(outcome, nullptr);
    // The first game's score is its best: the continue offer (which the player lets run out), the
    // new-best banner, then the result.
    for (int i = 0; i < 60 * 30 && !ElsGameOverWnd::Exist(); ++i) p.h.Frames(1);
    ASSERT_TRUE(ElsGameOverWnd::Exist());
    p.h.Run(6.0);
    toolkit::GComponent* over = ElsGameOverWnd::Instance()->Wnd();
    EXPECT_EQ(over->GetChildByPath("dipanel.score")->text(), std::to_string(score));
    EXPECT_EQ(over->GetChildByPath("dipanel.bestScore")->text(), std::to_string(score));
    coins += StarBarCoins(score - tutorialScore) - parked * ElsParams::PushDCoin_;
    EXPECT_EQ(MyData::CoinNum(), coins) << parked << " pieces parked";
    p.TapObject(over->GetChildByPath("dipanel.homeBtn"));
    p.h.Run(1.5);
    EXPECT_FALSE(ElsGameOverWnd::Exist());
    EXPECT_TRUE(MainWnd::Instance()->Visible());

    // After a restart: the same coins, the best on the entry window, a fresh game and no tutorial.
    p.h.Restart();
    p.h.Run(3.0);
    ASSERT_TRUE(MainWnd::Exist());
    EXPECT_EQ(MyData::CoinNum(), coins);
    p.TapObject(MainWnd::Instance()->Wnd()->GetChildByPath("root._NewGameBtn"));
    p.h.Run(0.8);
    ASSERT_TRUE(NewGameWnd::Exist());
    toolkit::GComponent* entryWnd = NewGameWnd::Instance()->Wnd();
    EXPECT_EQ(entryWnd->GetChildByPath("dipanel.bigBtn1.best")->text(), std::to_string(score));
    EXPECT_EQ(entryWnd->GetChildByPath("dipanel.bigBtn1.score")->text(), "0");
    p.TapObject(entryWnd->GetChildByPath("dipanel.bigBtn1"));
    p.h.Run(1.0);
    test::BlockPlay again(p.h);
    ASSERT_TRUE(again.wnd() && again.wnd()->Exist());
    EXPECT_FALSE(Els1010::inst->Guide()->OnGuide());
    EXPECT_EQ(again.Filled(), 0);
    EXPECT_EQ(Els1010::inst->Params()->MaxScore(), score);
}

}  // namespace
}  // namespace pebblix
