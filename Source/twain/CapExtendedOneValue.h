// A one-value capability of an item larger than 4 bytes (frames, doubles, strings, file
// specifications, profile records), held in a buffer of its own. The value words are the
// buffer's address.
#pragma once
#include "CCapOneValue.h"

class CapExtendedOneValue : public CCapOneValue {
 public:
  CapExtendedOneValue(UInt32 id, UInt16 itemType, const void* item, UInt32 size, bool readOnly,
                      CapCallbackProc callback);
  ~CapExtendedOneValue() override;

  bool GetItem(TW_CAPABILITY* cap) override;
  bool SetItem(TW_CAPABILITY* cap) override;
  // Copies the buffer's size from the address; nothing from a null one.
  void SetCurrentValue(unsigned long address) override;

 private:
  char* mBuffer;
  UInt32 mBufferSize;
};
