/*
 * Holds one value next to the value it was constructed with, and exchanges it with the host.
 * SetItem accepts a one-value container or the current item of an enumeration; ReadHostItem finds
 * the item in either. Setting changes only mCurrent, so GetDefaultValue keeps answering the
 * constructed value.
 */
#include "CCapOneValue.h"

#include <cstddef>
#include <cstring>

#include "CTwException.h"

CCapOneValue::CCapOneValue(UInt32 id, UInt16 itemType, UInt32 value, bool readOnly, CapCallbackProc callback)
    : CCapability(id, TWON_ONEVALUE, itemType, readOnly, callback), mValue(value), mCurrent(value) {}

bool CCapOneValue::GetItem(TW_CAPABILITY* cap) {
  if (!RunCallback(kMsgBeforeGet, cap)) WriteOneValue(cap, UInt32(mCurrent));
  return RunCallback(kMsgAfterGet, cap);
}

// The returned item points into the host's container and is not a copy. Any container type other
// than TWON_ONEVALUE is read as an enumeration, so callers must check the type first.
void CCapOneValue::ReadHostItem(const TW_CAPABILITY* cap, UInt64 itemBytes, UInt16& hostType, const char*& item) {
  if (cap->ConType == TWON_ONEVALUE) {
    const char* p = HostContainer(cap, offsetof(TW_ONEVALUE, Item) + itemBytes);
    std::memcpy(&hostType, p + offsetof(TW_ONEVALUE, ItemType), sizeof hostType);
    item = p + offsetof(TW_ONEVALUE, Item);
    return;
  }
  const char* p = HostContainer(cap, offsetof(TW_ENUMERATION, ItemList));
  TW_UINT32 count, current;
  std::memcpy(&hostType, p + offsetof(TW_ENUMERATION, ItemType), sizeof hostType);
  std::memcpy(&count, p + offsetof(TW_ENUMERATION, NumItems), sizeof count);
  std::memcpy(&current, p + offsetof(TW_ENUMERATION, CurrentIndex), sizeof current);
  // Tested before the index is used for an address; an empty list is refused too.
  if (current >= count) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  UInt64 size = GetCapSize(hostType);
  // Covers the whole list, not just the current item. With two-byte items and index 2, the item
  // lies 4 bytes into the list.
  p = HostContainer(cap, offsetof(TW_ENUMERATION, ItemList) + UInt64(count) * size);
  item = p + offsetof(TW_ENUMERATION, ItemList) + current * size;
}

bool CCapOneValue::SetItem(TW_CAPABILITY* cap) {
  if (RunCallback(kMsgBeforeSet, cap)) return RunCallback(kMsgAfterSet, cap);
  CheckContainerType(cap, cap && (cap->ConType == TWON_ONEVALUE || cap->ConType == TWON_ENUMERATION));
  UInt16 hostType;
  const char* item;
  bool fromOneValue = cap->ConType == TWON_ONEVALUE;
  ReadHostItem(cap, sizeof(TW_UINT32), hostType, item);
  UInt32 read = 0;
  if (fromOneValue) {
    CopyItem(item, &read, mItemType, true);
    read = GetItemValue(read, hostType);
  } else {
    CopyItem(item, &read, hostType, false);
  }
  // A read-only capability still accepts a set that repeats its present type and value; only a
  // real change is refused. The test stands before the assignments, so a refusal alters nothing.
  if (mReadOnly && (hostType != mItemType || read != GetItemValue(UInt32(mCurrent), mItemType)))
    CTwException::Throw(TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
  UInt16 oldType = mItemType;
  unsigned long old = mCurrent;
  mItemType = hostType;
  mCurrent = read;
  return Commit(cap, [&] {
    mItemType = oldType;
    mCurrent = old;
  });
}

bool CCapOneValue::GetCurrentItem(TW_CAPABILITY* cap) { return GetItem(cap); }
bool CCapOneValue::GetDefaultItem(TW_CAPABILITY* cap) { return GetItem(cap); }
unsigned long CCapOneValue::GetCurrentValue() const { return mCurrent; }
// Cut to 32 bits, the width of the items held here, even where unsigned long is wider.
void CCapOneValue::SetCurrentValue(unsigned long value) { mCurrent = UInt32(value); }
unsigned long CCapOneValue::GetDefaultValue() const { return mValue; }
