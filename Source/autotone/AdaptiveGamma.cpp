/*
 * Classifies a prescan from its histograms and writes the tone curves that suit the type found.
 * Both entry points load the parameters, take the work buffers, run AdaptiveImageOptimize_DocType
 * and give the buffers back; AdaptiveGammaGenerate also loads the second base gamma and runs
 * AdaptiveImageOptimize_Gamma in between. The steps pass histograms, parameters and table pointers
 * to one another through module variables, so their order matters: the histograms must be counted
 * before a generator runs, and the buffers must outlive it. Once the buffers are taken, errors are
 * held back until they have been released.
 */
#include "AdaptiveGamma.h"

#include <initializer_list>

#include "STADCurves.h"
#include "STADDensity.h"
#include "STADHeap.h"
#include "STADParam.h"
#include "STADRecognize.h"
#include "STADState.h"
#include "STADToneMap.h"
#include "kNewPtr.h"

namespace {

constexpr uint8_t kNullArgument = 240;

// The count is in elements, not bytes. The histograms need no clearing of their own because
// kNewPtr returns zero-filled memory.
template <class T>
bool Obtain(T** p, uint32_t count) {
  *p = reinterpret_cast<T*>(kNewPtr(long(count * sizeof(T))));
  return *p != nullptr;
}

// kDisposePtr ignores null, which lets a partly obtained set go through the same release as a full
// one.
template <class T>
void GiveBack(T* p) {
  kDisposePtr(reinterpret_cast<char*>(p));
}

// Passes the addresses of the module variables, so the buffers land where the counting and curve
// functions look for them.
uint8_t ObtainWorkBuffers(const tagSTAD_IMAGE_INFO* info) {
  return allocate_ImageProcessingBufferStrage(
      info, &pBaseGammaBuffer, &HeapDensityR, &HeapDensityG, &HeapDensityB, &HeapDensityM, &HeapDensityW,
      &HeapDensityR2, &HeapDensityG2, &HeapDensityB2, &HeapDensityM2, &HeapDensityW2, &LogHeap, &HeapEdgeRx,
      &HeapEdgeGx, &HeapEdgeBx, &HeapEdgeRy, &HeapEdgeGy, &HeapEdgeBy, &HeapEdgeMx, &HeapEdgeMy);
}

void GiveBackWorkBuffers() {
  release_ImageProcessingBufferStrage(pBaseGammaBuffer, HeapDensityR, HeapDensityG, HeapDensityB, HeapDensityM,
                                      HeapDensityW, HeapDensityR2, HeapDensityG2, HeapDensityB2, HeapDensityM2,
                                      HeapDensityW2, LogHeap, HeapEdgeRx, HeapEdgeGx, HeapEdgeBx, HeapEdgeRy,
                                      HeapEdgeGy, HeapEdgeBy, HeapEdgeMx, HeapEdgeMy);
  // The release function gets copies of the pointers and cannot clear the originals. Without these
  // lines the module variables would still point at freed memory after the call.
  pBaseGammaBuffer = nullptr;
  // These four are not released on their own, only cleared together with the buffer.
  pBaseGammaR = pBaseGammaG = pBaseGammaB = pBaseGammaM = nullptr;
  HeapDensityR = HeapDensityG = HeapDensityB = HeapDensityM = HeapDensityW = nullptr;
  HeapDensityR2 = HeapDensityG2 = HeapDensityB2 = HeapDensityM2 = HeapDensityW2 = nullptr;
  LogHeap = nullptr;
  HeapEdgeRx = HeapEdgeGx = HeapEdgeBx = HeapEdgeRy = HeapEdgeGy = HeapEdgeBy = HeapEdgeMx = HeapEdgeMy = nullptr;
}

// The generator's result in the low bits of the code.
uint16_t MergeText(uint16_t code, uint32_t g) { return uint16_t((code & 0xFE00) + (g & 0x01FF)); }
// Keeps bits 12 to 15 of the code, clears bits 8 to 11 and takes the low byte from the generator:
// code 0x2345 with g 0x0167 gives 0x2067.
uint16_t MergeVer10(uint16_t code, uint16_t g) { return uint16_t(((code & 0xFF00) + (g & 0x00FF)) & 0xF0FF); }
// Bit 8 marks the version 11 generators, so the same example gives 0x2167.
uint16_t MergeVer11(uint16_t code, uint16_t g) { return uint16_t(MergeVer10(code, g) | 0x0100); }

}  // namespace

// Obtains all the buffers or none. The image description is not used, so the sizes do not depend
// on the image.
uint8_t allocate_ImageProcessingBufferStrage(const tagSTAD_IMAGE_INFO* /*info*/, uint8_t** baseGamma,
                                             uint32_t** densityR, uint32_t** densityG, uint32_t** densityB,
                                             uint32_t** densityM, uint32_t** densityW, uint32_t** densityR2,
                                             uint32_t** densityG2, uint32_t** densityB2, uint32_t** densityM2,
                                             uint32_t** densityW2, double** logHeap, uint32_t** edgeRx,
                                             uint32_t** edgeGx, uint32_t** edgeBx, uint32_t** edgeRy,
                                             uint32_t** edgeGy, uint32_t** edgeBy, uint32_t** edgeMx,
                                             uint32_t** edgeMy) {
  *baseGamma = nullptr;
  uint32_t** narrow[] = {densityR, densityG, densityB, densityM, densityW};
  uint32_t** wide[] = {densityR2, densityG2, densityB2, densityM2, densityW2};
  uint32_t** edges[] = {edgeRx, edgeGx, edgeBx, edgeRy, edgeGy, edgeBy, edgeMx, edgeMy};
  // All outputs are null before the first request, so the release after a failure sees either an
  // obtained block or null.
  for (uint32_t** p : narrow) *p = nullptr;
  for (uint32_t** p : wide) *p = nullptr;
  for (uint32_t** p : edges) *p = nullptr;
  *logHeap = nullptr;

  bool ok = Obtain(baseGamma, kBaseGammaBufferSize);
  // Records the room in the base gamma buffer; AdaptiveGammaGenerate tests this variable again
  // after loading the second base gamma.
  if (ok) BaseGammaSize = kBaseGammaBufferSize;
  // Once ok is false the && skips Obtain, so nothing more is requested and the remaining pointers
  // stay null.
  for (uint32_t** p : narrow) ok = ok && Obtain(p, kHeapBins8);
  ok = ok && Obtain(logHeap, kHeapBins8);
  for (uint32_t** p : wide) ok = ok && Obtain(p, kHeapBins16);
  for (uint32_t** p : edges) ok = ok && Obtain(p, kHeapBins8);
  if (ok) return 0;

  release_ImageProcessingBufferStrage(*baseGamma, *densityR, *densityG, *densityB, *densityM, *densityW,
                                      *densityR2, *densityG2, *densityB2, *densityM2, *densityW2, *logHeap, *edgeRx,
                                      *edgeGx, *edgeBx, *edgeRy, *edgeGy, *edgeBy, *edgeMx, *edgeMy);
  *baseGamma = nullptr;
  // The blocks are gone by now; clearing the caller's pointers keeps them from being used or
  // released a second time.
  for (uint32_t** p : narrow) *p = nullptr;
  for (uint32_t** p : wide) *p = nullptr;
  for (uint32_t** p : edges) *p = nullptr;
  *logHeap = nullptr;
  return kSTADErrNoMemory;
}

uint8_t release_ImageProcessingBufferStrage(uint8_t* baseGamma, uint32_t* densityR, uint32_t* densityG,
                                            uint32_t* densityB, uint32_t* densityM, uint32_t* densityW,
                                            uint32_t* densityR2, uint32_t* densityG2, uint32_t* densityB2,
                                            uint32_t* densityM2, uint32_t* densityW2, double* logHeap,
                                            uint32_t* edgeRx, uint32_t* edgeGx, uint32_t* edgeBx, uint32_t* edgeRy,
                                            uint32_t* edgeGy, uint32_t* edgeBy, uint32_t* edgeMx, uint32_t* edgeMy) {
  GiveBack(baseGamma);
  for (uint32_t* p : {densityR, densityG, densityB, densityM, densityW, densityR2, densityG2, densityB2, densityM2,
                      densityW2, edgeRx, edgeGx, edgeBx, edgeRy, edgeGy, edgeBy, edgeMx, edgeMy})
    GiveBack(p);
  GiveBack(logHeap);
  return 0;
}

// Derives the output sizes and checks nothing, so the caller must have accepted the bit depths
// first, as AdaptiveImageOptimize_Gamma does. With 8 input and 16 output bits the unit size is 2,
// the range 65535 and the table has 256 entries.
uint8_t AdaptiveGammaParamCheck2(const tagSTAD_IMAGE_INFO* info) {
  RequestedGammaInputBits = info->GammaInputBits;
  RequestedGammaOutputBits = info->GammaOutputBits;
  RequestedGammaColors = info->SamplesPerPixel;
  GenerateGammaUnitSize = info->GammaOutputBits <= 8 ? 1 : 2;
  GenerateGammaUnitRange = info->GammaOutputBits <= 8 ? 255 : 65535;
  GenerateGammaTableSize = uint32_t(1) << info->GammaInputBits;
  GenerateNumberOfGammaTable = info->SamplesPerPixel;
  return 0;
}

// Needs the parameters loaded and the work buffers in place. The histograms are counted even when
// the request names the type, because the curve generators work from them later.
uint8_t AdaptiveImageOptimize_DocType(const uint8_t* requestType, const char* productId,
                                      const tagSTAD_IMAGE_INFO* info, const void* pixels, uint16_t* documentType,
                                      uint16_t* samplesPerPixel) {
  uint16_t samples = 0, bits = 0, order = 0;
  // On refusal no histogram is counted and samplesPerPixel is left as it was, so a caller that
  // goes on must have set it beforehand.
  if (uint8_t err = AdaptiveGammaParamCheck1(requestType, productId, info, &samples, &bits, &order)) {
    *documentType = kDocUndetermined;
    return err;
  }
  if (samples == 1) {
    if (bits == 8) {
      AdaptiveGammaCountHeap_MONO_8bit(info, pixels);
      // Samples of 8 bits are counted in the narrow histogram, and the wide one that the version
      // 11 path builds on is filled from it.
      ExpandHeap256_to_65536(HeapDensityM, HeapDensityM2);
    } else if (order == 1) {
      AdaptiveGammaCountHeap_MONO_Upper16bit(info, pixels);
    } else {
      AdaptiveGammaCountHeap_MONO_Lower16bit(info, pixels);
    }
  } else {
    if (bits == 8) {
      AdaptiveGammaCountHeap_RGB_24bit(info, pixels);
      ExpandHeap256_to_65536(HeapDensityR, HeapDensityR2);
      ExpandHeap256_to_65536(HeapDensityG, HeapDensityG2);
      ExpandHeap256_to_65536(HeapDensityB, HeapDensityB2);
    } else if (order == 1) {
      // Order 1 selects the Upper counter; any other value falls to the Lower one.
      AdaptiveGammaCountHeap_RGB_Upper48bit(info, pixels);
    } else {
      AdaptiveGammaCountHeap_RGB_Lower48bit(info, pixels);
    }
  }

  uint8_t err = 0;
  uint16_t type = kDocUndetermined;
  switch (*requestType) {
    case kRequestText: type = kDocText; break;
    case kRequestIllustration: type = kDocIllustration; break;
    // The two photo requests share a document type and differ in the algorithm they set, which
    // AdaptiveImageOptimize_Gamma reads afterwards to choose the generator.
    case kRequestPhotoVer10:
      type = kDocPhoto;
      GammaAlgorithmPhoto = 1;
      break;
    case kRequestPhotoVer11:
      type = kDocPhoto;
      GammaAlgorithmPhoto = 2;
      break;
    case kRequestThrough: type = kDocThrough; break;
    case kRequestColorMatched: type = kDocColorMatched; break;
    // Recognition runs only when the request names no type, so an error can arise in this switch
    // only here.
    default:
      err = samples == 1 ? AdaptiveGammaDocumentRecognize_MONO(info, &type)
                         : AdaptiveGammaDocumentRecognize_RGB(info, &type);
      break;
  }
  *documentType = type;
  *samplesPerPixel = samples;
  return err;
}

uint8_t AdaptiveImageOptimize_Gamma(uint16_t documentType, uint16_t samplesPerPixel, const char* /*productId*/,
                                    const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* result, void* tables) {
  // After a refused image description the sizes may be the refused ones; the caller's buffer
  // is sized for accepted values only.
  if ((info->SamplesPerPixel != 1 && info->SamplesPerPixel != 3) || !STADIsGammaBits(info->GammaInputBits) ||
      !STADIsGammaBits(info->GammaOutputBits)) {
    // Returns before the table pointers are set; neither the caller's tables nor GammaCode is
    // touched.
    result->GammaUnitSize = result->GammaTableSize = result->NumberOfGammaTable = 0;
    return 0;
  }
  AdaptiveGammaParamCheck2(info);
  result->GammaUnitSize = GenerateGammaUnitSize;
  result->GammaTableSize = GenerateGammaTableSize;
  result->NumberOfGammaTable = GenerateNumberOfGammaTable;
  // With 4096 entries of 2 bytes a table takes 8192 bytes, so G starts at 8192 and B at 16384 in
  // the caller's buffer.
  const uint32_t tableBytes = GenerateGammaUnitSize * GenerateGammaTableSize;
  uint8_t* start = static_cast<uint8_t*>(tables);
  pvAdaptiveGammaR = start;
  // With a single table all three pointers share one start, so writing through G or B stays inside
  // the caller's buffer.
  pvAdaptiveGammaG = GenerateNumberOfGammaTable == 3 ? start + tableBytes : start;
  pvAdaptiveGammaB = GenerateNumberOfGammaTable == 3 ? start + 2 * tableBytes : start;
  const bool threeTables = GenerateNumberOfGammaTable == 3;

  // The sample count is passed in by the caller, while the number of tables comes from the image
  // description, so the two are tested separately.
  const bool mono = samplesPerPixel == 1;
  void* r = pvAdaptiveGammaR;
  // For a mono image the generators get the same table three times, and whatever they write for G
  // and B lands in the first one.
  void* g = mono ? pvAdaptiveGammaR : pvAdaptiveGammaG;
  void* b = mono ? pvAdaptiveGammaR : pvAdaptiveGammaB;
  // Must run before the generator in each case below, because it rebuilds the working histogram
  // that the generator is given.
  auto update = [mono](uint8_t level) {
    mono ? UpdateHeapDensity_With2ndBase_MONO(level) : UpdateHeapDensity_With2ndBase_RGB(level);
  };

  // The merges keep the high bits already in GammaCode, so the caller must have stored the
  // document type there before this call.
  uint16_t& code = result->GammaCode;
  // The type is read from the top four bits if one is set, otherwise from bits 4 to 7: 0x2010
  // gives 0x2000, while 0x0035 gives 0x0030. Other bits do not affect the choice.
  const uint16_t key = (documentType & 0xF000) ? (documentType & 0xF000) : (documentType & 0x00F0);
  switch (key) {
    case kDocThrough: {
      const uint8_t level = IPPforSTAD.UpdateLevel[3];
      update(level);
      // Algorithm 1 works on the narrow histogram and any other value on the wide one. The same
      // rule holds for the other types that have two versions.
      if (GammaAlgorithmThru == 1)
        code = MergeVer10(code, AdaptiveGammaThru_ver10(HeapDensityW, SampleOfDensityW, level, info, result, r, g, b));
      else
        code = MergeVer11(code,
                          AdaptiveGammaThru_ver11(HeapDensityW2, SampleOfDensityW2, level, info, result, r, g, b));
      break;
    }
    case kDocColorMatched:
      update(IPPforSTAD.UpdateLevelCMM);
      // Algorithm 1 has no generator of its own for this type and shares the one for kDocThrough,
      // with a different update level.
      if (GammaAlgorithmCMM == 1)
        code = MergeVer10(code, AdaptiveGammaThru_ver10(HeapDensityW, SampleOfDensityW, IPPforSTAD.UpdateLevelCMM,
                                                        info, result, r, g, b));
      else
        code = MergeVer11(code, AdaptiveGammaCMM_ver11(HeapDensityW2, SampleOfDensityW2, info, result, r, g, b));
      break;
    case kDocText:
      // Text takes a fixed update level instead of one from the loaded parameters.
      update(kFixedUpdateLevel);
      // Text has a single generator and no version bit, so MergeText takes nine bits of its result
      // where the other merges take eight.
      code = MergeText(code, AdaptiveGammaText(HeapDensityW, SampleOfDensityW, info, result, r));
      // The text generator is handed only the first table; the other two are filled from it here.
      if (threeTables)
        TriplexToneMap(int(GenerateGammaUnitSize), int(GenerateGammaTableSize), r, pvAdaptiveGammaG,
                       pvAdaptiveGammaB);
      break;
    case kDocIllustration: {
      // Each type has its own slot in UpdateLevel: 0 for photo, 2 for illustration, 3 for through.
      const uint8_t level = IPPforSTAD.UpdateLevel[2];
      update(level);
      if (GammaAlgorithmOther == 1)
        code = MergeVer10(code, AdaptiveGammaIllustration_ver10(HeapDensityW, SampleOfDensityW, level, info,
                                                                result, r, g, b));
      else
        code = MergeVer11(code, AdaptiveGammaIllustration_ver11(HeapDensityW2, SampleOfDensityW2, level, info,
                                                                result, r, g, b));
      break;
    }
    case kDocPhoto: {
      const uint8_t level = IPPforSTAD.UpdateLevel[0];
      update(level);
      if (GammaAlgorithmPhoto == 1)
        code = MergeVer10(code, AdaptiveGammaPhoto_ver10(HeapDensityW, SampleOfDensityW, level, info, result, r,
                                                         g, b));
      else
        code = MergeVer11(code, AdaptiveGammaPhoto_ver11(HeapDensityW2, SampleOfDensityW2, level, info, result,
                                                         r, g, b));
      break;
    }
    default:
      // Needs no histogram, so this branch also works after a refused image, when nothing was
      // counted. GammaCode keeps the value the caller stored.
      MakeThroughToneMap(info, result, r);
      if (threeTables)
        TriplexToneMap(int(GenerateGammaUnitSize), int(GenerateGammaTableSize), r, pvAdaptiveGammaG,
                       pvAdaptiveGammaB);
      break;
  }
  return 0;
}

uint32_t AdaptiveGammaGenerate(const uint8_t* requestType, const char* productId, const tagSTAD_IMAGE_INFO* info,
                               const void* pixels, tagSTAD_GAMMA_INFO* result, void* tables, uint32_t parameterSize,
                               const void* parameterFile) {
  if (!requestType || !productId || !info || !pixels || !result || !tables) return kNullArgument;
  uint32_t stamp = 0;  // read, not used
  // Loaded before any buffer is taken, so this return has nothing to give back.
  if (uint8_t err = LoadParameterOfSTAD(productId, info, &IPPforSTAD, &stamp, parameterSize, parameterFile))
    return err;
  // A failed allocation has already released its own partial set, so returning directly leaks
  // nothing.
  if (ObtainWorkBuffers(info)) return kSTADErrNoMemory;

  // Samples starts from the image description because a refused image leaves it unwritten, and
  // AdaptiveImageOptimize_Gamma needs a value in either case.
  uint16_t type = kDocUndetermined, samples = info->SamplesPerPixel;
  // The error is kept and not returned at once: curves are still written for a refused image, and
  // the buffers must be given back first.
  const uint8_t e1 = AdaptiveImageOptimize_DocType(requestType, productId, info, pixels, &type, &samples);
  result->GammaCode = type;
  // Comes after ObtainWorkBuffers, which sets BaseGammaSize, so the test below sees the value as
  // this load left it.
  const uint8_t e2 = LoadSecondBaseGammaForSTAD(productId, info, parameterSize, parameterFile);
  // A failed load alone does not change the curves' type. Only when BaseGammaSize is also 0 does
  // the dispatch fall back to undetermined, and GammaCode still carries the recognised type.
  const uint16_t dispatch = (e2 && BaseGammaSize == 0) ? kDocUndetermined : type;
  AdaptiveImageOptimize_Gamma(dispatch, samples, productId, info, result, tables);
  GiveBackWorkBuffers();
  // The image error comes first; an error from the second base gamma shows only when the image was
  // accepted.
  return e1 ? e1 : e2;
}

uint8_t DocumentTypeRecognize(uint8_t requestType, const char* productId, const tagSTAD_IMAGE_INFO* info,
                              const void* pixels, uint16_t* documentType, uint32_t parameterSize,
                              const void* parameterFile) {
  if (!productId || !info || !pixels || !documentType) return kNullArgument;
  uint32_t stamp = 0;
  // On this return and the next one documentType is left untouched.
  if (uint8_t err = LoadParameterOfSTAD(productId, info, &IPPforSTAD, &stamp, parameterSize, parameterFile))
    return err;
  if (ObtainWorkBuffers(info)) return kSTADErrNoMemory;
  uint16_t type = kDocUndetermined, samples = 0;
  // The request arrives by value here, so its address is passed on. The second base gamma is not
  // loaded, since no curve is made.
  const uint8_t e1 = AdaptiveImageOptimize_DocType(&requestType, productId, info, pixels, &type, &samples);
  GiveBackWorkBuffers();
  *documentType = type;
  // The type is stored even when this is an error; for a refused image it is kDocUndetermined.
  return e1;
}
