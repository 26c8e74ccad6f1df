// What a new player meets around the link game, walked by taps through the real game: coin counters,
// the ways between windows, the one-time notes, the back key and the adverts' strips.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/PoolsMgr.h"
#include "data/LgeLib.h"
#include "data/MutilLge.h"
#include "data/MyData.h"
#include "data/SoundManager.h"
#include "engine/sdl/audio_backends.h"
#include "link/LLLookCtrl.h"
#include "link/board/LLLBox.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/ContinueWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/LevelWnd.h"
#include "link/windows/PauseWnd.h"
#include "meta/DepositWnd.h"
#include "meta/ExitWnd.h"
#include "meta/FreeGiftWnd.h"
#include "meta/MainWnd.h"
#include "meta/ShopWnd.h"
#include "meta/ThemeWnd.h"
#include "meta/UnlockWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "playthrough/Player.h"
#include "toolkit/GList.h"
#include "ui/AdOverlay.h"
#include "ui/UIRoot.h"

namespace pebblix {
namespace {

using namespace play;
using toolkit::GObject;

// Runs the level's clock out; the continue offer follows.
void TimeOut(Player& p) {
    p.logic().TouchBox();
    p.logic().CurTime_ = 16;
    p.h.Run(0.3);
}

// The entry of the level list that shows level `lv`, if it is on the list now.
GObject* LevelEntry(int lv) {
    if (!LevelWnd::Exist() || !LevelWnd::Instance()->Wnd()) return nullptr;
    GObject* o = LevelWnd::Instance()->Wnd()->GetChild("lv_list");
    toolkit::GList* list = o ? o->asList() : nullptr;
    if (!list) return nullptr;
    for (const auto& item : list->children())
        if (item->visible() && item->text() == std::to_string(lv)) return item.get();
    return nullptr;
}

// Pause, then home: the main window of a run that went straight into a level.
void PauseToHome(Player& p) {
    ASSERT_TRUE(p.TapIn(p.wnd(), "pauseBtn"));
    p.h.Run(0.8);
    ASSERT_TRUE(PauseWnd::Exist());
    ASSERT_TRUE(p.TapIn(PauseWnd::Instance(), "dipanel.homeBtn"));
    p.h.Run(1.5);
}

TEST(NewPlayer, EveryCoinCounterFollowsEveryChange) {
    Player p(Phone({"dev.level=5"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    ImgMgr::SetMaxLv(5);  // a player who has reached level 5
    PauseToHome(p);
    ASSERT_TRUE(MainWnd::Exist()) << "home from a level started directly still reaches a main window";
    ASSERT_TRUE(MainWnd::Instance()->Visible());
    EXPECT_FALSE(p.wnd()->Visible());

    auto gain = [&](std::vector<UIBaseWindow*> open) {
        MyData::SetCoin(13);
        for (UIBaseWindow* w : open)
            EXPECT_EQ(Player::CoinText(w), std::to_string(MyData::CoinNum())) << w->WndName();
    };
    gain({MainWnd::Instance()});
    ASSERT_TRUE(p.TapIn(MainWnd::Instance(), "root.MainLvBtn"));
    p.h.Run(1.0);
    ASSERT_TRUE(LevelWnd::Exist());
    gain({LevelWnd::Instance(), MainWnd::Instance()});
    ASSERT_TRUE(p.TapIn(LevelWnd::Instance(), "imgBtn"));
    p.h.Run(1.0);
    ASSERT_TRUE(ThemeWnd::Exist());
    gain({ThemeWnd::Instance(), LevelWnd::Instance()});
    ASSERT_TRUE(p.TapIn(ThemeWnd::Instance(), "dipanel.close_btn"));
    p.h.Run(1.5);
    ASSERT_FALSE(ThemeWnd::Exist());

    GObject* entry = LevelEntry(5);
    ASSERT_NE(entry, nullptr);
    p.TapObject(entry);
    p.h.Run(1.5);
    ASSERT_TRUE(p.wnd()->Visible());
    ASSERT_EQ(p.logic().Lv(), 5);
    TimeOut(p);
    ASSERT_TRUE(ContinueWnd::Exist());
    ASSERT_TRUE(p.TapIn(ContinueWnd::Instance(), "dipanel.close_btn"));
    p.h.Run(1.5);
    ASSERT_TRUE(GameOverWnd::Exist());
    EXPECT_FALSE(GameOverWnd::Instance()->IsWin());
    gain({GameOverWnd::Instance()});
}

TEST(NewPlayer, WonResultCounterFollowsTheBalance) {
    Player p(Phone({"dev.level=1"}));
    p.h.Run(3.0);
    ASSERT_TRUE(p.WinBoard());
    MyData::SetCoin(21);
    EXPECT_EQ(Player::CoinText(GameOverWnd::Instance()), std::to_string(MyData::CoinNum()));
}

// The level list before Play was ever pressed in this run used to call a game that was not built.
TEST(NewPlayer, LevelListBeforePlayStartsTheChosenLevel) {
    Player p(Phone({}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    ASSERT_TRUE(p.TapIn(p.wnd(), "SKIPBtn"));  // the first run's tutorial
    p.h.Run(1.5);
    p.h.Restart();
    p.h.Run(3.0);
    ASSERT_TRUE(MainWnd::Exist());
    ASSERT_TRUE(p.TapIn(MainWnd::Instance(), "root.MainLvBtn"));
    p.h.Run(1.0);
    GObject* entry = LevelEntry(1);
    ASSERT_NE(entry, nullptr);
    p.TapObject(entry);
    p.h.Run(1.5);
    ASSERT_NE(p.wnd(), nullptr);
    EXPECT_TRUE(p.wnd()->Visible());
    EXPECT_EQ(p.logic().Lv(), 1);
    EXPECT_FALSE(p.wnd()->BoxComs().empty()) << "a board to play, not a dark screen";
    EXPECT_FALSE(LevelWnd::Instance()->Visible());
}

TEST(NewPlayer, BackKeyClosesTheTopWindowAndPausesALevel) {
    Player p(Phone({"dev.level=5"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    p.logic().TouchBox();
    p.h.Back();
    p.h.Run(0.8);
    ASSERT_TRUE(PauseWnd::Exist()) << "back pauses the level";
    EXPECT_EQ(p.logic().Status_, LLKStatus::Pause);
    p.h.Back();
    p.h.Run(1.0);
    EXPECT_FALSE(PauseWnd::Exist()) << "back closes the pause window";
    EXPECT_EQ(p.logic().Status_, LLKStatus::Start);

    PauseToHome(p);
    ASSERT_TRUE(MainWnd::Exist());
    p.h.Back();
    p.h.Run(0.5);
    EXPECT_TRUE(MainWnd::Instance()->Visible());
    EXPECT_TRUE(ExitWnd::Exist()) << "back on the hub asks whether to leave";
    p.h.Back();
    p.h.Run(1.0);
    EXPECT_FALSE(ExitWnd::Exist()) << "and back again stays";
    ASSERT_TRUE(p.TapIn(MainWnd::Instance(), "root.MainLvBtn"));
    p.h.Run(1.0);
    ASSERT_TRUE(LevelWnd::Exist());
    p.h.Back();
    p.h.Run(1.0);
    EXPECT_FALSE(LevelWnd::Exist());
    EXPECT_TRUE(MainWnd::Instance()->Visible());
}

TEST(NewPlayer, FirstIdleHintSaysWhatToDo) {
    Player p(Phone({"dev.level=4"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    GObject* tip = p.wnd()->Wnd()->GetChild("tipLab");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), "");
    p.h.Run(4.5);  // idle past the first 4 s
    EXPECT_TRUE(p.logic().IsTiping());
    EXPECT_EQ(tip->text(), std::string(LgeLib::TipLink.Current()));
}

TEST(NewPlayer, LowTimeAlarmPlaysFourTimes) {
    Player p(Phone({"dev.level=5"}));
    p.h.Run(3.0);
    auto* audio = dynamic_cast<engine::sdl::SilentAudio*>(&p.h.app().audio());
    ASSERT_NE(audio, nullptr);
    const engine::ClipId alarm = SoundManager::GetClipData("警报");
    ASSERT_NE(alarm, 0u);
    const uint64_t before = audio->oneShotsOf(alarm);
    p.logic().TouchBox();
    p.logic().CurTime_ = p.logic().AllTime_ / 10;  // below a fifth of the time
    p.h.Run(3.0);
    EXPECT_EQ(audio->oneShotsOf(alarm) - before, 4u) << "four in a row as the time runs low, then quiet";
    // Time bought back and lost again: the alarm sounds again.
    p.logic().CurTime_ = p.logic().AllTime_;
    p.h.Run(0.5);
    p.logic().CurTime_ = p.logic().AllTime_ / 10;
    p.h.Run(3.0);
    EXPECT_EQ(audio->oneShotsOf(alarm) - before, 8u);
}

TEST(NewPlayer, MainWindowOffersTheShopAndFromLevelEightThePiggyBank) {
    Player p(Phone({"dev.level=7"}));
    p.h.Run(3.0);
    ImgMgr::SetMaxLv(7);  // a player who has reached level 7
    PauseToHome(p);
    ASSERT_TRUE(MainWnd::Exist());
    GObject* shop = MainWnd::Instance()->Wnd()->GetChild("shopBtn");
    GObject* deposit = MainWnd::Instance()->Wnd()->GetChild("depositBtn");
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(deposit, nullptr);
    EXPECT_TRUE(shop->visible());
    EXPECT_FALSE(deposit->visible()) << "the piggy bank opens at level 8";
    p.TapObject(shop);
    p.h.Run(1.0);
    ASSERT_TRUE(ShopWnd::Exist());
    ShopWnd::Instance()->Close();
    p.h.Run(1.5);
    // Leaving the shop without buying offers the free coins; not now.
    if (Moonpail::FreeCoinsWnd::Exist()) Moonpail::FreeCoinsWnd::Instance()->Close();
    if (FreeCoinsWnd::Exist()) FreeCoinsWnd::Instance()->Close();
    p.h.Run(1.0);

    // Level 7 won: the highest level is 8, and the hub shows the bank when it is next shown.
    ASSERT_TRUE(p.TapIn(MainWnd::Instance(), "root.LoginBtn"));
    p.h.Run(1.5);
    ASSERT_TRUE(p.WinBoard());
    ASSERT_TRUE(p.TapIn(GameOverWnd::Instance(), "dipanel.NextBtn"));
    p.h.Run(3.0);
    ASSERT_EQ(ImgMgr::MaxLv(), 8);
    PauseToHome(p);
    ASSERT_TRUE(deposit->visible());
    EXPECT_EQ(deposit->text(), std::to_string(MyData::BoxShow()));
    p.TapObject(deposit);
    p.h.Run(1.0);
    EXPECT_TRUE(DepositWnd::Exist());
}

TEST(NewPlayer, SlidingBoardsShowTheirWayAndExplainItOnce) {
    Player p(Phone({"dev.level=2"}));  // level 2 slides down
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    GObject* badge = p.wnd()->SlideBadge();
    GObject* notice = p.wnd()->NoticeLab();
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(badge->visible());
    EXPECT_EQ(badge->text(), "↓");
    EXPECT_TRUE(notice->visible());
    EXPECT_EQ(notice->text(), MutilLge::GetValue("LABEL_SLIDE_DOWN"));
    p.h.Run(3.0);
    EXPECT_FALSE(notice->visible()) << "the note fades";

    ASSERT_TRUE(p.TapIn(p.wnd(), "pauseBtn"));
    p.h.Run(0.8);
    ASSERT_TRUE(p.TapIn(PauseWnd::Instance(), "dipanel.restarBtn"));
    p.h.Run(1.5);
    EXPECT_TRUE(badge->visible());
    EXPECT_FALSE(notice->visible()) << "explained once";

    // Level 1 does not slide: no badge.
    p.h.Restart();
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    p.wnd()->Logic()->TouchBox();
    ASSERT_TRUE(p.TapIn(p.wnd(), "pauseBtn"));
    p.h.Run(0.8);
    ASSERT_TRUE(p.TapIn(PauseWnd::Instance(), "dipanel.homeBtn"));
    p.h.Run(1.5);
    ASSERT_TRUE(p.TapIn(MainWnd::Instance(), "root.MainLvBtn"));
    p.h.Run(1.0);
    GObject* entry = LevelEntry(1);
    ASSERT_NE(entry, nullptr);
    p.TapObject(entry);
    p.h.Run(1.5);
    EXPECT_FALSE(p.wnd()->SlideBadge()->visible());
}

TEST(NewPlayer, ABoardWithoutMovesSaysSoAndDealsAgain) {
    Player p(Phone({"dev.level=5"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    // Only two tiles left, one of each of two pictures: nothing can link.
    auto& box = p.logic().Box_;
    ASSERT_GE(box.size(), 4u);
    while (box.size() > 2) {
        PoolsMgr::Reset(box.back());
        box.pop_back();
    }
    box[1]->ImgIndex_ = box[0]->ImgIndex_ + 1;
    // A paid hint on it finds nothing to show and costs nothing.
    MyData::Tip_Num = 0;
    MyData::SetCoinNum(500);
    ASSERT_TRUE(p.TapIn(p.wnd(), "tipbtn"));
    p.h.Run(0.3);
    EXPECT_EQ(MyData::CoinNum(), 500);
    EXPECT_FALSE(p.logic().IsTiping());
    ASSERT_TRUE(p.logic().CanAutoRandomPos());
    // The tiles fly to their new cells at full size: the board is never empty.
    for (const auto& b : p.wnd()->BoxComs()) {
        EXPECT_FLOAT_EQ(b->scaleX(), 1);
        EXPECT_FLOAT_EQ(b->alpha(), 1);
    }
    EXPECT_EQ(p.wnd()->BoxComs().size(), 2u);
    EXPECT_TRUE(p.wnd()->NoticeLab()->visible());
    EXPECT_EQ(p.wnd()->NoticeLab()->text(), MutilLge::GetValue("LABEL_NO_MOVES"));
}

// Every button of a window stays clear of the banners it asks for, on the design screen and on a
// tall one; screenshots of each are left for people to look at.
TEST(NewPlayer, NoButtonUnderTheBannersItsWindowAsksFor) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{640, 1136}, Size{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        GameOptions o = Phone({"dev.level=5", "ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.1"}, true);
        o.width = size.w;
        o.height = size.h;
        Player p(o);
        p.h.Run(3.0);
        ASSERT_NE(p.wnd(), nullptr);
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pebblix-banner-shots";
        std::filesystem::create_directories(dir);

        auto check = [&](UIBaseWindow* w, const char* name) {
            SCOPED_TRACE(name);
            ASSERT_NE(w, nullptr);
            ASSERT_NE(w->Wnd(), nullptr);
            p.h.Run(1.2);  // opened, and the banners it asks for are on
            const uint8_t mask = w->CanShowAdsBanner();
            int banners = 0;
            for (int bit : {1, 2, 4}) {
                if (!(mask & bit)) continue;
                const engine::Rect b = AdOverlay::BannerRect(bit);
                ASSERT_GT(b.h, 0);
                ++banners;
                std::vector<GObject*> stack{w->Wnd()};
                while (!stack.empty()) {
                    GObject* o = stack.back();
                    stack.pop_back();
                    if (!o->visible()) continue;
                    if (o->asButton() && o->touchable()) {
                        const engine::Vec2 a = o->LocalToRoot({0, 0});
                        const engine::Vec2 z = o->LocalToRoot({o->width(), o->height()});
                        const bool meets = a.x < b.x + b.w && z.x > b.x && a.y < b.y + b.h && z.y > b.y;
                        EXPECT_FALSE(meets) << o->name() << " (" << a.x << "," << a.y << ")-(" << z.x << ","
                                            << z.y << ") meets banner " << bit;
                    }
                    if (auto* c = o->asCom(); c && !o->asList())
                        for (const auto& ch : c->children()) stack.push_back(ch.get());
                }
            }
            EXPECT_GT(banners, 0);
            const std::string file =
                (dir / (std::string(name) + "-" + std::to_string(size.w) + ".png")).string();
            EXPECT_TRUE(p.h.game().app().renderer().SavePng(file));
        };

        ASSERT_TRUE(p.TapIn(p.wnd(), "pauseBtn"));
        check(PauseWnd::Instance(), "pause");
        ASSERT_TRUE(p.TapIn(PauseWnd::Instance(), "dipanel.themeBtn"));
        check(ThemeWnd::Instance(), "themes");
        ASSERT_TRUE(p.TapIn(ThemeWnd::Instance(), "dipanel.close_btn"));
        p.h.Run(1.0);
        TimeOut(p);
        check(ContinueWnd::Instance(), "continue");
        ASSERT_TRUE(p.TapIn(ContinueWnd::Instance(), "dipanel.close_btn"));
        p.h.Run(0.5);
        check(GameOverWnd::Instance(), "result-lost");
        ASSERT_TRUE(p.TapIn(GameOverWnd::Instance(), "dipanel.NextBtn"));  // retry
        p.h.Run(2.0);
        p.SitOutAd();
        ASSERT_TRUE(p.WinBoard());
        check(GameOverWnd::Instance(), "result-won");
        ASSERT_TRUE(p.TapIn(GameOverWnd::Instance(), "boxBtn"));
        check(DepositWnd::Instance(), "piggy-bank");
        ASSERT_TRUE(p.TapIn(DepositWnd::Instance(), "dipanel.close_btn"));
        p.h.Run(1.0);
        ASSERT_FALSE(DepositWnd::Exist());
        ASSERT_TRUE(p.TapIn(GameOverWnd::Instance(), "dipanel.NextBtn"));
        p.h.Run(2.5);
        p.SitOutAd();
        p.h.Run(1.0);
        PauseToHome(p);
        ASSERT_TRUE(MainWnd::Exist());
        check(MainWnd::Instance(), "main");
        ASSERT_TRUE(p.TapIn(MainWnd::Instance(), "root.MainLvBtn"));
        check(LevelWnd::Instance(), "levels");
        ASSERT_TRUE(p.TapIn(LevelWnd::Instance(), "shopBtn"));
        check(ShopWnd::Instance(), "shop");
    }
}

// During a time-out continue the five time stars fly into the clock, which stands above the offer's
// dimmed backdrop until it goes; then it is back in its window.
TEST(NewPlayer, TheClockRisesAboveTheContinueOffer) {
    Player p(Phone({"dev.level=5"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    MyData::SetCoinNum(1000);
    TimeOut(p);
    ASSERT_TRUE(ContinueWnd::Exist());
    ASSERT_TRUE(p.TapIn(ContinueWnd::Instance(), "dipanel.continueBtn"));
    p.h.Run(1.5);  // the stars are on their way
    ASSERT_TRUE(ContinueWnd::Exist());
    GObject* raised = toolkit::GRoot::inst()->GetChild("djs");
    ASSERT_NE(raised, nullptr) << "the clock is lifted onto the root, above every window";
    EXPECT_EQ(p.wnd()->Wnd()->GetChild("djs"), nullptr);
    p.h.Run(5.0);
    EXPECT_FALSE(ContinueWnd::Exist());
    EXPECT_EQ(toolkit::GRoot::inst()->GetChild("djs"), nullptr);
    EXPECT_EQ(p.wnd()->Wnd()->GetChild("djs"), raised) << "back in its window";
    EXPECT_EQ(p.logic().Status_, LLKStatus::Start);
}

// A level past the last record keeps its record: reopened after a restart, its board resumes.
TEST(NewPlayer, ALevelPastTheRecordsResumesItsBoard) {
    Player p(Phone({"dev.level=1700"}));
    p.h.Run(3.0);
    ASSERT_NE(p.wnd(), nullptr);
    std::vector<Point> path;
    ASSERT_TRUE(p.logic().DrawLine(path));
    p.TapObject(p.wnd()->FindBox(path.front().X, path.front().Y));
    p.TapObject(p.wnd()->FindBox(path.back().X, path.back().Y));
    p.h.Run(2.0);
    const std::string model = p.logic().ModelStr_;
    const size_t left = p.logic().Box_.size();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("reopening " + std::to_string(i));
        p.h.Restart();
        p.h.Run(3.0);
        ASSERT_NE(p.wnd(), nullptr);
        EXPECT_EQ(p.logic().ModelStr_, model);
        EXPECT_EQ(p.logic().Box_.size(), left);
    }
}

// The result's fireworks and flying stars stay under the banner strip, and a full-screen video covers
// them all: probed on the drawn frame.
TEST(NewPlayer, AdvertsDrawAboveTheGamesEffects) {
    Player p(
        Phone({"dev.level=1", "ads.demoAlwaysFill=true", "ads.demoLoadSeconds=0.1", "ads.demoVideoSeconds=3"},
              true));
    p.h.Run(3.0);
    ASSERT_TRUE(p.WinBoard());
    ASSERT_TRUE(GameOverWnd::Exist());
    const engine::Rect banner = AdOverlay::BannerRect(IAdsStatus::BottomBanner);
    ASSERT_GT(banner.h, 0);
    const engine::Color paper{0xf4, 0xf1, 0xe8, 0xff};
    for (int frame = 0; frame < 20; ++frame) {
        p.h.Frames(3);
        for (float x = 100; x < 620; x += 40)
            ASSERT_EQ(p.h.Pixel(x, banner.y + 8), paper) << "banner at x " << x << ", frame " << frame;
    }

    ASSERT_TRUE(p.TapIn(GameOverWnd::Instance(), "dipanel.LookAdsBtn"));
    p.h.Run(0.5);
    ASSERT_TRUE(p.AdOnScreen());
    const engine::Color mask{0x0b, 0x12, 0x20, 0xff};
    for (int frame = 0; frame < 20; ++frame) {
        p.h.Frames(3);
        // The dark layer around the countdown's panel, where the fireworks burst.
        for (float y = 300; y < 1000; y += 30) {
            if (y > 670 && y < 800) continue;  // the reward hint's line
            for (float x : {60.0f, 110.0f, 160.0f, 480.0f, 530.0f, 580.0f})
                ASSERT_EQ(p.h.Pixel(x, y), mask) << "video at " << x << "," << y << ", frame " << frame;
        }
    }
}

}  // namespace
}  // namespace pebblix
