#pragma once
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/PoolsMgr.h"
#include "engine/types.h"
#include "toolkit/GObject.h"
#include "ui/EffectLayer.h"

namespace pebblix {

namespace toolkit {
class GComponent;
}

// The pooled visual effects. Take one with PoolsMgr::Get<T>() and start it with its SetValue. Lipao,
// StarEffect, SmallStarEffect, FlyEffect, FlareStar, flycomNoLight and PopTxt give themselves back to
// their pools when they end: callers must not release them. DragEffect, Firework, Star and TimeStar
// are released by their owners. Each builds its visual on first use and keeps it; a missing resource
// leaves it without one (and the effect still ends on time).
//
// Particle positions ("local" positions) are in the parent's units from its top-left corner with y up:
// UI point (x, y) is local (x, −y). Positions of UI effects are the parent's UI coordinates.

// A one-shot burst under the UI root that releases itself a fixed time after it starts.
class TimedBurst : public IPool {
  public:
    ~TimedBurst() override;
    // Places the burst at `pos` (UI root, y up), scales it by (x, y) and plays every emitter.
    void SetValue(engine::Vec2 pos, int x, int y);
    // The particles have ended by then; nothing to undo.
    void Reset() override;

    std::unique_ptr<ParticleNode> go;
    std::function<void()> cb;  // gives this object back to its pool

  protected:
    TimedBurst(const char* effect, float lifeSeconds);

  private:
    const char* effect_;
    float life_;
};

// The one-shot bursts, by pool kind: the effect each plays and how long until it goes back.
struct BurstKind {
    PoolType type;
    const char* effect;
    float life;
};
inline constexpr BurstKind kBurstKinds[] = {
    {PoolType::Lipao, "Effect/firework", 5},   // won level, new best; 100 × 100 is its size
    {PoolType::StarEffect, "Box/star_tx", 1},  // a star landing (result, new-best trophy)
    {PoolType::SmallStarEffect, "Box/smallstar_tx", 1},
    {PoolType::BoxBom, "Effect/BoxBom", 1},  // each tile of a linked pair (scale 60)
    {PoolType::Bom, "Effect/Bom", 1},        // each tile cleared by the bomb prop or a hammer (scale 80)
};
constexpr int BurstIndex(PoolType type) {
    for (int i = 0; i < static_cast<int>(std::size(kBurstKinds)); ++i)
        if (kBurstKinds[i].type == type) return i;
    return -1;
}

template <PoolType P>
class Burst final : public TimedBurst {
    static_assert(BurstIndex(P) >= 0, "a burst kind needs its row in kBurstKinds");

  public:
    static constexpr PoolType kPoolType = P;
    static constexpr const char* kEffect = kBurstKinds[BurstIndex(P)].effect;
    static constexpr float kLife = kBurstKinds[BurstIndex(P)].life;
    Burst() : TimedBurst(kEffect, kLife) {}
    PoolType GetPoolType() const override { return kPoolType; }
};
using Lipao = Burst<PoolType::Lipao>;
using StarEffect = Burst<PoolType::StarEffect>;
using SmallStarEffect = Burst<PoolType::SmallStarEffect>;
using BoxBom = Burst<PoolType::BoxBom>;
using Bom = Burst<PoolType::Bom>;

// The glowing trail of a flying coin, drawn with the coins above everything. The trail stays with
// its object until that object goes, also after this shell has gone back to its pool.
class FlyEffect final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::FlyEffect;
    static constexpr float kLife = 1;
    FlyEffect();
    ~FlyEffect() override;
    PoolType GetPoolType() const override { return kPoolType; }
    // "Effect/flareStar" on platform versions above 23, else the lighter "Effect/Min_flareStar".
    static const char* EffectName();

    // On `node` at `pos` (node's top-left, y up), scaled by (x, y).
    void SetValue(engine::Vec2 pos, toolkit::GObject* node, int x, int y);
    void Reset() override;

    std::unique_ptr<ParticleNode> go;
    std::function<void()> cb;
};

// A star flying with its ribbon from one UI point to another of the root, in 1 s.
class FlareStar final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::FlareStar;
    static constexpr const char* kEffect = "Effect/flareStar";
    static constexpr float kDuration = 1;
    static constexpr float kScale = 4;
    ~FlareStar() override;
    PoolType GetPoolType() const override { return kPoolType; }

    // `start` and `end` in UI root coordinates.
    void SetValue(engine::Vec2 start, engine::Vec2 end);
    // Stops emitting; what is in the air fades out.
    void Reset() override;

    std::unique_ptr<ParticleNode> go;
};

// A glowing ribbon behind a dragged or flying UI object.
class DragEffect final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::DragEffect;
    static constexpr const char* kEffect = "Effect/flareStar";
    PoolType GetPoolType() const override { return kPoolType; }

    // On `node` at `pos` (node's top-left, y up) with a uniform `scale`, started afresh.
    void SetValue(toolkit::GObject* node, engine::Vec2 pos, float scale);
    // Starts it afresh: ribbon cleared and emitting.
    void Replay();
    void Reset() override;

    std::unique_ptr<ParticleNode> go;
};

// Fireworks that loop behind a result window until their owner releases them.
class Firework final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::Firework;
    static constexpr const char* kEffect = "effect/fire_work";
    // From the centre of the screen, in scene units (y up).
    static constexpr engine::Vec2 kOffset{20, -64};
    PoolType GetPoolType() const override { return kPoolType; }

    void SetValue();
    // Hidden fireworks stop; shown again, they start over.
    void SetVisible(bool visible);
    void Reset() override;

    std::unique_ptr<ParticleNode> go;
};

// A star of the link board with its ribbon. The owner adds Com_ to its tree and releases the star.
class Star : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::Star;
    static constexpr float kTrailScale = 4;
    ~Star() override;
    PoolType GetPoolType() const override { return kPoolType; }
    // The component of package "Game" this star is built from (`StarStr_`).
    virtual const char* StarStr() const { return "star"; }

    // Taken from the pool, set up and showing.
    static Star* GetStar();
    // Builds the component on first use and gives it its ribbon (restarted when reused).
    void SetValue();
    // Plays the transition "show".
    void Show();
    void Reset() override;
    // The pool does not keep it: its ribbon goes back to its own pool.
    void Dispose() override;

    toolkit::GObjectPtr Com_;
    DragEffect* Drag_ = nullptr;
};

// A star flying to the level timer.
class TimeStar final : public Star {
  public:
    static constexpr PoolType kPoolType = PoolType::TimeStar;
    PoolType GetPoolType() const override { return kPoolType; }
    const char* StarStr() const override { return "TimeStar"; }
    static TimeStar* GetTimeStar();
};

// A coin sprite flying along a bent path over the UI, on render layer TopLayer.
class flycomNoLight final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::flycomNoLight;
    static constexpr int kSegments = 20;
    ~flycomNoLight() override;
    PoolType GetPoolType() const override { return kPoolType; }

    // From `start` to `end` (UI root coordinates, the coin's centre) in kSegments steps of `sp` s.
    void SetValue(engine::Vec2 start, engine::Vec2 end, float sp);
    void Reset() override;

    toolkit::GObjectPtr t;
};

// A floating praise text ("HitTxt" of "UtilsPkg": four styles "title1" … "title4").
class PopTxt final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::PopTxt;
    ~PopTxt() override;
    PoolType GetPoolType() const override { return kPoolType; }
    // "title1" … "title3" for counts 1 … 3, "title4" for any other.
    static const char* TitleFor(int count);

    // Pops `txt` up at `pos` of `com` (its centre there), floats it 70 px up (`a`) or down, fades it
    // and gives itself back `time` s after the fade.
    void SetValue(engine::Vec2 pos, const std::string& txt, float time, int count, toolkit::GComponent* com,
                  bool a);
    void Reset() override;

    toolkit::GObjectPtr label;
};

// One coin of a coin flight, moved by BeizerMgr on the manager tick.
class Beizer final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::Beizer;
    static constexpr int kSegments = 20;
    static constexpr float Sp_ = 1.2f;  // UI pixels per millisecond
    PoolType GetPoolType() const override { return kPoolType; }

    // From `a` to `c` (UI root coordinates) on a randomly bent curve, shown after `time` ms; `cb` runs
    // on arrival.
    void SetValue(engine::Vec2 a, engine::Vec2 c, std::function<void()> cb, int time);
    // One manager tick of `tick` ms; true once the coin has arrived.
    bool OnUpdate(int tick);
    void Reset() override;
    // Where the coin is (its centre, UI root coordinates).
    engine::Vec2 position() const { return pos_; }

    std::optional<std::vector<engine::Vec2>> Points_;
    int index = 0;
    int WaitTime_ = 0;
    std::function<void()> Cb_;
    toolkit::GObjectPtr Go_;

  private:
    engine::Vec2 pos_;
};

namespace PoolExt {
// A small star burst at `pos` (UI root, y up) with scale (x, y); it releases itself.
SmallStarEffect* GetSmailStar(engine::Vec2 pos, int x, int y);
}  // namespace PoolExt

}  // namespace pebblix
