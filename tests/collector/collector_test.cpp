// The collector: record parsing and storage on their own, then the game's headless executable
// against the collector's executable, the stored rows read back, and the page in a real browser.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Collector.h"
#include "harness/GameHarness.h"

namespace pebblix::test {
namespace {

using namespace collector;

// A record has seven fields split by bars, and the last six are counted from the right, so
// whatever is left over is the device id. In "a|b|2|2026-12-25|key|0||1.2" the version, an empty
// country, 0, key, the day and 2 come off first, which leaves "a|b". An empty country is accepted,
// while an empty device, a launch count that is negative or no number, and a day in another format
// are refused.
TEST(CollectorParse, UsageRecordsFromTheRight) {
    const struct {
        const char* text;
        bool ok;
        const char *device, *day, *country;
        int launches;
    } cases[] = {
        {"dev|3|2026-12-24|key|0|US|0.1.0", true, "dev", "2026-12-24", "US", 3},
        {"a|b|2|2026-12-25|key|0||1.2", true, "a|b", "2026-12-25", "", 2},  // a device id with a bar
        {"dev|3|2026-12-24|key|0|US", false, "", "", "", 0},                // a field short
        {"|3|2026-12-24|key|0|US|v", false, "", "", "", 0},                 // no device
        {"dev|x|2026-12-24|key|0|US|v", false, "", "", "", 0},
        {"dev|-1|2026-12-24|key|0|US|v", false, "", "", "", 0},
        {"dev|1|24.12.2026|key|0|US|v", false, "", "", "", 0},
        {"", false, "", "", "", 0},
    };
    for (const auto& c : cases) {
        const auto r = ParseUsage(c.text);
        // The assertion ends the test on a wrong verdict; rows that are rightly refused stop at
        // the next line, since their expected fields are placeholders.
        ASSERT_EQ(r.has_value(), c.ok) << c.text;
        if (!r) continue;
        EXPECT_EQ(r->deviceId, c.device);
        EXPECT_EQ(r->day, c.day);
        EXPECT_EQ(r->country, c.country);
        EXPECT_EQ(r->launches, c.launches);
    }
    // The word before the colon gives the kind in lower case, and the message runs up to the stack
    // trace line, so it may span several lines. The second case also shows that the blank after
    // "Exception:" is dropped.
    const auto e = ParseError("deviceName: a\n\n Error:bad & worse\nstack trace: at x\n Sign:1");
    EXPECT_EQ(e.kind, "error");
    EXPECT_EQ(e.message, "bad & worse");
    const auto x = ParseError("device: deviceName: a\n\nException: Null\nline 2\nstack trace: \n Sign:");
    EXPECT_EQ(x.kind, "exception");
    EXPECT_EQ(x.message, "Null\nline 2");
}

TEST(CollectorStore, KeepsEveryRecordVerbatimAndCountsADeviceDayOnce) {
    TempDir dir;
    const std::string db = (dir.path() / "c.db").string();
    // The quote would end an SQL literal if this text were pasted into a statement. It has no bar,
    // so it can also serve as a device id, and it must come back unchanged.
    const std::string sneaky = "x'); DROP TABLE usage; --";
    {
        Store s(db);
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_TRUE(s.AddUsage("d1|1|2026-12-24|k|0|US|0.1.0", 1));
        EXPECT_TRUE(s.AddUsage("d1|2|2026-12-24|k|0|US|0.1.0", 2));
        EXPECT_TRUE(s.AddUsage("d1|2|2026-12-24|k|0|US|0.1.0", 3));  // the day's count sent again
        EXPECT_TRUE(s.AddUsage(sneaky + "|1|2026-12-24|k|0|BR|0.2.0", 4));
        // False reports that the record did not parse, yet the row is still stored, with its raw
        // text and marked as not valid.
        EXPECT_FALSE(s.AddUsage("garbage", 5));
        EXPECT_TRUE(s.AddError("dev\n Error:" + sneaky + "\nstack trace: \n Sign:1", "Pebblix/0.1.0", 6));
        EXPECT_TRUE(s.AddError("dev2\n Error:" + sneaky + "\nstack trace: \n Sign:2", "Pebblix/0.2.0", 7));
    }
    Store s(db);  // reopened: everything was written
    const auto rows = s.UsageRows();
    // Four valid rows and the refused one, in the order they were added; the indexes below depend
    // on both.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3]["device_id"], sneaky);
    EXPECT_EQ(rows[4]["raw"], "garbage");
    EXPECT_FALSE(rows[4]["valid"]);
    // For one device and day the highest launch count stands, not the sum: d1 sent 1, 2 and 2,
    // which gives 2, and the other device adds 1, so 3 visits. Versions and countries count
    // devices, so d1's three rows make one for US.
    const auto sum = s.Summary();
    ASSERT_EQ(sum["days"].size(), 1u);
    EXPECT_EQ(sum["days"][0]["devices"], 2);
    EXPECT_EQ(sum["days"][0]["visits"], 3) << "d1's highest count of the day plus the other device's";
    EXPECT_EQ(sum["days"][0]["versions"]["0.2.0"], 1);
    EXPECT_EQ(sum["days"][0]["countries"]["US"], 1);
    EXPECT_EQ(sum["rejected"], 1);
    ASSERT_EQ(sum["errors"].size(), 1u) << "one text from two devices groups as one";
    EXPECT_EQ(sum["errors"][0]["count"], 2);
    EXPECT_EQ(sum["errors"][0]["message"], sneaky);

    // Stored text never becomes markup of the page.
    EXPECT_TRUE(s.AddError("d\n Error:</script><script>alert(1)</script>\nstack trace: ", "a", 8));
    const std::string page = RenderPage(s.Summary());
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("</script><script>alert"), std::string::npos);
}

// ---- the two executables ----

// The collector's executable on a free loopback port, ended with SIGTERM.
class CollectorProcess {
  public:
    // Returns once the collector has printed its first line, so a test may connect at once. Port 0
    // lets the system choose a free port, and that line is how the number gets back here. If the
    // pipe, the fork or the start fails, port_ stays 0, which the tests check first.
    explicit CollectorProcess(const std::string& db) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execl(PEBBLIX_COLLECTOR, PEBBLIX_COLLECTOR, "--port", "0", "--db", db.c_str(), nullptr);
            // _exit skips the exit handlers and output buffers that the forked child inherited
            // from the test process.
            _exit(127);
        }
        // While the parent holds a write end, the read below would get no end of file from a child
        // that died early, and would block.
        close(out[1]);
        // "listening on http://127.0.0.1:PORT/"
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        std::smatch m;
        if (std::regex_search(line, m, std::regex(R"(:(\d+)/)"))) port_ = std::stoi(m[1]);
    }
    ~CollectorProcess() { Stop(); }
    // SIGTERM; true when the collector then exited with 0.
    bool Stop() {
        // A second call, such as the destructor's after an explicit Stop, just returns the
        // remembered result. The check also keeps -1 away from kill, where it would mean all
        // processes the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            exitedCleanly_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            pid_ = -1;
        }
        return exitedCleanly_;
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool exitedCleanly_ = false;
};

struct Output {
    int code = -1;
    std::string text;
};

// Runs a shell command and returns its error output mixed into its normal output. The code stays
// -1 when the command could not be started or was ended by a signal.
Output Shell(const std::string& cmd) {
    Output r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.text.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The device id holds the characters that used to cut a query apart.
constexpr const char* kDevice = "dev&id#1+2";
constexpr const char* kError = "coins & score #3 + 1 lost";

// A headless run from 23:59:00 (UTC+8) on 2026-12-24 over midnight: a visit at the start, one after
// 25 s away, an error, and one after 40 s away on the next day.
Output PlayAgainst(const std::string& host, const TempDir& dir) {
    const auto script = dir.path() / "run.txt";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the game starts. The steps add up to 1 + 25 + 1 + 40 + 1 = 68 s, and the last
    // return falls at 00:00:07.
    std::ofstream(script) << "wait 1\naway 25\nlog error " << kError << "\nwait 1\naway 40\nwait 1\nquit\n";
    // The device id is in single quotes because & and # have a meaning to the shell.
    return Shell(std::string(PEBBLIX_BINARY) + " --headless --data-dir " + (dir.path() / "game").string() +
                 " --script " + script.string() + " --set servers.statsHost=" + host +
                 " --set servers.logHost=" + host + " --set 'native.deviceIdAnswer=" + kDevice + "'" +
                 " --set dev.clockStartMs=1798127940000");
}

TEST(CollectorEndToEnd, TheGameOverMidnightIsStoredExactly) {
    TempDir dir;
    const std::string db = (dir.path() / "c.db").string();
    {
        CollectorProcess c(db);
        ASSERT_GT(c.port(), 0);
        const auto r = PlayAgainst(c.url(), dir);
        ASSERT_EQ(r.code, 0) << r.text;
        EXPECT_TRUE(c.Stop()) << "SIGTERM ends the collector cleanly";
    }
    Store s(db);
    std::vector<std::string> usage;
    for (const auto& row : s.UsageRows()) usage.push_back(row["raw"]);
    // Both lists are sorted, so the order of arrival does not matter. Three visits give four
    // records: the 24th reports 1, then 2, then 2 once more, and the 25th starts again at 1.
    std::sort(usage.begin(), usage.end());
    const std::string d = kDevice, tail = "|desktop-demo|0|US|" PEBBLIX_VERSION;
    std::vector<std::string> want = {d + "|1|2026-12-24" + tail, d + "|2|2026-12-24" + tail,
                                     d + "|2|2026-12-24" + tail, d + "|1|2026-12-25" + tail};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(usage, want);

    const std::string text =
        "deviceName: headless\ndeviceModel: PC\noperatingSystem:Linux\n"
        "graphicsDeviceName: software\n\n Error:" +
        std::string(kError) + "\nstack trace: at <unknown>\n Sign:1";
    // Other errors of the run may be stored too; this one must be there exactly once, with its
    // whole text.
    int ours = 0;
    for (const auto& row : s.ErrorRows()) {
        EXPECT_EQ(row["apkName"], "Pebblix/" PEBBLIX_VERSION);
        if (row["message"] == kError) {
            ++ours;
            EXPECT_EQ(row["text"], text);
        }
    }
    EXPECT_EQ(ours, 1);
}

TEST(CollectorEndToEnd, ADeadCollectorCostsTheRunNothing) {
    TempDir dir;
    int port = 0;
    {
        CollectorProcess c((dir.path() / "c.db").string());
        port = c.port();
    }  // gone: its port now refuses
    ASSERT_GT(port, 0);
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = PlayAgainst("http://127.0.0.1:" + std::to_string(port), dir);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.code, 0) << r.text;
    // A run that slept through its 68 s, or hung on the refused connections, would go over this
    // limit.
    EXPECT_LT(s, 30) << "68 s of play on the virtual clock";
}

// Chromium does not start as root with its sandbox on, so Chromium() below asks this before adding
// the switch.
bool RunningAsRoot() {
    return geteuid() == 0;
}

std::string Chromium(const std::string& args, const TempDir& profile) {
    const std::string cmd =
        "timeout 90 chromium --headless --disable-gpu --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir=" +
        profile.str() + (RunningAsRoot() ? " --no-sandbox " : " ") + args;
    return Shell(cmd).text;
}

TEST(CollectorPage, ARealBrowserShowsTheFiguresOfTheRun) {
    ASSERT_EQ(Shell("command -v chromium").code, 0) << "the page test needs Chromium (scripts/dev.sh deps)";
    TempDir dir;
    CollectorProcess c((dir.path() / "c.db").string());
    ASSERT_GT(c.port(), 0);
    ASSERT_EQ(PlayAgainst(c.url(), dir).code, 0);

    TempDir profile;
    // The DOM is printed after the page's script has run, so bars drawn by that script can be
    // found in the text.
    const std::string dom = Chromium("--dump-dom " + c.url() + "/", profile);
    EXPECT_NE(dom.find("data-ready=\"1\""), std::string::npos) << "the page's script ran\n" << dom;
    // The chart: one device on each day, two visits on the first, one on the second.
    for (const char* bar : {R"(class="bar devices" data-day="2026-12-24" data-value="1")",
                            R"(class="bar visits" data-day="2026-12-24" data-value="2")",
                            R"(class="bar devices" data-day="2026-12-25" data-value="1")",
                            R"(class="bar visits" data-day="2026-12-25" data-value="1")"})
        EXPECT_NE(dom.find(bar), std::string::npos) << bar;
    EXPECT_NE(
        dom.find("<td>2026-12-24</td><td class=\"num\">1</td><td class=\"num\">2</td><td>" PEBBLIX_VERSION
                 " \u00d71</td><td>US \u00d71</td>"),
        std::string::npos)
        << dom;
    EXPECT_NE(dom.find("<pre>coins &amp; score #3 + 1 lost</pre>"), std::string::npos) << "the error, whole";

    // For people to look at.
    const std::string shot = std::string(PEBBLIX_SOURCE_DIR) + "/build/collector-page.png";
    // A picture left from an earlier run would let the check below pass even if no new one was
    // written.
    std::remove(shot.c_str());
    Chromium("--window-size=1000,1000 --screenshot=" + shot + " " + c.url() + "/", profile);
    std::ifstream png(shot, std::ios::binary);
    // A PNG file starts with one byte that is not text, followed by "PNG". The zeros make the
    // comparison fail if the file cannot be read.
    char sig[4] = {};
    png.read(sig, 4);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG") << shot;
}

}  // namespace
}  // namespace pebblix::test
