#pragma once
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TestSeams.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "link/LinkRandom.h"
#include "link/board/IAstarBox.h"
#include "link/board/Point.h"
#include "link/catalogue/ImgMgr.h"

namespace pebblix::test {

// A grid item for searches that need no pooled tile.
struct Cell : IAstarBox {
    Cell(int x, int y) : x(x), y(y) {}
    int GridX() const override { return x; }
    int GridY() const override { return y; }
    int x, y;
};

// Independent answer to "can A and B join with at most `maxTurns` turns": a breadth-first search over
// (cell, direction, turns) on the grid of width+2 × height+2 cells, where `blocked` marks the cells of
// the other tiles. maxTurns < 0 means any number of turns.
inline bool ReferenceLinks(const std::vector<std::vector<bool>>& blocked, int width, int height, int ax,
                           int ay, int bx, int by, int maxTurns) {
    const int W = width + 2, H = height + 2;
    constexpr int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    const int limit = maxTurns < 0 ? 1 << 20 : maxTurns;
    // best[x][y][d]: fewest turns to stand on (x, y) having moved in direction d.
    std::vector<int> best(static_cast<size_t>(W * H * 4), 1 << 30);
    struct S {
        int x, y, d, t;
    };
    std::deque<S> q;
    for (int d = 0; d < 4; ++d) q.push_back({ax, ay, d, -1});  // the first move costs no turn
    while (!q.empty()) {
        const S s = q.front();
        q.pop_front();
        for (int d = 0; d < 4; ++d) {
            const int t = s.t < 0 ? 0 : s.t + (d != s.d ? 1 : 0);
            if (s.t < 0 && d != s.d) continue;
            if (t > limit) continue;
            const int x = s.x + dx[d], y = s.y + dy[d];
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            if (x == bx && y == by) return true;
            if (blocked[x][y]) continue;
            int& b = best[static_cast<size_t>((x * H + y) * 4 + d)];
            if (b <= t) continue;
            b = t;
            if (t == (s.t < 0 ? 0 : s.t))
                q.push_front({x, y, d, t});
            else
                q.push_back({x, y, d, t});
        }
    }
    return false;
}

// Turns along a path of neighbouring cells.
inline int Turns(const std::vector<Point>& path) {
    int turns = 0;
    for (size_t i = 2; i < path.size(); ++i) {
        const bool v1 = path[i - 1].X == path[i - 2].X;
        const bool v2 = path[i].X == path[i - 1].X;
        if (v1 != v2) ++turns;
    }
    return turns;
}

inline std::string Describe(const std::vector<Point>& path) {
    std::string s;
    for (const Point& p : path) {
        s += '(';
        s += std::to_string(p.X);
        s += ',';
        s += std::to_string(p.Y);
        s += ')';
    }
    return s;
}

// A preference cache over an in-memory store, a seeded generator for the link game, a neutral
// catalogue and a star total the test sets. Collects warning and error lines.
class LinkEnvFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        cache_.Awake();
        LinkRandom::Set(&rng);
        ImgMgr::ResetCatalogue();
        TestSeams::Get().starSum = [this] { return stars; };
        logHandle_ =
            engine::Log::Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
                if (t != engine::LogType::Log) logged.push_back(m);
            });
    }
    void TearDown() override {
        engine::Log::Unsubscribe(logHandle_);
        TestSeams::Reset();
        ImgMgr::ResetCatalogue();
        LinkRandom::Set(nullptr);
    }
    bool LoggedContaining(const std::string& part) const {
        for (const std::string& m : logged)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

    engine::KeyValueStore store{""};
    PrefsCacheMgr cache_{&store};
    engine::Random rng{12345};
    int stars = 0;
    std::vector<std::string> logged;

  private:
    int logHandle_ = 0;
};

}  // namespace pebblix::test
