#pragma once
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "build_paths.h"

#include <gtest/gtest.h>

#include "core/MessageCenter.h"
#include "core/PoolsMgr.h"
#include "core/TimeMgr.h"
#include "data/MyData.h"
#include "engine/resources.h"
#include "link/ILLLookView.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookLogic.h"
#include "link/board/LLLBox.h"
#include "link/board/PoolExt.h"
#include "link/catalogue/LevelData.h"
#include "link/catalogue/LevelMgr.h"
#include "link/catalogue/ShapeMgr.h"
#include "link/link_test_util.h"

namespace pebblix::test {

// What a removed tile was, kept after the tile went back to its pool.
struct Gone {
    int img, x, y;
    bool hammer;
};

inline std::vector<Gone> Snapshot(const std::vector<LLLBox*>& tiles) {
    std::vector<Gone> g;
    for (const LLLBox* t : tiles) g.push_back({t->ImgIndex_, t->X, t->Y, t->isCuizi});
    return g;
}

// Stands in for the game window: records what the rules tell it and keeps the tile contract (tiles
// handed over are given back, a redraw without refash gives back the tiles it showed).
class FakeView : public ILLLookWindow {
  public:
    ~FakeView() override { ReleaseShown(); }

    void Show() override { ++shows; }
    void Hide() override { ++hides; }
    void RestartDraw(const std::vector<LLLBox*>& box, LLLookLogic&, int, int, bool refash) override {
        ++redraws;
        lastRefash = refash;
        if (!refash) ReleaseShown();
        shown = box;
    }
    void MoveXY(const std::vector<LLLBox*>&, bool b) override { moves.push_back(b); }
    void BeginGame() override { ++begins; }
    void UpdateBar(int cur, int) override {
        ++bars;
        barCur = cur;
    }
    void OnLinked(LLLBox* a, LLLBox* b, const std::vector<Point>& path) override {
        linked.push_back({Snapshot({a, b}), path.size()});
        Give({a, b});
    }
    void OnLinkRefused(LLLBox*, LLLBox*, const std::vector<Point>& route) override {
        refused.push_back(route);
    }
    void Bom(const std::vector<LLLBox*>& removeBox) override {
        bombs.push_back(Snapshot(removeBox));
        Give(removeBox);
    }
    void OnCuizi(const std::vector<LLLBox*>& removeBox, Point from, int hop) override {
        cuizi.push_back({Snapshot(removeBox), from.X, from.Y, hop});
        Give(removeBox);
    }
    void ShowTip(LLLBox*, LLLBox*, const std::vector<Point>&) override { ++tips; }
    void ResetLineTip() override { ++tipResets; }
    void OnIdle(bool autoTip) override { idles.push_back(autoTip); }
    void ClearSelect() override { ++clearSelects; }
    void UpdateBom(const LLLBox& tile, int djs, int maxTime, int bomTime) override {
        ++bomTicks;
        auto& seen = djsSeen[&tile];
        if (seen.empty() || seen.back() != djs) seen.push_back(djs);
        lastBomMax = maxTime;
        lastBomTime = bomTime;
    }
    void SetDestroyBomSinge(const LLLBox&) override { ++bomSingles; }
    void SetDestroyBom() override { ++bomDefuses; }
    void OnPropUsed(LLKProp prop, bool shown) override { used.emplace_back(prop, shown); }
    void OnPropRefused(LLKProp prop) override { refusedProps.push_back(prop); }
    void CanTouch(bool b) override { touch.push_back(b); }
    void ShowLevelUp(int time) override { levelUps.push_back(time); }

    void Give(const std::vector<LLLBox*>& tiles) {
        for (LLLBox* t : tiles) {
            ASSERT_NE(std::find(shown.begin(), shown.end(), t), shown.end())
                << "a tile never drawn was handed over";
            std::erase(shown, t);
            PoolsMgr::Reset(t);
        }
    }
    void ReleaseShown() {
        for (LLLBox* b : shown) PoolsMgr::Reset(b);
        shown.clear();
    }

    struct Link {
        std::vector<Gone> tiles;
        size_t cells;
    };
    struct Hammer {
        std::vector<Gone> tiles;
        int fromX, fromY, hop;
    };
    int shows = 0, hides = 0, redraws = 0, begins = 0, bars = 0, barCur = -1, tips = 0, tipResets = 0,
        clearSelects = 0, bomTicks = 0, bomSingles = 0, bomDefuses = 0, lastBomMax = 0, lastBomTime = 0;
    bool lastRefash = false;
    std::vector<bool> moves, idles, touch;
    std::vector<Link> linked;
    std::vector<std::vector<Point>> refused;
    std::vector<std::vector<Gone>> bombs;
    std::vector<Hammer> cuizi;
    std::map<const LLLBox*, std::vector<int>> djsSeen;
    std::vector<std::pair<LLKProp, bool>> used;
    std::vector<LLKProp> refusedProps;
    std::vector<int> levelUps;
    std::vector<LLLBox*> shown;
};

// Stands in for the continue and result windows: keeps every offer with its answer.
class FakeOutcome : public ILLLookOutcome {
  public:
    struct Call {
        bool flag;  // isBom for a continue, isWin for a result
        int time, boxMax, starLv, bornCount;
        std::function<void(bool)> answer;
    };
    void ShowContinue(bool isBom, int time, std::function<void(bool)> answer, int bornCount) override {
        continues.push_back({isBom, time, 0, 0, bornCount, std::move(answer)});
    }
    void ShowResult(bool isWin, int boxMax, int time, int starLv, std::function<void(bool)> answer,
                    int bornCount) override {
        results.push_back({isWin, time, boxMax, starLv, bornCount, std::move(answer)});
    }
    std::vector<Call> continues, results;
};

// The logic on its own with a fake view, a fake outcome, a message bus and a fresh wallet, on the
// seeded generator of the link fixture; the shipped level records when a test asks for them.
class RulesFixture : public LinkEnvFixture {
  protected:
    void SetUp() override {
        LinkEnvFixture::SetUp();
        Vex::Time::TimeMgr::MsTime = 4242;
        MyData::Load();  // 100 coins, one of each prop
        MyData::StarLv_.clear();
        ImgMgr::_cLv = 1;
        logic.Outcome_ = &outcome;
        logic.onTaskStep = [this](int t) { ++taskSteps[t]; };
        logic.onAnalytics = [this](std::string_view n, std::string_view d) {
            events.push_back(std::string(n) + ":" + std::string(d));
        };
    }
    void TearDown() override {
        view.reset();
        LinkEnvFixture::TearDown();
    }

    void LoadContent() {
        engine::Resources resources({PEBBLIX_SOURCE_ASSETS});
        const auto shapeText = resources.LoadText(ShapeMgr::kPath);
        const auto levelText = resources.LoadText(LevelMgr::kPath);
        ASSERT_TRUE(shapeText && levelText);
        shapes.Load(*shapeText, ShapeMgr::kPath);
        levels.Load(*levelText, LevelMgr::kPath);
    }
    // Shipped record `record` played as level `lv`, on a fresh board.
    void StartShipped(int record, int lv) {
        const LevelData* d = levels.GetLvData(record);
        ASSERT_NE(d, nullptr);
        const ShapeData* s = shapes.GetShape(d->Shapeid_);
        ASSERT_NE(s, nullptr);
        logic.Init(*d, *s, view.get(), lv, true, false);
    }

    // A board drawn from rows: '.' no tile, 'a'.. a picture (0..), 'A'.. the same with a hammer.
    void Deal(int lv, const std::vector<std::string>& rows, int seconds = 100) {
        ShapeData shape;
        shape.Row_ = static_cast<uint8_t>(rows.front().size());
        shape.Col_ = static_cast<uint8_t>(rows.size());
        for (const std::string& r : rows)
            for (char c : r) shape.Datas_.push_back(c == '.' ? 1 : 0);
        LevelData level;
        level.Time_ = seconds;
        logic.Init(level, shape, view.get(), lv, true, false);
        for (LLLBox* t : logic.Box_) {
            const char c = rows[static_cast<size_t>(t->Y - 1)][static_cast<size_t>(t->X - 1)];
            t->ImgIndex_ = std::tolower(c) - 'a';
            t->isCuizi = std::isupper(c) != 0;
            t->SetMaxTime(0);
        }
        logic.RestartDraw(true);  // the view and the bomb displays follow the new pictures
    }
    LLLBox* At(int x, int y) const {
        for (LLLBox* t : logic.Box_)
            if (t->X == x && t->Y == y) return t;
        return nullptr;
    }
    // `ms` of play in 16 ms ticks.
    void Tick(int ms) {
        for (; ms >= 16; ms -= 16) logic.Update(16);
        if (ms > 0) logic.Update(ms);
    }
    // Takes the pair the board's own search finds first; false when there is none or it is refused.
    bool TakeFoundPair(size_t* cells = nullptr) {
        std::vector<Point> path;
        if (!logic.DrawLine(path)) return false;
        LLLBox* a = At(path.front().X, path.front().Y);
        LLLBox* b = At(path.back().X, path.back().Y);
        if (cells) *cells = path.size();
        return logic.SelectPair(a, b);
    }
    using Rec = std::tuple<int, int, int, int, int, int, bool>;
    std::vector<Rec> Records() const {
        std::vector<Rec> r;
        for (const LLLBox* b : logic.Box_)
            r.emplace_back(b->X, b->Y, b->ImgIndex_, b->BigImgIndex_, b->BomTime_, b->_maxtime, b->isCuizi);
        std::sort(r.begin(), r.end());
        return r;
    }
    int Steps(LLKTask t) const {
        auto it = taskSteps.find(static_cast<int>(t));
        return it == taskSteps.end() ? 0 : it->second;
    }

    MessageCenter bus;
    ShapeMgr shapes;
    LevelMgr levels;
    std::unique_ptr<FakeView> view = std::make_unique<FakeView>();
    FakeOutcome outcome;
    LLLookLogic logic;
    std::map<int, int> taskSteps;
    std::vector<std::string> events;
};

}  // namespace pebblix::test
