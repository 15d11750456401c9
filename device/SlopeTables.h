// The motor slope tables: step periods of the motor's acceleration ramps, slowest first, one
// table per connection type, sample depth, slope type and resolution. Read only.
//   structSlopeTableData         168 entries: (84 for USB 2.0) + bits index x 21 + type x 7 + resolution index
//   structSpecialSlopeTableData   24 entries of the 600 x 300 dpi slope: (12 for USB 2.0) + bits index x 3 + type
//   structSiSchipSlopeTableData   24 entries (21 used): type x 7 + slot
// Bits index: 8, 16, 24, 48 -> 0..3; resolution index: 2400, 1200, 600, 300, 150, 75, 0 -> 0..6.
#pragma once
#include <cstddef>

#include "MacTypes.h"

struct SlopeTableEntry {
  UInt32 count;
  const UInt16* words;
};

constexpr size_t kSlopeTableEntries = 168;
constexpr size_t kSpecialSlopeTableEntries = 24;
constexpr size_t kSiSchipSlopeTableEntries = 24;
constexpr UInt32 kMaxSlopeWords = 128;

const SlopeTableEntry* structSlopeTableData();
const SlopeTableEntry* structSpecialSlopeTableData();
const SlopeTableEntry* structSiSchipSlopeTableData();
