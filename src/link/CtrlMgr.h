#pragma once

namespace pebblix {

// The state of a game-mode controller; the link controller uses None and Update.
enum class GameTypeStatus : int {
    None = 0,
    Begin = 1,
    Init = 2,
    Update = 3,
    EndShow = 4,
    EndUpdate = 5,
    End = 6
};

// A game mode's window as shared code sees it.
class IModeWindow {
  public:
    virtual ~IModeWindow() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The base of the game-mode controllers, so that shared windows (pause, result, level list) can act
// on the current game without knowing its kind.
class CtrlMgr {
  public:
    CtrlMgr() = default;
    CtrlMgr(const CtrlMgr&) = delete;
    CtrlMgr& operator=(const CtrlMgr&) = delete;
    // A controller going away stops being the active one.
    virtual ~CtrlMgr();

    virtual IModeWindow* UICtrl() { return nullptr; }
    virtual void Show() {}
    virtual void Close() { Status_ = GameTypeStatus::None; }
    virtual void NextLv() {}
    virtual void ReStart() {}
    virtual int GetAllPassNum() { return 0; }

    GameTypeStatus Status_ = GameTypeStatus::None;
};

}  // namespace pebblix
