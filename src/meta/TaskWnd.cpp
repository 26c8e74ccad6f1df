/*
 * Shows the tasks of the chosen tab and pays out their rewards. Show and the tab buttons lead to
 * Rebuild, which has TaskMgr fill listed_; RenderItem then draws each entry and stores its state
 * in the item's "status" controller. RefreshCount and ClaimAll read that state back from the
 * items, so they depend on rendering having happened. A claim runs from BeginClaim through the
 * coin flight to PayClaim and ends in another Rebuild. Callbacks that may outlast the window check
 * its Life token first.
 */
#include "meta/TaskWnd.h"

#include <algorithm>
#include <string>

#include "core/AppParam.h"
#include "data/LgeLib.h"
#include "data/LgeTable.h"
#include "data/Localization.h"
#include "data/MutilLge.h"
#include "data/MyData.h"
#include "data/SoundManager.h"
#include "engine/log.h"
#include "platform/SDKUtils.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {

constexpr const char* kButtonSound = "通用按钮";

// A null item, a plain object without children or a missing name gives null, so one check at the
// call site covers a layout that lacks the part.
toolkit::GObject* Child(toolkit::GObject* item, const char* name) {
    return item && item->asCom() ? item->asCom()->GetChild(name) : nullptr;
}

// The -1 for a missing controller matches no status page, so such an item is not counted as
// claimable.
int Page(toolkit::GObject* item, const char* controller) {
    toolkit::Controller* c = item && item->asCom() ? item->asCom()->GetController(controller) : nullptr;
    return c ? c->selectedIndex() : -1;
}

void SetPage(toolkit::GObject* item, const char* controller, int page) {
    toolkit::Controller* c = item && item->asCom() ? item->asCom()->GetController(controller) : nullptr;
    // A page outside the controller's range leaves the current page as it was.
    if (c && page >= 0 && page < c->pageCount()) c->SetSelectedIndex(page);
}

// The translation of a Chinese text key; the key itself (and an error line) when there is none.
std::string Translate(const std::string& china) {
    if (const std::string* t = LanguageTextForChina(china)) return *t;
    engine::Log::Error("TaskWnd: no text for " + china);
    return china;
}

}  // namespace

TaskWnd::~TaskWnd() = default;

void TaskWnd::OnCreate() {
    auto* w = Wnd();
    tab_ = w->GetController("tab");
    if (auto* o = w->GetChildByPath("dipanel.list")) list_ = o->asList();
    if (list_) list_->SetItemRenderer([this](int i, toolkit::GObject* item) { RenderItem(i, item); });
    allnum_ = w->GetChildByPath("dipanel.allnum");
    claimAllBtn_ = w->GetChildByPath("dipanel.claimAllBtn");
    if (claimAllBtn_)
        claimAllBtn_->onClick.Add([this] {
            SoundManager::PlayClip(kButtonSound);
            ClaimAll();
        });
    // The handler does not choose a page itself: Rebuild reads whatever page the "tab" controller
    // holds at that moment.
    for (const char* name : {"dipanel.tab0", "dipanel.tab1", "dipanel.tab2"})
        if (auto* o = w->GetChildByPath(name))
            o->onClick.Add([this] {
                SoundManager::PlayClip(kButtonSound);
                Rebuild();
            });
    if (tab_) tab_->SetSelectedIndex(kDailyPage);
    InitCoin();
    chengjiu_.ChengjiuInit(this);
    ChangeLge();
    SetIcon();
}

void TaskWnd::ChangeLge() {
    auto* w = Wnd();
    if (!w) return;
    if (auto* o = w->GetChildByPath("dipanel.title")) o->SetText(std::string(LgeLib::Task.Current()));
    if (auto* o = w->GetChildByPath("dipanel.tab0")) o->SetText(MutilLge::GetValue("LABEL_TROPHIES"));
    if (auto* o = w->GetChildByPath("dipanel.tab1")) o->SetText(MutilLge::GetValue("LABEL_DAILY"));
    if (auto* o = w->GetChildByPath("dipanel.tab2")) o->SetText(MutilLge::GetValue("LABEL_ACHIEVEMENTS"));
    if (claimAllBtn_) claimAllBtn_->SetText(MutilLge::GetValue("LABEL_CLAIM_ALL"));
    // Titles and button texts are set in RenderItem, so the lists must be drawn again to pick up
    // the new language.
    if (list_) list_->RefreshVirtualList();
    if (chengjiu_.List()) chengjiu_.List()->RefreshVirtualList();
}

int TaskWnd::page() const {
    return tab_ ? tab_->selectedIndex() : kDailyPage;
}

void TaskWnd::Show() {
    UIBaseWindow::Show();
    UpdateCoin(MyData::CoinNum());
    // The achievements are read once per opening.
    chengjiu_.InitUnit();
    Rebuild();
}

// The tab is set before Show because Show ends in Rebuild, which fills the list for the selected
// page. An out-of-range number keeps the tab and still shows the window.
void TaskWnd::ShowPage(int num) {
    if (tab_ && num >= 0 && num < tab_->pageCount()) tab_->SetSelectedIndex(num);
    Show();
}

void TaskWnd::close(toolkit::EventContext* ev) {
    TaskMgr::CheckRed();
    UIBaseWindow::close(ev);
}

void TaskWnd::RefreshTabs() {
    for (int i = 0; i < 3; ++i) {
        const std::string name = "dipanel.tab" + std::to_string(i);
        if (auto* o = Wnd() ? Wnd()->GetChildByPath(name) : nullptr)
            if (auto* on = Child(o, "on")) on->SetVisible(page() == i);
    }
}

void TaskWnd::Rebuild() {
    RefreshTabs();
    if (page() == kTrophyPage) {
        // This page is drawn by chengjiu_ from its own list, so listed_ is emptied here and the
        // counter reads "0/0".
        listed_.clear();
        if (list_) list_->SetNumItems(0);
        if (chengjiu_.List()) chengjiu_.List()->RefreshVirtualList();
    } else {
        TaskMgr::GetDatas(page(), listed_);
        if (list_) {
            // The count must follow listed_, since the renderer uses the item number as an index
            // into it.
            list_->SetNumItems(static_cast<int>(listed_.size()));
            list_->RefreshVirtualList();
        }
    }
    RefreshCount();
}

// Counts items on status page 1, the claimable one, among the children the list holds now, while
// the total is the size of listed_. With three listed tasks on pages 1, 0 and 2 the text is "1/3".
// Call it after the items have been rendered, or it reads old pages.
void TaskWnd::RefreshCount() {
    int done = 0;
    if (list_)
        for (int i = 0; i < list_->numChildren(); ++i)
            if (Page(list_->GetChildAt(i), "status") == 1) ++done;
    if (allnum_) allnum_->SetText(std::to_string(done) + "/" + std::to_string(listed_.size()));
    // Nothing to claim: the button says so instead of doing nothing.
    if (claimAllBtn_) claimAllBtn_->SetEnabled(done > 0);
}

toolkit::GObject* TaskWnd::ItemOf(int id) const {
    if (!list_) return nullptr;
    for (int i = 0; i < list_->numChildren(); ++i) {
        toolkit::GObject* item = list_->GetChildAt(i);
        // A child's position in the list need not be its task's position in listed_, so the list
        // converts it. The range check covers a child that stands for no listed entry.
        const int index = list_->ChildIndexToItemIndex(i);
        if (index >= 0 && index < static_cast<int>(listed_.size()) && listed_[index]->ID_ == id) return item;
    }
    return nullptr;
}

void TaskWnd::RenderItem(int i, toolkit::GObject* item) {
    if (i < 0 || i >= static_cast<int>(listed_.size()) || !item) return;
    const TaskData* data = listed_[i];
    const TaskStatus* s = TaskMgr::GetStatus(data->ID_);
    // A task without a status entry counts as unclaimed with progress 0.
    const int progress = s ? s->Params() : 0;
    const bool claimed = s && s->Claimed();
    // Item objects are reused for other tasks, so transparency or scaling left from earlier use is
    // cleared before drawing.
    item->SetAlpha(1);
    item->SetScale(1, 1);
    if (auto* o = Child(item, "title")) o->SetText(Translate(data->Name_));
    if (auto* o = Child(item, "desc")) o->SetText(FormatText(Translate(data->Desc_), data->IntParams));
    if (auto* o = Child(item, "icon"))
        o->SetIcon("ui://Game/task_" + std::to_string(static_cast<int>(data->bType)));
    SetPage(item, "HideCoin", data->Reward <= 0 ? 1 : 0);
    if (auto* o = Child(item, "coinLab")) o->SetText("x" + std::to_string(data->Reward));
    if (auto* o = Child(item, "StartBtn")) {
        o->SetText(std::string(LgeLib::PlayNow.Current()));
        const TaskType type = data->bType;
        // Set replaces the former handler. Rendering runs many times on one item, and Add would
        // pile up handlers, so one tap would act for earlier tasks too.
        o->onClick.Set([this, type] {
            SoundManager::PlayClip(kButtonSound);
            OnStart(type);
        });
    }
    if (auto* o = Child(item, "ClaimBtn")) {
        o->SetText(std::string(LgeLib::Claim.Current()));
        o->onClick.Set([this, data, item] {
            SoundManager::PlayClip(kButtonSound);
            OnClaim(data, item);
        });
    }
    if (auto* bar = Child(item, "bar") ? Child(item, "bar")->asProgress() : nullptr) {
        bar->SetMax(data->IntParams);
        // A counter past its goal reads as done ("5/5"), not as "12/5".
        bar->SetValue(std::min(progress, data->IntParams));
    }
    // Claimed wins over progress. With a goal of 5, progress 3 gives page 0, progress 5 gives page
    // 1, and a claimed task gives page 2 whatever its counter says.
    SetPage(item, "status", claimed ? 2 : (progress >= data->IntParams ? 1 : 0));
}

// Every type closes the task window at the end; types without a case of their own do nothing else.
void TaskWnd::OnStart(TaskType type) {
    switch (type) {
        case TaskType::LOOK_ADS_EVE_DAY:
        case TaskType::CLAIM_COIN_EVE_DAY:
        case TaskType::LOOK_ADS:
            UIUtils::ShowShop();
            break;
        case TaskType::SHARE_GAME_EVE_DAY:
            Share();
            break;
        default:
            break;
    }
    close(nullptr);
}

void TaskWnd::Share() {
    if (ISDKUtils* sdk = ISDKUtils::Get())
        sdk->Clipboard(std::string(LgeLib::Share.Current()), std::string(LgeLib::shareContent.Current()));
    else
        engine::Log::Warn("TaskWnd: no native bridge to share with");
}

void TaskWnd::OnClaim(const TaskData* data, toolkit::GObject* item) {
    Claiming(data, item);
}

// Aims at the middle of the coin button's icon, or of the button itself when it has no icon.
// Without a button a fixed point from AppParam serves, so the flight still has an end.
engine::Vec2 TaskWnd::CoinTarget() const {
    const toolkit::GObject* o = CoinBtn_ ? Child(CoinBtn_, "icon") : nullptr;
    if (!o) o = CoinBtn_;
    if (!o) return AppParam::offxy;
    return o->TransformPoint({o->width() / 2, o->height() / 2}, nullptr);
}

// Starts a claim and pays it when the coins land. BeginClaim is the gate: if it refuses, nothing
// is shown or paid. Once it accepts, each path below reaches PayClaim, at once when there is no
// window or item to fly from.
void TaskWnd::Claiming(const TaskData* data, toolkit::GObject* item) {
    if (!data || !TaskMgr::BeginClaim(data->ID_)) return;
    const int id = data->ID_;
    if (!Wnd() || !item) {
        TaskMgr::PayClaim(id);
        return;
    }
    const toolkit::GObject* icon = Child(item, "icon");
    if (!icon) icon = item;
    // The start point is worked out now, while the item still shows this task.
    const engine::Vec2 from = icon->TransformPoint({icon->width() / 2, icon->height() / 2}, nullptr);
    LifeToken alive = Life();
    UIUtils::ShowCoin(
        [id, item, alive] {
            // Payment comes before the check on the window, so closing it during the flight does
            // not cost the player the reward.
            TaskMgr::PayClaim(id);
            if (alive.expired() || !Exist()) return;
            TaskWnd* w = Instance();
            // The list may have handed the item to another task meanwhile.
            toolkit::GObject* still = w->ItemOf(id);
            toolkit::Transition* hidden =
                still == item && item->asCom() ? item->asCom()->GetTransition("Hidden") : nullptr;
            // With no matching item or no "Hidden" transition there is nothing to animate, so the
            // list is rebuilt directly.
            if (!hidden) {
                w->Rebuild();
                return;
            }
            // Rebuilding waits for the transition to end, as redrawing the item earlier would
            // reset its alpha and scale midway. The window can close during this wait too, hence
            // the second check.
            hidden->Play([alive] {
                if (!alive.expired() && Exist()) Instance()->Rebuild();
            });
        },
        from, CoinTarget(), Wnd());
}

// Looks at the first four children at most and claims those on status page 1. Tasks further down
// wait for another press.
void TaskWnd::ClaimAll() {
    if (!list_) return;
    const int n = std::min(list_->numChildren(), kClaimAllMax);
    struct Pick {
        const TaskData* data;
        toolkit::GObject* item;
        int k;
    };
    // The picks are gathered before any claim starts, because a finished claim leads to Rebuild,
    // which refills listed_ and would shift the indices.
    std::vector<Pick> picks;
    for (int k = 0; k < n; ++k) {
        toolkit::GObject* item = list_->GetChildAt(k);
        const int index = list_->ChildIndexToItemIndex(k);
        if (Page(item, "status") != 1 || index < 0 || index >= static_cast<int>(listed_.size())) continue;
        picks.push_back({listed_[index], item, k});
    }
    if (picks.empty()) return;
    auto lock = UIUtils::LockTouch();
    // The empty callback exists to hold a copy of the lock, which lives at least until the delay
    // has run. Two picks give a delay of 0.1 seconds.
    toolkit::GTween::DelayedCall(kClaimAllStep * static_cast<float>(picks.size())).OnComplete([lock] {});
    LifeToken alive = Life();
    for (const Pick& p : picks) {
        const int id = p.data->ID_;
        toolkit::GObject* item = p.item;
        // Carries the task id and looks the task up again when it runs. If the window has gone by
        // then, TaskMgr claims directly and no coins fly.
        auto claim = [id, item, alive] {
            if (alive.expired() || !Exist()) {
                TaskMgr::Claim(id);
                return;
            }
            Instance()->Claiming(TaskMgr::Find(id), item);
        };
        // The delay follows the child's position, not its place among the picks: child 0 starts at
        // once, child 3 after 0.15 seconds.
        if (p.k == 0)
            claim();
        else
            toolkit::GTween::DelayedCall(kClaimAllStep * static_cast<float>(p.k)).OnComplete(claim);
    }
}

}  // namespace pebblix
