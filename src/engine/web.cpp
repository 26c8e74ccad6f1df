#include "engine/web.h"

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <mutex>

#include "engine/log.h"

namespace pebblix::engine {

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}
}  // namespace

struct Web::Impl {
    struct Request {
        std::string body;
        Callback cb;
        char error[CURL_ERROR_SIZE] = {};
    };
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Request>> requests;
};

Web::Web() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
}

Web::~Web() {
    for (auto& [easy, req] : impl_->requests) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
    impl_->requests.clear();
    curl_multi_cleanup(impl_->multi);
}

void Web::Get(const std::string& url, Callback cb, int timeoutMs) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        Log::Error("web: cannot create a request for " + url);
        return;
    }
    auto req = std::make_unique<Impl::Request>();
    req->cb = std::move(cb);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Pebblix/1.0");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &req->body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, req->error);
    impl_->requests[easy] = std::move(req);
    curl_multi_add_handle(impl_->multi, easy);
}

void Web::Poll() {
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
        r.body = std::move(req->body);
        if (result != CURLE_OK)
            r.error = req->error[0] ? req->error : curl_easy_strerror(result);
        else if (!r.ok)
            r.error = "HTTP " + std::to_string(r.status);
        // The callback may start new requests; the map is not being walked here.
        if (req->cb) req->cb(r);
    }
}

size_t Web::inFlight() const {
    return impl_->requests.size();
}

void Web::WaitAll(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!impl_->requests.empty() && std::chrono::steady_clock::now() < end) {
        int fds = 0;
        curl_multi_poll(impl_->multi, nullptr, 0, 20, &fds);
        Poll();
    }
}

UrlBuilder& UrlBuilder::Query(std::string_view key, std::string_view value) {
    query_.emplace_back(std::string(key), std::string(value));
    return *this;
}

std::string UrlBuilder::Encode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string UrlBuilder::Build() const {
    std::string url = base_;
    char sep = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [k, v] : query_) {
        url += sep;
        url += Encode(k);
        url += '=';
        url += Encode(v);
        sep = '&';
    }
    return url;
}

}  // namespace pebblix::engine
