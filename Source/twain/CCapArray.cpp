/*
 * Holds a list of 32-bit items and exchanges it with the host as a TW_ARRAY. GetItem packs the
 * list into a new container; SetItem reads the host's list and takes over its item type too.
 * Callbacks run before and after both, and one that returns true beforehand replaces the built-in
 * work. ReadHostList and WriteList also serve CCapEnum, whose container differs only in where the
 * count and list lie.
 */
#include "CCapArray.h"

#include <cstddef>
#include <cstring>

#include "CTwException.h"

CCapArray::CCapArray(UInt32 id, UInt16 itemType, const UInt32* items, UInt32 count, bool readOnly,
                     CapCallbackProc callback)
    : CCapability(id, TWON_ARRAY, itemType, readOnly, callback) {
  if (items) mItems.assign(items, items + count);
}

std::vector<UInt32> CCapArray::ReadHostList(const TW_CAPABILITY* cap, size_t countOffset, size_t listOffset,
                                            UInt16 itemType) {
  const char* p = HostContainer(cap, listOffset);
  TW_UINT32 count;
  std::memcpy(&count, p + countOffset, sizeof count);
  UInt64 size = GetCapSize(itemType);
  // The header had to be read first to learn the count. This second request covers the whole list,
  // in 64 bits so that a huge count cannot wrap, and precedes the allocation sized by that count.
  p = HostContainer(cap, listOffset + UInt64(count) * size);
  std::vector<UInt32> items(count, 0);
  for (UInt32 i = 0; i < count; ++i) CopyItem(p + listOffset + i * size, &items[i], itemType, false);
  return items;
}

void CCapArray::WriteList(char* container, size_t listOffset, const std::vector<UInt32>& items, UInt16 itemType) {
  UInt32 size = GetCapSize(itemType);
  for (size_t i = 0; i < items.size(); ++i) CopyItem(items[i], container + listOffset + i * size, itemType);
}

bool CCapArray::GetItem(TW_CAPABILITY* cap) {
  if (!RunCallback(kMsgBeforeGet, cap)) {
    // Counted from the offset of ItemList, not from sizeof, since the struct already includes a
    // placeholder item.
    UInt64 size = offsetof(TW_ARRAY, ItemList) + UInt64(mItems.size()) * GetCapSize(mItemType);
    char* p = NewContainer(cap, TWON_ARRAY, size);
    TW_UINT16 type = mItemType;
    TW_UINT32 count = TW_UINT32(mItems.size());
    std::memcpy(p + offsetof(TW_ARRAY, ItemType), &type, sizeof type);
    std::memcpy(p + offsetof(TW_ARRAY, NumItems), &count, sizeof count);
    WriteList(p, offsetof(TW_ARRAY, ItemList), mItems, mItemType);
    EndContainer(cap);
  }
  return RunCallback(kMsgAfterGet, cap);
}

bool CCapArray::SetItem(TW_CAPABILITY* cap) {
  if (RunCallback(kMsgBeforeSet, cap)) return RunCallback(kMsgAfterSet, cap);
  CheckContainerType(cap, cap && cap->ConType == TWON_ARRAY);
  TW_UINT16 hostType;
  // ItemType is the first field of TW_ARRAY, so it is copied from the start.
  std::memcpy(&hostType, HostContainer(cap, offsetof(TW_ARRAY, NumItems)), sizeof hostType);
  // The list is read in full before a member changes, so an exception here leaves the capability
  // as it was.
  std::vector<UInt32> items = ReadHostList(cap, offsetof(TW_ARRAY, NumItems), offsetof(TW_ARRAY, ItemList), hostType);
  UInt16 oldType = mItemType;
  mItemType = hostType;
  mItems.swap(items);
  // After the swap, items holds the old list, so the undo step only swaps again.
  return Commit(cap, [&] {
    mItemType = oldType;
    mItems.swap(items);
  });
}

// An array has one value: the current and the default answers are the array itself, never a
// success without a container.
bool CCapArray::GetCurrentItem(TW_CAPABILITY* cap) { return GetItem(cap); }
bool CCapArray::GetDefaultItem(TW_CAPABILITY* cap) { return GetItem(cap); }
unsigned long CCapArray::GetCurrentValue() const { return 0; }
void CCapArray::SetCurrentValue(unsigned long) {}
unsigned long CCapArray::GetDefaultValue() const { return 0; }
