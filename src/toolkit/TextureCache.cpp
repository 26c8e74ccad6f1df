/*
 * Loads texture pages on demand or ahead of time, and drops those without users when they exceed a
 * budget. Prefetch hands a page to the decode queue and Pump uploads the finished ones over
 * several calls, while Get does at once whatever is left when a page is drawn, waiting if it must.
 * User counts move a page on and off a newest-first unused list, which Trim shortens from its old
 * end. All this shares one CacheState of raw pointers, so a TextureRef has to leave it before it
 * dies, as its destructor sees to.
 */
#include "toolkit/TextureCache.h"

#include <algorithm>
#include <list>
#include <set>
#include <vector>

#include <pugixml.hpp>

#include "engine/log.h"
#include "toolkit/PackageItem.h"
#include "toolkit/UIConfig.h"
#include "toolkit/UIPackage.h"

namespace pebblix::toolkit {

namespace {

struct CacheState {
    std::list<TextureRef*> unused;   // newest first
    std::set<TextureRef*> decoding;  // prefetched, upload still to come
    std::set<TextureRef*> held;      // prefetched, first user still to come
    size_t unusedBytes = 0;
    size_t budgetBytes = TextureCache::kDefaultUnusedBytes;
    size_t budgetPages = TextureCache::kDefaultUnusedPages;
    int64_t pumps = 0;
    TextureStats stats;
    engine::TextureId placeholder = 0;
    engine::Renderer* placeholderRenderer = nullptr;
    uint32_t placeholderGeneration = 0;
};

CacheState& State() {
    // Never destroyed: packages left at exit release their pages during static destruction.
    static CacheState* s = new CacheState();
    return *s;
}

// A page fails once: it is marked and never read again, so each says so once.
void ReportOnce(const std::string& message) {
    engine::Log::Error(message);
}

// Walks a component's file for ui:// urls; `seen` stops loops and repeats.
int PrefetchUrl(std::string_view url, std::set<std::string, std::less<>>& seen, int depth) {
    // The url is noted before its file is walked, so two components that name each other stop at
    // the second visit.
    if (depth > 16 || !seen.insert(std::string(url)).second) return 0;
    // Silent about what is missing: the window that opens says so once.
    std::string pkg, name;
    if (!UIPackage::ParseURL(url, pkg, name)) return 0;
    const UIPackage* p = UIPackage::GetByName(pkg);
    auto item = p ? p->GetItem(name) : nullptr;
    if (!item) return 0;
    if (item->type == PackageItemType::Image) {
        if (!item->texture || item->texture->ready() || item->texture->decoding()) return 0;
        item->texture->Prefetch();
        // Asked again because Prefetch may start nothing, for instance when the file is missing.
        return item->texture->decoding() ? 1 : 0;
    }
    if (!item->doc) return 0;
    int n = 0;
    for (const pugi::xpath_node& x : item->doc->select_nodes("//@*[starts-with(., 'ui://')]"))
        n += PrefetchUrl(x.attribute().value(), seen, depth + 1);
    return n;
}

}  // namespace

// Texture pages.

TextureRef::~TextureRef() {
    Release();
    TextureCache::Forget(*this);
}

// An id counts only with the renderer and the generation that made it; after a change of either,
// the page has to be loaded again.
bool TextureRef::Current() const {
    return id_ && renderer_ && renderer_ == Services().renderer && generation_ == ServicesGeneration();
}

// Also true for a page that is decoded but not uploaded, since Get then has nothing to wait for.
bool TextureRef::ready() const {
    return Current() || (job_ && engine::ImageDecodeQueue::Done(*job_));
}

// Bytes held in memory are given away on the first call. A page loaded again after being dropped
// is therefore read by its path.
std::optional<std::vector<uint8_t>> TextureRef::TakeBytes() {
    if (!bytes_.empty()) {
        std::vector<uint8_t> b = std::move(bytes_);
        bytes_.clear();
        return b;
    }
    const auto& read = Services().readFile;
    std::optional<std::vector<uint8_t>> b = read ? read(path_) : std::nullopt;
    if (!b) {
        failed_ = true;
        ++TextureCache::mutableStats().failed;
        ReportOnce("UI: missing image file " + path_ + "; its images show a grey box");
    }
    return b;
}

void TextureRef::Prefetch() {
    engine::Renderer* r = Services().renderer;
    if (released_ || failed_ || !r || Current() || job_) return;
    // A file on the disk is read by the worker as well; anything else is read here.
    const auto& where = Services().filePath;
    std::string file = bytes_.empty() && where ? where(path_) : std::string();
    if (!file.empty()) {
        job_ = engine::ImageDecodeQueue::Shared().SubmitFile(path_, std::move(file), r->imageDecoder());
    } else {
        auto bytes = TakeBytes();
        if (!bytes) return;
        job_ = engine::ImageDecodeQueue::Shared().Submit(path_, std::move(*bytes), r->imageDecoder());
    }
    jobRenderer_ = r;
    jobGeneration_ = ServicesGeneration();
    CacheState& s = State();
    s.decoding.insert(this);
    ++s.stats.prefetched;
    // A page without users is held back from the unused list for kPrefetchHold pumps, or Trim
    // could drop it before its first user arrives.
    if (users_ == 0) {
        holdUntil_ = s.pumps + TextureCache::kPrefetchHold;
        s.held.insert(this);
    }
}

// Needs `job_` to be set. It is taken out first, so the page is left without a job on every way
// out, failures included.
engine::TextureId TextureRef::Finish() {
    auto job = std::move(job_);
    job_.reset();
    State().decoding.erase(this);
    engine::ImageDecodeQueue::Shared().Wait(*job);
    engine::Renderer* r = Services().renderer;
    // `failed_` stays unset here, so the page can still be loaded for the current renderer.
    if (!r || r != jobRenderer_ || jobGeneration_ != ServicesGeneration()) return 0;  // made for another run
    if (!job->ok) {
        failed_ = true;
        ++TextureCache::mutableStats().failed;
        ReportOnce("UI: cannot decode " + path_ + " (" + job->error + "); its images show a grey box");
        return 0;
    }
    id_ = r->CreateTextureFromImage(job->image, path_);
    renderer_ = r;
    generation_ = ServicesGeneration();
    if (!id_) {
        failed_ = true;  // the renderer has said why
        ++TextureCache::mutableStats().failed;
        return 0;
    }
    w_ = job->image.w;
    h_ = job->image.h;
    ++TextureCache::mutableStats().uploads;
    // A page still on hold is left out; Pump lists it when the hold ends.
    if (users_ == 0 && holdUntil_ < 0) TextureCache::Unused(*this);
    return id_;
}

// Gives the texture ready to draw, or 0 if the page is released or failed or there is no renderer.
// It blocks until the page is decoded, so a prefetched page costs the least here.
engine::TextureId TextureRef::Get() {
    if (released_ || failed_) return 0;
    engine::Renderer* r = Services().renderer;
    if (!r) return 0;
    if (Current()) {
        if (users_ == 0) TextureCache::Unused(*this);  // drawn with no user on stage: newest unused
        return id_;
    }
    // The old id was not made by the current renderer and generation, so it is forgotten rather
    // than destroyed.
    id_ = 0;
    TextureStats& st = TextureCache::mutableStats();
    if (job_ && (jobRenderer_ != r || jobGeneration_ != ServicesGeneration())) {
        engine::ImageDecodeQueue::Shared().Wait(*job_);  // made for another run: start again
        job_.reset();
        State().decoding.erase(this);
    }
    if (!job_) {
        auto bytes = TakeBytes();
        if (!bytes) return 0;
        ++st.decodedOnDraw;
        job_ = engine::ImageDecodeQueue::Shared().Submit(path_, std::move(*bytes), r->imageDecoder());
        jobRenderer_ = r;
        jobGeneration_ = ServicesGeneration();
    } else if (!engine::ImageDecodeQueue::Done(*job_)) {
        // Prefetched but not done yet: Finish waits for the worker.
        ++st.waitedOnDraw;
    }
    // The hold must end before Finish, which lists a page without users only when none is set.
    if (holdUntil_ >= 0) {
        holdUntil_ = -1;
        State().held.erase(this);
    }
    return Finish();
}

// Forget comes first, while the page still has the size it was counted with. The page is not
// marked released, so a later Get loads it again.
void TextureRef::Unload() {
    TextureCache::Forget(*this);
    // In another generation `renderer_` may point to a renderer that is gone, so it is not called.
    if (id_ && renderer_ && generation_ == ServicesGeneration()) renderer_->DestroyTexture(id_);
    id_ = 0;
    w_ = h_ = 0;
}

// Final, unlike Unload: once `released_` is set, Get and Prefetch do nothing. A running decode is
// waited for before its job is let go.
void TextureRef::Release() {
    if (job_) {
        engine::ImageDecodeQueue::Shared().Wait(*job_);
        job_.reset();
    }
    Unload();
    bytes_.clear();
    released_ = true;
}

void TextureRef::AddUser() {
    if (users_++ == 0) TextureCache::Used(*this);
}

void TextureRef::RemoveUser() {
    // Surplus calls are ignored. A page not loaded yet is not listed here; Finish or Pump does
    // that once it has arrived.
    if (users_ > 0 && --users_ == 0 && Current()) TextureCache::Unused(*this);
}

// The cache.

void TextureCache::SetUnusedBudget(size_t bytes, size_t pages) {
    State().budgetBytes = bytes;
    State().budgetPages = pages;
    Trim();
}

size_t TextureCache::unusedBytes() {
    return State().unusedBytes;
}

size_t TextureCache::unusedPages() {
    return State().unused.size();
}

const TextureStats& TextureCache::stats() {
    return State().stats;
}

TextureStats& TextureCache::mutableStats() {
    return State().stats;
}

void TextureCache::ResetStats() {
    State().stats = TextureStats{};
}

int64_t TextureCache::pumps() {
    return State().pumps;
}

// Makes the page the newest unused one. A page already listed only moves to the front, so its
// bytes are not counted twice.
void TextureCache::Unused(TextureRef& t) {
    CacheState& s = State();
    if (t.holdUntil_ >= 0) return;
    if (t.inUnused_) {
        s.unused.remove(&t);
    } else {
        t.inUnused_ = true;
        s.unusedBytes += t.bytes();
    }
    s.unused.push_front(&t);
    Trim();
}

void TextureCache::Used(TextureRef& t) {
    CacheState& s = State();
    if (t.holdUntil_ >= 0) {
        t.holdUntil_ = -1;
        s.held.erase(&t);
    }
    if (!t.inUnused_) return;
    t.inUnused_ = false;
    // The limit keeps the unsigned total from wrapping round below zero.
    s.unusedBytes -= std::min(s.unusedBytes, t.bytes());
    s.unused.remove(&t);
}

void TextureCache::Forget(TextureRef& t) {
    CacheState& s = State();
    Used(t);
    s.decoding.erase(&t);
}

// Both limits have to be met, and a total exactly at its limit is kept: with a budget of 2 pages,
// a third unused one drops only the oldest.
void TextureCache::Trim() {
    CacheState& s = State();
    while (!s.unused.empty() && (s.unusedBytes > s.budgetBytes || s.unused.size() > s.budgetPages)) {
        TextureRef* oldest = s.unused.back();
        ++s.stats.dropped;
        oldest->Unload();  // takes it off the list
    }
}

void TextureCache::Pump() {
    CacheState& s = State();
    ++s.pumps;
    if (!s.decoding.empty()) {
        // A few megabytes of uploads a frame at most: pages decoded together arrive over frames.
        size_t uploaded = 0;
        // Works on a copy, because Finish erases from the set.
        const std::vector<TextureRef*> decoding(s.decoding.begin(), s.decoding.end());
        for (TextureRef* t : decoding) {
            // Tested before an upload, so the last page may go past the limit.
            if (uploaded >= kUploadBytesPerPump) break;
            // An earlier Finish can trim other pages and take them out of the set, hence the
            // second look.
            if (s.decoding.count(t) && t->job_ && engine::ImageDecodeQueue::Done(*t->job_)) {
                t->Finish();
                uploaded += std::max<size_t>(t->bytes(), 1);
            }
        }
    }
    if (!s.held.empty()) {
        const std::vector<TextureRef*> held(s.held.begin(), s.held.end());
        for (TextureRef* t : held) {
            if (!s.held.count(t) || t->holdUntil_ > s.pumps) continue;
            s.held.erase(t);
            // Cleared before the call below, as Unused ignores a page on hold.
            t->holdUntil_ = -1;
            if (t->users_ == 0 && t->Current()) Unused(*t);
        }
    }
}

// Made once for each renderer and generation; if creation gives 0, the next call tries again.
engine::TextureId TextureCache::Placeholder() {
    CacheState& s = State();
    engine::Renderer* r = Services().renderer;
    if (!r) return 0;
    if (s.placeholder && s.placeholderRenderer == r && s.placeholderGeneration == ServicesGeneration())
        return s.placeholder;
    static const uint8_t kGrey[4 * 4] = {170, 170, 170, 160, 170, 170, 170, 160,
                                         170, 170, 170, 160, 170, 170, 170, 160};
    s.placeholder = r->CreateTexture(2, 2, kGrey);
    s.placeholderRenderer = r;
    s.placeholderGeneration = ServicesGeneration();
    return s.placeholder;
}

int TextureCache::PrefetchComponent(std::string_view url) {
    std::set<std::string, std::less<>> seen;
    return PrefetchUrl(url, seen, 0);
}

// True means that the url names an image with a page, not that decoding has started or will
// succeed.
bool TextureCache::Prefetch(std::string_view url) {
    auto item = UIPackage::GetItemByURL(url);
    if (!item || item->type != PackageItemType::Image || !item->texture) return false;
    item->texture->Prefetch();
    return true;
}

}  // namespace pebblix::toolkit
