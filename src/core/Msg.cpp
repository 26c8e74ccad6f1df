/*
 * Fills pooled payloads and results and sends payloads over the message bus. Each Get takes an
 * object from its pool, writes its values and hands out a pointer the caller does not own. The
 * Send overloads choose the payload class from the argument types, and all end in Send(IMsg*),
 * which dispatches synchronously before returning. Handlers see only an IMsg*, so sender and
 * handler of an id must agree on the payload class.
 */
#include "core/Msg.h"

#include <utility>

#include "core/MessageCenter.h"

namespace pebblix {

// ---- payloads ----

MsgNil* MsgNil::Get(MsgID id) {
    return Take(id);
}

MsgInt* MsgInt::Get(MsgID id, int v) {
    auto* m = Take(id);
    m->Value_ = v;
    return m;
}
MsgInt2* MsgInt2::Get(MsgID id, int v1, int v2) {
    auto* m = Take(id);
    m->Value1_ = v1;
    m->Value2_ = v2;
    return m;
}
MsgInt3* MsgInt3::Get(MsgID id, int v1, int v2, int v3) {
    auto* m = Take(id);
    m->Value1_ = v1;
    m->Value2_ = v2;
    m->Value3_ = v3;
    return m;
}
MsgInt4* MsgInt4::Get(MsgID id, int v1, int v2, int v3, int v4) {
    auto* m = Take(id);
    m->Value1_ = v1;
    m->Value2_ = v2;
    m->Value3_ = v3;
    m->Value4_ = v4;
    return m;
}
// A lone int64_t has no Send overload of its own and would convert to int, losing the high bits,
// so build this payload and pass it to Send(IMsg*).
MsgLong* MsgLong::Get(MsgID id, int64_t v) {
    auto* m = Take(id);
    m->Value_ = v;
    return m;
}
// Strings are cleared, not replaced, so a recycled payload keeps its buffer.
MsgString* MsgString::Get(MsgID id, std::string_view v) {
    auto* m = Take(id);
    // The characters are copied, so the view need not outlive this call.
    m->Value_.assign(v);
    return m;
}
MsgString2* MsgString2::Get(MsgID id, std::string_view v1, std::string_view v2) {
    auto* m = Take(id);
    m->Value1_.assign(v1);
    m->Value2_.assign(v2);
    return m;
}
MsgStringLong* MsgStringLong::Get(MsgID id, std::string_view str, int64_t v) {
    auto* m = Take(id);
    m->ValueStr_.assign(str);
    m->ValueLong_ = v;
    return m;
}
MsgVec* MsgVec::Get(MsgID id, engine::Vec2 v) {
    auto* m = Take(id);
    m->Vec_ = v;
    return m;
}
MsgVec2B* MsgVec2B::Get(MsgID id, engine::Vec2 v, bool b) {
    auto* m = Take(id);
    m->Vec2_ = v;
    m->B_ = b;
    return m;
}
MsgIntVec2* MsgIntVec2::Get(MsgID id, int v1, engine::Vec2 v) {
    auto* m = Take(id);
    m->Value1_ = v1;
    m->Vec2_ = v;
    return m;
}
MsgInt2Vec2* MsgInt2Vec2::Get(MsgID id, int v1, int v2, engine::Vec2 v) {
    auto* m = Take(id);
    m->Value1_ = v1;
    m->Value2_ = v2;
    m->Vec2_ = v;
    return m;
}
// Callbacks are dropped on reset so that what they captured does not live on inside the pool.
MsgCallBackBool* MsgCallBackBool::Get(MsgID id, std::function<void(bool)> cb) {
    auto* m = Take(id);
    m->Cb_ = std::move(cb);
    return m;
}
MsgCbVec2* MsgCbVec2::Get(MsgID id, engine::Vec2 start, engine::Vec2 end, std::function<void()> cb) {
    auto* m = Take(id);
    m->Vec2Start_ = start;
    m->Vec2End_ = end;
    m->Cb_ = std::move(cb);
    return m;
}
MsgInt2Cb* MsgInt2Cb::Get(MsgID id, int v1, int v2, std::function<void()> cb) {
    auto* m = Take(id);
    m->Value1_ = v1;
    m->Value2_ = v2;
    m->Cb_ = std::move(cb);
    return m;
}
// Stores the bare pointer: the object must live through the dispatch, and a reset clears the
// pointer without deleting the object.
Msg1010GroupUI* Msg1010GroupUI::Get(MsgID id, ElsGroupUI* ui) {
    auto* m = Take(id);
    m->GroupUI_ = ui;
    return m;
}
MsgTaskData* MsgTaskData::Get(MsgID id, TaskData* v) {
    auto* m = Take(id);
    m->Value_ = v;
    return m;
}
MsgTaskType* MsgTaskType::Get(MsgID id, int type, int v2) {
    auto* m = Take(id);
    m->Value_ = type;
    m->Value2_ = v2;
    return m;
}
// ---- results ----

MsgRstInt* MsgRstInt::Get(int v) {
    // A result carries no id: it belongs to a send only by being returned from the handler.
    auto* r = PoolsMgr::Get<MsgRstInt>();
    r->Result_ = v;
    return r;
}

MsgRstLong* MsgRstLong::Get(int64_t v) {
    auto* r = PoolsMgr::Get<MsgRstLong>();
    r->Result_ = v;
    return r;
}

MsgRstStr* MsgRstStr::Get(std::string_view v) {
    auto* r = PoolsMgr::Get<MsgRstStr>();
    r->Result_.assign(v);
    return r;
}

MsgRstBool* MsgRstBool::Get(bool v) {
    auto* r = PoolsMgr::Get<MsgRstBool>();
    r->Result_ = v;
    return r;
}

MsgRstListTaskData* MsgRstListTaskData::Get(const std::vector<TaskData*>& v) {
    auto* r = PoolsMgr::Get<MsgRstListTaskData>();
    // Copies the pointers, not the tasks: later changes to the caller's list don't show in the
    // result, changes to a task do.
    r->Result_.assign(v.begin(), v.end());
    return r;
}

// ---- send helpers ----

IMsgRst* Msg::Send(IMsg* msg) {
    // True keeps the handlers' own answers; with false the bus would put an integer 0 in their
    // place. The payload is back in its pool when this returns, so msg must not be touched
    // afterwards. The result is null when no handler ran or the last one answered null.
    return MessageCenter::SendMessage(msg, true);
}
IMsgRst* Msg::Send(MsgID id) {
    return Send(MsgNil::Get(id));
}
IMsgRst* Msg::Send(MsgID id, int value1) {
    return Send(MsgInt::Get(id, value1));
}
IMsgRst* Msg::Send(MsgID id, int value1, int value2) {
    return Send(MsgInt2::Get(id, value1, value2));
}
IMsgRst* Msg::Send(MsgID id, int value1, int value2, int value3) {
    return Send(MsgInt3::Get(id, value1, value2, value3));
}
IMsgRst* Msg::Send(MsgID id, std::string_view str) {
    return Send(MsgString::Get(id, str));
}
IMsgRst* Msg::Send(MsgID id, std::string_view str, std::string_view str2) {
    return Send(MsgString2::Get(id, str, str2));
}
IMsgRst* Msg::Send(MsgID id, std::string_view str_v, int64_t long_v) {
    return Send(MsgStringLong::Get(id, str_v, long_v));
}
IMsgRst* Msg::Send(MsgID id, engine::Vec2 V2) {
    return Send(MsgVec::Get(id, V2));
}
IMsgRst* Msg::Send(MsgID id, engine::Vec2 xy, bool b) {
    return Send(MsgVec2B::Get(id, xy, b));
}
// The callback is moved into the payload, and a handler that needs it after the dispatch has to
// copy or move it out, since the reset drops it.
IMsgRst* Msg::Send(MsgID id, std::function<void(bool)> cb) {
    return Send(MsgCallBackBool::Get(id, std::move(cb)));
}
IMsgRst* Msg::Send(MsgID id, engine::Vec2 vec1, engine::Vec2 vec2, std::function<void()> cb) {
    return Send(MsgCbVec2::Get(id, vec1, vec2, std::move(cb)));
}
IMsgRst* Msg::Send(MsgID id, ElsGroupUI* UI) {
    return Send(Msg1010GroupUI::Get(id, UI));
}

bool Msg::HasIntersVideo() {
    IMsgRst* r = Send(MsgID::HasInterstitialVideo);
    // B() depends on the result class: a MsgRstInt counts as true only when it is exactly 1, so 2
    // reads false, while a MsgRstLong of 2 reads true.
    return r && r->B();
}
IMsgRst* Msg::AnalyticsLog(std::string_view title, std::string_view desc) {
    return Send(MsgID::AnalyticsLog, title, desc);
}
IMsgRst* Msg::ShowInterstitialVideo(std::function<void(bool)> cb) {
    return Send(MsgID::ShowIntersVideo, std::move(cb));
}
IMsgRst* Msg::ShowInterstitial(std::function<void(bool)> cb) {
    return Send(MsgID::ShowInterstitial, std::move(cb));
}

}  // namespace pebblix
