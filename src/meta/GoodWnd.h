#pragma once
#include "ui/UIBase.h"

namespace pebblix {

// When to ask for a rating: on the 4th, 7th, 10th … level end of a run, never once the player has gone
// to the store page from the prompt.
class GoodMgr {
  public:
    GoodMgr() = delete;
    static constexpr const char* kKey = "jumpOk";
    static constexpr int kFirstAsk = 4;
    static constexpr int kEvery = 3;

    static inline int GoodOk = 0;  // the player has gone to the store ("jumpOk")
    static inline int lvAdd = 0;   // level ends counted this run
    static inline bool init = false;

    // One more level end: whether the prompt shows now.
    static bool JumpGoodWnd();
    // The player went to the store: never ask again.
    static void JumGoodOk();
};

// The rating prompt: "good_btn" opens the store page; the close button is "not now".
class GoodWnd final : public UIBase<GoodWnd> {
  public:
    static constexpr float kCloseDelay = 0.3f;

    GoodWnd() : UIBase("GoodWnd") {}
    // The store page, the record that the player went there, the analytics event; closes shortly after.
    static void Good();
    // A level ended: the prompt shows when it is due.
    static void Offer();

  protected:
    void OnCreate() override;
};

}  // namespace pebblix
