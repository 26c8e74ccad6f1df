#pragma once
#include <memory>

#include "ui/UIBase.h"

namespace pebblix {

namespace Vex::Time {
class TimeEvent;
}
namespace toolkit {
class GList;
}

// The level list: a winding path of level buttons, the highest level at the top. Levels up to the
// highest reached can be played again; the ones above are locked.
class LevelWnd final : public UIBase<LevelWnd> {
  public:
    static constexpr int kExtraLevels = 100;  // shown above the highest level once it passes the records

    // What entry number n (1 = the bottom) shows: the level and the path's direction ("dir").
    struct Cell {
        int level = 0;
        int dir = 0;
    };
    static Cell CellFor(int n);
    // The button of one level: "lv" (0 current, 1-3 best stars, 4 locked), "lvType" (2 current,
    // 1 played, 0 locked) and whether it takes taps.
    struct Look {
        int lv = 4;
        int lvType = 0;
        bool touchable = false;
    };
    static Look LookFor(int level, int maxLv);
    // Entries of the list for a highest level and a number of level records, in whole runs of ten.
    static int EntryCount(int maxLv, int records);

    LevelWnd() : UIBase("LevelWnd") {}
    ~LevelWnd() override;
    void Show() override;
    // Back is the back button: to the main window.
    bool OnBack() override;
    void LvOnClick(int index);
    void LvOnMaxClick();
    int MaxValue() const { return MaxValue_; }

  protected:
    void OnCreate() override;

  private:
    void Render(int index, toolkit::GObject* item);
    void Play(int level, const char* event);
    void RefreshRed();

    toolkit::GList* lv_list = nullptr;
    toolkit::GObject* taskBtn = nullptr;
    int MaxValue_ = 0;
    std::shared_ptr<Vex::Time::TimeEvent> red_;
};

}  // namespace pebblix
