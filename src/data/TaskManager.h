#pragma once
#include <string>
#include <vector>

#include "data/TableBaseManager.h"

namespace pebblix {

// A row of the "Task" table: one task definition (the columns of the task system's TaskData).
class Task : public TableBase {
  public:
    int ID = 0;
    std::string Name;  // title as Chinese text, also its key in the "Language" table
    std::string Desc;  // description, a "Language" key whose text takes the goal as {0}
    int bType = 0;     // the counter followed (a TaskType value)
    int StarNum = 0;
    int IsDaily = 0;    // 1 daily; otherwise long-term. Also the task window's tab
    int Reward = 0;     // coins
    int IntParams = 0;  // the goal
    std::string StrParams;
    int UICoexist = 0;
    int lv = 0;               // achievement tier shown when the goal is reached
    std::string achievement;  // empty, or the achievement this task is a tier of

    int Key() const override { return ID; }
    static const TableColumns<Task>& Columns();
};

class TaskManager : public TableManager<Task> {
  public:
    static TaskManager& instance();

    bool Open() const override { return true; }
    std::string GetTableName() const override { return "Task"; }

    static std::vector<Task>* GetDatas() { return instance().GetData_(); }
    static Task* GetSingleData(int key) { return instance().GetSingleData_(key); }
};

}  // namespace pebblix
