#pragma once
#include <functional>
#include <string>

#include "ui/UIBase.h"

namespace pebblix {

// Announces a tile theme that the star total of a won level has just unlocked; its second button
// leads to the theme window over the hidden game screen and back.
class UnlockWnd final : public UIBase<UnlockWnd> {
  public:
    // Shows the window with the "Game" item `title` (e.g. "t_34") as its picture; `act` runs after it
    // closes.
    static UnlockWnd* Open(const std::string& title, std::function<void()> act);
    // The "Game" item of the theme that going from `oldStars` to `newStars` unlocks, or "" for none.
    static std::string UnlockedTheme(int oldStars, int newStars);

    UnlockWnd() : UIBase("UnlockWnd") {}
    void close(toolkit::EventContext* ev) override;
    // The theme button: the game screen hides, the theme window opens on its theme tab.
    void OnThemes();

  protected:
    void OnCreate() override;

  private:
    std::function<void()> cb_;
    bool toThemes_ = false;
};

}  // namespace pebblix
