/*
 * Fills a table with a rounded straight line by integer arithmetic alone, and copies a finished
 * table to two others.
 */
#include "STADToneMap.h"

#include <cstring>

#include "STADState.h"

void WriteIdentityTable(uint32_t unitSize, uint32_t unitRange, uint32_t tableSize, void* table) {
  // A single entry would make the divisor 0.
  if (tableSize < 2) return;
  const uint64_t den = 2 * uint64_t(tableSize - 1);
  for (uint32_t i = 0; i < tableSize; ++i) {
    // Entry 1 of 256 with range 65535 is (131070 + 255) / 510, so 257.
    uint64_t v = (2 * uint64_t(i) * unitRange + (tableSize - 1)) / den;
    if (v > unitRange) v = unitRange;
    if (unitSize == 1)
      static_cast<uint8_t*>(table)[i] = uint8_t(v);
    else
      static_cast<uint16_t*>(table)[i] = uint16_t(v);
  }
}

void MakeThroughToneMap(const tagSTAD_IMAGE_INFO* /*info*/, tagSTAD_GAMMA_INFO* /*result*/, void* tables) {
  WriteIdentityTable(GenerateGammaUnitSize, GenerateGammaUnitRange, GenerateGammaTableSize, tables);
}

void TriplexToneMap(int unitSize, int entries, const void* source, void* second, void* third) {
  if (entries <= 0) return;
  const size_t bytes = size_t(entries) * (unitSize == 1 ? 1 : 2);
  // A target that is the source itself is skipped; memmove also allows partial overlap.
  if (second != source) std::memmove(second, source, bytes);
  if (third != source) std::memmove(third, source, bytes);
}
