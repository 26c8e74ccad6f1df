/*
 * Lists tile themes and backgrounds, and on a tap either applies the entry or offers to unlock it.
 * Lock state, prices and the current choice live in ImgMgr's tables; the window itself keeps just
 * the star total, the tab and the closing callback. Refresh takes the star total and fills both
 * lists, and the render methods draw each slot from the tables. A tap on a locked slot hands
 * HandleUnlockWnd a callback that records the purchase, and it copes with this window being closed
 * by then.
 */
#include "meta/ThemeWnd.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Msg.h"
#include "core/TestSeams.h"
#include "data/LgeLib.h"
#include "data/MutilLge.h"
#include "data/MyData.h"
#include "engine/log.h"
#include "link/catalogue/ImgMgr.h"
#include "meta/HandleUnlockWnd.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"

namespace pebblix {

namespace {

toolkit::GObject* Child(toolkit::GObject* item, const char* name) {
    return item && item->asCom() ? item->asCom()->GetChild(name) : nullptr;
}

void SetPage(toolkit::GObject* item, const char* controller, int page) {
    toolkit::Controller* c = item && item->asCom() ? item->asCom()->GetController(controller) : nullptr;
    if (c && page >= 0 && page < c->pageCount()) c->SetSelectedIndex(page);
}

void SetChildText(toolkit::GObject* item, const char* name, const std::string& text) {
    if (auto* o = Child(item, name)) o->SetText(text);
}

bool ValidTheme(int i) {
    return i >= 0 && i < ImgMgr::kSetCount;
}

bool ValidBg(int i) {
    return i >= 0 && i < ImgMgr::kBgCount;
}

}  // namespace

ThemeWnd* ThemeWnd::Open(std::function<void()> cb, int index) {
    ThemeWnd* w = Instance();
    if (!w || !w->Wnd()) return w;
    w->callBack_ = std::move(cb);
    // Any index other than the two tabs, such as the default -1, leaves the selected tab alone.
    if (w->tab_ && (index == kThemeTab || index == kBgTab)) w->tab_->SetSelectedIndex(index);
    w->RefreshTabs();
    w->Show();
    return w;
}

int ThemeWnd::tab() const {
    return tab_ ? tab_->selectedIndex() : kThemeTab;
}

void ThemeWnd::OnCreate() {
    auto* w = Wnd();
    tab_ = w->GetController("tab");
    if (auto* o = w->GetChildByPath("dipanel.list")) list_ = o->asList();
    if (auto* o = w->GetChildByPath("dipanel.bglist")) bglist_ = o->asList();
    // The renderers must be set before Refresh below gives the lists their item counts, since they
    // draw the items.
    if (list_) list_->SetItemRenderer([this](int i, toolkit::GObject* item) { RenderTheme(i, item); });
    if (bglist_) bglist_->SetItemRenderer([this](int i, toolkit::GObject* item) { RenderBg(i, item); });
    for (const char* name : {"dipanel.tab0", "dipanel.tab1"})
        if (auto* o = w->GetChildByPath(name)) o->onClick.Add([this] { RefreshTabs(); });
    RefreshTabs();
    InitCoin();
    if (CoinBtn_) {
        // Stores the middle of the coin icon, or of the whole button if it has no icon. The field
        // is static, so it can be read without a window instance.
        const toolkit::GObject* o = Child(CoinBtn_, "icon");
        if (!o) o = CoinBtn_;
        CoinPos_ = o->TransformPoint({o->width() / 2, o->height() / 2}, nullptr);
    }
    Refresh();
    ImgMgr::Save();
    SetIcon();
}

void ThemeWnd::RefreshTabs() {
    // The chosen tab is lit; the other stays grey.
    for (int i : {kThemeTab, kBgTab})
        if (auto* o =
                Wnd() ? Wnd()->GetChildByPath(i == kThemeTab ? "dipanel.tab0" : "dipanel.tab1") : nullptr)
            if (auto* on = Child(o, "on")) on->SetVisible(tab() == i);
}

// The callback is moved out of the member before it runs, so a nested close finds nothing and
// cannot run it twice. It runs before the base class closes the window.
void ThemeWnd::close(toolkit::EventContext* ev) {
    if (auto cb = std::exchange(callBack_, nullptr)) cb();
    UIBaseWindow::close(ev);
}

void ThemeWnd::Refresh() {
    // A star source set in TestSeams takes the place of the player's real total. The result is
    // kept in stars_, so drawing and tapping judge a slot by the same number.
    const auto& starSum = TestSeams::Get().starSum;
    stars_ = starSum ? starSum() : MyData::GetSumStar();
    if (list_) list_->SetNumItems(ImgMgr::kSetCount);
    if (bglist_) bglist_->SetNumItems(ImgMgr::kBgCount);
    if (list_) list_->RefreshVirtualList();
    if (bglist_) bglist_->RefreshVirtualList();
}

// A slot needing 40 stars is locked at 39 and open at 40. A need of 0 is open from the start, and
// LvStatus 1 opens a slot at any star count. An index out of range counts as locked.
bool ThemeWnd::ThemeLocked(int i, int stars) {
    if (!ValidTheme(i)) return true;
    return ImgMgr::Lvs[i] != 0 && stars < ImgMgr::Lvs[i] && ImgMgr::LvStatus[i] != 1;
}

// The level must be passed, not just reached: a BgLvs_ of 10 is closed while MaxLv is 10 and open
// at 11. A level of -1 rules this way out, leaving BgStatus_ 1 as the one way to open it.
bool ThemeWnd::BgOpen(int i) {
    if (!ValidBg(i)) return false;
    return (ImgMgr::BgLvs_[i] != -1 && ImgMgr::BgLvs_[i] < ImgMgr::MaxLv()) || ImgMgr::BgStatus_[i] == 1;
}

int ThemeWnd::ThemePrice(int i) {
    // Far enough into the game the formula goes below zero; paying a negative price would add coins.
    return ValidTheme(i) ? std::max(ImgMgr::GetOpenCoin(i), 0) : 0;
}

void ThemeWnd::RenderTheme(int i, toolkit::GObject* item) {
    if (!ValidTheme(i) || !item) return;
    // Sort turns the slot number into the picture number; the tables and the click handler keep
    // using the slot.
    if (auto* icon = Child(item, "icon")) icon->SetIcon("ui://Game/t_" + std::to_string(ImgMgr::Sort[i]));
    const bool locked = ThemeLocked(i, stars_);
    SetChildText(item, "title", locked ? std::to_string(ImgMgr::Lvs[i]) : std::string());
    SetPage(item, "status", locked ? 0 : 1);
    SetChildText(item, "unlockDesc", locked ? std::string(LgeLib::UnlockTips.Current()) : std::string());
    // An LvClose value of 1 is what marks an open theme as in use here.
    const bool inUse = !locked && ImgMgr::LvClose[i] == 1;
    if (auto* check = Child(item, "check")) check->SetVisible(inUse);
    if (auto* b = item->asButton()) b->SetSelected(inUse);
    // Set, not Add, because the item is drawn again on each refresh and would otherwise gather
    // handlers.
    item->onClick.Set([this, i] { OnThemeClick(i); });
}

// An open theme goes straight to ImgMgr::SetOpen and the list is redrawn. A locked one opens the
// unlock window at the price worked out now; that price is copied into the callback, so the log
// shows the amount offered.
void ThemeWnd::OnThemeClick(int i) {
    if (!ValidTheme(i)) return;
    if (!ThemeLocked(i, stars_)) {
        ImgMgr::SetOpen(i);
        if (list_) list_->RefreshVirtualList();
        return;
    }
    const int price = ThemePrice(i);
    HandleUnlockWnd::Open("ui://Game/t_" + std::to_string(ImgMgr::Sort[i]), price, 0, [i, price] {
        ImgMgr::SetStatus(i);
        ImgMgr::Save();
        // The purchase is already saved at this point. The callback holds no pointer to the window
        // and asks for it again, because it may have been closed meanwhile.
        if (Exist()) Instance()->Refresh();
        Msg::AnalyticsLog("USE", "购买主题-" + std::to_string(i) + ",:" + std::to_string(price));
    });
}

void ThemeWnd::RenderBg(int i, toolkit::GObject* item) {
    if (!ValidBg(i) || !item) return;
    if (auto* icon = Child(item, "icon"))
        icon->SetIcon("ui://Game/zhuti_bg_" + std::to_string(ImgMgr::BgIndex_[i]));
    const bool open = BgOpen(i);
    const int price = ImgMgr::BgLvsCoin_[i];
    const bool selected = open && ImgMgr::SelectBg_ == i;
    SetChildText(item, "title", "");
    // Page 2 is an open background, page 1 one with the price -1, which is unlocked by an advert,
    // and page 0 one sold for coins.
    SetPage(item, "status", open ? 2 : (price == -1 ? 1 : 0));
    if (!open) {
        SetChildText(item, "unlockDesc", std::string(LgeLib::UnlockTips.Current()));
        const int lv = ImgMgr::BgLvs_[i];
        // A level of -1 means no level opens this background, so the label stays empty.
        SetChildText(item, "lvLab",
                     lv == -1 ? std::string() : std::string(LgeLib::Lv.Current()) + std::to_string(lv));
        SetChildText(item, "coinLab", std::to_string(price));
        SetChildText(item, "videoLab", MutilLge::GetValue("LABEL_VIDEO"));
    }
    if (auto* check = Child(item, "check")) check->SetVisible(selected);
    if (auto* b = item->asButton()) b->SetSelected(selected);
    item->onClick.Set([this, i] { OnBgClick(i); });
}

void ThemeWnd::SelectBg(int i) {
    ImgMgr::SetBgStatus(i);
    ImgMgr::Save();
    SetIcon();
    if (bglist_) bglist_->RefreshVirtualList();
}

void ThemeWnd::OnBgClick(int i) {
    if (!ValidBg(i)) return;
    if (BgOpen(i)) {
        SelectBg(i);
        return;
    }
    const int price = ImgMgr::BgLvsCoin_[i];
    const std::string icon = "ui://Game/zhuti_bg_" + std::to_string(ImgMgr::BgIndex_[i]);
    // Unlocking also selects the background. With the window gone the same two ImgMgr steps run
    // without the redraw, so the purchase is kept either way.
    auto paid = [i, price] {
        if (Exist())
            Instance()->SelectBg(i);
        else {
            ImgMgr::SetBgStatus(i);
            ImgMgr::Save();
        }
        Msg::AnalyticsLog("USE", "购买背景主题-" + std::to_string(i) + ",:" + std::to_string(price));
    };
    if (price == -1)
        HandleUnlockWnd::OpenAds(icon, price, 0, paid);
    else
        HandleUnlockWnd::Open(icon, price, 0, paid);
}

}  // namespace pebblix
