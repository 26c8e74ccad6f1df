// The rules under the reward and leaderboard windows: the wheel's angle table, the live rank walk of
// the block game, the sign-in service and the local game services behind it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/store.h"
#include "harness/GameHarness.h"
#include "meta/PhbMrg.h"
#include "meta/ZhuanPanWnd.h"
#include "platform/UserSDKMgr.h"
#include "sdk/LocalGameServices.h"

namespace pebblix {
namespace {

TEST(Wheel, EveryAngleShowsThePrizeOfTheTable) {
    struct Case {
        float angle;
        int prize;
    };
    // Edges end in .5, which a float holds exactly, so these rows test the comparison itself and
    // not rounding. Angles outside one turn reduce first: 720 + 100 is 100, between 97.5 and
    // 142.5, so prize 3; -307.5 plus 360 is 52.5, so prize 1.
    const Case cases[] = {
        {52.5f, 1},
        {52.6f, 2},
        {3, 8},
        {7.5f, 8},
        {7.6f, 1},
        {97.5f, 2},
        {142.5f, 3},
        {187.5f, 4},
        {232.5f, 5},
        {277.5f, 6},
        {322.5f, 7},
        {322.6f, 8},
        {360, 8},
        {0, 8},
        // Past a full turn or backwards: the same prizes round the circle.
        {412.5f, 1},
        {720 + 100, 3},
        {-307.5f, 1},
        {-3, 8},
        {-360, 8},
        {3600 + 250, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(ZhuanPanWnd::PrizeAt(c.angle), c.prize) << c.angle;
}

// A game-services account that answers at once from pages the test lays out.
struct FakeSdk final : UserSDK {
    bool signIn = true;
    // LoadScores answers with `page` and LoadMore with `above`. A test must fill both before
    // Begin, because the load happens inside it.
    PhbPage page, above;
    int loads = 0, more = 0;
    // The callback runs before the return and carries the verdict; the return value stays true
    // even when sign-in is refused.
    bool Login_JinMo(std::function<void(bool)> action) override {
        if (action) action(signIn);
        return true;
    }
    bool Status() override { return signIn; }
    bool HasServices() const override { return true; }
    void LoadScores(const std::string&, PHB_START, PHB_TIME_SPAN, PhbPageCb cb) override {
        ++loads;
        cb(&page);
    }
    void LoadMore(const std::string& token, int rows, PhbPageCb cb) override {
        ++more;
        // The token is compared with that of `page`, so the fake serves one step upwards, not a
        // chain of pages.
        EXPECT_EQ(token, page.prevToken);
        EXPECT_EQ(rows, PhbRealTime::kMoreRows);
        cb(&above);
    }
};

PhbEntry E(const char* id, int rank, int64_t v) {
    return {id, rank, v};
}

struct Board {
    UserSDKMgr mgr;
    FakeSdk* sdk;
    PhbMrg phb;
    std::vector<int> tips;
    Board() {
        auto s = std::make_unique<FakeSdk>();
        // The plain pointer is taken before the move, since `s` is empty afterwards. Tests use it
        // to lay out pages and read the counters.
        sdk = s.get();
        mgr.SetUserSDK(std::move(s));
    }
    // Kept apart from the constructor so that a test can arrange its pages first, and because
    // ASSERT macros need a function returning void. The handler goes on after BeginRealTimeScore,
    // when RealTime() exists.
    void Begin() {
        phb.BeginRealTimeScore("board");
        ASSERT_NE(phb.RealTime(), nullptr);
        phb.RealTime()->onBeyond = [this](int rank) { tips.push_back(rank); };
    }
};

TEST(Leaderboard, TheBestPassesThePlayersAboveOneByOne) {
    Board b;
    b.sdk->page.entries = {E("a", 11, 500), E("b", 12, 400), E("me", 13, 300), E("c", 14, 200)};
    b.sdk->page.own = E("me", 13, 300);
    b.sdk->page.prevToken = "above";
    // Ranks 1 to 10 fall from 1000 to 550 in steps of 50, so this page joins directly above the
    // 500 at rank 11.
    for (int r = 1; r <= 10; ++r) b.sdk->above.entries.push_back(E("x", r, 1000 - 50 * (r - 1)));
    b.sdk->above.own = b.sdk->page.own;
    b.Begin();
    EXPECT_EQ(b.phb.GetPreScore(), 300) << "first the player's own stored best";
    // The live rank is one below the entry being chased: the target is the stored best at rank 13,
    // so the answer is 14.
    EXPECT_EQ(b.phb.GetRank(), 14);

    struct Step {
        int64_t score;
        std::vector<int> tips;
        int64_t pre, rank;
    };
    // The steps share one board and the tips add up, so their order matters. A score must be
    // strictly higher to pass: 300 leaves the target alone, while 301 passes it, reports 13 and
    // moves on to 400 at rank 12, giving live rank 13.
    const Step steps[] = {
        {300, {}, 300, 14},
        {301, {13}, 400, 13},
        {401, {13, 12}, 500, 12},
        {501, {13, 12, 11}, 0, 13},  // the page is passed: the stored rank until the page above comes
    };
    for (const Step& s : steps) {
        b.phb.OnCompareScore(s.score);
        EXPECT_EQ(b.tips, s.tips) << s.score;
        EXPECT_EQ(b.phb.GetPreScore(), s.pre) << s.score;
        EXPECT_EQ(b.phb.GetRank(), s.rank) << s.score;
    }
    EXPECT_EQ(b.sdk->more, 0) << "the block game waits for RefashPhb";
    // The fake answers inside this call, so the new target can be read at once: 550 at rank 10 is
    // the nearest score above 501, which makes the live rank 11. The stored rank stays 13.
    b.phb.OnRefash();
    EXPECT_EQ(b.sdk->more, 1);
    EXPECT_EQ(b.phb.GetPreScore(), 550) << "the worst of the page above that is not below 501";
    EXPECT_EQ(b.phb.GetRank(), 11);
    EXPECT_EQ(b.phb.GetMyRank(), 13);
    b.phb.OnRefash();
    EXPECT_EQ(b.sdk->more, 1) << "a target on the page: nothing to load";
}

TEST(Leaderboard, TheTopPlayerNeverLoadsAPreviousPage) {
    Board b;
    b.sdk->page.entries = {E("me", 1, 900), E("b", 2, 800)};
    b.sdk->page.own = E("me", 1, 900);
    // With a token present, the zero loads expected below must come from the player's standing at
    // rank 1, not from a missing page.
    b.sdk->page.prevToken = "above";
    b.Begin();
    b.phb.OnCompareScore(950);
    EXPECT_EQ(b.tips, std::vector<int>{1});
    EXPECT_EQ(b.phb.GetPreScore(), 0);
    EXPECT_EQ(b.phb.GetRank(), 1);
    b.phb.OnRefash();
    EXPECT_EQ(b.sdk->more, 0);
}

// The page has an entry, yet no load may be requested. Begin still expects a RealTime object, so
// the later calls run on a walk without data and must answer zero.
TEST(Leaderboard, WithoutSignInEveryAnswerIsZero) {
    Board b;
    b.sdk->signIn = false;
    b.sdk->page.entries = {E("a", 1, 500)};
    b.Begin();
    EXPECT_EQ(b.sdk->loads, 0);
    b.phb.OnCompareScore(900);
    b.phb.OnRefash();
    EXPECT_TRUE(b.tips.empty());
    EXPECT_EQ(b.phb.GetRank(), 0);
    EXPECT_EQ(b.phb.GetPreScore(), 0);
    EXPECT_EQ(b.phb.GetMyRank(), 0);
    PhbMrg none;
    EXPECT_EQ(none.GetRank(), 0) << "before any block game";
}

// The local services over a real store, answering through a queue the test runs.
struct Local {
    test::TempDir dir;
    // Members are destroyed in reverse order: the services go before the store they were given,
    // and the store before the directory of its file. Keep this order when adding fields.
    engine::KeyValueStore store{(dir.path() / "prefs.db").string()};
    std::vector<std::function<void()>> queue;
    sdk::LocalGameServicesConfig cfg;
    std::unique_ptr<sdk::LocalGameServices> gs;
    explicit Local(bool signIn = true) {
        cfg.signInEnabled = signIn;
        // Ten seeded players score 1000, 900 and so on down to 100 on board "b".
        for (int i = 0; i < 10; ++i)
            cfg.seeds.push_back({"p" + std::to_string(i), "P", {{"b", 1000 - 100 * i}}});
        // The requested delay is dropped and the answer waits in `queue` until Answer runs it. The
        // lambda holds `this`, so a Local must stay where it was built.
        gs = std::make_unique<sdk::LocalGameServices>(
            store, cfg, [this](double, std::function<void()> f) { queue.push_back(f); });
    }
    void Answer() {
        // The queue is emptied before its callbacks run, so one that schedules more work does not
        // disturb the loop; its follow-up waits for the next Answer.
        auto q = std::move(queue);
        queue.clear();
        for (auto& f : q) f();
    }
};

TEST(LocalGameServices, PagesAroundThePlayerAndTheirPreviousPages) {
    Local l;
    l.gs->ReportScore("b", 999);
    EXPECT_TRUE(l.gs->Board("b").size() == 10) << "nothing is reported while signed out";
    bool ok = false;
    l.gs->SignIn(false, [&](bool r) { ok = r; });
    EXPECT_FALSE(l.gs->SignedIn()) << "the answer comes later";
    l.Answer();
    ASSERT_TRUE(ok);
    l.gs->ReportScore("b", 450);
    l.gs->ReportScore("b", 120);  // a worse score keeps the best
    std::optional<sdk::ScorePage> page;
    // Six seeds, 1000 to 500, beat 450, so the player is seventh. Four rows centred on the player
    // begin at rank 5 and put them at index 2.
    l.gs->LoadScores("b", sdk::LocalGameServices::Start::PlayerCentered, 4, [&](auto p) { page = p; });
    l.Answer();
    ASSERT_TRUE(page && page->own);
    EXPECT_EQ(page->own->value, 450);
    EXPECT_EQ(page->own->rank, 7);
    ASSERT_EQ(page->entries.size(), 4u);
    EXPECT_EQ(page->entries.front().rank, 5);
    EXPECT_EQ(page->entries[2].userId, l.cfg.playerId);
    ASSERT_FALSE(page->prevToken.empty());
    std::optional<sdk::ScorePage> up;
    // 25 rows are requested, but only ranks 1 to 4 lie above the page.
    l.gs->LoadMore(page->prevToken, 25, [&](auto p) { up = p; });
    l.Answer();
    ASSERT_TRUE(up);
    ASSERT_EQ(up->entries.size(), 4u);
    EXPECT_EQ(up->entries.front().rank, 1);
    EXPECT_TRUE(up->prevToken.empty()) << "the top has nothing above";
    // Tokens that name no page are refused, not read past the board.
    for (const char* bad : {"", "b", "b\nx", "b\n-4", "b\n0", "\n99999999999999999999"}) {
        // Starts out holding a page, so a request that is never answered fails the check just as
        // an accepted token would.
        std::optional<sdk::ScorePage> none{sdk::ScorePage{}};
        l.gs->LoadMore(bad, 25, [&](auto p) { none = p; });
        l.Answer();
        EXPECT_FALSE(none) << bad;
    }
    // The best and the achievements outlive the run.
    l.gs->SetAchievement("a", 60);
    l.gs->SetAchievement("a", 20);
    l.gs->IncrementAchievement("s", 2);
    l.gs->IncrementAchievement("s", 3);
    l.store.Save();
    // The new services get only the store and the configuration, so the values below must have
    // been stored: 60 was not lowered by 20, the steps 2 and 3 add up to 5, and index 6 is rank 7.
    l.gs = std::make_unique<sdk::LocalGameServices>(l.store, l.cfg, nullptr);
    EXPECT_EQ(l.gs->AchievementProgress("a"), 60);
    EXPECT_EQ(l.gs->AchievementProgress("s"), 5);
    EXPECT_EQ(l.gs->Board("b")[6].value, 450);
}

TEST(SignIn, TwoQuickRequestsMakeOneSignInAndOnlyTheFirstHearsIt) {
    Local l;
    // The services move into `sdk`, but their answers still land in `l.queue`. `l` is declared
    // first and therefore outlives `sdk`.
    ArcadeSDK sdk(std::move(l.gs), nullptr);
    int first = 0, second = 0;
    // A refusal would add 100, so a total of 1 means one call, and a successful one.
    sdk.Login_Zhudong([&](bool ok) { first += ok ? 1 : 100; });
    sdk.Login_Zhudong([&](bool) { ++second; });
    EXPECT_TRUE(sdk.mWaitingForAuth);
    EXPECT_EQ(l.queue.size(), 1u) << "one dialog";
    l.Answer();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(sdk.Status());
    sdk.Login_JinMo([&](bool ok) { second += ok; });
    EXPECT_EQ(second, 1) << "already signed in: at once";

    Local off(false);
    ArcadeSDK no(std::move(off.gs), nullptr);
    // -1 stands for no answer yet, which keeps a refusal, 0, apart from silence.
    int answer = -1;
    no.Login_JinMo([&](bool ok) { answer = ok; });
    off.Answer();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(no.Status());
    no.ReportScore(5, "b");
    EXPECT_TRUE(no.GetID().empty());

    // No game services at all: success, and nobody is called back.
    UserSDK none;
    int called = 0;
    EXPECT_TRUE(none.Login_Zhudong([&](bool) { ++called; }));
    EXPECT_TRUE(none.Status());
    EXPECT_EQ(called, 0);
}

}  // namespace
}  // namespace pebblix
