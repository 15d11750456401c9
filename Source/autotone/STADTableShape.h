// The shape of one tone table of the automatic tone engine, and how its entries meet the levels
// of the curve drawn into it.
//
//   SToneTableShape   unit size (1: bytes, 2: 16-bit words in host order), unit range (255 or
//                     65535) and entry count; the level of an entry, the entries around a level,
//                     reading and storing entries
//   STADOutputShape   the shape of the engine's output description
//   STADTrunc         a double to an integer, toward zero, saturating (NaN gives 0)
//
// Curves are drawn on a level scale: byte entries count 16-bit levels by their high byte
// (0..255), 16-bit entries count them unchanged (0..65535). The entries spread evenly over the
// scale, entry i at level i x scale / entries, so 256 byte entries or 65536 words hold one
// entry a level, and any other count samples the same curve at its own levels: 4096 byte
// entries rise over the whole table instead of stopping at index 255, and 4096 words are
// never addressed by a level beyond their end. Tables read through the 65536-entry second
// base gamma step through it by 65535 / (entries - 1), 257 for 256 entries. A stored value is
// truncated toward zero and held to 0 .. unit range.
#pragma once
#include <cmath>
#include <cstdint>

#include "STADState.h"

inline int32_t STADTrunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int32_t(v);
}

struct SToneTableShape {
  uint32_t unitSize;
  uint32_t unitRange;
  uint32_t tableSize;

  bool Bytes() const { return unitSize == 1; }
  double Scale() const { return Bytes() ? 256.0 : 65536.0; }
  // A 16-bit level on the table's level scale.
  int32_t ToLevel(uint16_t level16) const { return Bytes() ? level16 >> 8 : level16; }
  double Level(uint32_t i) const { return double(i) * Scale() / tableSize; }
  // The first entry at or above a level (tableSize when none) and the last at or below it
  // (-1 when none).
  int64_t FirstAtOrAbove(double level) const {
    if (level <= 0) return 0;
    const double i = std::ceil(level * tableSize / Scale());
    return i >= tableSize ? int64_t(tableSize) : int64_t(i);
  }
  int64_t LastAtOrBelow(double level) const {
    if (level < 0) return -1;
    const double i = std::floor(level * tableSize / Scale());
    return i >= tableSize - 1 ? int64_t(tableSize) - 1 : int64_t(i);
  }
  // The step of entries through a 65536-entry base table.
  double BaseStep() const { return 65535.0 / (tableSize - 1); }
  // A base-table output (16-bit) on the level scale.
  double BaseOutputLevel(uint16_t out) const { return Bytes() ? out / 257.0 : double(out); }

  uint32_t Get(const void* table, uint32_t i) const {
    return Bytes() ? static_cast<const uint8_t*>(table)[i] : static_cast<const uint16_t*>(table)[i];
  }
  void Put(void* table, uint32_t i, double value) const {
    uint32_t v = 0;
    if (value >= unitRange)
      v = unitRange;
    else if (value > 0)
      v = uint32_t(value);
    if (Bytes())
      static_cast<uint8_t*>(table)[i] = uint8_t(v);
    else
      static_cast<uint16_t*>(table)[i] = uint16_t(v);
  }
};

inline SToneTableShape STADOutputShape() {
  return {GenerateGammaUnitSize, GenerateGammaUnitRange, GenerateGammaTableSize};
}
