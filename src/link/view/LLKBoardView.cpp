/*
 * Places a board's tiles as buttons, animates them and recycles the buttons. NewBoard comes before
 * AddTile, because positions derive from the tile size it sets. A button is listed either in
 * BoxComs_ while in play or in LastComs_ once parked, and in neither while it shrinks away.
 * AddTile takes a button, ResetBox or OnCuizi takes it off the board, and LastReset parks it for
 * the next AddTile. The tile pointer in the button's data links tile and button, so lookups scan
 * BoxComs_ for it.
 */
#include "link/view/LLKBoardView.h"

#include <algorithm>
#include <unordered_map>

#include "core/PoolsMgr.h"
#include "data/SoundManager.h"
#include "engine/log.h"
#include "link/board/LLLBox.h"
#include "link/view/LLLookViewFx.h"
#include "link/view/ViewParts.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GTween.h"
#include "toolkit/TextureCache.h"
#include "toolkit/UIPackage.h"

namespace pebblix {

using engine::Vec2;
using toolkit::EaseType;
using toolkit::GButton;
using toolkit::GObject;
using toolkit::GObjectPtr;
using toolkit::GTween;
using namespace link_view;

namespace {

constexpr float kCardSize = 96;  // the size the tile looks are drawn at

const std::unordered_map<std::string_view, int>& SizeDic() {
    // Keyed by the board models of ShapeMgr::kModels (a content test checks they agree).
    static const std::unordered_map<std::string_view, int> dic = {
        {"5-5", 92},  {"5-6", 92},  {"5-8", 90},  {"5-10", 75}, {"6-8", 75},  {"6-9", 75}, {"7-10", 75},
        {"6-10", 75}, {"6-11", 62}, {"6-12", 62}, {"7-7", 75},  {"7-8", 80},  {"7-9", 75}, {"9-12", 60},
        {"7-11", 65}, {"7-12", 60}, {"8-9", 65},  {"8-11", 64}, {"8-12", 62}, {"9-9", 62}, {"9-13", 60},
    };
    return dic;
}

}  // namespace

const std::unordered_map<std::string_view, int>& LLKBoardView::TileSizes() {
    return SizeDic();
}

// The key is matched as text, so order matters: "7-8" gives 80, while "8-7" is not in the table
// and falls back to 60.
int LLKBoardView::SizeFor(std::string_view model) {
    const auto& dic = SizeDic();
    const auto it = dic.find(model);
    return it == dic.end() ? 60 : it->second;
}

// Touches no buttons; RemoveAll clears the old ones. Raising drawGen_ is what lets delayed calls
// holding the earlier number see that their board is gone.
void LLKBoardView::NewBoard(std::string_view model, int w, int h) {
    ++drawGen_;
    Width_ = w;
    Height_ = h;
    SingleSize_ = SizeFor(model);
    // Integer division: a size of 75 gives 37, so computed centres can sit half a pixel off.
    HelfSingleSize_ = SingleSize_ / 2;
}

// Cells count from 1. With size 75 the step is 80, so x = 1 gives 10 and x = 3 gives 170; the ring
// cell x = 0 gives -70.
Vec2 LLKBoardView::CellPos(int x, int y) const {
    const float step = static_cast<float>(SingleSize_ + DiffPx_);
    return {DiffBPx_ + (x - 1) * step, DiffBPx_ + (y - 1) * step};
}

// With size 80 and width 7, h is 40 and the step 85. Ring cell x = 0 starts at -75 and gets 60
// added, giving -15 instead of -35; x = 8 starts at 605 and gets 20, giving 625 instead of 645.
Vec2 LLKBoardView::PointPos(int x, int y) const {
    const Vec2 c = CellPos(x, y);
    const float h = static_cast<float>(HelfSingleSize_);
    // Around the board the path runs a quarter tile closer to it than the ring cells' centres.
    const float ox = x <= 0 ? 1.5f * h : x >= Width_ + 1 ? 0.5f * h : h;
    const float oy = y <= 0 ? 1.5f * h : y >= Height_ + 1 ? 0.5f * h : h;
    return {c.x + ox, c.y + oy};
}

LLLBox* LLKBoardView::GetBox(const GObject* button) const {
    if (!button) return nullptr;
    // The pointer form of any_cast returns null on empty or foreign data instead of throwing, so a
    // button whose tile was cleared reads as having none.
    const auto* p = std::any_cast<LLLBox*>(&button->data());
    return p ? *p : nullptr;
}

GButton* LLKBoardView::FindBox(const LLLBox* box) const {
    // Without this check a null box would match a button whose data holds no tile.
    if (!box) return nullptr;
    for (GButton* b : BoxComs_)
        if (GetBox(b) == box) return b;
    return nullptr;
}

// Compares the tile's own X and Y, not the button's position, so a button is found at its new cell
// even while it still slides there.
GButton* LLKBoardView::FindBox(int x, int y) const {
    for (GButton* b : BoxComs_)
        if (const LLLBox* t = GetBox(b); t && t->X == x && t->Y == y) return b;
    return nullptr;
}

bool LLKBoardView::OnBoard(const GButton* b) const {
    return std::find(BoxComs_.begin(), BoxComs_.end(), b) != BoxComs_.end();
}

// Prefers a parked button and undoes the hiding and the touch lock it was parked with. A new one
// goes into allBoxes_ first, as the other lists hold only raw pointers.
GButton* LLKBoardView::TakeBoxButton() {
    if (!LastComs_.empty()) {
        GButton* b = LastComs_.back();
        LastComs_.pop_back();
        b->SetVisible(true);
        b->SetTouchable(true);
        return b;
    }
    GObjectPtr o = toolkit::UIPackage::CreateObject(kPkg, "LLLBox");
    if (!o || !o->asButton() || !Boxs_) {
        engine::Log::Error("GameWnd: cannot make a tile button \"LLLBox\"");
        return nullptr;
    }
    allBoxes_.push_back(o);
    Boxs_->AddChild(o);
    return o->asButton();
}

void LLKBoardView::LastReset(GButton* button) {
    if (!button) return;
    button->SetXY(50000, 50000);
    button->SetScale(1, 1);
    button->SetVisible(false);
    // Parking the same button twice would later hand it to two tiles.
    if (std::find(LastComs_.begin(), LastComs_.end(), button) == LastComs_.end()) LastComs_.push_back(button);
}

// Resets what a reused button may still show from its former tile: bomb page, hammer page, hint
// page, title and bar.
void LLKBoardView::PlaceButton(GButton* button, const LLLBox& tile) {
    const float s = static_cast<float>(SingleSize_);
    // The pivot only centres scaling and turning; with false the position still means the top-left
    // corner, which is what CellPos returns.
    button->SetPivot(0.5f, 0.5f, false);
    button->SetSize(s, s);
    // The look is scaled rather than resized: a 75 tile shows it at 75 / 96, about 0.78.
    if (GObject* face = Face(button)) face->SetScale(s / kCardSize, s / kCardSize);
    button->SetXY(CellPos(tile.X, tile.Y));
    SetPage(button, "bomStatus", tile._maxtime > 0 && tile.BomTime_ > 0 ? 1 : 0);
    SetPage(button, "isCuizi", tile.isCuizi ? 1 : 0);
    SetPage(button, "tip", 0);
    if (GObject* face = Face(button); face && face->asCom()) {
        if (GObject* title = face->asCom()->GetChild("title")) title->SetText("");
        if (GObject* bar = face->asCom()->GetChild("bar"); bar && bar->asProgress()) {
            // A tile without a timer still gets a maximum of 1, so the bar has no empty range.
            bar->asProgress()->SetMax(std::max(tile._maxtime, 1));
            bar->asProgress()->SetValue(std::max(tile.BomTime_, 0));
        }
    }
}

// The tile must not be null and must stay valid while the button holds it, that is until ResetBox
// or OnCuizi clears the data.
GButton* LLKBoardView::AddTile(LLLBox* tile) {
    GButton* b = TakeBoxButton();
    if (!b) return nullptr;
    b->SetData(tile);
    Deselect(b);
    PlaceButton(b, *tile);
    b->SetIcon("");
    const std::string url = "ui://Game/" + tile->ImgName();
    // The set's page decodes on the worker while the rest of the board is built.
    if (BoxComs_.empty()) toolkit::TextureCache::Prefetch(url);
    if (GObject* face = Face(b); face && face->asCom())
        if (GObject* icon = face->asCom()->GetChild("icon")) icon->SetIcon(url);
    // A reused button may sit anywhere among the children, so it is added again to come last.
    Boxs_->AddChild(b);  // drawing order = list order
    BoxComs_.push_back(b);
    return b;
}

// Runs after the tiles are added. One kind is drawn for the whole board, while times are drawn per
// button: kind 0 lasts up to 1.1 s, kind 1 up to 1.7 s, and the flight 0.8 s.
void LLKBoardView::Entrance(Vec2 centre) {
    const int kind = RandomInt(0, 3);
    for (GButton* b : BoxComs_) {
        GTween::Kill(b);
        b->SetRotation(0);
        b->SetAlpha(1);
        b->SetScale(1, 1);
        if (kind == 0) {
            b->SetScale(0, 0);
            b->SetAlpha(0);
            const float t = RandomRange(0.3f, 1.0f);
            b->TweenScale({1, 1}, t).SetDelay(0.1f);
            b->TweenFade(1, t).SetDelay(0.1f);
        } else if (kind == 1) {
            b->SetScale(0, 0);
            const float t = RandomRange(0.2f, 1.2f);
            const float d = RandomRange(0.2f, 0.5f);
            b->TweenScale({1, 1}, t).SetDelay(d).SetEase(EaseType::BackOut);
            // Roughly one tile in five also turns into place.
            if (RandomInt(0, 50) > 40) {
                b->SetRotation(static_cast<float>(RandomInt(-90, 90)));
                b->TweenRotate(0, t).SetDelay(d);
            }
        } else {
            // The cell position must be read before the button is moved to the centre, or the
            // target is lost.
            const Vec2 place = b->xy();
            b->SetXY(centre);
            b->TweenMove(place, 0.6f).SetDelay(0.2f);
        }
    }
}

// The tiles must already carry their new X and Y; the buttons then follow them, arriving 0.68 s
// after the call.
void LLKBoardView::MoveXY(const std::vector<LLLBox*>& box, bool b) {
    if (!b) return;
    for (LLLBox* t : box) {
        GButton* button = FindBox(t);
        if (!button) continue;
        // An earlier slide is finished first, so the new one starts from a settled cell.
        GTween::Kill(button, toolkit::TweenPropType::Position, true);
        button->TweenMove(CellPos(t->X, t->Y), kShiftTime).SetDelay(kShiftDelay);
    }
}

// ---- selection ----

void LLKBoardView::Select(GButton* b) {
    if (b) b->SetSelected(true);
}

void LLKBoardView::Deselect(GButton* b) {
    if (b) b->SetSelected(false);
}

void LLKBoardView::ClearSelect() {
    Deselect(A_);
    Deselect(B_);
    A_ = B_ = nullptr;
}

// Measures from tile centres, hence the half size added to each corner. On equal distances the
// button added earlier wins.
GButton* LLKBoardView::Nearest(Vec2 screen) const {
    if (!Boxs_) return nullptr;
    const Vec2 p = Boxs_->GlobalToLocal(screen);
    GButton* best = nullptr;
    float bestD = 0;
    for (GButton* b : BoxComs_) {
        if (b == A_ || b->selected() || !b->touchable()) continue;
        const float d = Dist(p, {b->x() + HelfSingleSize_, b->y() + HelfSingleSize_});
        if (!best || d < bestD) {
            best = b;
            bestD = d;
        }
    }
    return best;
}

// ---- removal ----

bool LLKBoardView::ResetBox(GButton* button, bool isEffect, bool isRefash) {
    if (!button) return false;
    // Running tweens must stop first, or they would overwrite the rotation and alpha restored
    // below.
    GTween::Kill(button);
    Deselect(button);
    std::erase(BoxComs_, button);
    if (button == A_) A_ = nullptr;
    if (button == B_) B_ = nullptr;
    if (button == TipA_) TipA_ = nullptr;
    if (button == TipB_) TipB_ = nullptr;
    button->SetRotation(0);
    button->SetAlpha(1);
    button->onClick.Clear();
    // The tile and its hammer flag are read before the data is cleared and the tile goes back to
    // the pool.
    LLLBox* tile = GetBox(button);
    const bool hammer = tile && tile->isCuizi;
    button->SetData({});
    if (tile && !isRefash) PoolsMgr::Reset(tile);
    if (!isEffect) {
        LastReset(button);
        return hammer;
    }
    // While it shrinks, the button is in neither list, so it can't be tapped or reused until
    // LastReset runs.
    button->SetTouchable(false);
    button->TweenScale({0, 0}, 0.3f).SetEase(EaseType::BackIn).OnComplete([this, button] {
        LastReset(button);
    });
    return hammer;
}

// Skips the shrink so the buttons are parked at once. Parking the last first and taking from the
// back of LastComs_ means the next board gets them in their former order.
void LLKBoardView::RemoveAll(bool refash) {
    for (auto it = BoxComs_.rbegin(); it != BoxComs_.rend();) {
        GButton* b = *it;
        ++it;
        ResetBox(b, false, refash);
    }
    BoxComs_.clear();
}

void LLKBoardView::OnCuizi(const std::vector<LLLBox*>& removeBox, Point from, int hop) {
    if (!Boxs_) {
        for (LLLBox* t : removeBox) PoolsMgr::Reset(t);
        return;
    }
    const Vec2 start = Boxs_->LocalToRoot(PointPos(from.X, from.Y));
    // With hop = 2 the hammer sets off after 2.1 s, strikes at 3.15 s, and the button is parked
    // 0.3 s later.
    const float strike = Cuizi::kGrow + Cuizi::kFlight + 0.25f;  // 1.05 s a hammer
    const float wait = strike * static_cast<float>(std::max(hop, 0));
    for (LLLBox* t : removeBox) {
        GButton* b = FindBox(t);
        if (!b) {
            // A tile without a button has nothing to animate but still goes back to the pool.
            PoolsMgr::Reset(t);
            continue;
        }
        // Off the board at once; it stays in sight until the hammer strikes.
        std::erase(BoxComs_, b);
        Deselect(b);
        if (b == A_) A_ = nullptr;
        if (b == TipA_) TipA_ = nullptr;
        if (b == TipB_) TipB_ = nullptr;
        b->SetTouchable(false);
        b->onClick.Clear();
        b->SetData({});
        // The tile is returned before the hammer flies, so the delayed calls below may use only
        // the button.
        PoolsMgr::Reset(t);
        GTween::DelayedCall(wait).SetTarget(b).OnComplete([b, start] {
            // The target point is worked out at launch, not when the match was made. If no hammer
            // comes from the pool, the strike below still removes the button.
            if (Cuizi* fx = PoolsMgr::Get<Cuizi>())
                fx->SetValue(b->LocalToRoot({b->width() * 0.5f, b->height() * 0.5f}), start);
        });
        GTween::DelayedCall(wait + strike).SetTarget(b).OnComplete([this, b] {
            PoolExt::PlayBurstAt<pebblix::Bom>(b, {b->width() * 0.5f, b->height() * 0.5f}, 80);
            SoundManager::PlayClip("炸弹");
            b->TweenScale({0, 0}, 0.3f).SetEase(EaseType::BackIn).OnComplete([this, b] { LastReset(b); });
        });
    }
}

// ---- hint and bombs ----

void LLKBoardView::ShowTip(LLLBox* a, LLLBox* b) {
    TipA_ = FindBox(a);
    TipB_ = FindBox(b);
    for (GButton* x : {TipA_, TipB_}) {
        if (!x) continue;
        SetPage(x, "tip", 1);
        // Finishing a running scale tween first brings the tile to its end size before the pulse
        // starts.
        GTween::Kill(x, toolkit::TweenPropType::Scale, true);
        // Repeats without end, shrinking to 0.6 and back in 0.25 s each way, so something must
        // stop it: ClearTip or ResetBox does.
        x->TweenScale({0.6f, 0.6f}, 0.25f).SetEase(EaseType::Linear).SetRepeat(-1, true);
    }
}

void LLKBoardView::ClearTip() {
    for (GButton* x : {TipA_, TipB_}) {
        if (!x) continue;
        GTween::Kill(x, toolkit::TweenPropType::Scale, false);
        // The pulse is cut off at whatever size it had, so full size is set by hand.
        x->SetScale(1, 1);
        SetPage(x, "tip", 0);
    }
    TipA_ = TipB_ = nullptr;
}

// Switches the bomb display on as well as updating it. A negative djs leaves the title as it was;
// a maxTime of 0 with a bomTime of -1 shows a bar of 0 out of 1.
void LLKBoardView::UpdateBom(const LLLBox& tile, int djs, int maxTime, int bomTime) {
    GButton* b = FindBox(&tile);
    GObject* face = Face(b);
    if (!face || !face->asCom()) return;
    SetPage(b, "bomStatus", 1);
    if (djs >= 0)
        if (GObject* title = face->asCom()->GetChild("title")) title->SetText(std::to_string(djs));
    if (GObject* bar = face->asCom()->GetChild("bar"); bar && bar->asProgress()) {
        bar->asProgress()->SetMax(std::max(maxTime, 1));
        bar->asProgress()->SetValue(std::max(bomTime, 0));
    }
}

// Only the page changes; title and bar keep their last values until PlaceButton resets them.
void LLKBoardView::SetDestroyBomSinge(const LLLBox& tile) {
    SetPage(FindBox(&tile), "bomStatus", 0);
}

void LLKBoardView::SetDestroyBom() {
    for (GButton* b : BoxComs_) SetPage(b, "bomStatus", 0);
}

}  // namespace pebblix
