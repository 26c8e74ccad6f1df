/*
 * Turns the flat list of achievement tiers from TaskMgr into one row per achievement and draws the
 * rows in a list of the task window. ChengjiuInit finds the list, attaches ShowList as its
 * renderer and calls InitUnit, which folds the tiers through HaveData and SetValueMax into CjData_
 * and then sets the item count. ShowList only reads CjData_, so after a change of progress
 * InitUnit has to run again before the rows show it.
 */
#include "meta/ChengJiuWnd.h"

#include <algorithm>
#include <map>

#include "data/LgeTable.h"
#include "data/SoundManager.h"
#include "engine/log.h"
#include "meta/TaskWnd.h"
#include "platform/UserSDKMgr.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GProgressBar.h"

namespace pebblix {

namespace {

const std::map<TaskType, std::string>& Names() {
    // Built on the first call and never changed afterwards, so the pointers that Name hands out
    // stay valid.
    static const std::map<TaskType, std::string> names = {
        {TaskType::COMPLETE_LV_I, "扬帆启航"}, {TaskType::COMPLETE_LV_SUPER, "超人"},
        {TaskType::ONLINE_TIME, "时光旅行"},   {TaskType::LOCK_THEME, "图鉴大师"},
        {TaskType::USE_COIN, "大富翁"},        {TaskType::USE_TIP, "有如神助"},
        {TaskType::USE_BOM, "轰炸机"},         {TaskType::USE_REFASH, "取巧之路"},
        {TaskType::USE_PASS, "换图"},          {TaskType::LOOK_ADS, "广告之王"},
        {TaskType::COMPLETE_LV, "成长之路"},   {TaskType::CLEAR_BOM, "天生高手"},
        {TaskType::CONTINUE, "复仇者"},        {TaskType::COMPLETE_EVEDAY, "开拓者"},
    };
    return names;
}

}  // namespace

const std::string* ChengJiuWnd::Name(TaskType kind) {
    auto it = Names().find(kind);
    return it == Names().end() ? nullptr : &it->second;
}

std::string ChengJiuWnd::NamesArcadePlay(TaskType kind) {
    UserSDKMgr* sdk = UserSDKMgr::inst();
    return sdk ? sdk->AchievementId(static_cast<int>(kind)) : std::string();
}

void ChengJiuWnd::ChengjiuInit(TaskWnd* wnd) {
    toolkit::GComponent* w = wnd ? wnd->Wnd() : nullptr;
    if (auto* o = w ? w->GetChildByPath("dipanel.chengjiulist") : nullptr) List_ = o->asList();
    // Attached before InitUnit sets the item count, so the first rows already have a renderer. The
    // lambda keeps this, so the object must outlive the list's use of it.
    if (List_) List_->SetItemRenderer([this](int i, toolkit::GObject* item) { ShowList(i, item); });
    InitUnit();
}

ChengjiuUnit* ChengJiuWnd::HaveData(const TaskData& data) {
    for (ChengjiuUnit& u : CjData_)
        if (u.Name_ == data.achievement) return &u;
    return nullptr;
}

// Folds one tier into its row. The tiers may come in any order, because reached ones are counted
// and the smallest unreached goal wins: goals 10, 50 and 100 with a progress of 60 on each give
// Light_ 2, MaxValue_ 100 and Value_ 60. With no tier left to reach, both values stay at INT_MAX.
void ChengJiuWnd::SetValueMax(ChengjiuUnit& unit, const TaskData& data) {
    unit.Type_ = data.bType;
    unit.Name_ = data.achievement;
    const TaskStatus* s = TaskMgr::GetStatus(data.ID_);
    const int progress = s ? s->Params() : 0;
    if (progress >= data.IntParams) {
        ++unit.Light_;
    } else if (data.IntParams < unit.MaxValue_) {
        unit.Value_ = progress;
        unit.MaxValue_ = data.IntParams;
    }
}

void ChengJiuWnd::InitUnit() {
    TaskMgr::GetAllChengjiu(0, SelectData_);
    CjData_.clear();
    for (const TaskData* d : SelectData_) {
        if (!d || d->achievement.empty()) continue;
        ChengjiuUnit* u = HaveData(*d);
        if (!u) {
            CjData_.push_back({});
            // This pointer, like the one from HaveData, is good only until the next push_back,
            // which may move the rows.
            u = &CjData_.back();
        }
        SetValueMax(*u, *d);
    }
    if (List_) List_->SetNumItems(static_cast<int>(CjData_.size()));
}

void ChengJiuWnd::ShowList(int index, toolkit::GObject* obj) {
    if (index < 0 || index >= static_cast<int>(CjData_.size()) || !obj || !obj->asCom()) return;
    const ChengjiuUnit& u = CjData_[index];
    toolkit::GComponent* c = obj->asCom();
    obj->SetEnabled(u.Light_ > 0);
    // Page 0 stands for no tier reached, and surplus tiers stay on the last page: 5 tiers on 4
    // pages select page 3.
    if (auto* lv = c->GetController("lv")) lv->SetSelectedIndex(std::clamp(u.Light_, 0, lv->pageCount() - 1));
    obj->SetIcon("ui://Game/" + u.Name_);
    if (const std::string* title = LanguageTextForChina(u.Name_))
        obj->SetText(*title);
    else
        engine::Log::Error("ChengJiuWnd: no text for " + u.Name_);
    if (auto* bar = c->GetChild("bar") ? c->GetChild("bar")->asProgress() : nullptr) {
        bar->SetMax(u.MaxValue_);
        bar->SetValue(u.Value_);
    }
    // A finished achievement says so with its lit stars and full bar, not with its huge sentinel.
    if (auto* lab = c->GetChild("valueLab"))
        lab->SetText(u.MaxValue_ == INT_MAX ? std::string()
                                            : std::to_string(u.Value_) + "/" + std::to_string(u.MaxValue_));
    obj->onClick.Set([] {
        SoundManager::PlayClip("通用按钮");
        if (UserSDKMgr* sdk = UserSDKMgr::inst()) sdk->ShowingAchievements();
    });
}

}  // namespace pebblix
