/*
 * Builds a piece from pooled squares under one component and runs its drag over the board. Refash
 * fills the view; OnMoveBegin and OnMoveUpdate move it and call Check, which keeps the previewed
 * cells in CtrlPanelUnit_ and the cells of full lines in CanBomUnit_. OnMoveEnd either lands the
 * piece, ending in GTouchRelease, which turns that preview into filled cells and points, or
 * returns it to StartPos_ through GoHome. OnTouch_ gates the handlers: -1 idle, 0 picked up, 1
 * moving, 2 let go. Delayed calls are targeted at this object, so Reset and the destructor can
 * cancel them.
 */
#include "blocks/ElsGroupUI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "blocks/ElsPanelUI.h"
#include "blocks/ElsParams.h"
#include "blocks/ElsUnitUI.h"
#include "core/Msg.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/UIPackage.h"
#include "ui/Effects.h"

namespace pebblix {

using engine::Vec2;
using toolkit::EaseType;
using toolkit::GTween;

namespace {
constexpr float kPitch = static_cast<float>(ElsParams::Dis_);
constexpr float kSlideIn = 800;

void Sound(const char* name) {
    Msg::Send(MsgID::PlayClipSound, name);
}

// Scales the squares one by one instead of Root_, so gaps open between them while their spacing
// stays at full size. A running scale tween is killed first, or two tweens would write the same
// property.
void ScaleSquares(const std::vector<ElsUnitUI*>& units, float from, float to, float duration, EaseType ease) {
    for (ElsUnitUI* u : units) {
        toolkit::GObject* v = u->View();
        if (!v) continue;
        GTween::Kill(v, toolkit::TweenPropType::Scale, false);
        v->SetScale(from, from);
        v->TweenScale({to, to}, duration).SetEase(ease);
    }
}
}  // namespace

ElsGroupUI::ElsGroupUI() : Root_(std::make_shared<toolkit::GComponent>()) {
    Root_->SetName("ElsGroup");
    Root_->SetTouchable(false);
    // The lift follows the root's height: -220 at a height of 1136, -440 at 2272.
    if (toolkit::GRoot* root = toolkit::GRoot::inst()) TouchOffSetY_ = {0, root->height() / 1136.0f * -kLift};
}

ElsGroupUI::~ElsGroupUI() {
    // Two kills are needed: the delayed calls are targeted at this object, the position shake at
    // Root_.
    GTween::Kill(static_cast<const void*>(this));
    GTween::Kill(Root_.get());
    for (ElsUnitUI* u : ContentUnits_) PoolsMgr::Reset(u);
    for (ElsUnitUI* u : NeedDestroy_) PoolsMgr::Reset(u);
    if (light_) light_->Dispose();
    Root_->RemoveFromParent();
}

void ElsGroupUI::ResetExtents() {
    // Inverted limits, so the first square's position replaces both minimum and maximum.
    MinWidth_ = MinHeight_ = 9999;
    MaxWidth_ = MaxHeight_ = -9999;
}

int ElsGroupUI::GetSum(int index) {
    return index * (index + 1) / 2;
}

void ElsGroupUI::Refash(int slot, int color, StepTable data, toolkit::GComponent* root, Vec2 xy,
                        bool isMoveEff) {
    Release_ = false;
    OnTouch_ = -1;
    MinDisUnit_ = nullptr;
    PushD_ = false;
    StartPos_ = xy;
    PanelRoot_ = root;
    GTween::Kill(Root_.get());
    if (root) root->AddChild(Root_);
    Root_->SetXY(xy);
    ColorIndex_ = color;
    Solt_ = slot;
    Offset_ = data;
    for (ElsUnitUI* u : ContentUnits_) PoolsMgr::Reset(u);
    ContentUnits_.clear();
    ResetExtents();
    Vec2 p{0, 0};
    int i = 0;
    for (const ElsStep& s : data) {
        p = p + Vec2{s.dx * kPitch, s.dy * kPitch};
        auto* u = PoolsMgr::Get<ElsUnitUI>();
        u->SetValue(i++, s.dx, s.dy, Root_.get(), p, color);
        u->SetStatus(ElsStatus::FILL);
        // gray_ is carried over from before this call, so a greyed view stays grey with its new
        // squares until SetGray or Reset changes it.
        u->SetGrayNow(gray_);
        ContentUnits_.push_back(u);
        MinWidth_ = std::min(MinWidth_, p.x);
        MaxWidth_ = std::max(MaxWidth_, p.x);
        MinHeight_ = std::min(MinHeight_, p.y);
        MaxHeight_ = std::max(MaxHeight_, p.y);
    }
    // Centres the piece on Root_'s origin. The extents hold square positions, not far edges, hence
    // the extra kPitch: two squares side by side span 0 to kPitch, giving x = -kPitch and y =
    // -kPitch / 2.
    BigOffSetData_ = {-(MaxWidth_ + MinWidth_ + kPitch) / 2, -(MaxHeight_ + MinHeight_ + kPitch) / 2};
    // Lower rows over upper ones.
    std::vector<ElsUnitUI*> unitsSort = ContentUnits_;
    std::stable_sort(unitsSort.begin(), unitsSort.end(), [](const ElsUnitUI* a, const ElsUnitUI* b) {
        return a->xy().x + 10 * a->xy().y < b->xy().x + 10 * b->xy().y;
    });
    for (size_t k = 0; k < unitsSort.size(); ++k)
        if (auto* v = unitsSort[k]->View()) Root_->SetChildIndex(v, static_cast<int>(k));
    for (ElsUnitUI* u : ContentUnits_) u->SetXY(BigOffSetData_);
    Root_->SetScale(SmaillSize_, SmaillSize_);
    if (isMoveEff) {
        Root_->SetXY(xy.x + kSlideIn, xy.y);
        Root_->TweenMove(xy, 0.3f);
    }
}

// Shows the piece at full size for 0.8 s, then moves it to StartPos_ in 1.0 s. The shrink starts
// 0.8 s into that move and takes 0.2 s, so both end together; the clean-up follows at 1.1 s, once
// nothing moves any more.
void ElsGroupUI::ShowGroup(Vec2 xy, int /*curIndex*/) {
    StartPos_ = xy;
    Root_->SetScale(1, 1);
    if (!ContentUnits_.empty()) {
        ElsUnitUI* anchor = ContentUnits_.front();
        if (toolkit::GObject* v = anchor->View()) {
            if (light_) light_->Dispose();
            light_ = toolkit::UIPackage::CreateObject(ElsUnitUI::kPkg, "lightCom");
            if (light_ && v->asCom()) {
                light_->SetTouchable(false);
                v->asCom()->AddChild(light_);
                light_->SetXY((v->width() - light_->width()) / 2, (v->height() - light_->height()) / 2);
            }
            v->SetScale(0.5f, 0.5f);
            v->TweenScale({1, 1}, 0.2f).SetEase(EaseType::BackOut);
        }
    }
    LifeGuard::Token alive = life_.token();
    GTween::DelayedCall(0.8f).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
        if (alive.expired()) return;
        // StartPos_ is read when the call fires, so a SwitchPos made during the wait changes the
        // destination.
        Root_->TweenMove(StartPos_, 1.0f).SetEase(EaseType::BackIn);
        GTween::DelayedCall(1.1f).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
            if (alive.expired()) return;
            for (ElsUnitUI* u : NeedDestroy_) PoolsMgr::Reset(u);
            NeedDestroy_.clear();
            if (light_) light_->Dispose();
            light_.reset();
        });
        GTween::DelayedCall(0.8f).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
            if (alive.expired()) return;
            Root_->TweenScale({SmaillSize_, SmaillSize_}, 0.2f);
        });
    });
}

// The present squares are not pooled yet but parked in NeedDestroy_, which leaves ContentUnits_
// free for a new piece. ShowGroup's last callback, the next ReadyReset or the destructor gives
// them back.
void ElsGroupUI::ReadyReset() {
    for (ElsUnitUI* u : NeedDestroy_) PoolsMgr::Reset(u);
    NeedDestroy_.clear();
    CanBomUnit_.clear();
    CtrlPanelUnit_.clear();
    for (ElsUnitUI* u : ContentUnits_) {
        NeedDestroy_.push_back(u);
        u->ResetToParent();
    }
    ContentUnits_.clear();
    ResetExtents();
}

void ElsGroupUI::Reset() {
    // A landing cut short (the board reset under it) must not land later on the new board.
    GTween::Kill(static_cast<const void*>(this));
    GTween::Kill(Root_.get());
    for (ElsUnitUI* u : ContentUnits_) PoolsMgr::Reset(u);
    ContentUnits_.clear();
    CtrlPanelUnit_.clear();
    CanBomUnit_.clear();
    MinDisUnit_ = nullptr;
    BomLine_ = 0;
    PushD_ = false;
    // Release_ with an empty CtrlPanelUnit_ means a used-up view; with cells still in it,
    // Landing() would report a drop in progress.
    Release_ = true;
    gray_ = false;
}

void ElsGroupUI::SwitchPos(Vec2 xy) {
    Solt_ = 3;
    StartPos_ = xy;
}

void ElsGroupUI::SetGray(bool v) {
    gray_ = v;
    for (ElsUnitUI* u : ContentUnits_) u->SetGrayNow(v);
}

Vec2 ElsGroupUI::XY() const {
    if (ContentUnits_.empty()) return Root_->xy();
    return ContentUnits_.front()->XY();
}

// With OnlyCheck the preview stays untouched. Otherwise CtrlPanelUnit_ is overwritten, and it is
// left empty on failure, which Confirmed(), Check and OnMoveEnd read as "does not fit".
bool ElsGroupUI::Confirm(ElsUnitUI* unit, bool OnlyCheck) {
    const ElsPanelUI* board = ElsPanelUI::UI_;
    if (OnlyCheck) return ElsPanelUI::Fits(Offset_, unit);
    if (!board || !board->SingleData(Offset_, unit, CtrlPanelUnit_)) {
        CtrlPanelUnit_.clear();
        return false;
    }
    return true;
}

void ElsGroupUI::OnMoveBegin(Vec2 pos) {
    TouchPos_ = pos;
    OnTouch_ = 0;
    // A fresh pick-up previews afresh: the board may have changed since the last one.
    MinDisUnit_ = nullptr;
    GTween::Kill(Root_.get());
    LifeGuard::Token alive = life_.token();
    Root_->TweenMove(pos + TouchOffSetY_, 0.1f).SetEase(EaseType::Linear).OnComplete([this, alive] {
        // Once the finger has moved or let go, a shake would fight the position set by
        // OnMoveUpdate or the tween of OnMoveEnd.
        if (alive.expired() || OnTouch_ != 0) return;
        GTween::Shake(Root_->xy(), 4, 0.15f).SetTarget(Root_.get(), toolkit::TweenPropType::Position);
    });
    ScaleSquares(ContentUnits_, 1, RunScale_, 0.1f, EaseType::BackOut);
    Root_->SetScale(1, 1);
    Sound("点击");
    Check();
    if (PanelRoot_) PanelRoot_->AddChild(Root_);
}

void ElsGroupUI::OnMoveUpdate(Vec2 pos) {
    if (OnTouch_ != 0 && OnTouch_ != 1) return;
    const Vec2 d = pos - TouchPos_;
    // Measured from the pick-up point, not from the last event: a shift of (0.5, 0.9) is ignored,
    // (1, 0) is not.
    if (std::abs(d.x) < 1 && std::abs(d.y) < 1) return;
    if (PanelRoot_) PanelRoot_->AddChild(Root_);
    GTween::Kill(Root_.get());
    OnTouch_ = 1;
    Check();
    Root_->SetXY(pos + TouchOffSetY_);
}

void ElsGroupUI::Withdraw() {
    for (ElsUnitUI* c : CtrlPanelUnit_) c->SetStatus(ElsStatus::NONE);
    CtrlPanelUnit_.clear();
    // Always forgotten once withdrawn: a stale mark restored later would put back cells that a clear
    // has emptied meanwhile.
    for (ElsUnitUI* c : CanBomUnit_) c->SetReadyBom(false);
    CanBomUnit_.clear();
    BomLine_ = 0;
}

// The preview is rebuilt only when the nearest cell changes, while the GetDPos query is sent on
// each call, since the piece can reach the storage slot without a new nearest cell.
void ElsGroupUI::Check() {
    ElsUnitUI* u = ElsPanelUI::GetMinDis(XY());
    if (u != MinDisUnit_) {
        MinDisUnit_ = u;
        // The old preview must go before Confirm and GetBomBlock read the board, or its cells
        // would count as occupied or full.
        Withdraw();
        if (u && Confirm(u)) {
            for (ElsUnitUI* c : CtrlPanelUnit_) c->SetHighlight(ColorIndex_);
            // Needs the highlights set just above: GetBomBlock counts highlighted cells as filled,
            // and that is how lines completed by this piece are found before the drop.
            BomLine_ = ElsPanelUI::GetBomBlock(CanBomUnit_);
            for (ElsUnitUI* c : CanBomUnit_) c->SetReadyBom(true);
        }
    }
    IMsgRst* r = Msg::Send(MsgID::GetDPos, Root_->xy(), !CtrlPanelUnit_.empty());
    PushD_ = r && r->B();
}

void ElsGroupUI::OnMoveEnd(toolkit::EventContext* context) {
    // A release after CancelMove, or a second release, finds 2 here and does nothing.
    if (OnTouch_ == -1 || OnTouch_ == 2) return;
    if (context) context->StopPropagation();
    OnTouch_ = 2;
    GTween::Kill(Root_.get());
    if (!CtrlPanelUnit_.empty() && MinDisUnit_) {
        Sound("方块落下");
        for (ElsUnitUI* c : CtrlPanelUnit_) c->Ready();
        // Set before the tween, while CtrlPanelUnit_ is still filled, so Landing() holds until
        // GTouchRelease resets the view.
        Release_ = true;
        LifeGuard::Token alive = life_.token();
        // The anchor square sits at BigOffSetData_ from the origin, so subtracting it puts the
        // anchor on the cell. For a single square the origin ends half a pitch right of and below
        // the cell's position.
        Root_->TweenMove(MinDisUnit_->xy() - BigOffSetData_, 0.15f)
            .SetEase(EaseType::Linear)
            .OnComplete([this, alive] {
                if (alive.expired()) return;
                ScaleSquares(ContentUnits_, RunScale_, 1, 0.25f, EaseType::BackOut);
                GTween::DelayedCall(0.25f)
                    .SetTarget(static_cast<const void*>(this))
                    .OnComplete([this, alive] {
                        if (!alive.expired()) GTouchRelease();
                    });
            });
        return;
    }
    if (PushD_) {
        // Read before SwitchBtm goes out with this view, because SwitchPos overwrites Solt_ with
        // 3.
        const int old = Solt_;
        Msg::Send(MsgID::SwitchBtm, this);
        Msg::Send(MsgID::SwitchButtom, old, 3);
        Msg::Send(MsgID::RefashButtom, -1);
        Msg::Send(MsgID::Refash1010Group);
    }
    GoHome();
}

void ElsGroupUI::CancelMove() {
    if (!Dragging()) return;
    OnTouch_ = 2;
    GTween::Kill(Root_.get());
    Withdraw();
    MinDisUnit_ = nullptr;
    PushD_ = false;
    Msg::Send(MsgID::GetDPos, Root_->xy(), true);  // lets the storage slot drop its highlight
    GoHome();
}

void ElsGroupUI::GoHome() {
    MinDisUnit_ = nullptr;
    LifeGuard::Token alive = life_.token();
    Root_->TweenScale({SmaillSize_, SmaillSize_}, 0.1f).SetEase(EaseType::Linear);
    Root_->TweenMove(StartPos_, 0.1f).SetEase(EaseType::Linear).OnComplete([this, alive] {
        // A new pick-up within the 0.1 s sets OnTouch_ to 0; without this test the piece in hand
        // would be sent behind its siblings.
        if (alive.expired() || OnTouch_ != 2 || !PanelRoot_) return;
        PanelRoot_->SetChildIndex(Root_.get(), 0);
    });
    ScaleSquares(ContentUnits_, RunScale_, 1, 0.1f, EaseType::Linear);
    Sound("松手方块滑下");
}

// Runs 0.4 s after the release: 0.15 s of travel, then 0.25 s of scaling. Covered cells are filled
// first and cleared second, so cells of a full line take the piece's colour before BomBom.
void ElsGroupUI::GTouchRelease() {
    for (ElsUnitUI* c : CtrlPanelUnit_) c->PreNone();
    int points = 0;
    if (BomLine_ > 0) {
        // Points grow faster than lines: one line gives 10, two give 30, three give 60.
        points = 10 * GetSum(BomLine_);
        Sound("方块消除");
        if (toolkit::GRoot* root = toolkit::GRoot::inst())
            if (auto* pop = PoolsMgr::Get<PopTxt>())
                pop->SetValue(Root_->LocalToRoot({0, 0}), "+" + std::to_string(points), 0.5f, BomLine_, root,
                              true);
    }
    for (ElsUnitUI* c : CtrlPanelUnit_) c->SetStatus(ElsStatus::FILL, ColorIndex_);
    for (ElsUnitUI* c : CanBomUnit_) {
        int best = 99;
        // Distance in rings to the nearest dropped square, diagonals counting as one. For a cell
        // at (2, 5) and squares at (4, 5) and (5, 6) the rings are 2 and 3, so 2 is stored.
        for (const ElsUnitUI* p : CtrlPanelUnit_)
            best = std::min(best, std::max(std::abs(c->X_ - p->X_), std::abs(c->Y_ - p->Y_)));
        c->MinDisBom_ = best;
        if (ElsUnitUI* copy = c->BomBom()) copy->BeginCarsh();
    }
    // Copied because Reset clears the cells and BomLine_. The messages come after Reset, so a
    // handler that refills this slot is not undone by it.
    const int cells = static_cast<int>(CtrlPanelUnit_.size());
    const int lines = BomLine_;
    const int slot = Solt_;
    Reset();
    Msg::Send(MsgID::ElsAddScore, cells, points, lines);
    Msg::Send(MsgID::RefashButtom, slot);
}

}  // namespace pebblix
