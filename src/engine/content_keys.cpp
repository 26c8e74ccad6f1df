/*
 * Finds unread keys by elimination: JsonRecord enters its object's keys in a ledger, Find ticks
 * them off, and the destructor passes the rest to UnknownKeys for logging. The JSON object and the
 * UnknownKeys are held by reference, so both must outlive the record.
 */
#include "engine/content_keys.h"

#include "engine/log.h"

namespace pebblix::engine {

bool UnknownKeys::Report(std::string_view key, std::string_view where) {
    // Only the key is compared, so the same key under a different `where` stays silent.
    if (said_.contains(key)) return false;
    said_.emplace(key);
    Log::Warn(std::string(where.empty() ? std::string_view(file_) : where) + ": unknown key '" +
              std::string(key) + "'");
    return true;
}

void KeyLedger::Hold(std::string_view key) {
    for (const auto& [k, used] : keys_)
        if (k == key) return;
    keys_.emplace_back(std::string(key), false);
}

void KeyLedger::Use(std::string_view key) {
    for (auto& [k, used] : keys_)
        if (k == key) used = true;
}

std::vector<std::string> KeyLedger::Unused() const {
    std::vector<std::string> out;
    for (const auto& [k, used] : keys_)
        if (!used) out.push_back(k);
    return out;
}

JsonRecord::JsonRecord(const nlohmann::json& obj, UnknownKeys& unknown, std::string path)
    : obj_(obj), unknown_(unknown), path_(std::move(path)) {
    if (obj_.is_object())
        for (auto it = obj_.begin(); it != obj_.end(); ++it) ledger_.Hold(it.key());
    // Must follow the Hold loop: Use ignores keys not yet in the ledger, and "comment" would then
    // be reported.
    ledger_.Use("comment");
}

JsonRecord::~JsonRecord() {
    for (const std::string& key : ledger_.Unused())
        unknown_.Report(key, path_.empty() ? unknown_.file() : unknown_.file() + ": " + path_);
}

const nlohmann::json* JsonRecord::Find(std::string_view key) {
    ledger_.Use(key);
    if (!obj_.is_object()) return nullptr;
    const auto it = obj_.find(key);
    return it == obj_.end() ? nullptr : &*it;
}

}  // namespace pebblix::engine
