/*
 * Keeps a list of allowed values with indices for the current and default one, and exchanges it
 * with the host. GetItem sends the whole enumeration, while GetCurrentItem and GetDefaultItem send
 * a single value and run no callback here. SetItem either selects an existing item by value or
 * replaces list, indices and item type together. Each change made by SetItem goes to Commit with a
 * step that undoes it.
 */
#include "CCapEnum.h"

#include <cstddef>
#include <cstring>

#include "CCapArray.h"
#include "CTwException.h"

// mInitialIndex keeps the starting current index and is not changed afterwards. GetDefaultValue
// answers from it, whereas the host's default comes from mDefaultIndex, which SetItem can replace.
CCapEnum::CCapEnum(UInt32 id, UInt16 itemType, const UInt32* items, UInt32 count, UInt32 defaultIndex,
                   UInt32 currentIndex, bool readOnly, CapCallbackProc callback)
    : CCapability(id, TWON_ENUMERATION, itemType, readOnly, callback),
      mDefaultIndex(defaultIndex),
      mCurrentIndex(currentIndex),
      mInitialIndex(currentIndex) {
  if (items) mItems.assign(items, items + count);
}

UInt32 CCapEnum::ItemAt(UInt32 index) const { return index < mItems.size() ? mItems[index] : 0; }

UInt32 CCapEnum::Find(UInt32 value) const {
  UInt32 i = 0;
  while (i < mItems.size() && mItems[i] != value) ++i;
  return i;
}

bool CCapEnum::GetItem(TW_CAPABILITY* cap) {
  if (!RunCallback(kMsgBeforeGet, cap)) {
    UInt64 size = offsetof(TW_ENUMERATION, ItemList) + UInt64(mItems.size()) * GetCapSize(mItemType);
    char* p = NewContainer(cap, TWON_ENUMERATION, size);
    TW_UINT16 type = mItemType;
    // Copied as one block, so the order must match NumItems, CurrentIndex and DefaultIndex in
    // TW_ENUMERATION.
    TW_UINT32 words[3] = {TW_UINT32(mItems.size()), mCurrentIndex, mDefaultIndex};
    std::memcpy(p + offsetof(TW_ENUMERATION, ItemType), &type, sizeof type);
    std::memcpy(p + offsetof(TW_ENUMERATION, NumItems), words, sizeof words);
    CCapArray::WriteList(p, offsetof(TW_ENUMERATION, ItemList), mItems, mItemType);
    EndContainer(cap);
  }
  return RunCallback(kMsgAfterGet, cap);
}

bool CCapEnum::SetItem(TW_CAPABILITY* cap) {
  if (RunCallback(kMsgBeforeSet, cap)) return RunCallback(kMsgAfterSet, cap);
  CheckContainerType(cap, cap && (cap->ConType == TWON_ONEVALUE || cap->ConType == TWON_RANGE ||
                                  cap->ConType == TWON_ENUMERATION));
  if (cap->ConType != TWON_ENUMERATION) {
    // One value, or a range's current value: choose it from the list.
    size_t at = cap->ConType == TWON_ONEVALUE ? offsetof(TW_ONEVALUE, Item) : offsetof(TW_RANGE, CurrentValue);
    // The type sits at the start of both containers, so one request up to the end of the 32-bit
    // value covers both reads.
    const char* p = HostContainer(cap, at + sizeof(TW_UINT32));
    TW_UINT16 hostType;
    std::memcpy(&hostType, p, sizeof hostType);
    UInt32 value = 0;
    CopyItem(p + at, &value, hostType, true);
    // Only the index changes here; the list and its item type stay. With duplicates the first
    // match is taken.
    UInt32 index = Find(value);
    if (index >= mItems.size()) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
    UInt32 old = mCurrentIndex;
    mCurrentIndex = index;
    return Commit(cap, [&] { mCurrentIndex = old; });
  }
  // This request covers just the fixed fields; ReadHostList asks for the list itself once the
  // count is known.
  const char* p = HostContainer(cap, offsetof(TW_ENUMERATION, ItemList));
  TW_UINT16 hostType;
  TW_UINT32 words[3];  // NumItems, CurrentIndex, DefaultIndex
  std::memcpy(&hostType, p + offsetof(TW_ENUMERATION, ItemType), sizeof hostType);
  std::memcpy(words, p + offsetof(TW_ENUMERATION, NumItems), sizeof words);
  // A list must hold the items its indices name.
  if (words[1] >= words[0] || words[2] >= words[0]) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  // Read before the members are touched, so a failure leaves the old enumeration whole. With three
  // items, indices 0 to 2 have passed the test above; an empty list has no valid index and is
  // refused.
  std::vector<UInt32> items =
      CCapArray::ReadHostList(cap, offsetof(TW_ENUMERATION, NumItems), offsetof(TW_ENUMERATION, ItemList), hostType);
  UInt16 oldType = mItemType;
  UInt32 oldCurrent = mCurrentIndex, oldDefault = mDefaultIndex;
  mItemType = hostType;
  mCurrentIndex = words[1];
  mDefaultIndex = words[2];
  mItems.swap(items);
  return Commit(cap, [&] {
    mItemType = oldType;
    mCurrentIndex = oldCurrent;
    mDefaultIndex = oldDefault;
    mItems.swap(items);
  });
}

bool CCapEnum::GetCurrentItem(TW_CAPABILITY* cap) {
  // An empty list or an index beyond it sends 0, through ItemAt.
  WriteOneValue(cap, ItemAt(mCurrentIndex));
  return false;
}

bool CCapEnum::GetDefaultItem(TW_CAPABILITY* cap) {
  WriteOneValue(cap, ItemAt(mDefaultIndex));
  return false;
}

unsigned long CCapEnum::GetCurrentValue() const { return ItemAt(mCurrentIndex); }

void CCapEnum::SetCurrentValue(unsigned long value) {
  // The search comes before the assignment, so a value that is not listed leaves the current index
  // alone.
  UInt32 index = Find(UInt32(value));
  if (index >= mItems.size()) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  mCurrentIndex = index;
}

unsigned long CCapEnum::GetDefaultValue() const { return ItemAt(mInitialIndex); }
UInt32 CCapEnum::GetDefaultItem() const { return ItemAt(mDefaultIndex); }
