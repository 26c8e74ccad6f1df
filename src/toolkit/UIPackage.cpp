/*
 * Keeps a registry of loaded UI packages and makes images and components out of their items by
 * url. Loading a package first fills its item table from the baked atlas, then lets the XML
 * description add to it, reuse atlas entries or replace them by name. Files are read through the
 * installed services, so those must be set before a package is added. Creating an object splits
 * the url, finds the package, then the item, and either wraps an image or hands a parsed component
 * to the builder. The registry and the set of reported urls are shared by the whole process.
 */
#include "toolkit/UIPackage.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "engine/log.h"
#include "toolkit/GImage.h"
#include "toolkit/UIBuilder.h"
#include "toolkit/UIConfig.h"
#include "toolkit/XmlKeys.h"

namespace pebblix::toolkit {

namespace {
// Built on first use. The transparent `std::less<>` lets a string_view be looked up without making
// a std::string.
std::map<std::string, std::unique_ptr<UIPackage>, std::less<>>& Packages() {
    static std::map<std::string, std::unique_ptr<UIPackage>, std::less<>> packages;
    return packages;
}

// Urls already reported missing, so a missing image logs once rather than every frame or item.
std::set<std::string, std::less<>>& Reported() {
    static std::set<std::string, std::less<>> reported;
    return reported;
}

// `insert` returns true in `.second` only for a new key, so the key, not the message text, decides
// what counts as a repeat.
void ReportOnce(const std::string& key, const std::string& message) {
    if (Reported().insert(key).second) engine::Log::Error(message);
}

// Asks Services() on each call, so a newly installed reader takes effect at once. With no reader
// installed the file counts as missing.
std::optional<std::vector<uint8_t>> Read(std::string_view path) {
    const auto& read = Services().readFile;
    if (!read) return std::nullopt;
    return read(path);
}

// "Bag/" becomes "Bag" and then "UI/Bag"; "mods/Bag" already has a folder and stays as it is.
std::string Normalize(std::string_view path) {
    std::string p(path);
    while (!p.empty() && p.back() == '/') p.pop_back();
    if (p.find('/') == std::string::npos) p = "UI/" + p;
    return p;
}

std::string LastSegment(std::string_view p) {
    const size_t s = p.rfind('/');
    return std::string(s == std::string_view::npos ? p : p.substr(s + 1));
}

}  // namespace

// Reads exactly n comma-separated numbers: with n = 2, "4, 8" gives 4 and 8, while "4" fails for
// want of a comma and "4,8,1" fails on the extra one. Empty parts and text glued to a number, as
// in "4px", fail too. On false, `out` may already hold the earlier values.
bool ParseFloats(std::string_view s, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        const size_t comma = s.find(',');
        std::string part(s.substr(0, comma));
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        char* end = nullptr;
        out[i] = std::strtof(part.c_str(), &end);
        if (part.empty() || !end || (*end && *end != ' ')) return false;
        if (i + 1 < n) {
            if (comma == std::string_view::npos) return false;
            s.remove_prefix(comma + 1);
        } else if (comma != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// Counts the newlines before the offset: in "a\nb", offset 2 has one before it, so the line is 2.
// An offset past the end is clamped to the last line, and a negative one gives 0, meaning no known
// line.
int LineOfOffset(std::string_view text, ptrdiff_t offset) {
    if (offset < 0) return 0;
    const auto end = static_cast<size_t>(std::min<ptrdiff_t>(offset, static_cast<ptrdiff_t>(text.size())));
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n'));
}

// Takes the size from the header alone, without decoding. 24 bytes are enough: 8 of signature, 4
// of chunk length, 4 of "IHDR", then width at 16 and height at 20, both big-endian, so 00 00 01 00
// is 256. A value with its top bit set comes out negative and is refused like zero.
bool ReadPngSize(const std::vector<uint8_t>& b, int& w, int& h) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || !std::equal(kSig, kSig + 8, b.begin())) return false;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    auto be = [&](size_t i) { return (b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]; };
    w = be(16);
    h = be(20);
    return w > 0 && h > 0;
}

// Packages.

UIPackage::~UIPackage() {
    for (auto& t : textures_) t->Release();
}

// Packages are keyed by the last path segment, so "UI/Bag" and "mods/Bag" are the same package and
// the second call returns the first one. A package enters the registry only after Load succeeds,
// so a failed one can be tried again. The registry owns it; the returned pointer is good until the
// package is removed.
UIPackage* UIPackage::AddPackage(std::string_view path) {
    const std::string p = Normalize(path);
    const std::string name = LastSegment(p);
    auto& all = Packages();
    if (auto it = all.find(name); it != all.end()) return it->second.get();
    std::unique_ptr<UIPackage> pkg(new UIPackage());
    // Must be set before Load, which stamps this name on every item.
    pkg->name_ = name;
    pkg->path_ = p;
    if (!pkg->Load(p)) return nullptr;
    UIPackage* raw = pkg.get();
    all.emplace(name, std::move(pkg));
    return raw;
}

// Accepts the same spellings as AddPackage, since both reduce to the last segment. Pointers to the
// package dangle afterwards; an unknown name does nothing.
void UIPackage::RemovePackage(std::string_view nameOrPath) {
    auto& all = Packages();
    const std::string name = LastSegment(Normalize(nameOrPath));
    if (auto it = all.find(name); it != all.end()) all.erase(it);
}

// Also forgets the reported urls, so an item still missing after a reload is logged again.
void UIPackage::RemoveAllPackages() {
    Packages().clear();
    Reported().clear();
}

UIPackage* UIPackage::GetByName(std::string_view name) {
    auto& all = Packages();
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second.get();
}

bool UIPackage::IsLoaded(std::string_view nameOrPath) {
    return GetByName(LastSegment(Normalize(nameOrPath))) != nullptr;
}

// For "UI/Bag" the folders tried are "UI/Bag", then "ui/Bag". The first with a package.xml wins,
// and its atlas may come from either. Without a description, an atlas alone still makes a package.
bool UIPackage::Load(const std::string& p) {
    // The description lives with the sources ("ui/<Name>"), the baked atlas in the generated root
    // ("UI/<Name>"); either may also sit at the path as given.
    std::vector<std::string> dirs{p};
    if (p.starts_with("UI/")) dirs.push_back("ui/" + p.substr(3));
    bool found = false;
    for (const std::string& d : dirs) {
        if (auto text = Read(d + "/package.xml")) {
            // Set before LoadDescription, which builds its file paths from it.
            folder_ = d;
            for (const std::string& a : dirs)
                if (Read(a + "/atlas.json")) {
                    // The atlas goes first because description images copy their entries out of
                    // `items_`.
                    LoadAtlas(a + "/atlas.json");
                    break;
                }
            LoadDescription(d + "/package.xml", std::string(text->begin(), text->end()));
            found = true;
            break;
        }
    }
    if (!found)
        for (const std::string& d : dirs)
            if (LoadAtlas(d + "/atlas.json")) {
                folder_ = d;
                found = true;
                break;
            }
    if (!found) engine::Log::Error("UI: package \"" + p + "\" not found (no package.xml and no atlas.json)");
    return found;
}

// False means only that the file is missing. A file that exists but cannot be used returns true,
// so Load still counts the package as found.
bool UIPackage::LoadAtlas(const std::string& file) {
    auto bytes = Read(file);
    if (!bytes) return false;
    // The last argument turns exceptions off; bad JSON comes back as a discarded value instead.
    const auto j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Error("UI: " + file + " is not valid JSON; the package has no atlas images");
        return true;
    }
    const std::string dir = file.substr(0, file.rfind('/'));
    std::vector<std::shared_ptr<TextureRef>> pages;
    if (auto it = j.find("pages"); it != j.end() && it->is_array())
        for (const auto& page : *it)
            pages.push_back(
                std::make_shared<TextureRef>(dir + "/" + (page.is_string() ? page.get<std::string>() : "")));
    // The package keeps every page so its destructor can release it. Items index the local
    // `pages`, which holds just this file's pages in order.
    textures_.insert(textures_.end(), pages.begin(), pages.end());
    auto items = j.find("items");
    if (items == j.end() || !items->is_object()) return true;
    for (auto it = items->begin(); it != items->end(); ++it) {
        const auto& e = it.value();
        auto num = [&](const char* k) { return e.contains(k) && e[k].is_number() ? e[k].get<float>() : 0.f; };
        // A missing or non-integer page becomes -1 and is dropped by the range check below.
        const int page = e.contains("page") && e["page"].is_number_integer() ? e["page"].get<int>() : -1;
        if (page < 0 || page >= static_cast<int>(pages.size())) {
            engine::Log::Warn("UI: " + file + ": item \"" + it.key() + "\" names no page");
            continue;
        }
        auto item = std::make_shared<PackageItem>();
        item->type = PackageItemType::Image;
        item->name = it.key();
        item->packageName = name_;
        item->texture = pages[page];
        item->src = {num("x"), num("y"), num("w"), num("h")};
        item->size = {item->src.w, item->src.h};
        if (auto n = e.find("nine"); n != e.end() && n->is_array() && n->size() == 4) {
            item->hasNine = true;
            for (int k = 0; k < 4; ++k) item->nine[k] = (*n)[k].is_number() ? (*n)[k].get<float>() : 0.f;
        }
        items_[item->name] = std::move(item);
    }
    return true;
}

// Errors in one element are logged and the loop goes on; only an unparsable file or a missing root
// stops it, leaving the atlas items in place.
void UIPackage::LoadDescription(const std::string& file, const std::string& text) {
    pugi::xml_document doc;
    const pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    if (!res) {
        engine::Log::Error("UI: " + file + ":" + std::to_string(LineOfOffset(text, res.offset)) + ": " +
                           res.description() + "; the package's own list is ignored");
        return;
    }
    const pugi::xml_node root = doc.child("package");
    if (!root) {
        engine::Log::Error("UI: " + file + ": no <package> element");
        return;
    }
    engine::UnknownKeys unknown(file);
    XmlKeys keys(unknown, file, text);
    auto where = [&](const pugi::xml_node& n) { return keys.Where(n); };
    keys.Has(root, "name");
    for (const pugi::xml_node& n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        const std::string tag = n.name();
        const std::string itemName = keys.Str(n, "name");
        if (itemName.empty()) {
            engine::Log::Warn(where(n) + "<" + tag + "> without a name");
            continue;
        }
        if (tag == "image") {
            auto item = std::make_shared<PackageItem>();
            item->type = PackageItemType::Image;
            item->name = itemName;
            item->packageName = name_;
            if (const char* f = keys.Str(n, "file"); *f) {
                const std::string path = folder_ + "/" + f;
                auto bytes = Read(path);
                int w = 0, h = 0;
                if (!bytes) {
                    engine::Log::Error(where(n) + "image \"" + itemName + "\": missing file " + path);
                } else if (!ReadPngSize(*bytes, w, h)) {
                    engine::Log::Error(where(n) + "image \"" + itemName + "\": " + path + " is not a PNG");
                } else {
                    // The bytes are moved away here, so this has to follow the size check that
                    // reads them.
                    item->texture = std::make_shared<TextureRef>(path, std::move(*bytes));
                    textures_.push_back(item->texture);
                }
                item->src = {0, 0, float(w), float(h)};
                item->size = {float(w), float(h)};
            } else {
                // Without an `atlas` attribute the image looks for an entry of its own name, which
                // lets it add a nine or size to that entry. The source must already be in the
                // table, from the atlas or an earlier element.
                const std::string from = *keys.Str(n, "atlas") ? keys.Str(n, "atlas") : itemName;
                auto a = items_.find(from);
                if (a == items_.end() || a->second->type != PackageItemType::Image) {
                    engine::Log::Error(where(n) + "image \"" + itemName + "\": no atlas item \"" + from +
                                       "\"");
                } else {
                    *item = *a->second;
                    // The copy brought the source's name along with its texture, rectangle and
                    // nine, so the name is put back.
                    item->name = itemName;
                }
            }
            // Read after the copy, so values given here override the inherited ones.
            if (const char* nine = keys.Str(n, "nine"); *nine) {
                if (ParseFloats(nine, item->nine, 4))
                    item->hasNine = true;
                else
                    engine::Log::Warn(where(n) + "nine=\"" + nine + "\" is not four numbers");
            }
            if (const char* size = keys.Str(n, "size"); *size) {
                float s[2];
                if (ParseFloats(size, s, 2))
                    item->size = {s[0], s[1]};
                else
                    engine::Log::Warn(where(n) + "size=\"" + size + "\" is not two numbers");
            }
            // Replaces any item of the same name, including the atlas entry it was copied from.
            items_[itemName] = std::move(item);
        } else if (tag == "component") {
            auto item = std::make_shared<PackageItem>();
            item->type = PackageItemType::Component;
            item->name = itemName;
            item->packageName = name_;
            // In folder "ui/Bag", a component "Shop" without a file attribute is read from
            // "ui/Bag/Shop.xml".
            const std::string f = *keys.Str(n, "file") ? keys.Str(n, "file") : itemName + ".xml";
            item->file = folder_ + "/" + f;
            auto bytes = Read(item->file);
            if (!bytes) {
                engine::Log::Error(where(n) + "component \"" + itemName + "\": missing file " + item->file);
                // The item is still registered, so a lookup finds it and CreateObjectFromURL can
                // say that it did not load rather than that it does not exist.
                item->broken = true;
            } else {
                // `load_buffer` parses its own copy, so this text stays unchanged and error
                // offsets can be turned into lines.
                item->source = std::make_shared<std::string>(bytes->begin(), bytes->end());
                auto cdoc = std::make_shared<pugi::xml_document>();
                const pugi::xml_parse_result r =
                    cdoc->load_buffer(item->source->data(), item->source->size());
                if (!r) {
                    engine::Log::Error("UI: " + item->file + ":" +
                                       std::to_string(LineOfOffset(*item->source, r.offset)) + ": " +
                                       r.description() + "; component \"" + name_ + "/" + itemName +
                                       "\" is left out");
                    item->broken = true;
                } else {
                    item->doc = std::move(cdoc);
                }
            }
            items_[itemName] = std::move(item);
        } else {
            engine::Log::Warn(where(n) + "unknown element <" + tag + ">");
        }
    }
    keys.Report(root);
}

// The caller shares ownership, so an item it holds outlives the removal of its package.
std::shared_ptr<const PackageItem> UIPackage::GetItem(std::string_view name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

std::vector<std::string> UIPackage::itemNames() const {
    std::vector<std::string> out;
    for (const auto& [n, _] : items_) out.push_back(n);
    return out;
}

bool UIPackage::ParseURL(std::string_view url, std::string& package, std::string& item) {
    if (!url.starts_with("ui://")) return false;
    url.remove_prefix(5);
    const size_t slash = url.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 >= url.size()) return false;
    package = std::string(url.substr(0, slash));
    item = std::string(url.substr(slash + 1));
    return true;
}

std::shared_ptr<const PackageItem> UIPackage::GetItemByURL(std::string_view url) {
    std::string pkg, item;
    if (!ParseURL(url, pkg, item)) {
        ReportOnce("url:" + std::string(url),
                   "UI: \"" + std::string(url) + "\" is not a ui://Package/item url");
        return nullptr;
    }
    const UIPackage* p = GetByName(pkg);
    auto found = p ? p->GetItem(item) : nullptr;
    if (!found)
        ReportOnce("url:" + std::string(url),
                   "UI: no item " + std::string(url) +
                       (p ? std::string() : " (package \"" + pkg + "\" is not loaded)"));
    return found;
}

// Gives a url only when the package is loaded and has the item, otherwise an empty string, and
// logs nothing either way.
std::string UIPackage::GetItemURL(std::string_view package, std::string_view item) {
    const UIPackage* p = GetByName(package);
    return p && p->GetItem(item) ? "ui://" + std::string(package) + "/" + std::string(item) : std::string();
}

GObjectPtr UIPackage::CreateObject(std::string_view package, std::string_view item) {
    return CreateObjectFromURL("ui://" + std::string(package) + "/" + std::string(item));
}

// Returns null for a bad url, an unknown item or a component that did not load. A component starts
// the builder at depth 0, the outermost level.
GObjectPtr UIPackage::CreateObjectFromURL(std::string_view url) {
    auto item = GetItemByURL(url);
    if (!item) return nullptr;
    if (item->type == PackageItemType::Image) {
        auto img = std::make_shared<GImage>();
        img->SetName(item->name);
        img->SetItem(item);
        return img;
    }
    if (item->broken || !item->doc) {
        if (!item->brokenReported) {
            // The flag sits in the shared item, so each broken component is logged once however
            // often it is asked for. The item was created non-const, which makes the cast legal.
            const_cast<PackageItem&>(*item).brokenReported = true;
            engine::Log::Error("UI: component " + std::string(url) + " cannot be made: " + item->file +
                               " did not load");
        }
        return nullptr;
    }
    return detail::BuildComponent(*item, 0);
}

}  // namespace pebblix::toolkit
