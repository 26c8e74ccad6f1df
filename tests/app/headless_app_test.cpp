/*
 * Runs the built game as a separate process and judges it from outside, by its exit code, its
 * output and the files it leaves. Each test makes its own temporary data directory, passes it on
 * the command line and looks into it afterwards. Most go through RunGame, which blocks until the
 * game has ended; the check for two games on one directory forks the first itself so that both
 * overlap. Exit code 2 stands for refused arguments or scripts, 3 for a data directory in use, and
 * 0 also covers problems the game reports and plays on with.
 */
#include <gtest/gtest.h>
#include "build_paths.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data/Serialization.h"
#include "engine/store.h"
#include "harness/GameHarness.h"

namespace pebblix {
namespace {

// The code stays -1 when the command could not be started or did not exit normally, so it never
// passes for a real exit code.
struct RunResult {
    int code = -1;
    std::string output;
};

// Runs the real executable with `args` and collects what it prints.
RunResult RunGame(const std::string& args) {
    RunResult r;
    // The line goes through the shell, so callers quote arguments that need it. Error output is
    // merged in because the tests search for messages in one string.
    const std::string cmd = std::string(PEBBLIX_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // pclose waits for the process, so the files it wrote can be checked as soon as this function
    // returns.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Checks the letters "PNG" at bytes 1 to 3 of the signature, not the image itself. A missing file
// or one shorter than 8 bytes gives false.
bool IsPng(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    return in.gcount() == 8 && std::string(sig + 1, 3) == "PNG";
}

TEST(HeadlessApp, StartsWritesTheLastFrameAndExitsZero) {
    test::TempDir data, shots;
    const auto r = RunGame("--headless --data-dir " + data.str() + " --shots " + shots.str());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(IsPng(shots.path() / "last.png")) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.db")) << "the store lives in the data directory";
}

TEST(HeadlessApp, ScriptRunsAndABadScriptIsRefused) {
    test::TempDir data, shots;
    const auto script = data.path() / "s.txt";
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before the game reads it. The shot after "quit" must not be taken.
    std::ofstream(script) << "wait 0.5\ntap 320 568\nshot first\nwait 0.2\nquit\nshot never\n";
    auto r = RunGame("--headless --data-dir " + data.str() + " --shots " + shots.str() + " --script " +
                     script.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(IsPng(shots.path() / "first.png"));
    EXPECT_FALSE(std::filesystem::exists(shots.path() / "never.png"));

    std::ofstream(script) << "wait 0.5\nfly 3\n";
    r = RunGame("--headless --data-dir " + data.str() + " --script " + script.string());
    // "fly" is no script command. The message has to name its line, the second one.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

TEST(HeadlessApp, TheBlocksOptionStartsTheBlockGameAndADragPlacesAPiece) {
    test::TempDir data, shots;
    const auto script = data.path() / "s.txt";
    // From the first slot to the middle of the board; the piece rides 220 units above the finger.
    std::ofstream(script) << "wait 3\ndrag 90 950 320 760 0.5\nwait 1\nshot placed\nquit\n";
    const auto r = RunGame("--headless --blocks --seed 3 --set native.consent=PERSONALIZED --data-dir " +
                           data.str() + " --shots " + shots.str() + " --script " + script.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(IsPng(shots.path() / "placed.png"));
    // The game has ended by now, so the store holds its final state and nobody else has it open.
    engine::KeyValueStore store((data.path() / "prefs.db").string());
    const auto board = Serialization<int, int>::FromJson(store.GetString("ZfxDic"));
    ASSERT_TRUE(board);
    int filled = 0;
    // A cell code is colour * 256 + kind + 1, so the low byte alone tells a filled cell: 4 * 256 +
    // 2 = 1026 gives 2 whatever the colour, while a free cell is 1.
    for (const auto& [cell, code] : board->ToDictionary()) filled += (code & 255) == 2;
    EXPECT_GT(filled, 0);
    EXPECT_GT(store.GetInt("Els1010Score"), 0);
}

TEST(HeadlessApp, MissingAssetRootIsAnErrorLineNotACrash) {
    test::TempDir data, shots;
    const auto r = RunGame("--headless --assets /nonexistent/pebblix-assets --data-dir " + data.str() +
                           " --shots " + shots.str());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("asset root"), std::string::npos) << r.output;
}

TEST(HeadlessApp, CorruptStoreIsMovedAsideAndTheGameStarts) {
    test::TempDir data, shots;
    // 4096 equal bytes are no database, so opening the file has to fail.
    std::ofstream(data.path() / "prefs.db", std::ios::binary) << std::string(4096, '\x5a');
    const auto r = RunGame("--headless --data-dir " + data.str() + " --shots " + shots.str());
    EXPECT_EQ(r.code, 0) << r.output;
    // Only the start of the name is compared, so whatever follows "prefs.db.corrupt" does not
    // matter.
    bool quarantined = false;
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
        quarantined |= e.path().filename().string().find("prefs.db.corrupt") == 0;
    EXPECT_TRUE(quarantined) << r.output;
    EXPECT_TRUE(IsPng(shots.path() / "last.png"));
}

TEST(HeadlessApp, SizesSettingsAndConfigurationAreBoundedWithClearErrors) {
    test::TempDir data;
    const std::string base = "--headless --data-dir " + data.str() + " ";
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    // The sizes fail for different reasons: sides out of range, 400x4000 with a ratio of 10 where
    // 4 is allowed, and a stray "x" after a valid size. A value of the wrong type is refused,
    // while an unknown key is only reported and the game still runs.
    const std::vector<Case> cases = {
        {"--size 100000x100000", 2, "--size 100000x100000: each side"},
        {"--size 10x60000", 2, "--size 10x60000"},
        {"--size 400x4000", 2, "at most 4 times"},
        {"--size 640x1136x", 2, "wants WxH"},
        {"--set ads.demoFillRate=abc", 2, "\"ads.demoFillRate\" wants a number"},
        {"--set 'store.products=[{\"id\":\"a\",\"price\":\"$1\"},{\"id\":\"b\",\"price\":\"$2\"}]'", 0, ""},
        {"--set nosuch.key=1", 0, "unknown setting \"nosuch.key\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = RunGame(base + c.args);
        EXPECT_EQ(r.code, c.code) << r.output;
        if (!c.says.empty()) {
            EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        }
        // Checked for every case, though it matters for the product list: were its value split at
        // the commas, the pieces would show up as complaints naming the key.
        EXPECT_EQ(r.output.find("store.products"), std::string::npos)
            << "a JSON list is one value: " << r.output;
    }
    // A configuration nested far too deep is refused with a line, and the game runs on the rest.
    std::ofstream(data.path() / "config.json")
        << "{\"a\":" << std::string(300000, '[') << std::string(300000, ']') << "}";
    // Unlike a bad argument, a bad configuration file does not stop the game: the exit code is 0
    // and the message is the only sign.
    const auto r = RunGame(base);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("nests deeper"), std::string::npos) << r.output;
}

TEST(HeadlessApp, ASecondGameOnTheSameDataSaysSoAndStops) {
    test::TempDir data;
    const auto script = data.path() / "long.txt";
    std::ofstream(script) << "wait 3600\n";
    // The first game plays on (an hour of virtual time) while the second one starts.
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The strings must live until execl has read their characters, so they are named locals
        // and not temporaries.
        const std::string dir = data.str(), s = script.string();
        execl(PEBBLIX_BINARY, PEBBLIX_BINARY, "--headless", "--data-dir", dir.c_str(), "--script", s.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves at once, so the child does not go on to run
        // the parent's tests or flush its buffers.
        _exit(127);
    }
    // Waits up to 5 s (500 times 10 ms) for the store file, the sign that the first game has come
    // up on this directory.
    for (int i = 0; i < 500 && !std::filesystem::exists(data.path() / "prefs.db"); ++i) usleep(10000);
    {
        // The scope closes this handle again before the second game starts.
        engine::KeyValueStore s((data.path() / "prefs.db").string());
        ASSERT_TRUE(s.loaded());
    }
    const auto second = RunGame("--headless --data-dir " + data.str());
    int status = 0;
    // With WNOHANG, waitpid returns 0 only while the child is still running. This must be asked
    // before the kill, or the answer would say nothing about the overlap.
    const bool firstStillRunning = waitpid(first, &status, WNOHANG) == 0;
    // The first game is killed and reaped before the assertions, so a failed check does not leave
    // it running.
    kill(first, SIGKILL);
    waitpid(first, &status, 0);
    ASSERT_TRUE(firstStillRunning) << "the first game ended too early for the check";
    EXPECT_EQ(second.code, 3) << second.output;
    EXPECT_NE(second.output.find("already running on the data directory " + data.str()), std::string::npos)
        << second.output;

    // With the first one gone (even killed), the directory is free again.
    const auto third = RunGame("--headless --data-dir " + data.str());
    // SIGKILL gave the first game no chance to clean up, so a free directory here shows that the
    // claim on it ends with the process.
    EXPECT_EQ(third.code, 0) << third.output;
}

}  // namespace
}  // namespace pebblix
