// A read-only view over a constant table, looked up both ways with 1-based indices.
#pragma once
#include <cstring>

#include "MacTypes.h"

template <class T>
class TItem {
 public:
  constexpr TItem(const T* table, unsigned long count) : mTable(table), mCount(UInt32(count)) {}

  // The entry at a 1-based index; none outside 1 to the count.
  const T* GetValue(short index) const {
    if (!mTable || index < 1 || UInt32(index) > mCount) return nullptr;
    return &mTable[index - 1];
  }
  // The 1-based index of the first entry whose bytes equal the value's, or -1.
  short GetIndex(const T& value) const {
    for (UInt32 i = 0; mTable && i < mCount && i < 0x7FFF; ++i)
      if (std::memcmp(&mTable[i], &value, sizeof(T)) == 0) return short(i + 1);
    return -1;
  }

 private:
  const T* mTable;
  UInt32 mCount;
};
