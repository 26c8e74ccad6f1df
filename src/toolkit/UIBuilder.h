#pragma once
// Turns component files into objects. Internal to the toolkit: the game goes through UIPackage.
#include "toolkit/GObject.h"
#include "toolkit/PackageItem.h"

namespace pebblix::toolkit::detail {

// Builds the component of `item` (its file parsed); `depth` counts nested component references.
GObjectPtr BuildComponent(const PackageItem& item, int depth);

}  // namespace pebblix::toolkit::detail
