/*
 * Checks how UrlBuilder assembles and escapes addresses, and how Web carries requests from Get to
 * a callback. Get only starts a request; its answer is handed over later, here while WaitAll runs,
 * and the tests then inspect the collected responses. With httplib available, a server on the
 * loopback address supplies good, slow, oversized and stalled answers, so no outside network is
 * needed. Its delays and sizes are chosen to lie clearly on one side of the timeouts and caps used
 * in the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "engine/log.h"
#include "engine/web.h"

#ifdef PEBBLIX_HAVE_HTTPLIB
#include <httplib.h>
#endif

namespace pebblix::engine {
namespace {

// Letters, digits and "-._~" pass unchanged; any other byte becomes a percent sign and two
// upper-case hex digits. This works on bytes, not characters, so "é" in UTF-8 gives "%C3%A9". The
// control byte case states its length because it starts with a NUL.
TEST(UrlBuilderTest, EncodesKeysAndValues) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"a b&c=d/é", "a%20b%26c%3Dd%2F%C3%A9"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"100%+?#[]@!$'()*,;", "100%25%2B%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B"},
        {std::string_view("\0\n\x7f", 3), "%00%0A%7F"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlBuilder::Encode(c.in), c.out) << c.in;

    EXPECT_EQ(UrlBuilder("http://h/p").Build(), "http://h/p");
    // The first parameter is joined with a question mark and later ones with an ampersand. Names
    // are escaped like values, so the space in "apk Name" becomes "%20".
    EXPECT_EQ(UrlBuilder("http://h/p").Query("log", "x y").Query("apk Name", "a&b").Build(),
              "http://h/p?log=x%20y&apk%20Name=a%26b");
    EXPECT_EQ(UrlBuilder("http://h/p?v=1").Query("k", "?").Build(), "http://h/p?v=1&k=%3F");
    // A trailing question mark already opens the query, so no separator is added, and an empty
    // value keeps its equals sign.
    EXPECT_EQ(UrlBuilder("http://h/p?").Query("k", "").Build(), "http://h/p?k=");
    EXPECT_EQ(UrlBuilder("http://h/p#top").Query("k", "v").Build(), "http://h/p?k=v#top")
        << "the query goes before the fragment";
    // The fragment starts at the first "#". Only a question mark before it counts as a query,
    // hence the ampersand here and the question mark in the next check.
    EXPECT_EQ(UrlBuilder("http://h/p?a=1#x?y").Query("k", "v").Build(), "http://h/p?a=1&k=v#x?y");
    EXPECT_EQ(UrlBuilder("http://h/p#x?y").Query("k", "v").Build(), "http://h/p?k=v#x?y")
        << "a question mark in the fragment is no query";
}

#if defined(__linux__)
// Whether libcurl is mapped into this process.
bool CurlLoaded() {
    // RTLD_NOLOAD yields a handle only if the library is already loaded and never loads it. A
    // successful call adds a reference, which dlclose gives back.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (lib) dlclose(lib);
    return lib != nullptr;
}

TEST(WebTest, LibcurlIsLoadedByTheFirstRequest) {
    // A process of its own: the other tests of this program load it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if three things hold: libcurl was absent after Web was
    // constructed, it was present after the request, and the callback received a failure. The
    // failed connection is intended, as even that needs the library.
    EXPECT_EXIT(
        {
            Log::SetQuiet(true);
            Web web;
            const bool before = CurlLoaded();
            bool answered = false;
            web.Get(
                "http://127.0.0.1:1/", [&](const WebResponse& r) { answered = !r.ok; }, 2000);
            web.WaitAll(3000);
            std::exit(!before && CurlLoaded() && answered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

#ifdef PEBBLIX_HAVE_HTTPLIB
using namespace std::chrono_literals;

// An HTTP server on its own thread, ready for requests once the constructor returns and running()
// is true. Each path provokes one kind of answer.
class LoopbackServer {
  public:
    LoopbackServer() {
        // Echoes the decoded parameter and the User-Agent header, so a test can verify both from
        // the body alone.
        server_.Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(
                "hello " + req.get_param_value("log") + " from " + req.get_header_value("User-Agent"),
                "text/plain");
        });
        server_.Get("/moved",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok?log=r"); });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Longer than the 200 ms timeout and the 100 ms wait of the tests that use this path.
            std::this_thread::sleep_for(1000ms);
            res.set_content("late", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 3 MiB, between the default cap of 1 MiB and the 4 MiB set later.
            res.set_content(std::string(3 << 20, 'x'), "text/plain");
        });
        // No length announced: only counting the bytes as they come stops it.
        server_.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                // Sends 64 chunks of 64 KiB, 4 MiB in all. A failed write means the client has
                // gone, and returning false ends the answer.
                const std::string chunk(64 << 10, 'y');
                for (int i = 0; i < 64; ++i)
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                sink.done();
                return true;
            });
        });
        // Starts answering, then stalls past the client's timeout.
        server_.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                // Seven bytes arrive before the 800 ms pause, so a client with a 300 ms timeout
                // fails with part of a body already received.
                sink.write("partial", 7);
                std::this_thread::sleep_for(800ms);
                sink.done();
                return true;
            });
        });
        // Binding comes before the thread starts, so the port number is known without waiting for
        // the thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits about two seconds at most. The constructor cannot fail a test, so each test that
        // sends requests to the server asserts running() first.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        // The listening call has to return before the thread can be joined, so the stop comes
        // first.
        server_.stop();
        thread_.join();
    }
    bool running() const { return server_.is_running(); }
    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST(WebTest, AnswersArriveThroughPollOnly) {
    Log::SetQuiet(true);
    LoopbackServer srv;
    ASSERT_TRUE(srv.running());
    Web web;
    std::vector<WebResponse> got;
    web.Get(UrlBuilder(srv.Url("/ok")).Query("log", "a b").Build(), [&](const WebResponse& r) {
        got.push_back(r);
        // A callback may start the next request.
        web.Get(srv.Url("/ok?log=second"), [&](const WebResponse& r2) { got.push_back(r2); });
    });
    web.Get(srv.Url("/missing"), [&](const WebResponse& r) { got.push_back(r); });
    web.Get(srv.Url("/moved"), [&](const WebResponse& r) { got.push_back(r); });
    EXPECT_EQ(web.inFlight(), 3u);
    // Gives the loopback answers time to come in, so that a callback made from another thread
    // would show up.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(got.empty()) << "no callback outside Poll";

    // Must also wait for the request started inside the first callback, which is why three
    // requests yield four answers.
    web.WaitAll(5000);
    EXPECT_EQ(web.inFlight(), 0u);
    ASSERT_EQ(got.size(), 4u);
    // Looks answers up by body, since the order in which parallel requests finish is not fixed.
    const auto find = [&](const std::string& body) {
        return std::find_if(got.begin(), got.end(), [&](const WebResponse& r) { return r.body == body; });
    };
    for (const char* body :
         {"hello a b from Pebblix/1.0", "hello second from Pebblix/1.0", "hello r from Pebblix/1.0"}) {
        auto it = find(body);
        ASSERT_NE(it, got.end()) << body;
        EXPECT_TRUE(it->ok);
        EXPECT_EQ(it->status, 200);
        EXPECT_TRUE(it->error.empty());
    }
    // A 404 keeps its status but counts as a failure and carries an error text.
    auto missing = std::find_if(got.begin(), got.end(), [](const WebResponse& r) { return r.status == 404; });
    ASSERT_NE(missing, got.end());
    EXPECT_FALSE(missing->ok);
    EXPECT_FALSE(missing->error.empty());
}

TEST(WebTest, TimeoutsRefusalsAndForeignSchemesFail) {
    Log::SetQuiet(true);
    int closedPort = 0;
    {
        // Borrows a port and closes it again, so that nothing listens there when the request goes
        // out.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    LoopbackServer srv;
    ASSERT_TRUE(srv.running());
    Web web;
    std::vector<std::pair<std::string, WebResponse>> got;
    const auto keep = [&](std::string what) {
        // The label is captured by value because the parameter is gone when the callback runs; the
        // list is captured by reference and outlives the requests.
        return [&got, what](const WebResponse& r) { got.emplace_back(what, r); };
    };
    web.Get(srv.Url("/slow"), keep("timeout"), 200);
    web.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/", keep("refused"), 2000);
    web.Get("file:///etc/hostname", keep("file scheme"), 2000);
    web.Get("", keep("empty url"), 2000);
    web.WaitAll(5000);
    ASSERT_EQ(got.size(), 4u);
    for (const auto& [what, r] : got) {
        EXPECT_FALSE(r.ok) << what;
        // Status 0 means no HTTP answer was received. It applies to the file scheme as well, whose
        // content must not be handed over either.
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_FALSE(r.error.empty()) << what;
        EXPECT_TRUE(r.body.empty()) << what;
    }
}

TEST(WebTest, AnswersAreCappedAndAFailedOneHandsOverNoBody) {
    Log::SetQuiet(true);
    LoopbackServer srv;
    ASSERT_TRUE(srv.running());
    Web web;
    EXPECT_EQ(web.maxBody(), 1u << 20) << "a megabyte unless configured";
    std::vector<std::pair<std::string, WebResponse>> got;
    const auto keep = [&](std::string what) {
        return [&got, what](const WebResponse& r) { got.emplace_back(what, r); };
    };
    web.Get(srv.Url("/big"), keep("big"), 5000);
    web.Get(srv.Url("/stream"), keep("stream"), 5000);
    web.Get(srv.Url("/stall"), keep("stall"), 300);
    web.Get(srv.Url("/missing"), keep("404"), 5000);
    web.WaitAll(8000);
    ASSERT_EQ(got.size(), 4u);
    // The requests fail for different reasons: two exceed the cap, one times out and one is a 404.
    // All of them must withhold the body, even where bytes had arrived.
    for (const auto& [what, r] : got) {
        EXPECT_FALSE(r.ok) << what;
        EXPECT_TRUE(r.body.empty()) << what << ": " << r.body.size() << " bytes handed over with the error";
        if (what == "big" || what == "stream") {
            EXPECT_NE(r.error.find("too large"), std::string::npos) << r.error;
        }
    }

    // A larger cap takes the big answer whole.
    web.SetMaxBody(4 << 20);
    // The earlier requests are finished, so this one runs under the new cap: 3 MiB fits into 4
    // MiB.
    WebResponse big;
    web.Get(
        srv.Url("/big"), [&](const WebResponse& r) { big = r; }, 5000);
    web.WaitAll(5000);
    EXPECT_TRUE(big.ok) << big.error;
    EXPECT_EQ(big.body.size(), 3u << 20);
}

TEST(WebTest, WaitAllIsBoundedAndDestroyingCancelsWithoutCallbacks) {
    Log::SetQuiet(true);
    LoopbackServer srv;
    ASSERT_TRUE(srv.running());
    bool called = false;
    {
        Web web;
        web.Get(srv.Url("/slow"), [&](const WebResponse&) { called = true; });
        const auto start = std::chrono::steady_clock::now();
        web.WaitAll(100);
        // The limit of 800 ms lies between the 100 ms asked for and the 1000 ms the server takes,
        // which leaves room for a slow machine and still proves that the answer was not awaited.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 800ms) << "WaitAll gives up at its limit";
        EXPECT_EQ(web.inFlight(), 1u);
        EXPECT_FALSE(called);
    }
    // Web was destroyed with its request still open. The flag lives outside that block, so a
    // callback made during destruction would be seen here.
    EXPECT_FALSE(called);
}
#endif

}  // namespace
}  // namespace pebblix::engine
