#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content_keys.h"
#include "engine/render.h"
#include "toolkit/Geometry.h"

namespace pugi {
class xml_document;
}

namespace pebblix::toolkit {

class UIPackage;

// A texture that is loaded the first time it is drawn and shared by every item on it (an atlas page
// or a PNG of the package folder). Removing the package releases it; items on it then draw nothing.
// Objects on stage that show it are its users: when the last one goes, the page waits in the texture
// cache's short list of unused pages and is dropped when that list is full (see TextureCache.h);
// the next draw or prefetch decodes it again.
class TextureRef {
  public:
    explicit TextureRef(std::string path) : path_(std::move(path)) {}
    // With the file's bytes already read (they are dropped once the texture is made).
    TextureRef(std::string path, std::vector<uint8_t> bytes)
        : path_(std::move(path)), bytes_(std::move(bytes)) {}
    ~TextureRef();
    TextureRef(const TextureRef&) = delete;
    TextureRef& operator=(const TextureRef&) = delete;

    // 0 when the file is missing or does not decode (logged once). Finishes a decode already under
    // way, or decodes here when none was asked for.
    engine::TextureId Get();
    // Starts decoding on the worker thread when the page is neither loaded nor on its way; the
    // upload follows on the main thread (TextureCache::Pump or the first Get).
    void Prefetch();
    bool loaded() const { return id_ != 0; }
    // Loaded, or decoded and waiting for its upload.
    bool ready() const;
    bool decoding() const { return job_ != nullptr; }
    // The file is missing or does not decode: its images draw the placeholder.
    bool failed() const { return failed_; }
    void Release();
    // Drops the texture and keeps the page: the next Get or Prefetch decodes it again.
    void Unload();
    const std::string& path() const { return path_; }
    // Pixel bytes of the loaded texture (0 when not loaded).
    size_t bytes() const { return loaded() ? engine::Renderer::TextureBytes(w_, h_) : 0; }

    void AddUser();
    void RemoveUser();
    int users() const { return users_; }
    // One user for good, for holders that keep the texture id (particles).
    void Pin() {
        if (!pinned_) AddUser();
        pinned_ = true;
    }

  private:
    friend class TextureCache;
    bool Current() const;
    std::optional<std::vector<uint8_t>> TakeBytes();
    engine::TextureId Finish();  // uploads the finished job

    std::string path_;
    std::vector<uint8_t> bytes_;
    engine::TextureId id_ = 0;
    int w_ = 0, h_ = 0;
    engine::Renderer* renderer_ = nullptr;
    uint32_t generation_ = 0;
    bool failed_ = false, released_ = false, pinned_ = false;
    int users_ = 0;
    std::shared_ptr<engine::ImageDecodeQueue::Job> job_;
    engine::Renderer* jobRenderer_ = nullptr;
    uint32_t jobGeneration_ = 0;
    bool inUnused_ = false;   // on the cache's list of unused pages
    int64_t holdUntil_ = -1;  // prefetched and not used yet: kept off the unused list until this pump
};

// Counts an object as a user of its texture while it is on stage.
class TextureUse {
  public:
    TextureUse() = default;
    TextureUse(const TextureUse&) = delete;
    TextureUse& operator=(const TextureUse&) = delete;
    ~TextureUse() { Set(nullptr); }
    void Set(std::shared_ptr<TextureRef> texture) {
        if (texture == texture_) return;
        if (on_ && texture_) texture_->RemoveUser();
        texture_ = std::move(texture);
        if (on_ && texture_) texture_->AddUser();
    }
    void SetOn(bool on) {
        if (on == on_) return;
        on_ = on;
        if (texture_) on ? texture_->AddUser() : texture_->RemoveUser();
    }

  private:
    std::shared_ptr<TextureRef> texture_;
    bool on_ = false;
};

enum class PackageItemType { Image, Component };

// An entry of a package: an image (a rectangle of a texture, maybe with nine-slice borders) or a
// component (a parsed component file).
struct PackageItem {
    PackageItemType type = PackageItemType::Image;
    std::string name;
    std::string packageName;

    // Image.
    std::shared_ptr<TextureRef> texture;
    Rect src;  // in texture pixels; w == 0: the whole texture
    Vec2 size;
    bool hasNine = false;
    float nine[4] = {0, 0, 0, 0};  // left, top, right, bottom borders

    // Component.
    std::string file;                         // path of the component file
    std::shared_ptr<pugi::xml_document> doc;  // null when the file did not parse
    std::shared_ptr<std::string> source;      // file text, for line numbers in messages
    bool broken = false;
    bool brokenReported = false;
    // Attributes already reported as unknown: a component is built many times, and said once.
    std::shared_ptr<engine::UnknownKeys> unknownKeys = std::make_shared<engine::UnknownKeys>();

    std::string url() const { return "ui://" + packageName + "/" + name; }
};

}  // namespace pebblix::toolkit
