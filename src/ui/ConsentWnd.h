#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ui/UIBase.h"

namespace pebblix {

// The consent question of the desktop's native part, in the game's own window: personalized or
// non-personalized adverts, with a link to the privacy page. It has no close button and the backdrop
// does not close it: the player answers one way or the other, once.
class ConsentWnd final : public UIBase<ConsentWnd> {
  public:
    static constexpr const char* kPersonalized = "PERSONALIZED";
    static constexpr const char* kNonPersonalized = "NON_PERSONALIZED";
    static constexpr int kSorting = 1500;  // above the adverts' layers

    ConsentWnd() : UIBase("DialogWnd") {}
    std::string PkgName() const override { return "UtilsPkg"; }
    uint8_t CanShowAdsBanner() const override { return 0; }

    // Shows the question; `answer` hears one of the two answers.
    static void Ask(const std::string& privacyUrl, std::function<void(std::string)> answer);
    void Answer(const char* status);
    void ClosePanel() override {}

    toolkit::GObject* PersonalizedBtn() const { return yesBtn_; }
    toolkit::GObject* NonPersonalizedBtn() const { return noBtn_; }
    toolkit::GObject* PrivacyBtn() const { return privacyBtn_; }

  protected:
    void OnCreate() override;

  private:
    std::function<void(std::string)> answer_;
    std::string privacyUrl_;
    toolkit::GObject* yesBtn_ = nullptr;
    toolkit::GObject* noBtn_ = nullptr;
    toolkit::GObject* privacyBtn_ = nullptr;
};

// The desktop's screen brightness: a dark layer over everything that lets every touch through.
class BrightnessOverlay {
  public:
    static constexpr int kSorting = 2000;
    // 0 … 1 the brightness asked for; a negative value gives the system's (no dimming).
    static void Set(float value);
    // The dark layer's opacity now (0 when not dimmed).
    static float Alpha();
};

}  // namespace pebblix
