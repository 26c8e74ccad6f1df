/*
 * Polls the save store every update and shows or hides a red strip when its failing state changes.
 * The strip is built at the first failure and kept hidden afterwards, so a later failure only lays
 * it out again.
 */
#include "ui/SaveNotice.h"

#include "data/LgeLib.h"
#include "data/PrefsCacheMgr.h"
#include "engine/store.h"
#include "toolkit/GComponent.h"
#include "toolkit/GGraph.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"

namespace pebblix {

namespace {

constexpr float kHeight = 72, kMargin = 12;

}  // namespace

SaveNotice::~SaveNotice() {
    // The root holds the strip as well, so dropping our reference alone would leave it on screen.
    if (strip_ && !strip_->isDisposed()) strip_->Dispose();
}

bool SaveNotice::shown() const {
    return strip_ && shown_ && strip_->visible();
}

void SaveNotice::Build() {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!root) return;
    strip_ = std::make_shared<toolkit::GComponent>();
    strip_->SetName("SaveNotice");
    strip_->SetTouchable(false);
    strip_->SetSortingOrder(kSorting);
    auto bg = std::make_shared<toolkit::GGraph>();
    bg->SetName("bg");
    strip_->AddChild(bg);
    auto text = std::make_shared<toolkit::GTextField>();
    text->SetName("text");
    toolkit::TextFormat fmt;
    fmt.size = 22;
    fmt.color = {255, 255, 255, 255};
    fmt.align = toolkit::AlignH::Center;
    fmt.valign = toolkit::AlignV::Middle;
    text->SetTextFormat(fmt);
    // A long translation shrinks to fit the strip.
    text->SetAutoSize(toolkit::AutoSizeType::Shrink);
    strip_->AddChild(text);
    root->AddChild(strip_);
}

void SaveNotice::Update() {
    auto* store = PrefsCacheMgr::Store();
    const bool failing = store && store->failing();
    // Work is done only on a change; on other updates the method ends here. No store counts as not
    // failing.
    if (failing == shown_) return;
    shown_ = failing;
    if (!strip_ && failing) Build();
    if (!strip_) return;
    strip_->SetVisible(failing);
    if (!failing) return;
    // Laid out when shown: the language or the screen may have changed since.
    const toolkit::Rect design = toolkit::GRoot::inst()->designRect();
    // A design width of 1080 gives a strip of 1056 and, with 12 on each side, a text of 1032.
    const float w = design.w - 2 * kMargin;
    strip_->SetXY(design.x + kMargin, design.y + kMargin);
    strip_->SetSize(w, kHeight);
    if (auto* bg = strip_->GetChild("bg")) {
        if (auto* g = bg->asGraph()) g->DrawRoundRect(w, kHeight, {150, 30, 30, 230}, 14);
    }
    if (auto* t = strip_->GetChild("text")) {
        t->SetXY(12, 4);
        t->SetSize(w - 24, kHeight - 8);
        t->SetText(std::string(LgeLib::SaveUnavailable.Current()));
    }
}

}  // namespace pebblix
