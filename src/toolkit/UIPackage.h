#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/GObject.h"
#include "toolkit/PackageItem.h"

namespace pebblix::toolkit {

// A UI package: the images of its atlas (and PNG files named in package.xml) and its components, each
// described by a component file (see docs/content.md, "UI packages"). Packages are found through the
// UI services' file reader: "UI/<Name>/package.xml" (or "ui/<Name>/…" in the source tree) and the
// baked atlas "UI/<Name>/atlas.json" with its pages. Textures load when first drawn.
class UIPackage {
  public:
    // "UI/Game" or "Game". Loading a loaded package returns it unchanged. Null (and one log line) when
    // the package has neither a package.xml nor an atlas; a broken component file is logged with its
    // path and line and left out, the rest of the package loads.
    static UIPackage* AddPackage(std::string_view path);
    // By name or by the path it was added with; releases its textures.
    static void RemovePackage(std::string_view nameOrPath);
    static void RemoveAllPackages();
    static UIPackage* GetByName(std::string_view name);
    static bool IsLoaded(std::string_view nameOrPath);

    // A new object made from a component (or an image) of a loaded package; null and one log line
    // when there is no such item or its file is broken.
    static GObjectPtr CreateObject(std::string_view package, std::string_view item);
    static GObjectPtr CreateObjectFromURL(std::string_view url);
    // "ui://Package/item", or "" when the item does not exist.
    static std::string GetItemURL(std::string_view package, std::string_view item);
    static std::shared_ptr<const PackageItem> GetItemByURL(std::string_view url);
    // Splits "ui://Package/item".
    static bool ParseURL(std::string_view url, std::string& package, std::string& item);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    // The folder the package's own files are read from.
    const std::string& folder() const { return folder_; }
    std::shared_ptr<const PackageItem> GetItem(std::string_view name) const;
    std::vector<std::string> itemNames() const;

    ~UIPackage();

  private:
    UIPackage() = default;
    bool Load(const std::string& path);
    bool LoadAtlas(const std::string& file);
    void LoadDescription(const std::string& file, const std::string& text);

    std::string name_, path_, folder_;
    std::map<std::string, std::shared_ptr<PackageItem>, std::less<>> items_;
    std::vector<std::shared_ptr<TextureRef>> textures_;
};

// `n` comma-separated numbers ("10, 20"); blanks around them are allowed. False on anything else.
bool ParseFloats(std::string_view s, float* out, int n);
// Line number (1-based) of a byte offset in a text.
int LineOfOffset(std::string_view text, ptrdiff_t offset);
// Width and height from a PNG's header; false when the bytes are no PNG.
bool ReadPngSize(const std::vector<uint8_t>& bytes, int& w, int& h);

}  // namespace pebblix::toolkit
