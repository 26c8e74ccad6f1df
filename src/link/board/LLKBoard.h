#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "link/board/AStarCom.h"
#include "link/board/LLLBox.h"
#include "link/board/LLLookAction.h"
#include "link/board/Point.h"

namespace pebblix {

class LLLBox;
class IAstarBox;

// One record of a shuffle: what travels with a picture when the pictures are dealt anew.
struct ImgSort {
    int Index_ = 0;  // the picture
    int Sort_ = 0;   // random key
    int MaxTime_ = 0;
    int BomTime_ = 0;
    bool isCuizi = false;
};

// The board of the link level being played: its tiles on a MaxWidth_ × MaxHeight_ grid, how a new
// board is dealt (pictures in pairs, shuffled until some pair links, bombs and hammers placed), how
// it slides, and how it is stored and read back when the level is opened again. It knows neither
// the level's rules nor the window.
class LLKBoard {
  public:
    static constexpr int kBombTime = LLLBox::kBombTime;  // ms on a new bomb

    LLKBoard() = default;
    LLKBoard(const LLKBoard&) = delete;
    LLKBoard& operator=(const LLKBoard&) = delete;

    // The stored board of this level as pooled tiles, or empty when there is none or it does not parse
    // or does not fit the board (logged).
    std::vector<LLLBox*> LoadBox();
    // New tiles for every 0 cell of `boxinfo`, pictures in pairs; `restar` is not consulted.
    std::vector<LLLBox*> RandomCreate(bool restar, const std::vector<uint8_t>& boxinfo);
    void RandomBom(int num);
    void RandomCuizi(int num);
    // The first linkable pair of equal tiles in list order, with its path.
    bool DrawLine(std::vector<Point>& points);
    bool GetLinePoint(LLLBox* boxA, LLLBox* boxB, std::vector<Point>& points, bool isAstar);

    int Lv() const { return lv_; }
    void SetLv(int v) { lv_ = v; }

    std::string ModelStr_;  // "<width>-<height>", the window's layout
    uint8_t MaxWidth_ = 0;
    int BomNum_ = 0;
    int CuiziNum_ = 0;
    uint8_t MaxHeight_ = 0;
    uint8_t SameImgNum_ = 2;
    uint8_t AllNum_ = 21;
    std::vector<LLLBox*> Box_;
    AStarCom AStar_;
    LLLookAction Action_;
    int MaxNum_ = 0;  // tiles when the board was dealt
    std::string BOXDATA_KEY, STAR_NUM_KEY, MAX_NUM, BOX_CUR_TIME_KEY, BOX_MAXTIME_KEY;
    int BigImg_ = 0;
    std::vector<IAstarBox*> FindBox_;

    // Shuffles tried before the board is dealt a linkable pair on purpose.
    int maxShuffles = 1000;

  protected:
    // What is stored with a board besides its tiles.
    struct Stored {
        int allTime = 0;
        int curTime = 0;
        int score = 0;
        int maxNum = 0;
    };

    // The five keys of level `lv`.
    void SetKeys(int lv);
    Stored ReadStored() const;
    // The tiles, the score and MaxNum_; the clock goes with StoreClock.
    void StoreBoard(int score);
    void StoreClock(int allTime, int curTime);
    // Shuffles until some pair links by the rule (dealing one on purpose after maxShuffles tries);
    // unless `refash`, the level's bombs and hammers are placed with the first try.
    void ShuffleLinkable(bool refash);
    // The slide after a match (by level); true when a tile moved.
    bool Slide();
    bool FirstLinkable(LLLBox*& a, LLLBox*& b, std::vector<Point>& points);
    bool OnBoard(const LLLBox* t) const;
    // An open image set other than BigImg_, or -1.
    int PickOtherImgSet();
    static void ReleaseTiles(std::vector<LLLBox*>& tiles);

    // Scratch list for the searches.
    std::vector<Point> scratch_;

  private:
    void Shuffle();
    bool LinkableByRule();
    void MakeLinkable();
    std::string BoardJson() const;

    int lv_ = 0;
    std::vector<ImgSort> sorts_;
};

}  // namespace pebblix
