/*
 * Shows a short banner for a text or a newly reached achievement tier and reports the tier to the
 * user SDK. Both ShowTip forms fill the same objects and controllers, found in OnCreate, then call
 * Play, whose end hides the window. Dic_ remembers the highest tier shown for each kind, which
 * keeps repeats away.
 */
#include "meta/TipWnd.h"

#include <algorithm>

#include "core/AppParam.h"
#include "data/LgeTable.h"
#include "engine/log.h"
#include "meta/ChengJiuWnd.h"
#include "meta/TaskWnd.h"
#include "platform/UserSDKMgr.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/Transition.h"

namespace pebblix {

void TipWnd::OnCreate() {
    auto* w = Wnd();
    // Above everything, coin flights included, and only the banner itself takes taps.
    w->SetSortingOrder(AppParam::CoinTopLayer + 1);
    com_ = w->GetChild("tips");
    if (auto* c = com_ ? com_->asCom() : nullptr) {
        Lv_ = c->GetController("lv");
        Model_ = c->GetController("Model");
    }
    ShowTransition_ = w->GetTransition("show");
    if (com_)
        com_->onClick.Add([] {
            if (Exist()) Instance()->Hide();
            if (TaskWnd* t = TaskWnd::Instance(); t && t->Wnd()) t->ShowPage(TaskWnd::kAchievementPage);
        });
    // Creating the window must not show an empty banner; ShowTip makes it visible.
    Hide();
}

int TipWnd::Tipped(TaskType kind) const {
    auto it = Dic_.find(static_cast<int>(kind));
    return it == Dic_.end() ? 0 : it->second;
}

void TipWnd::Play() {
    if (!ShowTransition_) return;
    // A running animation is not restarted: the new content appears in the banner already on
    // screen and goes away when that animation ends.
    if (ShowTransition_->playing()) return;
    ShowTransition_->Play([] {
        if (Exist()) Instance()->Hide();
    });
}

void TipWnd::ShowTip(const std::string& context) {
    if (!Wnd()) return;
    Show();
    if (com_) com_->SetText(context);
    if (Model_) Model_->SetSelectedIndex(kTextModel);
    if (Lv_) Lv_->SetSelectedIndex(0);
    Play();
}

void TipWnd::ShowTip(int lv, TaskType icon) {
    if (!Wnd()) return;
    if (Model_) Model_->SetSelectedIndex(kAchievementModel);
    // After tier 3 has been shown, a call with 2 or 3 stops here and 4 goes on.
    if (lv <= Tipped(icon)) return;
    Dic_[static_cast<int>(icon)] = lv;
    Show();
    const std::string* name = ChengJiuWnd::Name(icon);
    if (!name) return;
    // Keeps the level within the controller's pages: with 5 pages, tier 7 becomes 4. The limited
    // value is also the one reported.
    const int page = Lv_ ? std::clamp(lv, 0, Lv_->pageCount() - 1) : lv;
    if (Lv_) Lv_->SetSelectedIndex(page);
    if (com_) {
        if (const std::string* title = LanguageTextForChina(*name)) {
            com_->SetText(*title);
            com_->SetIcon("ui://Game/" + *name);
        } else {
            engine::Log::Error("TipWnd: no text for " + *name);
        }
    }
    Play();
    Report(icon, page);
}

void TipWnd::Report(TaskType kind, int lv) {
    UserSDKMgr* sdk = UserSDKMgr::inst();
    if (!sdk) return;
    const std::string id = ChengJiuWnd::NamesArcadePlay(kind);
    // These two kinds are sent in one go with 100; the others send the tier as a step.
    if (kind == TaskType::COMPLETE_LV_I || kind == TaskType::COMPLETE_LV_SUPER)
        sdk->SetAchievement(id, 100);
    else
        sdk->SetAchievementStep(id, lv);
}

}  // namespace pebblix
