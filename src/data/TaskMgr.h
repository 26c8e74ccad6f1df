#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/current.h"
#include "engine/scene.h"

namespace pebblix {

// The counter a task follows. Stored as its number.
enum class TaskType : int32_t {
    None = 0,
    LOOK_ADS_EVE_DAY = 1,
    SHARE_GAME_EVE_DAY = 2,
    COMPLETE_LV_EVE_DAY = 3,
    USE_TOOLS_EVE_DAY = 4,
    CLAIM_COIN_EVE_DAY = 5,
    COMPLETE_LV_I = 10,
    COMPLETE_LV_SUPER = 11,
    ONLINE_TIME = 12,
    LOCK_THEME = 20,
    USE_COIN = 28,
    USE_TIP = 36,
    USE_BOM = 44,
    USE_REFASH = 52,
    USE_PASS = 58,
    LOOK_ADS = 68,
    COMPLETE_LV = 77,
    CLEAR_BOM = 86,
    CONTINUE = 94,
    COMPLETE_EVEDAY = 101,
};
// Whether `v` is one of the values above (None included).
bool IsTaskType(int v);

// One task definition: a row of the "Task" table.
struct TaskData {
    int ID_ = 0;
    std::string Name_;  // Chinese title, also its key in the "Language" table
    std::string Desc_;  // Chinese description, a "Language" key whose text takes the goal as {0}
    TaskType bType = TaskType::None;
    int StarNum = 0;
    int IsDaily = 0;  // 1 daily; otherwise long-term. Also the task window's tab
    int Reward = 0;
    int IntParams = 0;  // the goal
    std::string StrParams;
    int UICoexist_ = 0;
    int lv = 0;               // the achievement tier the toast shows
    std::string achievement;  // empty, or the achievement this task is a tier of
};

// The progress of one task, as stored under "Task".
class TaskStatus {
  public:
    int ID_ = 0;  // never filled
    int Sum_ = 0;
    int Time_ = 0;  // day of the month of the last non-zero progress
    // The whole local date (yyyymmdd) of that write, so a daily task also resets a month later on
    // the same day; 0 in records saved before it existed.
    int Date_ = 0;

    int Params() const { return Parms_; }
    void SetParams(int v);
    bool Claimed() const { return Claimed_; }
    void SetClaimed(bool v);

    void Reset();
    int CompleteClaimed(int reward, TaskType type);

    friend void to_json(nlohmann::json& j, const TaskStatus& s);
    // Lenient: a field that is missing or of the wrong kind keeps its default.
    friend void from_json(const nlohmann::json& j, TaskStatus& s);

  private:
    int Parms_ = 0;
    bool Claimed_ = false;
};

// Counts what the player does against the task definitions, lights the red dot, pays claimed rewards
// and keeps the progress under "Task". A component of "main"; every layer counts through the static
// operations, which do nothing while no task manager exists.
class TaskMgr : public engine::Component, public engine::Current<TaskMgr> {
  public:
    static constexpr const char* kKey = "Task";
    static constexpr float kSaveDelay = 60;   // seconds from the first unsaved change to the save
    static constexpr float kCheckDelay = 10;  // seconds after start of the first CheckRed

    // `defs` = nothing: the "Task" table. Reads the saved progress and clears the online minutes.
    explicit TaskMgr(std::vector<TaskData> defs = {}, bool fromTable = true);
    ~TaskMgr() override;

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    // The frame's part of the deferred save and of the first CheckRed.
    void Tick(double seconds);

    static TaskMgr* inst() { return Get(); }

    // Shown when a task reaches its goal exactly: the achievement toast (registered by the app).
    std::function<void(int lv, TaskType type)> onGoalReached;
    // The local date now as yyyymmdd; the app's clock unless a test sets it.
    std::function<int()> today;

    static void Complete(TaskType t, int v = 1, bool change = false);
    static void AddParams(const TaskData& data, TaskStatus& status, int index = 1, bool change = false);
    static bool RedStatus(TaskStatus& status, const TaskData& data, bool CompleteTask = false);
    static void CompleteLv(int v);
    static void CompleteLookAds();
    static void CompleteTool(TaskType t);
    static void CheckRed();
    static void ResetDaily();
    static void LoginResetOnlineTime();
    // The tasks of a task-window tab (-1: all), at most one unclaimed per type; returns how many of
    // them are complete.
    static int GetDatas(int page, std::vector<const TaskData*>& list);
    // Every definition, best completed first.
    static void GetAllChengjiu(int page, std::vector<const TaskData*>& list);
    static void Save();

    // Null without a task manager; otherwise the record, made on first use.
    static TaskStatus* GetStatus(int id);
    static const TaskData* Find(int id);
    // Progress ÷ goal in single precision, as the lists order tasks.
    static float Ratio(const TaskData& data);

    // A claim in two steps, so a reward is never both lost and marked taken: BeginClaim marks the task
    // claimed (a second claim is refused) but saves it as unclaimed until PayClaim has added the coins
    // and saved both together. False when there is nothing to claim.
    static bool BeginClaim(int id);
    static void PayClaim(int id);
    // Both at once (no flight to wait for).
    static bool Claim(int id);

    static bool IsRed();
    static int RedNum();
    static bool IsSave();
    static void MarkDirty();

    const std::vector<TaskData>& Data() const { return Data_; }
    // "Task" as it would be saved now.
    std::string ToJson() const;

    // Today's day of the month and date, through `today` of the live manager or the app's clock.
    static int DayOfMonth();
    static int Date();

  private:
    void Load();
    void Write();
    static void LoadDefinitions(std::vector<TaskData>& out);

    std::vector<TaskData> Data_;
    std::map<int, TaskStatus> Status_;
    std::set<int> paying_;  // claimed, coins not yet added
    bool IsSave_ = false;
    bool IsRed_ = false;
    int RedNum_ = 0;
    float SaveTime_ = kSaveDelay;
    float checkIn_ = kCheckDelay;
};

}  // namespace pebblix
