// An array capability: a list of items and no current or default value.
#pragma once
#include <vector>

#include "CCapability.h"

class CCapArray : public CCapability {
 public:
  CCapArray(UInt32 id, UInt16 itemType, const UInt32* items, UInt32 count, bool readOnly, CapCallbackProc callback);

  bool GetItem(TW_CAPABILITY* cap) override;
  bool SetItem(TW_CAPABILITY* cap) override;
  bool GetCurrentItem(TW_CAPABILITY* cap) override;
  bool GetDefaultItem(TW_CAPABILITY* cap) override;
  unsigned long GetCurrentValue() const override;
  void SetCurrentValue(unsigned long value) override;
  unsigned long GetDefaultValue() const override;

  // The host's list items of a TW_ARRAY or TW_ENUMERATION, read at their item size from
  // listOffset, within the handle the host passed.
  static std::vector<UInt32> ReadHostList(const TW_CAPABILITY* cap, size_t countOffset, size_t listOffset,
                                          UInt16 itemType);
  // A TW_ARRAY or TW_ENUMERATION list written from listOffset at the item type's size.
  static void WriteList(char* container, size_t listOffset, const std::vector<UInt32>& items, UInt16 itemType);

 private:
  std::vector<UInt32> mItems;
};
