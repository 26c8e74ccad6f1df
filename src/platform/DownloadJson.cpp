/*
 * Fetches a URL through the app's web layer and hands the result to a callback, either as text or
 * after storing it in the data directory. DownJson checks the component, the app and the file name
 * first; a dropped request runs its callback with "" before DownJson returns, while a started one
 * answers later.
 */
#include "platform/DownloadJson.h"

#include <filesystem>
#include <fstream>

#include "engine/app.h"
#include "engine/log.h"

namespace pebblix {

namespace {

// "../x" is refused for its slash and ".." by name, because either would lead out of the data
// directory.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
    // Written beside and renamed over, so a failed write never leaves half a file.
    auto tmp = path;
    tmp += ".part";
    {
        // Binary mode keeps line ends as received, and the block closes the stream before the
        // rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}

}  // namespace

DownloadJson::DownloadJson(ServerHosts hosts) : hosts_(std::move(hosts)) {}

std::string DownloadJson::BaseUrl(std::string_view host) {
    while (!host.empty() && (host.front() == ' ' || host.front() == '\t')) host.remove_prefix(1);
    // Slashes go too, so "box/ " becomes "box" before the scheme is added, and a host of slashes
    // alone counts as empty.
    while (!host.empty() && (host.back() == ' ' || host.back() == '/' || host.back() == '\t'))
        host.remove_suffix(1);
    if (host.empty()) return {};
    if (host.find("://") == std::string_view::npos) return "https://" + std::string(host);
    return std::string(host);
}

std::string DownloadJson::Normalise(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    // With a signed char, bytes from 0x80 up would be negative and could not index kHex. A space
    // becomes "%20"; '%' itself passes, so text that is already encoded is not encoded twice.
    for (unsigned char c : url) {
        const bool unsafe = c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' ||
                            c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
        if (unsafe) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void DownloadJson::DownJson(const std::string& url, Done fun, const std::string& name) {
    DownloadJson* self = inst();
    if (!self || !engine::App::HasCurrent()) {
        engine::Log::Warn("DownloadJson: no web component; request dropped");
        if (fun) fun("");
        return;
    }
    if (!name.empty() && !PlainFileName(name)) {
        engine::Log::Warn("DownloadJson: \"" + name + "\" is not a plain file name; request dropped");
        if (fun) fun("");
        return;
    }
    auto& app = engine::App::Current();
    ++self->started_;
    // Copied into the handler, which does not capture `self`, so the answer does not depend on the
    // component still existing.
    const std::string dataDir = app.dataDir();
    app.web().Get(
        Normalise(url),
        [fun = std::move(fun), name, dataDir](const engine::WebResponse& r) {
            // A transport failure is the only network error: an answer with an error status still
            // carries the server's text, which the caller may want to read.
            const bool answered = r.status != 0;
            if (name.empty()) {
                if (fun) fun(answered ? r.body : std::string());
                return;
            }
            // An error status must not replace the stored file with an error page, and an empty
            // data directory would turn the name into a path relative to the working directory.
            bool ok = answered && r.ok && !dataDir.empty();
            if (ok) ok = WriteWhole(std::filesystem::path(dataDir) / name, r.body);
            if (!ok && answered) engine::Log::Warn("DownloadJson: " + name + " not written");
            if (fun) fun(ok ? "11" : "");
        },
        self->hosts_.timeoutMs);
}

}  // namespace pebblix
