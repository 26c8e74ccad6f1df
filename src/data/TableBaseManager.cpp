/*
 * Fills the index from row keys to row positions and resets it on unloading.
 */
#include "data/TableBaseManager.h"

namespace pebblix {

void TableBaseManager::SetDataMap() {
    mKeyItemMap.clear();
    for (size_t i = 0; i < RowCount(); ++i) mKeyItemMap[RowAt(i).Key()] = i;
}

void TableBaseManager::Unload() {
    mKeyItemMap.clear();
    failedOnce_ = false;
}

}  // namespace pebblix
