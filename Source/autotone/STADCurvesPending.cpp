// Stand-in generators until the curve synthesis is written: every type gets the identity
// curve in each table in use and the result its generator gives when it moves no end of the
// range (text 0x1000, version 1.0 photo 0x3000 and illustration 0x3010, version 1.1 0x3080,
// version 1.0 through 0x80), so the dispatcher, the code merge and the fallbacks around them
// already run end to end.
#include "STADCurves.h"
#include "STADState.h"
#include "STADToneMap.h"

namespace {

uint16_t Identity(uint16_t result, void* tableR, void* tableG, void* tableB) {
  WriteIdentityTable(GenerateGammaUnitSize, GenerateGammaUnitRange, GenerateGammaTableSize, tableR);
  if (GenerateNumberOfGammaTable == 3)
    TriplexToneMap(int(GenerateGammaUnitSize), int(GenerateGammaTableSize), tableR, tableG, tableB);
  return result;
}

}  // namespace

uint32_t AdaptiveGammaText(const uint32_t*, uint32_t, const tagSTAD_IMAGE_INFO*, const tagSTAD_GAMMA_INFO*,
                           void* table) {
  WriteIdentityTable(GenerateGammaUnitSize, GenerateGammaUnitRange, GenerateGammaTableSize, table);
  return 0x1000;
}

uint16_t AdaptiveGammaPhoto_ver10(const uint32_t*, uint32_t, uint8_t, const tagSTAD_IMAGE_INFO*,
                                  const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Identity(0x3000, r, g, b);
}
uint16_t AdaptiveGammaPhoto_ver11(const uint32_t*, uint32_t, uint8_t, const tagSTAD_IMAGE_INFO*,
                                  const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Identity(0x3080, r, g, b);
}
uint16_t AdaptiveGammaIllustration_ver10(const uint32_t*, uint32_t, uint8_t, const tagSTAD_IMAGE_INFO*,
                                         const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Identity(0x3010, r, g, b);
}
uint16_t AdaptiveGammaIllustration_ver11(const uint32_t*, uint32_t, uint8_t, const tagSTAD_IMAGE_INFO*,
                                         const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Identity(0x3080, r, g, b);
}
uint16_t AdaptiveGammaThru_ver10(const uint32_t*, uint32_t, uint8_t, const tagSTAD_IMAGE_INFO*,
                                 const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Identity(0x80, r, g, b);
}
uint16_t AdaptiveGammaThru_ver11(const uint32_t*, uint32_t, uint8_t, const tagSTAD_IMAGE_INFO*,
                                 const tagSTAD_GAMMA_INFO*, void* r, void* g, void* b) {
  return Identity(0x3080, r, g, b);
}
uint16_t AdaptiveGammaCMM_ver11(const uint32_t*, uint32_t, const tagSTAD_IMAGE_INFO*, const tagSTAD_GAMMA_INFO*,
                                void* r, void* g, void* b) {
  return Identity(0x3080, r, g, b);
}
