/*
 * Times how long the stop window stays open and chooses the closing advert from that span. InitMgr
 * binds the message that leads to OpenStopWnd, which makes the window on first use and reopens the
 * same object later. OnOpen stores the start time and OnClose subtracts it from the current one.
 */
#include "meta/StopMgr.h"

#include <string>

#include "core/Msg.h"
#include "engine/app.h"
#include "platform/SDKUtils.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"

namespace pebblix {

namespace {
double Now() {
    return engine::App::HasCurrent() ? engine::App::Current().time().realtimeSinceStartup() : 0;
}
}  // namespace

StopWnd::Advert StopWnd::AdvertFor(int seconds, bool interVideoReady) {
    // The limit itself is not long enough: 300 gives Interstitial, 301 gives InterstitialVideo if
    // one is ready.
    return seconds > kLongAwaySeconds && interVideoReady ? Advert::InterstitialVideo : Advert::Interstitial;
}

bool StopWnd::OnOpen() {
    OpenStopTime_ = Now();
    if (toolkit::Controller* c = Wnd_ ? Wnd_->GetController("language") : nullptr) {
        const std::string lge = SDKUtils::inst() ? SDKUtils::inst()->GetLanguage() : std::string("English");
        if (c->HasPage(lge)) c->SetSelectedPage(lge);
    }
    return UIBaseManaged::OnOpen();
}

bool StopWnd::OnClose() {
    // The cast drops the fraction, so 300.9 seconds counts as 300.
    const int s = static_cast<int>(Now() - OpenStopTime_);
    const bool ok = UIBaseManaged::OnClose();
    if (AdvertFor(s, Msg::HasIntersVideo()) == Advert::InterstitialVideo) {
        Msg::AnalyticsLog("OpenStopTime", "离线时间【插页激励】:" + std::to_string(s));
        Msg::ShowInterstitialVideo([](bool) {});
    } else {
        Msg::AnalyticsLog("OpenStopTime", "离线时间【插页】:" + std::to_string(s));
        Msg::ShowInterstitial([](bool) {});
    }
    return ok;
}

void StopMgr::InitMgr() {
    Bind(MsgID::OpenStopWnd, [this](IMsg* m) { return OpenStopWnd(m); });
}

IMsgRst* StopMgr::OpenStopWnd(IMsg* /*msg*/) {
    if (!Wnd_) Wnd_ = std::make_unique<StopWnd>();
    // Already up: it keeps the time it first opened.
    if (!Wnd_->Exist() || Wnd_->closing()) Wnd_->Open();
    return nullptr;
}

}  // namespace pebblix
