#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix {

// Analytics by message: events (AnalyticsLog) and the level start, completion and failure. Every
// handler answers null.
class AnalyseMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override;
};

}  // namespace pebblix
