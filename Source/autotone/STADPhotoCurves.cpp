/*
 * Turns a working heap into finished tone tables. Each of the four generators picks its parameters
 * out of IPPforSTAD, runs the matching analysis once through Ver10 or Ver11, and hands the gamma
 * and levels found to one of the four curve writers for each table in use. The parameters, the
 * number of tables and, at the two base-gamma levels, the base tables are module state that must
 * be set before a generator is called.
 */
#include "STADPhotoCurves.h"

#include <algorithm>
#include <cmath>

#include "STADPhotoAnalysis.h"
#include "STADState.h"
#include "STADTableShape.h"

namespace {

constexpr uint16_t kGammaLimit = 280;

struct SVer10Params {
  uint16_t effectBelow1, effectFrom1, exposureMode, highlightClip, shadowClip;
  float clipRatio;
};

// The tables in use and the base table of each one's colour.
struct SColours {
  int count;
  void* table[3];
  const uint16_t* base[3];
};

SColours Colours(void* r, void* g, void* b) {
  return {GenerateNumberOfGammaTable == 3 ? 3 : 1, {r, g, b}, {pBaseGammaR, pBaseGammaG, pBaseGammaB}};
}

uint16_t Ver10(const SVer10Params& p, const uint32_t* heap, uint32_t samples, uint8_t level, const SColours& c) {
  double gamma = 1.0;
  uint16_t highlight = 255, shadow = 0;
  const uint16_t code = AnalyzeGammaPhoto_ver10(heap, samples, p.effectBelow1, p.effectFrom1, kGammaLimit,
                                                p.exposureMode, p.highlightClip, p.shadowClip, p.clipRatio, &gamma,
                                                &highlight, &shadow);
  if (!STADFollowsBaseGamma(level)) {
    for (int k = 0; k < c.count; ++k) AdaptiveGammaPhotoCalulateType1(gamma, highlight, shadow, c.table[k]);
    return code;
  }
  // Each end moves outwards by 127: highlight 200 looks up entry 200 * 256 + 127 = 51327, shadow
  // 20 entry 20 * 256 - 127 = 4993. Shadow 0 would give -127, which the clamp turns into 0.
  const int32_t high16 = std::min(65535, highlight * 256 + 127), low16 = std::max(0, shadow * 256 - 127);
  int32_t outMax = 0, outMin = 65535;
  for (int k = 0; k < c.count; ++k) {
    // The widest span wins: highlight outputs of 60000, 58000 and 61000 give 61000 for every
    // table.
    outMax = std::max<int32_t>(outMax, c.base[k][high16]);
    outMin = std::min<int32_t>(outMin, c.base[k][low16]);
  }
  for (int k = 0; k < c.count; ++k) AdaptiveGammaPhotoCalulateType2(gamma, outMax, outMin, c.base[k], c.table[k]);
  return code;
}

SVer10Params PhotoVer10() {
  const uint32_t* v = IPPforSTAD.Ver10Param;
  // The braces follow the field order, so the exposure mode from v[2] comes third. The casts keep
  // only the low 16 bits.
  return {uint16_t(v[3]), uint16_t(v[4]), uint16_t(v[2]), uint16_t(v[5]), uint16_t(v[6]), IPPforSTAD.RatioParam[6]};
}

SVer10Params IllustrationVer10() {
  const uint32_t* v = IPPforSTAD.Ver10Param;
  return {uint16_t(v[11]), uint16_t(v[12]), 1, uint16_t(v[13]), uint16_t(v[14]), IPPforSTAD.RatioParam[6]};
}

// The analysis parameters of a 28-entry version 1.1 block (index 17 is not read).
void Ver11Params(const uint32_t* b, int32_t* p) {
  p[kPhotoEffectBelow1] = int32_t(b[15]);
  p[kPhotoEffectFrom1] = int32_t(b[16]);
  p[kPhotoGammaLimit] = kGammaLimit;
  p[kPhotoChangeLimit] = int32_t(b[14]);
  // These loops rely on the enum order in STADPhotoAnalysis.h, where each width directly follows
  // its three thresholds. Moving an enum entry would shift values without a compile error.
  for (int k = 0; k < 6; ++k) p[kPhotoHighlightMaxVolume + k] = int32_t(b[k]);
  for (int k = 0; k < 4; ++k) p[kPhotoHighlightTh1Volume + k] = int32_t(b[6 + k]);
  for (int k = 0; k < 4; ++k) p[kPhotoShadowTh1Volume + k] = int32_t(b[10 + k]);
  // The block holds the factors in another order, so they are copied one by one. With them all 22
  // entries are set, which matters because the caller's array starts uninitialised.
  p[kPhotoHighlightMinFactor] = int32_t(b[24]);
  p[kPhotoMidtoneMaxFactor] = int32_t(b[26]);
  p[kPhotoMidtoneMinFactor] = int32_t(b[27]);
  p[kPhotoShadowMaxFactor] = int32_t(b[25]);
}

uint16_t Ver11(const uint32_t* block, const uint32_t* heap, uint32_t samples, uint8_t level, const SColours& c) {
  int32_t p[kPhotoVer11Params];
  Ver11Params(block, p);
  SKneeShape knee{IPPforSTAD.Ver11Ratio, {}};
  for (int k = 0; k < 6; ++k) knee.param[k] = int32_t(block[18 + k]);
  double gamma = 1.0;
  STonePoints points{};
  // The knee scale is also the analysis's ratio, so Ver11Ratio acts on both the tone points and
  // the knees.
  const uint16_t code = AnalyzeGammaPhoto_ver11(heap, samples, knee.scale, p, &gamma, &points);
  for (int k = 0; k < c.count; ++k) {
    if (STADFollowsBaseGamma(level))
      AdaptiveGammaPhotoCalulateType4(gamma, points, knee, c.base[k], c.table[k]);
    else
      AdaptiveGammaPhotoCalulateType3(gamma, points, knee, c.table[k]);
  }
  return code;
}

}  // namespace

uint16_t AdaptiveGammaPhoto_ver10(const uint32_t* heap, uint32_t samples, uint8_t level, const tagSTAD_IMAGE_INFO*,
                                  const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Ver10(PhotoVer10(), heap, samples, level, Colours(r, g, b));
}

uint16_t AdaptiveGammaIllustration_ver10(const uint32_t* heap, uint32_t samples, uint8_t level,
                                         const tagSTAD_IMAGE_INFO*, const tagSTAD_GAMMA_INFO*, void* r, void* g,
                                         void* b) {
  return Ver10(IllustrationVer10(), heap, samples, level, Colours(r, g, b));
}

uint16_t AdaptiveGammaPhoto_ver11(const uint32_t* heap, uint32_t samples, uint8_t level, const tagSTAD_IMAGE_INFO*,
                                  const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Ver11(IPPforSTAD.PhotoVer11Param, heap, samples, level, Colours(r, g, b));
}

uint16_t AdaptiveGammaIllustration_ver11(const uint32_t* heap, uint32_t samples, uint8_t level,
                                         const tagSTAD_IMAGE_INFO*, const tagSTAD_GAMMA_INFO*, void* r, void* g,
                                         void* b) {
  return Ver11(IPPforSTAD.IllustrationVer11Param, heap, samples, level, Colours(r, g, b));
}

void AdaptiveGammaPhotoCalulateType1(double gamma, uint16_t highlight, uint16_t shadow, void* table) {
  // The power primitive on the 8-bit levels' 16-bit values: byte tables count them back by
  // their high byte.
  CalculatePowerFuncTable(gamma, STADOutputShape(), uint16_t(highlight * 256), uint16_t(shadow * 256), table);
}

void AdaptiveGammaPhotoCalulateType2(double gamma, int32_t highlight, int32_t shadow, const uint16_t* base,
                                     void* table) {
  const SToneTableShape s = STADOutputShape();
  // Equal ends would divide by zero below; a range of 1 makes the curve a step instead.
  const double range = highlight - shadow != 0 ? double(highlight) - shadow : 1;
  const double step = s.BaseStep();
  for (uint32_t i = 0; i < s.tableSize; ++i) {
    int32_t level16 = STADTrunc(step * i);
    if (level16 > 65535) level16 = 65535;
    double level = double(base[level16]) - shadow;
    // Clamping first keeps the power's base in 0..1, since a negative one with a fractional gamma
    // gives NaN. For shadow 10000, highlight 50000 and base output 30000 the quotient is 0.5, and
    // gamma 2 gives a quarter of the unit range.
    if (level < 0) level = 0;
    if (level > range) level = range;
    s.Put(table, i, std::pow(level / range, gamma) * s.unitRange);
  }
}

void AdaptiveGammaPhotoCalulateType3(double gamma, const STonePoints& points, const SKneeShape& knee, void* table) {
  const SToneTableShape s = STADOutputShape();
  // The power curve fills the table, so it must come before the knees or it would overwrite them.
  CalculatePowerFuncTable(gamma, s, points.midtoneMax, points.midtoneMin, table);
  CalculateHyperboraFuncTable(gamma, s, points, knee, table);
}

void AdaptiveGammaPhotoCalulateType4(double gamma, const STonePoints& points, const SKneeShape& knee,
                                     const uint16_t* base, void* table) {
  const SToneTableShape s = STADOutputShape();
  // Same order as in Type3; both steps take the same base table, so midtones and knees follow one
  // colour.
  CalculatePowerFuncTable2(gamma, s, points.midtoneMax, points.midtoneMin, base, table);
  CalculateHyperboraFuncTable2(gamma, s, points, knee, base, table);
}
