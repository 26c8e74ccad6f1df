/*
 * Owns the managers and drives them from a timer. The constructor builds all of them, then
 * initialises them, then joins the message bus and subscribes to the timer, whose callback passes
 * the tick on to managers that implement ITime. Two lists are ticked: the managers built here, and
 * a second one that exists only after the InitMgrCtrl message and is created empty.
 */
#include "core/MgrCtrl.h"

#include "core/MessageCenter.h"
#include "core/Msg.h"
#include "core/TimeMgr.h"
#include "engine/log.h"

namespace pebblix {

// The message center does not exist yet when the controller is built, so it registers itself later.
MgrCtrl::MgrCtrl(std::vector<Factory> managers) : MessagerBase(false) {
    InitFrist(std::move(managers));
    InitSingleMgr(&FirstData_);
    // Binding needs the message center, so it waits until the managers are built; without a center
    // the call only logs an error.
    MessageCenter::BindMessger_(this);
    Bind(MsgID::InitMgrCtrl, [this](IMsg* m) { return Init(m); });
    if (auto* tm = Vex::Time::TimeMgr::Instance) {
        tm->AddEvent(Vex::Time::TimeState::Index, [this](int i, float t) { OnUpdate(i, t); });
    } else {
        engine::Log::Error("MgrCtrl: no timer manager; the managers will not tick");
    }
}

MgrCtrl::~MgrCtrl() {
    // Newest first, the message center last: the others may still send while going away.
    while (!owned_.empty()) owned_.pop_back();
}

void MgrCtrl::InitFrist(std::vector<Factory> managers) {
    // A wrong count is only logged; whatever was passed still gets built.
    if (managers.size() != kManagerCount)
        engine::Log::Error("MgrCtrl: " + std::to_string(managers.size()) + " managers registered, expected " +
                           std::to_string(kManagerCount));
    for (auto& make : managers) {
        std::unique_ptr<IMgr> m = make ? make() : nullptr;
        if (!m) continue;
        // These raw pointers borrow from owned_; their order, that of the factories, is also the
        // init and tick order.
        FirstData_.push_back(m.get());
        owned_.push_back(std::move(m));
    }
}

void MgrCtrl::InitSingleMgr(const std::vector<IMgr*>* mgr) {
    if (!mgr) return;
    for (IMgr* m : *mgr) m->InitMgr();
}

void MgrCtrl::OnUpdateSingle(const std::vector<IMgr*>* mgr, int tick) {
    if (!mgr) return;
    for (IMgr* m : *mgr)
        if (auto* t = dynamic_cast<ITime*>(m)) t->OnUpdate(tick);
}

void MgrCtrl::OnUpdate(int i, float /*tick*/) {
    OnUpdateSingle(&FirstData_, i);
    OnUpdateSingle(Data_.get(), i);
}

IMsgRst* MgrCtrl::Init(IMsg* /*msg*/) {
    Data_ = std::make_unique<std::vector<IMgr*>>();
    InitSingleMgr(Data_.get());
    return MsgRstInt::Get(1);
}

namespace Moonpail {
void MainRoot::Init(engine::GameObject& /*sceneObject*/, std::vector<MgrCtrl::Factory> managers) {
    MgrCtrl_ = std::make_unique<MgrCtrl>(std::move(managers));
}
}  // namespace Moonpail

}  // namespace pebblix
