#pragma once
#include <memory>
#include <vector>

#include "data/TaskMgr.h"
#include "meta/ChengJiuWnd.h"
#include "ui/UIBase.h"

namespace pebblix {

namespace toolkit {
class Controller;
class GList;
}  // namespace toolkit

// The tasks: tab 1 the daily tasks, tab 2 the achievement tiers to claim (one per achievement, the
// next once the previous is claimed), tab 0 the achievements themselves. Claiming flies the reward
// to the coin button.
class TaskWnd final : public UIBase<TaskWnd> {
  public:
    static constexpr int kTrophyPage = 0;
    static constexpr int kDailyPage = 1;
    static constexpr int kAchievementPage = 2;
    static constexpr int kClaimAllMax = 4;         // items one "claim all" takes
    static constexpr float kClaimAllStep = 0.05f;  // seconds between them

    TaskWnd() : UIBase("TaskWnd") {}
    ~TaskWnd() override;

    // Shows the window and rebuilds its lists.
    void Show() override;
    // Selects tab `num` first.
    void ShowPage(int num);
    void close(toolkit::EventContext* ev) override;
    void RefashCoin(int value) override { UpdateCoin(value); }
    void ChangeLge() override;

    // The buttons of an item and of the window.
    void OnStart(TaskType type);
    // Shares the game (the share text to the clipboard), which counts the share task.
    static void Share();
    void OnClaim(const TaskData* data, toolkit::GObject* item);
    void ClaimAll();

    int page() const;
    const std::vector<const TaskData*>& Listed() const { return listed_; }
    toolkit::GList* List() const { return list_; }
    ChengJiuWnd& Chengjiu() { return chengjiu_; }
    // The item rendered for a listed task, or null.
    toolkit::GObject* ItemOf(int id) const;
    toolkit::GObject* ClaimAllBtn() const { return claimAllBtn_; }

  protected:
    void OnCreate() override;

  private:
    void Rebuild();
    void RenderItem(int i, toolkit::GObject* item);
    void Claiming(const TaskData* data, toolkit::GObject* item);
    void RefreshCount();
    void RefreshTabs();
    engine::Vec2 CoinTarget() const;

    toolkit::Controller* tab_ = nullptr;
    toolkit::GList* list_ = nullptr;
    toolkit::GObject* allnum_ = nullptr;
    toolkit::GObject* claimAllBtn_ = nullptr;
    std::vector<const TaskData*> listed_;
    ChengJiuWnd chengjiu_;
};

}  // namespace pebblix
