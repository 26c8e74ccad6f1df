#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/log.h"
#include "engine/web.h"

#ifdef PEBBLIX_HAVE_HTTPLIB
#include <httplib.h>
#endif

namespace pebblix::engine {
namespace {

TEST(UrlBuilderTest, EncodesEveryQueryValue) {
    EXPECT_EQ(UrlBuilder::Encode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(UrlBuilder::Encode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(UrlBuilder("http://h/p").Query("log", "x y").Query("apk Name", "a&b").Build(),
              "http://h/p?log=x%20y&apk%20Name=a%26b");
    EXPECT_EQ(UrlBuilder("http://h/p?v=1").Query("k", "?").Build(), "http://h/p?v=1&k=%3F");
}

#ifdef PEBBLIX_HAVE_HTTPLIB
class LoopbackServer {
  public:
    LoopbackServer() {
        server_.Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello " + req.get_param_value("log"), "text/plain");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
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
    Web web;
    std::vector<WebResponse> got;
    web.Get(UrlBuilder(srv.Url("/ok")).Query("log", "a b").Build(),
            [&](const WebResponse& r) { got.push_back(r); });
    web.Get(srv.Url("/missing"), [&](const WebResponse& r) { got.push_back(r); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(got.empty()) << "no callback outside Poll";
    web.WaitAll(5000);
    ASSERT_EQ(got.size(), 2u);
    std::sort(got.begin(), got.end(), [](auto& x, auto& y) { return x.status < y.status; });
    EXPECT_TRUE(got[0].ok);
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, "hello a b");
    EXPECT_FALSE(got[1].ok);
    EXPECT_EQ(got[1].status, 404);
}

TEST(WebTest, TimeoutsAndRefusedConnectionsFail) {
    Log::SetQuiet(true);
    LoopbackServer srv;
    Web web;
    std::vector<WebResponse> got;
    web.Get(
        srv.Url("/slow"), [&](const WebResponse& r) { got.push_back(r); }, 200);
    // Port 1 on loopback: nothing listens there.
    web.Get(
        "http://127.0.0.1:1/", [&](const WebResponse& r) { got.push_back(r); }, 2000);
    web.WaitAll(5000);
    ASSERT_EQ(got.size(), 2u);
    for (const auto& r : got) {
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(WebTest, DestroyingCancelsWithoutCallbacks) {
    Log::SetQuiet(true);
    LoopbackServer srv;
    bool called = false;
    {
        Web web;
        web.Get(srv.Url("/slow"), [&](const WebResponse&) { called = true; });
        web.Poll();
    }
    EXPECT_FALSE(called);
}
#endif

}  // namespace
}  // namespace pebblix::engine
