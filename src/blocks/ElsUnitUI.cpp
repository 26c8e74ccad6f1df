/*
 * Holds the state of one square and mirrors it to a view when there is one; each view access is
 * guarded, so the state logic also runs without it. Status, colour and hint each drive a selector
 * of the view. Ready2Fill_ and PreStatus_ carry what a preview needs to judge the cell and to undo
 * itself. In a clear, BomBom empties the cell and hands out a pooled copy, BeginCarsh delays that
 * copy by its ring, and Carsh plays the effect and gives it back to the pool.
 */
#include "blocks/ElsUnitUI.h"

#include <algorithm>

#include "blocks/CrashBox.h"
#include "blocks/Els1010.h"
#include "blocks/ElsAddOneWnd.h"
#include "core/Msg.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/EffectLayer.h"

namespace pebblix {

using toolkit::GTween;

namespace {
constexpr engine::Vec2 kOffScreen{5000, 5000};
constexpr float kHighlightAlpha = 0.6f;
constexpr float kRingDelay = 0.04f;  // seconds per ring of the clear's ripple

void Select(toolkit::Controller* c, int page) {
    // A missing selector or a page it does not have is ignored, so a colour without a page leaves
    // the old page showing.
    if (c && page >= 0 && page < c->pageCount()) c->SetSelectedIndex(page);
}
}  // namespace

bool ElsUnitUI::SymbolsOn() {
    return PrefsCacheMgr::GetInt(kSymbolsKey, 0) == 1;
}

void ElsUnitUI::SetSymbolsOn(bool on) {
    PrefsCacheMgr::SetInt(kSymbolsKey, on ? 1 : 0);
    if (Els1010::inst && Els1010::inst->Wnd()) Els1010::inst->Wnd()->RefreshSymbols();
}

ElsUnitUI::~ElsUnitUI() {
    // The delayed calls of SetGray and BeginCarsh capture this object, so they must not outlive
    // it.
    GTween::Kill(static_cast<const void*>(this));
}

bool ElsUnitUI::Prebuild(int perStep) {
    const PoolBase* pool = PoolsMgr::FindPool(kPoolType);
    const int made = pool ? pool->CreateCount : 0;
    if (made >= kPrebuilt) return false;
    // The last step is cut to what is left: with 130 of the 136 made and a step of 10, it makes 6.
    // That call still returns true; the next one returns false.
    PoolsMgr::Prefill<ElsUnitUI>(std::min(perStep, kPrebuilt - made), [](ElsUnitUI& u) { u.Build(); });
    return true;
}

void ElsUnitUI::Build() {
    // A view that went down with its window (a bursting copy when the window closed) is not reused.
    if (box && !box->isDisposed()) return;
    // The selectors belong to the old view, so they are dropped with it. If the new view cannot be
    // made they stay null, which the setters accept.
    box.reset();
    CtrlStatus_ = Color_ = TipsCtrl_ = Symbol_ = nullptr;
    TipsTransition_ = nullptr;
    if (!toolkit::UIPackage::GetByName(kPkg)) toolkit::UIPackage::AddPackage(std::string("UI/") + kPkg);
    box = toolkit::UIPackage::CreateObject(kPkg, kCom);
    auto* com = box ? box->asCom() : nullptr;
    if (!com) {
        static bool told = false;
        if (!told) engine::Log::Error("blocks: component 1010AddOne/elsunit is missing; cells are not drawn");
        told = true;
        box.reset();
        return;
    }
    box->SetTouchable(false);
    TipsCtrl_ = com->GetController("Tips");
    CtrlStatus_ = com->GetController("Status");
    Color_ = com->GetController("color");
    Symbol_ = com->GetController("symbol");
    TipsTransition_ = com->GetTransition("show");
}

ElsUnitUI* ElsUnitUI::SetValue(int index, int x, int y, toolkit::GComponent* root, engine::Vec2 pos,
                               int colorIndex) {
    // Without a parent no view is made, but a view the pooled cell already has is still moved and
    // reset below.
    if (root) Build();
    Index_ = index;
    X_ = x;
    Y_ = y;
    pos_ = pos;
    if (box) {
        if (root && box->parent() != root) root->AddChild(box);
        box->SetXY(pos);
        box->SetScale(1, 1);
        box->SetAlpha(1);
    }
    SetColor(colorIndex);
    RefreshSymbol();
    return this;
}

void ElsUnitUI::ShowStatus() {
    Select(CtrlStatus_, static_cast<int>(status_));
    if (box) box->SetAlpha(status_ == ElsStatus::HIGHLIGHT ? kHighlightAlpha : 1);
}

void ElsUnitUI::SetStatus(ElsStatus s) {
    status_ = s;
    ShowStatus();
    // A filled cell can no longer be a suggested target, so its hint ends here.
    if (s == ElsStatus::FILL) SetTips(Tips::NONE);
}

void ElsUnitUI::SetStatus(ElsStatus status, int colorindex) {
    SetStatus(status);
    SetColor(colorindex);
}

void ElsUnitUI::SetColor(int c) {
    color_ = c;
    Select(Color_, c);
}

void ElsUnitUI::RefreshSymbol() {
    if (Symbol_) Select(Symbol_, SymbolsOn() ? 1 : 0);
}

void ElsUnitUI::SetHighlight(int colorIndex) {
    SetColor(colorIndex);
    SetStatus(ElsStatus::HIGHLIGHT);
}

void ElsUnitUI::SetReadyBom(bool bom) {
    if (bom) {
        // Remembers what to return to when the preview ends: a cell the piece is about to cover
        // counts as filled. Mark a cell only once per preview, since a second call would see
        // READY_BOM instead of the original status.
        PreStatus_ = Ready2Fill_ || status_ == ElsStatus::FILL ? ElsStatus::FILL : ElsStatus::NONE;
        SetStatus(ElsStatus::READY_BOM);
    } else {
        SetStatus(PreStatus_);
    }
}

void ElsUnitUI::SetNone() {
    SetStatus(ElsStatus::NONE);
    // Also forgets the preview, so that a later SetReadyBom(false) cannot bring an old FILL back.
    PreStatus_ = ElsStatus::NONE;
    Ready2Fill_ = false;
}

bool ElsUnitUI::CanPush() const {
    // A highlighted cell is still empty, and a READY_BOM cell is judged by its status before the
    // preview. Ready2Fill_ blocks both, because the cell is already promised to a piece.
    switch (status_) {
        case ElsStatus::NONE:
        case ElsStatus::HIGHLIGHT:
            return !Ready2Fill_;
        case ElsStatus::READY_BOM:
            return PreStatus_ == ElsStatus::NONE && !Ready2Fill_;
        default:
            return false;
    }
}

void ElsUnitUI::SetTips(Tips t) {
    tips = t;
    Select(TipsCtrl_, static_cast<int>(t));
    if (!TipsTransition_) return;
    if (t == Tips::NONE) {
        if (TipsTransition_->playing()) TipsTransition_->Stop(true, false);
    } else if (!TipsTransition_->playing()) {
        // Loops until the hint is cleared; a repeated request leaves the running loop alone
        // instead of restarting it.
        TipsTransition_->Play({}, -1);
    }
}

bool ElsUnitUI::Gray() const {
    return gray_;
}

void ElsUnitUI::SetGrayNow(bool g) {
    gray_ = g;
    if (box) box->SetGrayed(g);
}

void ElsUnitUI::SetGray(float t, bool isGray) {
    // Bound to this cell so that Reset can cancel it; otherwise a late call could grey the cell in
    // its next use.
    GTween::DelayedCall(t).SetTarget(static_cast<const void*>(this)).OnComplete([this, isGray] {
        SetGrayNow(isGray);
    });
}

engine::Vec2 ElsUnitUI::xy() const {
    return box ? box->xy() : pos_;
}

engine::Vec2 ElsUnitUI::GlobalXY() const {
    // Without a view there is no size to take a centre from, so the placement position is
    // returned.
    if (!box) return pos_;
    return box->LocalToRoot({box->width() * 0.5f, box->height() * 0.5f});
}

engine::Vec2 ElsUnitUI::XY() const {
    if (!box || !box->parent()) return pos_;
    toolkit::GComponent* p = box->parent();
    return p->TransformPoint(box->xy(), p->parent());
}

void ElsUnitUI::SetXY(engine::Vec2 offset) {
    // Moves by an offset rather than to a position: (100, 50) with (10, 0) ends at (110, 50).
    pos_ = pos_ + offset;
    if (box) box->SetXY(box->xy() + offset);
}

void ElsUnitUI::SetScale(float s) {
    if (box) box->SetScale(s, s);
}

int ElsUnitUI::GetKey() const {
    int s = 0;
    // Highlight and clear preview share the code of a filled cell.
    switch (status_) {
        case ElsStatus::NONE:
            s = 0;
            break;
        case ElsStatus::FILL:
        case ElsStatus::HIGHLIGHT:
        case ElsStatus::READY_BOM:
            s = 1;
            break;
        case ElsStatus::NOUSE:
            s = 4;
            break;
        case ElsStatus::READY:
            s = 5;
            break;
    }
    // Colour 3 and filled gives 3 * 256 + 1 + 1 = 770; an empty cell of colour 0 gives 1.
    return color_ * 256 + s + 1;
}

ElsUnitUI* ElsUnitUI::Clone() const {
    auto* c = PoolsMgr::Get<ElsUnitUI>();
    if (!c) return nullptr;
    // The copy joins the same parent at the same place. MinDisBom_ is carried over below because
    // BeginCarsh takes its delay from it; the grey state and preview fields are not copied.
    c->SetValue(Index_, X_, Y_, box ? box->parent() : nullptr, xy(), color_);
    c->SetStatus(status_);
    c->MinDisBom_ = MinDisBom_;
    return c;
}

ElsUnitUI* ElsUnitUI::BomBom() {
    // Copy first: SetNone wipes the status that the copy has to show. The cell is emptied even
    // when the pool yields no copy and null is returned.
    ElsUnitUI* copy = Clone();
    SetNone();
    return copy;
}

void ElsUnitUI::BeginCarsh() {
    // Ring 0 bursts after 0.08 s and ring 3 after 0.2 s, which makes the clear spread outwards.
    GTween::DelayedCall(static_cast<float>(MinDisBom_ + 2) * kRingDelay)
        .SetTarget(static_cast<const void*>(this))
        .OnComplete([this] { Carsh(); });
}

void ElsUnitUI::Carsh() {
    // Position and visibility are read before the cell goes back to the pool, because Reset takes
    // the view off its parent.
    const engine::Vec2 at = GlobalXY();
    const bool shown = box != nullptr;
    if (shown)
        if (auto* fx = PoolsMgr::Get<Huang>()) fx->SetValue(at);
    PoolsMgr::Reset(this);
    if (shown) Msg::Send(MsgID::PlareStar, at);
}

void ElsUnitUI::Reset() {
    GTween::Kill(static_cast<const void*>(this));
    X_ = Y_ = Index_ = -1;
    MinDisBom_ = 0;
    SetGrayNow(false);
    SetTips(Tips::NONE);
    SetNone();
    SetColor(0);
    pos_ = {};
    // The view is detached but kept, so the next Build can return early and reuse it.
    if (box) {
        GTween::Kill(box.get());
        box->SetScale(1, 1);
        box->RemoveFromParent();
    }
}

void ElsUnitUI::ResetToParent() {
    if (!box || !box->parent()) return;
    toolkit::GComponent* grand = box->parent()->parent();
    // Taken out of its direct parent and parked off screen; the cell keeps both its state and its
    // view.
    if (grand) grand->AddChild(box);
    box->SetXY(kOffScreen);
}

}  // namespace pebblix
