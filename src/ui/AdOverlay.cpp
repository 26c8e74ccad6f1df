/*
 * Draws the advert layer from an AdView handed to Apply. The first Apply builds the components
 * hidden under the root; each later one places them again and updates visibility, countdown,
 * progress bar and accent colours. BannerRect is the single source of banner places: Place uses it
 * for drawing and FreeOfBanners for the space left over, so the two agree. Both are static and
 * need no overlay, only a root.
 */
#include "ui/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/UIPackage.h"
#include "ui/LocalizedText.h"

namespace pebblix {

namespace {
constexpr float kBannerGap = 8;  // between a top banner and the screen edge
constexpr engine::Color kSdkAccent{255, 179, 0, 255}, kRelayAccent{0, 170, 150, 255};

// The banners' sizes as their components are made, read once.
engine::Vec2 SourceSize(const char* component) {
    // Measuring means building a whole object, so each size is kept for the life of the process. A
    // failed creation returns an empty size and is not stored, so the next call tries again.
    static std::map<std::string, engine::Vec2> known;
    if (auto it = known.find(component); it != known.end()) return it->second;
    if (!toolkit::UIPackage::GetByName("UtilsPkg")) toolkit::UIPackage::AddPackage("UI/UtilsPkg");
    auto obj = toolkit::UIPackage::CreateObject("UtilsPkg", component);
    if (!obj) return {};
    const engine::Vec2 s = obj->sourceSize();
    // The object was made only to be measured and never joins the root.
    obj->Dispose();
    known.emplace(component, s);
    return s;
}
}  // namespace

engine::Rect AdOverlay::BannerRect(int bit) {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!root) return {};
    const float w = root->width(), h = root->height();
    switch (bit) {
        case 1: {
            const float bh = SourceSize("AdBanner").y;
            return {0, 0, w, bh};
        }
        case 2: {
            const engine::Vec2 s = SourceSize("AdBigBanner");
            // Centred across the root: a 600 wide banner on a 1000 wide root starts at x = 200.
            // Its top follows the design area, not the root's own edge.
            return {(w - s.x) / 2, root->designRect().y + kBannerGap, s.x, s.y};
        }
        case 4: {
            const float bh = SourceSize("AdBanner").y;
            return {0, h - bh, w, bh};
        }
        default:
            return {};
    }
}

engine::Rect AdOverlay::FreeOfBanners(uint8_t mask) {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!root) return {};
    float top = 0, bottom = root->height();
    // A mask of 255 is a special value that reserves nothing, although its bits include all three
    // banners.
    if (mask == 255) return {0, top, root->width(), bottom};
    for (int bit : {1, 2}) {
        if (!(mask & bit)) continue;
        const engine::Rect r = BannerRect(bit);
        // With both top banners in the mask the lower edge wins. The height check matters for the
        // big banner: without its component the rectangle is empty but its y is still below the
        // design top, which would push the free area down.
        if (r.h > 0) top = std::max(top, r.y + r.h);
    }
    if (mask & 4) {
        const engine::Rect r = BannerRect(4);
        if (r.h > 0) bottom = std::min(bottom, r.y);
    }
    // On a root 1000 high with strips of 100 at top and bottom, this gives y = 100 and a height of
    // 800. Banners that overlap give a height of 0, never a negative one.
    return {0, top, root->width(), std::max(bottom - top, 0.0f)};
}

AdOverlay::AdOverlay(std::function<void()> onClose) : onClose_(std::move(onClose)) {}

AdOverlay::~AdOverlay() {
    // Something else may have disposed a component already, so that is checked first.
    for (auto* c : {&full_, &top_, &big_, &bottom_})
        if (*c && !(*c)->isDisposed()) (*c)->Dispose();
}

// Builds one component of the package and adds it to the root, hidden until Apply shows it.
// Returns null without a root, or with a warning when the item is missing or is not a GComponent,
// so callers check each pointer.
std::shared_ptr<toolkit::GComponent> AdOverlay::Make(const char* component, const char* name, int sorting) {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!root) return nullptr;
    std::shared_ptr<toolkit::GComponent> com;
    if (auto obj = toolkit::UIPackage::CreateObject("UtilsPkg", component))
        com = std::dynamic_pointer_cast<toolkit::GComponent>(obj);
    if (!com) {
        engine::Log::Warn(std::string("AdOverlay: no component UtilsPkg/") + component +
                          "; ads are not drawn");
        return nullptr;
    }
    com->SetName(name);
    com->SetSortingOrder(sorting);
    com->SetVisible(false);
    root->AddChild(com);
    SetMText(com->GetChildByPath("badge.adLab"), "LABEL_AD");
    return com;
}

// Runs on every Apply, so the layer follows a root whose size changes.
void AdOverlay::Place() {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!root) return;
    const float w = root->width(), h = root->height();
    if (full_) {
        full_->SetXY(0, 0);
        full_->SetSize(w, h);
    }
    // The same places that windows lay themselves out around.
    for (auto [c, bit] : {std::pair{&bottom_, 4}, std::pair{&top_, 1}, std::pair{&big_, 2}}) {
        if (!*c) continue;
        const engine::Rect r = BannerRect(bit);
        (*c)->SetSize(r.w, r.h);
        (*c)->SetXY(r.x, r.y);
    }
}

void AdOverlay::Apply(const AdView& v) {
    if (!built_) {
        // Set before building, so it happens once per overlay: a component that could not be made
        // then stays null, and the code below skips it.
        built_ = true;
        if (!toolkit::UIPackage::GetByName("UtilsPkg")) toolkit::UIPackage::AddPackage("UI/UtilsPkg");
        full_ = Make("AdOverlay", "AdOverlay", kFullSorting);
        bottom_ = Make("AdBanner", "AdBannerBottom", kBannerSorting);
        top_ = Make("AdBanner", "AdBannerTop", kBannerSorting);
        big_ = Make("AdBigBanner", "AdBannerBig", kBannerSorting);
        if (full_) {
            SetMText(full_->GetChildByPath("panel.hintLab"), "LABEL_AD_WATCH_TO_END");
            SetMText(full_->GetChild("demoLab"), "LABEL_AD_DEMO");
            if (auto* btn = full_->GetChild("closeBtn"))
                btn->onClick.Add([this](toolkit::EventContext& e) {
                    // Keeps the click on the button from travelling on to the objects around it.
                    e.StopPropagation();
                    if (onClose_) onClose_();
                });
        }
        for (auto* b : {&top_, &big_, &bottom_})
            if (*b) SetMText((*b)->GetChild("demoLab"), "LABEL_AD_DEMO");
    }
    Place();
    if (full_) {
        full_->SetVisible(v.fullScreen);
        if (v.fullScreen) {
            // Above anything added since, such as a window opened under the ad.
            if (auto* root = toolkit::GRoot::inst()) root->AddChild(full_);
            // Rounded up, so 4.2 seconds left shows 5, and 0 appears only once the time has run
            // out.
            const int seconds = static_cast<int>(std::ceil(std::max(0.0, v.remaining)));
            // The text is written only when the whole second changes, not on every call.
            if (seconds != shownSeconds_) {
                shownSeconds_ = seconds;
                if (auto* t = full_->GetChildByPath("panel.countLab")) t->SetText(std::to_string(seconds));
            }
            if (auto* hint = full_->GetChildByPath("panel.hintLab")) hint->SetVisible(v.rewarded);
            if (auto* bar = full_->GetChildByPath("panel.bar")) {
                // The share already played: 10 seconds left of 40 gives 0.75 of the track's width.
                // A length of 0 counts as finished, which also avoids dividing by it, and the
                // clamp below covers a remaining time outside the range.
                const float done = v.length > 0 ? static_cast<float>(1 - v.remaining / v.length) : 1.0f;
                if (auto* track = full_->GetChildByPath("panel.track"))
                    bar->SetWidth(track->width() * std::clamp(done, 0.0f, 1.0f));
            }
            if (auto* btn = full_->GetChild("closeBtn")) btn->SetVisible(v.closable);
            if (auto* ring = full_->GetChildByPath("panel.ring"))
                ring->SetColor(v.fullFromRelay ? kRelayAccent : kSdkAccent);
        } else {
            // No countdown value equals -1, so the next full-screen advert writes its text even if
            // it starts at the same second.
            shownSeconds_ = -1;
        }
    }
    if (top_) top_->SetVisible(v.top);
    if (big_) big_->SetVisible(v.big);
    if (bottom_) {
        bottom_->SetVisible(v.bottom);
        if (auto* fill = bottom_->GetChildByPath("badge.fill"))
            fill->SetColor(v.bottomFromRelay ? kRelayAccent : kSdkAccent);
    }
}

// Takes the same bits as BannerRect; the result is also null before the first Apply.
toolkit::GComponent* AdOverlay::banner(int bit) const {
    switch (bit) {
        case 1:
            return top_.get();
        case 2:
            return big_.get();
        case 4:
            return bottom_.get();
        default:
            return nullptr;
    }
}

toolkit::GObject* AdOverlay::closeBtn() const {
    return full_ ? full_->GetChild("closeBtn") : nullptr;
}

bool AdOverlay::fullVisible() const {
    return full_ && full_->visible();
}

bool AdOverlay::bannerVisible(int bit) const {
    auto* b = banner(bit);
    return b && b->visible();
}

}  // namespace pebblix
