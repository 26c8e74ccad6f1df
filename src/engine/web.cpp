#include "engine/web.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>

#include "engine/log.h"

namespace pebblix::engine {

namespace {

constexpr int kDefaultTimeoutMs = 10000;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct Web::Impl {
    struct Request {
        std::string url, body;
        Callback cb;
        char error[CURL_ERROR_SIZE] = {};
        size_t maxBody = 0;
        bool tooLarge = false;
    };
    // Stops the transfer (by taking fewer bytes than offered) once the answer passes its cap.
    static size_t Collect(char* data, size_t size, size_t n, void* user) {
        auto* req = static_cast<Request*>(user);
        const size_t bytes = size * n;
        if (req->body.size() + bytes > req->maxBody) {
            req->tooLarge = true;
            return 0;
        }
        req->body.append(data, bytes);
        return bytes;
    }
    struct Failed {
        Callback cb;
        std::string error;
    };
    CURLM* multi = nullptr;
    bool started = false;
    std::map<CURL*, std::unique_ptr<Request>> requests;
    // Requests that could not even start; their callbacks still run, but inside Poll like every other.
    std::deque<Failed> failed;

    // libcurl, and the TLS library under it, start with the first request: a game that sends
    // nothing (no server configured) never pays their start-up time and memory.
    bool Start() {
        if (!started) {
            started = true;
            GlobalInit();
            multi = curl_multi_init();
            if (!multi) Log::Error("web: cannot initialise libcurl; requests will fail");
        }
        return multi != nullptr;
    }

    void Fail(Callback cb, const std::string& url, std::string error) {
        Log::Error("web: cannot start a request for " + url + ": " + error);
        failed.push_back({std::move(cb), std::move(error)});
    }
};

Web::Web() : impl_(std::make_unique<Impl>()) {}

Web::~Web() {
    // Cancelled without callbacks: their owners may already be gone.
    for (auto& [easy, req] : impl_->requests) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
    impl_->requests.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void Web::Get(const std::string& url, Callback cb, int timeoutMs) {
    if (!impl_->Start()) return impl_->Fail(std::move(cb), url, "libcurl is not available");
    CURL* easy = curl_easy_init();
    if (!easy) return impl_->Fail(std::move(cb), url, "out of request handles");
    // No timeout at all would let a dead server hold a request for ever.
    const long timeout = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    auto req = std::make_unique<Impl::Request>();
    req->url = url;
    req->cb = std::move(cb);
    req->maxBody = maxBody_;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Only web requests: a configured or redirected URL must not reach files or other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Pebblix/1.0");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, req.get());
    // An announced length over the cap fails before any of it is read.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, req->error);
    const CURLMcode rc = curl_multi_add_handle(impl_->multi, easy);
    if (rc != CURLM_OK) {
        curl_easy_cleanup(easy);
        return impl_->Fail(std::move(req->cb), url, curl_multi_strerror(rc));
    }
    impl_->requests[easy] = std::move(req);
}

void Web::Poll() {
    // Taken out first: a callback may start requests that fail at once, and those wait for the next Poll.
    std::deque<Impl::Failed> failed;
    failed.swap(impl_->failed);
    for (auto& f : failed) {
        WebResponse r;
        r.error = std::move(f.error);
        if (f.cb) f.cb(r);
    }
    if (impl_->requests.empty()) return;

    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        auto it = impl_->requests.find(easy);
        if (it == impl_->requests.end()) continue;
        std::unique_ptr<Impl::Request> req = std::move(it->second);
        impl_->requests.erase(it);
        WebResponse r;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
        r.ok = result == CURLE_OK && r.status >= 200 && r.status < 300;
        // A failed answer's bytes (cut off by a timeout, an error page) are nobody's data.
        if (r.ok) r.body = std::move(req->body);
        if (req->tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            r.error = "response too large (over " + std::to_string(req->maxBody) + " bytes)";
        else if (result != CURLE_OK)
            r.error = req->error[0] ? req->error : curl_easy_strerror(result);
        else if (!r.ok)
            r.error = "HTTP " + std::to_string(r.status);
        // The request is already off the books, so the callback may start new ones.
        if (req->cb) req->cb(r);
    }
}

size_t Web::inFlight() const {
    return impl_->requests.size() + impl_->failed.size();
}

void Web::WaitAll(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    Poll();
    while (inFlight() > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) break;
        if (!impl_->requests.empty()) {
            int fds = 0;
            curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(std::min<int64_t>(left, 50)), &fds);
        }
        Poll();
    }
}

UrlBuilder& UrlBuilder::Query(std::string_view key, std::string_view value) {
    query_.emplace_back(std::string(key), std::string(value));
    return *this;
}

std::string UrlBuilder::Encode(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string UrlBuilder::Build() const {
    // The query belongs before a fragment: after it, the server would never see it.
    std::string url = base_, fragment;
    if (const size_t hash = url.find('#'); hash != std::string::npos) {
        fragment = url.substr(hash);
        url.resize(hash);
    }
    // A base that already carries a query gets the new pairs appended to it.
    char sep = url.find('?') == std::string::npos ? '?' : '&';
    if (!url.empty() && (url.back() == '?' || url.back() == '&')) sep = 0;
    for (const auto& [k, v] : query_) {
        if (sep) url += sep;
        url += Encode(k);
        url += '=';
        url += Encode(v);
        sep = '&';
    }
    return url + fragment;
}

}  // namespace pebblix::engine
