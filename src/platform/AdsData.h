#pragma once
#include <string>
#include <vector>

namespace pebblix {

class Config;

// The game's ad accounts, from "ads.…" of the config: the ad SDK's unit ids (one each), the
// mediation app key and banner id, the publisher identifier for the consent request and the
// privacy page. The top banner has no id, so it never loads.
struct AdsData {
    static inline std::vector<std::string> RelayBannerID_{""};
    static inline std::vector<std::string> BannerIDs_;
    static inline std::vector<std::string> BtmBannerIDs_, BigBannerIDs_, VideoIDs1_, VideoIDs2_, IntersIDs_,
        IntersVideoIDs_;
    static inline std::vector<std::string> AppOpenIDs_;  // the native part's app-open advert (desktop)
    static inline std::string MediationAppKey, PublisherId, PrivacyUrl;

    // Reads the accounts; a missing key leaves that list empty (its slot never loads).
    static void Load(const Config& config);
};

}  // namespace pebblix
