/*
 * Keeps the item's bytes in one heap buffer sized at construction, and answers the host's GET and
 * SET from it. Callbacks run around both, and one that returns true before the work replaces it. A
 * SET rewrites type and bytes in place and hands Commit a function that puts the old ones back.
 */
#include "CapExtendedOneValue.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "CTwException.h"
#include "kNewPtr.h"

CapExtendedOneValue::CapExtendedOneValue(UInt32 id, UInt16 itemType, const void* item, UInt32 size, bool readOnly,
                                         CapCallbackProc callback)
    : CCapOneValue(id, itemType, 0, readOnly, callback), mBuffer(kNewPtr(long(size))), mBufferSize(size) {
  ThrowIfTwNil_(mBuffer);
  if (item) std::memcpy(mBuffer, item, size);
  // SetItem and SetCurrentValue rewrite the bytes behind this address and never move them, so it
  // holds for the object's life.
  mValue = mCurrent = reinterpret_cast<unsigned long>(mBuffer);
}

CapExtendedOneValue::~CapExtendedOneValue() { kDisposePtr(mBuffer); }

bool CapExtendedOneValue::GetItem(TW_CAPABILITY* cap) {
  if (!RunCallback(kMsgBeforeGet, cap)) {
    char* p = NewContainer(cap, TWON_ONEVALUE, offsetof(TW_ONEVALUE, Item) + UInt64(mBufferSize));
    TW_UINT16 type = mItemType;
    std::memcpy(p + offsetof(TW_ONEVALUE, ItemType), &type, sizeof type);
    std::memcpy(p + offsetof(TW_ONEVALUE, Item), mBuffer, mBufferSize);
    EndContainer(cap);
  }
  return RunCallback(kMsgAfterGet, cap);
}

bool CapExtendedOneValue::SetItem(TW_CAPABILITY* cap) {
  if (RunCallback(kMsgBeforeSet, cap)) return RunCallback(kMsgAfterSet, cap);
  CheckContainerType(cap, cap && (cap->ConType == TWON_ONEVALUE || cap->ConType == TWON_ENUMERATION));
  UInt16 hostType;
  const char* item;
  ReadHostItem(cap, 0, hostType, item);
  if (mReadOnly && hostType != mItemType) CTwException::Throw(TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
  UInt32 count = 0;
  if (cap->ConType == TWON_ONEVALUE) {
    // The smaller size wins, so the copy cannot overrun mBuffer: an 8-byte host item in a 32-byte
    // buffer replaces 8 bytes and leaves 24 as they were.
    count = std::min(GetCapSize(hostType), mBufferSize);
    UInt64 compared = mReadOnly ? mBufferSize : count;
    HostContainer(cap, offsetof(TW_ONEVALUE, Item) + compared);
    if (mReadOnly && std::memcmp(item, mBuffer, mBufferSize) != 0)
      CTwException::Throw(TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
  }
  UInt16 oldType = mItemType;
  std::vector<char> old(mBuffer, mBuffer + mBufferSize);
  mItemType = hostType;
  std::memcpy(mBuffer, item, count);
  return Commit(cap, [&] {
    mItemType = oldType;
    std::memcpy(mBuffer, old.data(), mBufferSize);
  });
}

void CapExtendedOneValue::SetCurrentValue(unsigned long address) {
  // The address carries no length, so the caller must have mBufferSize readable bytes there.
  if (address) std::memcpy(mBuffer, reinterpret_cast<const void*>(address), mBufferSize);
}
