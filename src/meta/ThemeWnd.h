#pragma once
#include <functional>

#include "engine/types.h"
#include "ui/UIBase.h"

namespace pebblix {

namespace toolkit {
class Controller;
class GList;
}  // namespace toolkit

// The themes: tab 0 lists the tile picture sets (unlocked by stars or bought for coins, switched on
// for boards), tab 1 the backgrounds (free after a level, bought for coins or unlocked by a video;
// one is selected).
class ThemeWnd final : public UIBase<ThemeWnd> {
  public:
    static constexpr int kThemeTab = 0;
    static constexpr int kBgTab = 1;

    // Shows the window on tab `index` (another value keeps the tab); `cb` runs once when it closes.
    static ThemeWnd* Open(std::function<void()> cb, int index = -1);

    ThemeWnd() : UIBase("ThemeWnd") {}
    void close(toolkit::EventContext* ev) override;
    void ChangeLge() override { Refresh(); }

    // What a tap on item `i` of each list does.
    void OnThemeClick(int i);
    void OnBgClick(int i);
    // Whether a theme slot is locked for a star total, and whether a background may be chosen.
    static bool ThemeLocked(int i, int stars);
    static bool BgOpen(int i);
    // The coins a locked theme costs now; never below 0.
    static int ThemePrice(int i);
    int tab() const;

    static inline engine::Vec2 CoinPos_{};

  protected:
    void OnCreate() override;

  private:
    void Refresh();
    void RefreshTabs();
    void RenderTheme(int i, toolkit::GObject* item);
    void RenderBg(int i, toolkit::GObject* item);
    void SelectBg(int i);

    std::function<void()> callBack_;
    toolkit::GList* list_ = nullptr;
    toolkit::GList* bglist_ = nullptr;
    toolkit::Controller* tab_ = nullptr;
    int stars_ = 0;  // the star total the list was built with
};

}  // namespace pebblix
