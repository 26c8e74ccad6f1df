#pragma once

namespace pebblix {

// A manager of the controller: InitMgr runs once, after all managers exist.
class IMgr {
  public:
    virtual ~IMgr() = default;
    virtual void InitMgr() = 0;
};

// A manager that takes the tick: elapsed game time in whole 16 ms steps.
class ITime {
  public:
    virtual ~ITime() = default;
    virtual void OnUpdate(int tick) = 0;
};

}  // namespace pebblix
