#include "data/LgeTable.h"

#include "data/LanguageManager.h"
#include "data/Localization.h"

namespace pebblix {

// Task, achievement and tip texts are keyed by their Simplified Chinese wording, which is how the
// designers write them; the row then gives the text in the current language.
Language* LanguageManager::GetSingleDataForChina(std::string_view china) {
    std::vector<Language>* rows = GetDatas();
    if (!rows) return nullptr;
    for (Language& row : *rows)
        if (row.ChineseSimplified == china) return &row;
    return nullptr;
}

const std::string* LanguageTextForChina(std::string_view china) {
    const Language* row = LanguageManager::GetSingleDataForChina(china);
    return row ? &(*row)[CurrentLanguage()] : nullptr;
}

}  // namespace pebblix
