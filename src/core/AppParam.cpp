/*
 * Puts the screen values and VersionNum back to their declared defaults.
 */
#include "core/AppParam.h"

namespace pebblix {

void AppParam::ResetForNewRun() {
    FitHeight = 0;
    ScreenWidth = 0;
    ScreenHeight = 0;
    offxy = {};
    ContentScale = 1.0f;
    VersionNum = -1;
}

}  // namespace pebblix
