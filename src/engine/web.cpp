#include "engine/web.h"

#include <curl/curl.h>

#if defined(PEBBLIX_CURL_SONAME)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <type_traits>

#include "engine/log.h"

namespace pebblix::engine {

namespace {

constexpr int kDefaultTimeoutMs = 10000;

// The libcurl functions the web layer calls.
struct Curl {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
};

// libcurl, started once for the process; null (said once) when it cannot be had.
const Curl* LoadCurl() {
    static const Curl* const curl = []() -> const Curl* {
        static Curl c;
#if defined(PEBBLIX_CURL_SONAME)
        // Loaded on first use: libcurl brings the TLS, Kerberos, LDAP and SSH libraries with it.
        void* lib = dlopen(PEBBLIX_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            Log::Error(std::string("web: cannot load ") + PEBBLIX_CURL_SONAME + " (" + (why ? why : "?") +
                       "); requests will fail");
            return nullptr;
        }
        bool ok = true;
        const auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn) {
                Log::Error(std::string("web: ") + PEBBLIX_CURL_SONAME + " has no " + name +
                           "; requests will fail");
                ok = false;
            }
        };
        bind(c.global_init, "curl_global_init");
        bind(c.multi_init, "curl_multi_init");
        bind(c.multi_cleanup, "curl_multi_cleanup");
        bind(c.multi_add_handle, "curl_multi_add_handle");
        bind(c.multi_remove_handle, "curl_multi_remove_handle");
        bind(c.multi_perform, "curl_multi_perform");
        bind(c.multi_info_read, "curl_multi_info_read");
        bind(c.multi_poll, "curl_multi_poll");
        bind(c.multi_strerror, "curl_multi_strerror");
        bind(c.easy_init, "curl_easy_init");
        bind(c.easy_cleanup, "curl_easy_cleanup");
        bind(c.easy_setopt, "curl_easy_setopt");
        bind(c.easy_getinfo, "curl_easy_getinfo");
        bind(c.easy_strerror, "curl_easy_strerror");
        if (!ok) return nullptr;  // the library stays loaded: it is never unloaded anyway
#else
        c.global_init = &curl_global_init;
        c.multi_init = &curl_multi_init;
        c.multi_cleanup = &curl_multi_cleanup;
        c.multi_add_handle = &curl_multi_add_handle;
        c.multi_remove_handle = &curl_multi_remove_handle;
        c.multi_perform = &curl_multi_perform;
        c.multi_info_read = &curl_multi_info_read;
        c.multi_poll = &curl_multi_poll;
        c.multi_strerror = &curl_multi_strerror;
        c.easy_init = &curl_easy_init;
        c.easy_cleanup = &curl_easy_cleanup;
        c.easy_setopt = &curl_easy_setopt;
        c.easy_getinfo = &curl_easy_getinfo;
        c.easy_strerror = &curl_easy_strerror;
#endif
        if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Log::Error("web: libcurl does not start; requests will fail");
            return nullptr;
        }
        return &c;
    }();
    return curl;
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
    const Curl* curl = nullptr;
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
            curl = LoadCurl();
            multi = curl ? curl->multi_init() : nullptr;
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
        impl_->curl->multi_remove_handle(impl_->multi, easy);
        impl_->curl->easy_cleanup(easy);
    }
    impl_->requests.clear();
    if (impl_->multi) impl_->curl->multi_cleanup(impl_->multi);
}

void Web::Get(const std::string& url, Callback cb, int timeoutMs) {
    if (!impl_->Start()) return impl_->Fail(std::move(cb), url, "libcurl is not available");
    const Curl& curl = *impl_->curl;
    CURL* easy = curl.easy_init();
    if (!easy) return impl_->Fail(std::move(cb), url, "out of request handles");
    // No timeout at all would let a dead server hold a request for ever.
    const long timeout = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    auto req = std::make_unique<Impl::Request>();
    req->url = url;
    req->cb = std::move(cb);
    req->maxBody = maxBody_;
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Only web requests: a configured or redirected URL must not reach files or other protocols.
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl.easy_setopt(easy, CURLOPT_USERAGENT, "Pebblix/1.0");
    curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Collect);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, req.get());
    // An announced length over the cap fails before any of it is read.
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, req->error);
    const CURLMcode rc = curl.multi_add_handle(impl_->multi, easy);
    if (rc != CURLM_OK) {
        curl.easy_cleanup(easy);
        return impl_->Fail(std::move(req->cb), url, curl.multi_strerror(rc));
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
    const Curl& curl = *impl_->curl;

    int running = 0;
    curl.multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl.multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        auto it = impl_->requests.find(easy);
        if (it == impl_->requests.end()) continue;
        std::unique_ptr<Impl::Request> req = std::move(it->second);
        impl_->requests.erase(it);
        WebResponse r;
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        curl.multi_remove_handle(impl_->multi, easy);
        curl.easy_cleanup(easy);
        r.ok = result == CURLE_OK && r.status >= 200 && r.status < 300;
        // A failed answer's bytes (cut off by a timeout, an error page) are nobody's data.
        if (r.ok) r.body = std::move(req->body);
        if (req->tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            r.error = "response too large (over " + std::to_string(req->maxBody) + " bytes)";
        else if (result != CURLE_OK)
            r.error = req->error[0] ? req->error : curl.easy_strerror(result);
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
            impl_->curl->multi_poll(impl_->multi, nullptr, 0, static_cast<int>(std::min<int64_t>(left, 50)),
                                    &fds);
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
