// A purpose: what the scan is for, with the scan resolution it implies.
#pragma once
#include "CSimItem.h"

class CPurposeItem : public CSimItem {
 public:
  explicit CPurposeItem(const SSimItemDesc& desc);

  bool IsScreenItem() const { return mID & 0x1; }
  bool IsPrintItem() const { return mID & 0x2; }
  bool IsSupportCustomMenu() const { return SInt32(mID) < 0; }
  UInt32 GetResolution() const { return mResolution; }

 private:
  UInt32 mResolution;
};
