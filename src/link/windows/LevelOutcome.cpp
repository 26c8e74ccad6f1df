/*
 * Joins the end of a link level, and the small windows opened from the game window, to their
 * window classes. Install gives the controller the shared outcome object and fills the game
 * window's static hooks; from then on the continue, warm-up and result calls pass straight to the
 * windows, with the answer callback moved along and not kept here. The level_windows helpers serve
 * those windows with advert messages, texts and labels.
 */
#include "link/windows/LevelOutcome.h"

#include <string>

#include "core/Msg.h"
#include "data/LgeLib.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookWnd.h"
#include "link/windows/BomTipWnd.h"
#include "link/windows/ContinueWnd.h"
#include "link/windows/CuiziTipWnd.h"
#include "link/windows/GameOverWnd.h"
#include "link/windows/PauseWnd.h"
#include "link/windows/TimeTipWnd.h"
#include "toolkit/GComponent.h"
#include "ui/UIBase.h"
#include "ui/UIRoot.h"

namespace pebblix {

void LevelOutcome::Install(LLLookCtrl& ctrl) {
    ctrl.SetOutcome(&Get());
    LLLookWnd::OpenPause = [] { PauseWnd::Instance(); };
    LLLookWnd::OpenTimeTip = [](toolkit::GObject* timer) { TimeTipWnd::Instance()->Show(timer); };
    LLLookWnd::OpenBomTip = [] { BomTipWnd::Instance(); };
    LLLookWnd::OpenCuiziTip = [] { CuiziTipWnd::Instance(); };
}

// Built on the first call and kept until the process ends, so the raw pointer given to SetOutcome
// outlives the controller.
LevelOutcome& LevelOutcome::Get() {
    static LevelOutcome outcome;
    return outcome;
}

void LevelOutcome::ShowContinue(bool isBom, int time, std::function<void(bool)> answer, int bornCount) {
    ContinueWnd::Instance()->Show(isBom, time, std::move(answer), bornCount);
}

void LevelOutcome::PrepareResult(bool isWin) {
    GameOverWnd::WarmAhead(isWin);
}

void LevelOutcome::ShowResult(bool isWin, int boxMax, int time, int starLv, std::function<void(bool)> answer,
                              int bornCount) {
    GameOverWnd::Instance()->Show(isWin, boxMax, time, starLv, std::move(answer), bornCount);
}

namespace level_windows {

bool WindowOpen(std::string_view name) {
    if (!UIRoot::inst()) return false;
    for (IUI* ui : UIRoot::inst()->Data())
        if (auto* w = dynamic_cast<UIBaseWindow*>(ui); w && w->WndName() == name) return true;
    return false;
}

bool HasVideo() {
    IMsgRst* r = Msg::Send(MsgID::HasVideo);
    return r && r->B();
}

// True says that the message got an answer object; its value is not looked at, unlike in HasVideo.
bool ShowVideo(std::function<void(bool)> done) {
    return Msg::Send(MsgID::ShowVideo, std::move(done)) != nullptr;
}

bool HasIntersVideo() {
    return Msg::HasIntersVideo();
}

bool ShowIntersVideo(std::function<void(bool)> done) {
    return Msg::ShowInterstitialVideo(std::move(done)) != nullptr;
}

std::string Lge(const LgeText& text) {
    return std::string(text.Current());
}

void SetLabel(toolkit::GObject* obj, const std::string& text) {
    if (!obj) return;
    // Buttons are components too, so they are ruled out here and take the text themselves, as does
    // a component without a "title" child.
    if (auto* com = obj->asCom(); com && !obj->asButton())
        if (auto* title = com->GetChild("title")) {
            title->SetText(text);
            return;
        }
    obj->SetText(text);
}

}  // namespace level_windows

}  // namespace pebblix
