#pragma once
#include <array>
#include <string>
#include <string_view>

#include "data/Localization.h"
#include "ui/UIBase.h"

namespace pebblix {

namespace toolkit {
class Controller;
class GList;
class GSlider;
}  // namespace toolkit

// The settings from the main window: sound and music volumes, the language (each in its own name,
// with a flag), the block game's colour symbols, the privacy page and the feedback mail.
class SettingWnd final : public UIBase<SettingWnd> {
  public:
    // The languages in list order, and the flag item of each in this package.
    static constexpr std::array<std::string_view, kLanguageCount> Lge = kLanguageCodes;
    static constexpr std::array<std::string_view, kLanguageCount> lge_string{
        "United-states-flag", "China-flag", "China-flag",           "Russia-flag", "France-flag",
        "Spain-flag",         "Japan-flag", "United-arab-emirates", "korea-flag",  "Portugal-flag"};
    static constexpr int kMainPage = 0;
    static constexpr int kListPage = 1;

    // Configuration: where the privacy page and the feedback mail go; their buttons show only when set.
    static inline std::string PrivacyUrl;
    static inline std::string FeedbackEmail;
    static inline std::string ProductName = "Pebblix";

    SettingWnd() : UIBase("SettingWnd") {}
    void Show() override;
    void ChangeLge() override;

    // The volumes, as sliders here and in the pause windows store them: truncated to whole percent.
    static void OnSound(double value);
    static void OnMusic(double value);
    // The feedback mail through the native part (which says so when the phone has no mail app).
    static void OnEmail();
    // The privacy page in the browser; only a web address is opened.
    static void OnPrivacy();
    // The mail's body: a few empty lines for the player, then the line and the product.
    static std::string EmailBody();

    void OpenLanguage();
    void CloseLanguage();
    // Entry `i` of the list becomes the game's language; every window re-applies its texts.
    void SelectLanguage(int i);
    // The flag item of a language code ("ui://Game/China-flag").
    static std::string FlagOf(std::string_view code);

    toolkit::GList* list() const { return list_; }
    toolkit::Controller* openLge() const { return openLge_; }

  protected:
    void OnCreate() override;

  private:
    void RefreshTexts();

    toolkit::Controller* openLge_ = nullptr;
    toolkit::GList* list_ = nullptr;
    toolkit::GSlider* sound_ = nullptr;
    toolkit::GSlider* music_ = nullptr;
    toolkit::GObject* lgeBtn_ = nullptr;
    toolkit::GObject* symbolBtn_ = nullptr;
    toolkit::GObject* ysqBtn_ = nullptr;
    toolkit::GObject* emailBtn_ = nullptr;
};

}  // namespace pebblix
