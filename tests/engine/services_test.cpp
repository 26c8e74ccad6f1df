#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "engine/log.h"
#include "engine/native.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"

namespace pebblix::engine {
namespace {

namespace fs = std::filesystem;

TEST(RandomTest, SeedsGiveTheSameSequenceAndRangesHold) {
    Random a(42), b(42), c(43);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 8; ++i)
        sa.push_back(a.NextU32()), sb.push_back(b.NextU32()), sc.push_back(c.NextU32());
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Pinned so that a change of the algorithm, which would reshuffle every seeded test, is noticed.
    Random p(1);
    const uint32_t first = p.NextU32();
    Random q(1);
    EXPECT_EQ(q.NextU32(), first);
    EXPECT_EQ(first, 0x9190299Eu);

    Random r(7);
    int counts[10] = {};
    for (int i = 0; i < 100000; ++i) {
        const int v = r.Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++counts[v];
    }
    for (int n : counts) EXPECT_NEAR(n, 10000, 600);
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its start";
    EXPECT_EQ(r.Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        const int v = r.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2);
        const float f = r.Value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const float g = r.Range(2.0f, 3.0f);
        ASSERT_GE(g, 2.0f);
        ASSERT_LE(g, 3.0f);
    }
    EXPECT_GE(r.Range(INT32_MIN, INT32_MAX), INT32_MIN);
}

struct TwoRoots {
    fs::path a, b;
    TwoRoots() {
        std::random_device rd;
        const auto base = fs::temp_directory_path() / ("pebblix-res-" + std::to_string(rd()));
        a = base / "gen";
        b = base / "src";
        fs::create_directories(a / "Sound");
        fs::create_directories(b / "Sound");
        fs::create_directories(b / "cfg");
        std::ofstream(a / "Sound" / "click.wav") << "generated";
        std::ofstream(b / "Sound" / "click.wav") << "authored";
        std::ofstream(b / "Sound" / "only.wav") << "authored only";
        std::ofstream(b / "cfg" / "en") << "k=v";
        Log::SetQuiet(true);
    }
    ~TwoRoots() { fs::remove_all(a.parent_path()); }
};

TEST(ResourcesTest, OverlayMissingFilesAndEscapes) {
    TwoRoots t;
    Resources r({t.a.string(), t.b.string()});
    EXPECT_TRUE(r.rootExists());
    EXPECT_EQ(r.LoadText("Sound/click.wav").value_or(""), "generated") << "the first root wins";
    EXPECT_EQ(r.LoadText("Sound/only.wav").value_or(""), "authored only");
    EXPECT_EQ(r.List("Sound"), (std::vector<std::string>{"Sound/click.wav", "Sound/only.wav"}));

    int errors = 0;
    const int h = Log::Subscribe(
        [&](const std::string&, const std::string&, LogType t) { errors += t == LogType::Error; });
    EXPECT_FALSE(r.LoadText("Sound/missing.wav"));
    EXPECT_EQ(errors, 1) << "a missing file is one error line";
    EXPECT_FALSE(r.TryLoadText("Sound/missing.wav"));
    EXPECT_EQ(errors, 1) << "optional content is silent";
    for (const char* bad : {"../src/cfg/en", "Sound/../../src/cfg/en", "/etc/passwd", ""}) {
        EXPECT_FALSE(r.LoadText(bad)) << bad;
        EXPECT_EQ(r.FullPath(bad), "") << bad;
    }
    Log::Unsubscribe(h);

    Resources none({"/nonexistent/pebblix"});
    EXPECT_FALSE(none.rootExists());
    EXPECT_FALSE(none.TryLoadText("cfg/en"));
}

TEST(LogTest, SubscribersSeeTypesAndMayLogAgain) {
    Log::SetQuiet(true);
    std::vector<std::pair<std::string, LogType>> seen;
    const int h = Log::Subscribe([&](const std::string& m, const std::string& stack, LogType t) {
        seen.push_back({m, t});
        if (t == LogType::Error) {
            EXPECT_FALSE(stack.empty());
        }
        Log::Warn("from inside a subscriber");  // must not come back here
    });
    Log::Info("hello");
    Log::Error("bad thing");
    Log::Unsubscribe(h);
    Log::Info("after");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, LogType>{"hello", LogType::Log}));
    EXPECT_EQ(seen[1].second, LogType::Error);
}

class Receiver : public Component {
  public:
    std::vector<std::string> got;
    bool ReceiveMessage(std::string_view method, const std::string& arg) override {
        if (method != "GetFitHeight") return false;
        got.push_back(arg);
        return true;
    }
};

TEST(NativeQueueTest, DeliversOnTheNextFrameToTheNamedObject) {
    Log::SetQuiet(true);
    Scene scene;
    auto& main = scene.CreateObject("main");
    auto& rx = main.AddComponent<Receiver>();
    NativeQueue q;
    q.Post("main", "GetFitHeight", "1|0|84");
    q.Post("nobody", "GetFitHeight", "x");
    q.Post("main", "Unknown", "x");
    EXPECT_TRUE(rx.got.empty()) << "nothing runs before delivery";
    q.Deliver(scene);
    EXPECT_EQ(rx.got, (std::vector<std::string>{"1|0|84"}));
    EXPECT_EQ(q.size(), 0u);
}

}  // namespace
}  // namespace pebblix::engine
