#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pebblix::engine {

struct WebResponse {
    bool ok = false;    // transport succeeded and the status is 2xx
    long status = 0;    // HTTP status, 0 when no answer came
    std::string body;   // text or bytes; empty when !ok
    std::string error;  // transport error text when !ok
};

// HTTP GETs on libcurl's multi interface, advanced by Poll() once a frame: no threads, and every
// callback runs on the main thread inside Poll().
class Web {
  public:
    using Callback = std::function<void(const WebResponse&)>;
    Web();
    ~Web();
    Web(const Web&) = delete;
    Web& operator=(const Web&) = delete;

    void Get(const std::string& url, Callback cb, int timeoutMs = 10000);
    // The largest answer taken; a longer one fails ("response too large") and nothing of it is kept.
    static constexpr size_t kDefaultMaxBody = 1 << 20;
    void SetMaxBody(size_t bytes) { maxBody_ = bytes > 0 ? bytes : kDefaultMaxBody; }
    size_t maxBody() const { return maxBody_; }
    void Poll();
    size_t inFlight() const;
    // Finishes every request (used by tools and tests); gives up after `timeoutMs`.
    void WaitAll(int timeoutMs);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    size_t maxBody_ = kDefaultMaxBody;
};

// Builds "base?k=v&k2=v2#fragment" (a fragment of the base stays last) with every query value percent-encoded
// (RFC 3986 unreserved characters stay).
class UrlBuilder {
  public:
    explicit UrlBuilder(std::string base) : base_(std::move(base)) {}
    UrlBuilder& Query(std::string_view key, std::string_view value);
    std::string Build() const;
    static std::string Encode(std::string_view s);

  private:
    std::string base_;
    std::vector<std::pair<std::string, std::string>> query_;
};

}  // namespace pebblix::engine
