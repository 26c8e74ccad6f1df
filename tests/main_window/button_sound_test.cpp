// The click of a button is the sound its package names (sound="通用按钮"), played by the toolkit through
// the game's sound player, so the effect volume and the sound switch apply as to every other sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/SoundManager.h"
#include "engine/sdl/audio_backends.h"
#include "harness/GameHarness.h"
#include "link/LLLookCtrl.h"
#include "link/windows/LevelWnd.h"
#include "meta/MainWnd.h"
#include "meta/ShopWnd.h"
#include "meta/ThemeWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "toolkit/GComponent.h"
#include "toolkit/UIConfig.h"

namespace pebblix {
namespace {

using test::GameHarness;
using toolkit::GObject;

// Every sound the toolkit asks for by name, still handed on to the game.
class SoundNames {
  public:
    SoundNames() : game_(toolkit::UIConfig::playSound) {
        toolkit::UIConfig::playSound = [this](const std::string& s, float v) {
            names.push_back(s);
            if (game_) game_(s, v);
        };
    }
    ~SoundNames() { toolkit::UIConfig::playSound = game_; }
    int Clicks() const { return static_cast<int>(std::count(names.begin(), names.end(), "通用按钮")); }
    std::vector<std::string> names;

  private:
    std::function<void(const std::string&, float)> game_;
};

void Tap(GameHarness& h, const GObject* o) {
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->onStage());
    const engine::Vec2 d = h.game().ScreenToDesign(o->LocalToGlobal({o->width() / 2, o->height() / 2}));
    h.Tap(d.x, d.y);
}

TEST(ButtonSounds, EachTapClicksOnceAtTheEffectVolumeAndASilentButtonStaysSilent) {
    GameOptions o;
    o.settings = {"ads.demoEnabled=false"};
    GameHarness h(o);
    PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1, true);
    MainWnd::Install();
    for (int i = 0; i < 60 * 12 && !MainWnd::Exist(); ++i) h.Frames(1);
    h.Run(0.5);
    ASSERT_TRUE(MainWnd::Exist() && MainWnd::Instance()->Wnd());
    auto* silent = dynamic_cast<engine::sdl::SilentAudio*>(&h.app().audio());
    ASSERT_NE(silent, nullptr);
    MyData::Sound_ = 50;
    MyData::SetSound();
    SoundNames sounds;
    toolkit::GComponent* main = MainWnd::Instance()->Wnd();

    // The themes from the hub, and closed again by their close button.
    uint64_t shots = h.app().audio().oneShotCount();
    Tap(h, main->GetChild("imgBtn"));
    EXPECT_EQ(sounds.Clicks(), 1);
    EXPECT_GT(h.app().audio().oneShotCount(), shots);
    EXPECT_FLOAT_EQ(silent->lastOneShotVolume(), 0.5f);
    h.Run(0.6);
    ASSERT_TRUE(ThemeWnd::Exist());
    Tap(h, ThemeWnd::Instance()->Wnd()->GetChildByPath("dipanel.close_btn"));
    EXPECT_EQ(sounds.Clicks(), 2);
    h.Run(0.8);
    EXPECT_FALSE(ThemeWnd::Exist());

    // The coin counter opens the shop; inside the shop the same counter does nothing and says nothing.
    Tap(h, main->GetChild("CoinBtn"));
    EXPECT_EQ(sounds.Clicks(), 3);
    h.Run(0.6);
    ASSERT_TRUE(ShopWnd::Exist());
    Tap(h, ShopWnd::Instance()->Wnd()->GetChild("CoinBtn"));
    EXPECT_EQ(sounds.Clicks(), 3);
    Tap(h, ShopWnd::Instance()->Wnd()->GetChildByPath("dipanel.close_btn"));
    EXPECT_EQ(sounds.Clicks(), 4);
    h.Run(0.8);
    EXPECT_FALSE(ShopWnd::Exist());
    // Leaving the shop empty-handed offers the free coins; their close button clicks too.
    ASSERT_TRUE(FreeCoinsWnd::Exist());
    Tap(h, FreeCoinsWnd::Instance()->Wnd()->GetChildByPath("dipanel.close_btn"));
    EXPECT_EQ(sounds.Clicks(), 5);
    h.Run(0.8);
    EXPECT_FALSE(FreeCoinsWnd::Exist());

    // With the sound effects off the click is asked for but nothing plays.
    MyData::Sound_ = 0;
    MyData::SetSound();
    shots = h.app().audio().oneShotCount();
    Tap(h, main->GetChildByPath("root.MainLvBtn"));
    EXPECT_EQ(sounds.Clicks(), 6);
    h.Run(0.6);
    ASSERT_TRUE(LevelWnd::Exist() && LevelWnd::Instance()->Visible());
    EXPECT_EQ(h.app().audio().oneShotCount(), shots);
}

}  // namespace
}  // namespace pebblix
