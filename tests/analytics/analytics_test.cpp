// Analytics, the daily usage record and the error upload, in the real game on the virtual clock,
// against a loopback server that records what arrives.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Msg.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/web.h"
#include "harness/GameHarness.h"
#include "platform/AnalyseUtils.h"
#include "platform/DownloadJson.h"
#include "platform/LogCollect.h"
#include "platform/LogMgr.h"
#include "sdk/DesktopNative.h"

#ifdef PEBBLIX_HAVE_HTTPLIB
#include <httplib.h>
#endif

namespace pebblix::test {
namespace {

using VexCommon::LogMgr;
using VexCommon::LogUnit;

// 2026-12-24 23:59:00 at UTC+8.
constexpr double kBeforeMidnight = 1798127940000.0;

// A missing file gives an empty list. A malformed or blank line makes parse throw, which fails the
// calling test, so the file must hold one complete JSON value per line.
std::vector<nlohmann::json> JsonLines(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Fields are split at '|' and leading empty ones are skipped: "||c|d" gives "c". An answer with
// nothing but separators gives "", the same as an empty answer.
TEST(DeviceId, FirstNonEmptyFieldOfTheAnswer) {
    const struct {
        const char *answer, *id;
    } cases[] = {
        {"", ""},         {"a|b|c", "a"}, {"|b|c", "b"}, {"||c", "c"}, {"||", ""},
        {"only", "only"}, {"|b", "b"},    {"a||", "a"},  {"|", ""},    {"||c|d", "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogMgr::ParseDeviceID(c.answer), c.id) << '"' << c.answer << '"';
}

// The text form joins the seven fields with '|' and leaves the '&' of "dev&1" as it is, so
// escaping for a URL has to happen later, on the way out.
TEST(LogUnit, TextFormAndJsonRoundTrip) {
    LogUnit u{"dev&1", 3, "2026-12-24", "key", 0, "US", "0.1.0"};
    EXPECT_EQ(u.ToString(), "dev&1|3|2026-12-24|key|0|US|0.1.0");
    LogUnit back;
    ASSERT_TRUE(LogUnit::FromJson(u.ToJson(), back));
    EXPECT_EQ(back, u);
    // The keys are checked by name because a round trip alone would still pass if writer and
    // reader shared a wrong key.
    const auto j = nlohmann::json::parse(u.ToJson());
    EXPECT_EQ(j["device_id"], "dev&1");
    EXPECT_EQ(j["launches"], 3);
    // Input that is empty, not an object, of the wrong field type or not JSON at all makes
    // FromJson return false instead of throwing.
    for (const char* bad : {"", "[1]", "{\"launches\":\"x\"}", "not json"})
        EXPECT_FALSE(LogUnit::FromJson(bad, back)) << bad;
}

TEST(LogCollect, UploadsErrorsAndExceptionsOnceUntilAnotherMessage) {
    using engine::LogType;
    // The rows run in order on one collector, and each is judged against the message before it.
    // The fourth row is uploaded only because "loaded" replaced "NullReference" as the last
    // message, although "loaded" itself was not sent.
    const struct {
        LogType type;
        const char* text;
        bool uploaded;
    } steps[] = {
        {LogType::Exception, "NullReference", true},
        {LogType::Exception, "NullReference", false},  // the same again
        {LogType::Log, "loaded", false},               // a plain line is never uploaded …
        {LogType::Exception, "NullReference", true},   // … but it ends the repeat
        {LogType::Error, "NullReference", true},       // another type is another message
        {LogType::Warning, "low memory", false},
        {LogType::Error, "eglSwapBuffers failed: EGL_BAD_ALLOC", false},
        {LogType::Error, "EGL_BAD_NATIVE_WINDOW in surface", false},
        {LogType::Exception, "EGL_BAD_ALLOC in a throw", true},  // the driver filter is for errors
        {LogType::Error, "", true},                              // a trace alone is still a message
    };
    // This collector stands alone, without a running game, so the test sets both switches itself.
    LogCollect c;
    c.mIsCollcetLog = true;
    c.mIsShowStackTrace = true;
    for (const auto& s : steps) EXPECT_EQ(c.Handle(s.text, "at <unknown>", s.type), s.uploaded) << s.text;
    // The last row above had an empty text but a trace and was accepted; with both empty there is
    // nothing to report.
    EXPECT_FALSE(c.Handle("", "", LogType::Error)) << "no text and no trace";
    // The next message is a new one, so it is the switch that refuses it and not the repeat rule.
    c.mIsCollcetLog = false;
    EXPECT_FALSE(c.Handle("after the stop", "at <unknown>", LogType::Error));
}

TEST(LogCollect, UploadedTextNamesDeviceMessageTraceAndSign) {
    GameHarness h;
    h.Run(0.5);
    auto* c = h.app().scene().Find("main")->GetComponent<LogCollect>();
    ASSERT_NE(c, nullptr);
    const auto& d = h.app().device();
    // The layout is compared to the character, including the missing space after
    // "operatingSystem:". An exception puts "device: " in front of this block, an error does not.
    const std::string device = "deviceName: " + d.deviceName + "\ndeviceModel: " + d.deviceModel +
                               "\noperatingSystem:" + d.operatingSystem +
                               "\ngraphicsDeviceName: " + d.graphicsDeviceName + "\n";
    // The expected texts below spell out "Sign:1", so a different sign has to stop the test here
    // rather than show up as a layout mismatch.
    ASSERT_EQ(AnalyseUtils::Sign_, "1") << "the sign is field 0 of the registration string";
    EXPECT_EQ(c->BuildText("boom", "at x", engine::LogType::Error),
              device + "\n Error:boom\nstack trace: at x\n Sign:1");
    EXPECT_EQ(c->BuildText("boom", "at x", engine::LogType::Exception),
              "device: " + device + "\nException: boom\nstack trace: at x\n Sign:1");
    // Switching traces off empties the trace but keeps its label, so the text has the same lines
    // either way.
    c->mIsShowStackTrace = false;
    EXPECT_EQ(c->BuildText("boom", "at x", engine::LogType::Error),
              device + "\n Error:boom\nstack trace: \n Sign:1");
    // A message of 10000 characters has to be cut. The 400 on top of kMaxPart leaves room for the
    // device block, the labels and the sign.
    const std::string huge(10000, 'x');
    EXPECT_LT(c->BuildText(huge, "", engine::LogType::Error).size(), LogCollect::kMaxPart + 400);
}

// An error logged on another thread (a decode worker) while the main thread registers anew: the
// uploader must not read the sign or the device there, and every error still goes out.
TEST(LogCollect, ErrorsFromAnotherThreadAreTextedOnTheMainThread) {
    GameHarness h;
    h.Run(0.5);
    auto* c = h.app().scene().Find("main")->GetComponent<LogCollect>();
    ASSERT_NE(c, nullptr);
    // One more frame, and the queue must then be empty: anything left over from the start-up would
    // shift the indexes and break the count of 40 below.
    h.Frames(1);
    ASSERT_TRUE(c->pending().empty());
    constexpr int kLines = 40;
    std::thread worker([] {
        for (int i = 0; i < kLines; ++i) engine::Log::Error("worker error " + std::to_string(i));
    });
    // Each call replaces the sign while the worker is logging, so a text built on the worker would
    // read it in the middle of a change.
    for (int i = 0; i < kLines; ++i) AnalyseUtils::StartFrom("sign" + std::to_string(i));
    // After the join all 40 errors are queued and the sign has its last value, "sign39". No frame
    // runs before pending() is read, so none has left the queue.
    worker.join();
    const auto texts = c->pending();
    ASSERT_EQ(texts.size(), size_t{kLines});
    for (int i = 0; i < kLines; ++i) {
        // The closing "\n" keeps "worker error 1" from matching "worker error 10". Looking at
        // index i also checks that the errors kept their order.
        EXPECT_NE(texts[static_cast<size_t>(i)].find("Error:worker error " + std::to_string(i) + "\n"),
                  std::string::npos);
        // Even error 0, logged while an earlier sign may have been set, must carry "sign39": the
        // sign is read when the text is made, not when the error is logged.
        EXPECT_NE(texts[static_cast<size_t>(i)].find("Sign:sign" + std::to_string(kLines - 1)),
                  std::string::npos)
            << "the sign of the run as it is sent";
    }
}

TEST(Analytics, EventsAndLevelsReachTheSdkFileOnlyOnceStarted) {
    {
        // The inner scope ends this game before the second one is created further down.
        GameHarness h;
        h.Run(0.5);
        Msg::AnalyticsLog("GET_COIN", "商店看了视频 :100");
        Msg::Send(MsgID::AnalyticsLvEnter, 7);
        Msg::Send(MsgID::AnalyticsLvSuccess, 7);
        Msg::Send(MsgID::AnalyticsLvFail, 8);
        AnalyseUtils::CloseWndEvent("End", "120", "300", "5", "1010");
        const auto lines = JsonLines(std::filesystem::path(h.dataDir()) / "analytics.jsonl");
        // Six is the start line plus one for each of the five calls above. The assertion also
        // protects lines[0] and the step back of five from the end.
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[0]["type"], "start");
        EXPECT_EQ(lines[0]["appKey"], "desktop-demo");
        EXPECT_EQ(lines[0]["channel"], "desktop");
        // The start-up may write lines of its own after the first, so the five calls are looked up
        // from the end of the file.
        const auto tail = std::vector<nlohmann::json>(lines.end() - 5, lines.end());
        EXPECT_EQ(tail[0]["name"], "GET_COIN");
        EXPECT_EQ(tail[0]["label"], "商店看了视频 :100");
        EXPECT_EQ(tail[1]["type"], "levelStart");
        // The message carries the level as the number 7; the file holds it as the string "7".
        EXPECT_EQ(tail[1]["level"], "7");
        EXPECT_EQ(tail[2]["type"], "levelFinish");
        EXPECT_EQ(tail[3]["type"], "levelFail");
        EXPECT_EQ(tail[3]["level"], "8");
        // Of the arguments to CloseWndEvent, the third, "300", becomes BestScore and the fifth,
        // "1010", becomes model.
        EXPECT_EQ(tail[4]["attributes"]["BestScore"], "300");
        EXPECT_EQ(tail[4]["attributes"]["model"], "1010");
    }

    // Without a registration string nothing starts and nothing is written.
    GameOptions off;
    off.settings = {"analytics.appKey="};
    GameHarness h2(off);
    h2.Run(0.5);
    Msg::AnalyticsLog("GET_COIN", "x");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(h2.dataDir()) / "analytics.jsonl"));
    // Sign_ is static and the first game had filled it, so an empty value here means the second
    // start reset it.
    EXPECT_EQ(AnalyseUtils::Sign_, "");
}

TEST(Analytics, StartingALinkLevelReportsTheLevelStart) {
    GameOptions o;
    o.settings = {"dev.level=3"};
    GameHarness h(o);
    h.Run(3);
    const auto lines = JsonLines(std::filesystem::path(h.dataDir()) / "analytics.jsonl");
    // The whole file is searched, since the place of this line among the other start-up lines is
    // not part of the check.
    const bool started = std::any_of(lines.begin(), lines.end(), [](const nlohmann::json& l) {
        return l["type"] == "levelStart" && l["level"] == "3";
    });
    EXPECT_TRUE(started) << lines.size() << " lines";
}

TEST(UsageRecord, NoHostMeansNothingSentAndNoDeviceIdAsked) {
    GameHarness h;
    h.Run(0.5);
    engine::Log::Error("an error with no log host");
    // Thirty seconds away would count as a new visit if a host were set (the limit is 20 s), so
    // this covers the return to the game as well as the start.
    h.app().SetFocused(false);
    h.Run(30);
    h.app().SetFocused(true);
    h.Run(0.5);
    const auto& calls = h.game().native()->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "VexUtils.AdsUtils.GetDeviceID"), 0);
    EXPECT_EQ(DownloadJson::inst()->started(), 0);
    EXPECT_EQ(h.app().web().inFlight(), 0u);
    // Not even a local record is kept: without a host the visit is dropped before anything is
    // counted.
    EXPECT_FALSE(h.app().store().HasKey(LogMgr::kKey));
}

#ifdef PEBBLIX_HAVE_HTTPLIB
using namespace std::chrono_literals;

// Records the "log" value of every request to the two endpoints.
class Recorder {
  public:
    Recorder() {
        // Builds a handler for one list. `into` refers to a member of this object, so the handlers
        // must have stopped before the object goes away; the destructor sees to that. Both
        // handlers write apk_, which therefore belongs to the latest request of either kind.
        auto keep = [this](std::vector<std::string>& into) {
            return [this, &into](const httplib::Request& req, httplib::Response& res) {
                // Handlers run on the server's threads while the test reads the lists on its own,
                // hence the lock here and in the readers.
                std::lock_guard lock(mu_);
                into.push_back(req.get_param_value("log"));
                apk_ = req.get_param_value("apkName");
                res.set_content("ok", "text/plain");
            };
        };
        server_.Get("/index.php/api/index/index2", keep(usage_));
        server_.Get("/php/public/", keep(errors_));
        // The system picks a free port, and it is bound before the thread starts, so base() is
        // already right when the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about two seconds for the server to run, so that the first request of a test
        // finds it listening.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    // stop() makes listen_after_bind return; without it the join would wait forever.
    ~Recorder() {
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> TakeUsage() {
        // Taking the list also empties it, so each call returns just what arrived since the one
        // before.
        std::lock_guard lock(mu_);
        return std::exchange(usage_, {});
    }
    std::vector<std::string> TakeErrors() {
        std::lock_guard lock(mu_);
        return std::exchange(errors_, {});
    }
    std::string apk() {
        std::lock_guard lock(mu_);
        return apk_;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mu_;
    std::vector<std::string> usage_, errors_;
    std::string apk_;
};

GameOptions Against(const Recorder& r, std::vector<std::string> more = {}) {
    GameOptions o;
    // The device answer starts with an empty field, so the id in the records is "dev-b". The clock
    // goes through int64_t because to_string of a double would add decimals.
    o.settings = {"servers.statsHost=" + r.base(), "servers.logHost=" + r.base(),
                  "native.deviceIdAnswer=|dev-b|dev-c", "native.countryCode=BR",
                  "dev.clockStartMs=" + std::to_string(static_cast<int64_t>(kBeforeMidnight))};
    // Extra settings go last: a caller may name a key that is already set above, such as the
    // clock, and relies on the later value winning.
    for (auto& m : more) o.settings.push_back(std::move(m));
    return o;
}

// Lets the loopback requests finish; their order on the wire is not fixed, so they are compared sorted.
std::vector<std::string> Arrived(GameHarness& h, Recorder& r) {
    h.Frames(1);
    h.app().web().WaitAll(5000);
    auto got = r.TakeUsage();
    std::sort(got.begin(), got.end());
    return got;
}

TEST(UsageRecord, VisitsOfADayCountUpAndTheFirstVisitOfTheNextDayResendsTheLast) {
    Recorder r;
    GameHarness h(Against(r));
    // Everything after the id and the visit count: date, app key, 0, country and version.
    // "dev-b|2" + day1 is thus the second visit on the 24th.
    const std::string day1 = "|2026-12-24|desktop-demo|0|BR|0.1.0",
                      day2 = "|2026-12-25|desktop-demo|0|BR|0.1.0";
    struct Step {
        const char* what;
        double away;  // seconds without focus; < 0: the start
        std::vector<std::string> sent;
    };
    // The steps share one game and its clock, which starts at 23:59:00. The absences of 25, 10 and
    // 30 s add up to 65 s, so the third return falls just after midnight. The 10 s absence was not
    // counted, which is why the resent record says 2 and not 3.
    const Step steps[] = {
        {"the start is a visit", -1, {"dev-b|1" + day1}},
        {"a return after 25 s", 25, {"dev-b|2" + day1}},
        {"a return after 10 s is not a visit", 10, {}},
        {"past midnight: the old record again, then today's", 30, {"dev-b|1" + day2, "dev-b|2" + day1}},
        {"under 20 s is not a visit", 19.5, {}},
        {"the second visit of the new day", 21, {"dev-b|2" + day2}},
    };
    for (const auto& s : steps) {
        if (s.away < 0) {
            h.Run(0.5);
        } else {
            h.app().SetFocused(false);
            h.Run(s.away);
            h.app().SetFocused(true);
        }
        // Arrived returns its list sorted, so the expected one is sorted too; the order of two
        // requests is not checked.
        std::vector<std::string> want = s.sent;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Arrived(h, r), want) << s.what;
    }
    // The stored record equals the last one sent, so the next start can go on counting from it.
    LogUnit stored;
    ASSERT_TRUE(LogUnit::FromJson(h.app().store().GetString(LogMgr::kKey), stored));
    EXPECT_EQ(stored.ToString(), "dev-b|2" + day2);
}

TEST(UsageRecord, TheRecordSurvivesARestart) {
    Recorder r;
    TempDir dir;
    for (const char* start : {"1798127940000", "1798171200000"}) {  // 23:59 and the next day 12:00
        // Each game of the loop ends with its pass, before the next opens the same data directory.
        // Calling Arrived there empties the recorder, so the final check sees the third start
        // alone.
        GameOptions o = Against(r, {std::string("dev.clockStartMs=") + start});
        o.dataDir = dir.str();
        GameHarness h(o);
        h.Run(0.5);
        Arrived(h, r);
    }
    // This start is 100 s after the second, still on the 25th. The second start began that day at
    // 1, so a record read back from disk gives 2; a lost one would give 1 again.
    GameOptions o = Against(r, {"dev.clockStartMs=1798171300000"});
    o.dataDir = dir.str();
    GameHarness h(o);
    h.Run(0.5);
    EXPECT_EQ(Arrived(h, r), std::vector<std::string>{"dev-b|2|2026-12-25|desktop-demo|0|BR|0.1.0"});
}

TEST(UsageRecord, NoDeviceIdNoRecordAndAnUnreadableStoredRecordStartsAfresh) {
    Recorder r;
    GameHarness h(Against(r, {"native.deviceIdAnswer=||"}));
    h.Run(0.5);
    EXPECT_TRUE(Arrived(h, r).empty());
    EXPECT_FALSE(h.app().store().HasKey(LogMgr::kKey));

    GameHarness h2(Against(r));
    // Written before the first frame runs, so that the start's visit finds the broken value.
    h2.app().store().SetString(LogMgr::kKey, "{not json");
    h2.Run(0.5);
    const auto got = Arrived(h2, r);
    // One request means that no older record was resent: what cannot be read counts as no record.
    ASSERT_EQ(got.size(), 1u);
    // "dev-b|1|" is 8 characters long, so id and count are compared and the rest is left out.
    EXPECT_EQ(got[0].substr(0, 8), "dev-b|1|");
}

TEST(ErrorUpload, TextWithQueryCharactersArrivesWholeOnce) {
    Recorder r;
    GameHarness h(Against(r));
    h.Run(0.5);
    h.app().web().WaitAll(5000);
    r.TakeErrors();  // whatever the start-up logged
    // Unescaped, the '&' would end the value, the '#' would cut off the rest of the query, and the
    // '%' could be taken for the start of an escape.
    const std::string nasty = "score & coins #3 + 50% = \"lost\"\nline two";
    engine::Log::Error(nasty);
    engine::Log::Error(nasty);  // a repeat is not uploaded again
    engine::Log::Warn("a warning");
    h.Frames(1);
    h.app().web().WaitAll(5000);
    const auto got = r.TakeErrors();
    ASSERT_EQ(got.size(), 1u);
    auto* c = h.app().scene().Find("main")->GetComponent<LogCollect>();
    // The expected text comes from the same collector, so it has this run's device and sign. "at
    // <unknown>" is the trace an error gets when logged through engine::Log.
    EXPECT_EQ(got[0], c->BuildText(nasty, "at <unknown>", engine::LogType::Error));
    EXPECT_EQ(r.apk(), "Pebblix/" PEBBLIX_VERSION);
}

TEST(DownloadJson, AnswersOnTheMainThreadAsTextOrAsAFile) {
    Recorder r;
    GameHarness h(Against(r));
    h.Run(0.5);
    // Space, line break and '|' are escaped, and "é" becomes its two UTF-8 bytes. An existing
    // "%26" stays, as a second pass would turn it into "%2526".
    EXPECT_EQ(DownloadJson::Normalise("http://h/p?log=a b\nc|é"), "http://h/p?log=a%20b%0Ac%7C%C3%A9");
    EXPECT_EQ(DownloadJson::Normalise("http://h/p?log=a%26b"), "http://h/p?log=a%26b") << "encoded stays";
    // Spaces and the closing slash go, and https is added only where no scheme is given, so the
    // loopback address keeps its http. An empty host stays empty.
    EXPECT_EQ(DownloadJson::BaseUrl(" stats.example.com/ "), "https://stats.example.com");
    EXPECT_EQ(DownloadJson::BaseUrl("http://127.0.0.1:9"), "http://127.0.0.1:9");
    EXPECT_EQ(DownloadJson::BaseUrl(""), "");

    const auto main = std::this_thread::get_id();
    struct Case {
        std::string url, name, answer;
    };
    const std::string ok = r.base() + "/php/public/?log=x";
    // Without a name the callback gets the body. With one, the body goes to a file in the data
    // directory and the callback gets "11". Every failure gives an empty string.
    const Case cases[] = {
        {ok, "", "ok"},
        {ok, "answer.txt", "11"},
        {ok, "../escape.txt", ""},  // not a plain file name: nothing is fetched or written
        {"http://127.0.0.1:1/nothing", "", ""},
    };
    for (const auto& c : cases) {
        // "(none)" tells a callback that never ran from one that reported a failure with "".
        std::string got = "(none)";
        bool onMain = false;
        DownloadJson::DownJson(
            c.url,
            [&](const std::string& s) {
                got = s;
                onMain = std::this_thread::get_id() == main;
            },
            c.name);
        // The callback writes to locals of this pass, so it has to run before the pass ends.
        h.app().web().WaitAll(5000);
        EXPECT_EQ(got, c.answer) << c.url << " " << c.name;
        EXPECT_TRUE(onMain);
    }
    std::ifstream in(std::filesystem::path(h.dataDir()) / "answer.txt");
    std::string body;
    std::getline(in, body);
    EXPECT_EQ(body, "ok");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(h.dataDir()) / ".." / "escape.txt"));
}

// A frame's own time with the host dead, or answering later than the request's timeout.
TEST(WebFailures, DeadAndSlowHostsLeaveTheFrameTimeAlone) {
    // Dead: a port that was just free. Slow: a socket that listens but never answers.
    int dead = 0;
    {
        // The server is destroyed at the end of this block, which closes the port, so later
        // connections to it are refused.
        httplib::Server s;
        dead = s.bind_to_any_port("127.0.0.1");
    }
    httplib::Server slowHolder;
    // The system completes connections to a listening socket by itself, so a client connects,
    // sends its request and then waits until its own timeout.
    const int slow = slowHolder.bind_to_any_port("127.0.0.1");  // bound and listening, never accepted

    // Plays one game against `host`. It reports the slowest frame and the requests open after the
    // start-up through its references, and returns the number still open at the end.
    auto measure = [](const std::string& host, double& worstMs, size_t& inFlight) {
        GameOptions o;
        o.settings = {"servers.statsHost=" + host, "servers.logHost=" + host, "servers.timeoutSeconds=1.5"};
        GameHarness h(o);
        h.Run(2);  // start-up done, the start's visit sent
        inFlight = h.app().web().inFlight();
        worstMs = 0;
        // Errors (each an upload) during the first half second; every request has timed out by the end.
        const auto start = std::chrono::steady_clock::now();
        int i = 0;
        // The loop runs on real time, as the timeouts do. Errors stop after 0.5 s and the last
        // request may take 1.5 s, so all should be over at 2 s, half a second before the loop
        // ends.
        while (std::chrono::steady_clock::now() < start + 2500ms) {
            // Logs one error in ten frames. The number makes each text new; otherwise the repeat
            // rule would swallow all but the first.
            if (std::chrono::steady_clock::now() < start + 500ms && i++ % 10 == 0)
                engine::Log::Error("failure number " + std::to_string(i));
            const auto t0 = std::chrono::steady_clock::now();
            h.app().Step(h.app().options().fixedStep);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worstMs = std::max(worstMs, ms);
            // The pause lies outside the timed span and does not count towards the frame.
            std::this_thread::sleep_for(4ms);
        }
        return h.app().web().inFlight();
    };
    double base = 0, deadMs = 0, slowMs = 0;
    size_t baseFlight = 0, deadFlight = 0, slowFlight = 0;
    // The run without a host measures this machine's own slowest frame, so the limits below are
    // relative to it.
    measure("", base, baseFlight);
    const size_t deadLeft = measure("http://127.0.0.1:" + std::to_string(dead), deadMs, deadFlight);
    const size_t slowLeft = measure("http://127.0.0.1:" + std::to_string(slow), slowMs, slowFlight);
    std::cout << "worst frame: no host " << base << " ms, dead host " << deadMs << " ms, slow host " << slowMs
              << " ms\n";
    // Guards the measurement itself: with no open requests, a short frame time would prove
    // nothing.
    EXPECT_GT(slowFlight, 0u) << "the slow host's requests were still open while the frames ran";
    EXPECT_EQ(deadLeft, 0u) << "a refused connection ends at once";
    EXPECT_EQ(slowLeft, 0u) << "the slow host's requests ended by their timeout, not by an answer";
    // One frame over budget would be a stall; the requests never wait inside a frame.
    EXPECT_LT(deadMs, base + 25);
    // A frame that waited for the slow host would take up to 1500 ms, far beyond the 25 ms allowed
    // over the baseline.
    EXPECT_LT(slowMs, base + 25);
}
#endif

}  // namespace
}  // namespace pebblix::test
