#include "ui/UIPkgMgr.h"

#include "toolkit/UIPackage.h"

namespace pebblix {

void UIPkgMgr::InitMgr() {
    // The toolkit logs a package it cannot find; the windows of that package then fail to build alone.
    for (const char* path : kPackages) toolkit::UIPackage::AddPackage(path);
}

}  // namespace pebblix
