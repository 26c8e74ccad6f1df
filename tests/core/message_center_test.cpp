/*
 * Exercises message dispatch from binding to recycling. A messager binds handlers to ids,
 * Msg::Send hands a pooled payload to the matching handlers through the current MessageCenter, and
 * the last handler's result is returned. The payload goes back to its pool as soon as the send
 * ends, while results stay readable in RecycleData_ until OnUpdate returns them. Pools and the
 * current center are shared by the whole process, so the fixture resets both around each test. The
 * closing tests look at the result classes without a center.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MessageCenter.h"
#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "core/PoolsMgr.h"
#include "engine/log.h"

namespace pebblix {
namespace {

class TestMessager : public MessagerBase {
  public:
    using MessagerBase::MessagerBase;
};

// Messagers declared in a test body are destroyed before TearDown, so they leave while the center
// still exists, unless the test drops the center itself.
class MessageCenterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        // Objects left in the pools by an earlier test would change the queue lengths and which
        // object is handed out next.
        PoolsMgr::Shutdown();
        center = std::make_unique<MessageCenter>();
    }
    void TearDown() override {
        // The center goes first because its RecycleData_ may still point to pooled results.
        center.reset();
        PoolsMgr::Shutdown();
    }
    // Number of objects waiting for reuse; a pool that does not exist yet counts as 0.
    static size_t Queued(PoolType t) {
        PoolBase* p = PoolsMgr::FindPool(t);
        return p ? p->queue.size() : 0;
    }
    std::unique_ptr<MessageCenter> center;
};

TEST_F(MessageCenterTest, EveryHandlerRunsInRegistrationOrderAndTheLastAnswers) {
    std::vector<std::string> calls;
    // Construction order is registration order. b sits between the other two but is bound to
    // another id, so it must not show up in calls.
    TestMessager a, b, c;
    a.Bind(MsgID::GetCoin, [&](IMsg*) -> IMsgRst* {
        calls.push_back("a");
        return MsgRstInt::Get(10);
    });
    b.Bind(MsgID::UseCoin, [&](IMsg*) -> IMsgRst* {
        calls.push_back("b-use");
        return MsgRstInt::Get(99);
    });
    c.Bind(MsgID::GetCoin, [&](IMsg*) -> IMsgRst* {
        calls.push_back("c");
        return MsgRstInt::Get(20);
    });

    IMsgRst* r = Msg::Send(MsgID::GetCoin);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I(), 20);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    // Both results wait for the tick; the payload went back at once.
    EXPECT_EQ(center->RecycleData_.size(), 2u);
    EXPECT_EQ(Queued(PoolType::MsgNil), 1u);
    EXPECT_EQ(Queued(PoolType::MsgRstInt), 0u);

    center->OnUpdate(16);
    EXPECT_EQ(Queued(PoolType::MsgRstInt), 2u);
    // The object is kept by the pool and not freed, so the old pointer can still be read, but the
    // value 20 is gone.
    EXPECT_EQ(r->I(), 0) << "a result read after the tick has been reset";
}

TEST_F(MessageCenterTest, AResultIsValidUntilTheTickAndThenReused) {
    TestMessager m;
    int coins = 7;
    m.Bind(MsgID::GetCoin, [&](IMsg*) -> IMsgRst* { return MsgRstInt::Get(coins); });

    IMsgRst* first = Msg::Send(MsgID::GetCoin);
    coins = 8;
    IMsgRst* second = Msg::Send(MsgID::GetCoin);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->I(), 7) << "a later send in the same frame must not overwrite an earlier result";
    EXPECT_EQ(second->I(), 8);

    center->OnUpdate(16);
    coins = 9;
    IMsgRst* third = Msg::Send(MsgID::GetCoin);
    // Results return in the order they were produced and the pool hands them out from the front.
    // So first and third are one object, and the old pointer now reads 9. A caller must copy the
    // value if it needs it beyond the tick.
    EXPECT_EQ(third, first) << "the oldest recycled result is handed out first";
    EXPECT_EQ(first->I(), 9);
}

TEST_F(MessageCenterTest, DuplicateBinds) {
    TestMessager one;
    one.Bind(MsgID::GetCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(1); });
    one.Bind(MsgID::GetCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(2); });
    // The overload with a plain number shares its key with the enum one, so this counts as a third
    // bind of the same id.
    one.Bind(static_cast<uint16_t>(MsgID::GetCoin), [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(3); });
    EXPECT_EQ(Msg::Send(MsgID::GetCoin)->I(), 1) << "the first bind on a messager stays";

    // An empty handler neither answers nor blocks a real one.
    TestMessager two;
    // Unlike a real first bind, the empty one does not occupy the id, so the next bind is accepted
    // and answers 5.
    two.Bind(MsgID::UseCoin, MsgHandler{});
    two.Bind(MsgID::UseCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(5); });
    EXPECT_EQ(Msg::Send(MsgID::UseCoin, 3)->I(), 5);
}

TEST_F(MessageCenterTest, UnboundIdReturnsNullAndThePayloadIsReused) {
    TestMessager m;
    m.Bind(MsgID::GetCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(1); });
    // No handler is bound to this id, so the send gives null, but the payload must still be
    // released. As it is then the one free MsgNil, the next Get returns the same object under a
    // new id.
    MsgNil* sent = MsgNil::Get(MsgID::OpenMain);
    EXPECT_EQ(Msg::Send(sent), nullptr);
    EXPECT_TRUE(sent->Reseted());
    EXPECT_EQ(MsgNil::Get(MsgID::OpenHelpWnd), sent);
}

TEST_F(MessageCenterTest, NullResultsAreQueuedAndSkipped) {
    TestMessager a, b;
    a.Bind(MsgID::RefashPhb, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(4); });
    b.Bind(MsgID::RefashPhb, [](IMsg*) -> IMsgRst* { return nullptr; });
    // The 4 from a does not stand in when b answers null. Both answers enter RecycleData_, so the
    // tick has to step over the null entry, and one object reaches the pool.
    EXPECT_EQ(Msg::Send(MsgID::RefashPhb), nullptr) << "the last handler answers, even with nothing";
    EXPECT_EQ(center->RecycleData_.size(), 2u);
    center->OnUpdate(0);
    EXPECT_TRUE(center->RecycleData_.empty());
    EXPECT_EQ(Queued(PoolType::MsgRstInt), 1u);
}

TEST_F(MessageCenterTest, ReentrantSendsKeepTheirOwnResults) {
    TestMessager m;
    IMsgRst* inner = nullptr;
    m.Bind(MsgID::UseCoin, [](IMsg* msg) -> IMsgRst* {
        return MsgRstInt::Get(static_cast<MsgInt*>(msg)->Value_ <= 50 ? 1 : 0);
    });
    m.Bind(MsgID::InCome, [&](IMsg* msg) -> IMsgRst* {
        const int earned = static_cast<MsgInt*>(msg)->Value_;
        // A nested send of the same payload class. The outer MsgInt is not yet back in its pool,
        // so the inner send gets a second object and cannot overwrite the 21. That is why two are
        // queued at the end. The inner result also outlives its send, as recycling waits for the
        // tick.
        inner = Msg::Send(MsgID::UseCoin, 30);
        // The outer payload is still ours until this handler returns.
        EXPECT_EQ(static_cast<MsgInt*>(msg)->Value_, earned);
        return MsgRstInt::Get(earned * 2);
    });
    IMsgRst* outer = Msg::Send(MsgID::InCome, 21);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->I(), 1);
    EXPECT_EQ(outer->I(), 42);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(Queued(PoolType::MsgInt), 2u) << "both payloads went back";
}

// The dispatch must notice messagers appended while it runs. The first handler creates late, which
// then stands last in the list, so its 77 replaces the 1. Walking a copy of the list or a length
// taken at the start would return 1.
TEST_F(MessageCenterTest, AMessagerRegisteredDuringADispatchIsAskedToo) {
    std::unique_ptr<TestMessager> late;
    TestMessager first;
    first.Bind(MsgID::GetCoin, [&](IMsg*) -> IMsgRst* {
        if (!late) {
            late = std::make_unique<TestMessager>();
            late->Bind(MsgID::GetCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(77); });
        }
        return MsgRstInt::Get(1);
    });
    EXPECT_EQ(Msg::Send(MsgID::GetCoin)->I(), 77);
}

TEST_F(MessageCenterTest, ADestroyedMessagerIsNoLongerAsked) {
    TestMessager keep;
    keep.Bind(MsgID::GetCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(1); });
    {
        TestMessager gone;
        gone.Bind(MsgID::GetCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(2); });
        EXPECT_EQ(Msg::Send(MsgID::GetCoin)->I(), 2);
    }
    EXPECT_EQ(Msg::Send(MsgID::GetCoin)->I(), 1);

    // Also when it goes away in the middle of a dispatch.
    auto* victim = new TestMessager();
    victim->Bind(MsgID::UseCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(3); });
    TestMessager killer;
    killer.Bind(MsgID::UseCoin, [&](IMsg*) -> IMsgRst* {
        delete victim;
        victim = nullptr;
        return MsgRstInt::Get(4);
    });
    TestMessager after;
    after.Bind(MsgID::UseCoin, [](IMsg*) -> IMsgRst* { return MsgRstInt::Get(5); });
    // Removing victim must not make the loop skip the next messager: if after were passed over,
    // the answer would be 4. The three left in the center are keep, killer and after.
    EXPECT_EQ(Msg::Send(MsgID::UseCoin, 1)->I(), 5);
    EXPECT_EQ(center->Msgr_.size(), 3u);
}

TEST_F(MessageCenterTest, WithoutCallbackValueEveryAnswerIsZeroAndTheRealOnesAreRecycled) {
    TestMessager m;
    m.Bind(MsgID::GetCoin, [](IMsg*) -> IMsgRst* { return MsgRstLong::Get(123); });
    // With false as second argument the caller gets a MsgRstInt of zero in place of the handler's
    // 123. Both objects have to be queued for the tick, each going to its own pool.
    IMsgRst* r = MessageCenter::SendMessage(MsgNil::Get(MsgID::GetCoin), false);
    ASSERT_NE(dynamic_cast<MsgRstInt*>(r), nullptr);
    EXPECT_EQ(r->L(), 0);
    center->OnUpdate(16);
    EXPECT_EQ(Queued(PoolType::MsgRstInt), 1u);
    EXPECT_EQ(Queued(PoolType::MsgRstLong), 1u) << "the handler's own result must not be lost to its pool";
}

TEST_F(MessageCenterTest, SendingWithoutACenterDoesNothing) {
    center.reset();
    EXPECT_EQ(MessageCenter::Inst(), nullptr);
    MsgInt* msg = MsgInt::Get(MsgID::InCome, 5);
    EXPECT_EQ(Msg::Send(msg), nullptr);
    EXPECT_TRUE(msg->Reseted()) << "the payload still goes back";
    // The cast picks the overload for a ready payload; a null payload is accepted and gives null.
    EXPECT_EQ(Msg::Send(static_cast<IMsg*>(nullptr)), nullptr);
    // With nobody to answer, the question counts as no.
    EXPECT_FALSE(Msg::HasIntersVideo());
    TestMessager orphan;  // registering without a center is logged, not fatal
}

// The newest center becomes the current one. A center that is destroyed may clear Inst only if it
// is the current one itself; otherwise the reset of the older one would leave the process without
// a center.
TEST_F(MessageCenterTest, SeveralCentersInOneProcess) {
    auto second = std::make_unique<MessageCenter>();
    EXPECT_EQ(MessageCenter::Inst(), second.get());
    center.reset();  // an older center going away leaves the current one alone
    EXPECT_EQ(MessageCenter::Inst(), second.get());
    second.reset();
    EXPECT_EQ(MessageCenter::Inst(), nullptr);
}

// Every helper delivers its values under its id in the payload class the handlers cast to.
TEST_F(MessageCenterTest, HelpersBuildTheirPayloads) {
    TestMessager m;
    std::vector<std::string> seen;
    // Binds a handler that turns its payload into text and appends it to seen. The cast inside fn
    // is the real check: a reference cast to the wrong class throws.
    auto record = [&](MsgID id, auto fn) {
        m.Bind(id, [&seen, fn](IMsg* msg) -> IMsgRst* {
            seen.push_back(fn(msg));
            return MsgRstInt::One();
        });
    };
    using V = engine::Vec2;
    auto vec = [](V v) { return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)); };
    record(MsgID::OpenShop, [](IMsg* g) { return std::string(dynamic_cast<MsgNil*>(g) ? "nil" : "?"); });
    record(MsgID::InCome, [](IMsg* g) { return std::to_string(dynamic_cast<MsgInt&>(*g).Value_); });
    record(MsgID::SwitchButtom, [](IMsg* g) {
        auto& p = dynamic_cast<MsgInt2&>(*g);
        return std::to_string(p.Value1_) + "/" + std::to_string(p.Value2_);
    });
    // The weights 1, 10 and 100 make a swapped argument visible: 1, 2, 3 gives 1 + 20 + 300 = 321.
    record(MsgID::ElsAddScore, [](IMsg* g) {
        auto& p = dynamic_cast<MsgInt3&>(*g);
        return std::to_string(p.Value1_ + p.Value2_ * 10 + p.Value3_ * 100);
    });
    record(MsgID::PlayClipSound, [](IMsg* g) { return dynamic_cast<MsgString&>(*g).Value_; });
    record(MsgID::AnalyticsLog, [](IMsg* g) {
        auto& p = dynamic_cast<MsgString2&>(*g);
        return p.Value1_ + ":" + p.Value2_;
    });
    record(MsgID::ReportScore, [](IMsg* g) {
        auto& p = dynamic_cast<MsgStringLong&>(*g);
        return p.ValueStr_ + "=" + std::to_string(p.ValueLong_);
    });
    record(MsgID::PlareStar, [&](IMsg* g) { return vec(dynamic_cast<MsgVec&>(*g).Vec_); });
    record(MsgID::GetDPos, [&](IMsg* g) {
        auto& p = dynamic_cast<MsgVec2B&>(*g);
        return vec(p.Vec2_) + (p.B_ ? "+" : "-");
    });
    record(MsgID::PlayBeizer, [&](IMsg* g) {
        auto& p = dynamic_cast<MsgCbVec2&>(*g);
        p.Cb_();
        return vec(p.Vec2Start_) + ">" + vec(p.Vec2End_);
    });
    // The pointer is made from the number 64 and is compared as a number; it must not be
    // dereferenced.
    record(MsgID::SwitchBtm, [](IMsg* g) {
        return std::to_string(reinterpret_cast<uintptr_t>(dynamic_cast<Msg1010GroupUI&>(*g).GroupUI_));
    });
    // These three share one payload class, so the id goes into the text to show which one a helper
    // used. The id is captured by value because the handler outlives the loop variable.
    for (MsgID id : {MsgID::ShowVideo, MsgID::ShowIntersVideo, MsgID::ShowInterstitial}) {
        record(id, [id](IMsg* g) {
            dynamic_cast<MsgCallBackBool&>(*g).Cb_(true);
            return "cb" + std::to_string(static_cast<int>(id));
        });
    }

    int landed = 0, watched = 0;
    Msg::Send(MsgID::OpenShop);
    Msg::Send(MsgID::InCome, 50);
    Msg::Send(MsgID::SwitchButtom, 1, 2);
    Msg::Send(MsgID::ElsAddScore, 1, 2, 3);
    Msg::Send(MsgID::PlayClipSound, "click");
    Msg::AnalyticsLog("1010", "restart");
    // The score is larger than 32 bits can hold, so a narrowing on the way would change the text.
    Msg::Send(MsgID::ReportScore, "board_1010", int64_t{5000000000});
    Msg::Send(MsgID::PlareStar, V{3, 4});
    Msg::Send(MsgID::GetDPos, V{5, 6}, true);
    Msg::Send(MsgID::PlayBeizer, V{1, 2}, V{7, 8}, [&] { ++landed; });
    Msg::Send(MsgID::SwitchBtm, reinterpret_cast<ElsGroupUI*>(uintptr_t{64}));
    Msg::Send(MsgID::ShowVideo, [&](bool ok) { watched += ok; });
    Msg::ShowInterstitialVideo([&](bool ok) { watched += ok; });
    Msg::ShowInterstitial([&](bool ok) { watched += ok; });

    EXPECT_EQ(seen, (std::vector<std::string>{"nil", "50", "1/2", "321", "click", "1010:restart",
                                              "board_1010=5000000000", "3,4", "5,6+", "1,2>7,8", "64", "cb21",
                                              "cb25", "cb23"}));
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(watched, 3);
}

TEST_F(MessageCenterTest, HasIntersVideoReadsTheBoolView) {
    TestMessager m;
    int answer = 1;
    // The answer is captured by reference, so changing the variable changes the next reply without
    // a new bind.
    m.Bind(MsgID::HasInterstitialVideo, [&](IMsg*) -> IMsgRst* { return MsgRstInt::Get(answer); });
    EXPECT_TRUE(Msg::HasIntersVideo());
    answer = 0;
    EXPECT_FALSE(Msg::HasIntersVideo());
}

// What a callback captured must not live on inside the pool once the send is over.
TEST_F(MessageCenterTest, ReleasedPayloadsDropTheirCallbacksAndValues) {
    TestMessager m;
    m.Bind(MsgID::ShowVideo, [](IMsg*) -> IMsgRst* { return MsgRstInt::One(); });
    m.Bind(MsgID::PlayClipSound, [](IMsg*) -> IMsgRst* { return MsgRstInt::One(); });
    auto token = std::make_shared<int>(1);
    // The closure holds a copy of token and dies with this statement. A copy left in the pooled
    // payload would keep the count at 2.
    Msg::Send(MsgID::ShowVideo, [token](bool) {});
    EXPECT_EQ(token.use_count(), 1);

    Msg::Send(MsgID::PlayClipSound, "a sound name long enough to live on the heap");
    auto* again = MsgString::Get(MsgID::PlayClipSound, "");
    EXPECT_EQ(again->Value_, "");
    EXPECT_EQ(again->ID(), MsgID::PlayClipSound);
    // This payload was taken by hand and not sent, so no dispatch returns it to the pool.
    PoolsMgr::Reset(again);
}

// One result and what its four views should give. make is a function, so the pooled object is
// created inside the test and not when the cases are registered.
struct ViewCase {
    const char* name;
    IMsgRst* (*make)();
    int64_t l;
    int32_t i;
    bool b;
    const char* s;
};

class ResultViewTest : public ::testing::TestWithParam<ViewCase> {
  protected:
    void TearDown() override { PoolsMgr::Shutdown(); }
};

TEST_P(ResultViewTest, FourViewsOfOneValue) {
    const ViewCase& c = GetParam();
    IMsgRst* r = c.make();
    EXPECT_EQ(r->L(), c.l);
    EXPECT_EQ(r->I(), c.i);
    EXPECT_EQ(r->B(), c.b);
    EXPECT_EQ(r->S(), c.s);
}

// I() keeps the low 32 bits of a long: 2^32 + 5 reads as 5, and 0xFFFFFFFF as -1. B() differs by
// class: an int is true for 1 but not for 2 or -7, while the long 2 is true. A text is not parsed,
// so "$0.99" gives 0 as a number.
INSTANTIATE_TEST_SUITE_P(
    Results, ResultViewTest,
    ::testing::Values(
        ViewCase{"Int2", []() -> IMsgRst* { return MsgRstInt::Get(2); }, 2, 2, false, "2"},
        ViewCase{"Int1", []() -> IMsgRst* { return MsgRstInt::One(); }, 1, 1, true, "1"},
        ViewCase{"IntZero", []() -> IMsgRst* { return MsgRstInt::Zero(); }, 0, 0, false, "0"},
        ViewCase{"IntNeg", []() -> IMsgRst* { return MsgRstInt::Get(-7); }, -7, -7, false, "-7"},
        ViewCase{"Long2", []() -> IMsgRst* { return MsgRstLong::Get(2); }, 2, 2, true, "2"},
        ViewCase{"LongHigh", []() -> IMsgRst* { return MsgRstLong::Get((int64_t{1} << 32) + 5); },
                 (int64_t{1} << 32) + 5, 5, true, "4294967301"},
        ViewCase{"LongLowBitsNegative", []() -> IMsgRst* { return MsgRstLong::Get(0xFFFFFFFFll); },
                 0xFFFFFFFFll, -1, true, "4294967295"},
        ViewCase{"LongZero", []() -> IMsgRst* { return MsgRstLong::Get(0); }, 0, 0, false, "0"},
        ViewCase{"Str", []() -> IMsgRst* { return MsgRstStr::Get("$0.99"); }, 0, 0, false, "$0.99"},
        ViewCase{"BoolTrue", []() -> IMsgRst* { return MsgRstBool::Get(true); }, 1, 1, true, "True"},
        ViewCase{"BoolFalse", []() -> IMsgRst* { return MsgRstBool::Get(false); }, 0, 0, false, "False"},
        ViewCase{"TaskList",
                 []() -> IMsgRst* {
                     // Two entries, though null, show that the number views do not report the
                     // length of the list.
                     return MsgRstListTaskData::Get({nullptr, nullptr});
                 },
                 0, 0, false, ""}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// One and Zero have to hand out separate objects because results are reset when they are recycled;
// a shared One would turn into 0 for its other holders. Zero then reuses the object just released.
TEST(MsgRstIntTest, OneAndZeroAreFreshObjects) {
    MsgRstInt* a = MsgRstInt::One();
    MsgRstInt* b = MsgRstInt::One();
    EXPECT_NE(a, b);
    PoolsMgr::Reset(a);
    EXPECT_EQ(b->I(), 1) << "releasing one must not touch the other";
    EXPECT_EQ(MsgRstInt::Zero(), a);
    // There is no fixture here, so the test empties the pools itself.
    PoolsMgr::Shutdown();
}

}  // namespace
}  // namespace pebblix
