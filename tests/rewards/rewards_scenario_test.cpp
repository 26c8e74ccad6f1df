// A player's way to the free rewards and the leaderboards, by taps only: the lucky wheel twice (the
// second spin for a video, its prize doubled for another), the free coins three times, the leaderboard
// from the main window, and the rank line at the end of a block game — and none when nobody can sign in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/BlockPlay.h"
#include "blocks/ElsGuide.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsWnds.h"
#include "core/Msg.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "engine/store.h"
#include "link/LLLookCtrl.h"
#include "link/catalogue/ImgMgr.h"
#include "meta/MainWnd.h"
#include "meta/PhbWnd.h"
#include "meta/ShopWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"

namespace pebblix {
namespace {

using test::BlockPlay;
using test::Code;
using toolkit::GObject;

GameOptions Phone(std::vector<std::string> more = {}) {
    GameOptions o = test::Sized();
    o.lang = "English";
    o.settings = {"ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.2", "ads.demoVideoSeconds=1",
                  "ads.demoInterstitialSeconds=0.5"};
    for (auto& s : more) o.settings.push_back(s);
    return o;
}

// The main window of a returning player at level 20, with the block game's scores stored.
struct Hub {
    explicit Hub(GameOptions o = Phone(), int score = 0, int best = 0) : p(std::move(o), false) {
        auto* store = PrefsCacheMgr::Store();
        store->SetInt(ElsParams::kScoreKey, score);
        store->SetInt(ElsParams::kMaxScoreKey, best);
        store->SetInt(ELS::Guide::Key_, 1);
        PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1, true);
        PrefsCacheMgr::inst()->Flush();
        p.h.Restart();
        p.h.Run(3.0);
        for (int i = 0; i < 600 && !MainWnd::Exist(); ++i) p.h.Frames(1);
        ImgMgr::SetMaxLv(20);
        MainWnd::Instance()->Show();
        p.h.Run(1.0);
    }
    GObject* Main(const char* path) { return MainWnd::Instance()->Wnd()->GetChildByPath(path); }
    static GObject* In(UIBaseWindow* w, const char* path) {
        return w && w->Wnd() ? w->Wnd()->GetChildByPath(path) : nullptr;
    }
    void Tap(const GObject* o) {
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->visible());
        p.TapOn(o);
    }
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (done()) return true;
            p.h.Run(0.1);
        }
        return done();
    }
    // Everything a prize pays, as one number per kind.
    struct Wallet {
        int coins, refash, bom, tip;
    };
    static Wallet Now() { return {MyData::CoinNum(), MyData::Refash_Num, MyData::Bom_Num, MyData::Tip_Num}; }
    static void ExpectPaid(const Wallet& before, int prize, int times) {
        const auto& t = RawardWnd::kTable[prize - 1];
        const Wallet now = Now();
        EXPECT_EQ(now.coins - before.coins, t.coins * times) << "prize " << prize;
        EXPECT_EQ(now.refash - before.refash, t.reshuffles * times);
        EXPECT_EQ(now.bom - before.bom, t.bombs * times);
        EXPECT_EQ(now.tip - before.tip, t.hints * times);
    }

    BlockPlay p;
};

TEST(RewardScenario, TheWheelTwiceFreeCoinsThriceAndTheLeaderboard) {
    Hub hub;
    // --- the wheel: a free spin, collected.
    ASSERT_TRUE(hub.Main("rotateBtn")->visible());
    hub.Tap(hub.Main("rotateBtn"));
    hub.p.h.Run(1.0);
    ASSERT_TRUE(ZhuanPanWnd::Exist());
    ZhuanPanWnd* z = ZhuanPanWnd::Instance();
    EXPECT_FALSE(z->LookSpinBtn()->visible()) << "the video spin comes after the free one";
    hub.Tap(z->SpinBtn());
    hub.p.h.Run(1.0);
    EXPECT_TRUE(z->Running());
    hub.p.h.Back();  // a spin under way is not cut short by the back key
    hub.p.h.Run(0.5);
    ASSERT_TRUE(ZhuanPanWnd::Exist());
    EXPECT_TRUE(z->Running());
    EXPECT_FALSE(z->SpinBtn()->visible());
    auto prizeShown = [] { return RawardWnd::Exist() && RawardWnd::Instance()->Visible(); };
    ASSERT_TRUE(hub.RunUntil(prizeShown, 30));
    const int first = RawardWnd::Instance()->Index();
    EXPECT_EQ(first, ZhuanPanWnd::PrizeAt(z->Panel()->rotation())) << "the prize under the pointer";
    auto before = Hub::Now();
    hub.Tap(Hub::In(RawardWnd::Instance(), "dipanel.okBtn"));
    hub.p.h.Run(2.5);
    Hub::ExpectPaid(before, first, 1);
    EXPECT_FALSE(RawardWnd::Exist());
    EXPECT_EQ(PrefsCacheMgr::Store()->GetInt(MainWnd::kRotateKey, 0), MainWnd::Today());
    EXPECT_FALSE(hub.Main("rotateBtn")->visible()) << "once a day";

    // --- the second spin for a video, its prize doubled for another; then the wheel closes itself.
    ASSERT_TRUE(ZhuanPanWnd::Exist());
    ASSERT_TRUE(hub.RunUntil([&] { return z->LookSpinBtn()->visible() && z->LookSpinBtn()->enabled(); }, 10));
    hub.Tap(z->LookSpinBtn());
    ASSERT_TRUE(hub.RunUntil([&] { return z->Running(); }, 5)) << "the video ended and the disc turns";
    EXPECT_FALSE(z->LookSpinBtn()->visible());
    ASSERT_TRUE(hub.RunUntil(prizeShown, 30));
    const int second = RawardWnd::Instance()->Index();
    before = Hub::Now();
    GObject* dbl = Hub::In(RawardWnd::Instance(), "dipanel.lookadsBtn");
    ASSERT_TRUE(hub.RunUntil([&] { return dbl->enabled(); }, 10));
    hub.Tap(dbl);
    ASSERT_TRUE(hub.RunUntil([] { return !RawardWnd::Exist(); }, 10));
    Hub::ExpectPaid(before, second, 2);
    EXPECT_FALSE(ZhuanPanWnd::Exist()) << "after the video spin's prize the wheel closes by itself";

    // --- free coins, three times a day.
    MainWnd::Instance()->Show();
    hub.p.h.Run(1.0);
    for (int claim = 1; claim <= 3; ++claim) {
        SCOPED_TRACE(claim);
        ASSERT_TRUE(hub.Main("freeCoins")->visible());
        ASSERT_TRUE(hub.RunUntil([&] { return hub.Main("freeCoins")->enabled(); }, 10));
        hub.Tap(hub.Main("freeCoins"));
        hub.p.h.Run(1.0);
        ASSERT_TRUE(FreeCoinsWnd::Exist());
        GObject* look = FreeCoinsWnd::Instance()->LookAdsBtn();
        ASSERT_TRUE(hub.RunUntil([&] { return look->enabled(); }, 10));
        const int coins = MyData::CoinNum();
        hub.Tap(look);
        ASSERT_TRUE(hub.RunUntil([] { return !FreeCoinsWnd::Exist(); }, 10));
        EXPECT_EQ(MyData::CoinNum(), coins + FreeCoinsWnd::kCoins);
        EXPECT_EQ(MyData::FreeCoinsTime_, claim);
        MainWnd::Instance()->Show();
        hub.p.h.Run(0.5);
    }
    EXPECT_FALSE(hub.Main("freeCoins")->visible()) << "three claims: the button goes for the day";
    // Nor does the shop offer them any more.
    hub.Tap(MainWnd::Instance()->CoinBtn());
    hub.p.h.Run(1.0);
    ASSERT_TRUE(ShopWnd::Exist());
    hub.Tap(Hub::In(ShopWnd::Instance(), "close_btn") ? Hub::In(ShopWnd::Instance(), "close_btn")
                                                      : Hub::In(ShopWnd::Instance(), "dipanel.close_btn"));
    hub.p.h.Run(1.5);
    EXPECT_FALSE(ShopWnd::Exist());
    EXPECT_FALSE(FreeCoinsWnd::Exist());

    // --- the leaderboard: the page around the player, and back.
    MainWnd::Instance()->Show();
    hub.p.h.Run(0.5);
    hub.Tap(hub.Main("phbBtn"));
    hub.p.h.Run(1.0);
    ASSERT_TRUE(PhbWnd::Exist());
    EXPECT_GT(PhbWnd::Instance()->List()->numChildren(), 0);
    hub.Tap(Hub::In(PhbWnd::Instance(), "dipanel.tab1"));
    hub.p.h.Run(1.0);
    EXPECT_EQ(PhbWnd::Instance()->Tab(), PhbWnd::kBlocksTab);
    EXPECT_GT(PhbWnd::Instance()->List()->numChildren(), 0);
    hub.Tap(PhbWnd::Instance()->ExitBtn());
    hub.p.h.Run(1.0);
    EXPECT_FALSE(PhbWnd::Exist());
}

const std::vector<std::string> kStuck = {".#########", "#.########", "##.#######", "###.######",
                                         "####.#####", "#####.####", "######.###", "#######.##",
                                         "########.#", "#########."};

struct End {
    std::string line = "?";       // the rank line of the game-over window
    int64_t rank = -1, pre = -1;  // what the leaderboard answered it
};

// The main window → the block game on a board with no move → its game-over window's rank line.
End RankLineAfterABlockGame(GameOptions o) {
    Hub hub(std::move(o), 100, 5000);
    hub.p.Lay(kStuck, {Code(13, 0), Code(13, 1), Code(5, 2), 0});
    MyData::SetCoinNum(3);
    hub.Tap(hub.Main("root._NewGameBtn"));
    hub.p.h.Run(0.8);
    EXPECT_TRUE(NewGameWnd::Exist());
    if (!NewGameWnd::Exist()) return {};
    hub.Tap(NewGameWnd::Instance()->Wnd()->GetChildByPath("dipanel.bigBtn1"));
    // Far below the best: the offer to keep the score, refused.
    auto* outcome = dynamic_cast<ElsOutcome*>(Els1010::inst->Outcome());
    EXPECT_TRUE(outcome && hub.RunUntil([&] { return outcome->Protection.Exist(); }, 15));
    hub.p.h.Run(1.5);
    if (outcome && outcome->Protection.Exist()) {
        GObject* close = outcome->Protection.Wnd()->GetChildByPath("_BtmPanel._CloseBtn");
        if (!close) close = outcome->Protection.Wnd()->GetChildByPath("_CloseBtn");
        hub.Tap(close);
    }
    EXPECT_TRUE(hub.RunUntil([] { return ElsGameOverWnd::Exist(); }, 20));
    hub.p.h.Run(2.0);
    if (!ElsGameOverWnd::Exist()) return {};
    return {ElsGameOverWnd::Instance()->Wnd()->GetChildByPath("dipanel.upScoreDown")->text(),
            Msg::Send(MsgID::GetRank)->L(), Msg::Send(MsgID::GetPreScore)->L()};
}

TEST(RewardScenario, ABlockGameEndsOnTheRankLine) {
    const End end = RankLineAfterABlockGame(Phone());
    ASSERT_NE(end.line, "?");
    EXPECT_GT(end.rank, 0);
    EXPECT_NE(end.line.find(std::to_string(end.rank)), std::string::npos) << end.line;
    EXPECT_GT(end.pre, 0);
}

TEST(RewardScenario, NoSignInNoRankLine) {
    const End end = RankLineAfterABlockGame(Phone({"gameServices.signIn=false"}));
    EXPECT_EQ(end.line, "");
    EXPECT_EQ(end.rank, 0);
    EXPECT_EQ(end.pre, 0);
}

}  // namespace
}  // namespace pebblix
