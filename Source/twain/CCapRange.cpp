/*
 * Answers the host's requests for a range of numbers and takes new ones from it. A GET packs the
 * five stored words into a TW_RANGE, or a single one into a TW_ONEVALUE. A SET checks and reads
 * the host's whole container before any member changes, then lets Commit finish the change or undo
 * it.
 */
#include "CCapRange.h"

#include <cstddef>
#include <cstring>

CCapRange::CCapRange(UInt32 id, UInt16 itemType, UInt32 maximum, UInt32 minimum, UInt32 step, UInt32 defaultValue,
                     UInt32 current, bool readOnly, CapCallbackProc callback)
    : CCapability(id, TWON_RANGE, itemType, readOnly, callback),
      mValues{current, defaultValue, maximum, minimum, step} {}

bool CCapRange::GetItem(TW_CAPABILITY* cap) {
  if (!RunCallback(kMsgBeforeGet, cap)) {
    char* p = NewContainer(cap, TWON_RANGE, sizeof(TW_RANGE));
    TW_UINT16 type = mItemType;
    const UInt32 values[5] = {mValues.minimum, mValues.maximum, mValues.step, mValues.defaultValue, mValues.current};
    std::memcpy(p + offsetof(TW_RANGE, ItemType), &type, sizeof type);
    // The loop depends on `values` following the container's field order, MinValue first and four
    // bytes apart; the members are kept in a different order.
    for (int i = 0; i < 5; ++i) {
      UInt32 word = 0;
      CopyItem(values[i], &word, mItemType);
      std::memcpy(p + offsetof(TW_RANGE, MinValue) + 4 * i, &word, sizeof word);
    }
    EndContainer(cap);
  }
  return RunCallback(kMsgAfterGet, cap);
}

bool CCapRange::SetItem(TW_CAPABILITY* cap) {
  // A before-SET callback that returns true replaces the whole default path, so neither the
  // container check nor Commit runs here.
  if (RunCallback(kMsgBeforeSet, cap)) return RunCallback(kMsgAfterSet, cap);
  CheckContainerType(cap, cap && (cap->ConType == TWON_RANGE || cap->ConType == TWON_ONEVALUE));
  bool range = cap->ConType == TWON_RANGE;
  const char* p = HostContainer(cap, range ? sizeof(TW_RANGE) : sizeof(TW_ONEVALUE));
  TW_UINT16 hostType;
  std::memcpy(&hostType, p, sizeof hostType);
  auto read = [&](size_t offset) {
    UInt32 word = 0;
    CopyItem(p + offset, &word, hostType, true);
    return GetItemValue(word, hostType);
  };
  SValues next = mValues;
  if (range) {
    next = {read(offsetof(TW_RANGE, CurrentValue)), read(offsetof(TW_RANGE, DefaultValue)),
            read(offsetof(TW_RANGE, MaxValue)), read(offsetof(TW_RANGE, MinValue)), read(offsetof(TW_RANGE, StepSize))};
  } else {
    // A TW_ONEVALUE moves the current value alone; bounds, step and default stay as copied from
    // mValues.
    next.current = read(offsetof(TW_ONEVALUE, Item));
  }
  SValues old = mValues;
  UInt16 oldType = mItemType;
  // Type and values change and revert together, because each word is encoded by this type in later
  // GETs.
  mItemType = hostType;
  mValues = next;
  return Commit(cap, [&] {
    mItemType = oldType;
    mValues = old;
  });
}

bool CCapRange::GetCurrentItem(TW_CAPABILITY* cap) {
  WriteOneValue(cap, mValues.current);
  return false;
}

bool CCapRange::GetDefaultItem(TW_CAPABILITY* cap) {
  WriteOneValue(cap, mValues.defaultValue);
  return false;
}

unsigned long CCapRange::GetCurrentValue() const { return mValues.current; }
void CCapRange::SetCurrentValue(unsigned long value) { mValues.current = UInt32(value); }
unsigned long CCapRange::GetDefaultValue() const { return mValues.defaultValue; }
