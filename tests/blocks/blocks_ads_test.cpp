// The block game's offers with the real ad layer and its demo networks: the rewarded interstitial at
// the end of the continue count, the game-over gift and the protection video, each watched to the end
// or closed early, by taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/BlockPlay.h"
#include "data/MyData.h"
#include "platform/AdsCtrl.h"
#include "platform/VexUtilsAds.h"
#include "ui/AdOverlay.h"

namespace pebblix {
namespace {

using test::Code;
using test::kStuck;
using toolkit::GObject;

GameOptions WithAds() {
    GameOptions o = test::Sized();
    o.settings = {"ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.5", "ads.demoVideoSeconds=3",
                  "ads.demoVideoCloseAfterSeconds=0", "ads.demoInterstitialSeconds=2"};
    return o;
}

// In the block game on a stuck board with 3 coins, until the chain's first offer is up.
struct AdHub : test::Hub {
    AdHub(int score, int best) : test::Hub(WithAds(), score, best) {
        p.Lay(kStuck, {Code(13, 0), Code(13, 1), Code(5, 2), 0});
        MyData::SetCoinNum(3);
        Enter();
        p.h.Run(7.0);  // a second, the grey-out, the notice
    }
    AdOverlay* overlay() { return VexUtilsAds::inst() ? VexUtilsAds::inst()->overlay() : nullptr; }
    bool AdOnScreen() { return overlay() && overlay()->fullVisible(); }
    // Lets the continue offer count down until a full-screen ad comes up; false if none does.
    bool RunOutTheCount() {
        ElsOutcome* out = outcome();
        for (int i = 0; i < 60 * 12 && out->Continue.Exist() && !AdOnScreen(); ++i) p.h.Frames(1);
        return AdOnScreen();
    }
    GObject* Over(const char* path) {
        return ElsGameOverWnd::Exist() ? ElsGameOverWnd::Instance()->Wnd()->GetChildByPath(path) : nullptr;
    }
};

TEST(BlockAds, TheRewardedInterstitialAtTheEndOfTheCountRescuesWhenWatched) {
    AdHub hub(600, 1000);
    ElsOutcome* out = hub.outcome();
    ASSERT_TRUE(out && out->Continue.Exist());
    // A video is ready: the offer is the video, not the coins.
    EXPECT_TRUE(hub.In(out->Continue, "_BtmPanel._AdsBtn")->visible());
    EXPECT_FALSE(hub.In(out->Continue, "_BtmPanel._ContinueBtn")->visible());
    ASSERT_TRUE(Msg::HasIntersVideo());
    const int videos = AdsCtrl::OnlineShowVideoNum_;
    EXPECT_GT(out->Continue.SumTime(), 5000);
    // The count runs out: the rewarded interstitial plays and the offer waits for its end.
    ASSERT_TRUE(hub.RunOutTheCount());
    EXPECT_LT(out->Continue.SumTime(), 0);
    EXPECT_EQ(out->Continue.MsTime(), 0);
    EXPECT_TRUE(out->Continue.Exist());
    EXPECT_TRUE(out->Continue.isOver);
    EXPECT_FALSE(ElsGameOverWnd::Exist());
    hub.p.h.Run(3.5);
    EXPECT_FALSE(hub.AdOnScreen());
    EXPECT_FALSE(out->Continue.Exist());
    EXPECT_FALSE(ElsGameOverWnd::Exist());
    EXPECT_EQ(AdsCtrl::OnlineShowVideoNum_, videos + 1);
    // The rescue: three single squares, and the game goes on.
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(Els1010::inst->Ctrl()->Group(slot), nullptr);
        EXPECT_EQ(Els1010::inst->Ctrl()->Group(slot)->Kind(), 0);
    }
    EXPECT_FALSE(hub.p.wnd()->IsGameOver());
    EXPECT_EQ(MyData::CoinNum(), 3);
    hub.p.DropOn(2, 2, 2);  // the free diagonal: a row and a column clear
    EXPECT_EQ(Els1010::inst->Params()->score, 600 + 1 + 30);
}

TEST(BlockAds, AnInterstitialClosedEarlyEndsTheGameAndTheGiftPaysOnlyWhenWatched) {
    AdHub hub(600, 1000);
    ElsOutcome* out = hub.outcome();
    ASSERT_TRUE(out && out->Continue.Exist());
    ASSERT_TRUE(hub.RunOutTheCount());
    hub.p.TapOn(hub.overlay()->closeBtn());
    hub.p.h.Run(1.0);
    EXPECT_FALSE(hub.AdOnScreen());
    EXPECT_FALSE(out->Continue.Exist());
    ASSERT_TRUE(ElsGameOverWnd::Exist()) << "no rescue; not the best, so game over at once";
    hub.p.h.Run(3.0);
    EXPECT_EQ(hub.Over("dipanel.score")->text(), "600");

    // The gift: a video ready, so it is offered; a video closed early pays nothing and keeps the window.
    GObject* gift = hub.Over("dipanel.libaoBtn");
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(gift->visible());
    EXPECT_EQ(gift->asCom()->GetChild("iconNum")->text(), "100");
    hub.p.TapOn(gift);
    hub.p.h.Run(0.5);
    ASSERT_TRUE(hub.AdOnScreen());
    hub.p.TapOn(hub.overlay()->closeBtn());
    hub.p.h.Run(3.0);
    EXPECT_FALSE(hub.AdOnScreen());
    EXPECT_TRUE(ElsGameOverWnd::Exist());
    EXPECT_EQ(MyData::CoinNum(), 3);

    // Watched to the end: the coins fly and are paid once, then a fresh game after the interstitial.
    hub.p.h.Run(1.0);  // the other video slot has loaded
    hub.p.TapOn(hub.Over("dipanel.libaoBtn"));
    hub.p.h.Run(1.0);
    ASSERT_TRUE(hub.AdOnScreen());
    EXPECT_EQ(MyData::CoinNum(), 3) << "nothing before the end";
    hub.p.h.Run(8.0);  // the video, the flight, the interstitial
    EXPECT_EQ(MyData::CoinNum(), 3 + ElsGameOverWnd::kGiftCoins);
    EXPECT_FALSE(ElsGameOverWnd::Exist());
    hub.p.h.Run(3.0);
    EXPECT_FALSE(hub.AdOnScreen());
    EXPECT_EQ(MyData::CoinNum(), 3 + ElsGameOverWnd::kGiftCoins) << "paid once";
    EXPECT_EQ(Els1010::inst->Params()->score, 0);
    EXPECT_EQ(Els1010::inst->Params()->MaxScore(), 1000);
    ASSERT_TRUE(hub.p.wnd()->Exist());
    EXPECT_EQ(hub.p.Filled(), 0);
    EXPECT_FALSE(hub.p.wnd()->IsGameOver());
}

TEST(BlockAds, AWatchedProtectionVideoKeepsTheScoreForNothing) {
    AdHub hub(499, 1000);
    ElsOutcome* out = hub.outcome();
    ASSERT_TRUE(out && out->Protection.Exist());
    GObject* video = hub.In(out->Protection, "_BtmPanel._WatchAdsBtn");
    EXPECT_TRUE(video->visible());
    EXPECT_FALSE(hub.In(out->Protection, "_BtmPanel._UseCoinBtn")->visible());
    hub.p.TapOn(video);
    hub.p.h.Run(1.0);
    ASSERT_TRUE(hub.AdOnScreen());
    EXPECT_TRUE(out->Protection.Exist()) << "kept until the end";
    hub.p.h.Run(4.0);
    EXPECT_FALSE(out->Protection.Exist());
    EXPECT_FALSE(ElsGameOverWnd::Exist());
    EXPECT_EQ(MyData::CoinNum(), 3);
    EXPECT_EQ(Els1010::inst->Params()->score, 499);
    EXPECT_EQ(hub.p.Filled(), 0);
    EXPECT_FALSE(Els1010::inst->IsContinued()) << "the continue is still to come in this game";
}

}  // namespace
}  // namespace pebblix
