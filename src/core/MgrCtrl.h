#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/IMgr.h"
#include "core/MessagerBase.h"
#include "engine/scene.h"

namespace pebblix {

class IMsg;
class IMsgRst;

// Builds the fourteen managers in their fixed order, initialises them and ticks them every frame.
class MgrCtrl : public MessagerBase {
  public:
    static constexpr int kManagerCount = 14;
    // Makes one manager; `app/` hands the controller the fourteen in their order, since they live in
    // every layer above this one.
    using Factory = std::function<std::unique_ptr<IMgr>()>;

    explicit MgrCtrl(std::vector<Factory> managers);
    ~MgrCtrl() override;

    static void InitSingleMgr(const std::vector<IMgr*>* mgr);
    static void OnUpdateSingle(const std::vector<IMgr*>* mgr, int tick);
    // The timer callback.
    void OnUpdate(int i, float tick);
    // Handler of InitMgrCtrl.
    IMsgRst* Init(IMsg* msg);

    const std::vector<IMgr*>& FirstData() const { return FirstData_; }
    const std::vector<IMgr*>* Data() const { return Data_.get(); }

    template <class T>
    T* Find() const {
        for (IMgr* m : FirstData_)
            if (auto* t = dynamic_cast<T*>(m)) return t;
        return nullptr;
    }

  private:
    void InitFrist(std::vector<Factory> managers);

    std::vector<IMgr*> FirstData_;
    std::unique_ptr<std::vector<IMgr*>> Data_;
    std::vector<std::unique_ptr<IMgr>> owned_;
};

namespace Moonpail {
class MainRoot {
  public:
    std::unique_ptr<MgrCtrl> MgrCtrl_;
    void Init(engine::GameObject& sceneObject, std::vector<MgrCtrl::Factory> managers);
};
}  // namespace Moonpail

}  // namespace pebblix
