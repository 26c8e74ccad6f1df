// Every grant is on disk, whole, the moment it is made: what a kill right after it would leave.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "data/MyData.h"
#include "engine/store.h"
#include "harness/GameHarness.h"
#include "link/LLLookViewHost.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/LevelOutcome.h"
#include "meta/DepositWnd.h"
#include "meta/ShopWnd.h"
#include "toolkit/GComponent.h"
#include "ui/UIUtils.h"
#include "ui/UiTestUtil.h"

namespace pebblix {
namespace {

using test::GameHarness;

// Adjacent raw strings join into one settings line. An offer number given to Buy is not a position
// in this list: offer 1 adds props as well as coins, while position 1 here is a coin product.
const char* kProducts =
    R"(store.products=[{"id":"coins_s","price":"$0.99"},{"id":"coins_m","price":"$1.99"},)"
    R"({"id":"coins_l","price":"$4.99"},{"id":"coins_xl","price":"$9.99"},{"id":"no_ads","price":"$2.99"},)"
    R"({"id":"bundle_1","price":"$5.99"},{"id":"bundle_2","price":"$14.99"}])";

// Every rewarded video is ready and watched to the end.
class Videos : public MessagerBase {
  public:
    Videos() {
        Bind(MsgID::HasVideo, [](IMsg*) { return MsgRstBool::Get(true); });
        // The video is counted before the callback runs, so a reward paid inside the callback
        // already sees it in the count. The callback fires within the message itself, with no
        // frames in between.
        Bind(MsgID::ShowVideo, [](IMsg* m) {
            if (auto* cb = dynamic_cast<MsgCallBackBool*>(m); cb && cb->Cb_) {
                MyData::SetLookAdsNum();
                cb->Cb_(true);
            }
            return MsgRstInt::One();
        });
    }
};

// What a restart would find: the file as another connection reads it now.
struct Disk {
    // Both Peek and the expected values fill these by position. As all are ints, a changed order
    // would compile and compare the wrong numbers.
    int coins, bombs, reshuffles, hints, tiles, box;
};
// Opens its own store on the file while the game runs, so values the game still holds in memory do
// not show. A coin default of -1 tells a missing balance from a real one.
Disk Peek(GameHarness& h) {
    engine::KeyValueStore s((std::filesystem::path(h.dataDir()) / "prefs.db").string());
    // With the game's defaults: a prop never changed is not stored.
    return {s.GetInt("MyDataCoinNum", -1), s.GetInt("Bom_Num", 1), s.GetInt("Refash_Num", 1),
            s.GetInt("Tip_Num", 1),        s.GetInt("Img_Num", 1), s.GetInt("_CurBox", 0)};
}

// A failed ASSERT here leaves only this helper; the calling case still goes on to read the disk.
void Buy(GameHarness& h, size_t offer) {
    UIUtils::ShowShop();
    h.Run(0.6);
    ASSERT_TRUE(ShopWnd::Exist());
    ShopWnd::Instance()->OnBuy(offer);
    h.Run(0.6);
    ASSERT_TRUE(TestStoreWnd::Exist());
    test::TapObject(h, TestStoreWnd::Instance()->BuyBtn());
    h.Run(0.3);  // the store's answer; the coin flight is still under way
}

TEST(Grants, AreOnDiskWholeTheMomentTheyAreMade) {
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        std::function<void(GameHarness&)> grant;
        Disk expected;  // from 100 coins, one of each prop, an empty piggy bank
    };
    // Each expected value is the start plus the grant. The bundle adds 3500 coins, 12 bombs, 8
    // reshuffles, 16 hints and 4 tiles: 100 + 3500 = 3600, 1 + 12 = 13, and so on.
    const std::vector<Case> cases = {
        {"coin pack", {}, [](GameHarness& h) { Buy(h, 3); }, {510, 1, 1, 1, 1, 0}},
        {"bundle", {}, [](GameHarness& h) { Buy(h, 1); }, {3600, 13, 9, 17, 5, 0}},
        {"free video in the shop",
         {},
         [](GameHarness& h) {
             UIUtils::ShowShop();
             h.Run(0.6);
             Videos v;
             ShopWnd::Instance()->OnFree();
             h.Run(0.3);
         },
         {200, 1, 1, 1, 1, 0}},
        {"piggy bank",
         {},
         [](GameHarness& h) {
             Videos v;
             // The bank starts full and three videos are counted by hand; the tap below adds a
             // fourth through the ShowVideo handler. The payout must bring 600 coins and empty the
             // bank in the same save, hence 700 and 0.
             MyData::SetCurBox(MyData::GoldenPigBoxMax2);
             for (int i = 0; i < 3; ++i) MyData::SetLookAdsNum();
             DepositWnd::Instance()->Show();
             h.Run(0.6);
             test::TapObject(h, DepositWnd::Instance()->LookAdsBtn());
             h.Run(0.1);
         },
         {700, 1, 1, 1, 1, 0}},
        {"level reward",
         {"dev.level=5"},
         [](GameHarness& h) {
             // Install below dereferences the controller, so the case stops here if the level did
             // not open.
             ASSERT_TRUE(LLLookViewHost::inst() && LLLookViewHost::inst()->Ctrl());
             LevelOutcome::Install(*LLLookViewHost::inst()->Ctrl());
             LevelOutcome::Get().ShowResult(true, 40, 12, 3, nullptr, 1);
             ASSERT_TRUE(GameOverWnd::Exist());
             h.Run(2.5);
             auto* next = GameOverWnd::Instance()->Wnd()->GetChildByPath("dipanel.NextBtn");
             test::TapObject(h, next);
             h.Run(0.3);
         },
         {180, 1, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameOptions o;
        o.settings = {kProducts, "store.testAnswerSeconds=0.1", "ads.demoEnabled=false"};
        for (const auto& s : c.settings) o.settings.push_back(s);
        GameHarness h(o);
        h.Run(3.0);
        MyData::SetCoinNum(100);
        // Puts the starting 100 on disk first, so a grant that is never saved reads back as
        // exactly 100.
        MyData::SaveNow();
        c.grant(h);
        // No frame runs between the end of the grant and this read, so a save made later cannot
        // hide a missing one.
        const Disk d = Peek(h);
        EXPECT_EQ(d.coins, c.expected.coins);
        EXPECT_EQ(d.bombs, c.expected.bombs);
        EXPECT_EQ(d.reshuffles, c.expected.reshuffles);
        EXPECT_EQ(d.hints, c.expected.hints);
        EXPECT_EQ(d.tiles, c.expected.tiles);
        EXPECT_EQ(d.box, c.expected.box);
        h.Run(3.0);  // the flights land: the balance the player sees is the saved one
        EXPECT_EQ(MyData::CoinNum(), c.expected.coins);
        EXPECT_EQ(MyData::Flying(), 0);
        // The balance now comes from the file alone. If the coin pack's 410 were stored in the
        // balance and added again as coins in flight, this would read 920 instead of 510.
        h.Restart();
        h.Run(0.5);
        EXPECT_EQ(MyData::CoinNum(), c.expected.coins) << "counted once, not twice";
    }
}

// The saved balance is the shown one plus the coins in flight. From 500 shown and 80 flying,
// spending 200 leaves 300 shown but 380 on disk; saving only the shown part would lose the 80 on a
// kill.
TEST(Grants, ASpendDuringTheFlightKeepsTheCoinsOnTheirWay) {
    GameHarness h;
    h.Run(3.0);
    MyData::SetCoinNum(500);
    MyData::Give({.coins = 80});
    EXPECT_EQ(MyData::CoinNum(), 500) << "not shown before the flight lands";
    ASSERT_TRUE(MyData::Unlock(200));
    MyData::SaveNow();
    EXPECT_EQ(Peek(h).coins, 380);
    MyData::Land(80);
    EXPECT_EQ(MyData::CoinNum(), 380);
    // Gives later saves time to run: the landing moves the 80 into the shown balance and must not
    // add it to the file again, which would give 460.
    h.Run(1.5);
    EXPECT_EQ(Peek(h).coins, 380);
}

}  // namespace
}  // namespace pebblix
