/*
 * Creates the link game's controller once, keeps it across later starts and launches levels on it.
 */
#include "link/LLLookViewHost.h"

#include "link/windows/LevelOutcome.h"

#include "engine/log.h"
#include "link/GameCtrl.h"
#include "link/LLLookCtrl.h"
#include "link/LLLookWnd.h"

namespace pebblix {

LLLookViewHost::LLLookViewHost() = default;

LLLookViewHost::~LLLookViewHost() {
    if (ctrl_) GameCtrl::Forget(ctrl_.get());
    ctrl_.reset();
}

void LLLookViewHost::Awake() {}

LLLookWnd* LLLookViewHost::Wnd() const {
    return LLLookWnd::Exist() ? LLLookWnd::Instance() : nullptr;
}

void LLLookViewHost::Start(int level) {
    LLLookWnd* wnd = LLLookWnd::Instance();
    if (!wnd || !wnd->Wnd()) {
        engine::Log::Error("LLLookViewHost: the game window cannot be built");
        return;
    }
    if (!ctrl_) {
        ctrl_ = std::make_unique<LLLookCtrl>(wnd);
        // The continue offer, the result and the pause window attach to every new controller.
        LevelOutcome::Install(*ctrl_);
    }
    // On later starts the controller already exists and may hold an earlier window pointer.
    ctrl_->SetWindow(wnd);
    GameCtrl::SelectGame(ctrl_.get());
    // A positive level goes through StartLevel(), which switches the tutorial off, even for level
    // 1.
    if (level > 0) {
        ctrl_->StartLevel(level);
        return;
    }
    ctrl_->Show();
}

}  // namespace pebblix
