// The main window, the theme window and its unlock dialogs, driven through the real game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "core/TestSeams.h"
#include "data/Localization.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "engine/image_decode.h"
#include "engine/render.h"
#include "harness/GameHarness.h"
#include "link/GameCtrl.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookViewHost.h"
#include "link/LLLookWnd.h"
#include "link/catalogue/ImgMgr.h"
#include "link/windows/LevelWnd.h"
#include "meta/DepositWnd.h"
#include "meta/ExitWnd.h"
#include "meta/HandleUnlockWnd.h"
#include "meta/MainWnd.h"
#include "meta/OnlineTime.h"
#include "meta/SettingWnd.h"
#include "meta/ShopWnd.h"
#include "meta/TaskWnd.h"
#include "meta/ThemeWnd.h"
#include "meta/UnlockWnd.h"
#include "meta/ZhuanPanWnd.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GLoader.h"
#include "toolkit/PackageItem.h"
#include "toolkit/TextureCache.h"
#include "toolkit/UIPackage.h"
#include "ui/UIRoot.h"
#include "ui/UIUtils.h"

namespace pebblix {
namespace {

using test::GameHarness;
using toolkit::GObject;

// The 640 by 1136 frame is also the size the tests below expect of each background scene.
GameOptions Portrait(const std::string& lang = "") {
    GameOptions o;
    o.width = 640;
    o.height = 1136;
    o.lang = lang;
    o.settings = {"ads.demoEnabled=false"};  // the tests answer the ad messages themselves
    return o;
}

// Taps the middle of an object. The centre goes from the object's own coordinates to the screen
// and then to design units, which is what the harness takes for a tap. A null object records a
// failure and ends only this helper, so the calling test goes on without the tap.
void TapObject(GameHarness& h, const GObject* o) {
    ASSERT_NE(o, nullptr);
    const engine::Vec2 screen = o->LocalToGlobal({o->width() / 2, o->height() / 2});
    const engine::Vec2 design = h.game().ScreenToDesign(screen);
    h.Tap(design.x, design.y);
}

// Runs past the splash with the main window installed; false when it never appeared.
bool ToMainWindow(GameHarness& h) {
    MainWnd::Install();
    // Gives up after 60 * 12 = 720 frames, so a window that never comes gives false instead of an
    // endless loop.
    for (int i = 0; i < 60 * 12 && !MainWnd::Exist(); ++i) h.Frames(1);
    h.Run(0.5);
    return MainWnd::Exist() && MainWnd::Instance()->Wnd();
}

// A run that is no longer the first: the tutorial start does not take over.
struct Hub {
    // The game is built before the constructor's body runs, so the body can already write
    // preferences into it. A failed start is only recorded in ok, which is why the tests assert it
    // before they touch the window.
    GameHarness h{Portrait()};
    bool ok = false;
    explicit Hub(int maxLv = 1, int coins = 0) {
        // This must be set before the main window is installed.
        // FirstLaunchGoesStraightIntoLevelOne leaves it out and lands in level 1 with the hub
        // hidden.
        PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1, true);
        ok = ToMainWindow(h);
        // Level and coins are put in once the start is over, so the values a test asks for are the
        // last ones written.
        ImgMgr::SetMaxLv(maxLv);
        MyData::SetCoinNum(coins);
    }
};

// The icon URL of a child of the window. A missing window, component or child gives "(none)",
// which keeps it apart from a child whose icon is merely empty and makes a failed comparison
// readable.
std::string IconOf(UIBaseWindow* w, const char* path = "icon") {
    GObject* icon = w && w->Wnd() ? w->Wnd()->GetChildByPath(path) : nullptr;
    return icon ? icon->icon() : std::string("(none)");
}

// Answers the two ad messages in place of a real ad source. Both handlers read the fields when a
// message arrives, so a test can change video or watched between two tries on the same dialog.
class FakeAds : public MessagerBase {
  public:
    bool video = false, watched = true;
    int shown = 0;
    FakeAds() {
        Bind(MsgID::HasVideo, [this](IMsg*) { return MsgRstBool::Get(video); });
        // The callback runs inside the handler, before the message returns, so a test can check
        // the outcome straight after OnOpen with no frames in between. The showing is counted
        // first, whether or not the message carries a usable callback.
        Bind(MsgID::ShowVideo, [this](IMsg* m) -> IMsgRst* {
            ++shown;
            if (auto* cb = dynamic_cast<MsgCallBackBool*>(m); cb && cb->Cb_) cb->Cb_(watched);
            return MsgRstInt::One();
        });
    }
};

TEST(MainWindow, FirstLaunchGoesStraightIntoLevelOne) {
    // Built without Hub, because Hub marks the guide as done and this test needs it undone.
    GameHarness h(Portrait());
    ASSERT_TRUE(ToMainWindow(h));
    ASSERT_TRUE(LLLookViewHost::inst() && LLLookViewHost::inst()->Ctrl());
    EXPECT_EQ(GameCtrl::inst(), LLLookViewHost::inst()->Ctrl());
    EXPECT_EQ(ImgMgr::CurLv(), 1);
    EXPECT_FALSE(MainWnd::Instance()->Visible());
    ASSERT_TRUE(LLLookWnd::Exist());
    EXPECT_TRUE(LLLookWnd::Instance()->Visible());
}

// With a highest level of 5 the play button must deal level 5, and the board's own logic must
// agree with ImgMgr about it. Opening the main window by message then has to show the hub at once,
// as no frame runs before the check.
TEST(MainWindow, PlayButtonStartsTheHighestLevel) {
    Hub hub(5);
    ASSERT_TRUE(hub.ok);
    MainWnd* m = MainWnd::Instance();
    ASSERT_TRUE(m->Visible()) << "a later launch stays on the hub";
    // The game window may exist as long as it is hidden, so both conditions are tested together.
    EXPECT_FALSE(LLLookWnd::Exist() && LLLookWnd::Instance()->Visible());
    TapObject(hub.h, m->Wnd()->GetChildByPath("root.LoginBtn"));
    hub.h.Run(0.5);
    EXPECT_FALSE(m->Visible());
    EXPECT_EQ(ImgMgr::CurLv(), 5);
    ASSERT_TRUE(LLLookViewHost::inst() && LLLookViewHost::inst()->Ctrl());
    EXPECT_EQ(GameCtrl::inst(), LLLookViewHost::inst()->Ctrl());
    EXPECT_EQ(LLLookViewHost::inst()->Ctrl()->Logic_.Lv(), 5);
    ASSERT_TRUE(LLLookWnd::Exist());
    EXPECT_TRUE(LLLookWnd::Instance()->Visible());
    // Home from the game brings the hub back.
    Msg::Send(MsgID::OpenMain);
    EXPECT_TRUE(m->Visible());
}

// Pages decode ahead of need: the main window's and the board's while the splash plays, the set's
// at the deal. Whatever a level draws was asked for before it was drawn.
TEST(MainWindow, TheLevelFindsItsPagesAskedForAndTheSplashPageIsGone) {
    Hub hub(5);
    ASSERT_TRUE(hub.ok);
    const toolkit::UIPackage* game = toolkit::UIPackage::GetByName("Game");
    ASSERT_NE(game, nullptr);
    // Looks a page up by its item name in the Game package. The checks below tell apart ready,
    // loaded and users, which are separate states of the same page.
    auto page = [&](const std::string& item) { return game->GetItem(item)->texture; };
    EXPECT_FALSE(page("splash_bg")->loaded()) << "the splash's own page went with the splash";
    EXPECT_TRUE(page("logo")->loaded());
    // The worker runs on real time, the game on virtual time: give it a moment.
    for (int i = 0; i < 2000 && !page("board_bg")->ready(); ++i) {
        hub.h.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop above waits only for ready; loaded is checked after one more frame has run.
    hub.h.Frames(1);
    EXPECT_TRUE(page("board_bg")->loaded()) << "the board's page was made during the splash";

    // Cleared just before the tap, so the counters leave out the splash and the hub and cover the
    // deal and what follows.
    toolkit::TextureCache::ResetStats();
    TapObject(hub.h, MainWnd::Instance()->Wnd()->GetChildByPath("root.LoginBtn"));
    hub.h.Run(1.0);
    ASSERT_TRUE(LLLookWnd::Exist() && LLLookWnd::Instance()->Visible());
    const int set = LLLookViewHost::inst()->Ctrl()->Logic_.BigImg_;
    // The pages of a set are named by its number, so set 3 would be looked up as "3_0". The number
    // is read after the deal because the level decides it.
    const auto cards = page(std::to_string(set) + "_0");
    EXPECT_TRUE(cards->loaded());
    EXPECT_GT(cards->users(), 0);
    const auto& st = toolkit::TextureCache::stats();
    EXPECT_EQ(st.decodedOnDraw, 0u) << "every page the level drew was asked for before its first frame";
    EXPECT_GE(st.prefetched, 1u) << "the set's cards at the deal";
    EXPECT_EQ(st.failed, 0u);

    // Home: the main window's pages were kept, nothing decodes again; what is unused stays within
    // the list's budget.
    Msg::Send(MsgID::OpenMain);
    hub.h.Run(1.0);
    ASSERT_TRUE(MainWnd::Instance()->Visible());
    EXPECT_EQ(st.decodedOnDraw, 0u);
    EXPECT_LE(toolkit::TextureCache::unusedBytes(), toolkit::TextureCache::kDefaultUnusedBytes);
    EXPECT_LE(toolkit::TextureCache::unusedPages(), toolkit::TextureCache::kDefaultUnusedPages);
}

// A window opened from the hub finds its pages decoded: the finger going down on its button starts
// them, and they are ready before the finger lifts (a tap lasts a tenth of a second, the worker
// gets that long here).
TEST(MainWindow, EachWindowsPagesDecodeWhileTheFingerIsOnItsButton) {
    Hub hub(20, 500);
    ASSERT_TRUE(hub.ok);
    MainWnd* m = MainWnd::Instance();
    m->Show();
    hub.h.Run(1.0);
    // One way out of the hub: the button to press, how to tell that its window is open, and
    // whether a prefetch must be seen. Where ownPages is false the pages may already be in use on
    // the hub, so a prefetch count of zero is accepted there.
    struct Way {
        const char* button;
        bool (*open)();
        bool ownPages;  // pages nothing on the hub uses, so they must have been asked for
    };
    const Way ways[] = {
        {"rotateBtn", [] { return ZhuanPanWnd::Exist(); }, true},
        {"imgBtn", [] { return ThemeWnd::Exist(); }, true},
        {"taskBtn", [] { return TaskWnd::Exist(); }, true},
        {"SettingBtn", [] { return SettingWnd::Exist(); }, true},
        {"shopBtn", [] { return ShopWnd::Exist(); }, false},
        {"depositBtn", [] { return DepositWnd::Exist(); }, false},
        {"root.MainLvBtn", [] { return LevelWnd::Exist() && LevelWnd::Instance()->Visible(); }, false},
        {"exitBtn", [] { return ExitWnd::Exist(); }, false},
    };
    // The press and the release are pushed separately instead of through TapObject, because the
    // test has to wait for the decoder between the two.
    auto& input = hub.h.app().input();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.button);
        GObject* b = m->Wnd()->GetChildByPath(way.button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->visible());
        // Cleared for each button, so a page decoded for one window cannot count for the next.
        toolkit::TextureCache::ResetStats();
        const engine::Vec2 at = b->LocalToGlobal({b->width() / 2, b->height() / 2});
        input.Push(engine::PointerPhase::Began, at);
        hub.h.Frames(1);
        // Waits in real time, at most 2000 sleeps of a millisecond, and runs no game frame
        // meanwhile. The five frames after it let the game take up the decoded pages before the
        // finger lifts.
        for (int i = 0; i < 2000 && engine::ImageDecodeQueue::Shared().pending() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        hub.h.Frames(5);
        input.Push(engine::PointerPhase::Ended, at);
        hub.h.Run(1.0);
        ASSERT_TRUE(way.open());
        const auto& st = toolkit::TextureCache::stats();
        EXPECT_EQ(st.decodedOnDraw, 0u) << "a page was first asked for by the window's drawing";
        EXPECT_EQ(st.waitedOnDraw, 0u);
        if (way.ownPages) {
            EXPECT_GE(st.prefetched, 1u);
        }
        EXPECT_EQ(st.failed, 0u);
        // Back to the hub by the back key (the exit window closes on a second press).
        auto onTop = [m] {
            // Walks the window stack from its end and judges only the first window that is really
            // showing. Hidden entries above the hub are skipped, and a stack with nothing visible
            // counts as not being on the hub.
            const auto& stack = UIRoot::inst()->Data();
            for (auto it = stack.rbegin(); it != stack.rend(); ++it)
                if (*it && (*it)->Wnd() && (*it)->Wnd()->internalVisible()) return (*it)->Wnd() == m->Wnd();
            return false;
        };
        // Stops as soon as the hub is on top, so back is not pressed once more on the hub itself.
        // The next button needs a hub with nothing over it, hence the two assertions after the
        // loop.
        for (int i = 0; i < 3 && !onTop(); ++i) {
            hub.h.Back();
            hub.h.Run(1.0);
        }
        ASSERT_TRUE(onTop());
        ASSERT_FALSE(ExitWnd::Exist());
    }
}

// First the counter alone, with times given by hand, then the same counter driven by the main
// window. From 10, the time 70 is exactly 60 s and does not count, while 70.5 does. 100 is too
// early, and 131 is 60.5 s after 70.5 and counts. The step back to 5 starts over, so 66 is 61 s
// later and makes the third minute.
TEST(MainWindow, CountsOnlineMinutesWhileItExists) {
    OnlineTime t;
    int steps = 0;
    TestSeams::Get().onMinute = [&] { ++steps; };
    t.Reset(10);
    EXPECT_FALSE(t.Tick(70));  // exactly a minute is not yet more than one
    EXPECT_TRUE(t.Tick(70.5));
    EXPECT_FALSE(t.Tick(100));
    EXPECT_TRUE(t.Tick(131));
    EXPECT_FALSE(t.Tick(5));  // a clock that went back restarts the minute
    EXPECT_TRUE(t.Tick(66));
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(t.counted(), 3);

    Hub hub(3);
    ASSERT_TRUE(hub.ok);
    double now = 1000;
    // Replaces the play time with a variable of this test, so minutes pass without running frames
    // for them.
    TestSeams::Get().playTime = [&] { return now; };
    steps = 0;
    hub.h.Frames(1);
    steps = 0;                    // the jump to 1000 s counted one
    MainWnd::Instance()->Hide();  // counted while hidden too
    // 61 s make one minute; the 30 s after it do not reach a second one, so exactly one step is
    // expected.
    now += 61;
    hub.h.Frames(1);
    now += 30;
    hub.h.Frames(1);
    EXPECT_EQ(steps, 1);
    // The seams outlive the test, while the functions put into them refer to its local variables.
    TestSeams::Reset();
}

// The same dialog is tried twice. With 500 coins against a price of 2000 nothing may change except
// that the shop is asked for; with 2600 the purchase goes through and 600 remain.
TEST(ThemeBackgrounds, BuyingForCoinsIsRefusedUntilTheWalletPays) {
    Hub hub(1, 500);
    ASSERT_TRUE(hub.ok);
    int shopOpened = 0;
    // Only counts the request, so no shop window comes up over the dialog that the second try
    // still needs.
    UIUtils::ShowShopWnd = [&] { ++shopOpened; };
    ThemeWnd* t = ThemeWnd::Open(nullptr, ThemeWnd::kBgTab);
    ASSERT_TRUE(t && t->Wnd());
    EXPECT_EQ(t->tab(), ThemeWnd::kBgTab);
    hub.h.Run(0.6);
    ASSERT_FALSE(ThemeWnd::BgOpen(2));
    // Position 2: background 1, 2000 coins.
    auto* list = t->Wnd()->GetChildByPath("dipanel.bglist")->asList();
    ASSERT_NE(list, nullptr);
    // The list's children need not stand at the same index as its items, so the position is
    // converted before the child is fetched.
    GObject* item = list->GetChildAt(list->ItemIndexToChildIndex(2));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->asCom()->GetController("status")->selectedIndex(), 0);
    EXPECT_EQ(item->asCom()->GetChild("coinLab")->text(), "2000");
    TapObject(hub.h, item);
    hub.h.Run(0.6);
    ASSERT_TRUE(HandleUnlockWnd::Exist());
    HandleUnlockWnd* d = HandleUnlockWnd::Instance();
    EXPECT_EQ(d->coinNum(), 2000);
    EXPECT_FALSE(d->isVideo());
    TapObject(hub.h, d->Wnd()->GetChildByPath("dipanel.openbtn"));
    hub.h.Run(0.2);
    EXPECT_EQ(MyData::CoinNum(), 500);
    EXPECT_EQ(ImgMgr::BgStatus_[2], 0);
    EXPECT_EQ(ImgMgr::SelectBg_, 0);
    EXPECT_EQ(shopOpened, 1);
    EXPECT_TRUE(HandleUnlockWnd::Exist()) << "the dialog stays for a second try";

    MyData::SetCoinNum(2600);
    TapObject(hub.h, d->Wnd()->GetChildByPath("dipanel.openbtn"));
    d->OnOpen();  // a second tap while it closes pays nothing
    hub.h.Run(0.8);
    EXPECT_EQ(MyData::CoinNum(), 600);
    // Status and selection are kept by position in the list, while the scene is named by the
    // background's number: position 2 is background 1, so the icon checked below is bgcom_1.
    EXPECT_EQ(ImgMgr::BgStatus_[2], 1);
    EXPECT_EQ(ImgMgr::SelectBg_, 2);
    EXPECT_FALSE(HandleUnlockWnd::Exist());
    EXPECT_EQ(IconOf(t), "ui://bgcom_1/bgcom_1");
    // The replacement refers to a local counter and must not stay behind after the test.
    UIUtils::ShowShopWnd = nullptr;
}

// Three tries on one dialog: no video ready, so none is shown; a video shown but not watched,
// which unlocks nothing; and a watched one, which unlocks and selects position 1. The coins stay
// at 9999 throughout, since a video costs none.
TEST(ThemeBackgrounds, VideoUnlockPaysOnlyForAWatchedVideo) {
    Hub hub(1, 9999);
    ASSERT_TRUE(hub.ok);
    FakeAds ads;
    ThemeWnd* t = ThemeWnd::Open(nullptr, ThemeWnd::kBgTab);
    t->OnBgClick(1);  // position 1: background 3, by video
    ASSERT_TRUE(HandleUnlockWnd::Exist());
    HandleUnlockWnd* d = HandleUnlockWnd::Instance();
    EXPECT_TRUE(d->isVideo());
    d->OnOpen();  // no video ready
    EXPECT_EQ(ads.shown, 0);
    ads.video = true;
    ads.watched = false;
    d->OnOpen();
    EXPECT_EQ(ads.shown, 1);
    EXPECT_EQ(ImgMgr::BgStatus_[1], 0);
    ads.watched = true;
    d->OnOpen();
    EXPECT_EQ(ImgMgr::BgStatus_[1], 1);
    EXPECT_EQ(ImgMgr::SelectBg_, 1);
    EXPECT_EQ(MyData::CoinNum(), 9999);
}

TEST(ThemeBackgrounds, UnlockedByLevelReached) {
    // Each level-bound position is tried on both sides of its limit: position 3 is closed at 8 and
    // open at 9, position 4 closed at 18 and open at 19. Position 1 is unlocked by video, so even
    // level 500 leaves it closed.
    struct Case {
        int maxLv, pos;
        bool open;
    } cases[] = {{8, 3, false}, {9, 3, true},    {18, 4, false},
                 {19, 4, true}, {500, 1, false}, {500, 12, true}};
    Hub hub(1, 0);
    ASSERT_TRUE(hub.ok);
    for (const Case& c : cases) {
        ImgMgr::SetMaxLv(c.maxLv);
        EXPECT_EQ(ThemeWnd::BgOpen(c.pos), c.open) << c.maxLv << " " << c.pos;
    }
    // The table leaves the level at 500, so it is put back to 9, the lowest level that opens
    // position 3.
    ImgMgr::SetMaxLv(9);
    ThemeWnd* t = ThemeWnd::Open(nullptr, ThemeWnd::kBgTab);
    t->OnBgClick(3);
    EXPECT_FALSE(HandleUnlockWnd::Exist()) << "an open background is chosen without a dialog";
    EXPECT_EQ(ImgMgr::SelectBg_, 3);
    EXPECT_EQ(ImgMgr::BgStatus_[3], 1);
    EXPECT_EQ(IconOf(t), "ui://bgcom_9/bgcom_9");
    EXPECT_EQ(MyData::CoinNum(), 0);
}

// Only one of the two choices costs coins, so 3000 - 2000 = 1000 must remain after the restart.
// Nothing sets level, coins or selection again afterwards, because only Hub's constructor does
// that and it does not run a second time.
TEST(ThemeBackgrounds, SelectionPersistsAcrossARestart) {
    Hub hub(9, 3000);
    ASSERT_TRUE(hub.ok);
    ThemeWnd* t = ThemeWnd::Open(nullptr, ThemeWnd::kBgTab);
    t->OnBgClick(2);
    HandleUnlockWnd::Instance()->OnOpen();  // bought for 2000
    t->OnBgClick(3);                        // free after level 8
    EXPECT_EQ(ImgMgr::SelectBg_, 3);
    hub.h.Run(1.5);
    hub.h.Restart();
    // The main window has to be installed again after the restart; window pointers taken before it
    // must not be used any more.
    ASSERT_TRUE(ToMainWindow(hub.h));
    EXPECT_EQ(ImgMgr::SelectBg_, 3);
    EXPECT_EQ(ImgMgr::BgStatus_[2], 1);
    EXPECT_EQ(ImgMgr::BgStatus_[3], 1);
    EXPECT_EQ(MyData::CoinNum(), 1000);
    EXPECT_EQ(IconOf(MainWnd::Instance()), "ui://bgcom_9/bgcom_9");
}

// Goes through the positions and takes each background's number from BgIndex_. That number names
// three things that have to exist together: the package, the scene inside it and the thumbnail in
// the Game package.
TEST(ThemeBackgrounds, EveryBackgroundHasItsSceneAndThumbnail) {
    Hub hub;
    ASSERT_TRUE(hub.ok);
    for (int pos = 0; pos < ImgMgr::kBgCount; ++pos) {
        const std::string id = std::to_string(ImgMgr::BgIndex_[pos]);
        // The package is added first, because the scene is then looked up in it by URL.
        ASSERT_NE(toolkit::UIPackage::AddPackage("UI/bgcom_" + id), nullptr) << id;
        auto scene = toolkit::UIPackage::GetItemByURL("ui://bgcom_" + id + "/bgcom_" + id);
        ASSERT_NE(scene, nullptr) << id;
        EXPECT_FLOAT_EQ(scene->size.x, 640) << id;
        EXPECT_FLOAT_EQ(scene->size.y, 1136) << id;
        auto thumb = toolkit::UIPackage::GetItemByURL("ui://Game/zhuti_bg_" + id);
        ASSERT_NE(thumb, nullptr) << id;
        EXPECT_GT(thumb->size.x, 0) << id;
        // Choosing it shows it on the main window.
        ImgMgr::SetBgStatus(pos);
        hub.h.Frames(1);
        EXPECT_EQ(IconOf(MainWnd::Instance()), "ui://bgcom_" + id + "/bgcom_" + id);
    }
}

TEST(ThemeTiles, StarsAndCoinsUnlockSets) {
    Hub hub(11, 2000);
    ASSERT_TRUE(hub.ok);
    int stars = 30, bought = 0;
    // Reads the variable at each call, so raising stars to 60 further down is seen by later
    // queries.
    TestSeams::Get().starSum = [&] { return stars; };
    TestSeams::Get().themeBought = [&] { ++bought; };
    EXPECT_FALSE(ThemeWnd::ThemeLocked(4, 30)) << "a threshold equal to the total is open";
    EXPECT_TRUE(ThemeWnd::ThemeLocked(5, 30));
    // At level 11 this is 40 * 80 - 80 = 3120, the amount the dialog shows below. The price falls
    // as the highest level rises and stops at 0.
    EXPECT_EQ(ThemeWnd::ThemePrice(5), (45 - 5) * 80 - 80);
    ImgMgr::SetMaxLv(500);
    EXPECT_EQ(ThemeWnd::ThemePrice(5), 0) << "never a negative price";
    ImgMgr::SetMaxLv(11);

    ThemeWnd* t = ThemeWnd::Open(nullptr, ThemeWnd::kThemeTab);
    t->OnThemeClick(5);
    ASSERT_TRUE(HandleUnlockWnd::Exist());
    EXPECT_EQ(HandleUnlockWnd::Instance()->coinNum(), 3120);
    HandleUnlockWnd::Instance()->OnOpen();  // 2000 coins do not reach
    EXPECT_EQ(ImgMgr::LvStatus[5], 0);
    // 3200 - 3120 leaves the 80 coins checked below. The refused try before it left the dialog
    // open, so it can simply be confirmed again.
    MyData::SetCoinNum(3200);
    HandleUnlockWnd::Instance()->OnOpen();
    EXPECT_EQ(ImgMgr::LvStatus[5], 1);
    EXPECT_EQ(MyData::CoinNum(), 80);
    EXPECT_EQ(bought, 1);
    // A bought set stays open even with no stars at all.
    EXPECT_FALSE(ThemeWnd::ThemeLocked(5, 0));

    // Despite the name, 0 means the set is switched off and 1 that it is switched on. Starting
    // from 0 shows that the click is what turns it on.
    ImgMgr::LvClose[6] = 0;
    stars = 60;
    hub.h.Run(0.5);
    t->close(nullptr);
    hub.h.Run(0.5);
    t = ThemeWnd::Open(nullptr, ThemeWnd::kThemeTab);
    t->OnThemeClick(6);  // open by stars: switched on, no dialog
    EXPECT_FALSE(HandleUnlockWnd::Exist());
    EXPECT_EQ(ImgMgr::LvClose[6], 1);
    TestSeams::Reset();
}

TEST(UnlockAnnouncement, ShownAfterAWinAndLeadsToTheThemes) {
    // Going from 29 to 31 stars passes 30 and announces a theme. Starting at 30 that step is
    // already behind, and nothing new opens up to 40, so the name is empty.
    EXPECT_EQ(UnlockWnd::UnlockedTheme(29, 31), "t_34");
    EXPECT_EQ(UnlockWnd::UnlockedTheme(30, 40), "");
    EXPECT_EQ(UnlockWnd::UnlockedTheme(0, 0), "");

    Hub hub(3);
    ASSERT_TRUE(hub.ok);
    // A level has to be on screen first: the second half checks that the board is hidden under the
    // themes and comes back after them.
    MainWnd::Instance()->Play();
    hub.h.Run(1);
    ASSERT_TRUE(LLLookWnd::Exist() && LLLookWnd::Instance()->Visible());
    int announced = 0, after = 0;
    TestSeams::Get().onAnnounced = [&] { ++announced; };

    // The follow-up function must run once per announcement on either way out, the OK button here
    // or the detour through the themes below. The two counters keep the announcement itself apart
    // from what comes after it.
    UnlockWnd* u = UnlockWnd::Open("t_34", [&] { ++after; });
    ASSERT_TRUE(u && u->Wnd());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(IconOf(u, "dipanel.icon"), "ui://Game/t_34");
    hub.h.Run(0.6);
    TapObject(hub.h, u->Wnd()->GetChildByPath("dipanel.okBtn"));
    hub.h.Run(0.8);
    EXPECT_FALSE(UnlockWnd::Exist());
    EXPECT_EQ(after, 1);

    u = UnlockWnd::Open("t_34", [&] { ++after; });
    EXPECT_EQ(announced, 2);
    hub.h.Run(0.6);
    TapObject(hub.h, u->Wnd()->GetChildByPath("dipanel.settingBtn"));
    hub.h.Run(0.6);
    ASSERT_TRUE(ThemeWnd::Exist());
    EXPECT_EQ(ThemeWnd::Instance()->tab(), ThemeWnd::kThemeTab);
    EXPECT_FALSE(LLLookWnd::Instance()->Visible());
    // Closing the themes ends the whole detour: the board is visible again, the announcement is
    // gone and the follow-up has run for the second time.
    ThemeWnd::Instance()->Close();
    hub.h.Run(0.8);
    EXPECT_FALSE(ThemeWnd::Exist());
    EXPECT_TRUE(LLLookWnd::Instance()->Visible());
    EXPECT_FALSE(UnlockWnd::Exist());
    EXPECT_EQ(after, 2);
    TestSeams::Reset();
}

// Pictures for people to look at: the windows in three languages.
TEST(MainWindowShots, ThreeLanguages) {
    // The pictures are not compared with anything. The test fails only when a window does not come
    // up, a picture cannot be saved or the tab does not switch.
    const auto dir = std::filesystem::temp_directory_path() / "pebblix_main_window";
    std::filesystem::create_directories(dir);
    for (const char* lang : {"English", "Arabic", "ChineseSimplified"}) {
        // A new game for each language, so no window or setting is carried over from the one
        // before.
        GameHarness h(Portrait(lang));
        PrefsCacheMgr::SetInt(LLLookCtrl::kGuideKey, 1, true);
        ASSERT_TRUE(ToMainWindow(h));
        LanguageState::Instance().SetLanguage(lang);
        MainWnd::Instance()->Show();
        ImgMgr::SetMaxLv(20);
        h.Run(1);
        auto shot = [&](const std::string& name) {
            // The names join window and language, as in main_English.png, so the languages do not
            // overwrite each other.
            const auto p = (dir / (name + "_" + lang + ".png")).string();
            ASSERT_TRUE(h.app().renderer().SavePng(p));
            std::cout << "shot: " << p << "\n";
        };
        shot("main");
        ThemeWnd::Open(nullptr, ThemeWnd::kBgTab);
        h.Run(1);
        shot("theme_bgs");
        TapObject(h, ThemeWnd::Instance()->Wnd()->GetChildByPath("dipanel.tab0"));
        h.Run(0.5);
        EXPECT_EQ(ThemeWnd::Instance()->tab(), ThemeWnd::kThemeTab);
        shot("theme_tiles");
        ThemeWnd::Instance()->OnThemeClick(4);
        h.Run(1);
        shot("theme_unlock");
        // The unlock dialog is closed and given time to go before the announcement opens, so it is
        // not in the last picture.
        HandleUnlockWnd::Instance()->Close();
        h.Run(0.8);
        UnlockWnd::Open("t_34", nullptr);
        h.Run(1);
        shot("unlock");
    }
}

}  // namespace
}  // namespace pebblix

namespace pebblix {
namespace {

// Counts the pixels that differ, four bytes to a pixel, each adding at most 1 however many of its
// channels differ. Buffers of different size give -1, so a caller that expects 0 fails on that
// too.
int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    return n;
}

// The frame just read drawn again whole: what the partial redraw left must be the same.
int DifferingFromWholeRedraw(engine::Renderer& r, const std::vector<uint8_t>& partial) {
    // Marks the frame as wholly out of date, so the picture read next owes nothing to earlier
    // partial redraws. A failed read gives -1, which the callers' comparison with 0 also catches.
    r.Invalidate();
    std::vector<uint8_t> whole;
    if (!r.ReadPixels(whole)) return -1;
    return Differing(partial, whole);
}

// Partial redraw is checked in two ways: the redrawn rectangle must be small and lie around the
// button, and the picture it leaves must equal a full redraw pixel for pixel. The second part
// repeats the comparison over 30 frames while a window opens on top.
TEST(MainWindowIdle, ThePulseRedrawsOnlyAroundThePlayButtonAndAWindowOpensCleanlyOverIt) {
    Hub hub(5);
    ASSERT_TRUE(hub.ok);
    engine::Renderer& r = hub.h.app().renderer();
    hub.h.Run(11);  // left alone long enough for the play button to pulse
    GObject* play = MainWnd::Instance()->Wnd()->GetChildByPath("root.LoginBtn");
    ASSERT_NE(play, nullptr);
    std::vector<uint8_t> px;
    ASSERT_TRUE(r.ReadPixels(px));
    // The area of the whole frame, the measure for the redrawn part. At 640 by 1136 it is 727040
    // pixels, so the pulse must stay below 72704.
    const float screen = static_cast<float>(r.width()) * static_cast<float>(r.height());
    for (int frame = 0; frame < 3; ++frame) {
        hub.h.Frames(1);
        ASSERT_TRUE(r.ReadPixels(px));
        // Taken before the comparison below, because that one invalidates the whole frame and
        // draws it again.
        const engine::Rect d = r.lastRedrawn();
        EXPECT_GT(d.w * d.h, 0) << "the button moves every frame";
        EXPECT_LT(d.w * d.h, 0.1f * screen);
        // Worked out anew in each frame, since the button is moving while it is measured.
        const engine::Vec2 centre = play->LocalToGlobal({play->width() / 2, play->height() / 2});
        EXPECT_TRUE(centre.x > d.x && centre.x < d.x + d.w && centre.y > d.y && centre.y < d.y + d.h);
        EXPECT_EQ(DifferingFromWholeRedraw(r, px), 0);
    }

    // The settings window opens with its motion over the pulsing hub, frame by frame.
    TapObject(hub.h, MainWnd::Instance()->Wnd()->GetChild("SettingBtn"));
    int partial = 0;
    for (int frame = 0; frame < 30; ++frame) {
        hub.h.Frames(1);
        ASSERT_TRUE(r.ReadPixels(px));
        const engine::Rect d = r.lastRedrawn();
        // Counts the frames that redrew something but not everything. At least one is needed, or
        // the comparisons would only have set full redraws against full redraws.
        partial += d.w * d.h > 0 && d.w * d.h < screen;
        EXPECT_EQ(DifferingFromWholeRedraw(r, px), 0) << "frame " << frame;
    }
    EXPECT_TRUE(SettingWnd::Exist() && SettingWnd::Instance()->Visible());
    EXPECT_GT(partial, 0);
}

}  // namespace
}  // namespace pebblix
