#pragma once
#include "core/PoolsMgr.h"
#include "engine/types.h"
#include "toolkit/GObject.h"
#include "ui/Effects.h"

namespace pebblix {

// The bursts on linked and cleared tiles, BoxBom and Bom, are kinds of ui/Effects.h's Burst.

// The hammer ("ChuiZi" of "Game") flying from a hammer tile to a tile it clears; gives itself back
// to its pool when its strike ("show") ends.
class Cuizi final : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::Cuizi;
    static constexpr float kGrow = 0.2f;
    static constexpr float kFlight = 0.6f;
    ~Cuizi() override;
    PoolType GetPoolType() const override { return kPoolType; }

    // `pos` and `startpos` are UI root coordinates of the hammer's centre.
    void SetValue(engine::Vec2 pos, engine::Vec2 startpos);
    void Reset() override;
    void Dispose() override;

    toolkit::GObjectPtr com;
};

namespace PoolExt {
// A burst of kind T (BoxBom, Bom) centred on `center`, a point of `of` (UI coordinates), at `scale`.
template <class T>
T* PlayBurstAt(const toolkit::GObject* of, engine::Vec2 center, int scale) {
    if (!of) return nullptr;
    T* fx = PoolsMgr::Get<T>();
    if (!fx) return nullptr;
    const engine::Vec2 r = of->LocalToRoot(center);
    fx->SetValue({r.x, -r.y}, scale, scale);
    return fx;
}
}  // namespace PoolExt

}  // namespace pebblix
