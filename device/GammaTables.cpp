/*
 * Turns a 65536-entry curve into the 256-entry inverse table of one channel. ChangeGamma passes
 * the curve through CheckGammaType, then hands it with the two end flags to the routine for its
 * direction, and records direction and flags in globals for the gamma control register. The
 * direction is one global shared by the three channels, so the last conversion decides it. The
 * channel tables start out linear, filled during static initialisation.
 */
#include "GammaTables.h"

#include "DriverRecords.h"

UInt16 GammaRTable[256], GammaGTable[256], GammaBTable[256];
UInt8 api_GmmDecFlag = 0, api_GmmZR = 0, api_GmmZG = 0, api_GmmZB = 0, api_GmmFFR = 0, api_GmmFFG = 0, api_GmmFFB = 0;

namespace {

constexpr UInt32 kLast = kCurveEntries - 1;

// Linear until the framework sends its curves.
struct StLinearAtLoad {
  StLinearAtLoad() {
    CreateLinearGamma(GammaRTable);
    CreateLinearGamma(GammaGTable);
    CreateLinearGamma(GammaBTable);
  }
} gLinearAtLoad;

}  // namespace

SInt32 CheckGammaType(const UInt16* curve, bool* decreasing, bool* z, bool* ff) {
  if (!curve) return kStatusBadParameter;
  // The first entry that differs from curve[0] settles the direction, so a flat start does no
  // harm. A constant curve runs i to the end and counts as increasing.
  UInt32 i = 1;
  while (i < kCurveEntries && curve[i] == curve[0]) ++i;
  bool dec = i < kCurveEntries && curve[i] < curve[0];
  for (; i < kCurveEntries; ++i)
    if (dec ? curve[i] > curve[i - 1] : curve[i] < curve[i - 1]) return kStatusNotSupported;
  if (decreasing) *decreasing = dec;
  if (z) *z = dec ? curve[kLast] != 0 : curve[0] != 0;
  if (ff) *ff = dec ? curve[0] < 65535 : curve[kLast] < 65535;
  return 0;
}

void MakeGamma_ofIncMode(const UInt16* curve, UInt16* table, bool z, bool ff) {
  UInt32 from = 1, to = 254;
  if (z) {
    UInt32 dark = curve[0] / 256;
    // A curve that starts at 768 gives level 3: t[0] is 3, levels 1 to 3 get input 0 and the sweep
    // starts at 4.
    UInt32 reached = dark > 1 ? dark : 1;
    table[0] = UInt16(dark);
    for (UInt32 k = 1; k <= reached && k < 256; ++k) table[k] = 0;
    from = reached + 1;
  } else {
    table[0] = curve[0];
  }
  if (ff) {
    UInt32 bright = curve[kLast] / 256;
    table[255] = UInt16(bright);
    // With a last output of 61440, bright is 240: levels 241 to 254 get 65535 and the sweep stops
    // at 240.
    for (UInt32 k = 254; k > bright; --k) table[k] = 65535;
    to = bright;
  } else {
    table[255] = curve[kLast];
  }
  // One sweep: the inputs only grow with the level.
  UInt32 x = 0;
  for (UInt32 k = from; k <= to && k < 255; ++k) {
    while (x < kCurveEntries && UInt32(curve[x] / 256) < k) ++x;
    table[k] = x < kCurveEntries ? UInt16(x) : 65535;
  }
}

void MakeGamma_ofDecMode(const UInt16* curve, UInt16* table, bool z, bool ff) {
  UInt32 from = 1, to = 254;
  if (z) {
    UInt32 dark = curve[kLast] / 256;
    UInt32 reached = dark > 1 ? dark : 1;
    table[0] = UInt16(dark);
    for (UInt32 k = 1; k <= reached && k < 256; ++k) table[k] = 65535;
    from = reached + 1;
  } else {
    table[0] = 65535;
  }
  if (ff) {
    UInt32 bright = curve[0] / 256;
    table[255] = UInt16(bright);
    for (UInt32 k = 254; k > bright; --k) table[k] = 0;
    to = bright;
  } else {
    table[255] = curve[kLast];
  }
  // The largest input reaching level k falls as k grows: sweep down from the top.
  SInt32 x = SInt32(kLast);
  // For curve[x] = 65535 - x, level 1 gets 65279, the last input whose output is still 256. x is
  // signed so that it can run below 0 and end the search.
  for (UInt32 k = from; k <= to && k < 255; ++k) {
    while (x >= 0 && UInt32(curve[x] / 256) < k) --x;
    table[k] = x >= 0 ? UInt16(x) : 65535;
  }
}

SInt32 ChangeGamma(const UInt16* curve, UInt16* table, SInt32 channel) {
  bool dec = false, z = false, ff = false;
  SInt32 code = CheckGammaType(curve, &dec, &z, &ff);
  if (code) return code;
  if (!table) return kStatusBadParameter;
  if (dec) MakeGamma_ofDecMode(curve, table, z, ff);
  else MakeGamma_ofIncMode(curve, table, z, ff);
  api_GmmDecFlag = dec ? 1 : 0;
  UInt8 zf = z ? 1 : 0, fff = ff ? 1 : 0;
  // Another channel number still converts the table and sets the direction, but records no end
  // flags.
  switch (channel) {
    case 1: api_GmmZR = zf, api_GmmFFR = fff; break;
    case 2: api_GmmZG = zf, api_GmmFFG = fff; break;
    case 3: api_GmmZB = zf, api_GmmFFB = fff; break;
    default: break;
  }
  return 0;
}

void CreateLinearGamma(UInt16* table) {
  if (!table) return;
  for (UInt32 i = 0; i < 256; ++i) table[i] = UInt16(i * 256);
}

void CreateLinearGamma(UInt16* table, SInt32 bits) {
  if (!table || bits < 0 || bits > 16) return;
  for (UInt32 i = 0; i < (1u << bits); ++i) table[i] = UInt16(i);
}
