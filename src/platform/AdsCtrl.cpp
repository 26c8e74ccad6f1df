#include "platform/AdsCtrl.h"

#include <functional>
#include <utility>

#include "core/Msg.h"
#include "engine/log.h"
#include "platform/VexUtilsAds.h"

namespace pebblix {

namespace {
// The caller's completion, counting a watched video first.
std::function<void(bool)> Counted(IMsg* m) {
    std::function<void(bool)> cb;
    if (auto* c = dynamic_cast<MsgCallBackBool*>(m)) cb = std::move(c->Cb_);
    return [cb = std::move(cb)](bool ok) {
        if (ok) ++AdsCtrl::OnlineShowVideoNum_;
        if (cb) cb(ok);
    };
}
}  // namespace

// A new run starts with no banner asked for.
AdsCtrl::AdsCtrl() {
    OnlineShowVideoNum_ = 0;
    Current_ = 0;
    VexUtilsAds::BannerShowTop_ = VexUtilsAds::BannerShowBtm_ = VexUtilsAds::BannerShowBig_ = false;
}

void AdsCtrl::ApplyMask(int mask) {
    if (mask == kNoPreference || mask == Current_) return;
    if (mask < 0 || mask > kNoPreference) {
        engine::Log::Warn("AdsCtrl: banner mask " + std::to_string(mask) + " ignored");
        return;
    }
    Current_ = mask;
    if (mask & kTop)
        VexUtilsAds::OnShowTopBanner();
    else
        VexUtilsAds::TopBannerDestory();
    if (mask & kBig)
        VexUtilsAds::OnShowBigBanner();
    else
        VexUtilsAds::BigBannerDestory();
    if (mask & kBottom)
        VexUtilsAds::OnShowBannerBtm();
    else
        VexUtilsAds::BtmBannerDestory();
}

void AdsCtrl::InitMgr() {
    // Without the ad component there is no ad layer: the show messages go unanswered (null), so the
    // callers know, and no completion runs.
    Bind(MsgID::AdsPos, [](IMsg* m) -> IMsgRst* {
        if (auto* v = dynamic_cast<MsgInt*>(m)) ApplyMask(v->Value_);
        return MsgRstInt::One();
    });
    Bind(MsgID::ShowVideo, [](IMsg* m) -> IMsgRst* {
        if (!VexUtilsAds::inst()) return nullptr;
        VexUtilsAds::OnShowVideo(Counted(m));
        return MsgRstInt::One();
    });
    Bind(MsgID::HasVideo,
         [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(VexUtilsAds::CanLookVideo() ? 1 : 0); });
    Bind(MsgID::ShowInterstitial, [](IMsg* m) -> IMsgRst* {
        if (!VexUtilsAds::inst()) return nullptr;
        std::function<void(bool)> cb;
        if (auto* c = dynamic_cast<MsgCallBackBool*>(m)) cb = std::move(c->Cb_);
        VexUtilsAds::OnShowInterstitial(std::move(cb));
        return MsgRstInt::Zero();
    });
    Bind(MsgID::HasInterstitialVideo,
         [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(VexUtilsAds::CanLookInterVideo() ? 1 : 0); });
    // Answered like the rewarded video: a null answer would read as "no ad layer" to the caller.
    Bind(MsgID::ShowIntersVideo, [](IMsg* m) -> IMsgRst* {
        if (!VexUtilsAds::inst()) return nullptr;
        VexUtilsAds::OnShowInterVideo(Counted(m));
        return MsgRstInt::One();
    });
}

}  // namespace pebblix
