/*
 * Drives a whole game from the pause window to the theme window and back, checking at both ends
 * which windows exist and whether the board shows.
 */
#include <gtest/gtest.h>

#include "harness/GameHarness.h"
#include "link/LLLookWnd.h"
#include "link/windows/PauseWnd.h"
#include "meta/ThemeWnd.h"
#include "toolkit/GComponent.h"

namespace pebblix {
namespace {

// The pause window's theme button: the board steps aside for the backgrounds and comes back after.
TEST(PauseThemeButton, OpensBackgroundsAndBringsTheBoardBack) {
    GameOptions o;
    o.settings = {"ads.demoEnabled=false", "dev.level=5"};
    test::GameHarness h(o);
    h.Run(3.0);
    ASSERT_TRUE(LLLookWnd::Exist());
    PauseWnd* p = PauseWnd::Instance();
    p->Show();
    h.Run(1.0);
    toolkit::GObject* btn = p->Wnd()->GetChildByPath("dipanel.themeBtn");
    ASSERT_NE(btn, nullptr);
    // The button's centre goes from its own coordinates to global and then to design ones, which
    // Tap takes.
    const engine::Vec2 at =
        h.game().ScreenToDesign(btn->LocalToGlobal({btn->width() / 2, btn->height() / 2}));
    h.Tap(at.x, at.y);
    h.Run(1.5);
    ASSERT_TRUE(ThemeWnd::Exist());
    EXPECT_EQ(ThemeWnd::Instance()->tab(), ThemeWnd::kBgTab);
    EXPECT_FALSE(PauseWnd::Exist());
    // The board window is hidden, not closed, so Close has one to show again.
    EXPECT_FALSE(LLLookWnd::Instance()->Wnd()->visible());
    ThemeWnd::Instance()->Close();
    h.Run(1.5);
    EXPECT_FALSE(ThemeWnd::Exist());
    EXPECT_TRUE(LLLookWnd::Instance()->Wnd()->visible());
}

}  // namespace
}  // namespace pebblix
