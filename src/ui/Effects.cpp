/*
 * Runs the short-lived effects of the UI: bursts, trails, stars, flying sprites and pop-up texts,
 * as objects reused through PoolsMgr. SetValue() rebuilds whatever sprite or particle node is
 * missing and starts the effect. Those that end by themselves on a timer or tween hand themselves
 * back with PoolsMgr::Reset(), and their tweens are keyed by the object's address so that a reuse,
 * an early Reset() or the destructor can cancel them. Beizer is stepped by OnUpdate() instead, and
 * Star, DragEffect and Firework last until their user releases them.
 */
#include "ui/Effects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/AppParam.h"
#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/BezierUtils.h"
#include "ui/UIBeizer.h"

namespace pebblix {

namespace {

using engine::Vec2;
using toolkit::GTween;

// The address serves as identity only. An object's own timers use this key and a sprite's tweens
// use the sprite's pointer, so the two are killed separately.
const void* Key(const void* p) {
    return p;
}

// A component of a package, loading the package when needed; null when missing (the toolkit
// reports it).
toolkit::GObjectPtr MakeUi(const char* pkg, const char* name) {
    if (!toolkit::UIPackage::GetByName(pkg) && !toolkit::UIPackage::AddPackage(pkg)) return nullptr;
    return toolkit::UIPackage::CreateObject(pkg, name);
}

// A sprite that flies over the UI: centred on its position, never in the way of a tap.
void SetUpFlyer(toolkit::GObject& o) {
    o.SetPivot(0.5f, 0.5f, true);
    o.SetTouchable(false);
    o.SetSortingOrder(AppParam::TopLayer);
}

// Without an app it returns the lower bound, so the callers below still get a valid, bent curve.
int RandomRange(int minInclusive, int maxExclusive) {
    return engine::App::HasCurrent() ? engine::App::Current().random().Range(minInclusive, maxExclusive)
                                     : minInclusive;
}

// A vector of almost no length gives zero instead of a division by zero, so a flight whose start
// and end coincide has its control point there too.
Vec2 Unit(Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1e-6f ? v * (1 / len) : Vec2{};
}

Vec2 Scale(int x, int y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

// ---- TimedBurst: Lipao, StarEffect, SmallStarEffect ----

TimedBurst::TimedBurst(const char* effect, float lifeSeconds) : effect_(effect), life_(lifeSeconds) {
    cb = [this] { PoolsMgr::Reset(this); };
}

TimedBurst::~TimedBurst() {
    // The pending callback holds a bare `this`, so it must not survive the object.
    GTween::Kill(Key(this));
}

void TimedBurst::SetValue(Vec2 pos, int x, int y) {
    if (!go) go = std::make_unique<ParticleNode>(effect_);
    go->SetLocalPosition(pos);
    go->SetScale(Scale(x, y));
    go->Play();
    // Killing the old timer makes a repeated call start the life anew: with a life of 2 s and a
    // second call after 1.5 s, the release comes at 3.5 s, not at 2 s.
    GTween::Kill(Key(this));
    GTween::DelayedCall(life_).SetTarget(Key(this)).OnComplete(cb);
}

void TimedBurst::Reset() {
    // An early release must not let the pending one release the object again once it is reused.
    GTween::Kill(Key(this));
}

// ---- FlyEffect ----

FlyEffect::FlyEffect() {
    cb = [this] { PoolsMgr::Reset(this); };
}

FlyEffect::~FlyEffect() {
    GTween::Kill(Key(this));
}

const char* FlyEffect::EffectName() {
    // 24 and above take the first effect, 23 and below the second.
    return AppParam::VersionNum > 23 ? "Effect/flareStar" : "Effect/Min_flareStar";
}

// Three cases. A node still glowing on another object is given to the layer and replaced; a
// finished one on another living object is moved; one already on `node` is simply played again. A
// null `node` means the root, matching what parent() returns for it.
void FlyEffect::SetValue(Vec2 pos, toolkit::GObject* node, int x, int y) {
    const bool elsewhere = go && (!go->alive() || go->parent() != node);
    if (elsewhere && go->playing()) {
        // The trail still glows on its old object: it stays there until that object goes.
        if (EffectLayer* layer = EffectLayer::inst()) layer->Adopt(std::move(go));
    }
    if (!go || !go->alive()) {
        go = std::make_unique<ParticleNode>(EffectName(), node);
    } else if (go->parent() != node) {
        go->SetParent(node);
    }
    go->SetDrawLayer(EffectDrawLayer::CoinTop);
    go->SetLocalPosition(pos);
    go->SetScale(Scale(x, y));
    go->Play();
    GTween::Kill(Key(this));
    GTween::DelayedCall(kLife).SetTarget(Key(this)).OnComplete(cb);
}

void FlyEffect::Reset() {
    // The trail is not stopped here: it may go on glowing after the release, and the next
    // SetValue() decides what becomes of it.
    GTween::Kill(Key(this));
}

// ---- FlareStar ----

FlareStar::~FlareStar() {
    GTween::Kill(Key(this));
}

void FlareStar::SetValue(Vec2 start, Vec2 end) {
    if (!go) go = std::make_unique<ParticleNode>(kEffect);
    go->SetScale({kScale, kScale});
    // `start` and `end` have y down and the node has y up, hence the minus sign. This placement is
    // a jump, while the updates below are motion, so the ribbon is drawn along the flight but not
    // from the previous one's end.
    go->SetLocalPosition({start.x, -start.y}, true);
    go->Play();
    GTween::Kill(Key(this));
    GTween::To(start, end, kDuration)
        .SetEase(toolkit::EaseType::SineOut)
        .SetTarget(Key(this))
        .OnUpdate([this](toolkit::GTweener& t) {
            const Vec2 v = t.value().vec2();
            go->SetLocalPosition({v.x, -v.y}, false);
        })
        .OnComplete([this] { PoolsMgr::Reset(this); });
}

void FlareStar::Reset() {
    GTween::Kill(Key(this));
    // Emission ends, but particles already out live their time.
    if (go) go->Stop();
}

// ---- DragEffect ----

void DragEffect::SetValue(toolkit::GObject* node, Vec2 pos, float scale) {
    // A node dies with the object it was placed under, so it is replaced then and merely moved
    // when the object is another living one. No timer is set: the effect lasts until Reset().
    if (!go || !go->alive()) {
        go = std::make_unique<ParticleNode>(kEffect, node);
    } else if (go->parent() != node) {
        go->SetParent(node);
    }
    go->SetLocalPosition(pos);
    go->SetScale({scale, scale});
    go->Play();
}

void DragEffect::Replay() {
    if (go) go->Play();
}

void DragEffect::Reset() {
    if (go) go->Stop();
}

// ---- Firework ----

void Firework::SetValue() {
    const toolkit::GRoot* root = toolkit::GRoot::inst();
    const Vec2 size = root ? root->size() : Vec2{engine::kDesignWidth, engine::kDesignHeight};
    if (!go) go = std::make_unique<ParticleNode>(kEffect);
    // The middle of the root, in local units with y up: for a root of 1000 by 2000 it is (500,
    // −1000) before the offset, and a positive kOffset.y raises it.
    go->SetLocalPosition({size.x * 0.5f + kOffset.x, -size.y * 0.5f + kOffset.y});
    go->Play();
}

void Firework::SetVisible(bool visible) {
    if (go) go->SetActive(visible);
}

void Firework::Reset() {
    if (!go) return;
    go->SetLocalPosition({5000, 5000});
    // The next SetValue() needs no SetActive(true), since Play() sets the flag again.
    go->SetActive(false);
}

// ---- Star, TimeStar ----

Star::~Star() = default;  // the ribbon belongs to its own pool, which frees it

// Returns null when the pool has none to give. The order matters: SetValue() makes the component
// whose transition Show() plays.
Star* Star::GetStar() {
    Star* s = PoolsMgr::Get<Star>();
    if (!s) return nullptr;
    s->SetValue();
    s->Show();
    return s;
}

TimeStar* TimeStar::GetTimeStar() {
    TimeStar* s = PoolsMgr::Get<TimeStar>();
    if (!s) return nullptr;
    s->SetValue();
    s->Show();
    return s;
}

// Component and ribbon are kept between uses and made only when missing. If the component was
// disposed, the ribbon's node has lost its parent, so the last branch attaches it to the new one,
// at its centre: x is half the width, y minus half the height.
void Star::SetValue() {
    if (!Com_ || Com_->isDisposed()) Com_ = MakeUi("Game", StarStr());
    if (!Com_) return;
    if (!Drag_) Drag_ = PoolsMgr::Get<DragEffect>();
    if (!Drag_) return;
    if (Drag_->go && Drag_->go->alive() && Drag_->go->parent() == Com_.get()) {
        // A reused star looks like a new one: its ribbon starts again.
        Drag_->Replay();
    } else {
        Drag_->SetValue(Com_.get(), {Com_->width() * 0.5f, -Com_->height() * 0.5f}, kTrailScale);
    }
}

void Star::Show() {
    if (!Com_) return;
    if (toolkit::GComponent* c = Com_->asCom())
        if (toolkit::Transition* show = c->GetTransition("show")) show->Play();
}

// Undoes what a user may have changed on the component and takes it off the display, but keeps it
// and its ribbon for the next use.
void Star::Reset() {
    if (Com_) {
        Com_->SetXY(50000, 50000);
        Com_->SetRotation(0);
        Com_->RemoveFromParent();
        Com_->SetScale(1, 1);
    }
    if (Drag_) Drag_->Reset();
}

void Star::Dispose() {
    // The ribbon goes back to its own pool before its parent is disposed, and the pointer is
    // cleared because that pool may now give it to someone else.
    if (Drag_) PoolsMgr::Reset(Drag_);
    Drag_ = nullptr;
    if (Com_) Com_->Dispose();
}

// ---- flycomNoLight ----

flycomNoLight::~flycomNoLight() {
    GTween::Kill(Key(this));
}

void flycomNoLight::SetValue(Vec2 start, Vec2 end, float sp) {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!t || t->isDisposed()) {
        t = MakeUi("Game", "flycomNoLight");
        if (t) SetUpFlyer(*t);
    }
    // The control point lies 10 past the middle along the flight and up to 100 to either side.
    // From (0, 0) to (100, 0) with a draw of 50, mid is (60, 0), the side direction is (0, −1) and
    // the control point is (60, −50).
    const Vec2 d = end - start;
    const Vec2 mid = (start + end) * 0.5f + Unit(d) * 10;
    const Vec2 control = mid + Unit({d.y, -d.x}) * static_cast<float>(RandomRange(-100, 100));
    const std::vector<Vec2> points = BezierUtils::GetBeizerList(start, control, end, kSegments);
    GTween::Kill(Key(this));
    auto release = [this] { PoolsMgr::Reset(this); };
    if (t && root) {
        root->AddChild(t);
        t->SetXY(start);
        UIBeizer::FlySigle(t.get(), points, 0, release, sp);
    } else {
        // Without its sprite the flight is invisible but still ends on time.
        GTween::DelayedCall(static_cast<float>(kSegments) * std::max(0.0f, sp))
            .SetTarget(Key(this))
            .OnComplete(release);
    }
}

void flycomNoLight::Reset() {
    GTween::Kill(Key(this));
    if (t) {
        // The flight's tweens run on the sprite, not on this object, so they need a kill of their
        // own.
        GTween::Kill(t.get());
        t->SetXY(5000, 5000);
    }
}

// ---- PopTxt ----

PopTxt::~PopTxt() {
    GTween::Kill(Key(this));
}

const char* PopTxt::TitleFor(int count) {
    switch (count) {
        case 1:
            return "title1";
        case 2:
            return "title2";
        case 3:
            return "title3";
        default:
            return "title4";
    }
}

// Timeline: the text grows from 0.1 s, overshoots to 1.2 and settles at 0.6 s; it fades from 0.8 s
// to 1.8 s while moving 70 units, up when `a` is true and down otherwise. The release follows
// after `time` more seconds, so 0.5 gives 2.3 s in all. A negative `time` adds nothing.
void PopTxt::SetValue(Vec2 pos, const std::string& txt, float time, int count, toolkit::GComponent* com,
                      bool a) {
    if (!label || label->isDisposed()) {
        label = MakeUi("UtilsPkg", "HitTxt");
        if (label) {
            label->SetTouchable(false);
            label->SetPivot(0.5f, 0.5f, true);
        }
    }
    GTween::Kill(Key(this));
    if (!com) engine::Log::Warn("PopTxt: no component to show \"" + txt + "\" on");
    if (label && com) {
        toolkit::GObject* l = label.get();
        // A reused label may still be running tweens that would fight with the new ones.
        GTween::Kill(l);
        com->AddChild(label);
        l->SetXY(pos);
        l->SetAlpha(1);
        l->SetScale(0, 0);
        if (toolkit::GComponent* c = l->asCom())
            if (toolkit::GObject* field = c->GetChild(TitleFor(count))) field->SetText(txt);
        l->TweenScale({1.2f, 1.2f}, 0.3f).SetDelay(0.1f).OnComplete([l] { l->TweenScale({1, 1}, 0.2f); });
        l->TweenMoveY(a ? pos.y - 70 : pos.y + 70, 1.8f);
        l->TweenFade(0, 1).SetDelay(0.8f);
    }
    // Released also when its label has gone with `com`: the next use builds a new one.
    const float wait = 0.8f + 1.0f + std::max(0.0f, time);
    GTween::DelayedCall(wait).SetTarget(Key(this)).OnComplete([this] { PoolsMgr::Reset(this); });
}

void PopTxt::Reset() {
    GTween::Kill(Key(this));
    if (!label) return;
    GTween::Kill(label.get());
    label->RemoveFromParent();
    label->SetXY(-5000, -5000);
    // All four fields are emptied, because the next use may write to another one: after a count of
    // 1 and then 3, both texts would show.
    if (toolkit::GComponent* c = label->asCom())
        for (int i = 1; i <= 4; ++i)
            if (toolkit::GObject* field = c->GetChild(TitleFor(i))) field->SetText("");
}

// ---- Beizer ----

void Beizer::SetValue(Vec2 a, Vec2 c, std::function<void()> cb, int time) {
    // The wait is in the same unit as the `tick` passed to OnUpdate(), which counts it down.
    WaitTime_ = time;
    Cb_ = std::move(cb);
    index = 0;
    const Vec2 d = c - a;
    // As in flycomNoLight, but the bend sits 10 before the middle and reaches up to 200 to either
    // side.
    const Vec2 mid = (a + c) * 0.5f - Unit(d) * 10;
    const Vec2 perp = Unit({d.y, -d.x});
    const Vec2 control = mid + perp * static_cast<float>(RandomRange(-200, 200));
    Points_ = BezierUtils::GetBeizerList(a, control, c, kSegments);
    pos_ = a;
}

// Returns true once there is nothing left to fly. The flight starts in the call that takes the
// wait below zero: a wait of 100 with ticks of 16 leaves 4 after six calls, and the seventh shows
// the sprite and already moves it.
bool Beizer::OnUpdate(int tick) {
    if (!Points_) return true;
    if (WaitTime_ >= 0) {
        WaitTime_ -= tick;
        if (WaitTime_ >= 0) return false;
        toolkit::GRoot* root = toolkit::GRoot::inst();
        if ((!Go_ || Go_->isDisposed()) && root) {
            Go_ = MakeUi("UtilsPkg", "iconfly_Nolight");
            if (Go_) SetUpFlyer(*Go_);
        }
        pos_ = Points_->front();
        if (Go_ && root) {
            root->AddChild(Go_);
            Go_->SetXY(pos_);
        }
    }
    const auto& pts = *Points_;
    if (index < static_cast<int>(pts.size())) {
        const Vec2 target = pts[static_cast<size_t>(index)];
        const Vec2 d = target - pos_;
        const float dist = std::sqrt(d.x * d.x + d.y * d.y);
        const float step = Sp_ * static_cast<float>(tick);
        // One call reaches at most one point, and the distance left over is not carried on to the
        // next. The test also catches a distance of zero, so the division below is never by zero.
        if (dist <= step) {
            pos_ = target;
            ++index;
        } else {
            pos_ = pos_ + d * (step / dist);
        }
        if (Go_) Go_->SetXY(pos_);
    } else {
        // Runs in the call after the last point was reached. The callback is moved out and the
        // points are dropped first, so it may call SetValue() for a new flight; the return value
        // then reports that flight as still under way.
        auto arrived = std::move(Cb_);
        Cb_ = nullptr;
        Points_.reset();
        if (arrived) arrived();
    }
    return !Points_;
}

void Beizer::Reset() {
    index = 0;
    WaitTime_ = 0;
    Points_.reset();
    // Dropped without being called: a flight cut short does not report an arrival.
    Cb_ = nullptr;
    if (Go_) Go_->SetXY(-5000, -5000);
}

// ---- PoolExt ----

namespace PoolExt {
// Null when the pool has none. The caller need not release the star, since its timer does.
SmallStarEffect* GetSmailStar(Vec2 pos, int x, int y) {
    SmallStarEffect* s = PoolsMgr::Get<SmallStarEffect>();
    if (s) s->SetValue(pos, x, y);
    return s;
}
}  // namespace PoolExt

}  // namespace pebblix
