#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MsgID.h"
#include "core/PoolsMgr.h"
#include "engine/types.h"

namespace pebblix {

class ElsGroupUI;
class TaskData;

// A payload on the bus.
class IMsg {
  public:
    virtual ~IMsg() = default;
    virtual MsgID ID() const = 0;
    // The pool side of a pooled payload, so the bus can hand it back without a cross-cast.
    virtual IPool* AsPool() { return nullptr; }
};

// A handler's answer: four views of one value.
class IMsgRst {
  public:
    virtual ~IMsgRst() = default;
    virtual int64_t L() const { return 0; }
    virtual int32_t I() const { return 0; }
    virtual bool B() const { return false; }
    virtual std::string S() const { return {}; }
    virtual IPool* AsPool() { return nullptr; }
};

using MsgHandler = std::function<IMsgRst*(IMsg*)>;

// A pooled payload of kind `Self`. Going back to the pool makes it a fresh `Self` again, field by
// field (IPool's own bookkeeping does not take part in the assignment), so no payload lists its
// fields twice.
template <PoolType P, class Self>
class PooledMsg : public IMsg, public IPool {
  public:
    static constexpr PoolType kPoolType = P;
    PoolType GetPoolType() const override { return P; }
    MsgID ID() const override { return id_; }
    void SetID(MsgID id) { id_ = id; }
    IPool* AsPool() override { return this; }
    void Reset() override { static_cast<Self&>(*this) = Self(); }

  protected:
    static Self* Take(MsgID id) {
        Self* m = PoolsMgr::Get<Self>();
        m->SetID(id);
        return m;
    }

  private:
    MsgID id_{};
};

// A pooled result of kind `Self`, made fresh again the same way when it goes back.
template <PoolType P, class Self>
class PooledRst : public IMsgRst, public IPool {
  public:
    static constexpr PoolType kPoolType = P;
    PoolType GetPoolType() const override { return P; }
    IPool* AsPool() override { return this; }
    void Reset() override { static_cast<Self&>(*this) = Self(); }
};

// ---- payloads. Senders take them with Get; the bus gives them back after the dispatch. ----

class MsgNil : public PooledMsg<PoolType::MsgNil, MsgNil> {
  public:
    static MsgNil* Get(MsgID id);
};

class MsgInt : public PooledMsg<PoolType::MsgInt, MsgInt> {
  public:
    int Value_ = 0;
    static MsgInt* Get(MsgID id, int v);
};

class MsgInt2 : public PooledMsg<PoolType::MsgInt2, MsgInt2> {
  public:
    int Value1_ = 0, Value2_ = 0;
    static MsgInt2* Get(MsgID id, int v1, int v2);
};

class MsgInt3 : public PooledMsg<PoolType::MsgInt3, MsgInt3> {
  public:
    int Value1_ = 0, Value2_ = 0, Value3_ = 0;
    static MsgInt3* Get(MsgID id, int v1, int v2, int v3);
};

class MsgInt4 : public PooledMsg<PoolType::MsgInt4, MsgInt4> {
  public:
    int Value1_ = 0, Value2_ = 0, Value3_ = 0, Value4_ = 0;
    static MsgInt4* Get(MsgID id, int v1, int v2, int v3, int v4);
};

class MsgLong : public PooledMsg<PoolType::MsgLong, MsgLong> {
  public:
    int64_t Value_ = 0;
    static MsgLong* Get(MsgID id, int64_t v);
};

class MsgString : public PooledMsg<PoolType::MsgString, MsgString> {
  public:
    std::string Value_;
    static MsgString* Get(MsgID id, std::string_view v);
};

class MsgString2 : public PooledMsg<PoolType::MsgString2, MsgString2> {
  public:
    std::string Value1_, Value2_;
    static MsgString2* Get(MsgID id, std::string_view v1, std::string_view v2);
};

class MsgStringLong : public PooledMsg<PoolType::MsgStringLong, MsgStringLong> {
  public:
    std::string ValueStr_;
    int64_t ValueLong_ = 0;
    static MsgStringLong* Get(MsgID id, std::string_view str, int64_t v);
};

class MsgVec : public PooledMsg<PoolType::MsgVec, MsgVec> {
  public:
    engine::Vec2 Vec_;
    static MsgVec* Get(MsgID id, engine::Vec2 v);
};

class MsgVec2B : public PooledMsg<PoolType::MsgVec2B, MsgVec2B> {
  public:
    bool B_ = false;
    engine::Vec2 Vec2_;
    static MsgVec2B* Get(MsgID id, engine::Vec2 v, bool b);
};

class MsgIntVec2 : public PooledMsg<PoolType::MsgIntVec2, MsgIntVec2> {
  public:
    int Value1_ = 0;
    engine::Vec2 Vec2_;
    static MsgIntVec2* Get(MsgID id, int v1, engine::Vec2 v);
};

class MsgInt2Vec2 : public PooledMsg<PoolType::MsgInt2Vec2, MsgInt2Vec2> {
  public:
    int Value1_ = 0, Value2_ = 0;
    engine::Vec2 Vec2_;
    static MsgInt2Vec2* Get(MsgID id, int v1, int v2, engine::Vec2 v);
};

class MsgCallBackBool : public PooledMsg<PoolType::MsgCallBackBool, MsgCallBackBool> {
  public:
    std::function<void(bool)> Cb_;
    static MsgCallBackBool* Get(MsgID id, std::function<void(bool)> cb);
};

class MsgCbVec2 : public PooledMsg<PoolType::MsgCbVec2, MsgCbVec2> {
  public:
    std::function<void()> Cb_;
    engine::Vec2 Vec2Start_, Vec2End_;
    static MsgCbVec2* Get(MsgID id, engine::Vec2 start, engine::Vec2 end, std::function<void()> cb);
};

class MsgInt2Cb : public PooledMsg<PoolType::MsgInt2Cb, MsgInt2Cb> {
  public:
    int Value1_ = 0, Value2_ = 0;
    std::function<void()> Cb_;
    static MsgInt2Cb* Get(MsgID id, int v1, int v2, std::function<void()> cb);
};

class Msg1010GroupUI : public PooledMsg<PoolType::Msg1010GroupUI, Msg1010GroupUI> {
  public:
    ElsGroupUI* GroupUI_ = nullptr;
    static Msg1010GroupUI* Get(MsgID id, ElsGroupUI* ui);
};

class MsgTaskData : public PooledMsg<PoolType::MsgTaskData, MsgTaskData> {
  public:
    TaskData* Value_ = nullptr;
    static MsgTaskData* Get(MsgID id, TaskData* v);
};

class MsgTaskType : public PooledMsg<PoolType::MsgTaskType, MsgTaskType> {
  public:
    int Value_ = 0;  // a TaskType value
    int Value2_ = 0;
    static MsgTaskType* Get(MsgID id, int type, int v2);
};

// ---- results. Handlers take them with Get; the bus gives them back at the next manager tick. ----

class MsgRstInt : public PooledRst<PoolType::MsgRstInt, MsgRstInt> {
  public:
    int Result_ = 0;
    static MsgRstInt* Get(int v);
    // Fresh results, not shared constants: each goes back to the pool on its own.
    static MsgRstInt* One() { return Get(1); }
    static MsgRstInt* Zero() { return Get(0); }
    int64_t L() const override { return Result_; }
    int32_t I() const override { return Result_; }
    bool B() const override { return Result_ == 1; }
    std::string S() const override { return std::to_string(Result_); }
};

class MsgRstLong : public PooledRst<PoolType::MsgRstLong, MsgRstLong> {
  public:
    int64_t Result_ = 0;
    static MsgRstLong* Get(int64_t v);
    int64_t L() const override { return Result_; }
    int32_t I() const override { return static_cast<int32_t>(static_cast<uint32_t>(Result_)); }
    bool B() const override { return Result_ != 0; }
    std::string S() const override { return std::to_string(Result_); }
};

class MsgRstStr : public PooledRst<PoolType::MsgRstStr, MsgRstStr> {
  public:
    std::string Result_;
    static MsgRstStr* Get(std::string_view v);
    std::string S() const override { return Result_; }
};

class MsgRstBool : public PooledRst<PoolType::MsgRstBool, MsgRstBool> {
  public:
    bool Result_ = false;
    static MsgRstBool* Get(bool v);
    int64_t L() const override { return Result_ ? 1 : 0; }
    int32_t I() const override { return Result_ ? 1 : 0; }
    bool B() const override { return Result_; }
    std::string S() const override { return Result_ ? "True" : "False"; }
};

class MsgRstListTaskData : public PooledRst<PoolType::MsgRstListTaskData, MsgRstListTaskData> {
  public:
    std::vector<TaskData*> Result_;
    static MsgRstListTaskData* Get(const std::vector<TaskData*>& v);
};

// Send helpers: each builds its payload from the pool and dispatches it at once. The result is
// valid until the next manager tick.
struct Msg {
    static IMsgRst* Send(IMsg* msg);
    static IMsgRst* Send(MsgID id);
    static IMsgRst* Send(MsgID id, int value1);
    static IMsgRst* Send(MsgID id, int value1, int value2);
    static IMsgRst* Send(MsgID id, int value1, int value2, int value3);
    static IMsgRst* Send(MsgID id, std::string_view str);
    static IMsgRst* Send(MsgID id, std::string_view str, std::string_view str2);
    static IMsgRst* Send(MsgID id, std::string_view str_v, int64_t long_v);
    static IMsgRst* Send(MsgID id, engine::Vec2 V2);
    static IMsgRst* Send(MsgID id, engine::Vec2 xy, bool b);
    static IMsgRst* Send(MsgID id, std::function<void(bool)> cb);
    static IMsgRst* Send(MsgID id, engine::Vec2 vec1, engine::Vec2 vec2, std::function<void()> cb);
    static IMsgRst* Send(MsgID id, ElsGroupUI* UI);

    // False also when nobody answers.
    static bool HasIntersVideo();
    static IMsgRst* AnalyticsLog(std::string_view title, std::string_view desc);
    static IMsgRst* ShowInterstitialVideo(std::function<void(bool)> cb);
    static IMsgRst* ShowInterstitial(std::function<void(bool)> cb);
};

}  // namespace pebblix
