/*
 * Draws a path between cells as stretched line pieces, then sends the stars placed on its points
 * to a target. Link builds one piece per straight run and returns the star count; EffectLine takes
 * that count and the piece counts to find the same stars and pieces again. Pieces move between the
 * shown and the parked lists, while pieces_ owns them throughout. Guide paths grow step by step,
 * with numbered circles at the turns that stay until ClearGuideMarks.
 */
#include "link/view/LLKPathDrawer.h"

#include <algorithm>
#include <cmath>

#include "core/PoolsMgr.h"
#include "link/view/LLKBoardView.h"
#include "link/view/ViewParts.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/UIPackage.h"
#include "ui/Effects.h"

namespace pebblix {

using engine::Vec2;
using toolkit::EaseType;
using toolkit::GObject;
using toolkit::GObjectPtr;
using toolkit::GTween;
using namespace link_view;

namespace {
constexpr float kPieceEnd = 12;  // the line art's round ends sit this far inside
}  // namespace

// A star launched by EffectLine has already left StarsComs_ and returns to the pool when it lands;
// this loop handles those still waiting.
LLKPathDrawer::~LLKPathDrawer() {
    // Stars in flight belong to their pool; they must not land on a window that is gone.
    for (Star* s : StarsComs_) PoolsMgr::Reset(s);
    StarsComs_.clear();
}

// Keeps plain pointers, so what they point to must outlive their use. starPos is read when the
// stars set off, so a later change of the position counts.
void LLKPathDrawer::Bind(toolkit::GComponent* lines, toolkit::GComponent* stars, GObject* target,
                         const Vec2* starPos) {
    Lines_ = lines;
    Stars_ = stars;
    target_ = target;
    starPos_ = starPos;
}

// Gives a vertical piece when shu is true, otherwise a horizontal one, and adds it to the shown
// list. Returns null when none can be made.
LLKPathDrawer::Piece* LLKPathDrawer::NewPiece(bool shu, int model) {
    auto& parked = shu ? LastShuLine_ : LastHengLine_;
    Piece* p = nullptr;
    if (!parked.empty()) {
        p = parked.back();
        parked.pop_back();
    } else {
        GObjectPtr o = toolkit::UIPackage::CreateObject(kPkg, shu ? "shu" : "heng");
        if (!o || !Lines_) return nullptr;
        o->SetTouchable(false);
        auto piece = std::make_unique<Piece>();
        piece->obj = o;
        piece->shu = shu;
        p = piece.get();
        // Owned through unique_ptr, so the raw pointers in the other lists stay valid when this
        // vector grows.
        pieces_.push_back(std::move(piece));
    }
    p->model = model;
    SetPage(p->obj.get(), "model", model);
    p->obj->SetVisible(true);
    // A parked piece may have been stopped in mid-fade, so its alpha is restored.
    p->obj->SetAlpha(1);
    p->obj->SetRotation(0);
    // Index 0 puts the new piece beneath the lines already there.
    Lines_->AddChildAt(p->obj, 0);
    (shu ? LineShuComs_ : LineHengComs_).push_back(p);
    return p;
}

// Takes the ends in either order. A vertical piece from y = 200 to y = 30 at x = 50 lands at (38,
// 18) with size 24 by 194; with both ends equal it is a 24 by 24 dot.
void LLKPathDrawer::LayPiece(Piece& p) {
    GObject* o = p.obj.get();
    if (p.shu) {
        const float y0 = std::min(p.from.y, p.to.y), y1 = std::max(p.from.y, p.to.y);
        o->SetXY(p.from.x - kPieceEnd, y0 - kPieceEnd);
        o->SetSize(2 * kPieceEnd, y1 - y0 + 2 * kPieceEnd);
    } else {
        const float x0 = std::min(p.from.x, p.to.x), x1 = std::max(p.from.x, p.to.x);
        o->SetXY(x0 - kPieceEnd, p.from.y - kPieceEnd);
        o->SetSize(x1 - x0 + 2 * kPieceEnd, 2 * kPieceEnd);
    }
}

// Doesn't take the piece out of its shown list; the callers do that.
void LLKPathDrawer::ParkPiece(Piece& p) {
    // The growth tween is bound to this object, so killing it keeps a parked piece from being laid
    // out again.
    GTween::Kill(p.obj.get());
    p.obj->SetXY(50000, 50000);
    p.obj->SetRotation(0);
    p.obj->SetVisible(false);
    auto& parked = p.shu ? LastShuLine_ : LastHengLine_;
    if (std::find(parked.begin(), parked.end(), &p) == parked.end()) parked.push_back(&p);
}

// Neighbouring points must share a column or a row but may lie several cells apart. Cells (1,1),
// (3,1), (3,4) give one horizontal and one vertical piece and, unless OnlyLine_ is set, up to
// three stars. Fewer than two points give zero for all counts.
int LLKPathDrawer::Link(const std::vector<Point>& points, int& henNum, int& shuNum, bool OnlyLine_,
                        int isGuide, bool isYes, float sp) {
    SavePoint_.clear();
    henNum = shuNum = 0;
    if (points.size() < 2 || !Lines_ || !Stars_) return 0;
    Piece* cur = nullptr;
    bool curShu = false;
    int turn = 0;
    int animated = 0;
    const unsigned gen = board_.DrawGen();
    LifeGuard::Token alive = life_.token();
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const Point& a = points[k];
        const Point& b = points[k + 1];
        const bool shu = a.X == b.X;
        const Vec2 pa = board_.PointPos(a.X, a.Y);
        const Vec2 pb = board_.PointPos(b.X, b.Y);
        // A piece is begun at the start and at each change of direction; otherwise the current one
        // is lengthened.
        const bool fresh = k == 0 || shu != curShu;
        if (fresh) {
            // The model also serves as a label: ResetHintLines later picks out the pieces with
            // model 0.
            const int model = isGuide != 0 ? isGuide : (OnlyLine_ ? 0 : 1);
            cur = NewPiece(shu, model);
            if (!cur) return 0;
            curShu = shu;
            (shu ? shuNum : henNum) += 1;
            if (k > 0) ++turn;
            // Starts as a dot on the first point and is stretched from there.
            cur->from = cur->to = pa;
            LayPiece(*cur);
            if (isGuide == 0) {
                cur->obj->SetAlpha(0);
                cur->obj->TweenFade(1, 0.2f);
            } else {
                cur->obj->SetVisible(false);
            }
        }
        SavePoint_.push_back(pa);
        if (isGuide == 0) {
            // The piece reaches the next point itself, so the line always meets the tile centres.
            cur->to = pb;
            LayPiece(*cur);
            continue;
        }
        // Copied for the callbacks, which run after the loop has moved cur on.
        Piece* piece = cur;
        const bool atTurn = fresh && k > 0;
        const int turnNo = turn;
        // isGuide 1 gives status 0, and 2 or more gives 1.
        const int status = std::clamp(isGuide - 1, 0, 1);
        // The steps run one after another: with sp = 0.2 the third starts at 0.4 s and ends at 0.6
        // s.
        GTween::To(0.0f, 1.0f, sp)
            .SetDelay(sp * static_cast<float>(animated++))
            .SetEase(EaseType::Linear)
            .SetTarget(piece->obj.get())
            .OnStart([this, piece, fresh, atTurn, turnNo, status, pa, isYes, gen, alive](toolkit::GTweener&) {
                if (alive.expired() || gen != board_.DrawGen()) return;
                if (fresh) piece->obj->SetVisible(true);
                if (!atTurn) return;
                GObjectPtr q = toolkit::UIPackage::CreateObject(kPkg, "Quan");
                if (!q) return;
                q->SetPivot(0.5f, 0.5f, true);
                q->SetXY(pa);
                SetPage(q.get(), "status", status);
                q->SetText(std::to_string(turnNo));
                Stars_->AddChild(q);
                quans_.push_back(q.get());
                YinYesNo_.push_back(q);
                // A mark needs a circle at both ends, so three turns give two marks.
                if (quans_.size() >= 2)
                    PlaceMark(isYes, quans_[quans_.size() - 2]->xy(), quans_.back()->xy());
            })
            .OnUpdate([this, piece, pa, pb](toolkit::GTweener& t) {
                const float f = t.value().x;
                // Only the far end moves; from stays at the start of the run, so a later step
                // lengthens the same piece.
                piece->to = {pa.x + (pb.x - pa.x) * f, pa.y + (pb.y - pa.y) * f};
                LayPiece(*piece);
            });
    }
    if (OnlyLine_) return 0;
    const Point& last = points.back();
    // SavePoint_ holds just the start of each step, so the path's end is added to a copy.
    std::vector<Vec2> at = SavePoint_;
    at.push_back(board_.PointPos(last.X, last.Y));
    int placed = 0;
    for (Vec2 p : at) {
        Star* s = Star::GetStar();
        if (!s || !s->Com_) continue;
        s->Com_->SetPivot(0.5f, 0.5f, true);
        s->Com_->SetXY(p);
        s->Com_->SetRotation(0);
        Stars_->AddChild(s->Com_);
        StarsComs_.push_back(s);
        ++placed;
    }
    // Counts the stars really placed, which can be fewer than the points; EffectLine relies on it
    // to take the right ones.
    return placed;
}

void LLKPathDrawer::PlaceMark(bool isYes, Vec2 a, Vec2 b) {
    GObjectPtr m = toolkit::UIPackage::CreateObject(kPkg, isYes ? "YES" : "NO");
    if (!m || !Stars_) return;
    m->SetPivot(0.5f, 0.5f, true);
    m->SetXY((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    // Index 0 keeps the mark beneath the circles.
    Stars_->AddChildAt(m, 0);
    YinYesNo_.push_back(m);
}

void LLKPathDrawer::ClearGuideMarks() {
    for (GObjectPtr& m : YinYesNo_) m->Dispose();
    YinYesNo_.clear();
    // These are raw pointers to objects held in YinYesNo_, so both lists are emptied together.
    quans_.clear();
}

// Parks the oldest pieces first: with five shown, 2 parks the first two. A negative number parks
// them all, and one too large is cut to what is shown.
void LLKPathDrawer::ResetLineNow(int henNum, int shuNum) {
    auto park = [this](std::vector<Piece*>& shown, int n) {
        const size_t count = n < 0 ? shown.size() : std::min(shown.size(), static_cast<size_t>(n));
        for (size_t i = 0; i < count; ++i) ParkPiece(*shown[i]);
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(count));
    };
    park(LineHengComs_, henNum);
    park(LineShuComs_, shuNum);
}

void LLKPathDrawer::ResetHintLines() {
    auto park = [this](std::vector<Piece*>& shown) {
        // The predicate runs once per piece, so parking inside it is sound.
        std::erase_if(shown, [this](Piece* p) {
            if (p->model != 0) return false;
            ParkPiece(*p);
            return true;
        });
    };
    park(LineHengComs_);
    park(LineShuComs_);
}

// Horizontal pieces come first, then vertical ones, not in path order.
std::vector<GObject*> LLKPathDrawer::ShownLines() const {
    std::vector<GObject*> out;
    for (Piece* p : LineHengComs_) out.push_back(p->obj.get());
    for (Piece* p : LineShuComs_) out.push_back(p->obj.get());
    return out;
}

// Searches parked pieces too, which answer with their last model; -1 means the object is none of
// ours.
int LLKPathDrawer::LineModel(const GObject* piece) const {
    for (const auto& p : pieces_)
        if (p->obj.get() == piece) return p->model;
    return -1;
}

// Picks its stars and pieces before the delay, so a match made in the meantime doesn't shift the
// choice. Counts that are negative or too large are cut to what is there.
void LLKPathDrawer::EffectLine(int StarsNum_, int henNum, int shuNum, int base,
                               std::function<void(int)> landed) {
    // The stars and pieces of this match: the last ones placed.
    const size_t n = std::min(StarsComs_.size(), static_cast<size_t>(std::max(StarsNum_, 0)));
    std::vector<Star*> stars(StarsComs_.end() - static_cast<std::ptrdiff_t>(n), StarsComs_.end());
    auto tail = [](const std::vector<Piece*>& v, int k) {
        const size_t c = std::min(v.size(), static_cast<size_t>(std::max(k, 0)));
        return std::vector<Piece*>(v.end() - static_cast<std::ptrdiff_t>(c), v.end());
    };
    std::vector<Piece*> lines = tail(LineHengComs_, henNum);
    for (Piece* p : tail(LineShuComs_, shuNum)) lines.push_back(p);
    // base is the total once all stars have landed: with base 10 and 3 stars, counting starts at 7
    // and landed gets 8, 9 and 10.
    base -= static_cast<int>(n);
    const unsigned gen = board_.DrawGen();
    LifeGuard::Token alive = life_.token();
    GTween::DelayedCall(kStarDelay)
        .SetTarget(target_)
        .OnComplete([this, stars, lines, base, gen, alive, landed] {
            if (alive.expired()) return;
            const Vec2 starPos = starPos_ ? *starPos_ : Vec2{};
            const float span =
                std::max((toolkit::GRoot::inst() ? toolkit::GRoot::inst()->width() : 640.0f) - 150, 1.0f);
            // Shared by the landing callbacks, so they count on one number in whatever order the
            // stars arrive.
            auto score = std::make_shared<int>(base);
            for (Star* s : stars) {
                auto it = std::find(StarsComs_.begin(), StarsComs_.end(), s);
                if (it == StarsComs_.end()) continue;  // already gone (a redraw)
                StarsComs_.erase(it);
                GObject* c = s->Com_.get();
                if (!c) {
                    PoolsMgr::Reset(s);
                    continue;
                }
                const Vec2 from = c->xy();
                // Flight time grows with distance. With a span of 490, a star 490 away takes 0.75
                // s, one nearer than 196 takes the minimum of 0.3 s, and 1.05 s is the limit.
                const float t = std::clamp(Dist(from, starPos) / span * 0.75f, 0.3f, 1.05f);
                // Turns radians into degrees and adds a quarter turn: a target straight to the
                // right gives 90.
                const float angle = std::atan2(starPos.y - from.y, starPos.x - from.x) * 57.29578f + 90;
                c->TweenRotate(angle, 0.25f).SetEase(EaseType::Linear);
                c->TweenMove(starPos, t)
                    .SetEase(EaseType::BackIn)
                    .OnComplete([this, s, score, gen, alive, landed] {
                        // Comes before the check, so the star returns to its pool even when the
                        // window or the board has gone.
                        PoolsMgr::Reset(s);
                        if (alive.expired() || gen != board_.DrawGen()) return;
                        ++*score;
                        if (landed) landed(*score);
                    });
            }
            for (Piece* p : lines) {
                auto drop = [this, p](std::vector<Piece*>& v) {
                    auto it = std::find(v.begin(), v.end(), p);
                    // A piece no longer in its shown list was already parked, so it is left alone.
                    if (it == v.end()) return;
                    v.erase(it);
                    ParkPiece(*p);
                };
                drop(p->shu ? LineShuComs_ : LineHengComs_);
            }
        });
}

}  // namespace pebblix
