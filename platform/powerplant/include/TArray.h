// The class library's typed array: items kept by value, indexed from 1. An index outside
// 1 .. count is refused: fetches answer false, removals and changes do nothing.
#pragma once
#include <vector>

#include "PP_Types.h"

typedef SInt32 ArrayIndexT;

namespace LArrayIndex {
constexpr ArrayIndexT index_Bad = 0;
constexpr ArrayIndexT index_First = 1;
constexpr ArrayIndexT index_Last = 0x7FFFFFFF;
}  // namespace LArrayIndex

template <class T>
class TArray {
 public:
  static constexpr ArrayIndexT index_Bad = LArrayIndex::index_Bad;
  static constexpr ArrayIndexT index_First = LArrayIndex::index_First;
  static constexpr ArrayIndexT index_Last = LArrayIndex::index_Last;

  TArray() = default;
  virtual ~TArray() = default;

  ArrayIndexT GetCount() const { return ArrayIndexT(mItems.size()); }
  bool ValidIndex(ArrayIndexT index) const { return index >= 1 && index <= GetCount(); }

  // Appends; answers the new item's index.
  ArrayIndexT AddItem(const T& item) {
    mItems.push_back(item);
    return GetCount();
  }
  // Inserts count copies before index; an index past the end (or index_Last) appends.
  ArrayIndexT InsertItemsAt(ArrayIndexT count, ArrayIndexT index, const T& item) {
    if (count <= 0) return index_Bad;
    if (index < 1) index = 1;
    if (index > GetCount()) index = GetCount() + 1;
    mItems.insert(mItems.begin() + (index - 1), size_t(count), item);
    return index;
  }
  void RemoveItemsAt(ArrayIndexT count, ArrayIndexT index) {
    if (!ValidIndex(index) || count <= 0) return;
    const ArrayIndexT last = index - 1 + count > GetCount() ? GetCount() : index - 1 + count;
    mItems.erase(mItems.begin() + (index - 1), mItems.begin() + last);
  }
  void RemoveAllItemsAfter(ArrayIndexT index) {
    if (index < 0) index = 0;
    if (index < GetCount()) mItems.resize(size_t(index));
  }
  void Remove(const T& item) { RemoveItemsAt(1, FetchIndexOf(item)); }

  bool FetchItemAt(ArrayIndexT index, T& item) const {
    if (!ValidIndex(index)) return false;
    item = mItems[size_t(index - 1)];
    return true;
  }
  void SetItemAt(ArrayIndexT index, const T& item) {
    if (ValidIndex(index)) mItems[size_t(index - 1)] = item;
  }
  // The first index holding an equal item, or index_Bad.
  ArrayIndexT FetchIndexOf(const T& item) const {
    for (size_t i = 0; i < mItems.size(); ++i)
      if (mItems[i] == item) return ArrayIndexT(i + 1);
    return index_Bad;
  }
  // The item at a valid 1-based index.
  T& operator[](ArrayIndexT index) { return mItems[size_t(index - 1)]; }
  const T& operator[](ArrayIndexT index) const { return mItems[size_t(index - 1)]; }

 private:
  std::vector<T> mItems;
};

// Walks an array from the first item (or from the last, backwards).
template <class T>
class TArrayIterator {
 public:
  enum { from_Start = 0, from_End = 1 };
  explicit TArrayIterator(const TArray<T>& array, int from = from_Start)
      : mArray(array), mNext(from == from_End ? array.GetCount() : 1) {}

  bool Next(T& item) {
    if (!mArray.FetchItemAt(mNext, item)) return false;
    ++mNext;
    return true;
  }
  bool Previous(T& item) {
    if (!mArray.FetchItemAt(mNext, item)) return false;
    --mNext;
    return true;
  }
  void ResetTo(ArrayIndexT index) { mNext = index; }

 private:
  const TArray<T>& mArray;
  ArrayIndexT mNext;
};
