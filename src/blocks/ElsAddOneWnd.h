#pragma once
#include <array>
#include <functional>
#include <memory>
#include <span>

#include "engine/types.h"
#include "ui/UIBaseManaged.h"

namespace pebblix {

namespace toolkit {
class Controller;
class EventContext;
class GObject;
class GProgressBar;
class Transition;
}  // namespace toolkit
class ElsGroupBase;
class ElsGroupUI;
class ElsPanelUI;
class ElsStarScore;

// The block game's screen ("1010AddOneWnd" of "1010AddOne"): the board, the three offered slots and
// the storage slot, score and best, the star bar, the praise, and the touch that drags a piece. It
// decides when the board is stuck. Owned by the block game's manager, opened and closed many times;
// each opening builds a new board and star bar.
class ElsAddOneWnd final : public UIBaseManaged {
  public:
    static constexpr int BoxMax_ = 4;
    static constexpr float kGreyStart = 0.5f, kGreyStep = 0.008f;

    // The tutorial's pointing finger, set at start-up: from, to (root coordinates), seconds per pass.
    ElsAddOneWnd();
    ~ElsAddOneWnd() override;

    std::string PkgName() const override { return "1010AddOne"; }
    std::string WndName() const override { return "1010AddOneWnd"; }
    // Has the screen's texts (the praise, the first tutorial line when `guide`) drawn in spare frames
    // while its entry window is up.
    static void WarmAhead(bool guide);
    // The words of the praise component "good".
    static void PraiseLabels(toolkit::GComponent& good);
    bool batching() const override { return false; }
    bool CanCloseForBlank() const override { return false; }
    uint8_t CanShowAdsBanner() const override { return BottomBanner; }
    bool OnOpen() override;
    bool OnClose() override;
    // The window root ticks windows too; the block game's own tick (Tick) runs the window's clocks, once.
    void OnUpdate(int /*tick*/) override {}
    // The storage hint, then the hint clock; called by the game manager every tick.
    void Tick(int tick);

    void RefashGroup(std::span<ElsGroupBase* const> Data_);
    void Update3One(std::span<ElsGroupBase* const> Data_);
    void GameOver();
    bool GetDPos(engine::Vec2 pos, bool cacel);
    void SwitchBtm(ElsGroupUI* Group_);
    void SetScore(int value, int maxvalue);
    void SetStarScore(int num);
    void PlayEffect(int lv);
    void OnShake(float lv, float time);
    void SetTip(bool isClear);
    void SaveData();
    // Works without an open window too: the saved board and the star bar are reset in the store.
    void DataReset(bool _isGuide = false, int num = BoxMax_);
    bool CanPushD() const;
    int CheckCanPush(const ElsGroupUI* item) const;
    float Gray(bool isGray);
    ElsGroupUI* GetGroup(int index) const;
    void ResetYindao();
    void UIGameOver();
    // The tutorial's boards and texts.
    void SetGuilde1();
    void SetGuilde2();
    void SetGuilde3();
    void GuideStorage();
    void ExitGuide();
    void HideGuideLab();
    // Shows or hides the colour symbols on the board and the pieces by the stored switch.
    void RefreshSymbols();
    // The piece being dragged goes home (focus lost, a window over the board).
    void CancelDrag();

    // Touch, in screen pixels.
    void OnTouchBegin(engine::Vec2 screen);
    void OnTouchUpdate(engine::Vec2 screen);
    void OnTouchEnd(toolkit::EventContext* ctx);

    // Marker centre of slot 0 … 3 in the game panel (r0 … r3), and of the show markers p1 … p3.
    engine::Vec2 SlotPos(int slot) const;
    engine::Vec2 ShowPos(int slot) const;
    // Where a design point of the game panel is in root coordinates (tests, scripts).
    engine::Vec2 PanelToRoot(engine::Vec2 p) const;
    engine::Vec2 StarPos() const;

    ElsPanelUI* PanelUI() const { return PanelUI_.get(); }
    ElsStarScore* StarScore() const { return StarScore_.get(); }
    toolkit::GComponent* GamePanel() const { return GamePanel_; }
    int SelectIndex() const { return SelectIndex_; }
    bool IsGameOver() const { return IsGameOver_; }
    bool NeedYindao() const { return NeedYindao_; }
    int NeedYindaoBox() const { return NeedYindaoBox_; }
    int PushBlockPage() const;
    int DPage() const;
    bool isGuide = false;

  private:
    engine::Vec2 PanelPos(engine::Vec2 screen) const;
    ElsGroupUI* EnsureView(int slot, bool& created);
    void GuideBoard(const char* key, bool withBreak);

    std::array<std::unique_ptr<ElsGroupUI>, BoxMax_> Groups_;
    std::array<toolkit::GObject*, BoxMax_> r_{};
    std::array<toolkit::GObject*, 3> P_{};
    float DisRect_ = 150;
    int SelectIndex_ = -1;
    toolkit::GObject* TouchPanel_ = nullptr;
    engine::Vec2 TouchPanelPos_;
    toolkit::GComponent* GamePanel_ = nullptr;
    std::unique_ptr<ElsPanelUI> PanelUI_;
    std::unique_ptr<ElsStarScore> StarScore_;
    toolkit::GProgressBar* ScoreLab_ = nullptr;
    toolkit::GProgressBar* MaxScoreLab_ = nullptr;
    toolkit::Controller* BestScore_ = nullptr;
    toolkit::Controller* PushBlock_ = nullptr;
    toolkit::Controller* DCtrl_ = nullptr;
    toolkit::GObject* PauseBtn_ = nullptr;
    std::array<toolkit::Transition*, 3> Goods_{};
    toolkit::Transition* SubCoin_ = nullptr;
    toolkit::GObject* GuideLab_ = nullptr;
    engine::Vec2 GoodXY_;
    bool IsGameOver_ = false;
    bool NeedYindao_ = false;
    int NeedYindaoBox_ = -1;
    int shakeKey_ = 0;
};

}  // namespace pebblix
