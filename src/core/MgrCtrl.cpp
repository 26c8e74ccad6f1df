#include "core/MgrCtrl.h"

#include "blocks/Els1010.h"
#include "core/MessageCenter.h"
#include "core/Msg.h"
#include "core/ShaderUtils.h"
#include "core/TimeMgr.h"
#include "engine/log.h"
#include "meta/PauseMgr.h"
#include "meta/PhbMrg.h"
#include "meta/ShopMgr.h"
#include "meta/StopMgr.h"
#include "platform/AdsCtrl.h"
#include "platform/AnalyseMgr.h"
#include "platform/LogMgr.h"
#include "ui/BeizerMgr.h"
#include "ui/SoundMgr.h"
#include "ui/UIPkgMgr.h"
#include "ui/UIRoot.h"

namespace pebblix {

// The message center does not exist yet when the controller is built, so it registers itself later.
MgrCtrl::MgrCtrl() : MessagerBase(false) {
    InitFrist();
    InitSingleMgr(&FirstData_);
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

void MgrCtrl::InitFrist() {
    auto add = [this](std::unique_ptr<IMgr> m) {
        FirstData_.push_back(m.get());
        owned_.push_back(std::move(m));
    };
    add(std::make_unique<MessageCenter>());
    add(std::make_unique<UIRoot>());
    add(std::make_unique<UIPkgMgr>());
    add(std::make_unique<AdsCtrl>());
    add(std::make_unique<Moonpail::ShaderUtils>());
    add(std::make_unique<AnalyseMgr>());
    add(std::make_unique<VexCommon::LogMgr>());
    add(std::make_unique<StopMgr>());
    add(std::make_unique<BeizerMgr>());
    add(std::make_unique<Moonpail::ShopMgr>());
    add(std::make_unique<Moonpail::PauseMgr>());
    add(std::make_unique<SoundMgr>());
    add(std::make_unique<PhbMrg>());
    add(std::make_unique<Els1010>());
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
void MainRoot::Init(engine::GameObject& /*sceneObject*/) {
    MgrCtrl_ = std::make_unique<MgrCtrl>();
}
}  // namespace Moonpail

}  // namespace pebblix
