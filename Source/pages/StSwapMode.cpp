/*
 * Notes the item's swap state and undoes a net change on destruction.
 */
#include "StSwapMode.h"

#include "COutputSizeItem.h"

StSwapMode::StSwapMode(COutputSizeItem* item) : mItem(item), mSwapped(item && item->GetSwapMode()) {}

StSwapMode::~StSwapMode() {
  if (mItem && mItem->GetSwapMode() != mSwapped) mItem->SwapWH();
}
