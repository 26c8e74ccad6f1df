#pragma once
#include <functional>

#include "blocks/ElsParams.h"
#include "core/PoolsMgr.h"
#include "engine/types.h"
#include "toolkit/GObject.h"

namespace pebblix {

namespace toolkit {
class Controller;
class GComponent;
class Transition;
}  // namespace toolkit

// A cell's state; the value is also the page of the cell's "Status" selector.
enum class ElsStatus : int { NONE = 0, FILL = 1, HIGHLIGHT = 2, READY_BOM = 3, NOUSE = 4, READY = 5 };
enum class Tips : int { NONE = 0, TIPS = 1 };

// One cell of the board, and also one square of a piece. The view (component "elsunit" of
// "1010AddOne") is made on first use when the cell is placed in a parent; a cell without a parent
// keeps its state and position alone, so the rules run without any UI.
class ElsUnitUI final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::ElsUnitUI;
    static constexpr const char* kPkg = "1010AddOne";
    static constexpr const char* kCom = "elsunit";
    // The stored switch of the colour symbols (off by default), for players who tell colours apart badly.
    static constexpr const char* kSymbolsKey = "ElsColorSymbols";
    static bool SymbolsOn();
    // Stores the switch and redraws the cells and pieces on screen (the settings window's switch).
    static void SetSymbolsOn(bool on);

    // The most cells a game shows at once: the board and four pieces of the largest shape (3 × 3).
    static constexpr int kPrebuilt = ElsParams::PanelWidth_ * ElsParams::PanelHeight_ + 4 * 9;
    // Making a hundred views at once costs the frame that opens a first game a few milliseconds, so
    // the entry window has them made `perStep` at a time into the pool ahead of need. False once
    // this run has made `kPrebuilt`.
    static bool Prebuild(int perStep);

    ElsUnitUI() = default;
    ~ElsUnitUI() override;
    PoolType GetPoolType() const override { return kPoolType; }

    ElsUnitUI* SetValue(int index, int x, int y, toolkit::GComponent* root, engine::Vec2 pos, int colorIndex);

    ElsStatus Status() const { return status_; }
    void SetStatus(ElsStatus s);
    void SetStatus(ElsStatus status, int colorindex);
    void SetHighlight(int colorIndex);
    void SetReadyBom(bool bom);
    void Ready() { Ready2Fill_ = true; }
    void PreNone() { Ready2Fill_ = false; }
    void SetNone();
    bool CanPush() const;

    Tips GetTips() const { return tips; }
    void SetTips(Tips t);
    void SetTip(Tips t) { SetTips(t); }
    bool Gray() const;
    void SetGrayNow(bool g);
    // After `t` seconds, the grey rendering (cancelled when the cell goes back to its pool).
    void SetGray(float t, bool isGray);

    int Color() const { return color_; }
    void SetColor(int c);
    // Shows or hides the colour symbol by the stored switch.
    void RefreshSymbol();

    // The view's position in its parent (top-left).
    engine::Vec2 xy() const;
    // The view's centre in root coordinates.
    engine::Vec2 GlobalXY() const;
    // The view's position in its parent's parent (a piece square: the game panel).
    engine::Vec2 XY() const;
    void SetXY(engine::Vec2 offset);
    void SetScale(float s);

    int GetKey() const;
    // Empties the cell and gives back a detached copy that plays the clear.
    ElsUnitUI* BomBom();
    ElsUnitUI* Clone() const;
    void BeginCarsh();
    void Carsh();
    void Reset() override;
    void ResetToParent();

    toolkit::GObject* View() const { return box.get(); }

    toolkit::GObjectPtr box;
    int Index_ = -1;
    int X_ = -1, Y_ = -1;
    int MinDisBom_ = 0;
    ElsStatus PreStatus_ = ElsStatus::NONE;
    bool Ready2Fill_ = false;
    Tips tips = Tips::NONE;

  private:
    void ShowStatus();
    void Build();

    ElsStatus status_ = ElsStatus::NONE;
    int color_ = 0;
    engine::Vec2 pos_;
    bool gray_ = false;
    toolkit::Controller* CtrlStatus_ = nullptr;
    toolkit::Controller* Color_ = nullptr;
    toolkit::Controller* TipsCtrl_ = nullptr;
    toolkit::Controller* Symbol_ = nullptr;
    toolkit::Transition* TipsTransition_ = nullptr;
};

}  // namespace pebblix
