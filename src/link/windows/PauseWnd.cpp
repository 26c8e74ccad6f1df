/*
 * Stops the level's logic when the pause window is created and sets it going again when the window
 * closes, unless the player is leaving the level. The resume_ flag carries that choice: it starts
 * true, Leave clears it for home and restart, and close reads it. The other buttons open the
 * themes or send messages.
 */
#include "link/windows/PauseWnd.h"

#include "link/LLLookWnd.h"

#include "core/Msg.h"
#include "data/LgeLib.h"
#include "link/GameCtrl.h"
#include "link/LLLookCtrl.h"
#include "link/windows/LevelOutcome.h"
#include "toolkit/GComponent.h"
#include "toolkit/GTween.h"
#include "ui/LocalizedText.h"
#include "ui/UIServices.h"
#include "ui/UIUtils.h"

namespace pebblix {

namespace {
// Null when there is no current game controller or it is not the link game's; callers check for
// that.
LLLookCtrl* LinkCtrl() {
    return dynamic_cast<LLLookCtrl*>(GameCtrl::inst());
}
}  // namespace

void PauseWnd::OnCreate() {
    if (auto* ctrl = LinkCtrl()) ctrl->Logic_.Stop();
    auto* w = Wnd();
    auto find = [w](const char* path) { return w->GetChildByPath(path); };
    if (auto* o = find("dipanel.continueBtn")) o->onClick.Add([this] { Close(); });
    if (auto* o = find("dipanel.homeBtn"))
        o->onClick.Add([this] {
            Leave([] {
                GameCtrl::inst()->Close();
                UIServices::Open("MainWnd");
            });
        });
    if (auto* o = find("dipanel.restarBtn"))
        o->onClick.Add([this] { Leave([] { GameCtrl::inst()->ReStart(); }); });
    if (auto* o = find("dipanel.phbBtn")) o->onClick.Add([] { Msg::Send(MsgID::OpenPhb); });
    if (auto* o = find("dipanel.themeBtn"))
        o->onClick.Add([this] {
            // The themes on their backgrounds tab; the board comes back when they close.
            if (LLLookWnd::Exist()) LLLookWnd::Instance()->Hide();
            // The callback checks again that the game window exists, as it may be gone by the time
            // the themes close.
            UIServices::Open("ThemeWnd", {.index = 1, .done = [] {
                                              if (LLLookWnd::Exist()) LLLookWnd::Instance()->Show();
                                          }});
            Close();
        });
    if (auto* o = find("dipanel.shareBtn")) o->onClick.Add([] { Msg::Send(MsgID::OnShare); });
    UIUtils::BindVolumeSliders(w);
    SetMText(find("dipanel.ribbon"), "LABEL_PAUSE");
    level_windows::SetLabel(find("dipanel.continueBtn"), level_windows::Lge(LgeLib::Play2));
    level_windows::SetLabel(find("dipanel.homeBtn"), level_windows::Lge(LgeLib::HomeName));
    level_windows::SetLabel(find("dipanel.restarBtn"), level_windows::Lge(LgeLib::Replay));
    level_windows::SetLabel(find("dipanel.shareBtn"), level_windows::Lge(LgeLib::Share));
}

// The flag must fall before close, which would otherwise resume the level about to be left. The
// delayed step is a plain function pointer without captures, so it does not depend on this window
// still existing.
void PauseWnd::Leave(void (*then)()) {
    resume_ = false;
    close(nullptr);
    toolkit::GTween::DelayedCall(kLeaveDelay).OnComplete([then] { then(); });
}

void PauseWnd::close(toolkit::EventContext* ev) {
    const bool resume = resume_;
    resume_ = false;  // once, however many ways it closes
    // The window is closed first and the level resumed after, from the local copy, as the member
    // is already cleared.
    UIBaseWindow::close(ev);
    if (resume)
        if (auto* ctrl = LinkCtrl()) ctrl->TouchBox();
}

}  // namespace pebblix
