#pragma once
#include <string>
#include <string_view>

namespace pebblix {

// The "Language" table's text for the Simplified Chinese wording `china`, in the current language
// (English where the row has no such column); null when the table has no such row, so the caller can
// keep its own fallback.
const std::string* LanguageTextForChina(std::string_view china);

}  // namespace pebblix
