/*
 * Runs the game's ads from one per-frame update: it ticks the providers, repeats the consent
 * question until the ads have started, polls the slots for outcomes and refreshes the overlay. The
 * consent answer arrives through ReceiveMessage and OkBack and leads to InitAds, which builds the
 * slots once; the static entry points therefore have to cope with slots that do not exist yet. A
 * full-screen request parks its completion in CallBack_, and either a failed show or a later
 * Update delivers it through CallBack.
 */
#include "platform/VexUtilsAds.h"

#include "core/Config.h"
#include "core/MainScript.h"
#include "core/Msg.h"
#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/TaskMgr.h"
#include "engine/app.h"
#include "engine/log.h"
#include "platform/AdsData.h"
#include "platform/SDKUtils.h"
#include "ui/AdOverlay.h"

namespace pebblix {

namespace {
constexpr double kStartRetrySeconds = 5;
constexpr double kAwaySeconds = 10;         // away from the app for longer than this …
constexpr double kMinPlaySeconds = 60;      // … after this much play: an interstitial on return
constexpr double kAppOpenLateSeconds = 20;  // past this much play a launch's advert is dropped

// The values already in `d` serve as the defaults, so an absent key leaves its setting alone. The
// prefix is joined without a separator: "ads.demo" and "FillRate" give "ads.demoFillRate".
sdk::DemoNetworkConfig ReadNetwork(const Config& c, const std::string& p, sdk::DemoNetworkConfig d) {
    d.initSeconds = c.GetDouble(p + "InitSeconds", d.initSeconds);
    d.loadSeconds = c.GetDouble(p + "LoadSeconds", d.loadSeconds);
    d.fillRate = c.GetDouble(p + "FillRate", d.fillRate);
    d.retrySeconds = c.GetDouble(p + "RetrySeconds", d.retrySeconds);
    d.videoSeconds = c.GetDouble(p + "VideoSeconds", d.videoSeconds);
    d.interstitialSeconds = c.GetDouble(p + "InterstitialSeconds", d.interstitialSeconds);
    d.videoCloseAfterSeconds = c.GetDouble(p + "VideoCloseAfterSeconds", d.videoCloseAfterSeconds);
    d.alwaysFill = c.GetBool(p + "AlwaysFill", d.alwaysFill);
    d.fail = c.GetBool(p + "Fail", d.fail);
    d.slow = c.GetBool(p + "Slow", d.slow);
    d.slowLoadSeconds = c.GetDouble(p + "SlowLoadSeconds", d.slowLoadSeconds);
    d.failShow = c.GetBool(p + "FailShow", d.failShow);
    d.silentOpen = c.GetBool(p + "SilentOpen", d.silentOpen);
    d.initFail = c.GetBool(p + "InitFail", d.initFail);
    return d;
}

double Now() {
    return engine::App::HasCurrent() ? engine::App::Current().time().realtimeSinceStartup() : 0;
}
double PlayTime() {
    return engine::App::HasCurrent() ? engine::App::Current().time().time() : 0;
}
}  // namespace

VexUtilsAds::Settings VexUtilsAds::ReadConfig(const Config& c) {
    Settings s;
    s.direct = ReadNetwork(c, "ads.demo", s.direct);
    s.relay = ReadNetwork(c, "ads.relay", s.relay);
    return s;
}

VexUtilsAds* VexUtilsAds::Install(engine::App& app, const Config& config) {
    // Comes before the enabled check, so the ad accounts are read even when no component is added.
    AdsData::Load(config);
    if (!config.GetBool("ads.demoEnabled", true)) return nullptr;
    engine::GameObject* main = app.scene().Find("main");
    if (!main) {
        engine::Log::Error("VexUtilsAds: no object \"main\"; no ads this run");
        return nullptr;
    }
    const auto settings = ReadConfig(config);
    // A repeated install keeps the component with its consent answer, slots and pending
    // completion; only the provider settings change.
    if (auto* have = main->GetComponent<VexUtilsAds>()) {
        have->Configure(settings);
        return have;
    }
    return &main->AddComponent<VexUtilsAds>(settings);
}

VexUtilsAds::VexUtilsAds(Settings settings) {
    engine::Random* random = engine::App::HasCurrent() ? &engine::App::Current().random() : nullptr;
    sdk_ = std::make_unique<sdk::DemoAdSdk>(settings.direct, random);
    relay_ = std::make_unique<sdk::DemoMediation>(settings.relay, random);
    env_.sdk = sdk_.get();
    env_.relay = relay_.get();
    RemoveAds_ = PrefsCacheMgr::GetInt("REMOVE_ADS", 0) == 1;
    overlay_ = std::make_unique<AdOverlay>([this] {
        // The close signal does not say whose ad is on screen, so both providers are told. Refresh
        // then updates the overlay without waiting for the next frame.
        sdk_->CloseShowing();
        relay_->CloseShowing();
        Refresh();
    });
}

// Members are destroyed in reverse order of declaration, and the slots are declared before the
// providers. Without these resets sdk_ and relay_ would be gone while the slots still existed.
VexUtilsAds::~VexUtilsAds() {
    // The slots hold handlers on the providers: they go first.
    TopAds_.reset();
    BtmAds_.reset();
    BigAds_.reset();
    VideoAds1_.reset();
    VideoAds2_.reset();
    InterAds_.reset();
    InterVideoAds_.reset();
}

void VexUtilsAds::Configure(Settings settings) {
    sdk_->SetConfig(settings.direct);
    relay_->SetConfig(settings.relay);
}

bool VexUtilsAds::FullScreenShowing() const {
    return sdk_->showing() || relay_->showing();
}

void VexUtilsAds::Update() {
    const double dt = engine::App::HasCurrent() ? engine::App::Current().time().unscaledDeltaTime() : 0;
    env_.playTime = PlayTime();
    // A backgrounded app plays no ad: the one on screen waits for the return.
    if (!paused_) {
        // Ticking comes before the polling below, so an outcome that arises in this tick can be
        // reported in the same frame.
        sdk_->Tick(dt);
        relay_->Tick(dt);
    }
    TryStart(dt);
    // The slots are built only by InitAds, so this test also guards the unchecked pointers below.
    if (IsChildAds_ != 0 && isLinkAdsed) {
        // A slot's Update gives -1 while there is nothing to report; 1 completes the pending
        // request with true and any other value with false.
        for (auto* v : {VideoAds1_.get(), VideoAds2_.get()})
            if (int r = v->Update(dt); r != -1) CallBack(r == 1);
        if (int r = InterAds_->Update(dt); r != -1) CallBack(r == 1);
        if (int r = InterVideoAds_->Update(dt); r != -1) CallBack(r == 1);
        for (auto* b : {TopAds_.get(), BtmAds_.get(), BigAds_.get()}) b->Update(dt);
        UpdateAppOpen();
    }
    Refresh();
}

void VexUtilsAds::TryStart(double dt) {
    // The ad layer belongs to a started game: its consent question needs the window root.
    if (isLinkAdsed || !MainScript::inst() || !MainScript::inst()->initialized()) return;
    if (engine::App::HasCurrent() && !engine::App::Current().device().internetReachable) return;
    // `time` starts at 0, so with a dt of 0.016 it drops to -0.016 and the first question goes out
    // at once; the next follows about 5 seconds later. The returns above leave the countdown
    // untouched, so time spent offline does not count.
    time -= dt;
    if (time >= 0) return;
    time = kStartRetrySeconds;
    sdk_->SetiOSAppPauseOnBackground(true);
    if (ISDKUtils* bridge = SDKUtils::inst())
        bridge->RequestConsentInfoUpdate(AdsData::PublisherId, true, AdsData::PrivacyUrl);
    else
        engine::Log::Warn("ads: no native bridge to ask for consent");
}

bool VexUtilsAds::ReceiveMessage(std::string_view method, const std::string& arg) {
    if (method != "OkBack") return false;
    OkBack(arg);
    return true;
}

void VexUtilsAds::OkBack(const std::string& status) {
    VexUtilsAds* self = inst();
    if (!self) return;
    // An unknown answer before any known one leaves IsChildAds_ at 0 and the ads unstarted, so
    // TryStart keeps asking. After a known answer it changes nothing, because InitAds returns at
    // once when the ads have started. A later known answer still updates IsChildAds_.
    if (status == "NON_PERSONALIZED") {
        self->IsChildAds_ = 1;
    } else if (status == "PERSONALIZED") {
        self->IsChildAds_ = 2;
    } else if (self->IsChildAds_ == 0) {
        engine::Log::Info("ads: consent answer \"" + status + "\" is not one we know; asking again");
        return;
    }
    self->InitAds();
}

void VexUtilsAds::InitAds() {
    if (isLinkAdsed) return;
    // Ends the consent questions in TryStart and makes a second call return early, so the slots
    // are never built twice.
    isLinkAdsed = true;
    // No provider starts before the player has answered the consent question.
    sdk_->Initialize([this] {
        sdk_->SetAgeRestrictedUser(true);
        sdk_->SetHasUserConsent(true);
    });
    // Set before Init, so that the completion cannot arrive without a handler.
    relay_->onInitCompleted = [this] { OnRelayInit(); };
    relay_->Init(AdsData::MediationAppKey);

    VideoAds1_ = std::make_unique<VideoMgr>(env_, AdsData::VideoIDs1_);
    VideoAds2_ = std::make_unique<VideoMgr>(env_, AdsData::VideoIDs2_);
    InterVideoAds_ = std::make_unique<InterstitialVideoMgr>(env_, AdsData::IntersVideoIDs_);
    InterAds_ = std::make_unique<InterstitialMgr>(env_, AdsData::IntersIDs_);
    using Pos = sdk::DemoAdSdk::BannerPos;
    using Size = sdk::DemoAdSdk::BannerSize;
    TopAds_ =
        std::make_unique<BannerMgr>(env_, AdsData::BannerIDs_, Pos::Top, Size::Adaptive, BannerShowTop_);
    BtmAds_ = std::make_unique<BannerMgr>(env_, AdsData::BtmBannerIDs_, Pos::Bottom, Size::Adaptive,
                                          BannerShowBtm_);
    BigAds_ = std::make_unique<BannerMgr>(env_, AdsData::BigBannerIDs_, Pos::Top, Size::MediumRectangle,
                                          BannerShowBig_);
    // Banners asked for before the start load now.
    if (BannerShowTop_) TopAds_->BeginLoad();
    if (BannerShowBtm_) BtmAds_->BeginLoad();
    if (BannerShowBig_) BigAds_->BeginLoad();
}

void VexUtilsAds::OnRelayInit() {
    // BtmAds_ is made after InterAds_ and VideoAds1_ in InitAds, so this one test covers the slots
    // used below. Keep that order if the construction changes.
    if (!BtmAds_) return;
    BtmAds_->AddRelay(env_, AdsData::RelayBannerID_, BannerShowBtm_);
    if (BannerShowBtm_) BtmAds_->RelayAds_->BeginLoad(false);
    InterAds_->AddRelay(env_);
    VideoAds1_->AddRelay(env_);
}

void VexUtilsAds::ShowAppOpen() {
    if (auto* self = inst()) self->appOpenWanted_ = true;
}

// Works across frames: one pass starts the load, and later passes wait until the advert is loaded
// and no other full-screen ad or pending completion is in the way. The conditions for dropping it
// are tested on each pass, so at 20.5 seconds of play even a loaded advert is given up.
void VexUtilsAds::UpdateAppOpen() {
    if (!appOpenWanted_) return;
    // An advert that comes long after the launch is no app-open advert any more.
    if (RemoveAds() || AdsData::AppOpenIDs_.empty() || PlayTime() > kAppOpenLateSeconds) {
        appOpenWanted_ = false;
        appOpen_.reset();
        return;
    }
    if (!appOpen_) {
        appOpen_ =
            sdk_->Load(sdk::DemoAdSdk::Format::AppOpen, AdsData::AppOpenIDs_[0], IAds::CreateAdRequest());
        appOpen_->OnAdFailedToLoad = [this](const std::string& error) {
            engine::Log::Info("ads: no app-open advert: " + error);
            appOpenWanted_ = false;
        };
        return;
    }
    if (!appOpen_->loaded() || FullScreenShowing() || HasPending()) return;
    appOpenWanted_ = false;
    appOpen_->Show();
    appOpen_.reset();
}

void VexUtilsAds::OnApplicationFocus(bool focused) {
    if (!focused) {
        t = Now();
        if (ISDKUtils* bridge = SDKUtils::inst()) bridge->SetBadger(TaskMgr::RedNum());
        return;
    }
    // Both limits are strict: 12 seconds away after 90 seconds of play shows an interstitial,
    // exactly 10 seconds away does not.
    if (Now() - t > kAwaySeconds && PlayTime() > kMinPlaySeconds) {
        // Restarts the measure, so a second focus event without a loss in between does not count
        // the same absence again.
        t = Now();
        // OnShowInterstitial overwrites CallBack_, so going ahead with a request pending would
        // lose that request's completion.
        if (!HasPending()) OnShowInterstitial(nullptr);
    }
}

void VexUtilsAds::OnApplicationPause(bool paused) {
    // Holds back only the provider ticks; Update goes on polling the slots and refreshing the
    // overlay.
    paused_ = paused;
    relay_->OnApplicationPause(paused);
}

void VexUtilsAds::Refresh() {
    AdView v;
    sdk::DemoScreen a = sdk_->screen(), b = relay_->screen();
    // The direct provider wins if both report a full-screen ad; the relay's is drawn only when the
    // direct one has none. The bottom banner follows the same rule.
    const sdk::DemoScreen& full = a.full ? a : b;
    v.fullScreen = full.full;
    v.rewarded = full.rewarded;
    v.remaining = full.remaining;
    v.length = full.length;
    v.closable = full.closable;
    // Once ads are removed the banners vanish from the view at the next refresh, whatever the
    // providers still report. Full-screen ads are not filtered here.
    const bool banners = !RemoveAds();
    v.top = banners && a.top;
    v.big = banners && a.big;
    v.bottom = banners && (a.bottom || b.bottom);
    v.fullFromRelay = !a.full && b.full;
    v.bottomFromRelay = !a.bottom && b.bottom;
    overlay_->Apply(v);
}

void VexUtilsAds::CallBack(bool status) {
    if (!CallBack_) return;
    // Taken out before it runs, so a completion that requests another ad can store a new one
    // without having it wiped on return. The explicit null is needed because a moved-from
    // std::function has no specified content.
    auto cb = std::move(CallBack_);
    CallBack_ = nullptr;
    cb(status);
}

bool VexUtilsAds::CanLookVideo() {
    VexUtilsAds* self = inst();
    // InitAds makes the two video slots together, so testing the first covers the second.
    if (!self || !self->VideoAds1_) return false;
    return self->VideoAds1_->ReadyTime() > 0 || self->VideoAds2_->ReadyTime() > 0;
}

bool VexUtilsAds::CanLookInterVideo() {
    VexUtilsAds* self = inst();
    return self && self->InterVideoAds_ && self->InterVideoAds_->HasLoaded();
}

bool VexUtilsAds::RemoveAds() {
    // The saved value is read on each call as well, so a purchase written after construction
    // counts even if the static flag was not updated.
    return RemoveAds_ || PrefsCacheMgr::GetInt("REMOVE_ADS", 0) == 1;
}

std::function<void(bool)> VexUtilsAds::Counting(std::function<void(bool)> action) {
    return [action = std::move(action)](bool ok) {
        if (ok) {
            // The task side counts the video and feeds the piggy bank; without it, the piggy bank
            // still hears of the video.
            TaskMgr::CompleteLookAds();
        }
        // Runs after the counting, so the caller's action sees the tasks already updated; on
        // failure it runs with nothing counted.
        if (action) action(ok);
    };
}

void VexUtilsAds::OnShowVideo(std::function<void(bool)> action) {
    VexUtilsAds* self = inst();
    if (!self || self->FullScreenShowing()) {
        if (action) action(false);
        return;
    }
    // Stored before the slots are checked, so the failure path below and the later outcome both
    // answer through CallBack. The refusal above calls `action` directly, since CallBack_ may
    // belong to the ad on screen.
    self->CallBack_ = Counting(std::move(action));
    // Values above 0 mean loaded, and a missing slot counts as -1. With 40 and 25 the second slot
    // is picked, with 30 and 30 the first, and with -1 and 25 the second.
    const int t1 = self->VideoAds1_ ? self->VideoAds1_->ReadyTime() : -1;
    const int t2 = self->VideoAds2_ ? self->VideoAds2_->ReadyTime() : -1;
    if (t1 <= 0 && t2 <= 0) {
        self->CallBack(false);
        return;
    }
    // The one loaded earlier goes first; it is the likelier to expire.
    VideoMgr* pick = t2 <= 0 || (t1 > 0 && t1 <= t2) ? self->VideoAds1_.get() : self->VideoAds2_.get();
    pick->Show();
    self->Refresh();
}

void VexUtilsAds::OnShowInterVideo(std::function<void(bool)> action) {
    VexUtilsAds* self = inst();
    if (!self || self->FullScreenShowing()) {
        if (action) action(false);
        return;
    }
    self->CallBack_ = Counting(std::move(action));
    // Show both tries and reports whether it worked, so no readiness check comes first.
    if (!self->InterVideoAds_ || !self->InterVideoAds_->Show()) {
        self->CallBack(false);
        return;
    }
    self->Refresh();
}

void VexUtilsAds::OnShowInterstitial(std::function<void(bool)> action) {
    // Reports success without showing anything, so a flow that waits for the interstitial carries
    // on for a player who removed ads.
    if (RemoveAds()) {
        if (action) action(true);
        return;
    }
    VexUtilsAds* self = inst();
    if (!self || self->FullScreenShowing()) {
        if (action) action(false);
        return;
    }
    // Not wrapped in Counting, so an interstitial does not count as a watched video.
    self->CallBack_ = std::move(action);
    if (!self->InterAds_ || !self->InterAds_->Show()) {
        self->CallBack(false);
        return;
    }
    self->Refresh();
}

void VexUtilsAds::OnShowBannerBtm() {
    if (RemoveAds()) return;
    // Recorded before looking for the component, so a request made ahead of the ad start is kept
    // and InitAds loads the banner then.
    BannerShowBtm_ = true;
    if (auto* self = inst(); self && self->BtmAds_) self->BtmAds_->BeginLoad();
}
void VexUtilsAds::OnShowTopBanner() {
    if (RemoveAds()) return;
    BannerShowTop_ = true;
    if (auto* self = inst(); self && self->TopAds_) self->TopAds_->BeginLoad();
}
void VexUtilsAds::OnShowBigBanner() {
    if (RemoveAds()) return;
    BannerShowBig_ = true;
    if (auto* self = inst(); self && self->BigAds_) self->BigAds_->BeginLoad();
}
void VexUtilsAds::BtmBannerDestory() {
    // Clearing the flag also stops a banner that has not been built yet from loading at the start.
    // RemoveAds is not consulted here, so a banner shown before the purchase can still be hidden.
    BannerShowBtm_ = false;
    if (auto* self = inst(); self && self->BtmAds_) self->BtmAds_->HideAds();
}
void VexUtilsAds::TopBannerDestory() {
    BannerShowTop_ = false;
    if (auto* self = inst(); self && self->TopAds_) self->TopAds_->HideAds();
}
void VexUtilsAds::BigBannerDestory() {
    BannerShowBig_ = false;
    if (auto* self = inst(); self && self->BigAds_) self->BigAds_->HideAds();
}

}  // namespace pebblix
