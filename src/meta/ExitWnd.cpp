/*
 * Asks whether to leave and, on a yes, quits through an interstitial or a timer, whichever answers
 * first. From that moment leaving_ blocks both a second OnOk and close, so the window stays up
 * until the application ends.
 */
#include "meta/ExitWnd.h"

#include <memory>

#include "core/Msg.h"
#include "data/MutilLge.h"
#include "engine/app.h"
#include "platform/VexUtilsAds.h"
#include "toolkit/GComponent.h"
#include "ui/LocalizedText.h"

namespace pebblix {

namespace {
void Quit() {
    if (engine::App::HasCurrent()) engine::App::Current().Quit();
}
}  // namespace

void ExitWnd::OnCreate() {
    auto* w = Wnd();
    VexUtilsAds::OnShowBigBanner();
    SetMText(w->GetChildByPath("dipanel.ribbon"), "LABEL_EXIT_TITLE");
    SetMText(w->GetChildByPath("dipanel.descLab"), "LABEL_EXIT_DESC");
    if (auto* o = w->GetChildByPath("dipanel.OkBtn")) {
        SetMText(o, "LABEL_EXIT_OK");
        o->onClick.Add([this] { OnOk(); });
    }
    if (auto* o = w->GetChildByPath("dipanel.CancelBtn")) {
        SetMText(o, "LABEL_EXIT_STAY");
        o->onClick.Add([this] { close(nullptr); });
    }
}

void ExitWnd::OnOk() {
    if (leaving_) return;
    leaving_ = true;
    // Shared by all copies of once, so the advert's answer and the timer lead to one Quit. If the
    // advert answers after 2 seconds, the timer at 3 finds the flag set and does nothing.
    auto done = std::make_shared<bool>(false);
    auto once = [done](bool) {
        if (*done) return;
        *done = true;
        Quit();
    };
    // Nobody answering the advert request, or an ad layer that never reports, is no reason to stay.
    if (!Msg::ShowInterstitial(once)) once(false);
    if (!*done && engine::App::HasCurrent())
        engine::App::Current().DelayedCall(kQuitAfter, [once] { once(false); });
}

void ExitWnd::close(toolkit::EventContext* ev) {
    if (leaving_) return;
    VexUtilsAds::BigBannerDestory();
    UIBaseWindow::close(ev);
}

}  // namespace pebblix
