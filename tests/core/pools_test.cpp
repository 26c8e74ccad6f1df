#include <gtest/gtest.h>

#include <vector>

#include "core/Msg.h"
#include "core/PoolsMgr.h"
#include "engine/log.h"

namespace pebblix {
namespace {

// Counts what the pools do to it.
class Counted : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::StarEffect;
    static inline int alive = 0, disposed = 0, resets = 0;
    Counted() { ++alive; }
    Counted(const Counted& o) : IPool(o), value(o.value) { ++alive; }
    ~Counted() override { --alive; }
    PoolType GetPoolType() const override { return kPoolType; }
    void Reset() override {
        ++resets;
        value = 0;
    }
    void Dispose() override { ++disposed; }
    int value = 0;
};

// A class no typed Get has named yet: the pool learns it only from RegisterType.
class Unnamed : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::Cuizi;
    PoolType GetPoolType() const override { return kPoolType; }
    void Reset() override {}
};

// Claims the pool type of Counted by mistake.
class Impostor : public IPool {
  public:
    static constexpr PoolType kPoolType = PoolType::StarEffect;
    PoolType GetPoolType() const override { return kPoolType; }
    void Reset() override {}
};

class PoolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        PoolsMgr::Shutdown();
        Counted::alive = Counted::disposed = Counted::resets = 0;
    }
    void TearDown() override {
        PoolsMgr::Shutdown();
        EXPECT_EQ(Counted::alive, 0) << "Shutdown frees every object the pools made";
    }
};

TEST_F(PoolsTest, GetReleaseGetReusesTheInstance) {
    Counted* a = PoolsMgr::Get<Counted>();
    ASSERT_NE(a, nullptr);
    PoolBase* pool = PoolsMgr::FindPool(PoolType::StarEffect);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->CreateCount, 1);
    EXPECT_EQ(pool->type, PoolType::StarEffect);
    EXPECT_FALSE(a->Reseted());

    a->value = 5;
    PoolsMgr::Reset(a);
    EXPECT_TRUE(a->Reseted());
    EXPECT_EQ(a->value, 0);

    Counted* b = PoolsMgr::Get<Counted>();
    EXPECT_EQ(b, a);
    EXPECT_FALSE(b->Reseted());
    EXPECT_EQ(pool->CreateCount, 1);

    Counted* c = PoolsMgr::Get<Counted>();
    EXPECT_NE(c, a);
    EXPECT_EQ(pool->CreateCount, 2);
    PoolsMgr::Reset(nullptr);  // ignored
}

TEST_F(PoolsTest, DoubleReleaseResetsTwiceButQueuesOnce) {
    Counted* a = PoolsMgr::Get<Counted>();
    PoolsMgr::Reset(a);
    PoolsMgr::Reset(a);
    EXPECT_EQ(Counted::resets, 2);
    EXPECT_EQ(PoolsMgr::FindPool(PoolType::StarEffect)->queue.size(), 1u);
    EXPECT_EQ(PoolsMgr::Get<Counted>(), a);
    EXPECT_NE(PoolsMgr::Get<Counted>(), a) << "one object must never be handed out twice";
}

TEST_F(PoolsTest, ReleaseIntoAMissingPoolCreatesItAndDropsTheObject) {
    Counted stranger;
    PoolsMgr::Reset(&stranger);
    PoolBase* pool = PoolsMgr::FindPool(PoolType::StarEffect);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->queue.size(), 0u);
    EXPECT_FALSE(stranger.Reseted());

    Counted* fresh = PoolsMgr::Get<Counted>();
    EXPECT_NE(fresh, &stranger);
    EXPECT_EQ(pool->CreateCount, 1);

    // An object the pool did not make is reset but never queued, even when its pool exists:
    // the pool would otherwise hand out memory its owner frees.
    stranger.value = 3;
    PoolsMgr::Reset(&stranger);
    EXPECT_EQ(stranger.value, 0);
    EXPECT_EQ(pool->queue.size(), 0u);
    Counted copy(*fresh);  // a copy is a stranger as well
    PoolsMgr::Reset(&copy);
    EXPECT_EQ(pool->queue.size(), 0u);
}

TEST_F(PoolsTest, AFullPoolDisposesAndFreesTheExtraObject) {
    std::vector<Counted*> out;
    for (int i = 0; i < 1000; ++i) out.push_back(PoolsMgr::Get<Counted>());
    PoolBase* pool = PoolsMgr::FindPool(PoolType::StarEffect);
    EXPECT_EQ(pool->CreateCount, 1000);
    EXPECT_EQ(pool->maxCount, 999);
    for (Counted* c : out) PoolsMgr::Reset(c);
    EXPECT_EQ(pool->queue.size(), 999u);
    EXPECT_EQ(Counted::disposed, 1);
    EXPECT_EQ(Counted::alive, 999);
    EXPECT_EQ(Counted::resets, 1000);

    // The survivors come back in release order.
    for (int i = 0; i < 999; ++i) ASSERT_EQ(PoolsMgr::Get<Counted>(), out[i]);
    EXPECT_EQ(pool->CreateCount, 1000);
    PoolsMgr::Get<Counted>();
    EXPECT_EQ(pool->CreateCount, 1001);
}

TEST_F(PoolsTest, PrefillMakesObjectsAheadForLaterGets) {
    Counted* held = PoolsMgr::Get<Counted>();  // one out, not to be handed out again
    std::vector<Counted*> readied;
    PoolsMgr::Prefill<Counted>(3, [&](Counted& c) {
        c.value = 7;  // made ready here, then reset into the queue like any released object
        readied.push_back(&c);
    });
    PoolBase* pool = PoolsMgr::FindPool(PoolType::StarEffect);
    ASSERT_EQ(readied.size(), 3u);
    EXPECT_EQ(pool->CreateCount, 4);
    EXPECT_EQ(pool->queue.size(), 3u);
    for (Counted* c : readied) {
        EXPECT_NE(c, held);
        EXPECT_TRUE(c->Reseted());
    }
    // The Gets take them in order and make nothing new.
    for (Counted* c : readied) EXPECT_EQ(PoolsMgr::Get<Counted>(), c);
    EXPECT_EQ(pool->CreateCount, 4);
    // A full pool takes no more.
    pool->maxCount = 2;
    for (Counted* c : readied) PoolsMgr::Reset(c);
    PoolsMgr::Prefill<Counted>(5, [](Counted&) {});
    EXPECT_EQ(pool->queue.size(), 2u);
    EXPECT_EQ(pool->CreateCount, 4);
}

TEST_F(PoolsTest, UntypedGetNeedsAKnownClass) {
    EXPECT_EQ(PoolsMgr::Get(PoolType::Cuizi), nullptr) << "no class known: logged, nothing handed out";
    ASSERT_NE(PoolsMgr::FindPool(PoolType::Cuizi), nullptr);
    EXPECT_EQ(PoolsMgr::FindPool(PoolType::Cuizi)->CreateCount, 0);

    PoolsMgr::RegisterType<Unnamed>();
    IPool* obj = PoolsMgr::Get(PoolType::Cuizi);
    ASSERT_NE(dynamic_cast<Unnamed*>(obj), nullptr);

    // What the pools learnt outlives a shutdown (pieces are restored by type number).
    PoolsMgr::Shutdown();
    EXPECT_NE(dynamic_cast<Unnamed*>(PoolsMgr::Get(PoolType::Cuizi)), nullptr);

    // The message classes are known from the start.
    EXPECT_NE(dynamic_cast<MsgInt*>(PoolsMgr::Get(PoolType::MsgInt)), nullptr);
    EXPECT_NE(dynamic_cast<MsgRstBool*>(PoolsMgr::Get(PoolType::MsgRstBool)), nullptr);
    EXPECT_NE(dynamic_cast<MsgStringLong*>(PoolsMgr::Get(PoolType::MsgStringLong)), nullptr);
}

TEST_F(PoolsTest, BadTypesAreRefused) {
    EXPECT_EQ(PoolsMgr::Get(PoolType::Max), nullptr);
    EXPECT_EQ(PoolsMgr::Get(static_cast<PoolType>(-3)), nullptr);
    EXPECT_EQ(PoolsMgr::Get(static_cast<PoolType>(5000)), nullptr);  // e.g. a corrupted save
    EXPECT_EQ(PoolsMgr::Get(PoolType::MsgRstBigData), nullptr);
}

TEST_F(PoolsTest, TypedGetOfTheWrongClassHandsOutNothing) {
    Counted* real = PoolsMgr::Get<Counted>();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(PoolsMgr::Get<Impostor>(), nullptr);
    EXPECT_EQ(PoolsMgr::FindPool(PoolType::StarEffect)->queue.size(), 1u) << "the taken object went back";
}

TEST_F(PoolsTest, ShutdownFreesObjectsStillOut) {
    for (int i = 0; i < 10; ++i) PoolsMgr::Get<Counted>();
    EXPECT_EQ(Counted::alive, 10);
    PoolsMgr::Shutdown();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(PoolsMgr::inst, nullptr);
    EXPECT_NE(PoolsMgr::Get<Counted>(), nullptr) << "the pools come back on first use";
}

}  // namespace
}  // namespace pebblix
