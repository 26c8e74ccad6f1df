#pragma once
#include <functional>
#include <memory>

#include "core/PoolsMgr.h"
#include "engine/types.h"

namespace pebblix {

class ParticleNode;

// The burst of a cleared block cell, one kind per colour. The block game asks only for Huang.
class CrashBox : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::CrashBox;
    static constexpr float kLife = 1;  // seconds until it goes back to its pool

    ~CrashBox() override;
    PoolType GetPoolType() const override { return kPoolType; }
    // The effect's resource: the full one on platform versions above 23, else the light variant.
    virtual const char* GetComName() const;

    // Plays at `xy` (UI root coordinates, y down) and gives itself back after kLife.
    CrashBox* SetValue(engine::Vec2 xy);
    void PlayEff();
    void ResetEff();
    void Reset() override;

    std::unique_ptr<ParticleNode> com;
    std::function<void()> callback;

  protected:
    static const char* Pick(const char* full, const char* light);
};

#define PEBBLIX_CRASH_KIND(Name)                                                                       \
    class Name final : public CrashBox {                                                               \
      public:                                                                                          \
        static constexpr PoolType kPoolType = PoolType::Name;                                          \
        PoolType GetPoolType() const override { return kPoolType; }                                    \
        const char* GetComName() const override { return Pick("Effect/" #Name, "Effect/Min_" #Name); } \
    };

PEBBLIX_CRASH_KIND(Huang)
PEBBLIX_CRASH_KIND(Cheng)
PEBBLIX_CRASH_KIND(ZiBao)
PEBBLIX_CRASH_KIND(Lan)
PEBBLIX_CRASH_KIND(Lv)
PEBBLIX_CRASH_KIND(Fen)
PEBBLIX_CRASH_KIND(Hong)
PEBBLIX_CRASH_KIND(GuLan)

#undef PEBBLIX_CRASH_KIND

}  // namespace pebblix
