#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/AStarCom.h"
#include "link/LLKGuideMgr.h"
#include "link/LLLookAction.h"
#include "link/Point.h"

namespace pebblix {

class ILLLookView;
class LLLBox;
struct LevelData;
struct ShapeData;

enum class LLKStatus : uint8_t { None = 0, Start = 1, Pause = 2, End = 3 };

// One record of a shuffle: what travels with a picture when the pictures are dealt anew.
struct ImgSort {
    int Index_ = 0;  // the picture
    int Sort_ = 0;   // random key
    int MaxTime_ = 0;
    int BomTime_ = 0;
    bool isCuizi = false;
};

// The board of the link level being played: its tiles on a MaxWidth_ × MaxHeight_ grid, how a new
// board is dealt (pictures in pairs, shuffled until some pair links, bombs and hammers placed), and
// how it is saved after every change and resumed when the level is opened again. One instance
// serves every level of a run.
class LLLookLogic {
  public:
    static constexpr int kBombTime = 100000;  // ms on a new bomb

    LLLookLogic();
    LLLookLogic(const LLLookLogic&) = delete;
    LLLookLogic& operator=(const LLLookLogic&) = delete;

    // Prepares level `Lv` on `_ShapeInfo`: resumes the stored board unless `restar` (a tutorial board
    // is never stored and always taken), else deals a new one. `wnd` may be null.
    void Init(const LevelData& _LevelInfo, const ShapeData& _ShapeInfo, ILLLookView* wnd, int Lv, bool restar,
              bool guide);
    // The stored board of this level as pooled tiles, or empty when there is none or it does not parse
    // or does not fit the board (logged).
    std::vector<LLLBox*> LoadBox();
    // New tiles for every 0 cell of `boxinfo`, pictures in pairs; `restar` is not consulted.
    std::vector<LLLBox*> RandomCreate(bool restar, const std::vector<uint8_t>& boxinfo);
    // Shuffles until some pair links (unless `isJumpRandom` or a tutorial board), saves and redraws.
    // `refash`: a reshuffle in play, which places no new bombs or hammers.
    void RandomPos(bool isJumpRandom = false, bool refash = false);
    void RandomBom(int num);
    void RandomCuizi(int num);
    // The first linkable pair of equal tiles in list order, with its path.
    bool DrawLine(std::vector<Point>& points);
    bool GetLinePoint(LLLBox* boxA, LLLBox* boxB, std::vector<Point>& points, bool isAstar);
    void SaveBox(bool isOver = false);
    void SaveTime();
    void RestartDraw(bool refash);
    void MoveXY(bool b);

    int Lv() const { return lv_; }
    void SetLv(int v) { lv_ = v; }
    int StarNum() const { return Star_; }
    // Also recomputes the star level.
    void SetStarNum(int v) {
        Star_ = v;
        StarLv(v);
    }
    // Stars earned by a score (0 to 3), kept in StarLv_.
    int StarLv(int value);

    // The rules of a level in play (clock, matches, bombs going off, hammers, props, level end) build
    // on the fields below and are added with the play rules.

    std::string ModelStr_;  // "<width>-<height>", the window's layout
    uint8_t MaxWidth_ = 0;
    int BomNum_ = 0;
    int CuiziNum_ = 0;
    uint8_t MaxHeight_ = 0;
    uint8_t SameImgNum_ = 2;
    uint8_t AllNum_ = 21;
    LLKStatus Status_ = LLKStatus::None;
    int AllTime_ = 0;  // ms
    std::array<int, 3> StarScore_{};
    int CurTime_ = 0;  // ms left
    std::vector<LLLBox*> Box_;
    ILLLookView* Wnd_ = nullptr;
    AStarCom AStar_;
    LLLookAction Action_;
    LLKGuideMgr GuideMgr_;
    int Star_ = 0;
    int StarLv_ = 0;
    bool isGuide = false;
    int Step_ = 0;
    int MaxNum_ = 0;  // tiles when the board was dealt
    int BronCount_ = 0;
    std::string BOXDATA_KEY, STAR_NUM_KEY, MAX_NUM, BOX_CUR_TIME_KEY, BOX_MAXTIME_KEY;
    int BigImg_ = 0;
    std::vector<IAstarBox*> FindBox_;

    // Shuffles tried before the board is dealt a linkable pair on purpose.
    int maxShuffles = 1000;
    // Wired by the controller: the level progress for tasks (with the highest level reached) and the
    // level start for analytics.
    std::function<void(int maxLv)> onLevelProgress;
    std::function<void(int lv)> onLevelStart;

  private:
    void Shuffle();
    bool LinkableByRule();
    void MakeLinkable();
    std::string BoardJson() const;
    void ReleaseTiles(std::vector<LLLBox*>& tiles);
    void DropBoard();

    int lv_ = 0;
    bool viewHoldsTiles_ = false;
    std::vector<ImgSort> sorts_;
    std::vector<Point> scratch_;
};

}  // namespace pebblix
