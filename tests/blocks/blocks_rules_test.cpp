/*
 * Checks the block game's rules directly on the classes that hold them, with no window, taps or
 * frames. Shape tables and draw weights are read as plain data. Board tests build a small wrapper
 * around a panel without views, set cell states from rows of text and ask the panel about drops,
 * full lines and hints. Save and supply tests add a temporary data store, and the supply tests
 * also a message bus with a listener that counts what is announced. Pools are static state shared
 * by these tests, so they are shut down after each test that takes objects from them.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "blocks/ElsAddOneCtrl.h"
#include "blocks/ElsGroupBase.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsUnitUI.h"
#include "core/MessageCenter.h"
#include "core/MessagerBase.h"
#include "data/DataTestEnv.h"
#include "data/Serialization.h"
#include "engine/random.h"
#include "engine/store.h"

namespace pebblix {
namespace {

using test::DataEnv;

// Squares of an orientation as the figure of the shape table: rows top to bottom joined by " / ",
// 'o' the anchor, '#' another square, '.' a gap.
std::string Figure(StepTable steps) {
    // Each step is relative to the square before it, not to the anchor, so the positions are
    // running sums. The plus has the steps (0,0), (1,0), (0,-1), (1,1), (-1,1), which land on
    // (0,0), (1,0), (1,-1), (2,0), (1,1).
    std::vector<std::pair<int, int>> sq;
    int x = 0, y = 0;
    for (const ElsStep& s : steps) {
        x += s.dx;
        y += s.dy;
        sq.emplace_back(x, y);
    }
    // The bounds start inverted so that the first square sets all four. Drawing from the smallest
    // x and y allows squares left of or above the anchor, but it also hides any shift of the whole
    // shape. An empty table leaves the bounds inverted and gives an empty string.
    int minX = 99, maxX = -99, minY = 99, maxY = -99;
    for (auto [a, b] : sq) {
        minX = std::min(minX, a), maxX = std::max(maxX, a), minY = std::min(minY, b),
        maxY = std::max(maxY, b);
    }
    std::string out;
    for (int r = minY; r <= maxY; ++r) {
        if (r > minY) out += " / ";
        for (int c = minX; c <= maxX; ++c) {
            char ch = '.';
            // The search has no early exit, so the last square on a position decides its
            // character. A path that came back over its anchor would draw '#' there instead of
            // 'o', and the comparison with the table would fail.
            for (size_t i = 0; i < sq.size(); ++i)
                if (sq[i] == std::make_pair(c, r)) ch = i == 0 ? 'o' : '#';
            out += ch;
        }
    }
    return out;
}

TEST(BlockShapes, EveryOrientationDrawsTheFigureOfTheTable) {
    // The outer index is the kind and the inner one the entry within that kind, so the order of
    // both matters. Kinds 9 and 10 hold the same four figures, but kind 10 starts one entry later;
    // swapping them would fail here although the shapes look alike.
    const std::vector<std::vector<std::string>> figures = {
        {"o"},
        {"o / #", "o#"},
        {"o. / ##", "## / o.", "o# / .#", ".# / o#"},
        {"o / # / #", "o##"},
        {"o / # / # / #", "o###"},
        {"o / # / # / # / #", "o####"},
        {"o# / .# / .#", "..# / o##", "o. / #. / ##", "### / o.."},
        {"## / #. / o.", "o## / ..#", ".# / .# / o#", "o.. / ###"},
        {"o# / ##"},
        {"### / #.. / o..", "o## / ..# / ..#", "..# / ..# / o##", "o.. / #.. / ###"},
        {"o## / ..# / ..#", "..# / ..# / o##", "o.. / #.. / ###", "### / #.. / o.."},
        {"o#. / .##", ".# / ## / o."},
        {".## / o#.", "o. / ## / .#"},
        {"o## / ### / ###"},
        {".#. / o##", "o. / ## / #.", "o## / .#.", ".# / o# / .#"},
        {".#. / .#. / o##", "o.. / ### / #..", "o## / .#. / .#.", "..# / o## / ..#"},
        {"o.. / ### / ..#", ".#o / .#. / ##.", "#.. / ### / ..o", ".## / .#. / o#."},
        {"## / #. / #. / o.", "o### / ...#", ".# / .# / .# / o#", "o... / ####"},
        {"o# / .# / .# / .#", "...# / o###", "o. / #. / #. / ##", "#### / o..."},
        {".#. / o## / .#."},
    };
    ASSERT_EQ(figures.size(), static_cast<size_t>(ElsGroupBase::kShapeCount));
    for (int kind = 0; kind < ElsGroupBase::kShapeCount; ++kind) {
        const auto all = ElsGroupBase::OffsetsOf(kind);
        ASSERT_EQ(all.size(), figures[static_cast<size_t>(kind)].size()) << "kind " << kind;
        for (size_t e = 0; e < all.size(); ++e) {
            // Checked apart from the figure, because the figure is drawn relative to its own
            // bounds and would look the same if every square were shifted by a first step other
            // than (0,0).
            EXPECT_EQ(all[e].front().dx, 0);
            EXPECT_EQ(all[e].front().dy, 0);
            EXPECT_EQ(Figure(all[e]), figures[static_cast<size_t>(kind)][e])
                << "kind " << kind << " entry " << e;
        }
        ElsGroupBase* g = ElsGroupBase::Get(kind);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Kind(), kind);
        // The key packs colour and kind as colour * 256 + kind + 1, so kind 13 in colour 5 gives
        // 1294. The added 1 keeps kind 0 in colour 0 apart from 0, which stands for an empty slot
        // in storage. Both halves must come back unchanged.
        g->ColorIndex_ = 5;
        EXPECT_EQ(ElsGroupBase::GetPoolType(g->GetOnlyKey()), kind);
        EXPECT_EQ(ElsGroupBase::GetColorIndex(g->GetOnlyKey()), 5);
        PoolsMgr::Reset(g);
    }
    // Kinds run from 0 to 19; one step outside either end gives null instead of a piece.
    EXPECT_EQ(ElsGroupBase::Get(20), nullptr);
    EXPECT_EQ(ElsGroupBase::Get(-1), nullptr);
    PoolsMgr::Shutdown();
}

TEST(BlockShapes, DrawWeightsFollowTheScore) {
    // Totals the weights of all kinds at one score. A change to any single weight moves the total,
    // so this catches edits to kinds that the case list below does not name.
    auto sum = [](int score) {
        int s = 0;
        for (int k = 0; k < ElsGroupBase::kShapeCount; ++k) s += ElsGroupBase::RandomValue(k, 20, score);
        return s;
    };
    EXPECT_EQ(sum(0), 1850);
    EXPECT_EQ(sum(3500), 2924);
    // The same total as at 3500: the last threshold has been passed by then, and a higher score
    // changes the sum no further.
    EXPECT_EQ(sum(100000), 2924);
    std::set<int> atZero;
    for (int k = 0; k < ElsGroupBase::kShapeCount; ++k)
        if (ElsGroupBase::RandomValue(k, 20, 0) > 0) atZero.insert(k);
    // With a weight of 0 a kind cannot be picked by weight, so a game starts with these eight
    // kinds. The single square (0), the big corner (9) and the plus (19) come in at higher scores.
    EXPECT_EQ(atZero, (std::set<int>{1, 2, 3, 4, 5, 8, 10, 13}));
    struct Case {
        int kind, score, weight;
    };
    // The pairs straddle the thresholds, which are not all of one form: kind 9 needs more than
    // 200, while kind 0 starts at exactly 100 and kind 19 at exactly 3500. Halving drops the
    // fraction, so 75 becomes 37. A kind outside the table weighs 1, not 0.
    for (const Case& c : std::vector<Case>{{9, 200, 0},
                                           {9, 201, 100},
                                           {8, 499, 75},
                                           {8, 500, 37},
                                           {13, 599, 75},
                                           {13, 600, 37},
                                           {5, 500, 50},
                                           {0, 99, 0},
                                           {0, 100, 50},
                                           {19, 3499, 0},
                                           {19, 3500, 50},
                                           {2, 0, 600},
                                           {20, 0, 1},
                                           {57, 0, 1}})
        EXPECT_EQ(ElsGroupBase::RandomValue(c.kind, 20, c.score), c.weight) << c.kind << " at " << c.score;
}

// A board without views, filled from rows of text: '.' free, '#' filled, 'x' disabled.
struct Board {
    // Building the panel also loads a board left in the data store, so a Board without rows shows
    // what was saved. Rows given here are written over that afterwards. Each row needs at least
    // ten characters, since x runs to 9 unchecked; rows left out keep the state the panel gave
    // them.
    explicit Board(const std::vector<std::string>& rows = {}) : panel(nullptr, {0, 0}) {
        for (int y = 0; y < static_cast<int>(rows.size()); ++y)
            for (int x = 0; x < 10; ++x) {
                const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                panel.Cell(x, y)->SetStatus(c == '#'   ? ElsStatus::FILL
                                            : c == 'x' ? ElsStatus::NOUSE
                                                       : ElsStatus::NONE);
            }
    }
    ~Board() {}
    ElsUnitUI* at(int x, int y) { return panel.Cell(x, y); }
    ElsPanelUI panel;
};

class BlockBoard : public ::testing::Test {
  protected:
    // Runs once the boards of the test body are gone, so nothing still holds a pooled object when
    // the pools go, and the next test starts with new ones.
    void TearDown() override { PoolsMgr::Shutdown(); }
};

TEST_F(BlockBoard, SnapsToTheNearestFreeCellWithin43UnitsFirstInColumnOrderOnATie) {
    Board b;
    // Cell (x, y) sits at 61·(x, y) + (10, 10).
    EXPECT_EQ(b.panel.GetMinDis_({10 + 61 * 3 + 20, 10 + 61 * 4 - 5}), b.at(3, 4));
    // The limit is inclusive: this point is exactly 43 above the centre of (3, 0) and snaps, the
    // next one is 44 above it and does not. It also shows that a point just outside the board can
    // still snap to an edge cell.
    EXPECT_EQ(b.panel.GetMinDis_({10 + 61 * 3, 10 - 43}), b.at(3, 0));
    EXPECT_EQ(b.panel.GetMinDis_({10 + 61 * 3, 10 - 44}), nullptr);
    // Halfway between (3, 4) and (4, 4): the column met first wins.
    EXPECT_EQ(b.panel.GetMinDis_({10 + 61 * 3 + 30.5f, 10 + 61 * 4}), b.at(3, 4));
    // Halfway between (3, 4) and (3, 5): same column, the row met first.
    EXPECT_EQ(b.panel.GetMinDis_({10 + 61 * 3, 10 + 61 * 4 + 30.5f}), b.at(3, 4));
    // Far outside the board.
    EXPECT_EQ(b.panel.GetMinDis_({-100, -100}), nullptr);
    // Filled cells are not candidates: the next free one is too far.
    b.at(3, 4)->SetStatus(ElsStatus::FILL);
    EXPECT_EQ(b.panel.GetMinDis_({10 + 61 * 3, 10 + 61 * 4}), nullptr);
}

TEST_F(BlockBoard, FreeCellsByStateAndReservation) {
    Board b;
    ElsUnitUI* c = b.at(0, 0);
    struct Case {
        ElsStatus s;
        ElsStatus pre;
        bool reserved, free;
    };
    for (const Case& k : std::vector<Case>{{ElsStatus::NONE, ElsStatus::NONE, false, true},
                                           {ElsStatus::NONE, ElsStatus::NONE, true, false},
                                           {ElsStatus::HIGHLIGHT, ElsStatus::NONE, false, true},
                                           {ElsStatus::READY_BOM, ElsStatus::NONE, false, true},
                                           {ElsStatus::READY_BOM, ElsStatus::FILL, false, false},
                                           {ElsStatus::FILL, ElsStatus::NONE, false, false},
                                           {ElsStatus::NOUSE, ElsStatus::NONE, false, false},
                                           {ElsStatus::READY, ElsStatus::NONE, false, false}}) {
        // The state is set first and the two fields after it, so nothing SetStatus does to them
        // can alter the case. A READY_BOM cell is judged by what it was before the mark: free if
        // only a preview lay there, taken if it was filled.
        c->SetStatus(k.s);
        c->PreStatus_ = k.pre;
        c->Ready2Fill_ = k.reserved;
        EXPECT_EQ(c->CanPush(), k.free) << static_cast<int>(k.s);
    }
}

TEST_F(BlockBoard, FullLinesCountPreviewsColumnsFirstAndNeverDisabledCells) {
    Board b({"#########.", "..........", "..........", "..........", "..........", "..........", "..........",
             "..........", "..........", "........x."});
    std::vector<ElsUnitUI*> list;
    // Nine filled cells in row 0 do not make a line. The free cell at (9, 0) is the one that both
    // the row and column 9 will need below.
    EXPECT_EQ(b.panel.GetBomBlock_(list), 0);
    // The preview of a piece counts as placed.
    b.at(9, 0)->SetHighlight(2);
    EXPECT_EQ(b.panel.GetBomBlock_(list), 1);
    EXPECT_EQ(list.size(), 10u);
    // A column through the row: 2 lines, the shared cell listed once; columns come first.
    for (int y = 1; y < 10; ++y) b.at(9, y)->SetStatus(ElsStatus::FILL);
    list.clear();
    // Column 9 gives the first ten cells, from (9, 0) down to (9, 9), and row 0 adds the nine it
    // does not share with it: 19 cells for 2 lines. The line count therefore can't be worked out
    // from the length of the list.
    EXPECT_EQ(b.panel.GetBomBlock_(list), 2);
    EXPECT_EQ(list.size(), 19u);
    EXPECT_EQ(list.front(), b.at(9, 0));
    EXPECT_EQ(list[9], b.at(9, 9));
    // A column with a disabled cell is never full.
    for (int y = 0; y < 10; ++y)
        if (y != 9) b.at(8, y)->SetStatus(ElsStatus::FILL);
    list.clear();
    // Column 8 now has nine filled cells and the disabled one at (8, 9), so the count stays at
    // column 9 and row 0.
    EXPECT_EQ(b.panel.GetBomBlock_(list), 2);
    // A READY_BOM mark breaks a line too.
    b.at(0, 0)->SetReadyBom(true);
    list.clear();
    // Only column 9 is left, because row 0 now holds a marked cell. Lines have to be counted
    // before their cells are marked, or after the marks are lifted; a recount on marked cells
    // comes out too low.
    EXPECT_EQ(b.panel.GetBomBlock_(list), 1);
}

TEST_F(BlockBoard, AReadyBomMarkRemembersWhatTheCellWas) {
    Board b;
    ElsUnitUI* filled = b.at(1, 1);
    filled->SetStatus(ElsStatus::FILL);
    ElsUnitUI* preview = b.at(2, 2);
    preview->SetHighlight(3);
    ElsUnitUI* reserved = b.at(3, 3);
    reserved->Ready();
    // The mark stores in PreStatus_ what the cell should return to, which is not always its
    // present state. A preview is remembered as free because nothing has been placed, and a cell
    // reserved by Ready() as filled because a piece is already on its way.
    for (ElsUnitUI* c : {filled, preview, reserved}) c->SetReadyBom(true);
    EXPECT_EQ(filled->PreStatus_, ElsStatus::FILL);
    EXPECT_EQ(preview->PreStatus_, ElsStatus::NONE);
    EXPECT_EQ(reserved->PreStatus_, ElsStatus::FILL);
    for (ElsUnitUI* c : {filled, preview, reserved}) EXPECT_EQ(c->Status(), ElsStatus::READY_BOM);
    for (ElsUnitUI* c : {filled, preview, reserved}) c->SetReadyBom(false);
    EXPECT_EQ(filled->Status(), ElsStatus::FILL);
    // Lifting the mark does not bring the preview back: the cell is free again, and a piece still
    // held over it has to be highlighted anew.
    EXPECT_EQ(preview->Status(), ElsStatus::NONE);
    EXPECT_EQ(reserved->Status(), ElsStatus::FILL);
}

TEST_F(BlockBoard, TheHintIsTheLastFittingPlacementOfTheFirstOfferedPieceThatFits) {
    Board b({"..........", "..........", "..........", "..........", "..........", "..........", "..........",
             "..........", "..........", ".........."});
    int n = 0;
    const auto square = ElsGroupBase::OffsetsOf(static_cast<int>(PoolType::Zfx2x2))[0];
    auto cells = b.panel.AllConfirm(square, n);
    // A 2 × 2 anchored at its top left fits with x and y from 0 to 8, which is 9 × 9 = 81
    // placements. The count covers all of them, while the returned cells belong to the last one
    // found, at (8, 8).
    EXPECT_EQ(n, 81);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], b.at(8, 8));
    // The plus, anchored on its left arm, needs the cells right, above-right, below-right and two right.
    const auto plus = ElsGroupBase::OffsetsOf(static_cast<int>(PoolType::Zfx010x111x010))[0];
    std::vector<ElsUnitUI*> out;
    EXPECT_TRUE(b.panel.SingleData(plus, b.at(0, 1), out));
    // The cells come in the order of the steps, anchor first, not sorted by position. Code that
    // reads the front of the list gets the anchor.
    EXPECT_EQ(out, (std::vector<ElsUnitUI*>{b.at(0, 1), b.at(1, 1), b.at(1, 0), b.at(2, 1), b.at(1, 2)}));
    // From (0, 0) the square above right would be (1, -1), off the board. A failed placement also
    // empties the list, so the cells of the earlier success can't be mistaken for a result.
    EXPECT_FALSE(b.panel.SingleData(plus, b.at(0, 0), out));
    EXPECT_TRUE(out.empty());
    // The right arm would be at (10, 5), one column past the edge.
    EXPECT_FALSE(b.panel.SingleData(plus, b.at(8, 5), out));
    b.at(2, 1)->SetStatus(ElsStatus::FILL);
    EXPECT_FALSE(b.panel.SingleData(plus, b.at(0, 1), out));

    // One legal placement: touching the piece shows it at once.
    Board tight({"#########.", "#########.", "##########", "##########", "##########", "##########",
                 "##########", "##########", "##########", "##########"});
    const auto domino = ElsGroupBase::OffsetsOf(static_cast<int>(PoolType::Zfx1x2))[0];
    cells = tight.panel.AllConfirm(domino, n);
    // The count is set anew by each call; it does not add to the 81 left in the variable from
    // before.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(cells, (std::vector<ElsUnitUI*>{tight.at(9, 0), tight.at(9, 1)}));
}

TEST_F(BlockBoard, TheIdleHintWaitsItsPeriodAndSkipsTheStorageSlot) {
    // PlayerNum_ is static and outlives the panel. It is zeroed here and again at the end, so that
    // neither this test nor a later one starts with a waiting time lengthened by earlier resets.
    ElsPanelUI::PlayerNum_ = 0;
    engine::Log::SetQuiet(true);  // piece views without their package
    Board b;
    EXPECT_EQ(b.panel.NOUSE_TIME(), 15000);
    ElsGroupUI storage;
    storage.Refash(3, 0, ElsGroupBase::OffsetsOf(0)[0], nullptr, {0, 0}, false);
    ElsGroupUI offered;
    offered.Refash(1, 0, ElsGroupBase::OffsetsOf(static_cast<int>(PoolType::Zfx1x5))[1], nullptr, {0, 0},
                   false);
    // The place in the array is the slot: 0 to 2 are the offer, 3 is storage. A slot without a
    // piece is null, and the panel has to pass over it.
    std::array<ElsGroupUI*, 4> views{nullptr, &offered, nullptr, &storage};
    // With 16 ms counted per call, 15000 / 16 gives 937 calls and 14992 ms, just short of the
    // period. The next call reaches 15008; the second one after the loop is slack.
    for (int t = 0; t < 15000 / 16; ++t) b.panel.TimeUpdate(views);
    EXPECT_FALSE(b.panel.HasTip());
    b.panel.TimeUpdate(views);
    b.panel.TimeUpdate(views);
    ASSERT_TRUE(b.panel.HasTip());
    // The horizontal five, last fitting anchor in column order: (5, 9).
    EXPECT_EQ(b.panel.TipCells().front(), b.at(5, 9));
    // The five squares run from x = 5 to x = 9 in row 9, so the far end must carry the hint mark
    // as well as the anchor.
    EXPECT_EQ(b.at(9, 9)->GetTips(), Tips::TIPS);
    // Only the storage piece: never hinted.
    b.panel.ClearAllTip();
    views = {nullptr, nullptr, nullptr, &storage};
    b.panel.TimeUpdate(views, true);
    EXPECT_FALSE(b.panel.HasTip());
    // Two resets later the hint waits 40000.
    b.panel.Reset();
    // The first reset leaves the period as it was; only the second one lengthens it.
    EXPECT_EQ(b.panel.NOUSE_TIME(), 15000);
    b.panel.Reset();
    EXPECT_EQ(b.panel.NOUSE_TIME(), 40000);
    ElsPanelUI::PlayerNum_ = 0;
}

TEST_F(BlockBoard, TutorialBoardsLayOutTheirHoles) {
    Board b;
    // Counts one state over all 100 cells. In each layout the free and filled cells add up to
    // fewer than 100, so the remaining cells are in another state and take no part.
    auto count = [&b](ElsStatus s) {
        int n = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) n += b.at(x, y)->Status() == s;
        return n;
    };
    b.panel.SetGuilde1();
    EXPECT_EQ(count(ElsStatus::NONE), 4);
    EXPECT_EQ(count(ElsStatus::FILL), 16);
    EXPECT_EQ(b.at(4, 4)->Color(), 1);
    b.panel.SetGuilde2();
    EXPECT_EQ(count(ElsStatus::NONE), 5);
    EXPECT_EQ(count(ElsStatus::FILL), 25);
    EXPECT_EQ(b.at(6, 4)->Status(), ElsStatus::NONE);
    EXPECT_EQ(b.at(5, 5)->Status(), ElsStatus::FILL);
    b.panel.SetGuilde3();
    EXPECT_EQ(count(ElsStatus::NONE), 9);
    // Three full rows and three full columns cover 30 + 30 - 9 = 51 cells. The 9 where they cross
    // are the hole, which leaves 42 filled.
    EXPECT_EQ(count(ElsStatus::FILL), 42);
    EXPECT_EQ(b.at(0, 5)->Color(), 3);
    // A 3 × 3 into the hole clears three rows and three columns.
    std::vector<ElsUnitUI*> cells;
    ASSERT_TRUE(b.panel.SingleData(ElsGroupBase::OffsetsOf(13)[0], b.at(4, 4), cells));
    // The cells are only previewed, not filled. That is enough for the line count, which treats a
    // preview as placed.
    for (ElsUnitUI* c : cells) c->SetHighlight(0);
    std::vector<ElsUnitUI*> lines;
    EXPECT_EQ(b.panel.GetBomBlock_(lines), 6);
    // Nine points for the squares of the piece and 10 * 21 for six lines make 219.
    EXPECT_EQ(static_cast<int>(cells.size()) + 10 * ElsGroupUI::GetSum(6), 219);
}

TEST(BlockScoring, LinePointsGrowWithTheLinesClearedTogether) {
    // GetSum(n) is 1 + 2 + ... + n, so n lines cleared at once pay more than n single ones: three
    // together give 10 * 6 = 60, three apart only 30.
    const std::map<int, int> points = {{0, 0}, {1, 10}, {2, 30}, {3, 60}, {4, 100}, {5, 150}, {6, 210}};
    for (auto [lines, p] : points) EXPECT_EQ(10 * ElsGroupUI::GetSum(lines), p) << lines;
}

// ---- saved board and slots ----

class BlockSave : public ::testing::Test {
  protected:
    void TearDown() override { PoolsMgr::Shutdown(); }
    // The store lives as long as the fixture, so the pools are shut down in TearDown while it
    // still exists.
    DataEnv env;
};

TEST_F(BlockSave, SaveThenRestoreGivesEveryCellBackInItsPlace) {
    {
        Board b;
        // Two mirrored cells with different colours: if saving or loading swapped x and y, colours
        // 6 and 2 would change places. Cells used on the diagonal can't show that.
        b.at(1, 7)->SetStatus(ElsStatus::FILL, 6);
        b.at(7, 1)->SetStatus(ElsStatus::FILL, 2);
        b.at(4, 4)->SetHighlight(3);
        b.at(5, 5)->SetStatus(ElsStatus::FILL, 1);
        b.at(5, 5)->SetReadyBom(true);
        b.at(9, 0)->SetStatus(ElsStatus::NOUSE, 0);
        b.panel.SaveData();
    }
    const auto saved = Serialization<int, int>::FromJson(env.store().GetString("ZfxDic"));
    ASSERT_TRUE(saved);
    // Every cell is written, free ones too. The key is 10 * x + y, so (1, 7) is 17, and the value
    // is colour * 256 + state + 1, so a filled cell of colour 6 is 6 * 256 + 2 = 1538 and a free
    // one of colour 0 is 1.
    EXPECT_EQ(saved->ToDictionary().size(), 100u);
    EXPECT_EQ(saved->keys.front(), 0);
    EXPECT_EQ(saved->ToDictionary().at(17), 6 * 256 + 2);
    EXPECT_EQ(saved->ToDictionary().at(44), 3 * 256 + 2);  // a preview saves as filled
    EXPECT_EQ(saved->ToDictionary().at(55), 1 * 256 + 2);  // so does a READY_BOM mark
    EXPECT_EQ(saved->ToDictionary().at(0), 1);

    // Built without rows, so all its states come from the saved text. The first board went out of
    // scope before this one was made.
    Board r;
    EXPECT_EQ(r.at(1, 7)->Status(), ElsStatus::FILL);
    EXPECT_EQ(r.at(1, 7)->Color(), 6);
    EXPECT_EQ(r.at(7, 1)->Color(), 2);
    EXPECT_EQ(r.at(7, 1)->Status(), ElsStatus::FILL);
    EXPECT_EQ(r.at(4, 4)->Status(), ElsStatus::FILL);
    EXPECT_EQ(r.at(5, 5)->Status(), ElsStatus::FILL);
    EXPECT_EQ(r.at(9, 0)->Status(), ElsStatus::NOUSE);
    EXPECT_EQ(r.at(1, 1)->Status(), ElsStatus::NONE);
    // A reset also removes the saved board; otherwise a panel built later would bring back the old
    // cells.
    r.panel.Reset();
    EXPECT_FALSE(env.store().HasKey("ZfxDic"));
}

TEST_F(BlockSave, UnreadableCellsStartEmptyAndTheRestIsKept) {
    // Created before the board because the warnings are raised while the panel is being built.
    test::LogCapture warn(engine::LogType::Warning);
    // Unknown colour, unknown state, a key off the board, a negative code; one good cell.
    env.store().SetString("ZfxDic", R"({"keys":[3,4,5,200,6,7],"values":[2306,263,-5,258,514,3]})");
    {
        // The values split as 2306 = 9 * 256 + 2 (colour 9), 263 = 256 + 7 (state 6) and 514 = 2 *
        // 256 + 2 (filled, colour 2). Key 200 is past the last cell, 99. Each entry is judged by
        // itself, so the bad ones do not cost the good cell at key 6.
        Board b;
        EXPECT_EQ(b.at(0, 3)->Status(), ElsStatus::NONE);
        EXPECT_EQ(b.at(0, 4)->Status(), ElsStatus::NONE);
        EXPECT_EQ(b.at(0, 5)->Status(), ElsStatus::NONE);
        EXPECT_EQ(b.at(0, 6)->Status(), ElsStatus::FILL);
        EXPECT_EQ(b.at(0, 6)->Color(), 2);
        EXPECT_EQ(b.at(0, 7)->Status(), ElsStatus::NONE);  // state 2 (a preview) is never stored
    }
    EXPECT_FALSE(warn.lines.empty());
    // Four ways for the whole text to be unusable: no JSON, keys that are not a list, a list at
    // the top, and a value that is not a number. Each has to give an empty board rather than stop
    // the game from opening.
    for (const char* bad : {"not json", "{\"keys\":7}", "[]", "{\"keys\":[1],\"values\":[\"x\"]}"}) {
        env.store().SetString("ZfxDic", bad);
        Board b;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) EXPECT_EQ(b.at(x, y)->Status(), ElsStatus::NONE) << bad;
    }
}

// Collects what the supply says on the bus.
struct Listener : MessagerBase {
    Listener() {
        for (MsgID id : {MsgID::ElsBest, MsgID::ReportScore, MsgID::CompareScore, MsgID::Refash1010Group,
                         MsgID::UseCoin})
            Bind(id, [this, id](IMsg* m) {
                // Each message is counted whatever it carries, but a value is kept only when the
                // payload is an integer. Clearing count therefore leaves the values in last as
                // they were.
                ++count[id];
                if (auto* v = dynamic_cast<MsgInt*>(m)) last[id] = v->Value_;
                return MsgRstInt::One();
            });
    }
    std::map<MsgID, int> count, last;
};

class BlockSupply : public ::testing::Test {
  protected:
    BlockSupply() {
        // The center has to exist before the listener binds to it. Taking down goes the other way
        // round: listener, center, then the pools, with the data store last because it is a
        // member.
        center = std::make_unique<MessageCenter>();
        listener = std::make_unique<Listener>();
    }
    ~BlockSupply() override {
        listener.reset();
        center.reset();
        PoolsMgr::Shutdown();
    }
    DataEnv env;
    std::unique_ptr<MessageCenter> center;
    std::unique_ptr<Listener> listener;
};

TEST_F(BlockSupply, TheFirstTwoPiecesOfEveryOfferFitTheBoardAsItStood) {
    // A fixed seed gives the same boards and scores on each run.
    engine::Random rng(7);
    ElsParams params;
    int offers = 0, exhausted = 0;
    for (int round = 0; round < 400; ++round) {
        Board b;
        // Boards from nearly empty to nearly full.
        const float density = static_cast<float>(round % 20) / 20.0f;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (rng.Value() < density) b.at(x, y)->SetStatus(ElsStatus::FILL);
        params.score = rng.Range(0, 5000);
        ElsAddOneCtrl ctrl(&params);
        ctrl.RefashButtom(-1);
        ++offers;
        // Once the redraws are used up the supply keeps what it last drew, fitting or not, so
        // there is no promise to check and the round is only counted.
        if (ctrl.LastRedraws() >= ElsAddOneCtrl::kMaxRedraw) {
            ++exhausted;
            continue;
        }
        for (int slot = 0; slot < 3; ++slot) ASSERT_NE(ctrl.Group(slot), nullptr);
        EXPECT_EQ(ElsAddOneCtrl::CheckCanPush(ctrl.Group(0)), 1) << "round " << round;
        EXPECT_EQ(ElsAddOneCtrl::CheckCanPush(ctrl.Group(1)), 1) << "round " << round;
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(env.cache->GetInt(ElsAddOneCtrl::SlotKey(slot)), ctrl.Group(slot)->GetOnlyKey());
    }
    // Keeps the skipped rounds from hollowing out the test: more than 300 of the 400 must have
    // been checked in full, and at least one must have run out of redraws.
    EXPECT_GT(offers - exhausted, 300);
    EXPECT_GT(exhausted, 0);  // the fullest boards do run out
}

TEST_F(BlockSupply, ABoardWhereNothingFitsSpendsTheRedrawsAndStoresNoKeys) {
    Board b({"##########", "##########", "##########", "##########", "##########", "##########", "##########",
             "##########", "##########", "##########"});
    ElsParams params;
    ElsAddOneCtrl ctrl(&params);
    ctrl.RefashButtom(-1);
    EXPECT_EQ(ctrl.LastRedraws(), 200);
    for (int slot = 0; slot < 3; ++slot) {
        // The slots are still filled, so the offer is never left empty, but their stored keys stay
        // 0, the value of an empty slot.
        EXPECT_NE(ctrl.Group(slot), nullptr);
        EXPECT_EQ(PrefsCacheMgr::GetInt(ElsAddOneCtrl::SlotKey(slot)), 0);
    }
    // The rejected pieces went back to their pools: far fewer objects than draws.
    int made = 0;
    // Kinds that were not drawn may have no pool, hence the null check. Without reuse, 200 redraws
    // would have created far more than 40 pieces.
    for (int k = 0; k < ElsGroupBase::kShapeCount; ++k)
        if (auto* pool = PoolsMgr::FindPool(static_cast<PoolType>(k))) made += pool->CreateCount;
    EXPECT_LT(made, 40);
}

TEST_F(BlockSupply, RefillsOnlyWhenTheThreeOfferedSlotsAreEmpty) {
    Board b;
    ElsParams params;
    ElsAddOneCtrl ctrl(&params);
    ctrl.RefashButtom(-1);
    ElsGroupBase* third = ctrl.Group(2);
    // The argument is the slot whose piece has been used, and -1 means none. The slot is emptied,
    // but new pieces are dealt only when slots 0 to 2 are all empty, so the third piece must
    // survive both calls.
    ctrl.RefashButtom(0);
    ctrl.RefashButtom(1);
    EXPECT_EQ(ctrl.Group(2), third);
    EXPECT_EQ(ctrl.Group(0), nullptr);
    // Parking the last offered piece in storage empties the offer: the next tick deals three.
    listener->count.clear();
    // Moves the piece itself, not a copy, and its stored key moves with it: slot 2 goes to 0 and
    // slot 3 takes the key. The price of 4 coins is announced on the bus.
    ctrl.OnSwitchButtom(2, 3);
    EXPECT_EQ(ctrl.Group(3), third);
    EXPECT_EQ(listener->last[MsgID::UseCoin], 4);
    EXPECT_EQ(PrefsCacheMgr::GetInt(ElsAddOneCtrl::SlotKey(2)), 0);
    EXPECT_EQ(PrefsCacheMgr::GetInt(ElsAddOneCtrl::SlotKey(3)), third->GetOnlyKey());
    ctrl.RefashButtom(-1);
    for (int slot = 0; slot < 3; ++slot) EXPECT_NE(ctrl.Group(slot), nullptr);
    EXPECT_EQ(ctrl.Group(3), third);
    // A second park into a full storage slot is refused: no piece is lost.
    ctrl.OnSwitchButtom(0, 3);
    EXPECT_EQ(ctrl.Group(3), third);
    EXPECT_NE(ctrl.Group(0), nullptr);
    // The rescue: three single squares, not stored.
    ctrl.Get3Block();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(ctrl.Group(slot)->Kind(), 0);
        EXPECT_EQ(PrefsCacheMgr::GetInt(ElsAddOneCtrl::SlotKey(slot)), 0);
    }
}

TEST_F(BlockSupply, RestoredSlotsKeepTheirPiecesAndUnknownOnesStartEmpty) {
    PrefsCacheMgr::SetInt("ElsGroups_0", 3 * 256 + 13 + 1);  // a 3 × 3 of colour 3
    PrefsCacheMgr::SetInt("ElsGroups_1", 2 * 256 + 25);      // kind 24: unknown
    PrefsCacheMgr::SetInt("ElsGroups_2", 12 * 256 + 2);      // colour 12: unknown
    PrefsCacheMgr::SetInt("ElsGroups_3", 7 * 256 + 5);       // a line of four of colour 7
    ElsParams params;
    ElsAddOneCtrl ctrl(&params);
    // Slots are read in the same colour * 256 + kind + 1 form: 2 * 256 + 25 asks for kind 24, and
    // the last kind is 19. An unreadable slot is left empty and its key set to 0, and the views
    // are told once for all slots together.
    ctrl.InitButtom();
    ASSERT_NE(ctrl.Group(0), nullptr);
    EXPECT_EQ(ctrl.Group(0)->Kind(), 13);
    EXPECT_EQ(ctrl.Group(0)->ColorIndex_, 3);
    EXPECT_EQ(ctrl.Group(1), nullptr);
    EXPECT_EQ(ctrl.Group(2), nullptr);
    ASSERT_NE(ctrl.Group(3), nullptr);
    EXPECT_EQ(ctrl.Group(3)->Kind(), 4);
    EXPECT_EQ(PrefsCacheMgr::GetInt("ElsGroups_1"), 0);
    EXPECT_EQ(listener->count[MsgID::Refash1010Group], 1);
}

TEST_F(BlockSupply, TheBestScoreIsAnnouncedOnceWhenReachedAndReportedOnEveryChangeFromThere) {
    env.store().SetInt("MaxEls1010Score", 100);
    env.store().SetInt("Els1010Score", 40);
    ElsParams params;
    EXPECT_EQ(params.score, 40);
    EXPECT_EQ(params.MaxScore(), 100);
    EXPECT_EQ(listener->count[MsgID::ReportScore], 0);
    // SetScore adds to the score rather than replacing it: 40 + 50 = 90 stays below the best of
    // 100, the next 10 reach it exactly, and 5 more make 105.
    params.SetScore(50);
    EXPECT_EQ(listener->count[MsgID::ElsBest], 0);
    params.SetScore(10);  // exactly the best
    EXPECT_EQ(listener->count[MsgID::ElsBest], 1);
    EXPECT_EQ(listener->count[MsgID::ReportScore], 1);
    EXPECT_EQ(listener->last[MsgID::CompareScore], 100);
    params.SetScore(5);
    // The announcement is made once, while the report repeats with each later change. The best
    // then moves along with the score, and both are stored at once.
    EXPECT_EQ(listener->count[MsgID::ElsBest], 1);
    EXPECT_EQ(listener->count[MsgID::ReportScore], 2);
    EXPECT_EQ(env.store().GetInt("MaxEls1010Score"), 105);
    EXPECT_EQ(env.store().GetInt("Els1010Score"), 105);
    // A reset clears the score in memory and in the store but leaves the best at 105.
    params.Reset();
    EXPECT_EQ(params.score, 0);
    EXPECT_EQ(params.MaxScore(), 105);
    EXPECT_EQ(env.store().GetInt("Els1010Score"), 0);
}

TEST_F(BlockSupply, NegativeStoredScoresReadAsZero) {
    env.store().SetInt("MaxEls1010Score", -3);
    env.store().SetInt("Els1010Score", -20);
    test::LogCapture warn(engine::LogType::Warning);
    ElsParams params;
    EXPECT_EQ(params.score, 0);
    EXPECT_EQ(params.MaxScore(), 0);
    // One warning for each of the two values; they are corrected separately.
    EXPECT_EQ(warn.lines.size(), 2u);
}

}  // namespace
}  // namespace pebblix
