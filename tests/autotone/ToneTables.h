// Tone tables for the curve tests: a table of any shape between two guard zones, read entry by
// entry, and base tables.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "STADTableShape.h"

class GuardedTable {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kFill = 0xA5;

  explicit GuardedTable(const SToneTableShape& shape, uint32_t tables = 1)
      : mShape(shape), mBytes(size_t(shape.unitSize) * shape.tableSize * tables),
        mData(mBytes + 2 * kGuard, kFill) {}

  void* Data() { return mData.data() + kGuard; }
  void* Table(uint32_t k) { return mData.data() + kGuard + size_t(k) * mShape.unitSize * mShape.tableSize; }
  uint32_t At(uint32_t k, uint32_t i) const {
    const uint8_t* t = mData.data() + kGuard + size_t(k) * mShape.unitSize * mShape.tableSize;
    return mShape.Get(t, i);
  }
  uint32_t operator[](uint32_t i) const { return At(0, i); }

  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (mData[i] != kFill || mData[kGuard + mBytes + i] != kFill) return false;
    return true;
  }
  // Whether table k was written: no long run of entries keeps the fill (a curve can hold the
  // fill value by chance, and a byte table of many entries holds each value for a while).
  bool Written(uint32_t k = 0) const {
    const uint32_t longest = mShape.Bytes() ? std::max<uint32_t>(8, mShape.tableSize / 8) : 8;
    uint32_t run = 0;
    for (uint32_t i = 0; i < mShape.tableSize; ++i) {
      run = At(k, i) == (mShape.Bytes() ? 0xA5u : 0xA5A5u) ? run + 1 : 0;
      if (run > longest) return false;
    }
    return true;
  }
  bool Rising(uint32_t k = 0) const {
    for (uint32_t i = 1; i < mShape.tableSize; ++i)
      if (At(k, i) < At(k, i - 1)) return false;
    return true;
  }
  bool SameTable(uint32_t a, uint32_t b) const {
    const size_t n = size_t(mShape.unitSize) * mShape.tableSize;
    return std::memcmp(mData.data() + kGuard + a * n, mData.data() + kGuard + b * n, n) == 0;
  }
  bool Equals(const GuardedTable& o) const { return mData == o.mData; }

 private:
  SToneTableShape mShape;
  size_t mBytes;
  std::vector<uint8_t> mData;
};

inline std::vector<uint16_t> IdentityBase() {
  std::vector<uint16_t> t(65536);
  for (uint32_t i = 0; i < 65536; ++i) t[i] = uint16_t(i);
  return t;
}

// 65535 (i / 65535)^exponent, rounded.
inline std::vector<uint16_t> PowerBase(double exponent) {
  std::vector<uint16_t> t(65536);
  for (uint32_t i = 0; i < 65536; ++i) t[i] = uint16_t(std::floor(65535 * std::pow(i / 65535.0, exponent) + 0.5));
  return t;
}
