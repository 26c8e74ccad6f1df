/*
 * Turns one whole field into an int: a leading plus is stepped over, and empty, partly numeric or
 * out-of-range text gives nothing.
 */
#include "link/catalogue/RecordText.h"

#include <charconv>

namespace pebblix::record_text {

std::optional<int> ParseInt(std::string_view field) {
    int v = 0;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || field.empty()) return std::nullopt;
    return v;
}

}  // namespace pebblix::record_text
