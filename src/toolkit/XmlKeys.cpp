/*
 * Marks the attributes of an XML element as they are asked for, starting its ledger at the first
 * request, so Report has to run after the reading is done.
 */
#include "toolkit/XmlKeys.h"

#include <cstring>

#include "toolkit/UIPackage.h"

namespace pebblix::toolkit {

std::string XmlKeys::Where(const pugi::xml_node& n) const {
    return "UI: " + file_ + ":" + std::to_string(LineOfOffset(text_, n.offset_debug())) + ": ";
}

void XmlKeys::Use(const pugi::xml_node& n, const char* name) {
    if (n.internal_object() != lastNode_) {
        auto [it, fresh] = ledgers_.try_emplace(n.internal_object());
        if (fresh)
            for (const pugi::xml_attribute& a : n.attributes()) it->second.emplace_back(a.name(), false);
        lastNode_ = n.internal_object();
        // Stays valid while other elements are added, because an unordered_map does not move its
        // values on a rehash.
        last_ = &it->second;
    }
    for (auto& [key, used] : *last_)
        if (!used && std::strcmp(key, name) == 0) used = true;
}

void XmlKeys::Report(const pugi::xml_node& root) {
    // An element that was not read has no ledger and is passed over, but its children are still
    // visited.
    if (const auto it = ledgers_.find(root.internal_object()); it != ledgers_.end())
        for (const auto& [key, used] : it->second)
            if (!used) unknown_.Report(key, Where(root) + "<" + root.name() + ">");
    for (const pugi::xml_node& c : root.children())
        if (c.type() == pugi::node_element) Report(c);
}

}  // namespace pebblix::toolkit
