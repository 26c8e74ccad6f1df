/*
 * Checks the four props of LLLookLogic: what a press costs, what it does to the board and what it
 * reports. Each test deals a drawn board, sets the static MyData wallet, presses a prop and reads
 * the result from the logic, the fake view and the recorded task steps and events. A press ends as
 * Used, Refused when the wallet cannot pay, or Skipped when there is nothing to do, and only Used
 * may change the wallet. The wallet and the image set tables are shared statics, so their values
 * are set or known before each press.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/PrefsCacheMgr.h"
#include "link/catalogue/ImgMgr.h"
#include "rules_test_util.h"

namespace pebblix::test {
namespace {

using Props = RulesFixture;

// Eight pairs of neighbours, 16 tiles without hammers, so there is always a move and one cleared
// pair leaves 14.
const std::vector<std::string> kBoard = {"aabb", "ccdd", "eeff", "gghh"};

struct PropCase {
    LLKProp prop;
    // Points at the static wallet counter itself, so one loop can set and read the stock of any
    // prop.
    int* held;
    int price;
    LLKTask task;
    // Name and description joined by a colon, in the form the fixture stores analytics events.
    const char* event;
    // The button handler as a member pointer, called on the fixture's logic.
    LLKPropResult (LLLookLogic::*press)();
};

std::vector<PropCase> AllProps() {
    return {
        {LLKProp::Refash, &MyData::Refash_Num, 150, LLKTask::USE_REFASH, "USE:刷新道具USE_REFASH",
         &LLLookLogic::OnRefash},
        {LLKProp::Bom, &MyData::Bom_Num, 150, LLKTask::USE_BOM, "USE:炸弹道具USE_BOM", &LLLookLogic::OnBom},
        {LLKProp::Tip, &MyData::Tip_Num, 150, LLKTask::USE_TIP, "USE:提示道具USE_TIP", &LLLookLogic::OnTips},
        {LLKProp::ChangeImg, &MyData::Img_Num, 55, LLKTask::USE_PASS, "USE:换图片USE_PASS",
         &LLLookLogic::OnChangeImg},
    };
}

TEST_F(Props, EachPropSpendsAHeldOneThenCoinsAndIsRefusedWhenTheWalletCannotPay) {
    struct Wallet {
        int held, coins;
        LLKPropResult result;
        int heldAfter, coinsAfter;
    };
    for (const PropCase& p : AllProps()) {
        // In order: a held prop is spent without coins; the exact price is enough and leaves 0;
        // one coin short, such as 149 of 150, is refused and keeps the coins; with 2 held and 500
        // coins the stock goes first and the coins stay.
        const Wallet wallets[] = {
            {1, 0, LLKPropResult::Used, 0, 0},
            {0, p.price, LLKPropResult::Used, 0, 0},
            {0, p.price - 1, LLKPropResult::Refused, 0, p.price - 1},
            {2, 500, LLKPropResult::Used, 1, 500},
        };
        for (const Wallet& w : wallets) {
            SCOPED_TRACE("prop " + std::to_string(static_cast<int>(p.prop)) + ", held " +
                         std::to_string(w.held) + ", coins " + std::to_string(w.coins));
            // A new view starts its counters at zero. It must exist before Deal, which hands its
            // raw pointer to the logic.
            view = std::make_unique<FakeView>();
            taskSteps.clear();
            events.clear();
            // Level 3 is the lowest level where the hint has a price, so all four props can share
            // these wallets.
            Deal(3, kBoard);
            *p.held = w.held;
            MyData::SetCoinNum(w.coins);
            EXPECT_EQ(LLLookLogic::PropLabel(p.prop).have, w.held > 0 ? 1 : 0);
            const auto before = Records();
            const int big = logic.BigImg_;

            EXPECT_EQ((logic.*p.press)(), w.result);
            EXPECT_EQ(*p.held, w.heldAfter);
            EXPECT_EQ(MyData::CoinNum(), w.coinsAfter);
            const LLKPropLabel label = LLLookLogic::PropLabel(p.prop);
            // The label shows the stock while there is any and the price otherwise: 2 held becomes
            // "x1" after a press, 1 held becomes "150", or "55" for the picture change.
            EXPECT_EQ(label.title,
                      w.heldAfter > 0 ? "x" + std::to_string(w.heldAfter) : std::to_string(p.price));
            EXPECT_EQ(label.have, w.heldAfter > 0 ? 1 : 0);

            // A refusal reaches the view and nothing else: no change to the board, no task step,
            // no event.
            if (w.result == LLKPropResult::Refused) {
                EXPECT_EQ(Records(), before);
                EXPECT_EQ(view->refusedProps, std::vector<LLKProp>{p.prop});
                EXPECT_TRUE(view->used.empty());
                EXPECT_EQ(Steps(p.task), 0);
                EXPECT_TRUE(events.empty());
                continue;
            }
            EXPECT_TRUE(view->refusedProps.empty());
            EXPECT_EQ(view->used, (std::vector<std::pair<LLKProp, bool>>{{p.prop, true}}));
            EXPECT_EQ(Steps(p.task), 1);
            EXPECT_EQ(events, std::vector<std::string>{p.event});
            switch (p.prop) {
                case LLKProp::Refash:
                    EXPECT_TRUE(view->lastRefash);
                    EXPECT_EQ(view->clearSelects, 1);
                    // A reshuffle rearranges the tiles but keeps their number.
                    EXPECT_EQ(logic.Box_.size(), 16u);
                    break;
                case LLKProp::Bom:
                    ASSERT_EQ(view->bombs.size(), 1u);
                    // The bomb takes exactly one pair of equal pictures, hence 14 of 16 tiles
                    // left.
                    EXPECT_EQ(view->bombs[0].size(), 2u);
                    EXPECT_EQ(view->bombs[0][0].img, view->bombs[0][1].img);
                    EXPECT_EQ(logic.Box_.size(), 14u);
                    EXPECT_EQ(logic.StarNum(), 0);  // clearing scores nothing
                    break;
                case LLKProp::Tip:
                    EXPECT_EQ(view->tips, 1);
                    EXPECT_TRUE(logic.IsTiping());
                    EXPECT_EQ(Records(), before);
                    break;
                case LLKProp::ChangeImg: {
                    // The new image set has to reach the logic, every tile and the stored board,
                    // or a resumed level would come back with the old pictures.
                    EXPECT_NE(logic.BigImg_, big);
                    for (const LLLBox* t : logic.Box_) EXPECT_EQ(t->BigImgIndex_, logic.BigImg_);
                    const auto stored = nlohmann::json::parse(PrefsCacheMgr::GetString("BoxData3"));
                    EXPECT_EQ(stored["target"][0]["_BigImgIndex"], logic.BigImg_);
                    break;
                }
            }
        }
    }
}

TEST_F(Props, TheHintIsFreeBelowLevelThreeAndAHintWithoutAMoveCostsNothing) {
    for (int lv : {1, 2}) {
        Deal(lv, kBoard);
        MyData::Tip_Num = 0;
        MyData::SetCoinNum(0);
        // Stock and coins are both zero, so Used can only mean that the hint was free.
        EXPECT_EQ(logic.OnTips(), LLKPropResult::Used);
        EXPECT_TRUE(logic.IsTiping());
        EXPECT_EQ(logic.OnTips(), LLKPropResult::Skipped);  // already showing
    }
    EXPECT_EQ(MyData::CoinNum(), 0);

    // Two pairs set crosswise, so no pair links; on level 3 a hint would otherwise be paid for.
    Deal(3, {".....", ".ab..", ".ba..", ".....", "....."});
    MyData::Tip_Num = 1;
    // The view is still the one from the loop above, so its used list is emptied and its tip count
    // remembered.
    view->used.clear();
    const int tips = view->tips;
    EXPECT_EQ(logic.OnTips(), LLKPropResult::Skipped);
    EXPECT_EQ(MyData::Tip_Num, 1);
    // The same press again with coins instead of stock, since either way of paying must stay
    // untouched.
    MyData::Tip_Num = 0;
    MyData::SetCoinNum(500);
    EXPECT_EQ(logic.OnTips(), LLKPropResult::Skipped);
    EXPECT_EQ(MyData::CoinNum(), 500);
    EXPECT_EQ(view->tips, tips);
    EXPECT_TRUE(view->used.empty());
}

TEST_F(Props, APropWithNothingToDoCostsNothing) {
    // The bomb prop on an emptied board.
    Deal(6, {"aa"});
    // Two are held so that the second press could be paid for; the count stopping at 1 shows that
    // only the first one was.
    MyData::Bom_Num = 2;
    EXPECT_EQ(logic.OnBom(), LLKPropResult::Used);
    ASSERT_TRUE(logic.Box_.empty());
    EXPECT_EQ(logic.OnBom(), LLKPropResult::Skipped);
    EXPECT_EQ(logic.OnRefash(), LLKPropResult::Skipped);
    EXPECT_EQ(MyData::Bom_Num, 1);
    EXPECT_EQ(MyData::Refash_Num, 1);

    // A picture change with no other image set open.
    Deal(6, kBoard);
    // Sort gives the image set at each position of LvClose, and 0 there makes that set
    // unavailable. Only the set in use stays open, so there is nothing to change to.
    for (size_t k = 0; k < ImgMgr::LvClose.size(); ++k)
        if (ImgMgr::Sort[k] != logic.BigImg_) ImgMgr::LvClose[k] = 0;
    const auto before = Records();
    EXPECT_EQ(logic.OnChangeImg(), LLKPropResult::Skipped);
    EXPECT_FALSE(logic.ChangeImg());
    EXPECT_EQ(MyData::Img_Num, 1);
    EXPECT_EQ(MyData::CoinNum(), 100);
    EXPECT_EQ(Records(), before);
}

TEST_F(Props, AHammerClearedByTheBombPropFiresFirst) {
    bool seen = false;
    // Which pair the bomb takes depends on the generator, so seeds are tried until it picks the
    // pair with the hammer.
    for (uint32_t seed = 1; seed <= 30 && !seen; ++seed) {
        view = std::make_unique<FakeView>();
        Deal(6, {"Aabb"});
        // Seeded after the deal, so that numbers drawn while dealing do not affect the bomb's
        // choice.
        rng.Seed(seed);
        ASSERT_EQ(logic.OnBom(), LLKPropResult::Used);
        ASSERT_EQ(view->bombs.size(), 1u);
        // Picture 0 is the pair with the hammer. If the bomb took the other pair, no hammer may
        // fire and the next seed is tried.
        if (view->bombs[0][0].img != 0) {
            EXPECT_TRUE(view->cuizi.empty());
            continue;
        }
        seen = true;
        ASSERT_EQ(view->cuizi.size(), 1u);
        // The hammer fires from its own cell (1, 1) as the first hop and takes the two remaining
        // tiles, so one press empties the board.
        EXPECT_EQ(view->cuizi[0].hop, 0);
        EXPECT_EQ(std::make_pair(view->cuizi[0].fromX, view->cuizi[0].fromY), std::make_pair(1, 1));
        EXPECT_EQ(view->cuizi[0].tiles.size(), 2u);
        EXPECT_TRUE(logic.Box_.empty());
    }
    // Without this the test would pass even if no seed had ever reached the hammer checks.
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace pebblix::test
