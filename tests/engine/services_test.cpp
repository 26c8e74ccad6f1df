/*
 * Checks the engine services: the random generator, files looked up through stacked roots, the log
 * with its subscribers and rotating file, and the queue that brings native answers to scene
 * objects. The file tests work in fresh temporary folders, and Lines collects what is logged while
 * it is in scope. The log is shared by the whole process, so a test takes its own subscriber off
 * before the locals it writes to are gone. The tests with threads join them before they check the
 * final counts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/log.h"
#include "engine/native.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"

namespace pebblix::engine {
namespace {

namespace fs = std::filesystem;

// The random number and the process id keep the folders of test runs going on at once apart. The
// caller removes the folder.
fs::path FreshDir(const char* tag) {
    std::random_device rd;
    const auto p = fs::temp_directory_path() / (std::string("pebblix-") + tag + "-" + std::to_string(rd()) +
                                                "-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects log lines with their type between construction and destruction. The callback holds
// this, so an object must stay where it was made: a copy would share the handle and end the
// subscription early.
struct Lines {
    std::vector<std::pair<std::string, LogType>> seen;
    int handle;
    Lines() {
        handle = Log::Subscribe([this](const std::string& m, const std::string&, LogType t) {
            seen.push_back({m, t});
        });
    }
    ~Lines() { Log::Unsubscribe(handle); }
    int Count(LogType t) const {
        int n = 0;
        for (auto& [m, type] : seen) n += type == t;
        return n;
    }
};

TEST(RandomTest, SequencesArePinnedAndRepeatable) {
    // Pinned: every seeded test and replay of the game depends on these exact numbers.
    Random p(1);
    EXPECT_EQ(p.NextU32(), 0x9190299Eu);
    EXPECT_EQ(p.NextU32(), 0xC1017B27u);
    EXPECT_EQ(p.NextU32(), 0xE3AF522Fu);
    EXPECT_EQ(p.NextU32(), 0x7D71FB05u);
    Random q(2024);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i) ints.push_back(q.Range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{56, 69, 29, 55, 60, 69, 2, 50}));
    q.Seed(2024);
    EXPECT_FLOAT_EQ(q.Value(), 0.5634307861328125f);

    Random a(42), b(42), c(43);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 8; ++i)
        sa.push_back(a.NextU32()), sb.push_back(b.NextU32()), sc.push_back(c.NextU32());
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    a.Seed(42);
    EXPECT_EQ(a.NextU32(), sa[0]) << "reseeding restarts the sequence";
    Random zero(0);
    // The OR is 0 only when both draws are 0, so a generator stuck at zero fails while a single
    // zero draw would pass.
    EXPECT_NE(zero.NextU32() | zero.NextU32(), 0u) << "seed 0 is a working seed";
}

TEST(RandomTest, RangesStayInBoundsAndSpreadEvenly) {
    Random r(7);
    int counts[10] = {};
    for (int i = 0; i < 100000; ++i) {
        const int v = r.Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++counts[v];
    }
    // Each value is expected 100000 / 10 = 10000 times, with a variance of 100000 · 0.1 · 0.9 =
    // 9000 and so a deviation of about 95.
    for (int n : counts) EXPECT_NEAR(n, 10000, 600);  // about six standard deviations

    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its start";
    EXPECT_EQ(r.Range(5, 2), 5);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2) << v;
        sawLow |= v == -3;
        sawHigh |= v == -2;
        // This range holds 2^32 - 1 values, more than an int can count, so a width worked out in
        // int would overflow.
        const int w = r.Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(w, INT32_MAX);
        const float f = r.Value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        // Float ranges may return their upper end, as rounding can land on it. The last pair is
        // reversed and gives a value between the two, while a reversed int range above gives its
        // start.
        for (auto [lo, hi] : {std::pair{2.0f, 3.0f}, {0.1f, 0.7f}, {-1e6f, 1e-3f}, {3.0f, 2.0f}}) {
            const float g = r.Range(lo, hi);
            ASSERT_GE(g, std::min(lo, hi));
            ASSERT_LE(g, std::max(lo, hi));
        }
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

struct TwoRoots {
    fs::path base = FreshDir("res"), a = base / "gen", b = base / "src";
    TwoRoots() {
        fs::create_directories(a / "Sound" / "sub");
        fs::create_directories(b / "Sound");
        fs::create_directories(b / "cfg");
        std::ofstream(a / "Sound" / "click.wav") << "generated";
        std::ofstream(b / "Sound" / "click.wav") << "authored";
        std::ofstream(b / "Sound" / "only.wav") << "authored only";
        // The length is given because the first byte is zero, at which a plain C string would end.
        std::ofstream(b / "Sound" / "bin.dat", std::ios::binary) << std::string("\x00\xff\x01", 3);
        std::ofstream(b / "cfg" / "en") << "k=v";
        std::ofstream(base / "secret") << "outside";
        Log::SetQuiet(true);
    }
    ~TwoRoots() { fs::remove_all(base); }
};

TEST(ResourcesTest, RootsOverlayAndMissingFilesAreOneLine) {
    TwoRoots t;
    Resources r({t.a.string(), t.b.string()});
    EXPECT_TRUE(r.rootExists());
    EXPECT_EQ(r.LoadText("Sound/click.wav").value_or(""), "generated") << "the first root wins";
    EXPECT_EQ(r.LoadText("Sound/only.wav").value_or(""), "authored only");
    EXPECT_EQ(r.LoadBytes("Sound/bin.dat").value_or(std::vector<uint8_t>{}),
              (std::vector<uint8_t>{0x00, 0xff, 0x01}));
    const std::vector<std::string> sound{"Sound/bin.dat", "Sound/click.wav", "Sound/only.wav"};
    EXPECT_EQ(r.List("Sound"), sound) << "merged, sorted, unique, files only";
    EXPECT_EQ(r.List("Sound/"), sound);
    EXPECT_TRUE(r.List("nothing").empty());

    Lines lines;
    EXPECT_FALSE(r.LoadText("Sound/missing.wav"));
    ASSERT_EQ(lines.Count(LogType::Error), 1) << "a missing file is one error line";
    EXPECT_NE(lines.seen[0].first.find("Sound/missing.wav"), std::string::npos) << "naming the path";
    EXPECT_FALSE(r.LoadBytes("Sound/missing.wav"));
    EXPECT_EQ(lines.Count(LogType::Error), 2);
    EXPECT_FALSE(r.TryLoadText("Sound/missing.wav"));
    EXPECT_FALSE(r.Exists("Sound/missing.wav"));
    EXPECT_EQ(lines.Count(LogType::Error), 2) << "optional content is silent";

    Resources none({"/nonexistent/pebblix"});
    EXPECT_FALSE(none.rootExists());
    EXPECT_FALSE(none.TryLoadText("cfg/en"));
}

TEST(ResourcesTest, PathsThatLeaveTheRootAreRefused) {
    TwoRoots t;
    Resources r({t.a.string(), t.b.string()});
    const std::string absolute = (t.b / "cfg" / "en").string();
    // The first three paths climb out of a root yet end at files that exist: the first two at
    // secret, the third back inside src. So an empty result comes from the refusal, not from a
    // missing file.
    for (const std::string& bad : {std::string("../secret"), std::string("Sound/../../secret"),
                                   std::string("cfg/../../src/cfg/en"), absolute, std::string("")}) {
        SCOPED_TRACE(bad);
        Lines lines;
        EXPECT_FALSE(r.LoadText(bad));
        EXPECT_FALSE(r.TryLoadText(bad));
        EXPECT_FALSE(r.Exists(bad));
        EXPECT_EQ(r.FullPath(bad), "");
        // Two loads make two errors, TryLoadText included, although it is silent about a missing
        // file. Exists and FullPath refuse without a line.
        EXPECT_EQ(lines.Count(LogType::Error), 2) << "each load of a refused path is logged";
    }
    EXPECT_TRUE(r.List("..").empty());
    EXPECT_TRUE(r.List("Sound/../..").empty());
    EXPECT_EQ(r.LoadText("./cfg/en").value_or(""), "k=v") << "a harmless dot is fine";
}

TEST(LogTest, SubscribersSeeEveryLineAndMayLogAgain) {
    Log::SetQuiet(true);
    const fs::path dir = FreshDir("log");
    Log::SetFile((dir / "pebblix.log").string());
    std::vector<std::tuple<std::string, std::string, LogType>> seen;
    const int h = Log::Subscribe([&](const std::string& m, const std::string& stack, LogType t) {
        seen.emplace_back(m, stack, t);
        Log::Warn("echo of " + m);  // must not come back here
    });
    Log::Info("hello");
    Log::Error("bad {thing}");
    Log::Write(LogType::Exception, "thrown");
    Log::Unsubscribe(h);
    Log::Info("after");
    Log::SetFile("");

    // Three lines and not six: an echo logged inside the callback goes to the file but not back to
    // the subscriber, or each line would call it without end. The line "after" came once it was
    // unsubscribed.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::get<0>(seen[0]), "hello");
    EXPECT_EQ(std::get<2>(seen[0]), LogType::Log);
    EXPECT_EQ(std::get<0>(seen[1]), "bad {thing}") << "braces are text, not format fields";
    EXPECT_EQ(std::get<2>(seen[1]), LogType::Error);
    EXPECT_FALSE(std::get<1>(seen[1]).empty()) << "errors carry a stack trace text";
    EXPECT_EQ(std::get<2>(seen[2]), LogType::Exception);

    const std::string file = ReadAll(dir / "pebblix.log");
    for (const char* text : {"hello", "bad {thing}", "echo of hello", "echo of thrown", "after"})
        EXPECT_NE(file.find(text), std::string::npos) << text << " missing from\n" << file;
    EXPECT_NE(file.find("error bad {thing}"), std::string::npos) << "the level is written";
    fs::remove_all(dir);
}

TEST(LogTest, FileRotatesAndStaysBounded) {
    Log::SetQuiet(true);
    const fs::path dir = FreshDir("logrot");
    Log::SetFile((dir / "pebblix.log").string());
    const std::string line(200, 'x');
    // 25000 · 200 = 5000000 characters, more than the three files may hold together, so the oldest
    // lines have to be dropped.
    for (int i = 0; i < 25000; ++i) Log::Info(line);  // about 5 MiB
    Log::Error("last");                               // flushes
    Log::SetFile("");
    uintmax_t total = 0;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) total += fs::file_size(e.path()), ++files;
    EXPECT_EQ(files, 3) << "the live file and two older ones";
    EXPECT_TRUE(fs::exists(dir / "pebblix.1.log"));
    // Three files of at most 1 MiB each, with 4096 bytes of slack.
    EXPECT_LE(total, 3u * 1024 * 1024 + 4096);
    EXPECT_NE(ReadAll(dir / "pebblix.log").find("last"), std::string::npos);
    fs::remove_all(dir);
}

TEST(LogTest, QuietHidesOnlyLinesBelowErrors) {
    const fs::path dir = FreshDir("quiet");
    const std::string capture = (dir / "stderr.txt").string();
    // Flushed first, so text buffered earlier goes to the real stderr and not into the capture.
    std::fflush(stderr);
    const int saved = dup(2);
    FILE* f = std::fopen(capture.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Points descriptor 2 itself at the file, which also catches writes that bypass the stderr
    // stream. saved keeps the real one for the way back.
    dup2(fileno(f), 2);
    Log::SetQuiet(true);
    Log::Info("quiet info");
    Log::Warn("quiet warning");
    Log::Error("quiet error");
    Log::SetQuiet(false);
    Log::Info("loud info");
    Log::SetQuiet(true);
    // Whatever is still buffered has to reach the file before descriptor 2 is turned back.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(f);
    const std::string out = ReadAll(capture);
    EXPECT_EQ(out.find("quiet info"), std::string::npos);
    EXPECT_EQ(out.find("quiet warning"), std::string::npos);
    EXPECT_NE(out.find("quiet error"), std::string::npos) << out;
    EXPECT_NE(out.find("loud info"), std::string::npos) << out;
    fs::remove_all(dir);
}

TEST(LogTest, OtherThreadsMayLog) {
    Log::SetQuiet(true);
    // Atomic, because five threads may be in the callback at once.
    std::atomic<int> calls{0};
    const int h = Log::Subscribe([&](const std::string&, const std::string&, LogType) { ++calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) Log::Info("thread " + std::to_string(t));
        });
    for (int i = 0; i < 200; ++i) Log::Warn("main");
    for (auto& t : threads) t.join();
    Log::Unsubscribe(h);
    EXPECT_EQ(calls.load(), 1000);
}

// The error uploader unsubscribes as it is destroyed while another thread may be logging: no call
// may still be running in it (or start) once Unsubscribe has returned.
TEST(LogTest, UnsubscribeWaitsForACallOnAnotherThread) {
    Log::SetQuiet(true);
    struct Sink {
        std::string last;
        int lines = 0;
    };
    auto sink = std::make_unique<Sink>();
    std::atomic<int> entered{0};
    std::atomic<bool> stop{false};
    const int h =
        Log::Subscribe([s = sink.get(), &entered](const std::string& m, const std::string&, LogType) {
            ++entered;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a slow subscriber (an upload)
            s->last = m;
            ++s->lines;
        });
    std::thread worker([&] {
        while (!stop) Log::Info("worker line");
    });
    while (entered < 3) std::this_thread::yield();
    Log::Unsubscribe(h);
    const int seen = entered;
    sink.reset();  // what the subscriber wrote to is gone
    // The worker is still logging. With 2 ms a call, 20 ms would be room for several more calls if
    // the subscriber were still reached.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    worker.join();
    EXPECT_EQ(entered.load(), seen) << "no call began after Unsubscribe returned";

    // A subscriber may unsubscribe itself (and another) from inside a call without waiting for itself.
    int self = 0, other = 0, calls = 0;
    const int h2 = Log::Subscribe([&](const std::string&, const std::string&, LogType) { ++calls; });
    other = h2;
    // self is captured by reference, since the handle is known only once Subscribe has returned.
    // The first line reaches the counter and removes both subscribers, so the second reaches
    // neither and calls stays 1.
    self = Log::Subscribe([&](const std::string&, const std::string&, LogType) {
        Log::Unsubscribe(self);
        Log::Unsubscribe(other);
    });
    Log::Info("once");
    Log::Info("twice");
    EXPECT_EQ(calls, 1);
}

// Notes what it is sent. Returning false says that the method is unknown, which the queue turns
// into a warning.
class Receiver : public Component {
  public:
    explicit Receiver(NativeQueue& q) : queue(q) {}
    NativeQueue& queue;
    std::vector<std::string> got;
    bool ReceiveMessage(std::string_view method, const std::string& arg) override {
        if (method == "GetFitHeight") {
            got.push_back(arg);
            queue.Post("main", "Echo", arg);  // an answer that arrives while answers are delivered
            return true;
        }
        if (method == "Echo") {
            got.push_back("echo " + arg);
            return true;
        }
        if (method == "Count") {
            got.push_back(arg);
            return true;
        }
        return false;
    }
};

TEST(NativeQueueTest, DeliversToTheNamedObjectAndDefersNewAnswers) {
    Log::SetQuiet(true);
    Scene scene;
    auto& main = scene.CreateObject("main");
    NativeQueue q;
    auto& rx = main.AddComponent<Receiver>(q);
    q.Post("main", "GetFitHeight", "1|0|84");
    q.Post("nobody", "GetFitHeight", "x");
    q.Post("main", "Unknown", "y");
    EXPECT_EQ(q.size(), 3u);
    EXPECT_TRUE(rx.got.empty()) << "nothing runs before delivery";

    Lines lines;
    q.Deliver(scene);
    EXPECT_EQ(rx.got, (std::vector<std::string>{"1|0|84"}));
    // One for the missing object and one for the unknown method, in the order posted; the first
    // does not keep the queue from going on.
    ASSERT_EQ(lines.Count(LogType::Warning), 2);
    EXPECT_NE(lines.seen[0].first.find("nobody"), std::string::npos) << lines.seen[0].first;
    EXPECT_NE(lines.seen[1].first.find("Unknown"), std::string::npos) << lines.seen[1].first;
    // If Deliver also handled what is posted while it runs, a receiver that answers each answer
    // would keep it from ending.
    EXPECT_EQ(q.size(), 1u) << "the answer posted during delivery waits for the next frame";
    q.Deliver(scene);
    EXPECT_EQ(rx.got, (std::vector<std::string>{"1|0|84", "echo 1|0|84"}));
    EXPECT_EQ(q.size(), 0u);
}

TEST(NativeQueueTest, AnswersFromOtherThreadsAllArrive) {
    Scene scene;
    NativeQueue q;
    auto& rx = scene.CreateObject("main").AddComponent<Receiver>(q);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&q, t] {
            for (int i = 0; i < 100; ++i) q.Post("main", "Count", std::to_string(t));
        });
    for (int frame = 0; frame < 50; ++frame) q.Deliver(scene);  // delivery races the posts
    for (auto& t : threads) t.join();
    // Takes what was posted after the last racing pass. Count posts nothing new, so one pass
    // brings the total to 4 · 100 = 400.
    q.Deliver(scene);
    EXPECT_EQ(rx.got.size(), 400u);
}

}  // namespace
}  // namespace pebblix::engine
