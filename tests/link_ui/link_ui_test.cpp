/*
 * Runs the tile-linking game through a harness and compares what the window shows with what the
 * rules hold. A Play starts the game at a chosen level; the tests then read tiles from the logic,
 * find the matching buttons in the window, tap them and let game time pass. Changes to the
 * selection and the tile list are checked straight after a tap, while lines, stars, marks and
 * button positions depend on how long the harness has run since. The waits are therefore part of
 * the checks: a changed animation length can fail a test whose rules still hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/board/LLLBox.h"
#include "link/catalogue/ImgMgr.h"
#include "link/view/Yindao.h"
#include "link/windows/BomTipWnd.h"
#include "link/windows/CuiziTipWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/TimeTipWnd.h"
#include "meta/MainWnd.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "ui/UIUtils.h"

namespace pebblix {
namespace {

using test::GameHarness;
using toolkit::GButton;
using toolkit::GObject;

// Level 0 adds no setting, so the game starts as on a first run, which the tutorial tests need.
// Level 139 gives the setting "dev.level=139". The layout checks count on the 640 x 1136 size.
GameOptions AtLevel(int level) {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    if (level > 0) o.settings = {"dev.level=" + std::to_string(level)};
    return o;
}

// The game after the splash, on its first board.
struct Play {
    explicit Play(int level) : h(AtLevel(level)) { h.Run(3.0); }
    // Null until the view host exists. logic() has no such check, so tests assert wnd() before
    // they use it.
    LLLookWnd* wnd() { return LLLookViewHost::inst() ? LLLookViewHost::inst()->Wnd() : nullptr; }
    LLLookLogic& logic() { return LLLookViewHost::inst()->Ctrl()->Logic_; }

    // Goes through root coordinates because those are what the harness taps in; a button's own x
    // and y are relative to its parent.
    engine::Vec2 Centre(const GObject* b) { return b->LocalToRoot({b->width() * 0.5f, b->height() * 0.5f}); }
    void TapButton(const GObject* b) {
        const engine::Vec2 p = Centre(b);
        h.Tap(p.x, p.y);
    }
    // The first pair the board's own search can link: its two buttons.
    std::pair<GButton*, GButton*> LinkablePair(std::vector<Point>* path = nullptr) {
        // The first and last points of the route are the cells of the two tiles, so the buttons
        // are looked up there. With no link both buttons are null and the caller's path stays as
        // it was.
        std::vector<Point> points;
        if (!logic().DrawLine(points) || points.size() < 2) return {nullptr, nullptr};
        if (path) *path = points;
        return {wnd()->FindBox(points.front().X, points.front().Y),
                wnd()->FindBox(points.back().X, points.back().Y)};
    }

    GameHarness h;
};

// Compares each axis by itself, not the distance: with 0.6, (10, 10) matches (10.5, 9.5) but not
// (10.7, 10).
bool Near(engine::Vec2 a, engine::Vec2 b, float eps = 0.6f) {
    return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps;
}

// The two end points of a shown line piece ("boxs" coordinates): its art ends 12 px inside.
std::pair<engine::Vec2, engine::Vec2> Ends(const GObject* piece) {
    // The longer side gives the direction, and a square piece counts as horizontal. A piece at
    // (100, 50), 24 wide and 104 high, ends at (112, 62) and (112, 142).
    const bool shu = piece->height() > piece->width();
    if (shu)
        return {{piece->x() + 12, piece->y() + 12}, {piece->x() + 12, piece->y() + piece->height() - 12}};
    return {{piece->x() + 12, piece->y() + 12}, {piece->x() + piece->width() - 12, piece->y() + 12}};
}

TEST(LinkWindowLayout, TilesSitOnTheirCells) {
    EXPECT_EQ(LLLookWnd::SizeFor("7-10"), 75);
    EXPECT_EQ(LLLookWnd::SizeFor("9-13"), 60);
    EXPECT_EQ(LLLookWnd::SizeFor("5-5"), 92);
    // A text that names no board size still gives a usable tile size, the same as for 9-13.
    EXPECT_EQ(LLLookWnd::SizeFor("nonsense"), 60);

    Play p(139);  // 9 × 13 with bombs and hammers
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(p.logic().ModelStr_, "9-13");
    EXPECT_EQ(w->SingleSize(), 60);
    // The loop below walks the buttons only, so a tile without a button would go unnoticed but for
    // this count.
    ASSERT_EQ(w->BoxComs().size(), p.logic().Box_.size());
    int bombs = 0, hammers = 0;
    for (GButton* b : w->BoxComs()) {
        const LLLBox* t = w->GetBox(b);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(Near(b->xy(), w->CellPos(t->X, t->Y))) << t->X << "," << t->Y;
        EXPECT_FLOAT_EQ(b->width(), 60);
        EXPECT_FLOAT_EQ(b->scaleX(), 1);  // the entrance is over
        // An unmarked tile adds its index 0, so a sum above zero means that at least one button
        // shows the mark.
        bombs += b->GetController("bomStatus")->selectedIndex();
        hammers += b->GetController("isCuizi")->selectedIndex();
    }
    EXPECT_GT(bombs, 0);
    EXPECT_GT(hammers, 0);
    // The whole board lies inside the window, above the banner strip.
    const GButton* last = w->FindBox(9, 13);
    // The deal may leave this corner cell empty, and then the bounds are not checked.
    if (last) {
        // (60, 60) is the tile's own bottom right corner, which has to end at or above 1136 - 90 =
        // 1046.
        const engine::Vec2 corner = last->LocalToRoot({60, 60});
        EXPECT_LE(corner.x, 640);
        EXPECT_LE(corner.y, 1136 - 90);
    }
    // The ring path runs a quarter tile (and half a gap) outside the tiles.
    const engine::Vec2 ring = w->PointPos(0, 0);
    const engine::Vec2 first = w->CellPos(1, 1);
    // For a 60 px tile the quarter is 15, which with the 5 makes the ring point 20 px up and left
    // of the first tile.
    EXPECT_FLOAT_EQ(first.x - ring.x, 15 + 5);
    EXPECT_FLOAT_EQ(first.y - ring.y, 15 + 5);
    // Cell (10, 14) is one past the last column and row of a 9 x 13 board. The distance is taken
    // from the last tile's far edge, hence the + 60 below.
    const engine::Vec2 far = w->PointPos(10, 14);
    const engine::Vec2 lastCell = w->CellPos(9, 13);
    EXPECT_FLOAT_EQ(far.x - (lastCell.x + 60), 20);
    EXPECT_FLOAT_EQ(far.y - (lastCell.y + 60), 20);
}

// Level 88 deals a full 7 x 10 board: its corner tiles sit 10 px in from the board's corner and
// (s + 5) px apart, and the far corner tile ends inside the board's frame.
TEST(LinkWindowLayout, SevenByTenCorners) {
    Play p(88);
    p.h.Run(2.0);  // the entrance is over
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    // The corner positions below count 6 steps across and 9 down, which holds only for a 7 x 10
    // board.
    ASSERT_EQ(p.logic().MaxWidth_, 7);
    ASSERT_EQ(p.logic().MaxHeight_, 10);
    const float s = static_cast<float>(LLLookWnd::SizeFor("7-10"));
    const GButton* first = w->FindBox(1, 1);
    const GButton* last = w->FindBox(7, 10);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(Near(first->xy(), {10, 10}));
    EXPECT_TRUE(Near(last->xy(), {10 + 6 * (s + 5), 10 + 9 * (s + 5)}));
    // With s = 75 a step is 80 px: 10 + 6 * 80 = 490 and 10 + 9 * 80 = 730. The line above would
    // follow a changed tile size; these fixed numbers do not.
    EXPECT_TRUE(Near(last->xy(), {490, 730}));
    EXPECT_FLOAT_EQ(last->width(), s);
    const GObject* frame = w->Wnd()->GetChildByPath("root.rootbg");
    ASSERT_NE(frame, nullptr);
    // Both corners are turned into root coordinates so that they can be compared directly.
    const engine::Vec2 end = last->LocalToRoot({s, s});
    const engine::Vec2 frameEnd = frame->LocalToRoot({frame->width(), frame->height()});
    EXPECT_LE(end.x, frameEnd.x);
    EXPECT_LE(end.y, frameEnd.y);
}

// Clears the whole board by taps, then follows the level-up, the result window and the step to
// level 2 in one continuous game.
TEST(LinkWindowPlay, LevelOnePlayedToTheWin) {
    Play p(1);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(p.logic().Lv(), 1);
    const size_t tiles = p.logic().Box_.size();
    ASSERT_GT(tiles, 0u);
    bool checkedLine = false;
    // A completed pass takes two tiles off, so the limit covers 400 tiles. Should it ever be
    // reached, the check for an empty board after the loop fails instead of the test hanging.
    for (int guard = 0; guard < 200 && !p.logic().Box_.empty(); ++guard) {
        std::vector<Point> path;
        auto [a, b] = p.LinkablePair(&path);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Tile count and score are read before the taps, since the match changes both at once.
        const size_t before = p.logic().Box_.size();
        const int score = p.logic().StarNum();
        p.TapButton(a);
        EXPECT_EQ(w->A(), a);
        EXPECT_TRUE(a->selected());
        p.TapButton(b);
        ASSERT_EQ(p.logic().Box_.size(), before - 2) << "the pair was not taken";
        // The score grows by one for each point of the route, both ends included: a route of 5
        // points adds 5.
        EXPECT_EQ(p.logic().StarNum(), score + static_cast<int>(path.size()));
        EXPECT_EQ(w->A(), nullptr);
        // Done for the first match only, and before time runs on, while the line pieces and stars
        // are still there.
        if (!checkedLine) {
            // The line meets the centres of both tiles, and one star sits on each path cell.
            const auto lines = w->ShownLines();
            ASSERT_FALSE(lines.empty());
            const engine::Vec2 ca = w->PointPos(path.front().X, path.front().Y);
            const engine::Vec2 cb = w->PointPos(path.back().X, path.back().Y);
            EXPECT_TRUE(Near(ca, {a->x() + w->SingleSize() / 2.0f, a->y() + w->SingleSize() / 2.0f}));
            // A piece may run either way, and on a route with turns different pieces touch the two
            // tiles. So both ends of each piece are tried and the results are gathered over all of
            // them.
            bool meetsA = false, meetsB = false;
            for (GObject* l : lines) {
                EXPECT_EQ(w->LineModel(l), 1);
                auto [e0, e1] = Ends(l);
                meetsA = meetsA || Near(e0, ca) || Near(e1, ca);
                meetsB = meetsB || Near(e0, cb) || Near(e1, cb);
            }
            EXPECT_TRUE(meetsA);
            EXPECT_TRUE(meetsB);
            EXPECT_EQ(w->FlyingStars(), path.size());
            checkedLine = true;
        }
        // The next pass needs this wait, or pieces and stars of the last match would still be
        // around when the empty window is checked after the loop.
        p.h.Run(1.4);  // stars land, lines go, buttons shrink away
    }
    ASSERT_TRUE(p.logic().Box_.empty());
    EXPECT_EQ(w->FlyingStars(), 0u);
    EXPECT_TRUE(w->ShownLines().empty());
    EXPECT_TRUE(w->BoxComs().empty());
    // Input is off during the level-up, then the next level comes.
    p.h.Run(2.0);
    EXPECT_GT(UIUtils::TouchLockCount(), 0);
    // Every star reached the bar, and the level-up added the seconds left (none on level 1).
    EXPECT_NEAR(w->StarBar()->value(), p.logic().StarNum(), 0.5);
    p.h.Run(4.0);
    // The won result comes up; going on from it starts level 2.
    ASSERT_TRUE(GameOverWnd::Exist());
    p.h.Run(4.0);  // stars, reward and buttons appear
    GObject* next = GameOverWnd::Instance()->Wnd()->GetChild("dipanel");
    ASSERT_NE(next, nullptr);
    // A missing or plain "dipanel" gives null here, so the test stops at the assertion below
    // rather than crashing.
    next = next->asCom() ? next->asCom()->GetChild("NextBtn") : nullptr;
    ASSERT_NE(next, nullptr);
    p.TapButton(next);
    p.h.Run(4.0);
    EXPECT_FALSE(GameOverWnd::Exist());
    EXPECT_EQ(UIUtils::TouchLockCount(), 0);
    EXPECT_EQ(ImgMgr::CurLv(), 2);
    EXPECT_GE(ImgMgr::MaxLv(), 2);
    // The window is kept from level to level, so w now shows the tiles of level 2.
    EXPECT_FALSE(w->BoxComs().empty());
}

TEST(LinkWindowPlay, DifferentPicturesMoveTheSelection) {
    Play p(1);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    GButton* a = w->BoxComs()[0];
    GButton* other = nullptr;
    // There is no break, so the last button with another picture is taken; any such button will
    // do.
    for (GButton* b : w->BoxComs())
        if (w->GetBox(b)->ImgIndex_ != w->GetBox(a)->ImgIndex_) other = b;
    ASSERT_NE(other, nullptr);
    p.TapButton(a);
    p.TapButton(a);  // the same tile twice stays the first selection
    EXPECT_EQ(w->A(), a);
    EXPECT_TRUE(a->selected());
    const size_t n = p.logic().Box_.size();
    p.TapButton(other);
    EXPECT_EQ(w->A(), other);
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(other->selected());
    // A tap on a different picture takes nothing off the board, it only moves the selection.
    EXPECT_EQ(p.logic().Box_.size(), n);
}

TEST(LinkWindowPlay, TapBetweenTilesPicksTheNearest) {
    Play p(1);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    // A tile with an empty cell on its left: a tap just beside it, in that cell, picks it.
    GButton* b = nullptr;
    // The cells above and below the empty one must be free as well, otherwise a tile there could
    // compete for the tap.
    for (GButton* x : w->BoxComs())
        if (const LLLBox* t = w->GetBox(x);
            !w->FindBox(t->X - 1, t->Y) && !w->FindBox(t->X - 1, t->Y - 1) && !w->FindBox(t->X - 1, t->Y + 1))
            b = x;
    ASSERT_NE(b, nullptr);
    const LLLBox* t = w->GetBox(b);
    const engine::Vec2 corner = w->CellPos(t->X, t->Y);
    // The point is 12 px left of the tile's edge at half its height, so it hits no button directly
    // and the window has to work out the nearest tile.
    const engine::Vec2 beside = w->Boxs()->LocalToRoot({corner.x - 12, corner.y + w->SingleSize() * 0.5f});
    p.h.Tap(beside.x, beside.y);
    EXPECT_EQ(w->A(), b);
    EXPECT_TRUE(b->selected());
}

// A pair of one picture that only links with three turns, on the current board.
bool FindThreeTurnPair(Play& p, LLLBox*& a, LLLBox*& b) {
    // The last argument of GetLinePoint lets the route take the extra turn. A pair counts when the
    // search fails without it and succeeds with it. When no pair is found, a and b are left
    // untouched.
    auto& box = p.logic().Box_;
    std::vector<Point> pts;
    for (size_t i = 0; i < box.size(); ++i)
        for (size_t j = i + 1; j < box.size(); ++j) {
            if (box[i]->ImgIndex_ != box[j]->ImgIndex_) continue;
            if (p.logic().GetLinePoint(box[i], box[j], pts, false)) continue;
            if (!p.logic().GetLinePoint(box[i], box[j], pts, true)) continue;
            a = box[i];
            b = box[j];
            return true;
        }
    return false;
}

TEST(LinkWindowPlay, LevelTwoShowsARefusedRoute) {
    Play p(2);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(p.logic().Lv(), 2);
    LLLBox* a = nullptr;
    LLLBox* b = nullptr;
    bool found = FindThreeTurnPair(p, a, b);
    // A deal may hold no such pair, so the board is shuffled up to 50 times. The wait after each
    // shuffle lets the buttons reach their new cells before anything is tapped.
    for (int i = 0; i < 50 && !found; ++i) {
        p.logic().RandomPos(false, true);
        p.h.Run(1.5);
        found = FindThreeTurnPair(p, a, b);
    }
    ASSERT_TRUE(found) << "no three-turn pair on level 2";
    const size_t n = p.logic().Box_.size();
    const int score = p.logic().StarNum();
    // Taken before the refused match so that the window can be shown to return exactly here after
    // shaking.
    const engine::Vec2 rest = w->Wnd()->xy();
    p.TapButton(w->FindBox(a));
    p.TapButton(w->FindBox(b));
    EXPECT_EQ(p.logic().Box_.size(), n);
    EXPECT_EQ(p.logic().StarNum(), score);
    EXPECT_NE(w->FindBox(a), nullptr);
    EXPECT_NE(w->FindBox(b), nullptr);
    // The route is on show as not allowed, input is off, the window shakes.
    const auto lines = w->ShownLines();
    ASSERT_GE(lines.size(), 4u) << "three turns make four pieces";
    for (GObject* l : lines) EXPECT_EQ(w->LineModel(l), 2);
    EXPECT_GT(UIUtils::TouchLockCount(), 0);
    // The turn circles appear only after a moment, and 1.3 s after the tap everything must be gone
    // and input back on.
    p.h.Run(0.3);
    EXPECT_GT(w->GuideMarks(), 0u) << "numbered turn circles";
    p.h.Run(1.0);
    EXPECT_TRUE(w->ShownLines().empty());
    EXPECT_EQ(w->GuideMarks(), 0u);
    EXPECT_EQ(UIUtils::TouchLockCount(), 0);
    EXPECT_TRUE(Near(w->Wnd()->xy(), rest));
    // The second tile stays selected.
    EXPECT_EQ(w->A(), w->FindBox(b));
}

TEST(LinkWindowPlay, LevelTwoShiftsTilesDown) {
    Play p(2);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    bool moved = false;
    for (int round = 0; round < 10 && !moved; ++round) {
        // Rows are remembered by tile pointer, which works because a tile that slides stays the
        // same object and only its Y changes.
        std::map<LLLBox*, int> rows;
        for (LLLBox* t : p.logic().Box_) rows[t] = t->Y;
        auto [a, b] = p.LinkablePair();
        ASSERT_NE(a, nullptr);
        p.TapButton(a);
        p.TapButton(b);
        p.h.Run(1.0);
        for (LLLBox* t : p.logic().Box_) {
            auto it = rows.find(t);
            if (it == rows.end()) continue;
            // Y grows downwards, so a tile may keep its row or move to a larger one.
            EXPECT_GE(t->Y, it->second) << "level 2 slides down only";
            if (t->Y > it->second) moved = true;
        }
        // By now the slide is over, so the buttons must stand on the cells that the rules moved
        // their tiles to.
        for (GButton* bt : w->BoxComs()) {
            const LLLBox* t = w->GetBox(bt);
            EXPECT_TRUE(Near(bt->xy(), w->CellPos(t->X, t->Y))) << "a button did not follow its tile";
        }
    }
    EXPECT_TRUE(moved) << "no tile slid down in ten matches";
}

TEST(LinkWindowPlay, PropButtonsReachTheRules) {
    Play p(5);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    GObject* bom = w->Wnd()->GetChild("bomBtn");
    ASSERT_NE(bom, nullptr);
    const size_t n = p.logic().Box_.size();
    p.TapButton(bom);
    p.h.Run(1.5);
    // How many tiles a bomb takes is left open; the check after this one makes sure the window
    // dropped the same number of buttons.
    EXPECT_LT(p.logic().Box_.size(), n) << "the bomb prop cleared nothing";
    EXPECT_EQ(w->BoxComs().size(), p.logic().Box_.size());
    // The label follows what is held or the price.
    EXPECT_EQ(bom->text(), LLLookLogic::PropLabel(LLKProp::Bom).title);
    GObject* tip = w->Wnd()->GetChild("tipbtn");
    p.TapButton(tip);
    EXPECT_TRUE(p.logic().IsTiping());
    EXPECT_FALSE(w->ShownLines().empty());
    // Line model 0 marks a hint, where a taken pair shows 1 and a refused route 2.
    for (GObject* l : w->ShownLines()) EXPECT_EQ(w->LineModel(l), 0);
}

// Closes a one-time tip of the level when it is up; true when there was one.
template <class Tip>
bool AcknowledgeTip(Play& p) {
    // A tip that exists but has no window yet counts as not up, so the caller carries on as if
    // there were none.
    if (!Tip::Exist() || !Tip::Instance()->Wnd()) return false;
    GObject* ok = Tip::Instance()->Wnd()->GetChildByPath("dipanel.okBtn");
    if (!ok) return false;
    p.TapButton(ok);
    p.h.Run(0.6);
    return true;
}

TEST(LinkWindowPlay, HammerTapClearsAPicture) {
    Play p(139);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    // Match pairs until one carries a hammer: a hammer pair as soon as one links, else the first pair.
    auto hammerPair = [&]() -> std::pair<GButton*, GButton*> {
        std::vector<Point> route;
        auto& tiles = p.logic().Box_;
        for (LLLBox* h : tiles) {
            // Only tiles with the hammer flag are tried as the first of a pair. The partner needs
            // the same picture and a route without the extra turn, so tapping the two is a valid
            // match.
            if (!h->isCuizi) continue;
            for (LLLBox* t : tiles)
                if (t != h && t->ImgIndex_ == h->ImgIndex_ && p.logic().GetLinePoint(h, t, route, false))
                    return {w->FindBox(h), w->FindBox(t)};
        }
        return {nullptr, nullptr};
    };
    for (int guard = 0; guard < 80; ++guard) {
        // The tests stop at the first tip found, so one pass closes at most one. The next pass
        // looks again before it taps any tile.
        if (AcknowledgeTip<CuiziTipWnd>(p) || AcknowledgeTip<BomTipWnd>(p) || AcknowledgeTip<TimeTipWnd>(p))
            continue;  // the level's one-time tips stop every tap on the board while they are up
        std::vector<Point> path;
        auto [a, b] = hammerPair();
        if (!a) std::tie(a, b) = p.LinkablePair(&path);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The flags must be read before the taps, because a match takes both tiles off the board.
        const bool hammer = w->GetBox(a)->isCuizi || w->GetBox(b)->isCuizi;
        const size_t n = p.logic().Box_.size();
        p.TapButton(a);
        p.TapButton(b);
        if (hammer) {
            // A plain match leaves n - 2 tiles. With 60 before, 58 means the hammer did nothing
            // and 57 or fewer means it cleared more.
            EXPECT_LT(p.logic().Box_.size(), n - 2) << "the hammer cleared nothing";
            p.h.Run(3.0);
            EXPECT_EQ(w->BoxComs().size(), p.logic().Box_.size());
            return;
        }
        p.h.Run(1.2);
    }
    // Whether a hammer pair can be linked depends on the deal, so its absence skips the test
    // instead of failing it.
    GTEST_SKIP() << "no hammer pair came up";
}

// ---- the first run's tutorial ----

void TapGuidePair(Play& p) {
    LLLookWnd* w = p.wnd();
    // A failed assertion here leaves only this helper, and the calling test goes on. The tutorial
    // boards keep the pair to tap at positions 1 and 2 of the button list.
    ASSERT_GE(w->BoxComs().size(), 3u);
    GButton* second = w->BoxComs()[1];
    GButton* third = w->BoxComs()[2];
    p.TapButton(second);
    p.TapButton(third);
}

// The first two boards accept their pair and lead to the next step. The third refuses its pair,
// and the tutorial then ends through its own button.
TEST(LinkTutorial, ThreeBoardsThenLevelOne) {
    Play p(0);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    LLLookLogic& logic = p.logic();
    ASSERT_TRUE(logic.isGuide);
    EXPECT_EQ(logic.Step_, 1);
    EXPECT_EQ(w->BoxComs().size(), 4u);
    EXPECT_EQ(w->Wnd()->GetController("yindao")->selectedIndex(), 1);
    // The finger points at the pair after a short wait.
    p.h.Run(2.0);
    EXPECT_TRUE(Yindao::Shown());

    TapGuidePair(p);
    EXPECT_GT(UIUtils::TouchLockCount(), 0);
    // The two waits split one sequence: at 1.2 s the mark is still visible, at 2.2 s the second
    // board has replaced the first.
    p.h.Run(1.2);
    EXPECT_GE(w->GuideMarks(), 1u) << "the YES mark of the straight link";
    p.h.Run(1.0);
    EXPECT_EQ(logic.Step_, 2);
    ASSERT_EQ(w->BoxComs().size(), 4u);

    TapGuidePair(p);
    // This link has turns to show and takes longer, so the third board is expected after 3.2 s
    // rather than 2.2 s.
    p.h.Run(2.3);
    EXPECT_GE(w->GuideMarks(), 3u) << "two turn circles and a YES";
    p.h.Run(0.9);
    EXPECT_EQ(logic.Step_, 3);
    ASSERT_EQ(w->BoxComs().size(), 4u);

    TapGuidePair(p);
    // The step moves on with the tap itself, before the refused route has played out.
    EXPECT_EQ(logic.Step_, 4);
    p.h.Run(2.5);
    for (GObject* l : w->ShownLines()) EXPECT_EQ(w->LineModel(l), 2);
    // The loop above passes on an empty list, so this makes sure that there were lines to look at.
    EXPECT_FALSE(w->ShownLines().empty());
    p.h.Run(2.0);
    EXPECT_EQ(UIUtils::TouchLockCount(), 0);
    GObject* over = w->Wnd()->GetChild("YinDaoOverBtn");
    ASSERT_NE(over, nullptr);
    // The button has to be fully faded in before it is tapped.
    EXPECT_NEAR(over->alpha(), 1, 0.01);
    p.TapButton(over);
    p.h.Run(1.5);
    EXPECT_FALSE(logic.isGuide);
    EXPECT_EQ(logic.Lv(), 1);
    EXPECT_GT(w->BoxComs().size(), 4u);
    EXPECT_EQ(w->Wnd()->GetController("yindao")->selectedIndex(), 0);
    EXPECT_FALSE(Yindao::Shown());

    // A second run of the app opens on the main window, and its play button starts no tutorial.
    p.h.Restart();
    p.h.Run(3.0);
    ASSERT_TRUE(MainWnd::Exist());
    ASSERT_NE(LLLookViewHost::inst(), nullptr);
    MainWnd::Instance()->Play();
    p.h.Run(1.5);
    // The window and logic fetched earlier belong to the run before the restart, so both are asked
    // for again.
    ASSERT_NE(p.wnd(), nullptr);
    EXPECT_FALSE(p.logic().isGuide);
    EXPECT_FALSE(Yindao::Shown());
}

TEST(LinkTutorial, SkipGoesToTheOrdinaryBoard) {
    Play p(0);
    LLLookWnd* w = p.wnd();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p.logic().isGuide);
    p.TapButton(w->BoxComs()[0]);  // a selection the skip must not take off the board
    GObject* skip = w->Wnd()->GetChild("SKIPBtn");
    ASSERT_NE(skip, nullptr);
    p.TapButton(skip);
    p.h.Run(1.5);
    EXPECT_FALSE(p.logic().isGuide);
    EXPECT_EQ(p.logic().Lv(), 1);
    // Buttons left over from the tutorial board would make the two counts differ.
    EXPECT_EQ(w->BoxComs().size(), p.logic().Box_.size());
    EXPECT_GT(w->BoxComs().size(), 4u);
    EXPECT_EQ(w->A(), nullptr);
    // The board plays.
    auto [a, b] = p.LinkablePair();
    ASSERT_NE(a, nullptr);
    const size_t n = p.logic().Box_.size();
    p.TapButton(a);
    p.TapButton(b);
    EXPECT_EQ(p.logic().Box_.size(), n - 2);
}

// Screens for people to look at: PEBBLIX_LINK_SHOTS=DIR writes them there.
TEST(LinkScreens, Write) {
    const char* dir = std::getenv("PEBBLIX_LINK_SHOTS");
    if (!dir) GTEST_SKIP() << "set PEBBLIX_LINK_SHOTS to write the screens";
    std::filesystem::create_directories(dir);
    // Saves whatever the renderer holds at that moment, so the time run before each call decides
    // which part of an animation is in the picture.
    auto shot = [&](Play& p, const char* name) {
        EXPECT_TRUE(p.h.app().renderer().SavePng((std::filesystem::path(dir) / name).string()));
    };
    {
        Play p(1);
        shot(p, "level1.png");
        auto [a, b] = p.LinkablePair();
        p.TapButton(a);
        p.h.Run(0.1);
        shot(p, "level1_selected.png");
        p.TapButton(b);
        p.h.Run(0.15);
        shot(p, "level1_match.png");
        p.h.Run(0.9);
        shot(p, "level1_stars_flying.png");
    }
    {
        Play p(139);
        shot(p, "level139_9x13.png");
        for (int i = 0; i < 3; ++i) {
            auto [a, b] = p.LinkablePair();
            p.TapButton(a);
            p.TapButton(b);
            // The first two matches get time to settle; the third is stopped after 0.1 s so that
            // its line is still in the picture.
            p.h.Run(i == 2 ? 0.1 : 1.2);
        }
        shot(p, "level139_match.png");
        p.TapButton(p.wnd()->Wnd()->GetChild("tipbtn"));
        p.h.Run(1.5);
        shot(p, "level139_hint.png");
    }
    {
        Play p(2);
        LLLBox* a = nullptr;
        LLLBox* b = nullptr;
        // When no shuffle brings up a pair, a and b stay null and the picture is left out.
        for (int i = 0; i < 50 && !FindThreeTurnPair(p, a, b); ++i) {
            p.logic().RandomPos(false, true);
            p.h.Run(1.5);
        }
        if (a && b) {
            p.TapButton(p.wnd()->FindBox(a));
            p.TapButton(p.wnd()->FindBox(b));
            p.h.Run(0.4);
            shot(p, "level2_refused.png");
        }
    }
    {
        Play p(3);
        while (!p.logic().Box_.empty()) {
            auto [a, b] = p.LinkablePair();
            // Stops when no pair can be linked, which would otherwise loop forever on a board that
            // is not empty.
            if (!a) break;
            p.TapButton(a);
            p.TapButton(b);
            p.h.Run(0.6);
        }
        // With the 0.6 s of the last pass this is 2.5 s after the final match; the second picture
        // follows at 3.3 s.
        p.h.Run(1.9);
        shot(p, "level3_levelup.png");
        p.h.Run(0.8);
        shot(p, "level3_levelup2.png");
    }
    {
        Play p(0);
        p.h.Run(2.0);
        shot(p, "guide1.png");
        TapGuidePair(p);
        p.h.Run(1.3);
        shot(p, "guide1_linked.png");
        p.h.Run(1.0);
        shot(p, "guide2.png");
        TapGuidePair(p);
        p.h.Run(1.6);
        shot(p, "guide2_linked.png");
        p.h.Run(1.6);
        shot(p, "guide3.png");
        TapGuidePair(p);
        // The tutorial test finds input back on and the closing button visible after the same 4.5
        // s.
        p.h.Run(4.5);
        shot(p, "guide3_refused.png");
    }
}

}  // namespace
}  // namespace pebblix
