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
class TextureRef {
  public:
    explicit TextureRef(std::string path) : path_(std::move(path)) {}
    // With the file's bytes already read (they are dropped once the texture is made).
    TextureRef(std::string path, std::vector<uint8_t> bytes)
        : path_(std::move(path)), bytes_(std::move(bytes)) {}
    ~TextureRef();
    TextureRef(const TextureRef&) = delete;
    TextureRef& operator=(const TextureRef&) = delete;

    // 0 when the file is missing or does not decode (logged once).
    engine::TextureId Get();
    bool loaded() const { return id_ != 0; }
    void Release();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::vector<uint8_t> bytes_;
    engine::TextureId id_ = 0;
    engine::Renderer* renderer_ = nullptr;
    uint32_t generation_ = 0;
    bool failed_ = false, released_ = false;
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
