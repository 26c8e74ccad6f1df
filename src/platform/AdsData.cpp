/*
 * Copies the ad accounts from the config into static lists and strings. One turns a key into a
 * list of one id, or an empty list when the value is absent or empty.
 */
#include "platform/AdsData.h"

#include "core/Config.h"

namespace pebblix {

namespace {
std::vector<std::string> One(const Config& c, const char* key) {
    std::string id = c.GetString(key, "");
    if (id.empty()) return {};
    return {std::move(id)};
}
}  // namespace

void AdsData::Load(const Config& c) {
    BannerIDs_ = One(c, "ads.topBannerUnit");
    BtmBannerIDs_ = One(c, "ads.bottomBannerUnit");
    BigBannerIDs_ = One(c, "ads.bigBannerUnit");
    VideoIDs1_ = One(c, "ads.videoUnit1");
    VideoIDs2_ = One(c, "ads.videoUnit2");
    IntersIDs_ = One(c, "ads.interstitialUnit");
    IntersVideoIDs_ = One(c, "ads.rewardedInterstitialUnit");
    AppOpenIDs_ = One(c, "ads.appOpenUnit");
    // Unlike the other lists this one keeps exactly one element, even when the id is empty.
    RelayBannerID_ = {c.GetString("ads.mediationBannerId", "")};
    MediationAppKey = c.GetString("ads.mediationAppKey", "");
    PublisherId = c.GetString("ads.publisherId", "");
    PrivacyUrl = c.GetString("privacyUrl", "");
}

}  // namespace pebblix
