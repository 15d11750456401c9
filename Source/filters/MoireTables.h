// The descreen filter's built-in tables: its 16 low-pass patterns and the model table that
// picks one for a model, a scanning resolution and the two reduce factors. Private to the
// descreen module (Moire.cpp) and its tests.
#pragma once
#include <cstdint>

namespace Moire {

constexpr int kPatternSide = 13;
constexpr int kPatternSize = kPatternSide * kPatternSide;
constexpr int kPatternCount = 16;
constexpr int kDeviceCount = 22;

// 16 patterns of 13 x 13 weights, pattern p from byte 169 x p, row by row; the centre is row 6,
// column 6. Writable: MoireSetFilterPattern replaces one.
extern uint8_t s_bFilterPattern[kPatternCount * kPatternSize];

// One row of a model's list; a row whose scanning x resolution is 0 ends the list.
struct tagMOIRE_TABLE {
  uint32_t scanX, scanY;
  uint32_t outputX, outputY;  // for reference only: the filter never reads them
  uint16_t reduceX, reduceY;
  uint8_t pattern;
};

// The model code is the 9-character model code and 7 blanks, as the driver's product id.
struct tagMOIRE_DEVICE {
  const char* code;
  tagMOIRE_TABLE* rows;  // models of one row set share it: MoireSetTable changes them all
};

// 22 models and an end entry whose code is null.
extern tagMOIRE_DEVICE s_DevName[kDeviceCount + 1];

// The accepted scanning resolutions, ended by 0.
extern const uint32_t s_dwResolutionList[5];

}  // namespace Moire
