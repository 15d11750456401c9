/*
 * Turns an image description and its pixels into the histograms the tone engine works from.
 * AdaptiveGammaParamCheck1 has to accept the description first, because the counting code indexes
 * its line buffers and the pixels without checks of its own. Each layout has a thin entry point
 * that hands a channel count, a sample form and a set of state arrays to the one template,
 * CountArea. Every call clears the heaps it fills, so it replaces the previous result, and all
 * calls share gLineBuffer, so two must not overlap.
 */
#include "STADHeap.h"

#include <cstdlib>
#include <cstring>

#include "STADState.h"

namespace {

// How a sample lies in memory.
enum SampleForm { k8bit, kLowByteFirst, kHighByteFirst };

// The previous line's 8-bit values, per channel.
uint8_t gLineBuffer[3][kMaxAreaWidth];

// Pointers into the engine's state, indexed by channel, so that one routine serves grey and
// colour. It owns nothing.
struct SHeapSet {
  uint32_t* density8[3];
  uint32_t* density16[3];
  uint32_t* edgeX[3];
  uint32_t* edgeY[3];
  uint32_t* densityCount;
  uint32_t* edgeXCount[3];
  uint32_t* edgeYCount[3];
};

// Entries 1 and 2 stay null, so this set may only go with one channel.
SHeapSet MonoHeaps() {
  return {{HeapDensityM},     {HeapDensityM2},   {HeapEdgeMx},    {HeapEdgeMy},
          &SampleOfDensityMONO, {&SampleOfEdgeMx}, {&SampleOfEdgeMy}};
}

SHeapSet RgbHeaps() {
  return {{HeapDensityR, HeapDensityG, HeapDensityB},
          {HeapDensityR2, HeapDensityG2, HeapDensityB2},
          {HeapEdgeRx, HeapEdgeGx, HeapEdgeBx},
          {HeapEdgeRy, HeapEdgeGy, HeapEdgeBy},
          &SampleOfDensityRGB,
          {&SampleOfEdgeRx, &SampleOfEdgeGx, &SampleOfEdgeBx},
          {&SampleOfEdgeRy, &SampleOfEdgeGy, &SampleOfEdgeBy}};
}

uint32_t Total(const uint32_t* heap, uint32_t bins) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < bins; ++i) sum += heap[i];
  return sum;
}

template <int Channels, SampleForm Form>
void CountArea(const tagSTAD_IMAGE_INFO* info, const void* pixels, const SHeapSet& heaps) {
  // A copy of its own, which the line buffer's byte stores cannot be taken to change.
  const SHeapSet h = heaps;
  constexpr int kBytes = Form == k8bit ? 1 : 2;
  for (int c = 0; c < Channels; ++c) {
    // The 8-bit heap is cleared for 16-bit layouts too, but there it is filled after the pass. An
    // 8-bit layout leaves the 16-bit heaps as they were.
    std::memset(h.density8[c], 0, kHeapBins8 * sizeof(uint32_t));
    std::memset(h.edgeX[c], 0, kHeapBins8 * sizeof(uint32_t));
    std::memset(h.edgeY[c], 0, kHeapBins8 * sizeof(uint32_t));
    if (kBytes == 2) std::memset(h.density16[c], 0, kHeapBins16 * sizeof(uint32_t));
  }
  const uint32_t width = info->AreaWidth, length = info->AreaLength;
  // BytesPerLine includes the padding, so rows advance by it and not by the area's width.
  const uint8_t* line = static_cast<const uint8_t*>(pixels) + size_t(info->AreaTop) * info->BytesPerLine +
                        size_t(info->AreaLeft) * Channels * kBytes;
  uint8_t previous[3] = {0, 0, 0};
  for (uint32_t y = 0; y < length; ++y, line += info->BytesPerLine) {
    const uint8_t* p = line;
    for (uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < Channels; ++c, p += kBytes) {
        // For the bytes 0x34, 0x12 the low-byte-first form counts bin 0x1234 and keeps 0x12 as the
        // 8-bit value; the high-byte-first form counts bin 0x3412 and keeps 0x34.
        uint8_t v8 = p[0];
        if (Form == kLowByteFirst) {
          v8 = p[1];
          ++h.density16[c][p[0] | p[1] << 8];
        } else if (Form == kHighByteFirst) {
          ++h.density16[c][p[0] << 8 | p[1]];
        }
        if (Form == k8bit) ++h.density8[c][v8];
        // The guards on x and y keep the stale start values out: neither previous nor the line
        // buffer needs a reset for a new row or a new image. A 50 by 50 area gives 50 * 49 = 2450
        // differences in each direction.
        if (x > 0) ++h.edgeX[c][std::abs(int(v8) - int(previous[c]))];
        // Must come before the store below, which replaces the value of the row above with this
        // one.
        if (y > 0) ++h.edgeY[c][std::abs(int(gLineBuffer[c][x]) - int(v8))];
        gLineBuffer[c][x] = v8;
        previous[c] = v8;
      }
    }
  }
  // A 16-bit layout's 8-bit heap is its 16-bit heap by high byte.
  if (kBytes == 2)
    for (int c = 0; c < Channels; ++c)
      for (uint32_t v = 0; v < kHeapBins8; ++v) h.density8[c][v] = Total(h.density16[c] + v * kHeapBins8, kHeapBins8);
  *h.densityCount = Total(h.density8[0], kHeapBins8);
  // The counts are taken before the doubling, so bin 0 is added once more by hand. With 2450
  // differences, 1000 of them zero, the count is 3450 and bin 0 ends at 2000.
  for (int c = 0; c < Channels; ++c) {
    *h.edgeXCount[c] = Total(h.edgeX[c], kHeapBins8) + h.edgeX[c][0];
    *h.edgeYCount[c] = Total(h.edgeY[c], kHeapBins8) + h.edgeY[c][0];
    h.edgeX[c][0] *= 2;
    h.edgeY[c][0] *= 2;
  }
}

bool IsRequest(uint8_t r) { return r == 0 || r == 1 || r == 2 || r == 3 || r == 4 || r == 8 || r == 12; }

}  // namespace

uint8_t AdaptiveGammaParamCheck1(const uint8_t* requestType, const char* /*productId*/,
                                 const tagSTAD_IMAGE_INFO* info, uint16_t* samplesPerPixel, uint16_t* bitsPerSample,
                                 uint16_t* byteOrder) {
  const tagSTAD_IMAGE_INFO& i = *info;
  if (!STADIsDevTypeOption(i.DevTypeOption)) return kSTADErrDevType;
  if (i.SamplesPerPixel != 1 && i.SamplesPerPixel != 3) return kSTADErrSamples;
  if (i.BitsPerSample != 8 && i.BitsPerSample != 16) return kSTADErrBits;
  if (i.SampleByteOrder != 1 && i.SampleByteOrder != 2) return kSTADErrByteOrder;
  if (i.ColorOrder < 1 || i.ColorOrder > 6) return kSTADErrColorOrder;
  if (i.ImageWidth < 50 || i.ImageWidth > 10200) return kSTADErrWidth;
  // Computed in signed 64 bits so that a line too short for its samples comes out negative instead
  // of wrapping. 51 colour pixels of 8 bits need 153 bytes, so 153 to 156 bytes a line pass.
  const int64_t padding = int64_t(i.BytesPerLine) - int64_t(i.ImageWidth) * i.SamplesPerPixel * i.BitsPerSample / 8;
  if (padding < 0 || padding > 3) return kSTADErrPadding;
  if (i.ImageLength < 50 || i.ImageLength > 16800) return kSTADErrLength;
  if (i.XResolution < 50 || i.XResolution > 9600) return kSTADErrXResolution;
  if (i.YResolution < 50 || i.YResolution > 9600) return kSTADErrYResolution;
  if (i.AreaLeft >= i.ImageWidth) return kSTADErrAreaLeft;
  if (i.AreaTop >= i.ImageLength) return kSTADErrAreaTop;
  if (i.AreaWidth < 50 || i.AreaWidth > 10200 || i.AreaWidth > i.ImageWidth) return kSTADErrAreaWidth;
  if (i.AreaLength < 50 || i.AreaLength > 16800 || i.AreaLength > i.ImageLength) return kSTADErrAreaLength;
  // Neither sum can wrap, because the tests above have already bounded all the terms.
  if (i.AreaLeft + i.AreaWidth > i.ImageWidth || i.AreaTop + i.AreaLength > i.ImageLength)
    return kSTADErrAreaOutside;
  if (i.AreaWidth * i.AreaLength < 2500) return kSTADErrAreaSize;
  if (*requestType > 12 || !IsRequest(*requestType)) return kSTADErrRequest;
  if (!STADIsGammaBits(i.GammaInputBits)) return kSTADErrInputBits;
  if (!STADIsGammaBits(i.GammaOutputBits)) return kSTADErrOutputBits;
  *samplesPerPixel = i.SamplesPerPixel;
  *bitsPerSample = i.BitsPerSample;
  *byteOrder = i.SampleByteOrder;
  return 0;
}

void AdaptiveGammaCountHeap_MONO_8bit(const tagSTAD_IMAGE_INFO* info, const void* pixels) {
  CountArea<1, k8bit>(info, pixels, MonoHeaps());
}
void AdaptiveGammaCountHeap_MONO_Upper16bit(const tagSTAD_IMAGE_INFO* info, const void* pixels) {
  CountArea<1, kLowByteFirst>(info, pixels, MonoHeaps());
}
void AdaptiveGammaCountHeap_MONO_Lower16bit(const tagSTAD_IMAGE_INFO* info, const void* pixels) {
  CountArea<1, kHighByteFirst>(info, pixels, MonoHeaps());
}
void AdaptiveGammaCountHeap_RGB_24bit(const tagSTAD_IMAGE_INFO* info, const void* pixels) {
  CountArea<3, k8bit>(info, pixels, RgbHeaps());
}
void AdaptiveGammaCountHeap_RGB_Upper48bit(const tagSTAD_IMAGE_INFO* info, const void* pixels) {
  CountArea<3, kLowByteFirst>(info, pixels, RgbHeaps());
}
void AdaptiveGammaCountHeap_RGB_Lower48bit(const tagSTAD_IMAGE_INFO* info, const void* pixels) {
  CountArea<3, kHighByteFirst>(info, pixels, RgbHeaps());
}

// For n = 1000 every wide bin gets 3 and 232 are left over, one for each of the 232 bins nearest
// the middle. The remainder is at most 255, so its last step lands on bin 0 of the span and bin
// 255 never gets an extra one.
void ExpandHeap256_to_65536(const uint32_t* heap256, uint32_t* heap65536) {
  for (uint32_t i = 0; i < kHeapBins8; ++i) {
    const uint32_t n = heap256[i];
    const uint32_t q = n / 256, r = n % 256;
    uint32_t* span = heap65536 + 256 * i;
    for (uint32_t k = 0; k < 256; ++k) span[k] = q;
    // The remainder goes to the middle of the span first: 127, 128, 126, 129, ...
    for (uint32_t k = 0; k < r; ++k) ++span[k % 2 ? 127 + (k + 1) / 2 : 127 - k / 2];
  }
}
