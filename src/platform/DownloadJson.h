#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix {

// Where the maker's statistics and log endpoints live (base URLs such as "https://stats.example.com";
// a bare host gets https). Empty = that endpoint is off: nothing is sent to it.
struct ServerHosts {
    std::string stats, log;
    int timeoutMs = 10000;
};

// The web requests of the usage record and the error upload, on the engine's polled web layer: a
// request never waits inside a frame, and its answer is handed back on the main thread.
class DownloadJson : public engine::Component, public engine::Current<DownloadJson> {
  public:
    using Done = std::function<void(const std::string&)>;

    explicit DownloadJson(ServerHosts hosts = {});
    static DownloadJson* inst() { return Get(); }

    // GET `url` (normalised: spaces, line breaks and other bytes a URL cannot carry are
    // percent-encoded). Without `name`, `fun` gets the response text, or "" on a network error. With a
    // `name`, the response is written to that file of the data directory (replaced whole) and `fun`
    // gets "11"; on an error, or a name that is not a plain file name, the file is left alone and
    // `fun` gets "".
    static void DownJson(const std::string& url, Done fun, const std::string& name = "");

    // "scheme://host[:port]" for a configured host, "" for none.
    static std::string BaseUrl(std::string_view host);
    static std::string Normalise(std::string_view url);

    const ServerHosts& hosts() const { return hosts_; }
    std::string statsBase() const { return BaseUrl(hosts_.stats); }
    std::string logBase() const { return BaseUrl(hosts_.log); }
    // Requests started in this run (tests and the log).
    int started() const { return started_; }

  private:
    ServerHosts hosts_;
    int started_ = 0;
};

}  // namespace pebblix
