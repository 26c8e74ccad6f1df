#pragma once
#include <string>

#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"

namespace pebblix::toolkit {

// Common: a push button. Check: each click toggles `selected`. Radio: a click selects it (a related
// controller then shows the button's page, and its other buttons deselect).
enum class ButtonMode { Common, Check, Radio };

// A component with a controller "button" (pages "up", "down", "over", "selected", "disabled"), a
// title child "title" and an icon child "icon". A click plays the button's sound (or the default of
// UIConfig) through the game's sound hook.
class GButton : public GComponent, public ControllerClient {
  public:
    GButton();
    ~GButton() override;
    GButton* asButton() override { return this; }

    std::string title() const;
    void SetTitle(const std::string& title);
    std::string text() const override { return title(); }
    void SetText(const std::string& text) override { SetTitle(text); }
    std::string icon() const override;
    void SetIcon(const std::string& url) override;
    Color titleColor() const;
    void SetTitleColor(Color c);
    GObject* titleObject() const { return title_; }
    GObject* iconObject() const { return icon_; }

    ButtonMode mode() const { return mode_; }
    void SetMode(ButtonMode m);
    bool selected() const { return selected_; }
    void SetSelected(bool s);
    // Check and radio buttons change `selected` on click (default); off leaves it to the game.
    void SetChangeStateOnClick(bool on) { changeStateOnClick_ = on; }

    const std::string& sound() const { return sound_; }
    void SetSound(std::string sound, float volume = 1) {
        sound_ = std::move(sound);
        soundVolume_ = volume;
    }
    // Drawn at this scale while pressed (1 = no effect).
    void SetDownScale(float k) { downScale_ = k; }

    // Binds the button to a page of a controller (radio groups, tabs).
    void SetRelatedController(Controller* c, std::string page);
    Controller* relatedController() const { return related_; }

    void SetEnabled(bool e) override;
    bool down() const { return down_; }
    // Runs the click as if the button had been tapped: sound, state and onClick listeners.
    void FireClick();

    // Looks up "title", "icon" and the "button" controller; called once the children are in place.
    void ConstructFromChildren();

    EventListener onChanged;  // `selected` changed by a click

    void OnControllerChanged(Controller& c) override;
    void OnControllerDestroyed(Controller& c) override;

  protected:
    void HandleTouchBegin(EventContext& ctx) override;
    void HandleTouchMove(EventContext& ctx) override;
    void HandleTouchEnd(EventContext& ctx) override;
    void HandleClick(EventContext& ctx) override;
    void OnGrayedChanged() override { UpdateState(); }

  private:
    void UpdateState();
    bool SelectPage(const char* name, int fallbackIndex);

    Controller* buttonController_ = nullptr;
    GObject* title_ = nullptr;
    GObject* icon_ = nullptr;
    ButtonMode mode_ = ButtonMode::Common;
    bool selected_ = false, down_ = false, pressed_ = false, changeStateOnClick_ = true;
    std::string sound_;
    float soundVolume_ = 1, downScale_ = 1;
    Controller* related_ = nullptr;
    std::string relatedPage_;
};

}  // namespace pebblix::toolkit
