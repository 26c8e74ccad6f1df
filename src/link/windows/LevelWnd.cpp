/*
 * Fills a scrolling list with level buttons and starts the link game on the one tapped. Show works
 * out the number of entries and sets it on the list, which calls Render for its items; Render
 * turns a list index into an entry number, then into a level, a path direction and a look. A tap
 * goes through LvOnClick to Play, which selects the level, starts the host and hides the window. A
 * repeating timer keeps the task button's red mark current.
 */
#include "link/windows/LevelWnd.h"

#include <string>

#include "core/Msg.h"
#include "core/TimeMgr.h"
#include "data/MyData.h"
#include "data/SoundManager.h"
#include "data/TaskMgr.h"
#include "engine/log.h"
#include "link/LLLookViewHost.h"
#include "link/catalogue/ImgMgr.h"
#include "link/catalogue/LevelMgr.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "ui/UIServices.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {
void SetPage(toolkit::GComponent* com, const char* controller, int page) {
    if (!com) return;
    if (auto* c = com->GetController(controller)) c->SetSelectedIndex(page);
}
}  // namespace

// Entries 1 to 5 show levels 5, 4, 3, 2, 1 and entries 6 to 10 show their own number. For example,
// n = 12 gives (12 - 1) % 10 = 1, hence level 14 with direction 0. Each level still appears once
// within its ten.
LevelWnd::Cell LevelWnd::CellFor(int n) {
    if (n < 1) return {n, 2};
    // The first five of each ten run backwards, so that the path turns at both ends.
    switch ((n - 1) % 10) {
        case 0:
            return {n + 4, 1};
        case 1:
            return {n + 2, 0};
        case 2:
            return {n, 0};
        case 3:
            return {n - 2, 0};
        case 4:
            return {n - 4, 0};
        case 9:
            return {n, 1};
        default:
            return {n, 2};
    }
}

// The current level is tested first, so it shows as current whatever stars it already has.
LevelWnd::Look LevelWnd::LookFor(int level, int maxLv) {
    if (level == maxLv) return {0, 2, true};
    if (level < maxLv && level >= 1) return {MyData::GetStar(level), 1, true};
    return {4, 0, false};
}

// With maxLv 37 and 30 records, n is 137 and the list gets 140 entries; with maxLv 12 and 95
// records it gets 100.
int LevelWnd::EntryCount(int maxLv, int records) {
    const int n = maxLv > records ? maxLv + kExtraLevels : records;
    // Whole runs of ten, so that every row of five lines up with its run and the path winds.
    return n <= 0 ? 0 : (n + 9) / 10 * 10;
}

LevelWnd::~LevelWnd() {
    // The timer's callback holds this window's pointer, so it has to end before the window does.
    if (red_) red_->Destroy();
}

void LevelWnd::OnCreate() {
    auto* w = Wnd();
    if (auto* o = w->GetChild("BackBtn")) o->onClick.Add([this] { OnBack(); });
    if (auto* o = w->GetChild("shopBtn")) o->onClick.Add([] { UIUtils::ShowShop(); });
    if (auto* o = w->GetChild("imgBtn")) o->onClick.Add([] { UIServices::Open("ThemeWnd"); });
    taskBtn = w->GetChild("taskBtn");
    if (taskBtn) taskBtn->onClick.Add([] { UIServices::Open("TaskWnd"); });
    if (auto* o = w->GetChild("lv_list")) lv_list = o->asList();
    if (lv_list) lv_list->SetItemRenderer([this](int i, toolkit::GObject* item) { Render(i, item); });
    InitCoin();
    RefreshRed();
    red_ = Vex::Time::TimeMgr::AddInterEvent([this](int, float) { RefreshRed(); }, 500);
}

bool LevelWnd::OnBack() {
    Close();
    UIServices::Open("MainWnd");
    return true;
}

void LevelWnd::RefreshRed() {
    // A closed window's component goes before the window does; its buttons with it.
    if (!Wnd() || Wnd()->isDisposed()) return;
    auto* com = taskBtn ? taskBtn->asCom() : nullptr;
    if (!com) return;
    SetPage(com, "red", TaskMgr::IsRed() ? 1 : 0);
}

void LevelWnd::Show() {
    UIBaseWindow::Show();
    UpdateCoin(MyData::CoinNum());
    const int records = LevelMgr::inst() ? LevelMgr::inst()->Max() : 0;
    // Set before SetNumItems, because Render counts down from it.
    MaxValue_ = EntryCount(ImgMgr::MaxLv(), records);
    SetIcon();
    if (!lv_list) return;
    lv_list->SetNumItems(MaxValue_);
    // Index 0 is the top entry, number MaxValue_, so this index holds entry MaxLv: 140 entries and
    // level 37 give 103. Where a run is reversed, that entry shows another level of the same five,
    // so the right row still comes into view. A highest level of 0 gives an index past the end,
    // which the check drops.
    const int target = MaxValue_ - ImgMgr::MaxLv();
    if (target >= 0 && target < MaxValue_) lv_list->ScrollToView(target);
}

void LevelWnd::Render(int index, toolkit::GObject* item) {
    auto* com = item ? item->asCom() : nullptr;
    if (!com) return;
    const Cell cell = CellFor(MaxValue_ - index);
    const Look look = LookFor(cell.level, ImgMgr::MaxLv());
    item->SetText(std::to_string(cell.level));
    SetPage(com, "dir", cell.dir);
    SetPage(com, "lv", look.lv);
    SetPage(com, "lvType", look.lvType);
    auto* btn = com->GetChild("lvBtn");
    if (!btn) btn = item;
    btn->SetTouchable(look.touchable);
    const int level = cell.level;
    // Set, where OnCreate uses Add: an item can be rendered again, and it must start just the
    // level it shows now.
    btn->onClick.Set([this, level] { LvOnClick(level); });
}

void LevelWnd::LvOnClick(int level) {
    if (level < 1 || level > ImgMgr::MaxLv()) {
        engine::Log::Warn("LevelWnd: level " + std::to_string(level) + " is locked");
        return;
    }
    Play(level, "关卡模式");
}

void LevelWnd::LvOnMaxClick() {
    // Not a button of the package, so the click sound is played here.
    SoundManager::PlayClip("通用按钮");
    Play(ImgMgr::MaxLv(), "关卡模式直接进入最大关卡");
}

// Does nothing once the window is hidden, so a second tap cannot start the level again. Without a
// host the window stays open and no analytics event is sent.
void LevelWnd::Play(int level, const char* event) {
    if (!Visible()) return;
    ImgMgr::SetCurLv(level);
    // Through the host, which builds the link game's controller when Play was not pressed yet.
    if (LLLookViewHost* host = LLLookViewHost::inst()) {
        host->Start(0);
    } else {
        engine::Log::Error("LevelWnd: no link game to start");
        return;
    }
    Msg::AnalyticsLog("lv", event);
    Hide();
}

}  // namespace pebblix
