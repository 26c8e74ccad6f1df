#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/TableBaseManager.h"

namespace pebblix {

// A row of the "Language" table: one text in each of the ten languages.
class Language : public TableBase {
  public:
    int ID = 0;
    std::string English;
    std::string ChineseSimplified;
    std::string ChineseTraditional;
    std::string Russian;
    std::string French;
    std::string Spanish;
    std::string Japanese;
    std::string Arabic;
    std::string Korean;
    std::string Portuguese;

    int Key() const override { return ID; }
    // The text of language `code` ("French"); any other name gives English.
    const std::string& operator[](std::string_view code) const;
    static const TableColumns<Language>& Columns();
};

class LanguageManager : public TableManager<Language> {
  public:
    static LanguageManager& instance();

    bool Open() const override { return true; }
    std::string GetTableName() const override { return "Language"; }

    static std::vector<Language>* GetDatas() { return instance().GetData_(); }
    static Language* GetSingleData(int key) { return instance().GetSingleData_(key); }
    // The first row whose ChineseSimplified text is `china`; defined with the localization code.
    static Language* GetSingleDataForChina(std::string_view china);
};

}  // namespace pebblix
