#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace pebblix {

// Pooled kinds. Each name is the class its pool creates. The piece shapes 0 to 19 are saved by number
// with the block board, so those numbers must never change.
enum class PoolType : int {
    Zfx1_1 = 0,
    Zfx1x2 = 1,
    Zfx1x2_1 = 2,
    Zfx1x3 = 3,
    Zfx1x4 = 4,
    Zfx1x5 = 5,
    Zfx1x2_1_1 = 6,
    Zfx2x1_1_1 = 7,
    Zfx2x2 = 8,
    Zfx1x3_1_1 = 9,
    Zfx3x1_1_1 = 10,
    Zfx011x110 = 11,
    Zfx011x110s = 12,
    Zfx3x3 = 13,
    Zfx_T = 14,
    Zfx_T2 = 15,
    Zfx_100x111x001 = 16,
    Zfx_11x10x10x10 = 17,
    Zfx10x4 = 18,
    Zfx010x111x010 = 19,
    Zfx_Max = 20,
    ElsUnitUI = 21,
    LLLBox = 22,
    FlyEffect = 23,
    Firework = 24,
    Lipao = 25,
    BoxBom = 26,
    Bom = 27,
    DragEffect = 28,
    Star = 29,
    StarEffect = 30,
    Cuizi = 31,
    flycomNoLight = 32,
    SmallStarEffect = 33,
    TimeStar = 34,
    MsgRstInt = 35,
    MsgRstLong = 36,
    MsgRstStr = 37,
    MsgRstBool = 38,
    MsgRstBigData = 39,
    MsgRstListTaskData = 40,
    MsgNil = 41,
    MsgInt = 42,
    MsgInt2 = 43,
    MsgInt2Cb = 44,
    MsgInt3 = 45,
    MsgInt4 = 46,
    MsgLong = 47,
    MsgString = 48,
    MsgString2 = 49,
    MsgIntVec2 = 50,
    MsgVec = 51,
    MsgInt2Vec2 = 52,
    MsgBigData = 53,
    MsgTaskData = 54,
    MsgCallBackBool = 55,
    MsgCbVec2 = 56,
    MsgVec2B = 57,
    Msg1010GroupUI = 58,
    MsgTaskType = 59,
    MsgTaskTypeBig = 60,
    MsgStringLong = 61,
    FlareStar = 62,
    PopTxt = 63,
    Beizer = 64,
    CrashBox = 65,
    Huang = 100,
    Cheng = 101,
    ZiBao = 102,
    Lan = 103,
    Lv = 104,
    Fen = 105,
    Hong = 106,
    GuLan = 107,
    ColorBox = 108,
    Max = 109,
};

class PoolBase;
class PoolsGeneral;

// Every pooled object. The pool bookkeeping (which pool made it, where it sits in that pool's list)
// is private and deliberately not copied, so a copy of a pooled object is a stranger to the pools.
class IPool {
  public:
    IPool() = default;
    IPool(const IPool&) {}
    IPool& operator=(const IPool&) { return *this; }
    virtual ~IPool() = default;

    virtual PoolType GetPoolType() const = 0;
    bool Reseted() const { return reseted_; }
    void SetReseted(bool v) { reseted_ = v; }
    // Back to the neutral state; called on every release.
    virtual void Reset() = 0;
    // Frees what the object holds when its pool does not keep it.
    virtual void Dispose() {}

  private:
    friend class PoolsGeneral;
    bool reseted_ = false;
    PoolsGeneral* owner_ = nullptr;
    size_t slot_ = 0;
};

// First-in first-out queue on a ring buffer: once grown to its peak it never allocates again,
// which std::deque cannot promise.
template <class T>
class FifoQueue {
  public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void push(T v) {
        if (count_ == buf_.size()) Grow();
        buf_[(head_ + count_) & (buf_.size() - 1)] = std::move(v);
        ++count_;
    }
    T pop() {
        T v = std::move(buf_[head_]);
        head_ = (head_ + 1) & (buf_.size() - 1);
        --count_;
        return v;
    }
    void clear() { head_ = count_ = 0; }

  private:
    void Grow() {
        std::vector<T> next(buf_.empty() ? 8 : buf_.size() * 2);
        for (size_t i = 0; i < count_; ++i) next[i] = std::move(buf_[(head_ + i) & (buf_.size() - 1)]);
        buf_ = std::move(next);
        head_ = 0;
    }
    std::vector<T> buf_;  // size is always zero or a power of two
    size_t head_ = 0, count_ = 0;
};

class PoolBase {
  public:
    explicit PoolBase(PoolType t) : type(t) {}
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;
    virtual ~PoolBase() = default;

    virtual IPool* Get() = 0;
    virtual void Reset(IPool* pools);

    int maxCount = 999;
    FifoQueue<IPool*> queue;
    PoolType type = PoolType::Max;
    int CreateCount = 0;

  protected:
    // Whether `obj` may go into this pool's queue.
    virtual bool Owns(const IPool* obj) const = 0;
    // Called for an owned object that the full pool does not keep.
    virtual void Drop(IPool* obj) = 0;
};

using PoolFactory = IPool* (*)();

// The pool of one type. It owns every object it created, whether queued or handed out, and frees
// them all when it is destroyed.
class PoolsGeneral final : public PoolBase {
  public:
    explicit PoolsGeneral(PoolType _type);
    ~PoolsGeneral() override;

    IPool* Get() override;
    // A new object, owned by this pool and handed out (not queued).
    IPool* Create();
    PoolFactory factory() const { return t; }
    void SetFactory(PoolFactory f) { t = f; }

  protected:
    bool Owns(const IPool* obj) const override { return obj->owner_ == this; }
    void Drop(IPool* obj) override;

  private:
    PoolFactory t = nullptr;  // makes an instance of the class the type names
    std::vector<IPool*> owned_;
};

class PoolsMgr {
  public:
    // Created on first use; Shutdown destroys it with every pooled object.
    static PoolsMgr* inst;

    // An object of `type`; nullptr (and an error in the log) when no class is known for it.
    static IPool* Get(PoolType type);
    // An object of T, teaching the pool T's class first if it does not know one.
    template <class T>
    static T* Get();
    // Tells the pools which class a type names, for untyped Gets (pieces restored from a save).
    template <class T>
    static void RegisterType();
    // Gives `pools` back to the pool of its type; null is ignored.
    static void Reset(IPool* pools);
    // Makes `count` new objects of T into its pool's queue, each handed to `ready` first, so that the
    // Gets to come find them made: for objects dear to make, made a few at a time ahead of need.
    template <class T, class Fn>
    static void Prefill(int count, Fn&& ready);
    // Frees every pool and every object they made. Pointers to pooled objects die with it.
    static void Shutdown();

    // The pool of `type` if it exists (for diagnostics and tests).
    static PoolBase* FindPool(PoolType type);

    ~PoolsMgr() = default;

  private:
    PoolsMgr();
    static PoolsMgr* Ensure();
    static constexpr bool InRange(PoolType type) {
        return static_cast<int>(type) >= 0 && static_cast<int>(type) < static_cast<int>(PoolType::Max);
    }
    static PoolFactory& RegisteredFactory(PoolType type);
    static void ReportTypeClash(PoolType type);
    PoolsGeneral* PoolOf(PoolType type);
    IPool* GetValue(PoolType type);
    void ResetValue(IPool* obj);
    template <class T>
    static IPool* Make() {
        return new T();
    }
    template <class T>
    static IPool* GetTyped();

    // Indexed by type; a slot is filled when its pool is first needed.
    std::vector<std::unique_ptr<PoolsGeneral>> dic;
    static bool shuttingDown_;
};

template <class T>
void PoolsMgr::RegisterType() {
    static_assert(std::is_base_of_v<IPool, T> && std::is_default_constructible_v<T>);
    static_assert(InRange(T::kPoolType), "a pooled class needs a real pool type");
    RegisteredFactory(T::kPoolType) = &Make<T>;
    if (inst && inst->dic[static_cast<int>(T::kPoolType)])
        inst->dic[static_cast<int>(T::kPoolType)]->SetFactory(&Make<T>);
}

template <class T, class Fn>
void PoolsMgr::Prefill(int count, Fn&& ready) {
    static_assert(std::is_base_of_v<IPool, T> && std::is_default_constructible_v<T>);
    static_assert(InRange(T::kPoolType), "a pooled class needs a real pool type");
    PoolsMgr* mgr = Ensure();
    if (!mgr) return;
    PoolsGeneral* pool = mgr->PoolOf(T::kPoolType);
    if (!pool->factory()) {
        RegisteredFactory(T::kPoolType) = &Make<T>;
        pool->SetFactory(&Make<T>);
    }
    if (pool->factory() != &Make<T>) return;  // another class claims the type
    for (int i = 0; i < count && static_cast<int>(pool->queue.size()) < pool->maxCount; ++i) {
        IPool* obj = pool->Create();
        if (!obj) return;
        ready(*static_cast<T*>(obj));
        pool->Reset(obj);
    }
}

template <class T>
T* PoolsMgr::Get() {
    static_assert(std::is_base_of_v<IPool, T> && std::is_default_constructible_v<T>);
    static_assert(InRange(T::kPoolType), "a pooled class needs a real pool type");
    return static_cast<T*>(GetTyped<T>());
}

template <class T>
IPool* PoolsMgr::GetTyped() {
    PoolsMgr* mgr = Ensure();
    if (!mgr) return nullptr;
    PoolsGeneral* pool = mgr->PoolOf(T::kPoolType);
    if (!pool->factory()) {
        RegisteredFactory(T::kPoolType) = &Make<T>;
        pool->SetFactory(&Make<T>);
    } else if (pool->factory() != &Make<T>) {
        // Another class claims the same type: hand out nothing rather than a wrongly typed object.
        IPool* obj = pool->Get();
        if (dynamic_cast<T*>(obj)) return obj;
        ReportTypeClash(T::kPoolType);
        Reset(obj);
        return nullptr;
    }
    return pool->Get();
}

}  // namespace pebblix
