// A one-value capability of an item of at most 4 bytes.
#pragma once
#include "CCapability.h"

class CCapOneValue : public CCapability {
 public:
  CCapOneValue(UInt32 id, UInt16 itemType, UInt32 value, bool readOnly, CapCallbackProc callback);

  bool GetItem(TW_CAPABILITY* cap) override;
  bool SetItem(TW_CAPABILITY* cap) override;
  bool GetCurrentItem(TW_CAPABILITY* cap) override;
  bool GetDefaultItem(TW_CAPABILITY* cap) override;
  unsigned long GetCurrentValue() const override;
  void SetCurrentValue(unsigned long value) override;
  unsigned long GetDefaultValue() const override;

 protected:
  // The host's item type and where its item lies: in a TW_ONEVALUE (which must hold itemBytes
  // from Item on) or at the CurrentIndex of a TW_ENUMERATION, refused outside its list.
  static void ReadHostItem(const TW_CAPABILITY* cap, UInt64 itemBytes, UInt16& hostType, const char*& item);

  // Both hold addresses in the extended one-value.
  unsigned long mValue;
  unsigned long mCurrent;
};
