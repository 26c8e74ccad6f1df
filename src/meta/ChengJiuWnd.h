#pragma once
#include <climits>
#include <string>
#include <vector>

#include "data/TaskMgr.h"

namespace pebblix {

namespace toolkit {
class GList;
class GObject;
}  // namespace toolkit

class TaskWnd;

// One achievement row, folded from its tiers.
struct ChengjiuUnit {
    std::string Name_;
    int Light_ = 0;           // tiers reached
    int MaxValue_ = INT_MAX;  // goal of the lowest tier not reached
    int Value_ = INT_MAX;     // its progress
    TaskType Type_ = TaskType::None;
};

// The achievement page of the task window: one row per achievement, lit by the tiers reached.
class ChengJiuWnd {
  public:
    // Builds the rows from the task progress and binds "chengjiulist" of `wnd`.
    void ChengjiuInit(TaskWnd* wnd);
    void ShowList(int index, toolkit::GObject* obj);
    // Rebuilds the rows from the progress now.
    void InitUnit();

    // The row of `data`'s achievement, or null.
    ChengjiuUnit* HaveData(const TaskData& data);
    static void SetValueMax(ChengjiuUnit& unit, const TaskData& data);

    const std::vector<ChengjiuUnit>& Units() const { return CjData_; }
    toolkit::GList* List() const { return List_; }

    // `Names_`: the achievement's name of a kind (Chinese, also its text key and icon); null for
    // kinds without one.
    static const std::string* Name(TaskType kind);
    // `NamesArcadePlay_`: its game-services id (configuration), empty when none is set.
    static std::string NamesArcadePlay(TaskType kind);

  private:
    std::vector<const TaskData*> SelectData_;
    std::vector<ChengjiuUnit> CjData_;
    toolkit::GList* List_ = nullptr;
};

}  // namespace pebblix
