// An image source: what lies on the glass and how it is read (colour mode, unsharp mask and
// descreen by its flags).
#pragma once
#include "CSimItem.h"

class CImageSourceItem : public CSimItem {
 public:
  explicit CImageSourceItem(const SSimItemDesc& desc);

  bool IsGray() const { return mFlags & 0x002; }
  bool IsBW() const { return mFlags & 0x004; }
  bool IsUSM() const { return mFlags & 0x100; }
  bool IsDescreen() const { return mFlags & 0x200; }

 private:
  UInt32 mFlags;
};
