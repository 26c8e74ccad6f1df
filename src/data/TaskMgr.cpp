/*
 * Turns player actions into progress on the table's tasks, decides which can be claimed, and pays
 * and saves them. Complete finds the tasks of a type, AddParams changes their counters and
 * RedStatus tests them against the goal. Changes to a TaskStatus only raise a dirty flag on the
 * current manager; Tick, a pause, a loss of focus or the destructor later writes the progress to
 * the prefs cache. Claims run in order, BeginClaim then PayClaim, with paying_ holding the ids in
 * between.
 */
#include "data/TaskMgr.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

#include <nlohmann/json.hpp>

#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/Serialization.h"
#include "data/TaskManager.h"
#include "engine/app.h"
#include "engine/log.h"

namespace pebblix {

namespace {

// The enum's numbers have gaps, so a range check would not do. A type left out of this list is
// unknown to IsTaskType, and LoadDefinitions then drops its tasks.
constexpr TaskType kAllTypes[] = {
    TaskType::None,
    TaskType::LOOK_ADS_EVE_DAY,
    TaskType::SHARE_GAME_EVE_DAY,
    TaskType::COMPLETE_LV_EVE_DAY,
    TaskType::USE_TOOLS_EVE_DAY,
    TaskType::CLAIM_COIN_EVE_DAY,
    TaskType::COMPLETE_LV_I,
    TaskType::COMPLETE_LV_SUPER,
    TaskType::ONLINE_TIME,
    TaskType::LOCK_THEME,
    TaskType::USE_COIN,
    TaskType::USE_TIP,
    TaskType::USE_BOM,
    TaskType::USE_REFASH,
    TaskType::USE_PASS,
    TaskType::LOOK_ADS,
    TaskType::COMPLETE_LV,
    TaskType::CLEAR_BOM,
    TaskType::CONTINUE,
    TaskType::COMPLETE_EVEDAY,
};

int ReadInt(const nlohmann::json& j, const char* name, int def) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number()) return def;
    const double v = it->get<double>();
    if (!std::isfinite(v)) return def;
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. A stored 3.7 becomes 3 and 1e12 becomes 2147483647.
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

bool ReadBool(const nlohmann::json& j, const char* name, bool def) {
    auto it = j.find(name);
    if (it == j.end()) return def;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    return def;
}

int LocalDate() {
    const double ms =
        engine::App::HasCurrent() ? engine::App::Current().clock().NowUnixMs() : engine::Clock().NowUnixMs();
    const std::time_t t = static_cast<std::time_t>(std::floor(ms / 1000.0));
    // Main thread only, so the shared buffer of localtime is safe here.
    const std::tm* local = std::localtime(&t);
    if (!local) return 19700101;
    // tm_year counts from 1900 and tm_mon from 0: 130, 2 and 7 give 20300307. Dates in this form
    // compare as plain ints, and % 100 yields the day.
    return (local->tm_year + 1900) * 10000 + (local->tm_mon + 1) * 100 + local->tm_mday;
}

}  // namespace

bool IsTaskType(int v) {
    return std::any_of(std::begin(kAllTypes), std::end(kAllTypes),
                       [v](TaskType t) { return static_cast<int>(t) == v; });
}

// ---- TaskStatus

void TaskStatus::SetParams(int v) {
    Parms_ = v;
    TaskMgr::MarkDirty();
    // Zero progress leaves the old stamp, so only real progress ties a record to a day. The date
    // comes from TaskMgr::Date, the same source ResetDaily compares with.
    if (v != 0) {
        const int date = TaskMgr::Date();
        Time_ = date % 100;
        Date_ = date;
    }
}

void TaskStatus::SetClaimed(bool v) {
    Claimed_ = v;
    TaskMgr::MarkDirty();
}

// Time_ and Date_ stay as they were, so a daily record reset on a new day still counts as stale
// until SetParams stores a non-zero value.
void TaskStatus::Reset() {
    Claimed_ = false;
    Parms_ = 0;
    Sum_ = 0;
    TaskMgr::MarkDirty();
}

// Adds no coins: it marks the claim and hands the reward back. The coins are added in PayClaim.
int TaskStatus::CompleteClaimed(int reward, TaskType /*type*/) {
    SetClaimed(true);
    return reward;
}

void to_json(nlohmann::json& j, const TaskStatus& s) {
    j = nlohmann::json{{"_ID", s.ID_},           {"_Parms", s.Parms_}, {"_Sum", s.Sum_},
                       {"_Claimed", s.Claimed_}, {"_Time", s.Time_},   {"_Date", s.Date_}};
}

void from_json(const nlohmann::json& j, TaskStatus& s) {
    // Starts from defaults and fills the fields directly; going through SetParams would mark the
    // manager dirty and stamp today's date on old progress.
    s = TaskStatus{};
    if (!j.is_object()) return;
    s.ID_ = ReadInt(j, "_ID", 0);
    s.Parms_ = ReadInt(j, "_Parms", 0);
    s.Sum_ = ReadInt(j, "_Sum", 0);
    s.Claimed_ = ReadBool(j, "_Claimed", false);
    s.Time_ = std::clamp(ReadInt(j, "_Time", 0), 0, 31);
    s.Date_ = std::max(ReadInt(j, "_Date", 0), 0);
}

// ---- TaskMgr

TaskMgr::TaskMgr(std::vector<TaskData> defs, bool fromTable) : Data_(std::move(defs)) {
    if (Data_.empty() && fromTable) LoadDefinitions(Data_);
    // Load replaces Status_, so the online-time reset has to come after it or the saved minutes
    // would return.
    Load();
    LoginResetOnlineTime();
}

TaskMgr::~TaskMgr() {
    // Quitting: the cache, which goes after every other component of "main", still takes this.
    if (IsCurrent() && IsSave_) Write();
}

void TaskMgr::LoadDefinitions(std::vector<TaskData>& out) {
    std::vector<Task>* rows = TaskManager::GetDatas();
    if (!rows) {
        engine::Log::Error("TaskMgr: no \"Task\" table; there are no tasks");
        return;
    }
    std::set<int> ids;
    for (const Task& r : *rows) {
        const std::string where = "TaskMgr: task " + std::to_string(r.ID);
        // IsTaskType accepts None, so 0 needs its own test: 6 fails the first check, 0 only the
        // second.
        if (!IsTaskType(r.bType) || r.bType == 0) {
            engine::Log::Error(where + " has an unknown type " + std::to_string(r.bType) + "; left out");
            continue;
        }
        // A goal of 0 would already be met by a fresh record and could be claimed at once.
        if (r.IntParams <= 0) {
            engine::Log::Error(where + " has no goal; left out");
            continue;
        }
        // Ids are recorded only after the other checks, so a rejected row does not block a later
        // valid one with the same id.
        if (!ids.insert(r.ID).second) {
            engine::Log::Error(where + " is given twice; the second is left out");
            continue;
        }
        TaskData d;
        d.ID_ = r.ID;
        d.Name_ = r.Name;
        d.Desc_ = r.Desc;
        d.bType = static_cast<TaskType>(r.bType);
        d.StarNum = r.StarNum;
        d.IsDaily = r.IsDaily;
        d.Reward = r.Reward;
        d.IntParams = r.IntParams;
        d.StrParams = r.StrParams;
        d.UICoexist_ = r.UICoexist;
        d.lv = r.lv;
        d.achievement = r.achievement;
        out.push_back(std::move(d));
    }
}

void TaskMgr::Load() {
    Status_.clear();
    const std::string text = PrefsCacheMgr::GetString(kKey);
    if (text.empty()) return;
    if (auto parsed = Serialization<int, TaskStatus>::FromJson(text, kKey))
        Status_ = std::move(parsed->target);
    else
        engine::Log::Error("TaskMgr: the saved progress is unreadable; tasks start again");
}

std::string TaskMgr::ToJson() const {
    nlohmann::json j = Serialization<int, TaskStatus>(Status_);
    // A claim whose coins have not landed yet is saved as open: a kill now must not lose the reward.
    if (!paying_.empty()) {
        // Keys and values are parallel arrays: the record for keys[i] is values[i].
        const nlohmann::json& keys = j["keys"];
        for (size_t i = 0; i < keys.size(); ++i)
            if (paying_.contains(keys[i].get<int>())) j["values"][i]["_Claimed"] = false;
    }
    return serialization_detail::Dump(j);
}

void TaskMgr::Write() {
    IsSave_ = false;
    SaveTime_ = kSaveDelay;
    PrefsCacheMgr::SetString(kKey, ToJson());
}

void TaskMgr::Update() {
    if (engine::App::HasCurrent()) Tick(engine::App::Current().time().unscaledDeltaTime());
}

void TaskMgr::Tick(double seconds) {
    // The static operations act on the current manager; one that is not current stays idle.
    if (!IsCurrent()) return;
    // Once checkIn_ has run out this block is not entered again, so Tick starts CheckRed a single
    // time.
    if (checkIn_ > 0) {
        checkIn_ -= static_cast<float>(seconds);
        if (checkIn_ <= 0) CheckRed();
    }
    // The countdown runs only while something is unsaved, and further changes do not restart it,
    // so steady play cannot put the save off forever.
    if (IsSave_) {
        SaveTime_ -= static_cast<float>(seconds);
        if (SaveTime_ < 0) Write();
    }
}

void TaskMgr::OnApplicationPause(bool paused) {
    if (!paused || !IsSave_ || !IsCurrent()) return;
    Write();
    // Write only hands the text to the cache; the flush pushes it on now, as the app may not
    // resume.
    if (auto* cache = PrefsCacheMgr::inst()) cache->Flush();
}

void TaskMgr::OnApplicationFocus(bool focused) {
    if (focused || !IsSave_ || !IsCurrent()) return;
    Write();
    if (auto* cache = PrefsCacheMgr::inst()) cache->Flush();
}

int TaskMgr::Date() {
    TaskMgr* m = Get();
    if (m && m->today) return m->today();
    return LocalDate();
}

int TaskMgr::DayOfMonth() {
    return Date() % 100;
}

void TaskMgr::MarkDirty() {
    if (TaskMgr* m = Get()) m->IsSave_ = true;
}

bool TaskMgr::IsRed() {
    TaskMgr* m = Get();
    return m && m->IsRed_;
}

int TaskMgr::RedNum() {
    TaskMgr* m = Get();
    return m ? m->RedNum_ : 0;
}

bool TaskMgr::IsSave() {
    TaskMgr* m = Get();
    return m && m->IsSave_;
}

TaskStatus* TaskMgr::GetStatus(int id) {
    TaskMgr* m = Get();
    // Indexing creates a missing record. Map nodes do not move, so the pointer survives later
    // insertions.
    return m ? &m->Status_[id] : nullptr;
}

const TaskData* TaskMgr::Find(int id) {
    TaskMgr* m = Get();
    if (!m) return nullptr;
    for (const TaskData& d : m->Data_)
        if (d.ID_ == id) return &d;
    return nullptr;
}

float TaskMgr::Ratio(const TaskData& data) {
    const TaskStatus* s = GetStatus(data.ID_);
    if (!s || data.IntParams == 0) return 0;
    // May exceed 1: 15 of 10 gives 1.5, which sorts ahead of a task just completed.
    return static_cast<float>(s->Params()) / static_cast<float>(data.IntParams);
}

void TaskMgr::Complete(TaskType t, int v, bool change) {
    TaskMgr* m = Get();
    if (!m) return;
    // Reaches all tasks of the type, claimed ones and higher tiers included. RedStatus may call
    // back into Complete and add records meanwhile; map references stay valid through that.
    for (const TaskData& data : m->Data_)
        if (data.bType == t) AddParams(data, m->Status_[data.ID_], v, change);
}

// With progress 3 and index 2, the result is 5, or 2 when change is set.
void TaskMgr::AddParams(const TaskData& data, TaskStatus& status, int index, bool change) {
    // Saturates: a counter that wrapped would turn a finished task into a fresh one.
    const int64_t next = change ? index : static_cast<int64_t>(status.Params()) + index;
    status.SetParams(static_cast<int>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
    RedStatus(status, data, true);
}

bool TaskMgr::RedStatus(TaskStatus& status, const TaskData& data, bool CompleteTask) {
    if (status.Claimed() || status.Params() < data.IntParams) return false;
    TaskMgr* m = Get();
    if (m) m->IsRed_ = true;
    // The result says whether the task can be claimed, but the callback and the extra count need
    // an exact hit: with a goal of 5, a count of 6 returns here.
    if (status.Params() != data.IntParams) return true;
    if (m && m->onGoalReached) m->onGoalReached(data.lv, data.bType);
    // May recurse: a lone COMPLETE_EVEDAY task going from 2 to its goal of 3 counts itself to 4,
    // and the exact-hit test then ends the chain.
    if (CompleteTask) Complete(TaskType::COMPLETE_EVEDAY, 1, false);
    return true;
}

void TaskMgr::CompleteLv(int v) {
    // The value replaces the counters, so calling twice with 12 leaves 12, not 24.
    for (TaskType t : {TaskType::COMPLETE_LV, TaskType::COMPLETE_LV_I, TaskType::COMPLETE_LV_SUPER,
                       TaskType::COMPLETE_LV_EVE_DAY})
        Complete(t, v, true);
}

void TaskMgr::CompleteLookAds() {
    Complete(TaskType::LOOK_ADS, 1, false);
    Complete(TaskType::LOOK_ADS_EVE_DAY, 1, false);
    MyData::SetLookAdsNum();
}

void TaskMgr::CompleteTool(TaskType t) {
    Complete(t, 1);
    Complete(TaskType::USE_TOOLS_EVE_DAY, 1);
}

void TaskMgr::CheckRed() {
    TaskMgr* m = Get();
    if (!m) return;
    m->IsRed_ = false;
    m->RedNum_ = 0;
    // Must precede the count, or daily tasks finished on an earlier day would light the dot.
    // RedStatus then gets false, so a rescan does not count completions again.
    ResetDaily();
    for (const TaskData& data : m->Data_)
        if (RedStatus(m->Status_[data.ID_], data, false)) ++m->RedNum_;
}

void TaskMgr::ResetDaily() {
    TaskMgr* m = Get();
    if (!m) return;
    const int date = Date();
    for (const TaskData& data : m->Data_) {
        if (data.IsDaily != 1) continue;
        TaskStatus& s = m->Status_[data.ID_];
        // Records from before the whole date was kept compare their day of the month only.
        const bool stale = s.Date_ != 0 ? s.Date_ != date : s.Time_ != date % 100;
        // A claim still being paid keeps its mark; a later check can reset it once PayClaim is
        // done.
        if (stale && !m->paying_.contains(data.ID_)) s.Reset();
    }
}

void TaskMgr::LoginResetOnlineTime() {
    TaskMgr* m = Get();
    if (!m) return;
    for (const TaskData& data : m->Data_) {
        if (data.bType != TaskType::ONLINE_TIME) continue;
        // The minutes start again every run, but a reward already taken stays taken: clearing the claim
        // too would pay the same tier again after every restart.
        TaskStatus& s = m->Status_[data.ID_];
        const bool claimed = s.Claimed();
        s.Reset();
        if (claimed) s.SetClaimed(true);
    }
}

int TaskMgr::GetDatas(int page, std::vector<const TaskData*>& list) {
    list.clear();
    TaskMgr* m = Get();
    if (!m) return 0;
    int complete = 0;
    std::set<TaskType> listed;
    for (const TaskData& data : m->Data_) {
        if (page != -1 && page != data.IsDaily) continue;
        const TaskStatus& s = m->Status_[data.ID_];
        // The first unclaimed task of a type in table order stands for it, so tiers belong in
        // ascending order. With goals 10 and 50, claiming the first brings up the second.
        if (s.Claimed() || listed.contains(data.bType)) continue;
        listed.insert(data.bType);
        list.push_back(&data);
        if (s.Params() >= data.IntParams) ++complete;
    }
    // The stable sort keeps table order among equal ratios.
    std::stable_sort(list.begin(), list.end(),
                     [](const TaskData* a, const TaskData* b) { return Ratio(*a) > Ratio(*b); });
    return complete;
}

void TaskMgr::GetAllChengjiu(int /*page*/, std::vector<const TaskData*>& list) {
    list.clear();
    TaskMgr* m = Get();
    if (!m) return;
    for (const TaskData& data : m->Data_) {
        // The bare index is deliberate in effect: it creates a missing record, so each definition
        // has one from here on.
        m->Status_[data.ID_];
        list.push_back(&data);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const TaskData* a, const TaskData* b) { return Ratio(*a) > Ratio(*b); });
}

void TaskMgr::Save() {
    if (TaskMgr* m = Get()) m->Write();
}

bool TaskMgr::BeginClaim(int id) {
    TaskMgr* m = Get();
    const TaskData* data = Find(id);
    if (!m || !data) return false;
    TaskStatus& s = m->Status_[id];
    if (s.Claimed() || s.Params() < data->IntParams) return false;
    s.CompleteClaimed(data->Reward, data->bType);
    // Until PayClaim removes the id, ToJson writes this claim as open, even if the timed save
    // falls in between.
    m->paying_.insert(id);
    return true;
}

void TaskMgr::PayClaim(int id) {
    TaskMgr* m = Get();
    const TaskData* data = Find(id);
    // erase returns 0 unless BeginClaim put the id there, so a repeated call pays nothing. It must
    // also run before Write, or the paid claim would be saved as open.
    if (!m || !data || m->paying_.erase(id) == 0) return;
    if (data->Reward > 0) MyData::AddTaskReward(data->Reward);
    // The coins and the claim reach the store in the same batch.
    m->Write();
}

bool TaskMgr::Claim(int id) {
    if (!BeginClaim(id)) return false;
    PayClaim(id);
    return true;
}

}  // namespace pebblix
