#include "toolkit/XmlKeys.h"

#include "toolkit/UIPackage.h"

namespace pebblix::toolkit {

std::string XmlKeys::Where(const pugi::xml_node& n) const {
    return "UI: " + file_ + ":" + std::to_string(LineOfOffset(text_, n.offset_debug())) + ": ";
}

engine::KeyLedger& XmlKeys::Ledger(const pugi::xml_node& n) {
    auto [it, fresh] = ledgers_.try_emplace(n.internal_object());
    if (fresh)
        for (const pugi::xml_attribute& a : n.attributes()) it->second.Hold(a.name());
    return it->second;
}

void XmlKeys::Report(const pugi::xml_node& root) {
    if (const auto it = ledgers_.find(root.internal_object()); it != ledgers_.end())
        for (const std::string& key : it->second.Unused())
            unknown_.Report(key, Where(root) + "<" + root.name() + ">");
    for (const pugi::xml_node& c : root.children())
        if (c.type() == pugi::node_element) Report(c);
}

}  // namespace pebblix::toolkit
