#include "platform/VexUtilsAds.h"

#include "core/Config.h"
#include "data/PrefsCacheMgr.h"
#include "data/TaskMgr.h"
#include "engine/app.h"
#include "engine/log.h"
#include "ui/AdOverlay.h"

namespace pebblix {

using Kind = sdk::DemoAds::Kind;

sdk::DemoAdsConfig VexUtilsAds::ReadConfig(const Config& c) {
    sdk::DemoAdsConfig d;
    d.loadSeconds = c.GetDouble("ads.demoLoadSeconds", d.loadSeconds);
    d.fillRate = c.GetDouble("ads.demoFillRate", d.fillRate);
    d.retrySeconds = c.GetDouble("ads.demoRetrySeconds", d.retrySeconds);
    d.videoSeconds = c.GetDouble("ads.demoVideoSeconds", d.videoSeconds);
    d.interstitialSeconds = c.GetDouble("ads.demoInterstitialSeconds", d.interstitialSeconds);
    d.videoCloseAfterSeconds = c.GetDouble("ads.demoVideoCloseAfterSeconds", d.videoCloseAfterSeconds);
    d.alwaysFill = c.GetBool("ads.demoAlwaysFill", d.alwaysFill);
    d.fail = c.GetBool("ads.demoFail", d.fail);
    d.slow = c.GetBool("ads.demoSlow", d.slow);
    d.slowLoadSeconds = c.GetDouble("ads.demoSlowLoadSeconds", d.slowLoadSeconds);
    return d;
}

VexUtilsAds* VexUtilsAds::Install(engine::App& app, const Config& config) {
    if (!config.GetBool("ads.demoEnabled", true)) return nullptr;
    engine::GameObject* main = app.scene().Find("main");
    if (!main) {
        engine::Log::Error("VexUtilsAds: no object \"main\"; no ads this run");
        return nullptr;
    }
    const auto cfg = ReadConfig(config);
    if (auto* have = main->GetComponent<VexUtilsAds>()) {
        have->ads_->SetConfig(cfg);
        return have;
    }
    return &main->AddComponent<VexUtilsAds>(cfg);
}

VexUtilsAds::VexUtilsAds(sdk::DemoAdsConfig cfg) {
    engine::Random* random = engine::App::HasCurrent() ? &engine::App::Current().random() : nullptr;
    ads_ = std::make_unique<sdk::DemoAds>(cfg, random);
    ads_->SetFinished([this](Kind k, bool completed) {
        result_ = completed;
        resultKind_ = k;
    });
    overlay_ = std::make_unique<AdOverlay>([this] {
        ads_->Close();
        Refresh();
    });
}

VexUtilsAds::~VexUtilsAds() {}

void VexUtilsAds::Update() {
    const double dt = engine::App::HasCurrent() ? engine::App::Current().time().unscaledDeltaTime() : 0;
    ads_->Tick(dt);
    if (result_) {
        const bool ok = *result_;
        const Kind k = resultKind_.value_or(Kind::Video);
        result_.reset();
        resultKind_.reset();
        if (ok && sdk::DemoAds::IsRewarded(k)) TaskMgr::CompleteLookAds();
        CallBack(ok);
    }
    Refresh();
}

void VexUtilsAds::Refresh() {
    AdView v;
    v.fullScreen = ads_->showing();
    if (v.fullScreen) {
        v.rewarded = sdk::DemoAds::IsRewarded(ads_->current());
        v.remaining = ads_->remaining();
        v.length = ads_->length(ads_->current());
        v.closable = ads_->closable();
    }
    const bool banners = !RemoveAds();
    v.top = banners && BannerShowTop_ && ads_->IsReady(Kind::BannerTop);
    v.big = banners && BannerShowBig_ && ads_->IsReady(Kind::BannerBig);
    v.bottom = banners && BannerShowBtm_ && ads_->IsReady(Kind::BannerBottom);
    overlay_->Apply(v);
}

void VexUtilsAds::CallBack(bool status) {
    if (!CallBack_) return;
    auto cb = std::move(CallBack_);
    CallBack_ = nullptr;
    cb(status);
}

ADS_STATUS VexUtilsAds::Status(Kind k) const {
    switch (ads_->state(k)) {
        case sdk::DemoAds::State::NotLoaded:
            return ADS_STATUS::NONE;
        case sdk::DemoAds::State::Loading:
            return ADS_STATUS::LOAD;
        case sdk::DemoAds::State::Ready:
            return ADS_STATUS::DONE;
        case sdk::DemoAds::State::Showing:
            return ADS_STATUS::SHOW;
    }
    return ADS_STATUS::NONE;
}

void VexUtilsAds::Show(Kind kind, std::function<void(bool)> action) {
    // One pending completion: while an ad is on screen a second request is refused and the first
    // keeps its completion.
    if (ads_->showing() || !ads_->Show(kind)) {
        if (action) action(false);
        return;
    }
    CallBack_ = std::move(action);
    Refresh();
}

bool VexUtilsAds::CanLookVideo() {
    return inst() && inst()->ads_->IsReady(Kind::Video);
}

bool VexUtilsAds::CanLookInterVideo() {
    return inst() && inst()->ads_->IsReady(Kind::IntersVideo);
}

bool VexUtilsAds::RemoveAds() {
    return PrefsCacheMgr::GetInt("REMOVE_ADS", 0) == 1;
}

void VexUtilsAds::OnShowVideo(std::function<void(bool)> action) {
    if (!inst()) {
        if (action) action(false);
        return;
    }
    inst()->Show(Kind::Video, std::move(action));
}

void VexUtilsAds::OnShowInterVideo(std::function<void(bool)> action) {
    if (!inst()) {
        if (action) action(false);
        return;
    }
    inst()->Show(Kind::IntersVideo, std::move(action));
}

void VexUtilsAds::OnShowInterstitial(std::function<void(bool)> action) {
    if (RemoveAds()) {
        if (action) action(true);
        return;
    }
    if (!inst()) {
        if (action) action(false);
        return;
    }
    inst()->Show(Kind::Interstitial, std::move(action));
}

void VexUtilsAds::OnShowBannerBtm() {
    if (!RemoveAds()) BannerShowBtm_ = true;
}
void VexUtilsAds::OnShowTopBanner() {
    if (!RemoveAds()) BannerShowTop_ = true;
}
void VexUtilsAds::OnShowBigBanner() {
    if (!RemoveAds()) BannerShowBig_ = true;
}
void VexUtilsAds::BtmBannerDestory() {
    BannerShowBtm_ = false;
}
void VexUtilsAds::TopBannerDestory() {
    BannerShowTop_ = false;
}
void VexUtilsAds::BigBannerDestory() {
    BannerShowBig_ = false;
}

}  // namespace pebblix
