// Coins, the shop with its store purchases, the prices and the piggy bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Msg.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "meta/DepositWnd.h"
#include "meta/FreeGiftWnd.h"
#include "meta/ShopMgr.h"
#include "meta/ShopWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "platform/AdsCtrl.h"
#include "platform/BillingData.h"
#include "platform/SDKUtils.h"
#include "platform/VexUtilsAds.h"
#include "sdk/DesktopNative.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "ui/UIUtils.h"
#include "ui/UiTestUtil.h"

namespace pebblix::test {
namespace {

// The pieces join into a single setting line. Prices are asked for by position: 0 is coins_s and 6
// is bundle_2. The shop's offers are numbered differently, since offer 2 shows the price of
// coins_s and offer 1 that of bundle_2.
const char* kProducts =
    R"(store.products=[{"id":"coins_s","price":"$0.99"},{"id":"coins_m","price":"$1.99"},)"
    R"({"id":"coins_l","price":"$4.99"},{"id":"coins_xl","price":"$9.99"},{"id":"no_ads","price":"$2.99"},)"
    R"({"id":"bundle_1","price":"$5.99"},{"id":"bundle_2","price":"$14.99"}])";

// Stands in for the ad layer: answers whether a video is ready and how the next one ends.
class FakeAds : public MessagerBase {
  public:
    // Both flags are read when a message arrives, so a test can change them while the shop is
    // open.
    bool ready = true;
    bool watched = true;
    int shown = 0;
    std::vector<int> refreshes;  // balances announced by RefashCoin

    // The handlers capture this, so the object must stay in place while it is bound. Tests create
    // it after the game and it is therefore destroyed before the game.
    FakeAds() {
        Bind(MsgID::HasVideo, [this](IMsg*) { return MsgRstInt::Get(ready ? 1 : 0); });
        Bind(MsgID::ShowVideo, [this](IMsg* m) {
            ++shown;
            if (auto* cb = dynamic_cast<MsgCallBackBool*>(m); cb && cb->Cb_) {
                // The video is counted before the callback runs, so a window that redraws itself
                // from the callback already sees the new count. The callback is called within the
                // message, with no delay for the video.
                if (watched) MyData::SetLookAdsNum();
                cb->Cb_(ready && watched);
            }
            return MsgRstInt::One();
        });
        // Only records the balance. The shop's own coin label still changes while this handler is
        // bound, so it does not keep the message from other listeners.
        Bind(MsgID::RefashCoin, [this](IMsg* m) {
            if (auto* v = dynamic_cast<MsgInt*>(m)) refreshes.push_back(v->Value_);
            return MsgRstInt::One();
        });
    }
};

struct ShopGame {
    GameHarness h;
    // The options are built in the initialiser because the harness takes them at construction. The
    // short run afterwards matches the store's answer time of 0.1 seconds, so the prices are there
    // when a test begins.
    explicit ShopGame(std::vector<std::string> extra = {}) : h(Options(std::move(extra))) {
        StartUp(h);
        h.Run(0.1);  // the store's start-up answers
    }
    static GameOptions Options(std::vector<std::string> extra) {
        GameOptions o;
        o.settings = {kProducts, "store.testAnswerSeconds=0.1"};
        // Tests that answer the ad messages themselves switch the demo ads off; the others keep them.
        bool ads = false;
        // A single setting starting with "ads." is enough to keep the demo ads. This loop has to
        // come before the one that moves the strings out of extra, which leaves nothing dependable
        // to inspect.
        for (auto& s : extra) ads |= s.starts_with("ads.");
        if (!ads) o.settings.push_back("ads.demoEnabled=false");
        for (auto& s : extra) o.settings.push_back(std::move(s));
        return o;
    }
    AndroidUtils* bridge() { return dynamic_cast<AndroidUtils*>(SDKUtils::inst()); }
    // Gives null if the window does not exist after the wait, so callers assert on the result
    // before using it.
    ShopWnd* OpenShop() {
        UIUtils::ShowShop();
        h.Run(0.6);
        return ShopWnd::Exist() ? ShopWnd::Instance() : nullptr;
    }
};

TEST(Coins, UseCoinPaysOnlyWhatTheWalletHolds) {
    ShopGame g;
    FakeAds ads;
    struct Case {
        int balance, amount, result, after;
    } cases[] = {
        {100, 100, 1, 0}, {100, 101, 0, 100}, {100, 40, 1, 60}, {0, 1, 0, 0}, {100, -5, 0, 100}, {5, 0, 1, 5},
    };
    // Spending exactly the balance is allowed, one coin more is refused, and a negative amount is
    // refused instead of adding coins. Spending 0 counts as a success and still announces the
    // unchanged balance, here 5.
    for (const auto& c : cases) {
        MyData::SetCoinNum(c.balance);
        // Cleared after the balance is set, so only announcements made by the spend itself are
        // compared. A successful one must announce exactly once, with the new balance.
        ads.refreshes.clear();
        IMsgRst* r = Msg::Send(MsgID::UseCoin, c.amount);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->I(), c.result) << c.balance << " - " << c.amount;
        EXPECT_EQ(MyData::CoinNum(), c.after) << c.balance << " - " << c.amount;
        if (c.result)
            EXPECT_EQ(ads.refreshes, std::vector<int>{c.after});
        else
            EXPECT_TRUE(ads.refreshes.empty()) << "a refused spend leaves the labels alone";
    }
}

TEST(Coins, InComeAndGetCoinRoundTripAndRefreshTheCoinLabel) {
    ShopGame g;
    FakeAds ads;
    MyData::SetCoinNum(250);
    ShopWnd* shop = g.OpenShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->CoinBtn(), nullptr);
    EXPECT_EQ(Msg::Send(MsgID::GetCoin)->I(), 250);

    // 250 and 75 make 325, and the spend of 25 below leaves 300. The label is read without running
    // any frames, so it has to be updated while the message is handled.
    EXPECT_EQ(Msg::Send(MsgID::InCome, 75)->I(), 1);
    EXPECT_EQ(Msg::Send(MsgID::GetCoin)->I(), 325);
    EXPECT_EQ(ads.refreshes.back(), 325);
    EXPECT_EQ(shop->CoinBtn()->text(), "325");

    EXPECT_EQ(Msg::Send(MsgID::UseCoin, 25)->I(), 1);
    EXPECT_EQ(Msg::Send(MsgID::GetCoin)->S(), "300");
    EXPECT_EQ(shop->CoinBtn()->text(), "300");
    EXPECT_EQ(PrefsCacheMgr::GetInt("MyDataCoinNum"), 300);

    Msg::Send(MsgID::InCome, -50);
    EXPECT_EQ(MyData::CoinNum(), 300) << "a negative income takes nothing";
}

TEST(Prices, ReportedPairsFillTheirPositionsAndUnknownIdsAreSkipped) {
    ShopGame g;
    AndroidUtils* bridge = g.bridge();
    ASSERT_NE(bridge, nullptr);
    // The desktop store reported the config's prices at start-up.
    EXPECT_EQ(bridge->GetPrice(0), "$0.99");
    EXPECT_EQ(Msg::Send(MsgID::GetPrice, 6)->S(), "$14.99");

    // The report is a flat list of id and price pairs separated by bars, so the comma in the price
    // is harmless. A report that is not empty replaces the whole table: position 0 held $0.99 and
    // now reads empty, while the unknown id fills no position.
    bridge->InitPrices("coins_m|1,99 €|unknown_sku|7 €");
    EXPECT_EQ(bridge->GetPrice(1), "1,99 €");
    EXPECT_EQ(bridge->GetPrice(0), "") << "a product the report does not name reads empty";
    for (int i = 2; i < 7; ++i) EXPECT_EQ(bridge->GetPrice(i), "");
    // Seven products give positions 0 to 6. An index on either side of that range reads empty.
    EXPECT_EQ(bridge->GetPrice(-1), "");
    EXPECT_EQ(bridge->GetPrice(7), "");

    bridge->InitPrices("");
    EXPECT_EQ(bridge->GetPrice(1), "1,99 €") << "an empty report changes nothing";
}

TEST(Prices, AStoreThatFailsToStartReportsNone) {
    ShopGame g({"store.testInitOk=false"});
    const auto& calls = g.h.game().native()->calls();
    // Shows that the store was really asked to start, so the empty prices below come from its
    // failure and not from a start that was never tried.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "utils.Billing.Init"), calls.end());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Msg::Send(MsgID::GetPrice, i)->S(), "") << i;
}

TEST(Prices, ButtonsShowThemAndKeepTheirTitleWhenUnknown) {
    ShopGame g;
    // Names two of the seven products, which clears the prices the store reported at start-up.
    // That is why offer 3 has none and keeps its packaged title.
    g.bridge()->InitPrices("coins_s|$0.99|bundle_2|$14.99");
    ShopWnd* shop = g.OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->BuyBtn(2)->text(), "$0.99");
    EXPECT_EQ(shop->BuyBtn(1)->text(), "$14.99");
    EXPECT_EQ(shop->BuyBtn(3)->text(), "-") << "no price: the packaged title stays";
}

TEST(Shop, OpensWithOnlyTheFreeVideoOfferAndTracksVideoReadiness) {
    ShopGame g;
    FakeAds ads;
    ads.ready = false;
    EXPECT_FALSE(Msg::Send(MsgID::OpendShop)->B());
    ShopWnd* shop = g.OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(Msg::Send(MsgID::OpendShop)->B());
    auto* root = shop->Wnd()->GetChildByPath("dipanel.root")->asCom();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->GetChild("ads_panel")->visible());
    for (const char* hidden : {"pack1_panel", "pack2_panel", "coin1_panel", "coin2_panel", "coin3_panel",
                               "coin4_panel", "lab2", "lab3", "lab4", "RemoveAdsCom"})
        EXPECT_FALSE(root->GetChild(hidden)->visible()) << hidden;
    // The paid offers are hidden, yet their buttons must still be found. Tests therefore start
    // purchases through OnBuy instead of tapping a button that is not shown.
    for (size_t i = 0; i < ShopWnd::kOffers.size(); ++i) EXPECT_NE(shop->BuyBtn(i), nullptr) << i;
    ASSERT_NE(shop->RemoveAdsBtn(), nullptr);
    ASSERT_NE(shop->FreeBtn(), nullptr);
    EXPECT_FALSE(shop->FreeBtn()->enabled());
    ads.ready = true;
    // Slightly longer than the check interval of 500 ms, so at least one check falls into the wait
    // after the video became ready.
    g.h.Run(0.6);
    EXPECT_TRUE(shop->FreeBtn()->enabled()) << "the 500 ms check enables the button";
}

TEST(Shop, FreeVideoPaysAHundredOnlyWhenWatched) {
    ShopGame g;
    FakeAds ads;
    MyData::SetCoinNum(10);
    ShopWnd* shop = g.OpenShop();
    ASSERT_NE(shop, nullptr);
    ads.watched = false;
    TapObject(g.h, shop->FreeBtn());
    g.h.Run(2.0);
    EXPECT_EQ(ads.shown, 1);
    EXPECT_EQ(MyData::CoinNum(), 10);
    ads.watched = true;
    TapObject(g.h, shop->FreeBtn());
    // The coin is still flying after half a second and has landed after two, so the balance goes
    // from 10 to 110 between the two checks. Store purchases differ: they are credited when the
    // store answers.
    g.h.Run(0.5);
    EXPECT_EQ(MyData::CoinNum(), 10) << "paid when the coin lands";
    g.h.Run(1.5);
    EXPECT_EQ(MyData::CoinNum(), 110);
}

// Buys offer `offer` and answers the test store's confirmation.
enum class Answer { Buy, Cancel, Backdrop };
void Purchase(ShopGame& g, size_t offer, Answer a) {
    // Goes straight to the offer because its panel is hidden. The test store then opens its own
    // dialog, which needs a moment before it can be tapped.
    ShopWnd::Instance()->OnBuy(offer);
    g.h.Run(0.6);
    ASSERT_TRUE(TestStoreWnd::Exist());
    auto* dialog = TestStoreWnd::Instance();
    // The last choice taps low on the screen, outside the dialog, and must count as a refusal just
    // like the cancel button.
    if (a == Answer::Buy)
        TapObject(g.h, dialog->BuyBtn());
    else if (a == Answer::Cancel)
        TapObject(g.h, dialog->CancelBtn());
    else
        g.h.Tap(320, 1100);
    // Covers the store's answer after 0.1 seconds and the coin's flight, so callers can compare
    // final balances straight away.
    g.h.Run(2.0);
}

TEST(Shop, CoinPackPaysOnlyWhenThePurchaseSucceeds) {
    struct Case {
        const char* name;
        bool fail;
        Answer answer;
        int gained;
    } cases[] = {
        {"bought", false, Answer::Buy, 410},
        {"cancelled", false, Answer::Cancel, 0},
        {"backdrop", false, Answer::Backdrop, 0},
        {"store failure", true, Answer::Buy, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a game of its own, so neither the balance nor the store's failure
        // setting carries over. A bought pack takes 100 to 510, and the other cases stay at 100.
        ShopGame g({std::string("store.testFail=") + (c.fail ? "true" : "false")});
        MyData::SetCoinNum(100);
        ASSERT_NE(g.OpenShop(), nullptr);
        Purchase(g, 3, c.answer);  // coin pack 2
        EXPECT_EQ(MyData::CoinNum(), 100 + c.gained);
        EXPECT_FALSE(TestStoreWnd::Exist());
        EXPECT_TRUE(g.h.game().native()->pendingPurchase().empty());
        EXPECT_TRUE(ShopWnd::Exist()) << "the shop stays open";
        if (!c.gained) {
            // Still usable: the next purchase goes through once the store stops failing.
            g.h.game().native()->ConfigureStore([&] {
                auto s = g.h.game().native()->store();
                s.failPurchases = false;
                return s;
            }());
            Purchase(g, 2, Answer::Buy);
            EXPECT_EQ(MyData::CoinNum(), 300);
        }
    }
}

TEST(Shop, BundleAddsPropsAndCoinsAtThePurchase) {
    ShopGame g;
    MyData::SetCoinNum(0);
    // The starting stock is read instead of assumed, so the checks below measure only what the
    // bundle adds.
    const int bom = MyData::Bom_Num, ref = MyData::Refash_Num, tip = MyData::Tip_Num, img = MyData::Img_Num;
    ASSERT_NE(g.OpenShop(), nullptr);
    ShopWnd::Instance()->OnBuy(1);  // bundle 2
    g.h.Run(0.6);
    TapObject(g.h, TestStoreWnd::Instance()->BuyBtn());
    // Longer than the store's 0.1 seconds but shorter than the flight. Props and coins must both
    // be there already, and the same 3500 after closing shows that the landing neither loses them
    // nor pays a second time.
    g.h.Run(0.3);  // the store's answer, the flight still under way
    EXPECT_EQ(MyData::Bom_Num, bom + 12);
    EXPECT_EQ(MyData::Refash_Num, ref + 8);
    EXPECT_EQ(MyData::Tip_Num, tip + 16);
    EXPECT_EQ(MyData::Img_Num, img + 4);
    EXPECT_EQ(MyData::CoinNum(), 3500) << "paid for, so credited before the coin lands";
    ShopWnd::Instance()->Close();  // closing does not take the reward away
    g.h.Run(2.0);
    EXPECT_EQ(MyData::CoinNum(), 3500);
}

// A coin pack is the player's as the store reports it: quitting while the coin flies keeps it.
TEST(Shop, CoinPackSurvivesAQuitDuringTheCoinFlight) {
    ShopGame g;
    MyData::SetCoinNum(100);
    ASSERT_NE(g.OpenShop(), nullptr);
    ShopWnd::Instance()->OnBuy(3);  // coin pack 2
    g.h.Run(0.6);
    TapObject(g.h, TestStoreWnd::Instance()->BuyBtn());
    g.h.Run(0.3);  // answered; the coin is still on its way
    EXPECT_EQ(MyData::CoinNum(), 510);
    ASSERT_NE(ShopWnd::Instance()->CoinBtn(), nullptr);
    EXPECT_EQ(ShopWnd::Instance()->CoinBtn()->text(), "510");
    // Restarts in the middle of the flight. The 510, made of 100 and the pack's 410, can then only
    // come from what was stored when the purchase was reported.
    g.h.Restart();
    StartUp(g.h);
    EXPECT_EQ(MyData::CoinNum(), 510);
}

TEST(Shop, RemoveAdsIsStoredAtOnce) {
    ShopGame g;
    ShopWnd* shop = g.OpenShop();
    ASSERT_NE(shop, nullptr);
    // Called directly because the panel that offers this is hidden in the shop.
    shop->OnRemoveAds();
    g.h.Run(0.6);
    TapObject(g.h, TestStoreWnd::Instance()->BuyBtn());
    g.h.Run(0.5);
    EXPECT_EQ(PrefsCacheMgr::Store()->GetInt("REMOVE_ADS"), 1);
    EXPECT_FALSE(shop->RemoveAdsBtn()->visible());
}

TEST(Shop, StrayOrRepeatedStoreReportsPayNothing) {
    ShopGame g;
    AndroidUtils* bridge = g.bridge();
    int paid = 0;
    bridge->PayResult("coins_s");
    // The callback adds 1 only for a successful report. No time is run in this test, so it sees
    // just the reports made by hand: the one before the purchase and the one for another product
    // pay nothing, and the repeated one finds the purchase already settled.
    ASSERT_TRUE(BillingData::inst()->Pay(0, [&](bool ok) { paid += ok; }));
    bridge->PayResult("coins_m");
    EXPECT_EQ(paid, 0) << "a report for another product";
    bridge->PayResult("coins_s");
    bridge->PayResult("coins_s");
    EXPECT_EQ(paid, 1);
    // Positions run from 0 to 6, so 7 and -1 are refused at once and start no purchase.
    EXPECT_FALSE(BillingData::inst()->Pay(7, [](bool) {}));
    EXPECT_FALSE(BillingData::inst()->Pay(-1, [](bool) {}));
}

TEST(Shop, ClosingEmptyHandedOffersFreeCoinsButNotAfterAGain) {
    ShopGame g;
    FakeAds ads;
    // Notes whether the offer is open, closes it if so and lets the closing finish, so the next
    // round starts without a leftover window.
    auto offered = [&] {
        const bool open = FreeCoinsWnd::Exist();
        if (open) FreeCoinsWnd::Instance()->close(nullptr);
        g.h.Run(1.0);
        return open;
    };
    ASSERT_NE(g.OpenShop(), nullptr);
    ShopWnd::Instance()->Close();
    g.h.Run(1.0);
    EXPECT_TRUE(offered());
    EXPECT_FALSE(ShopWnd::Exist());

    ASSERT_NE(g.OpenShop(), nullptr);
    TapObject(g.h, ShopWnd::Instance()->FreeBtn());
    g.h.Run(2.0);
    ShopWnd::Instance()->Close();
    g.h.Run(1.0);
    EXPECT_FALSE(offered()) << "closed after a gain";

    // Three claims use up the day's offers, so this time the shop closes without one although
    // nothing was gained.
    for (int i = 0; i < 3; ++i) MyData::AddFreeCoin();
    ASSERT_NE(g.OpenShop(), nullptr);
    ShopWnd::Instance()->Close();
    g.h.Run(1.0);
    EXPECT_FALSE(offered()) << "three claims today: no offer";

    // The shop messages open the other free-coins window and the free gift.
    EXPECT_FALSE(Msg::Send(MsgID::OpendShop)->B());
    EXPECT_EQ(Msg::Send(MsgID::OpenShop)->I(), 1);
    EXPECT_TRUE(Moonpail::FreeCoinsWnd::Exist());
    // The query answers true for this window too, although the shop itself is closed. Callers that
    // ask whether the shop is open are told yes in both cases.
    EXPECT_TRUE(Msg::Send(MsgID::OpendShop)->B());
    Moonpail::FreeCoinsWnd::Instance()->close(nullptr);
    g.h.Run(1.0);
    EXPECT_EQ(Msg::Send(MsgID::OpenFreeCoins)->I(), 1);
    EXPECT_TRUE(Moonpail::FreeCoinsWnd::Exist());
    EXPECT_EQ(Msg::Send(MsgID::OpenFreeGift)->I(), 1);
    EXPECT_TRUE(Moonpail::FreeGiftWnd::Exist());

    // The counter is set by hand, as no videos are played here. Four shown videos raise the reward
    // by 20, from 75 to 95.
    AdsCtrl::OnlineShowVideoNum_ = 0;
    EXPECT_EQ(Moonpail::ShopMgr::FreeGetCoins(), 75);
    AdsCtrl::OnlineShowVideoNum_ = 4;
    EXPECT_EQ(Moonpail::ShopMgr::FreeGetCoins(), 95);
}

TEST(PiggyBank, FullAtSevenHundredFifty) {
    ShopGame g;
    FakeAds ads;
    struct Case {
        int box, shows;
        bool enabled;
    } cases[] = {{0, 0, false},     {1, 0, false},    {375, 300, false},
                 {749, 599, false}, {750, 600, true}, {900, 600, true}};
    // The amount shown is four fifths of the box, rounded down and limited to 600: 375 gives 300,
    // 749 gives 599, and 900 still gives 600. The balance is set behind the window's back, so
    // Refresh has to be called before reading it. The button is enabled only from 750.
    for (const auto& c : cases) {
        MyData::SetCurBox(c.box);
        auto* wnd = DepositWnd::Instance();
        wnd->Refresh();
        EXPECT_EQ(MyData::BoxShow(), c.shows) << c.box;
        EXPECT_DOUBLE_EQ(wnd->Bar()->value(), c.shows) << c.box;
        EXPECT_EQ(wnd->BoxLab()->text(), std::to_string(c.shows)) << c.box;
        EXPECT_EQ(wnd->LookAdsBtn()->enabled(), c.enabled) << c.box;
    }
    EXPECT_NE(DepositWnd::Instance()->LookAdsBtn()->text().find("0/3"), std::string::npos);
}

TEST(PiggyBank, ThreeVideosWhenFullThenClaimPaysSixHundredAndEmpties) {
    ShopGame g;
    FakeAds ads;
    MyData::SetCoinNum(0);
    // One short of full, so the video counted next is ignored. AddBox then fills the bank, and
    // only videos from there on count towards the three.
    MyData::SetCurBox(749);
    MyData::SetLookAdsNum();
    EXPECT_EQ(MyData::LookAdsNum_, 0) << "videos before the bank is full do not count";
    MyData::AddBox();
    DepositWnd::Instance()->Show();
    g.h.Run(0.6);
    auto* wnd = DepositWnd::Instance();
    for (int i = 1; i <= 3; ++i) {
        TapObject(g.h, wnd->LookAdsBtn());
        g.h.Run(0.2);
        EXPECT_EQ(MyData::LookAdsNum_, i);
    }
    EXPECT_EQ(MyData::CoinNum(), 0);
    EXPECT_EQ(wnd->LookAdsBtn()->text(), "Claim");
    // The fourth tap claims instead of playing a video, which is why the number shown stays at 3.
    // It pays the displayed 600 and resets both the bank and the video count.
    TapObject(g.h, wnd->LookAdsBtn());
    g.h.Run(1.5);
    EXPECT_EQ(ads.shown, 3);
    EXPECT_EQ(MyData::CoinNum(), 600);
    EXPECT_EQ(MyData::CurBox(), 0);
    EXPECT_EQ(MyData::LookAdsNum_, 0);
    EXPECT_FALSE(wnd->LookAdsBtn()->enabled());
    EXPECT_EQ(wnd->BoxLab()->text(), "0");
}

}  // namespace
}  // namespace pebblix::test

namespace pebblix::test {
namespace {

// The free video through the real ad layer on its demo provider.
TEST(ShopWithAds, FreeVideoThroughTheAdLayer) {
    GameOptions o = ShopGame::Options({"ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.2"});
    GameHarness h(o);
    StartUp(h);
    h.Run(1.0);
    MyData::SetCoinNum(0);
    UIUtils::ShowShop();
    h.Run(1.0);
    ShopWnd* shop = ShopWnd::Instance();
    EXPECT_TRUE(shop->FreeBtn()->enabled());
    shop->OnFree();
    ASSERT_TRUE(VexUtilsAds::inst()->HasPending());
    // Ends the pending video as watched without waiting for it to play. The run afterwards gives
    // the coin time to land, because the free reward is paid only then.
    VexUtilsAds::inst()->CallBack(true);
    h.Run(2.0);
    EXPECT_EQ(MyData::CoinNum(), ShopWnd::kFreeCoins);
}

}  // namespace
}  // namespace pebblix::test
