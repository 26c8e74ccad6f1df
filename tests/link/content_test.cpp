/*
 * Holds the shipped level and shape tables to what the game code expects. The fixture loads both
 * through ShapeMgr and LevelMgr, and its tests check the parsed records: their limits, their match
 * with a second, plainer reading of the same files, the difficulty curve, and whether every shape
 * deals a board that links. The tests without the fixture compare constants instead, setting board
 * sizes and bomb time against a JSON facts file and board sizes against the view's tile sizes.
 */
#include <gtest/gtest.h>
#include "build_paths.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/PoolsMgr.h"
#include "core/TimeMgr.h"
#include "engine/resources.h"
#include "link/LLLookLogic.h"
#include "link/board/LLLBox.h"
#include "link/catalogue/LevelMgr.h"
#include "link/catalogue/ShapeMgr.h"
#include "link/view/LLKBoardView.h"
#include "link_test_util.h"

namespace pebblix::test {
namespace {

// The shipped level and shape records, read the way the game reads them.
class Content : public LinkEnvFixture {
  protected:
    void SetUp() override {
        LinkEnvFixture::SetUp();
        engine::Resources resources({PEBBLIX_SOURCE_ASSETS});
        const auto shapeText = resources.LoadText(ShapeMgr::kPath);
        const auto levelText = resources.LoadText(LevelMgr::kPath);
        // Both texts are dereferenced below, so an unreadable table has to end the set-up here.
        ASSERT_TRUE(shapeText && levelText);
        shapes.Load(*shapeText, ShapeMgr::kPath);
        levels.Load(*levelText, LevelMgr::kPath);
    }
    // The shape is used without a null check, which relies on every level naming an existing
    // shape, as the first test verifies.
    int Tiles(const LevelData& l) const { return shapes.GetShape(l.Shapeid_)->TileCount(); }

    ShapeMgr shapes;
    LevelMgr levels;
};

TEST_F(Content, EveryRecordLoadsAndNamesAnExistingShape) {
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(logged.empty()) << logged.front();
    ASSERT_GE(levels.Max(), 1501);  // level numbers past the end draw from the last 1500
    std::set<std::pair<int, int>> models;
    for (const ShapeData& s : shapes.Data_) models.emplace(s.Row_, s.Col_);
    // The loader skips outlines whose size has no layout, so `models` holds only known sizes and
    // equal counts mean that none is missing.
    EXPECT_EQ(models.size(), ShapeMgr::kModels.size());  // every board size has outlines

    for (const LevelData& l : levels.Data_) {
        SCOPED_TRACE("record " + std::to_string(l.ID_));
        const ShapeData* s = shapes.GetShape(l.Shapeid_);
        ASSERT_NE(s, nullptr);
        const int tiles = s->TileCount();
        EXPECT_EQ(tiles % 2, 0);
        EXPECT_GT(l.Time_, 0);
        // Bombs and hammers are drawn among all tiles but the last; keep plenty unmarked.
        EXPECT_LE(l.Boom_, (tiles - 1) / 8);
        // The division drops the remainder: a board of 44 tiles may have up to 43 / 8 = 5 hammers,
        // and as many bombs.
        EXPECT_LE(l.Props_, (tiles - 1) / 8);
    }
    // Record 0 is the first board of the very first run: as gentle as level 1.
    EXPECT_EQ(levels.Data_[0].Shapeid_, levels.Data_[1].Shapeid_);
    EXPECT_EQ(levels.Data_[0].Boom_, 0);
}

// Cells of the committed table's data lines, split the plainest way.
std::vector<std::vector<int>> PlainRecords(std::string_view path, bool lastIsCells) {
    std::ifstream in(std::filesystem::path(PEBBLIX_SOURCE_ASSETS) / path);
    std::vector<std::vector<int>> out;
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n < 2) continue;  // titles and names
        std::vector<int> rec;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, '\t');) {
            // A shape line has three numbers and then its cells as digits, such as 00100/00000.
            // Those are split digit by digit without the slashes, giving the same flat order as
            // Datas_.
            if (lastIsCells && rec.size() == 3) {
                for (char c : cell)
                    if (c != '/') rec.push_back(c - '0');
            } else {
                rec.push_back(std::stoi(cell));
            }
        }
        out.push_back(rec);
    }
    return out;
}

TEST_F(Content, TheCatalogueHoldsExactlyWhatTheFilesSay) {
    const auto plainShapes = PlainRecords(ShapeMgr::kPath, true);
    // The loop uses one index for both lists, so their lengths must agree before it starts.
    ASSERT_EQ(shapes.Data_.size(), plainShapes.size());
    // A fixed count notices records removed from the file itself, which comparing two readings of
    // that file can't show.
    EXPECT_EQ(shapes.Data_.size(), 102u);
    for (size_t i = 0; i < plainShapes.size(); ++i) {
        const ShapeData& s = shapes.Data_[i];
        std::vector<int> got = {s.ID_, s.Row_, s.Col_};
        got.insert(got.end(), s.Datas_.begin(), s.Datas_.end());
        EXPECT_EQ(got, plainShapes[i]) << "shape line " << i + 3;
    }
    const auto plainLevels = PlainRecords(LevelMgr::kPath, false);
    ASSERT_EQ(levels.Data_.size(), plainLevels.size());
    EXPECT_EQ(levels.Data_.size(), 1601u);
    for (size_t i = 0; i < plainLevels.size(); ++i) {
        const LevelData& l = levels.Data_[i];
        // The members are listed in the table's column order, because the plain record keeps the
        // cells as they stand in the line.
        EXPECT_EQ((std::vector<int>{l.ID_, l.Shapeid_, l.Time_, l.Boom_, l.Up_, l.Down_, l.Left_, l.Right_,
                                    l.Props_}),
                  plainLevels[i])
            << "level line " << i + 3;
    }
}

TEST(ContentFacts, TheGeneratorBuildsOnWhatTheGameStates) {
    std::ifstream in(std::filesystem::path(PEBBLIX_SOURCE_ASSETS) / "../tools/levelgen/board_facts.json");
    ASSERT_TRUE(in);
    const auto facts = nlohmann::json::parse(in);
    std::vector<std::pair<int, int>> sizes;
    for (const auto& m : facts.at("boardSizes")) sizes.emplace_back(m.at(0).get<int>(), m.at(1).get<int>());
    const std::vector<std::pair<int, int>> game(ShapeMgr::kModels.begin(), ShapeMgr::kModels.end());
    // Compared as lists, so the facts file must also name the sizes in the order of kModels.
    EXPECT_EQ(sizes, game);
    EXPECT_EQ(facts.at("bombSeconds").get<int>() * 1000, LLLBox::kBombTime);
    // The tile and the logic each have a bomb time of their own, in milliseconds, and the two must
    // stay equal.
    EXPECT_EQ(LLLookLogic::kBombTime, LLLBox::kBombTime);
}

// The board view sizes its tiles by model: every board size has its own size, and no other.
TEST(ContentFacts, EveryBoardModelHasATileSize) {
    std::set<std::string> view, shapes;
    for (const auto& [model, size] : LLKBoardView::TileSizes()) {
        view.emplace(model);
        EXPECT_GT(size, 0) << model;
    }
    // Builds names such as "7-10", the form the logic keeps in ModelStr_.
    for (const auto& [w, h] : ShapeMgr::kModels) shapes.insert(std::to_string(w) + "-" + std::to_string(h));
    EXPECT_EQ(view, shapes);
}

TEST_F(Content, TheLevelsMakeADifficultyCurve) {
    // Averages a field over a stretch of levels with both ends included, hence the + 1: 1 to 50 is
    // 50 levels. The trends are checked on averages because single levels swing, every tenth being
    // calmer than the one before.
    const auto mean = [&](int from, int to, auto field) {
        double sum = 0;
        for (int lv = from; lv <= to; ++lv) sum += field(levels.Data_[static_cast<size_t>(lv)]);
        return sum / (to - from + 1);
    };
    const auto tiles = [&](const LevelData& l) { return static_cast<double>(Tiles(l)); };
    const auto bombs = [](const LevelData& l) { return static_cast<double>(l.Boom_); };
    const auto hammers = [](const LevelData& l) { return static_cast<double>(l.Props_); };
    // The cast keeps the fraction: 150 seconds for 40 tiles are 3.75 a tile, not 3.
    const auto secondsPerTile = [&](const LevelData& l) { return l.Time_ / static_cast<double>(Tiles(l)); };

    // Small, slow, bomb-free boards first.
    for (int lv = 1; lv <= 15; ++lv) {
        EXPECT_LE(Tiles(levels.Data_[static_cast<size_t>(lv)]), 44) << lv;
        EXPECT_EQ(levels.Data_[static_cast<size_t>(lv)].Boom_, 0) << lv;
        EXPECT_GE(secondsPerTile(levels.Data_[static_cast<size_t>(lv)]), 3.5) << lv;
    }
    // Boards grow, time tightens, bombs and hammers grow.
    EXPECT_LT(mean(1, 50, tiles), mean(100, 200, tiles));
    EXPECT_LT(mean(100, 200, tiles), mean(400, 600, tiles));
    EXPECT_GT(mean(3, 50, secondsPerTile), mean(200, 300, secondsPerTile));
    EXPECT_GT(mean(200, 300, secondsPerTile), mean(900, 1000, secondsPerTile));
    EXPECT_LT(mean(1, 50, bombs), mean(200, 300, bombs));
    EXPECT_LT(mean(200, 300, bombs), mean(900, 1000, bombs));
    EXPECT_LT(mean(1, 50, hammers), mean(900, 1000, hammers));
    // Each stretch of nine ends in a calmer level: smaller board, more time a tile, no bomb.
    for (int lv = 10; lv <= 1600; lv += 10) {
        // Level 20, for example, is held against level 19, the one just before it.
        const LevelData& calm = levels.Data_[static_cast<size_t>(lv)];
        const LevelData& peak = levels.Data_[static_cast<size_t>(lv - 1)];
        EXPECT_EQ(calm.Boom_, 0) << lv;
        EXPECT_LT(Tiles(calm), Tiles(peak)) << lv;
        EXPECT_GT(secondsPerTile(calm), secondsPerTile(peak)) << lv;
    }
}

TEST_F(Content, EveryShapeDealsAPlayableBoard) {
    LLLookLogic logic;
    std::vector<Point> path;
    for (const ShapeData& s : shapes.Data_) {
        SCOPED_TRACE("shape " + std::to_string(s.ID_));
        // The clock steers the shuffle, so taking the shape's id gives each shape the same deal in
        // every run.
        Vex::Time::TimeMgr::MsTime = s.ID_;
        LevelData level;
        level.Time_ = 100;
        level.Boom_ = 3;
        level.Props_ = 2;
        // There is no view to draw to. The restart flag matters, because id % 7 leaves only seven
        // level numbers for all the shapes, and a board stored by one shape must not be resumed
        // for another.
        logic.Init(level, s, nullptr, 1000 + s.ID_ % 7, true, false);
        EXPECT_EQ(static_cast<int>(logic.Box_.size()), s.TileCount());
        EXPECT_TRUE(logic.DrawLine(path));
    }
    // That message would mean the random shuffles had found no link and the board was mended. The
    // log is not cleared inside the loop, so one look covers all shapes.
    EXPECT_FALSE(LoggedContaining("dealt one on purpose"));
}

}  // namespace
}  // namespace pebblix::test
