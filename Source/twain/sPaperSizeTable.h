// The paper sizes of the supported-size codes, in pixels at 1200 dpi, as two pairs of tables:
// a supported-size code at a position of one table has its paper size at the same position
// of its partner. The Japanese system's pair holds the JIS sizes too. The main window and the
// physical-size capabilities read the same tables.
#pragma once
#include "MacTypes.h"

struct SPaperSize {
  UInt32 width;
  UInt32 height;
};

constexpr UInt32 kNumOfPaperSizes = 8;
constexpr UInt32 kNumOfPaperSizesJap = 13;

extern const UInt16 sSupportedSizeTable[kNumOfPaperSizes];
extern const SPaperSize sPaperSizeTable[kNumOfPaperSizes];
extern const UInt16 sSupportedSizeTableJap[kNumOfPaperSizesJap];
extern const SPaperSize sPaperSizeTableJap[kNumOfPaperSizesJap];
