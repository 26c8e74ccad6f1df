/*
 * Runs the block game's screen: it finds the widgets, turns touches into piece drags and redraws
 * the slots from the controller's pieces. A touch picks the nearest occupied slot into
 * SelectIndex_, and the later touch calls go to that slot's view. RefashGroup and Update3One fill
 * the views, then GameOver counts the pieces that still fit and starts either the storage hint,
 * which Tick shows, or the timed greying that ends in the no-move window. Delayed steps are tied
 * to this object and check its life token first. Widget pointers are valid only between OnOpen and
 * OnClose.
 */
#include "blocks/ElsAddOneWnd.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "blocks/ElsGroupBase.h"
#include "blocks/ElsGroupUI.h"
#include "blocks/ElsPanelUI.h"
#include "blocks/ElsRandom.h"
#include "blocks/ElsStarScore.h"
#include "blocks/ElsUnitUI.h"
#include "core/Msg.h"
#include "data/LgeLib.h"
#include "data/PrefsCacheMgr.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "toolkit/Controller.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GTween.h"
#include "toolkit/TextWarmer.h"
#include "toolkit/Transition.h"
#include "ui/Finger.h"
#include "ui/LocalizedText.h"
#include "ui/UIBase.h"
#include "ui/UIRoot.h"

namespace pebblix {

namespace {
// The tutorial's finger sliding from one point of the root to another, again and again.
void PointFinger(engine::Vec2 from, engine::Vec2 to, float seconds) {
    Finger::OnTouchMove(from, to, seconds, 999);
}
}  // namespace

using engine::Vec2;
using toolkit::GObject;
using toolkit::GTween;

namespace {
float Dist(Vec2 a, Vec2 b) {
    const Vec2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

Vec2 Centre(const GObject* o) {
    if (!o) return {};
    // Markers are anchored at their centre when the layout says so.
    if (o->pivotAsAnchor())
        return o->xy() + Vec2{o->width() * (0.5f - o->pivotX()), o->height() * (0.5f - o->pivotY())};
    return o->xy() + Vec2{o->width() / 2, o->height() / 2};
}

// A missing controller or a page the layout does not have is ignored, so callers can switch pages
// without checking.
void Page(toolkit::Controller* c, int page) {
    if (c && page >= 0 && page < c->pageCount()) c->SetSelectedIndex(page);
}
}  // namespace

ElsAddOneWnd::ElsAddOneWnd() = default;

ElsAddOneWnd::~ElsAddOneWnd() {
    GTween::Kill(static_cast<const void*>(this));
    // The piece views go before the board. Left to the member order the board would be destroyed
    // first, because PanelUI_ is declared after Groups_.
    for (auto& g : Groups_) g.reset();
    PanelUI_.reset();
}

bool ElsAddOneWnd::OnOpen() {
    toolkit::GComponent* w = Wnd_.get();
    if (!w) return false;
    auto child = [w](const char* name) { return w->GetChild(name); };
    GObject* panel = child("_GamePanel");
    GamePanel_ = panel ? panel->asCom() : nullptr;
    if (!GamePanel_) {
        engine::Log::Error("blocks: 1010AddOneWnd has no _GamePanel; the board cannot be shown");
        // The window itself stands in for the panel, so the lookups below have something to search
        // and the rest of the code can run.
        GamePanel_ = w;
    }
    for (int i = 0; i < BoxMax_; ++i)
        r_[static_cast<size_t>(i)] = GamePanel_->GetChild("r" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        P_[static_cast<size_t>(i)] = GamePanel_->GetChild("p" + std::to_string(i + 1));
    // The width of the first marker is also the pick-up radius in OnTouchBegin; without a marker
    // the previous value stays, 150 at first.
    if (r_[0]) DisRect_ = r_[0]->width();

    TouchPanel_ = child("_TouchPanel");
    if (TouchPanel_) {
        TouchPanelPos_ = TouchPanel_->xy();
        TouchPanel_->onTouchBegin.Add([this](toolkit::EventContext& e) { OnTouchBegin(e.position); });
        TouchPanel_->onTouchMove.Add([this](toolkit::EventContext& e) { OnTouchUpdate(e.position); });
        TouchPanel_->onTouchEnd.Add([this](toolkit::EventContext& e) { OnTouchEnd(&e); });
    }

    GObject* img = GamePanel_->GetChild("_PanelImg");
    for (auto& g : Groups_) g.reset();
    // The old board is released before the new one is built; a plain assignment would construct
    // the new board while the old one still exists.
    PanelUI_.reset();
    PanelUI_ = std::make_unique<ElsPanelUI>(GamePanel_, img ? img->xy() : Vec2{});

    auto bar = [&child](const char* name) {
        GObject* o = child(name);
        return o ? o->asProgress() : nullptr;
    };
    MaxScoreLab_ = bar("_MaxScoreLab");
    ScoreLab_ = bar("_ScoreLab");
    for (auto* b : {ScoreLab_, MaxScoreLab_})
        if (b) b->SetMax(2e9);
    if (ScoreLab_)
        if (GObject* d = ScoreLab_->GetChild("descLab")) d->SetText(std::string(LgeLib::Score.Current()));
    if (MaxScoreLab_)
        if (GObject* d = MaxScoreLab_->GetChild("descLab")) d->SetText(std::string(LgeLib::Best.Current()));
    StarScore_ = std::make_unique<ElsStarScore>(w);

    if (GObject* b4 = GamePanel_->GetChild("b_4"))
        DCtrl_ = b4->asCom() ? b4->asCom()->GetController("button") : nullptr;
    PauseBtn_ = child("_PauseBtn");
    if (PauseBtn_) PauseBtn_->onClick.Add([] { Msg::Send(MsgID::Pause); });
    if (GObject* good = child("good"); good && good->asCom()) {
        Goods_ = {good->asCom()->GetTransition("show"), good->asCom()->GetTransition("show2"),
                  good->asCom()->GetTransition("show3")};
        GoodXY_ = good->xy();
        PraiseLabels(*good->asCom());
    }
    PushBlock_ = w->GetController("pushblock");
    IsGameOver_ = false;
    NeedYindao_ = false;
    NeedYindaoBox_ = -1;
    SelectIndex_ = -1;
    GuideLab_ = child("_GuideLab");
    SubCoin_ = w->GetTransition("subcoin");
    BestScore_ = w->GetController("BestScore");
    return UIBaseManaged::OnOpen();
}

bool ElsAddOneWnd::OnClose() {
    GTween::Kill(static_cast<const void*>(this));
    for (auto& g : Groups_) g.reset();
    PanelUI_.reset();
    StarScore_.reset();
    // These pointers lead into the window's widget tree, so they are cleared before the base class
    // closes the window. Methods called on a closed window then meet null instead of old widgets.
    r_ = {};
    P_ = {};
    TouchPanel_ = nullptr;
    GamePanel_ = nullptr;
    ScoreLab_ = MaxScoreLab_ = nullptr;
    BestScore_ = PushBlock_ = DCtrl_ = nullptr;
    PauseBtn_ = GuideLab_ = nullptr;
    Goods_ = {};
    SubCoin_ = nullptr;
    SelectIndex_ = -1;
    return UIBaseManaged::OnClose();
}

Vec2 ElsAddOneWnd::SlotPos(int slot) const {
    if (slot < 0 || slot >= BoxMax_) return {};
    if (const GObject* r = r_[static_cast<size_t>(slot)]) return Centre(r);
    // Without a marker the slots lie in a row 155 apart: x is 85, 240, 395 and 550 for slots 0 to
    // 3, in panel coordinates.
    return {85.0f + 155.0f * static_cast<float>(slot), 940};
}

Vec2 ElsAddOneWnd::ShowPos(int slot) const {
    if (slot < 0 || slot >= 3) return SlotPos(slot);
    if (const GObject* p = P_[static_cast<size_t>(slot)]) return Centre(p);
    return SlotPos(slot) - Vec2{0, 300};
}

Vec2 ElsAddOneWnd::PanelPos(Vec2 screen) const {
    return GamePanel_ ? GamePanel_->GlobalToLocal(screen) : screen;
}

Vec2 ElsAddOneWnd::PanelToRoot(Vec2 p) const {
    return GamePanel_ ? GamePanel_->LocalToRoot(p) : p;
}

Vec2 ElsAddOneWnd::StarPos() const {
    return StarScore_ ? StarScore_->Star() : Vec2{};
}

int ElsAddOneWnd::PushBlockPage() const {
    // A layout without this controller counts as page 1, because page 0 makes GetDPos refuse the
    // storage.
    return PushBlock_ ? PushBlock_->selectedIndex() : 1;
}

int ElsAddOneWnd::DPage() const {
    return DCtrl_ ? DCtrl_->selectedIndex() : 0;
}

// A view that reports Release() counts as an empty slot here, although its object stays in Groups_
// for RefashGroup to reuse. Out-of-range indexes, including a SelectIndex_ of -1, give null.
ElsGroupUI* ElsAddOneWnd::GetGroup(int index) const {
    if (index < 0 || index >= BoxMax_) return nullptr;
    ElsGroupUI* g = Groups_[static_cast<size_t>(index)].get();
    return g && !g->Release() ? g : nullptr;
}

// The slot is not checked, so it must lie in 0 to 3. The flag created tells the caller that the
// view has never been filled.
ElsGroupUI* ElsAddOneWnd::EnsureView(int slot, bool& created) {
    auto& g = Groups_[static_cast<size_t>(slot)];
    created = !g;
    if (!g) g = std::make_unique<ElsGroupUI>();
    return g.get();
}

void ElsAddOneWnd::OnTouchBegin(Vec2 screen) {
    if (!Exist() || closing()) return;
    const Vec2 pos = PanelPos(screen);
    SelectIndex_ = -1;
    // The search starts at the pick-up radius and keeps the nearest slot, so a touch farther from
    // the markers than DisRect_ selects nothing. Where two radii overlap, the closer piece wins.
    float best = DisRect_;
    for (int slot = 0; slot < BoxMax_; ++slot) {
        if (!GetGroup(slot)) continue;
        const float d = Dist(pos, SlotPos(slot));
        if (d < best) {
            best = d;
            SelectIndex_ = slot;
        }
    }
    if (SelectIndex_ < 0) return;
    ElsGroupUI* v = GetGroup(SelectIndex_);
    v->OnMoveBegin(pos);
    if (PanelUI_) PanelUI_->OnlyOnce(v);
}

void ElsAddOneWnd::OnTouchUpdate(Vec2 screen) {
    if (ElsGroupUI* v = GetGroup(SelectIndex_)) v->OnMoveUpdate(PanelPos(screen));
}

void ElsAddOneWnd::OnTouchEnd(toolkit::EventContext* ctx) {
    if (TouchPanel_) TouchPanel_->SetXY(TouchPanelPos_);
    if (ElsGroupUI* v = GetGroup(SelectIndex_)) v->OnMoveEnd(ctx);
}

void ElsAddOneWnd::RefreshSymbols() {
    if (PanelUI_) PanelUI_->RefreshSymbols();
    for (auto& g : Groups_)
        if (g)
            for (ElsUnitUI* u : g->ContentUnits()) u->RefreshSymbol();
}

void ElsAddOneWnd::CancelDrag() {
    ElsGroupUI* v = GetGroup(SelectIndex_);
    // SelectIndex_ keeps its value after the finger lifts, so the view is asked whether a drag is
    // really going on.
    if (v && v->Dragging()) v->CancelMove();
    SelectIndex_ = -1;
    Page(DCtrl_, 0);
}

void ElsAddOneWnd::Tick(int /*tick*/) {
    if (!Exist() || !PanelUI_) return;
    // A window opened over the board takes the touch away: the dragged piece goes home. A tip passing
    // over it (a rank passed while playing) does not.
    if (SelectIndex_ >= 0 && UIRoot::inst()) {
        const auto& stack = UIRoot::inst()->Data();
        auto top = std::find_if(stack.rbegin(), stack.rend(), [](const IUI* ui) { return ui->TakesTouch(); });
        if (top != stack.rend() && *top != this) CancelDrag();
    }
    // GameOver sets this flag and it is used up here, so the finger is started once per hint and
    // not again on every tick.
    if (NeedYindao_) {
        if (NeedYindaoBox_ >= 0)
            PointFinger(PanelToRoot(SlotPos(NeedYindaoBox_)), PanelToRoot(SlotPos(3)), 1.0f);
        Page(PushBlock_, 2);
        NeedYindao_ = false;
    }
    std::array<ElsGroupUI*, BoxMax_> views{};
    for (int i = 0; i < BoxMax_; ++i) views[static_cast<size_t>(i)] = Groups_[static_cast<size_t>(i)].get();
    PanelUI_->TimeUpdate(views, false);
}

// Only fills slots: a null entry leaves the view as it is, and a piece already in play is not
// redrawn even if the data differs.
void ElsAddOneWnd::RefashGroup(std::span<ElsGroupBase* const> Data_) {
    if (!Exist() || !GamePanel_) return;
    for (int slot = 0; slot < BoxMax_ && static_cast<size_t>(slot) < Data_.size(); ++slot) {
        const ElsGroupBase* g = Data_[static_cast<size_t>(slot)];
        if (!g) continue;
        bool created = false;
        ElsGroupUI* v = EnsureView(slot, created);
        // A piece in play stays, and so does one still landing: its slot empties when it has landed.
        if (!created && (!v->Release() || v->Landing())) continue;
        v->Reset();
        v->Refash(slot, g->ColorIndex_, g->OffSet(), GamePanel_, SlotPos(slot), true);
    }
}

void ElsAddOneWnd::Update3One(std::span<ElsGroupBase* const> Data_) {
    if (!Exist() || !GamePanel_) return;
    // A rescue ends the lost state first. GameOver below returns early while this flag is set, so
    // a still hopeless board could not end the game again.
    IsGameOver_ = false;
    Gray(false);
    Msg::Send(MsgID::PlayClipSound, "方块无处可放");
    for (int slot = 0; slot < 3 && static_cast<size_t>(slot) < Data_.size(); ++slot) {
        const ElsGroupBase* g = Data_[static_cast<size_t>(slot)];
        if (!g) continue;
        bool created = false;
        ElsGroupUI* v = EnsureView(slot, created);
        // Unlike RefashGroup, this replaces an offered piece that is still in play. The new one
        // starts at its show marker and is then sent to its slot.
        v->ReadyReset();
        v->Refash(slot, g->ColorIndex_, g->OffSet(), GamePanel_, ShowPos(slot), false);
        v->ShowGroup(SlotPos(slot), slot);
    }
    GameOver();
}

int ElsAddOneWnd::CheckCanPush(const ElsGroupUI* item) const {
    if (!item || !PanelUI_) return -1;
    for (const auto& col : PanelUI_->Datas())
        for (const ElsUnitUI* c : col)
            if (ElsPanelUI::Fits(item->Offset(), c)) return 1;
    return -1;
}

bool ElsAddOneWnd::CanPushD() const {
    IMsgRst* r = Msg::Send(MsgID::PushD);
    return r && r->B();
}

void ElsAddOneWnd::ResetYindao() {
    // The tutorial uses the same finger and the same storage page, so clearing them here would
    // wipe its pointers.
    if (isGuide) return;
    NeedYindao_ = false;
    NeedYindaoBox_ = -1;
    Finger::Stop();
    Page(PushBlock_, 1);
}

void ElsAddOneWnd::GameOver() {
    if (!Exist()) return;
    ResetYindao();
    // An empty offered slot or a piece that fits nowhere adds 1, a piece that fits takes 1 away,
    // and an empty storage adds nothing. Three stuck pieces give 3 with free storage and 4 with a
    // stuck piece in it; if one offered piece fits, the first case gives 1. A total of 3 therefore
    // means that no offered piece fits and the storage is free.
    int count = 0;
    bool onlyStorage = true;
    for (int slot = 0; slot < BoxMax_; ++slot) {
        ElsGroupUI* v = GetGroup(slot);
        if (!v) {
            if (slot < 3)
                ++count;
            else if (count == 3 && NeedYindaoBox_ != -1 && CanPushD())
                NeedYindao_ = true;
            continue;
        }
        // Stays true as long as slots 0 to 2 are empty. That is the moment before a new offer, so
        // a stored piece that does not fit must not end the game.
        onlyStorage = onlyStorage && slot == 3;
        if (CheckCanPush(v) == -1) {
            v->SetGray(true);
            ++count;
            NeedYindaoBox_ = slot;
        } else {
            v->SetGray(false);
            --count;
        }
    }
    // The storage price shows only while the slot is free.
    if (GamePanel_)
        for (const char* path : {"b_4.coin", "b_4.price"})
            if (GObject* o = GamePanel_->GetChildByPath(path)) o->SetVisible(!GetGroup(3));
    const bool stuck = count == 4 || (count == 3 && !CanPushD());
    if (!stuck || IsGameOver_ || isGuide || onlyStorage) return;
    IsGameOver_ = true;
    // Touch stays off through the one-second pause and the greying, so no piece can be moved after
    // the verdict. The inner callback turns it on again just before the no-move window is
    // requested.
    Wnd_->SetTouchable(false);
    LifeToken alive = Life();
    GTween::DelayedCall(1.0f).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
        // The token is tested first because Exist() may only be called while this object is alive.
        if (alive.expired() || !Exist()) return;
        Msg::Send(MsgID::PlayClipSound, "方块无处可放");
        const float t = Gray(true);
        GTween::DelayedCall(t).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
            if (alive.expired() || !Exist()) return;
            Wnd_->SetTouchable(true);
            UIGameOver();
        });
    });
}

namespace {
void ShowLab(GObject* lab, const char* key, bool withBreak) {
    if (!lab) return;
    if (withBreak)
        MTextFormat(lab, key, std::string("\n"));
    else
        SetMText(lab, key);
    // An earlier fade on the label, such as the one from HideGuideLab, would keep changing the
    // alpha set below.
    GTween::Kill(lab);
    lab->SetVisible(true);
    lab->SetAlpha(0);
    lab->TweenFade(1, 1.0f);
}
}  // namespace

namespace {
// The praise a clear of one, two, three or more lines earns, by label.
constexpr std::pair<const char*, const char*> kPraise[] = {
    {"goodLab", "LABEL_ELS_GOOD"}, {"greatLab", "LABEL_ELS_GREAT"}, {"excellentLab", "LABEL_ELS_EXCELLENT"}};
}  // namespace

void ElsAddOneWnd::PraiseLabels(toolkit::GComponent& good) {
    for (const auto& [lab, key] : kPraise) SetMText(good.GetChild(lab), key);
}

void ElsAddOneWnd::WarmAhead(bool guide) {
    // The flag is captured by value because the callback may run after this function has returned.
    toolkit::TextWarmer::Warm("ui://1010AddOne/1010AddOneWnd", [guide](toolkit::GComponent& w) {
        UIBaseWindow::SelectLanguage(w);
        if (GObject* good = w.GetChild("good"); good && good->asCom()) {
            PraiseLabels(*good->asCom());
            // Drawn only when a clear praises: shown here so they are prepared too.
            for (const auto& [lab, key] : kPraise)
                if (GObject* o = good->asCom()->GetChild(lab)) o->SetAlpha(1);
        }
        if (GObject* lab = w.GetChild("_GuideLab"); lab && guide) {
            MTextFormat(lab, "LABEL_HI", std::string("\n"));
            lab->SetVisible(true);
        }
    });
}

void ElsAddOneWnd::SetGuilde1() {
    if (!PanelUI_) return;
    PanelUI_->SetGuilde1();
    GuideBoard("LABEL_HI", true);
}

void ElsAddOneWnd::SetGuilde2() {
    if (!PanelUI_) return;
    PanelUI_->SetGuilde2();
    GuideBoard("LABEL_GOOD", true);
}

void ElsAddOneWnd::SetGuilde3() {
    if (!PanelUI_) return;
    PanelUI_->SetGuilde3();
    GuideBoard("LABEL_PERFECT", false);
}

// PanelUI_ is used unchecked; the three callers have already returned if there is no board.
// CenterBlock() goes to the finger as it is, while the slot position has to be converted from
// panel to root coordinates.
void ElsAddOneWnd::GuideBoard(const char* key, bool withBreak) {
    std::array<ElsGroupUI*, BoxMax_> views{};
    for (int i = 0; i < BoxMax_; ++i) views[static_cast<size_t>(i)] = Groups_[static_cast<size_t>(i)].get();
    PanelUI_->TimeUpdate(views, true);
    PointFinger(PanelToRoot(SlotPos(1)), PanelUI_->CenterBlock(), 1.8f);
    ShowLab(GuideLab_, key, withBreak);
}

void ElsAddOneWnd::GuideStorage() {
    PointFinger(PanelToRoot(SlotPos(1)), PanelToRoot(SlotPos(3)), 1.8f);
    Page(PushBlock_, 2);
    ShowLab(GuideLab_, "LABEL_STORAGE_BOX", true);
}

void ElsAddOneWnd::ExitGuide() {
    ShowLab(GuideLab_, "LABEL_GOOD_MOVE", false);
    LifeToken alive = Life();
    // The text stays for four seconds, then HideGuideLab fades it over two more.
    GTween::DelayedCall(4.0f).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive] {
        if (!alive.expired()) HideGuideLab();
    });
}

void ElsAddOneWnd::HideGuideLab() {
    if (!GuideLab_) return;
    GTween::Kill(GuideLab_);
    GuideLab_->TweenFade(0, 2.0f);
}

void ElsAddOneWnd::UIGameOver() {
    Msg::Send(MsgID::OpenNoMoveWnd);
}

// Gives each cell its own start time in shuffled order and returns the last of them, which
// GameOver uses as its wait. With 100 cells the times run from 0.508 to 1.3 seconds.
float ElsAddOneWnd::Gray(bool isGray) {
    std::array<int, ElsPanelUI::W * ElsPanelUI::H> order{};
    std::iota(order.begin(), order.end(), 0);
    engine::Random& rng = ElsRandom::Rng();
    // Walks down from the end and swaps each entry with one at or before it, which makes all
    // orders equally likely. The upper bound of Range is exclusive, hence i + 1.
    for (int i = static_cast<int>(order.size()) - 1; i > 0; --i)
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(rng.Range(0, i + 1))]);
    float t = kGreyStart;
    for (int n : order) {
        t += kGreyStep;
        if (PanelUI_)
            if (ElsUnitUI* c = PanelUI_->Cell(n / 10, n % 10)) c->SetGray(t, isGray);
    }
    return t;
}

// Tells whether a piece at pos would drop into storage, and shows it through DCtrl_ on the way. A
// cancelled drag or an occupied storage slot always gives false.
bool ElsAddOneWnd::GetDPos(Vec2 pos, bool cacel) {
    if (PushBlockPage() == 0 || GetGroup(3)) return false;
    if (cacel) {
        Page(DCtrl_, 0);
        return false;
    }
    if (!CanPushD()) return false;
    const float reach = r_[3] ? r_[3]->width() : DisRect_;
    Page(DCtrl_, Dist(pos, SlotPos(3)) < reach ? 1 : 0);
    // Without the controller DPage() is 0 whatever the distance, so the distance itself has to
    // decide.
    return DPage() == 1 || (!DCtrl_ && Dist(pos, SlotPos(3)) < reach);
}

void ElsAddOneWnd::SwitchBtm(ElsGroupUI* Group_) {
    if (!Group_) return;
    const int old = Group_->Solt();
    // The view must really be the one held in the slot it names; otherwise the move below would
    // take a different piece.
    if (old < 0 || old >= BoxMax_ || Groups_[static_cast<size_t>(old)].get() != Group_) return;
    // Ownership moves to slot 3 and the old slot becomes null. A released view still kept in slot
    // 3 is destroyed by this assignment.
    Groups_[3] = std::move(Groups_[static_cast<size_t>(old)]);
    Group_->SwitchPos(SlotPos(3));
    Page(DCtrl_, 0);
    if (SubCoin_) SubCoin_->Play();
    // The selection follows the piece, so a later touch call still reaches the same view.
    if (SelectIndex_ == old) SelectIndex_ = 3;
}

void ElsAddOneWnd::SetScore(int value, int maxvalue) {
    // The best-score page shows while the score equals the best, except at 0: 300 of 300 gives
    // page 1, 0 of 0 gives page 0.
    Page(BestScore_, value == maxvalue && maxvalue != 0 ? 1 : 0);
    if (MaxScoreLab_ && MaxScoreLab_->value() < maxvalue) MaxScoreLab_->TweenValue(maxvalue, 0.5f);
    if (ScoreLab_) ScoreLab_->TweenValue(value, 0.5f);
}

void ElsAddOneWnd::SetStarScore(int num) {
    if (StarScore_) StarScore_->SetScore(num);
}

void ElsAddOneWnd::OnShake(float lv, float time) {
    if (!Wnd_) return;
    GTween::Kill(&shakeKey_);
    GTween::Shake(Wnd_->xy(), lv, time).SetTarget(Wnd_.get(), toolkit::TweenPropType::Position);
}

void ElsAddOneWnd::PlayEffect(int lv) {
    if (lv < 2) return;
    int which = 0;
    if (lv == 2) {
        OnShake(2.6f, 0.2f);
        which = 0;
    } else if (lv == 3) {
        OnShake(3.9f, 0.3f);
        which = 1;
    } else {
        // The strength grows by 1.3 per level, in line with 2.6 and 3.9 above: level 4 shakes with
        // 5.2 and level 5 with 6.5. All these levels share the third praise animation.
        OnShake(1.3f * static_cast<float>(lv), 0.5f);
        which = 2;
    }
    LifeToken alive = Life();
    GTween::DelayedCall(0.22f).SetTarget(static_cast<const void*>(this)).OnComplete([this, alive, which] {
        if (alive.expired() || !Exist()) return;
        if (toolkit::Transition* t = Goods_[static_cast<size_t>(which)]) t->Play();
    });
}

void ElsAddOneWnd::SetTip(bool isClear) {
    if (!PanelUI_) return;
    PanelUI_->ResetTime();
    if (isClear)
        PanelUI_->ClearAllTip();
    else
        PanelUI_->SetTip(false);
}

void ElsAddOneWnd::SaveData() {
    if (PanelUI_) PanelUI_->SaveData();
}

void ElsAddOneWnd::DataReset(bool _isGuide, int num) {
    isGuide = _isGuide;
    // A game-over sequence under way belongs to the board that is going.
    GTween::Kill(static_cast<const void*>(this));
    // The killed sequence may have switched touch off, and its callback that switches it on again
    // will not run any more.
    if (Wnd_) Wnd_->SetTouchable(true);
    if (StarScore_)
        StarScore_->Reset();
    else
        ElsStarScore::ResetStored();
    if (PanelUI_) {
        PanelUI_->Reset();
    } else {
        ++ElsPanelUI::PlayerNum_;
        if (auto* store = PrefsCacheMgr::Store()) store->DeleteKey(ElsPanelUI::kSaveKey);
    }
    // A num of 3 clears the offered views and leaves the storage view alone.
    for (int i = 0; i < num && i < BoxMax_; ++i)
        if (Groups_[static_cast<size_t>(i)]) Groups_[static_cast<size_t>(i)]->Reset();
    IsGameOver_ = false;
}

}  // namespace pebblix
