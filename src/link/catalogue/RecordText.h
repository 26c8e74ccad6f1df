#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace pebblix::record_text {

// The content files are tab-separated, one record a line; empty lines and lines starting with '#'
// are comments. Calls `fn(lineNumber, fields)` for every record line.
template <class Fn>
void ForEachRecord(std::string_view text, Fn&& fn) {
    int lineNo = 0;
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        fields.clear();
        size_t pos = 0;
        while (true) {
            const size_t tab = line.find('\t', pos);
            fields.push_back(
                line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
            if (tab == std::string_view::npos) break;
            pos = tab + 1;
        }
        fn(lineNo, fields);
    }
}

// A whole field as a decimal int, or nothing.
std::optional<int> ParseInt(std::string_view field);

}  // namespace pebblix::record_text
