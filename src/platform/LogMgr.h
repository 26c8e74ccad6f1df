#pragma once
#include "core/IMgr.h"
#include "core/MessagerBase.h"

namespace pebblix::VexCommon {

// Remote error logs; its handler arrives with the log uploader.
class LogMgr : public MessagerBase, public IMgr {
  public:
    void InitMgr() override {}
};

}  // namespace pebblix::VexCommon
