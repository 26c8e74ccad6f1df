/*
 * Announces an unlocked theme and lets the player carry on or go to the theme window. Open stores
 * the follow-up action, and close runs it once the window has shut. On the way to the themes,
 * OnThemes hides this window and the game windows; the theme window's closing callback shows the
 * game windows again and then closes this one, which triggers the stored action.
 */
#include "meta/UnlockWnd.h"

#include <utility>
#include <vector>

#include "core/TestSeams.h"
#include "data/LgeLib.h"
#include "data/MutilLge.h"
#include "data/TaskMgr.h"
#include "link/catalogue/ImgMgr.h"
#include "meta/ThemeWnd.h"
#include "toolkit/GComponent.h"
#include "ui/UIRoot.h"

namespace pebblix {

namespace {

// The link game screen and its result window: hidden while the theme window is over them.
constexpr const char* kGameWindows[] = {"GameWnd", "GameOverWnd"};

// Searches the open windows afresh on each call and skips entries that are not a UIBaseWindow.
// Without a UIRoot the result is empty.
std::vector<UIBaseWindow*> GameWindows() {
    std::vector<UIBaseWindow*> out;
    if (!UIRoot::inst()) return out;
    for (IUI* ui : UIRoot::inst()->Data())
        if (auto* w = dynamic_cast<UIBaseWindow*>(ui))
            for (const char* name : kGameWindows)
                if (w->WndName() == name) out.push_back(w);
    return out;
}

}  // namespace

UnlockWnd* UnlockWnd::Open(const std::string& title, std::function<void()> act) {
    UnlockWnd* w = Instance();
    if (!w || !w->Wnd()) {
        if (act) act();  // nothing to announce on: the flow after the result goes on
        return w;
    }
    w->cb_ = std::move(act);
    if (auto* o = w->Wnd()->GetChildByPath("dipanel.icon"))
        o->SetIcon(title.empty() ? "" : "ui://Game/" + title);
    w->Show();
    return w;
}

std::string UnlockWnd::UnlockedTheme(int oldStars, int newStars) {
    return ImgMgr::UnlockedTheme(oldStars, newStars);
}

void UnlockWnd::OnCreate() {
    auto* w = Wnd();
    TaskMgr::Complete(TaskType::LOCK_THEME);
    if (const auto& seam = TestSeams::Get().onAnnounced) seam();
    if (auto* o = w->GetChildByPath("dipanel.titleLab"))
        o->SetText(MutilLge::GetValue("LABEL_THEME_UNLOCKED"));
    if (auto* o = w->GetChildByPath("dipanel.okBtn")) {
        o->SetText(MutilLge::GetValue("LABEL_OK"));
        o->onClick.Add([this] { Close(); });
    }
    if (auto* o = w->GetChildByPath("dipanel.settingBtn")) {
        o->SetText(std::string(LgeLib::Use.Current()));
        o->onClick.Add([this] { OnThemes(); });
    }
}

void UnlockWnd::OnThemes() {
    // A second tap on the button is ignored, so the windows are hidden and the callback is handed
    // over once.
    if (toThemes_) return;
    toThemes_ = true;
    for (UIBaseWindow* g : GameWindows()) g->Hide();
    Hide();
    ThemeWnd::Open(
        [] {
            // The list is built again instead of reusing the earlier pointers, since a game window
            // may have gone while the themes were open.
            for (UIBaseWindow* g : GameWindows()) g->Show();
            if (Exist()) Instance()->close(nullptr);
        },
        ThemeWnd::kThemeTab);
}

void UnlockWnd::close(toolkit::EventContext* ev) {
    // Moved into a local first, so the action can run after the base class has closed the window
    // without touching its members, and a repeated close finds it empty.
    auto cb = std::exchange(cb_, nullptr);
    UIBaseWindow::close(ev);
    if (cb) cb();
}

}  // namespace pebblix
