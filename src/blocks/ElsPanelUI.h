#pragma once
#include <array>
#include <map>
#include <span>
#include <vector>

#include "blocks/ElsGroupBase.h"
#include "blocks/ElsParams.h"
#include "engine/types.h"

namespace pebblix {

namespace toolkit {
class GComponent;
}
class ElsGroupUI;
class ElsUnitUI;

// The 10 × 10 board: its cells, the fit walk, full lines, the idle hint, and its save under "ZfxDic".
// Every loop over the board runs the column outside and the row inside (X-major); that order breaks
// ties. The board that exists now is `UI_`; the static operations act on it.
class ElsPanelUI {
  public:
    static constexpr int W = ElsParams::PanelWidth_;
    static constexpr int H = ElsParams::PanelHeight_;
    static constexpr const char* kSaveKey = "ZfxDic";
    static constexpr float kSnapDistance = 43;  // about 70 % of the cell pitch
    using Grid = std::array<std::array<ElsUnitUI*, H>, W>;

    static inline ElsPanelUI* UI_ = nullptr;
    static inline int PlayerNum_ = 0;  // board resets since the app started

    // `r`: the game panel (null: a board without views); `offset`: where "PanelImg_" sits in it.
    ElsPanelUI(toolkit::GComponent* r, engine::Vec2 offset);
    ~ElsPanelUI();
    ElsPanelUI(const ElsPanelUI&) = delete;
    ElsPanelUI& operator=(const ElsPanelUI&) = delete;

    void Init();
    int Width() const { return W; }
    int Height() const { return H; }
    // Centre of cell [5, 5] in root coordinates (where the tutorial points).
    engine::Vec2 CenterBlock() const;
    // Top-left of cell (x, y) in the game panel.
    engine::Vec2 CellPos(int x, int y) const;
    ElsUnitUI* Cell(int x, int y) const;
    const Grid& Datas() const { return Datas_; }

    static Grid* GetBG();
    static ElsUnitUI* GetMinDis(engine::Vec2 pos);
    ElsUnitUI* GetMinDis_(engine::Vec2 pos) const;
    static int GetBomBlock(std::vector<ElsUnitUI*>& NeedClearAllData_);
    int GetBomBlock_(std::vector<ElsUnitUI*>& list) const;
    // Whether `steps` fit with their anchor on `unit` of the current board.
    static bool Fits(StepTable steps, const ElsUnitUI* unit);

    void SaveData();
    void LoadData();
    void Reset();
    void ResetTiles();

    // Number of fitting anchors into `ConfirmNum_`; the cells of the last fitting placement.
    std::vector<ElsUnitUI*> AllConfirm(StepTable steps, int& ConfirmNum_);
    // The cells the piece covers anchored at `unit`, in step order, or false when it does not fit.
    bool SingleData(StepTable steps, const ElsUnitUI* unit, std::vector<ElsUnitUI*>& out) const;
    void OnlyOnce(const ElsGroupUI* group);
    void SetTips(const std::vector<ElsUnitUI*>* u);
    void ClearAllTip();
    void SetTip(bool isClear);
    bool HasTip() const { return !Tips_.empty(); }
    const std::vector<ElsUnitUI*>& TipCells() const { return Tips_; }

    int NOUSE_TIME() const { return PlayerNum_ < 2 ? 15000 : 40000; }
    void ResetTime() { Time_ = NOUSE_TIME(); }
    int Time() const { return Time_; }
    void TimeUpdate(std::span<ElsGroupUI* const> Groupa_, bool isGuide = false);

    void SetGuilde1();
    void SetGuilde2();
    void SetGuilde3();

    // Shows or hides the colour symbols on every cell by the stored switch.
    void RefreshSymbols();

  private:
    toolkit::GComponent* Root_ = nullptr;
    Grid Datas_{};
    engine::Vec2 PanelOffset_;
    engine::Vec2 FixOffset_{10, 10};
    std::map<int, int> KvData_;
    std::vector<ElsUnitUI*> allConfirm1, allConfirm2;
    std::vector<ElsUnitUI*> Tips_;
    int Time_ = 0;
};

}  // namespace pebblix
