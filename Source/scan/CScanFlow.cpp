/*
 * Maps a kind of read, a light path and an output pixel type to a table row, and holds the row
 * chosen last for other code to read. The two free functions turn user settings into parts of the
 * key; Change looks the key up through Get and stores the answer.
 */
#include "CScanFlow.h"

CScanFlow* CScanFlow::sCurrent = nullptr;

// Row order decides between rows that serve the same key.
const SScanFlow sScanFlow[] = {
    {0, 0, 3, 0, 2, 0, 3, 1, 2, 0, 0},
    {0, 0, 48, 0, 2, 0, 3, 0, 2, 2, 0},
    {0, 0, 4096, 0, 2, 0, 1, 0, 0, 2, 1},
    {6, 0, 1, 0, 3, 0, 4, 1, 2, 0, 0},
    {6, 0, 2, 0, 1, 1, 0, 1, 2, 0, 0},
    {6, 0, 16, 0, 3, 2, 4, 0, 2, 0, 0},
    {6, 0, 4096, 0, 1, 2, 0, 0, 0, 0, 1},
    {9, 0, 1, 0, 2, 0, 3, 1, 2, 0, 0},
    {9, 0, 16, 0, 2, 2, 3, 0, 2, 0, 0},
    {9, 0, 4096, 0, 2, 2, 0, 0, 0, 0, 3},
    {1, 0, 3, 0, 2, 0, 3, 0, 3, 0, 0},
    {7, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0},
    {7, 0, 2, 0, 1, 1, 0, 0, 3, 0, 0},
    {2, 0, 3, 0, 2, 0, 3, 0, 2, 0, 0},
    {2, 0, 48, 0, 2, 0, 3, 0, 2, 2, 0},
    {2, 0, 4096, 0, 2, 0, 1, 0, 0, 2, 1},
    {8, 0, 1, 0, 1, 1, 0, 0, 2, 0, 0},
    {8, 0, 2, 0, 1, 1, 0, 0, 2, 0, 0},
    {8, 0, 16, 0, 1, 1, 0, 0, 2, 2, 0},
    {8, 0, 4096, 0, 1, 2, 0, 0, 0, 0, 1},
    {10, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0},
    {10, 0, 16, 0, 2, 2, 0, 0, 0, 0, 0},
    {10, 0, 4096, 0, 2, 2, 0, 0, 0, 0, 3},
};
// Other files see the array without its length, so the count is kept separately and the assertion
// below ties the two together.
const uint32_t sNumOfScanFlow = 23;
static_assert(sizeof(sScanFlow) / sizeof(sScanFlow[0]) == 23, "the table has 23 rows");

// The table has no 16-bit grey scan: read 48-bit colour linearly, keep the green sample as
// the grey and apply the tone curves at 16 bits, as the 8-bit grey row of kind 8 does.
const SScanFlow kScanFlowGray16Fallback[2] = {
    {6, 0, 32, 0, 1, 1, 0, 0, 2, 2, 0},
    {8, 0, 32, 0, 1, 1, 0, 0, 2, 2, 0},
};

uint32_t FlowMaskOfColorMode(uint32_t colorMode) {
  switch (colorMode) {
    case 0: return kFlowMaskBW;
    case 1: return kFlowMaskGray8;
    case 2: return kFlowMaskGray16;
    case 3:
    case 4: return kFlowMaskColor24;
    case 5: return kFlowMaskColor48;
    default: return 0;
  }
}

// Setting 1 with colour mode 1 gives 2, with colour mode 3 it stays 1, and setting 7 gives 0.
uint32_t FlowColorSetting(uint32_t colorSetting, uint32_t colorMode) {
  if (colorSetting > 2) return 0;
  const bool colour = colorMode == 3 || colorMode == 4 || colorMode == 5;
  return colorSetting == 1 && !colour ? 2 : colorSetting;
}

CScanFlow::CScanFlow() {
  // The next constructor deletes this object, so it must come from new.
  delete sCurrent;  // clears sCurrent
  sCurrent = this;
}

CScanFlow::~CScanFlow() {
  if (sCurrent == this) sCurrent = nullptr;
}

// Key {6, 0, 32} matches none of the masks 1, 2, 16 and 4096 of kind 6 and ends at the fallback
// row; {9, 0, 32} finds nothing and gives null. A mask of 0 never matches.
const SScanFlow* CScanFlow::Get(const SFlowHeader& key) const {
  for (uint32_t i = 0; i < sNumOfScanFlow; ++i) {
    const SScanFlow& row = sScanFlow[i];
    if (row.flowKind == key.flowKind && row.film == key.film && (row.pixelTypeMask & key.pixelTypeMask)) return &row;
  }
  for (const SScanFlow& row : kScanFlowGray16Fallback)
    if (row.flowKind == key.flowKind && row.film == key.film && (row.pixelTypeMask & key.pixelTypeMask)) return &row;
  return nullptr;
}

const SScanFlow* CScanFlow::Change(const SFlowHeader& key) {
  // A failed look-up also replaces the old row, so no reader goes on with the row of an earlier
  // request.
  mCurrent = Get(key);
  return mCurrent;
}
