/*
 * Draws the same kind of curve into one table or three, as GenerateNumberOfGammaTable asks. The
 * version 1.0 generator needs only the base tables, while the two version 1.1 generators share one
 * path that unpacks a parameter set, analyses the heap once and draws the resulting points into
 * each table in use. The shape functions at the end hand the drawing to the photo curves and the
 * curve primitives. Output shape, parameters and, where they are followed, the base tables must be
 * set before a call.
 */
#include "STADThruCurves.h"

#include <algorithm>

#include "STADPhotoAnalysis.h"
#include "STADPhotoCurves.h"
#include "STADState.h"
#include "STADTableShape.h"

namespace {

constexpr uint16_t kThruCode = 128;

// The analysis and knee parameters of a 22-entry through or colour-matched set.
void Ver11Params(const uint32_t* set, double ratio, int32_t* p, SKneeShape* knee) {
  p[kPhotoEffectBelow1] = 0;
  p[kPhotoEffectFrom1] = 0;
  p[kPhotoGammaLimit] = 280;
  p[kPhotoChangeLimit] = int32_t(set[12]);
  p[kPhotoHighlightMaxVolume] = int32_t(set[0]);
  p[kPhotoHighlightMinVolume] = int32_t(set[1]);
  // A ratio of 0.0001 gives a volume of 100 here and a factor of 1 below. STADTrunc saturates, so
  // a tiny ratio cannot overflow the integer.
  p[kPhotoMidtoneMaxVolume] = p[kPhotoMidtoneMinVolume] = STADTrunc(0.01 / ratio);
  p[kPhotoShadowMaxVolume] = int32_t(set[2]);
  p[kPhotoShadowMinVolume] = int32_t(set[3]);
  for (int k = 0; k < 4; ++k) p[kPhotoHighlightTh1Volume + k] = int32_t(set[4 + k]);
  for (int k = 0; k < 4; ++k) p[kPhotoShadowTh1Volume + k] = int32_t(set[8 + k]);
  p[kPhotoHighlightMinFactor] = int32_t(set[20]);
  p[kPhotoMidtoneMaxFactor] = p[kPhotoMidtoneMinFactor] = STADTrunc(0.0001 / ratio);
  p[kPhotoShadowMaxFactor] = int32_t(set[21]);
  knee->scale = ratio;
  for (int k = 0; k < 6; ++k) knee->param[k] = int32_t(set[14 + k]);
}

// Any count other than 3 means one table, and then the second and third table pointers are not
// touched.
int TablesInUse() { return GenerateNumberOfGammaTable == 3 ? 3 : 1; }

using LineShape = void (*)(double, const STonePoints&, const SKneeShape&, void*);

// The analysed range stretched with gamma 1: the power fill at level 17 or 34, else the line
// fill of the type (the colour-matched curve always), the same knees.
uint16_t Ver11(const uint32_t* set, const uint32_t* heap, uint32_t samples, bool powerFill, LineShape line,
               void* r, void* g, void* b) {
  int32_t p[kPhotoVer11Params];
  SKneeShape knee;
  Ver11Params(set, IPPforSTAD.Ver11Ratio, p, &knee);
  double gamma = 1.0;
  STonePoints points{};
  const uint16_t code = AnalyzeGammaPhoto_ver11(heap, samples, knee.scale, p, &gamma, &points);
  void* tables[3] = {r, g, b};
  const uint16_t* base[3] = {pBaseGammaR, pBaseGammaG, pBaseGammaB};
  for (int k = 0; k < TablesInUse(); ++k) {
    if (powerFill)
      AdaptiveGammaThruCalulateType4(gamma, points, knee, base[k], tables[k]);
    else
      line(gamma, points, knee, tables[k]);
  }
  return code;
}

}  // namespace

uint16_t AdaptiveGammaThru_ver10(const uint32_t*, uint32_t, uint8_t level, const tagSTAD_IMAGE_INFO*,
                                 const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  void* tables[3] = {r, g, b};
  const uint16_t* base[3] = {pBaseGammaR, pBaseGammaG, pBaseGammaB};
  const int n = TablesInUse();
  if (!STADFollowsBaseGamma(level)) {
    for (int k = 0; k < n; ++k) AdaptiveGammaThruCalulateType1(255, 0, tables[k]);
    return kThruCode;
  }
  const int32_t high16 = 255 * 256 + 127, low16 = 0;
  // The extremes start reversed, so the first table replaces both. They must be complete before
  // any table is drawn: top outputs of 60000, 62000 and 61000 stretch all three colours against
  // 62000.
  int32_t outMax = 0, outMin = 65535;
  for (int k = 0; k < n; ++k) {
    outMax = std::max<int32_t>(outMax, base[k][high16]);
    outMin = std::min<int32_t>(outMin, base[k][low16]);
  }
  for (int k = 0; k < n; ++k)
    AdaptiveGammaThruCalulateType2(outMax, outMin, outMax - outMin + 1, base[k], tables[k]);
  return kThruCode;
}

uint16_t AdaptiveGammaThru_ver11(const uint32_t* heap, uint32_t samples, uint8_t level, const tagSTAD_IMAGE_INFO*,
                                 const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Ver11(IPPforSTAD.ThruVer11Param, heap, samples, STADFollowsBaseGamma(level), AdaptiveGammaThruCalulateType3,
               r, g, b);
}

uint16_t AdaptiveGammaCMM_ver11(const uint32_t* heap, uint32_t samples, const tagSTAD_IMAGE_INFO*,
                                const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Ver11(IPPforSTAD.CMMVer11Param, heap, samples, false, AdaptiveGammaCMM_CalulateType3, r, g, b);
}

void AdaptiveGammaThruCalulateType1(uint16_t highlight, uint16_t shadow, void* table) {
  // An 8-bit level moves to the high byte, 255 becoming 65280; a level above 255 would wrap in the
  // 16-bit cast.
  CalculateLineFuncTable(STADOutputShape(), uint16_t(highlight * 256), uint16_t(shadow * 256), table);
}

void AdaptiveGammaThruCalulateType2(int32_t highlight, int32_t shadow, int32_t /*range*/, const uint16_t* base,
                                    void* table) {
  AdaptiveGammaPhotoCalulateType2(1.0, highlight, shadow, base, table);
}

void AdaptiveGammaThruCalulateType3(double gamma, const STonePoints& points, const SKneeShape& knee, void* table) {
  const SToneTableShape s = STADOutputShape();
  // The line goes in first because the knees then bend the ends of what the table already holds.
  CalculateLineFuncTable(s, points.midtoneMax, points.midtoneMin, table);
  CalculateHyperboraFuncTable(gamma, s, points, knee, table);
}

void AdaptiveGammaCMM_CalulateType3(double gamma, const STonePoints& points, const SKneeShape& knee, void* table) {
  AdaptiveGammaThruCalulateType3(gamma, points, knee, table);
}

void AdaptiveGammaThruCalulateType4(double gamma, const STonePoints& points, const SKneeShape& knee,
                                    const uint16_t* /*base*/, void* table) {
  AdaptiveGammaPhotoCalulateType3(gamma, points, knee, table);
}
