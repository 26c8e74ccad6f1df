// SIGKILL at random moments and right after grants, then a restart: what is on disk is whole,
// consistent and no older than the last flush the killed game made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/store.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/GameOverWnd.h"
#include "toolkit/GComponent.h"
#include "ui/UiTestUtil.h"

namespace pebblix {
namespace {

constexpr const char* kSeqKey = "KillTestSeq";

// One saved state, as a restart reads it.
struct Saved {
    int seq = 0, coins = 0, bombs = 0, maxLv = 0;
    uint32_t stars = 0, board = 0;  // hashes of the star map and of the current level's board
    bool operator==(const Saved&) const = default;
};

uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

Saved Read(const engine::KeyValueStore& s) {
    Saved v;
    v.seq = s.GetInt(kSeqKey);
    v.coins = s.GetInt("MyDataCoinNum", 100);
    v.bombs = s.GetInt("Bom_Num", 1);
    v.maxLv = s.GetInt("LLKMaxNum", 1);
    v.stars = Hash(s.GetString("_StarLv"));
    v.board = Hash(s.GetString("BoxData" + std::to_string(v.maxLv)));
    return v;
}

struct Report {
    enum Kind : int { State, Grant, Ready } kind;
    Saved saved;
};

GameOptions Options(const std::string& dir, int level) {
    GameOptions o;
    o.dataDir = dir;
    o.seed = 7;
    o.settings = {"dev.level=" + std::to_string(level), "ads.demoEnabled=false"};
    return o;
}

// The killed game: plays the link game by the board's own search, claims each level's reward and
// now and then gets a bundle of coins and bombs, telling the parent every state that reached the
// disk and every grant.
// With `ack` >= 0 it waits after each report until the parent lets it go on, so that a kill lands
// exactly on the reported state.
[[noreturn]] void Play(const std::string& dir, int level, int out, int ack, uint32_t seed) {
    engine::Log::SetQuiet(true);
    test::GameHarness h(Options(dir, level));
    h.Run(3.0);
    auto& store = h.app().store();
    const auto send = [&](Report::Kind k, const Saved& s) {
        const Report r{k, s};
        if (write(out, &r, sizeof r) != sizeof r) _exit(4);
        char go = 0;
        if (ack >= 0 && k != Report::Ready && read(ack, &go, 1) != 1) _exit(5);
    };
    int seq = store.GetInt(kSeqKey);
    const auto mark = [&] { PrefsCacheMgr::SetInt(kSeqKey, ++seq); };
    // What the game holds just after a grant: the player has it, so the disk must have it too.
    const auto granted = [&] {
        Saved g;
        g.seq = seq;
        g.coins = MyData::CoinNum() + MyData::Flying();
        g.bombs = MyData::Bom_Num;
        return g;
    };
    send(Report::Ready, {});
    std::mt19937 rng(seed);
    Saved last;
    double resultShown = -1;
    for (int frame = 0; frame < 60 * 600; ++frame) {
        LLLookCtrl* ctrl = LLLookViewHost::inst() ? LLLookViewHost::inst()->Ctrl() : nullptr;
        if (GameOverWnd::Exist()) {
            if (resultShown < 0) resultShown = h.app().time().time();
            if (h.app().time().time() - resultShown > 2.6) {
                resultShown = -1;
                mark();
                test::TapObject(h, GameOverWnd::Instance()->Wnd()->GetChildByPath("dipanel.NextBtn"));
                if (MyData::Flying() > 0) send(Report::Grant, granted());
            }
        } else if (ctrl && ctrl->Logic_.Status_ == LLKStatus::Start && !ctrl->Logic_.Box_.empty() &&
                   frame % 20 == 0) {
            LLLookLogic& l = ctrl->Logic_;
            std::vector<Point> path;
            if (l.DrawLine(path)) {
                LLLBox *a = nullptr, *b = nullptr;
                for (LLLBox* t : l.Box_) {
                    if (t->X == path.front().X && t->Y == path.front().Y) a = t;
                    if (t->X == path.back().X && t->Y == path.back().Y) b = t;
                }
                if (a && b && l.SelectPair(a, b)) mark();
            }
        }
        if (frame % 97 == 96 && rng() % 2) {
            mark();
            MyData::Give({.coins = 7, .bombs = 1});
            send(Report::Grant, granted());
        }
        h.Frames(1);
        if (store.pendingCount() == 0) {
            const Saved now = Read(store);
            if (!(now == last)) send(Report::State, now);
            last = now;
        }
    }
    _exit(0);  // played out without being killed
}

// The restarted game: it takes the saved board and the saved balance as they are.
[[noreturn]] void Verify(const std::string& dir, const Saved& disk) {
    engine::Log::SetQuiet(true);
    int rejected = 0;
    const int handle = engine::Log::Subscribe([&](const std::string& m, const std::string&, engine::LogType) {
        if (m.find("stored board") != std::string::npos || m.find("unreadable") != std::string::npos)
            ++rejected;
    });
    {
        test::GameHarness h(Options(dir, disk.maxLv));
        h.Run(1.0);
        if (rejected) _exit(10);
        if (MyData::CoinNum() != disk.coins) _exit(11);
        if (MyData::Bom_Num != disk.bombs) _exit(12);
        if (ImgMgr::MaxLv() != disk.maxLv) _exit(13);
        for (const auto& [lv, stars] : MyData::StarLv_)
            if (lv > disk.maxLv || stars > 3) _exit(14);
    }
    engine::Log::Unsubscribe(handle);
    _exit(0);
}

TEST(KillTest, EveryKillLeavesAWholeSaveNoOlderThanTheLastFlush) {
    test::TempDir dir;
    const std::string db = (dir.path() / "prefs.db").string();
    {
        engine::KeyValueStore s(db);
        s.SetInt("IsGuide", 1);  // past the tutorial
        ASSERT_TRUE(s.Save());
    }
    std::mt19937 rng(2024);
    int kills = 0, afterGrant = 0, exact = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int level = 1;
        {
            engine::KeyValueStore s(db);
            level = Read(s).maxLv;
        }
        // Three rounds in four stop the game at a report; the fourth lets it run on until the kill.
        const bool lockstep = round % 4 != 0;
        int fds[2], acks[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(pipe(acks), 0);
        const uint32_t seed = rng();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            close(acks[1]);
            Play(dir.str(), level, fds[1], lockstep ? acks[0] : -1, seed);
        }
        close(fds[1]);
        close(acks[0]);
        // Odd rounds die right after a grant, even ones after a random number of saved states.
        const bool grantRound = round % 2 == 1;
        const int wanted = grantRound ? 1 + static_cast<int>(rng() % 3) : 1 + static_cast<int>(rng() % 40);
        Saved lastState, lastGrant;
        int states = 0, grants = 0;
        Report r{};
        bool ready = false;
        while (read(fds[0], &r, sizeof r) == sizeof r) {
            if (r.kind == Report::Ready) ready = true;
            if (r.kind == Report::State) lastState = r.saved, ++states;
            if (r.kind == Report::Grant) lastGrant = r.saved, ++grants;
            if (grantRound ? (r.kind == Report::Grant && grants >= wanted)
                           : (r.kind == Report::State && states >= wanted))
                break;
            const char go = 1;
            if (lockstep && r.kind != Report::Ready && write(acks[1], &go, 1) != 1) break;
        }
        if (!lockstep) usleep(static_cast<useconds_t>(rng() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        close(acks[1]);
        ASSERT_TRUE(ready) << "the game did not start";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game ended by itself (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
        ++kills;
        afterGrant += grantRound;

        Saved disk;
        {
            engine::KeyValueStore s(db);
            ASSERT_TRUE(s.quarantinedPath().empty()) << "a kill must never break the file";
            disk = Read(s);
        }
        EXPECT_GE(disk.seq, lastState.seq) << "older than the last flush";
        if (grants) {
            EXPECT_GE(disk.seq, lastGrant.seq) << "a grant was lost";
        }
        if (lockstep && grantRound) {
            // Killed standing on the grant: all of it is on disk.
            EXPECT_EQ(disk.seq, lastGrant.seq) << "the grant was not saved at once";
            EXPECT_EQ(disk.coins, lastGrant.coins);
            EXPECT_EQ(disk.bombs, lastGrant.bombs);
            exact +=
                disk.seq == lastGrant.seq && disk.coins == lastGrant.coins && disk.bombs == lastGrant.bombs;
        } else if (lockstep) {
            // Killed standing on that report: exactly that is on disk, every value of it.
            EXPECT_EQ(disk, lastState) << "a flush was saved only in part";
            exact += disk == lastState;
        } else if (disk.seq == lastState.seq && states) {
            EXPECT_EQ(disk, lastState) << "a flush was saved only in part";
            exact += disk == lastState;
        }
        EXPECT_GE(disk.coins, 0);
        EXPECT_GE(disk.maxLv, 1);

        const pid_t verifier = fork();
        ASSERT_GE(verifier, 0);
        if (verifier == 0) Verify(dir.str(), disk);
        waitpid(verifier, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the restart disagrees with the save (code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
            << ")";
    }
    RecordProperty("kills", kills);
    std::printf("kill test: %d kills, %d right after a grant, %d compared exactly\n", kills, afterGrant,
                exact);
}

}  // namespace
}  // namespace pebblix
