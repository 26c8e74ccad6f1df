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
        _Lv = c->GetController("lv");
        _Model = c->GetController("Model");
    }
    _ShowTransition = w->GetTransition("show");
    if (com_)
        com_->onClick.Add([] {
            if (Exist()) Instance()->Hide();
            if (TaskWnd* t = TaskWnd::Instance(); t && t->Wnd()) t->ShowPage(TaskWnd::kAchievementPage);
        });
    Hide();
}

int TipWnd::Tipped(TaskType kind) const {
    auto it = _Dic.find(static_cast<int>(kind));
    return it == _Dic.end() ? 0 : it->second;
}

void TipWnd::Play() {
    if (!_ShowTransition) return;
    if (_ShowTransition->playing()) return;
    _ShowTransition->Play([] {
        if (Exist()) Instance()->Hide();
    });
}

void TipWnd::ShowTip(const std::string& context) {
    if (!Wnd()) return;
    Show();
    if (com_) com_->SetText(context);
    if (_Model) _Model->SetSelectedIndex(kTextModel);
    if (_Lv) _Lv->SetSelectedIndex(0);
    Play();
}

void TipWnd::ShowTip(int lv, TaskType icon) {
    if (!Wnd()) return;
    if (_Model) _Model->SetSelectedIndex(kAchievementModel);
    if (lv <= Tipped(icon)) return;
    _Dic[static_cast<int>(icon)] = lv;
    Show();
    const std::string* name = ChengJiuWnd::Name(icon);
    if (!name) return;
    const int page = _Lv ? std::clamp(lv, 0, _Lv->pageCount() - 1) : lv;
    if (_Lv) _Lv->SetSelectedIndex(page);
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
    if (kind == TaskType::COMPLETE_LV_I || kind == TaskType::COMPLETE_LV_SUPER)
        sdk->SetAchievement(id, 100);
    else
        sdk->SetAchievementStep(id, lv);
}

}  // namespace pebblix
