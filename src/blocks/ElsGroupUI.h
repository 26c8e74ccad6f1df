#pragma once
#include <memory>
#include <vector>

#include "blocks/ElsGroupBase.h"
#include "core/LifeGuard.h"
#include "engine/types.h"
#include "toolkit/GObject.h"

namespace pebblix {

namespace toolkit {
class EventContext;
class GComponent;
}  // namespace toolkit
class ElsUnitUI;

// The draggable view of one piece, built of pooled cells: small in its slot, lifted above the finger
// while dragged, snapped to the nearest free cell with a preview of what it covers and clears, and on
// release dropped onto the board or sent home (or parked in the storage slot). Positions are in the
// game panel's coordinates.
class ElsGroupUI {
  public:
    static constexpr float SmaillSize_ = 0.5f;  // resting in its slot
    static constexpr float RunScale_ = 0.8f;    // squares while dragged
    static constexpr float kLift = 220;         // design units above the finger
    static inline engine::Vec2 TouchOffSetY_{0, -220};

    ElsGroupUI();
    ~ElsGroupUI();
    ElsGroupUI(const ElsGroupUI&) = delete;
    ElsGroupUI& operator=(const ElsGroupUI&) = delete;

    void Refash(int slot, int color, StepTable data, toolkit::GComponent* root, engine::Vec2 xy,
                bool isMoveEff);
    void ShowGroup(engine::Vec2 xy, int curIndex);
    void ReadyReset();
    void Reset();
    void SwitchPos(engine::Vec2 xy);
    void SetGray(bool v);
    bool Gray() const { return gray_; }

    void OnMoveBegin(engine::Vec2 pos);
    void OnMoveUpdate(engine::Vec2 pos);
    void OnMoveEnd(toolkit::EventContext* context);
    // A touch the platform took away (focus lost, a window over the board): the piece goes home.
    void CancelMove();
    bool Dragging() const { return OnTouch_ == 0 || OnTouch_ == 1; }

    bool Confirm(ElsUnitUI* unit, bool OnlyCheck = false);
    bool Confirmed() const { return !CtrlPanelUnit_.empty(); }
    // The anchor square's position in the game panel.
    engine::Vec2 XY() const;
    static int GetSum(int index);

    bool Release() const { return Release_; }
    // Dropped and still on its way onto the board.
    bool Landing() const { return Release_ && !CtrlPanelUnit_.empty(); }
    int Solt() const { return Solt_; }
    int ColorIndex() const { return ColorIndex_; }
    StepTable Offset() const { return Offset_; }
    toolkit::GComponent* Root() const { return Root_.get(); }
    engine::Vec2 StartPos() const { return StartPos_; }
    const std::vector<ElsUnitUI*>& ContentUnits() const { return ContentUnits_; }
    const std::vector<ElsUnitUI*>& CtrlPanelUnit() const { return CtrlPanelUnit_; }
    const std::vector<ElsUnitUI*>& CanBomUnit() const { return CanBomUnit_; }
    int BomLine() const { return BomLine_; }
    // Where the anchor square sits from the piece's origin at full size.
    engine::Vec2 BigOffSetData() const { return BigOffSetData_; }
    bool PushD() const { return PushD_; }
    int OnTouch() const { return OnTouch_; }

  private:
    void Check();
    void Withdraw();
    void GoHome();
    void GTouchRelease();
    void ResetExtents();

    std::shared_ptr<toolkit::GComponent> Root_;
    toolkit::GComponent* PanelRoot_ = nullptr;
    int ColorIndex_ = 0;
    int Solt_ = 0;
    StepTable Offset_;
    std::vector<ElsUnitUI*> ContentUnits_;
    float MinWidth_ = 9999, MaxWidth_ = -9999, MinHeight_ = 9999, MaxHeight_ = -9999;
    engine::Vec2 BigOffSetData_;
    engine::Vec2 StartPos_;
    engine::Vec2 TouchPos_;
    int OnTouch_ = -1;
    ElsUnitUI* MinDisUnit_ = nullptr;
    std::vector<ElsUnitUI*> CtrlPanelUnit_;
    std::vector<ElsUnitUI*> CanBomUnit_;
    int BomLine_ = 0;
    bool PushD_ = false;
    bool Release_ = true;
    bool gray_ = false;
    std::vector<ElsUnitUI*> NeedDestroy_;
    toolkit::GObjectPtr light_;
    LifeGuard life_;
};

}  // namespace pebblix
