// An enumeration capability: a list of items with a current and a default index. Driver
// values are items, not indices.
#pragma once
#include <vector>

#include "CCapability.h"

class CCapEnum : public CCapability {
 public:
  CCapEnum(UInt32 id, UInt16 itemType, const UInt32* items, UInt32 count, UInt32 defaultIndex, UInt32 currentIndex,
           bool readOnly, CapCallbackProc callback);

  bool GetItem(TW_CAPABILITY* cap) override;
  bool SetItem(TW_CAPABILITY* cap) override;
  bool GetCurrentItem(TW_CAPABILITY* cap) override;
  bool GetDefaultItem(TW_CAPABILITY* cap) override;
  unsigned long GetCurrentValue() const override;
  // Makes the first position holding the value current; (TWRC_FAILURE, TWCC_BADVALUE) if none.
  void SetCurrentValue(unsigned long value) override;
  unsigned long GetDefaultValue() const override;
  UInt32 GetDefaultItem() const;
  // Whether the list holds the value.
  bool Contains(UInt32 value) const { return Find(value) < mItems.size(); }

 private:
  // The item at a position, 0 past the end of the list.
  UInt32 ItemAt(UInt32 index) const;
  // The first position of a value, or the list's size when it is not there.
  UInt32 Find(UInt32 value) const;

  std::vector<UInt32> mItems;
  UInt32 mDefaultIndex;
  UInt32 mCurrentIndex;
  UInt32 mInitialIndex;
};
