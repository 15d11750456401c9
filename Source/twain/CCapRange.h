// A range capability: minimum, maximum, step, default and current value.
#pragma once
#include "CCapability.h"

// The values are held as 32-bit words whatever the item type; mItemType in the base decides how
// many of their bytes reach the host.
class CCapRange : public CCapability {
 public:
  CCapRange(UInt32 id, UInt16 itemType, UInt32 maximum, UInt32 minimum, UInt32 step, UInt32 defaultValue,
            UInt32 current, bool readOnly, CapCallbackProc callback);

  bool GetItem(TW_CAPABILITY* cap) override;
  bool SetItem(TW_CAPABILITY* cap) override;
  bool GetCurrentItem(TW_CAPABILITY* cap) override;
  bool GetDefaultItem(TW_CAPABILITY* cap) override;
  unsigned long GetCurrentValue() const override;
  void SetCurrentValue(unsigned long value) override;
  unsigned long GetDefaultValue() const override;

  UInt32 GetMaxValue() const { return mValues.maximum; }
  void SetMaxValue(UInt32 value) { mValues.maximum = value; }
  UInt32 GetMinValue() const { return mValues.minimum; }

 private:
  // The constructor and SetItem fill this with positional braces, so a change of member order must
  // be followed in both.
  struct SValues {
    UInt32 current, defaultValue, maximum, minimum, step;
  };
  SValues mValues;
};
