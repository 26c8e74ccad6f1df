/*
 * Puts a two-way question to the player in a modal window and, separately, dims the screen with a
 * black layer. Ask() stores the caller's callback and the page address, then shows the window;
 * OnCreate() fills the shared dialog panel with the two answers and the link. Either answer goes
 * through Answer(), which hands its status string to the stored callback and closes the window.
 * The dimming layer is one shared object that Set() builds on demand and Alpha() reads back.
 */
#include "ui/ConsentWnd.h"

#include <algorithm>
#include <cmath>

#include "data/SoundManager.h"
#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GGraph.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"
#include "toolkit/UIPackage.h"
#include "ui/LocalizedText.h"

namespace pebblix {

// With no window root nothing can be shown: the callback is called at once with an empty string,
// which is neither of the two statuses, so a caller must be ready for that third value.
void ConsentWnd::Ask(const std::string& privacyUrl, std::function<void(std::string)> answer) {
    if (!UIRoot::inst()) {
        engine::Log::Warn("consent: no window root yet; the question waits");
        if (answer) answer("");
        return;
    }
    auto* self = Instance();
    self->answer_ = std::move(answer);
    self->privacyUrl_ = privacyUrl;
    if (self->privacyBtn_) self->privacyBtn_->SetVisible(!privacyUrl.empty());
    self->Show();
    // The system's dialog on a phone: above the game's windows, the splash included.
    if (auto* w = self->Wnd()) w->SetSortingOrder(kSorting);
}

void ConsentWnd::OnCreate() {
    auto* w = Wnd();
    auto* panel = w->GetChild("dipanel") ? w->GetChild("dipanel")->asCom() : nullptr;
    // Without the panel, or without its "okBtn" below, the rest is skipped and the button pointers
    // stay null, which is why Ask() tests privacyBtn_ before using it.
    if (!panel) return;
    if (close_btn) close_btn->SetVisible(false);
    if (auto* t = panel->GetChildByPath("ribbon.title")) SetMText(t, "LABEL_CONSENT_TITLE");
    auto* desc = panel->GetChild("descLab");
    if (desc) {
        SetMText(desc, "LABEL_CONSENT_DESC");
        // The text gives up 60 units of height for the link, which is placed 70 above the buttons.
        desc->SetHeight(desc->height() - 60);
    }
    yesBtn_ = panel->GetChild("okBtn");
    if (!yesBtn_) return;
    SetMText(yesBtn_, "LABEL_CONSENT_PERSONALIZED");
    yesBtn_->onClick.Add([this] { Answer(kPersonalized); });
    if (auto no = toolkit::UIPackage::CreateObject("UtilsPkg", "BlueBtn")) {
        noBtn_ = panel->AddChild(no);
        const float gap = 20;
        // The pair is centred with the new button on the left. In a panel 800 wide with two
        // buttons of 250, total is 520 and left is 140, so they start at 140 and 410 and leave 140
        // free on the right.
        const float total = yesBtn_->width() + gap + noBtn_->width();
        const float left = (panel->width() - total) / 2;
        noBtn_->SetXY(left, yesBtn_->y());
        yesBtn_->SetX(left + noBtn_->width() + gap);
        SetMText(noBtn_, "LABEL_CONSENT_NON_PERSONALIZED");
        noBtn_->onClick.Add([this] { Answer(kNonPersonalized); });
    }
    // The privacy page link, between the text and the answers.
    {
        auto link = std::make_shared<toolkit::GTextField>();
        link->SetFontSize(28);
        link->SetColor({30, 110, 200, 255});
        link->SetAlign(toolkit::AlignH::Center);
        link->SetVerticalAlign(toolkit::AlignV::Middle);
        link->SetSingleLine(true);
        link->SetAutoSize(toolkit::AutoSizeType::Shrink);
        link->SetTouchable(true);
        link->SetName("privacyLab");
        privacyBtn_ = panel->AddChild(link);
        privacyBtn_->SetSize(panel->width() - 100, 56);
        privacyBtn_->SetXY(50, yesBtn_->y() - 70);
        SetMText(privacyBtn_, "LABEL_PRIVACY_POLICY");
        privacyBtn_->onClick.Add([this] {
            SoundManager::PlayClip("通用按钮");
            // The address comes from the caller, so just the two web schemes, in lower case, reach
            // the platform; anything else, an empty string included, is logged and not opened.
            if (!privacyUrl_.starts_with("https://") && !privacyUrl_.starts_with("http://")) {
                engine::Log::Warn("consent: privacy page \"" + privacyUrl_ + "\" is not a web address");
                return;
            }
            if (engine::App::HasCurrent()) engine::App::Current().platform().OpenUrl(privacyUrl_);
        });
    }
}

void ConsentWnd::Answer(const char* status) {
    // The callback is taken out of the member before it runs, so a second press finds none and one
    // question gets at most one answer.
    auto answer = std::move(answer_);
    answer_ = nullptr;
    if (answer) answer(status);
    close(nullptr);
}

namespace {
std::shared_ptr<toolkit::GGraph>& Dim() {
    static std::shared_ptr<toolkit::GGraph> dim;
    return dim;
}
}  // namespace

// Opacity falls in a straight line from 0.7 at brightness 0 through 0.35 at 0.5 to 0 at 1; values
// above 1 count as 1.
void BrightnessOverlay::Set(float value) {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    auto& dim = Dim();
    // A layer that was disposed, or that hangs under a root since replaced, is dropped here so
    // that a new one is made for the current root.
    if (dim && (dim->isDisposed() || !root || dim->parent() != root)) dim.reset();
    if (!root) return;
    if (!std::isfinite(value) || value < 0) {
        if (dim) dim->SetVisible(false);
        return;
    }
    if (!dim) {
        dim = std::make_shared<toolkit::GGraph>();
        dim->SetName("BrightnessOverlay");
        dim->SetTouchable(false);
        dim->SetSortingOrder(kSorting);
        root->AddChild(dim);
    }
    // Drawn again on each call, so the rectangle takes the root's present size.
    dim->DrawRect(root->width(), root->height(), {0, 0, 0, 255});
    dim->SetXY(0, 0);
    // Never black: at the lowest brightness the game stays readable.
    dim->SetAlpha(0.7f * (1.0f - std::clamp(value, 0.0f, 1.0f)));
    dim->SetVisible(true);
}

float BrightnessOverlay::Alpha() {
    auto& dim = Dim();
    // A hidden layer still holds the alpha of its last dimming, so visibility decides first.
    if (!dim || dim->isDisposed() || !dim->visible()) return 0;
    return dim->alpha();
}

}  // namespace pebblix
