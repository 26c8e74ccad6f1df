#pragma once
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/types.h"
#include "link/board/Point.h"
#include "toolkit/GObject.h"

namespace pebblix {

class LLLBox;

namespace toolkit {
class GButton;
class GComponent;
}  // namespace toolkit

// The tiles of the game window as buttons in "boxs": where a cell sits, the buttons made, parked
// and reused, the board's entrance, the slide, the selected and the hinted pair, the bomb displays
// and the hammers' strikes. Each button's data is its tile.
class LLKBoardView {
  public:
    static constexpr int DiffPx_ = 5;    // gap between tiles
    static constexpr int DiffBPx_ = 10;  // first tile's offset from the board's corner
    static constexpr float kShiftDelay = 0.5f;
    static constexpr float kShiftTime = 0.18f;
    // The tile size of a board model ("<width>-<height>"); 60 for an unknown one.
    static int SizeFor(std::string_view model);
    // The tile size of every board model the view knows, by model.
    static const std::unordered_map<std::string_view, int>& TileSizes();

    void Bind(toolkit::GComponent* boxs) { Boxs_ = boxs; }
    toolkit::GComponent* Boxs() const { return Boxs_; }

    // A new board of w × h cells at the tile size of `model`; late animations of the last board stop.
    void NewBoard(std::string_view model, int w, int h);
    // One per board drawn: a delayed call of an earlier board compares it and does nothing.
    unsigned DrawGen() const { return drawGen_; }
    // A button for `tile` at its cell, appended to the board (drawing order = call order); null when
    // none can be made.
    toolkit::GButton* AddTile(LLLBox* tile);
    // One of the three entrances, drawn at random; `centre` is where tiles fly in from.
    void Entrance(engine::Vec2 centre);
    void MoveXY(const std::vector<LLLBox*>& box, bool b);

    // Takes the button off the board and gives its tile back (unless `isRefash`); with `isEffect` it
    // shrinks away. True when its tile carried a hammer.
    bool ResetBox(toolkit::GButton* button, bool isEffect = true, bool isRefash = false);
    // Takes every button off the board, the last first.
    void RemoveAll(bool refash);
    // Parks a button for reuse.
    void LastReset(toolkit::GButton* button);
    // Hammers fired from cell `from` strike `removeBox`, after `hop` earlier hammers.
    void OnCuizi(const std::vector<LLLBox*>& removeBox, Point from, int hop);
    // The unselected touchable tile button nearest to `screen` (pixels), or null.
    toolkit::GButton* Nearest(engine::Vec2 screen) const;

    // The centre of cell (x, y) in "boxs" coordinates, with the ring's quarter-tile pull.
    engine::Vec2 PointPos(int x, int y) const;
    // Top-left corner of the tile at (x, y) in "boxs" coordinates.
    engine::Vec2 CellPos(int x, int y) const;
    int SingleSize() const { return SingleSize_; }
    int HelfSingleSize() const { return HelfSingleSize_; }

    LLLBox* GetBox(const toolkit::GObject* button) const;
    toolkit::GButton* FindBox(int x, int y) const;
    toolkit::GButton* FindBox(const LLLBox* box) const;
    const std::vector<toolkit::GButton*>& BoxComs() const { return BoxComs_; }
    bool OnBoard(const toolkit::GButton* b) const;

    void Select(toolkit::GButton* b);
    void Deselect(toolkit::GButton* b);
    void ClearSelect();
    // The hinted pair pulses until ClearTip.
    void ShowTip(LLLBox* a, LLLBox* b);
    void ClearTip();

    void UpdateBom(const LLLBox& tile, int djs, int maxTime, int bomTime);
    void SetDestroyBomSinge(const LLLBox& tile);
    void SetDestroyBom();

    toolkit::GButton* A_ = nullptr;  // first and second selected buttons
    toolkit::GButton* B_ = nullptr;
    toolkit::GButton* TipA_ = nullptr;  // the hinted pair
    toolkit::GButton* TipB_ = nullptr;

  private:
    toolkit::GButton* TakeBoxButton();
    void PlaceButton(toolkit::GButton* button, const LLLBox& tile);

    toolkit::GComponent* Boxs_ = nullptr;
    std::vector<toolkit::GButton*> BoxComs_;
    std::vector<toolkit::GObjectPtr> allBoxes_;  // every tile button made, parked ones included
    std::vector<toolkit::GButton*> LastComs_;
    int SingleSize_ = 60;
    int HelfSingleSize_ = 30;
    int Width_ = 0, Height_ = 0;
    unsigned drawGen_ = 0;
};

}  // namespace pebblix
