// The timing tables, transcribed row by row: (connection, depth) = (1, 8), (1, 16), (1, 24),
// (1, 48), (2, 8), (2, 16), (2, 24), (2, 48); columns 2400, 1200, 600, 300, 150, 75 dpi, the
// default slot and 600 by 300 dpi.
#include "TimingTables.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "IT_Settings.h"
#include "ScanCtrl.h"
#include "ScanParameter.h"
#include "SlopeTables.h"

// Answers which timing a scan uses for its connection, sample depth and resolution column. The
// getters built on Position turn these into one index into the flat tables and take a refused
// combination as 0; a DefUSBMode override replaces the connection there. Set_TwoTableOpe and
// Set_CaliResIdex instead take class indices already worked out and publish their choice in
// globals. AdjustLinePeriod raises the period tables in place, so a period read before it is one
// lower than after. The two slope loaders fill curves that api_scrSlopeCurve owns, and
// ClearSlopeData releases them.
UInt32 DefUSBMode = 0, DefCPUMode = 0, DefSiSMode = 0;
UInt8 SpecialMode_foSiS = 0;
UInt8 gChangePWMFlag = 0;
UInt8 gTwoTable_Used = 0;
UInt8 gCalibResIdex = 0;
// 1 means the adjustment is still due. AdjustLinePeriod clears it; setting it again would let a
// second 1 be added to each entry.
UInt8 Adjust_Line_Period_flag = 1;
UInt32 iEreaType_forSiS = 0;

SInt32 api_iResolutions[64];
SInt32 api_iResolutionCnt = 0;
// Indexed by connection class, depth class, slope type and curve. Each record owns its words
// array.
SlopeCurvRec api_scrSlopeCurve[2][4][3][kSlopeCurves];
SlopeCurvRec api_SlopeTable[2][4][kSlopeTableCurves];
SlopeCurvRec* api_pSlopeCurve = nullptr;

// Not const, because AdjustLinePeriod raises each entry by 1: the first, 43048, reads 43049
// afterwards. No entry is near 65535, so the 16-bit sum cannot wrap.
UInt16 LinePeriod38H39H[kTimingEntries] = {
    43048, 43049, 23011, 12503, 12767, 25535, 5400, 15679,  //
    53091, 53091, 27079, 15679, 12767, 25535, 5400, 27079,  //
    21588, 43049, 21751, 12535, 8367,  8511,  5400, 13303,  //
    21588, 43177, 38955, 13303, 10255, 8511,  5400, 26663,  //
    10599, 10599, 8887,  6383,  12767, 25535, 5400, 6383,   //
    14252, 14251, 8887,  6383,  12767, 25535, 5400, 7119,   //
    10600, 10601, 5303,  5295,  5295,  8511,  5400, 5295,   //
    10921, 14251, 7127,  5295,  5295,  8511,  5400, 9975,
};

// Zeros are raised too: after AdjustLinePeriod they read 1, and a 0 from Get_Z1mod then means a
// refused combination.
UInt32 Z1MOD60H_62H[kTimingEntries] = {
    0, 0, 0, 4688, 797,  797, 0, 0,    //
    0, 0, 0, 0,    0,    0,   0, 0,    //
    0, 0, 0, 0,    4706, 797, 0, 0,    //
    0, 0, 0, 0,    5768, 797, 0, 0,    //
    0, 0, 0, 797,  797,  797, 0, 797,  //
    0, 0, 0, 0,    0,    0,   0, 0,    //
    0, 0, 0, 0,    992,  797, 0, 0,    //
    0, 0, 0, 0,    992,  797, 0, 0,
};

UInt32 Z2MOD63H_65H[kTimingEntries] = {
    0, 0, 0, 3125, 1595, 1595, 0, 0,     //
    0, 0, 0, 0,    0,    0,    0, 0,     //
    0, 0, 0, 0,    3137, 1595, 0, 0,     //
    0, 0, 0, 0,    3845, 1595, 0, 0,     //
    0, 0, 0, 1595, 1595, 1595, 0, 1595,  //
    0, 0, 0, 0,    0,    0,    0, 0,     //
    0, 0, 0, 0,    1985, 1595, 0, 0,     //
    0, 0, 0, 0,    1985, 1595, 0, 0,
};

const UInt8 PHFREQ66H[kTimingEntries] = {
    255, 255, 255, 255, 255, 255, 63, 255,  //
    255, 255, 255, 255, 255, 255, 63, 255,  //
    255, 255, 255, 37,  32,  255, 63, 255,  //
    255, 255, 255, 53,  32,  255, 63, 255,  //
    255, 64,  255, 255, 255, 255, 63, 255,  //
    255, 69,  255, 255, 255, 255, 63, 255,  //
    255, 255, 255, 255, 35,  255, 63, 255,  //
    255, 255, 255, 47,  35,  255, 63, 47,
};

const UInt8 MTRPWM67H[kTimingEntries] = {
    127, 63,  127, 117, 127, 127, 25, 127,  //
    127, 63,  127, 127, 127, 127, 25, 46,   //
    127, 127, 127, 127, 112, 127, 25, 127,  //
    127, 127, 127, 127, 96,  127, 25, 127,  //
    63,  63,  127, 127, 127, 127, 25, 127,  //
    63,  63,  127, 63,  63,  127, 25, 127,  //
    63,  63,  127, 127, 125, 127, 25, 127,  //
    63,  63,  127, 127, 125, 127, 25, 127,
};

const UInt8 FASTPWM68H[kTimingEntries] = {
    127, 127, 127, 117, 127, 127, 127, 127,  //
    127, 127, 127, 117, 127, 127, 127, 127,  //
    127, 127, 127, 117, 127, 127, 127, 127,  //
    127, 127, 127, 117, 127, 127, 127, 127,  //
    127, 127, 127, 127, 127, 127, 127, 127,  //
    127, 127, 127, 127, 127, 127, 127, 127,  //
    127, 127, 127, 127, 127, 127, 127, 127,  //
    127, 127, 127, 127, 127, 127, 127, 127,
};

const UInt16 GPIOControlerData[kTimingEntries] = {
    0, 0, 0, 1, 1, 1, 0, 0,  //
    0, 0, 0, 0, 1, 1, 0, 1,  //
    0, 0, 0, 0, 1, 1, 0, 0,  //
    0, 0, 0, 0, 1, 1, 0, 0,  //
    0, 0, 0, 1, 1, 1, 0, 1,  //
    0, 0, 0, 1, 1, 1, 0, 1,  //
    0, 0, 0, 0, 1, 1, 0, 0,  //
    0, 0, 0, 0, 1, 1, 0, 0,
};

const UInt8 ForewardSteps_22H[kTimingEntries] = {
    255, 118, 255, 91,  1,  1, 255, 187,  //
    255, 118, 255, 187, 1,  1, 255, 118,  //
    255, 255, 255, 255, 35, 1, 255, 255,  //
    255, 255, 255, 255, 35, 1, 255, 255,  //
    138, 138, 187, 1,   1,  1, 255, 1,    //
    138, 138, 187, 0,   0,  1, 255, 92,   //
    138, 138, 255, 219, 1,  1, 255, 219,  //
    138, 138, 255, 219, 1,  1, 255, 255,
};

const UInt8 BackwardSteps_23H[kTimingEntries] = {
    255, 118, 255, 90,  0,  0, 255, 187,  //
    255, 118, 255, 187, 0,  0, 255, 118,  //
    255, 255, 255, 255, 34, 0, 255, 255,  //
    255, 255, 255, 255, 34, 0, 255, 255,  //
    118, 118, 187, 0,   0,  0, 255, 0,    //
    118, 118, 187, 0,   0,  0, 255, 92,   //
    118, 118, 255, 219, 0,  0, 255, 255,  //
    118, 118, 255, 219, 0,  0, 255, 255,
};

// 0 in the default slot of every row and, on connection 2, at 75 dpi as well.
const UInt8 TwoTbl_Ope[kTimingEntries] = {
    1, 1, 1, 1, 1, 1, 0, 1,  //
    1, 1, 1, 1, 1, 1, 0, 1,  //
    1, 1, 1, 1, 1, 1, 0, 1,  //
    1, 1, 1, 1, 1, 1, 0, 1,  //
    1, 1, 1, 1, 1, 0, 0, 1,  //
    1, 1, 1, 1, 1, 0, 0, 1,  //
    1, 1, 1, 1, 1, 0, 0, 1,  //
    1, 1, 1, 1, 1, 0, 0, 1,
};

const UInt8 CalibModePoint[kTimingEntries] = {
    0, 0, 1,  2, 2, 3, 0, 2,  //
    4, 4, 1,  2, 2, 3, 0, 1,  //
    0, 0, 1,  2, 3, 3, 0, 2,  //
    0, 0, 10, 2, 2, 3, 0, 1,  //
    5, 5, 7,  6, 7, 7, 5, 6,  //
    5, 5, 7,  6, 7, 7, 5, 7,  //
    5, 5, 6,  6, 6, 7, 5, 6,  //
    5, 5, 6,  6, 6, 7, 5, 7,
};

// Seven motor-move values per (connection, depth), written out here with an eighth column for
// 600 by 300 dpi: the value a look-up at index 7 has always read, the first value of the next
// group (0 after the last group).
const UInt8 FASTPWMMOT[kFastPWMMotEntries] = {
    106, 106, 106, 106, 42,  127, 63, 42,  //
    42,  42,  42,  42,  42,  127, 63, 42,  //
    42,  106, 106, 112, 106, 63,  63, 42,  //
    42,  106, 106, 42,  106, 127, 63, 32,  //
    32,  32,  32,  32,  32,  127, 63, 32,  //
    32,  32,  32,  32,  32,  127, 63, 32,  //
    32,  32,  32,  117, 32,  63,  63, 32,  //
    32,  32,  32,  32,  32,  127, 63, 0,
};

const UInt16 OneReadSize[16] = {
    512, 512, 512, 512, 512, 64, 64, 512,  //
    512, 512, 512, 512, 512, 64, 64, 512,
};

UInt16 LinePeriod38H39H_forSiS[7] = {5303, 7127, 9499, 13303, 10601, 14251, 26665};
const UInt8 MTRPWM67H_forSiS[7] = {127, 127, 127, 127, 63, 63, 127};
UInt32 Z1MOD60H_62H_forSiS[7] = {0, 0, 0, 0, 0, 0, 0};
UInt32 Z2MOD63H_65H_forSiS[7] = {0, 0, 0, 0, 0, 0, 0};

namespace {

constexpr SInt32 kColumns = 8;

// The table position of (connection, depth, index), or -1 for a refused pair or index.
SInt32 Position(SInt32 connection, SInt32 depth, SInt32 index) {
  SInt32 u = 0, b = 0;
  if (!Exchange_USBtype_BPP(connection, depth, &u, &b)) return -1;
  if (index < 0 || index >= kColumns) return -1;
  // Row by row: without an override, connection 2, depth 24 and index 3 give u = 1 and b = 2, so
  // (4 + 2) x 8 + 3 = 51, the 5295 in LinePeriod38H39H.
  return (u * 4 + b) * kColumns + index;
}

// Area types from 7 up fall back to 0, which keeps the index inside the seven-entry sets.
SInt32 SiSArea() { return iEreaType_forSiS < 7 ? SInt32(iEreaType_forSiS) : 0; }

// An override of 1 forces class 1 and any other value class 0. DefUSBMode reads the other way
// round, with 1 for class 0.
SInt32 ForcedClass(UInt32 override) { return override == 1 ? 1 : 0; }

void Release(SlopeCurvRec& r) {
  // Deleting null does nothing and the pointer is cleared, so a record can be released again.
  // count keeps its old value; a null words marks the record empty.
  delete[] r.words;
  r.words = nullptr;
}

// A copy of the first count words of a 128-word scratch array.
UInt16* CopyOf(const UInt16* words, UInt32 count) {
  // A failed allocation gives null instead of an exception. The caller owns the copy, and Release
  // frees it with the matching delete[].
  auto* copy = new (std::nothrow) UInt16[count];
  if (copy) std::memcpy(copy, words, count * sizeof(UInt16));
  return copy;
}

}  // namespace

SInt32 Get_USBtype(SInt32) {
  // The argument has no say: a non-zero DefUSBMode decides, otherwise the connection ScanObj
  // reports. Unlike in Exchange_USBtype_BPP, a connection other than 1 or 2 is not refused but
  // counts as class 0.
  if (DefUSBMode == 1) return 0;
  if (DefUSBMode != 0) return 1;
  UInt32 connection = ScanObj.ConnectionType();
  return connection == 2 ? 1 : 0;
}

// Line art scans with the 8-bit timing: there is no separate set for one bit.
SInt32 Exchange_USBtype_BPP(SInt32 connection, SInt32 depth, SInt32* u, SInt32* b) {
  SInt32 cu;
  // With an override the connection argument is not checked at all; without one, values other than
  // 1 and 2 are refused.
  if (DefUSBMode == 1) cu = 0;
  else if (DefUSBMode != 0) cu = 1;
  else if (connection == 1) cu = 0;
  else if (connection == 2) cu = 1;
  else return 0;
  SInt32 cb;
  switch (depth) {
    case 1:
    case 8: cb = 0; break;
    case 16: cb = 1; break;
    case 24: cb = 2; break;
    case 48: cb = 3; break;
    default: return 0;
  }
  // Written only after both checks pass, so a refused call leaves the caller's values alone.
  // Either pointer may be null.
  if (u) *u = cu;
  if (b) *b = cb;
  return 1;
}

// The constant 0 sends the getters that ask here to the tables by connection and depth, not to the
// _forSiS sets.
SInt32 Chk_512BulkMode(SInt32, SInt32, SInt32, SInt32) { return 0; }

SInt32 Get_CPUtype() {
  if (DefCPUMode != 0) return ForcedClass(DefCPUMode);
  return CPUSpeedType == 1 ? 1 : 0;
}

SInt32 Get_SiStype() {
  if (DefSiSMode != 0) return ForcedClass(DefSiSMode);
  return SiSChipsetType < 2 ? SiSChipsetType : 0;
}

UInt16 Get_LinePeriod38H39H_data(SInt32 connection, SInt32 depth, SInt32 index, SInt32 special) {
  if (Chk_512BulkMode(connection, depth, index, special)) return LinePeriod38H39H_forSiS[SiSArea()];
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : LinePeriod38H39H[p];
}

UInt16 Get_LinePeriod38H39H_MinData(SInt32 connection, SInt32 depth, UInt8 range, SInt32 special) {
  // Range 0 covers 2400 and 1200 dpi, any other value 600 to 75 dpi. Connection 1 at depth 24 with
  // range 1 compares 21751, 12535, 8367 and 8511 and gives 8367, or 8368 once adjusted.
  SInt32 from = range == 0 ? 0 : 2, to = range == 0 ? 1 : 5;
  UInt16 least = 0;
  for (SInt32 i = from; i <= to; ++i) {
    UInt16 v = Get_LinePeriod38H39H_data(connection, depth, i, special);
    // A 0 means the combination was refused. Leaving here also keeps 0 free to mark least as not
    // yet set.
    if (v == 0) return 0;
    if (least == 0 || v < least) least = v;
  }
  return least;
}

UInt32 Get_Z1mod(SInt32 connection, SInt32 depth, SInt32 index, SInt32 special) {
  if (Chk_512BulkMode(connection, depth, index, special)) return Z1MOD60H_62H_forSiS[SiSArea()];
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : Z1MOD60H_62H[p];
}

UInt32 Get_Z2mod(SInt32 connection, SInt32 depth, SInt32 index, SInt32 special) {
  if (Chk_512BulkMode(connection, depth, index, special)) return Z2MOD63H_65H_forSiS[SiSArea()];
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : Z2MOD63H_65H[p];
}

UInt8 Get_PHFREQ66H_data(SInt32 connection, SInt32 depth, SInt32 index) {
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : PHFREQ66H[p];
}

UInt8 Get_MTRPWM67H_data(SInt32 connection, SInt32 depth, SInt32 index) {
  if (Chk_512BulkMode(connection, depth, index, SpecialMode_foSiS)) return MTRPWM67H_forSiS[SiSArea()];
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : MTRPWM67H[p];
}

UInt8 Get_FASTPWM68H_data(SInt32 connection, SInt32 depth, SInt32 index) {
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : FASTPWM68H[p];
}

UInt8 Get_FASTPWMMOT_data(SInt32 connection, SInt32 depth, SInt32 k) {
  SInt32 p = Position(connection, depth, k);
  UInt8 v = p < 0 ? 0 : FASTPWMMOT[p];
  UInt32 own = ScanObj.ConnectionType();
  // Keeps the top two bits and sets the low six to 0x22: 106 (0x6A) becomes 0x62, or 98. The test
  // uses the connection ScanObj reports, not the argument; on connection 2 only k = 5 is changed.
  if (gChangePWMFlag == 1 && (own == 1 || (own == 2 && k == 5))) return UInt8((v & 0xC0) | 0x22);
  return v;
}

UInt16 Get_GPIOControler_data(SInt32 connection, SInt32 depth, SInt32 index) {
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : GPIOControlerData[p];
}

UInt8 Get_ForewardSteps_data(SInt32 connection, SInt32 depth, SInt32 index) {
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : ForewardSteps_22H[p];
}

UInt8 Get_BackwardSteps_data(SInt32 connection, SInt32 depth, SInt32 index) {
  SInt32 p = Position(connection, depth, index);
  return p < 0 ? 0 : BackwardSteps_23H[p];
}

UInt32 Get_OneReadSize_data(SInt32 connection, SInt32 depth, SInt32 index) {
  SInt32 u = 0, b = 0;
  // Depth only has to be accepted; it picks no row. Connection 2 at index 5 reads entry 13, which
  // is 64, and returns 65536.
  if (!Exchange_USBtype_BPP(connection, depth, &u, &b) || index < 0 || index >= kColumns) return 0;
  return UInt32(OneReadSize[u * kColumns + index]) * 1024;
}

SlopeCurvRec* GetSlopeCurvPtr(SInt32 connection, SInt32 depth, SInt32 type) {
  SInt32 u = 0, b = 0;
  if (!Exchange_USBtype_BPP(connection, depth, &u, &b) || type < 0 || type > 2) return nullptr;
  // Points at the first curve of the class inside the shared table, so the caller must not free
  // it.
  return api_scrSlopeCurve[u][b][type];
}

SInt32 Get_DarkAndLightOffsetData_data(SInt32 connection, SInt32 depth, SInt32) {
  Exchange_USBtype_BPP(connection, depth, nullptr, nullptr);
  return 0;
}

// The 600 by 300 dpi mode has its own column, so its flag wins over the resolution index.
SInt32 ScanTimingIndex() { return gRes600x300Scan ? kRes600x300Index : api_iScanResIdx; }

SInt32 Set_TwoTableOpe(SInt32 u, SInt32 b) {
  SInt32 i = ScanTimingIndex();
  // u and b are class indices, as Exchange_USBtype_BPP yields them, not a connection and a depth.
  // Out of range, the global keeps its last value and the answer is still 1.
  if (u < 0 || u > 1 || b < 0 || b > 3 || i < 0 || i >= kColumns) return 1;
  gTwoTable_Used = TwoTbl_Ope[(u * 4 + b) * kColumns + i];
  return 1;
}

SInt32 Set_CaliResIdex(SInt32 u, SInt32 b) {
  SInt32 i = ScanTimingIndex();
  if (u < 0 || u > 1 || b < 0 || b > 3 || i < 0 || i >= kColumns) return 1;
  gCalibResIdex = CalibModePoint[(u * 4 + b) * kColumns + i];
  return 1;
}

SInt32 AdjustLinePeriod() {
  if (Adjust_Line_Period_flag != 1) return 1;
  // Cleared before the tables change, so further calls return at the test above and add nothing.
  Adjust_Line_Period_flag = 0;
  for (size_t i = 0; i < kTimingEntries; ++i) {
    ++LinePeriod38H39H[i];
    ++Z1MOD60H_62H[i];
    ++Z2MOD63H_65H[i];
  }
  for (size_t i = 0; i < 7; ++i) {
    ++LinePeriod38H39H_forSiS[i];
    ++Z1MOD60H_62H_forSiS[i];
    ++Z2MOD63H_65H_forSiS[i];
  }
  return 1;
}

SInt32 GetSlopeWordSetting(void*, const SInt32* resolutions, SInt32 count, SInt32 connection, SInt32 depth,
                           SInt32 type) {
  SlopeCurvRec* record = GetSlopeCurvPtr(connection, depth, type);
  // Curve j goes into slot j, so count may not pass the row's length. A refusal here leaves the
  // loaded curves alone, unlike a failure in the loop.
  if (!record || !resolutions || count < 0 || count > SInt32(kSlopeCurves)) return 0;
  UInt16 scratch[kMaxSlopeWords];
  bool failed = false;
  for (SInt32 j = 0; j < count; ++j) {
    char key[32], name[128] = {};
    std::snprintf(key, sizeof key, "Slope %d", int(resolutions[j]));
    // The name only has to exist; the words are fetched by resolution. Passing one byte less than
    // the zeroed buffer holds keeps a terminating zero.
    if (IT_GetSlopeName(key, name, sizeof name - 1, UInt32(connection), UInt32(depth), UInt32(type)) != kITOk) {
      failed = true;
      break;
    }
    UInt32 k = IT_GetSlopeWordData(UInt32(resolutions[j]), UInt32(connection), UInt32(depth), UInt32(type), scratch,
                                   kMaxSlopeWords);
    if (k == 0) {
      failed = true;
      continue;
    }
    // Copied at its exact length, since the scratch array is reused for the next curve. The old
    // words are released only once the copy exists.
    UInt16* words = CopyOf(scratch, k);
    if (!words) {
      failed = true;
      break;
    }
    Release(record[j]);
    record[j] = {k, words};
  }
  // One failure gives up more than this call's curves: ClearSlopeData releases curves of every
  // connection, depth and type, including those from earlier successful loads.
  if (failed) ClearSlopeData();
  return failed ? 0 : 1;
}

SInt32 GetSpecialSlopeWordSetting(void*, const char* name, SInt32 count, SInt32 connection, SInt32 depth,
                                  SInt32 type, SInt32 kind) {
  SlopeCurvRec* record = GetSlopeCurvPtr(connection, depth, type);
  // Special curves sit behind the ordinary ones, so api_iResolutionCnt has to be set first. With 6
  // resolutions, kind 0 starts at slot 6, kind 1 at 7 and other kinds at 11. That is room for one
  // curve of kind 0 and four of kind 1; a larger count would run into the next kind's slots.
  SInt32 first = kind == 0 ? api_iResolutionCnt : kind == 1 ? api_iResolutionCnt + 1 : api_iResolutionCnt + 5;
  if (!record || !name || count < 0 || first < 0 || first + count > SInt32(kSlopeCurves)) return 0;
  UInt16 scratch[kMaxSlopeWords];
  bool failed = false;
  for (SInt32 j = 0; j < count; ++j) {
    char slopeName[128] = {};
    if (IT_GetSpecialSlopeName(name, slopeName, sizeof slopeName - 1, UInt32(connection), UInt32(depth), UInt32(type),
                               UInt32(j)) != kITOk) {
      failed = true;
      break;
    }
    // Kind 0 asks for curve 0 whatever j is; the other kinds pass j on.
    UInt32 k = IT_GetSpecialSlopeWordData(0, UInt32(connection), UInt32(depth), UInt32(type), scratch, kMaxSlopeWords,
                                          UInt32(kind), kind == 0 ? 0 : UInt32(j));
    if (k == 0) {
      failed = true;
      continue;
    }
    UInt16* words = CopyOf(scratch, k);
    if (!words) {
      failed = true;
      break;
    }
    Release(record[first + j]);
    record[first + j] = {k, words};
  }
  if (failed) ClearSlopeData();
  return failed ? 0 : 1;
}

void ClearSlopeData() {
  // Release clears each pointer, so this can run repeatedly or before anything is loaded. Word
  // pointers taken from a record earlier dangle afterwards.
  for (auto& u : api_SlopeTable)
    for (auto& b : u)
      for (SlopeCurvRec& r : b) Release(r);
  for (auto& u : api_scrSlopeCurve)
    for (auto& b : u)
      for (auto& t : b)
        for (size_t i = 0; i < kSlopeTableCurves; ++i) Release(t[i]);
}
