#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "engine/content_keys.h"

namespace pebblix::toolkit {

// Attributes of one XML file read through a ledger per element: every attribute a reader asks for
// (present or not) is known; Report names the rest, once per file and attribute.
class XmlKeys {
  public:
    // `text` is the file's source, for line numbers; both must outlive the reader.
    XmlKeys(engine::UnknownKeys& unknown, std::string file, std::string_view text)
        : unknown_(unknown), file_(std::move(file)), text_(text) {}

    bool Has(const pugi::xml_node& n, const char* name) {
        Use(n, name);
        return static_cast<bool>(n.attribute(name));
    }
    // The attribute's text, "" when absent.
    const char* Str(const pugi::xml_node& n, const char* name) {
        Use(n, name);
        return n.attribute(name).value();
    }
    // "UI: <file>:<line>: "
    std::string Where(const pugi::xml_node& n) const;
    // Every element below and with `root` that a reader looked at, in file order: its attributes
    // nobody asked for.
    void Report(const pugi::xml_node& root);

  private:
    // An element's attributes (names point into the document) and whether each was asked for. Windows
    // are built each time they open, so this stays light: no copies, a cache for the element in hand.
    using Ledger = std::vector<std::pair<const char*, bool>>;
    void Use(const pugi::xml_node& n, const char* name);

    engine::UnknownKeys& unknown_;
    std::string file_;
    std::string_view text_;
    std::unordered_map<const void*, Ledger> ledgers_;
    const void* lastNode_ = nullptr;
    Ledger* last_ = nullptr;
};

}  // namespace pebblix::toolkit
