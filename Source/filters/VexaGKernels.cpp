// The pixel work of the grain filter.
//
// Entry points (for VexaG.cpp):
//   SetUpImage, EndImage      an image's masks, zones, ring raster and offsets; their release
//   ChooseLineFunction        CopyLine, or VexaGLine8/16/24/48 by samples and bits
//   InitAbsDiff               the table of absolute differences, once a process
//
// Each output pixel blends two estimates: the weighted mean of a circle without its centre, in
// which a neighbour's weight falls with its difference from the pixel (the set's weight
// table), so edges stay sharp; and the pixel pulled toward the median of a larger circle by
// the set's strength. The blend gives the median part's share out of 16. The lines around the
// line being output live in a ring raster of top reach + bottom reach + 1 lines; every mask
// point's byte offset is precomputed for each ring phase, so the kernels never wrap an index.
// Inside the zone where both masks lie wholly in the image the Center kernel slides the
// median's histogram along the line (right edge in, left edge out); in the outer zones the
// Edge kernel rebuilds it per pixel and replaces each point outside the image by the point
// clamped into it, so the border pixels repeat. 16-bit samples are weighed and ranked by
// their high byte and averaged in full. Output lags input by the masks' bottom reach.
#include "VexaGKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "FilterSamples.h"
#include "VexaGFast.h"
#include "kNewPtr.h"

namespace vexag {

namespace {

const tagVEXAG_PARAM* s_Param = nullptr;
tagFILTER_INFO s_SeepFilterInfo;
tagFILTER_INFO s_MedianFilterInfo;
uint8_t s_MaxFilterScope[4];
tagRASTER_INFO s_RasterInfo;
SZoneInfo s_ZoneInfo;
uint32_t s_Difference[256][256];
int32_t s_Scratch[4][kMaskPoints];  // one phase's offsets of the lists a line uses
bool s_UsePlainKernels = false;

enum : uint32_t { kErrAllOutput = 82, kErrMemory = 224, kErrState = 241 };

using FilterSamples::Full;
using FilterSamples::Level;
using FilterSamples::Store16;

template <int S>
inline void Put(uint8_t* p, uint32_t v) {
  if (S == 1) {
    *p = uint8_t(v);
  } else {
    Store16(p, uint16_t(v));
  }
}

// floor(v / 256) for either sign.
inline int32_t FloorShift8(int32_t v) { return v >= 0 ? v >> 8 : -((-v + 255) >> 8); }

// The rows of the difference table for the pixel's levels.
template <int C, int S>
inline void DifferenceRows(const uint8_t* p, const uint32_t** rows) {
  for (int c = 0; c < C; ++c) rows[c] = s_Difference[Level<S>(p + c * S)];
}

// Adds neighbour q to the mean's sums with its weight: the weight table's entry for 3 x the
// difference of the levels for grey, the channels' sum of them for colour.
template <int C, int S>
inline void AddWeighted(const uint32_t* const* rows, const uint8_t* q, const uint8_t* weight, uint32_t* sum,
                        uint32_t* weights) {
  uint32_t s[C], index = 0;
  for (int c = 0; c < C; ++c) {
    s[c] = Full<S>(q + c * S);
    index += rows[c][S == 1 ? s[c] : s[c] >> 8];
  }
  const uint32_t w = weight[C == 1 ? 3 * index : index];
  for (int c = 0; c < C; ++c) sum[c] += w * s[c];
  *weights += w;
}

// One output pixel from the mean's sums and the median histograms.
template <int C, int S>
inline void Blend(const uint8_t* p, uint8_t* out, const uint32_t* sum, uint32_t weights, tagHISTOGRAM1* h) {
  const tagVEXAG_PARAM& prm = *s_Param;
  for (int c = 0; c < C; ++c) {
    const uint32_t mean = sum[c] / weights;
    SearchMedianLevel(&h[c]);
    const int32_t m = S == 1 ? h[c].median : h[c].median * 257;
    const int32_t v0 = int32_t(Full<S>(p + c * S));
    const int32_t v = v0 + FloorShift8(int32_t(prm.medianStrength) * (m - v0));
    Put<S>(out + c * S, (uint32_t(prm.blend) * uint32_t(v) + (16u - prm.blend) * mean) >> 4);
  }
}

template <int C, int S>
inline void Add(tagHISTOGRAM1* h, const uint8_t* q) {
  for (int c = 0; c < C; ++c) ++h[c].count[Level<S>(q + c * S)];
}
template <int C, int S>
inline void Remove(tagHISTOGRAM1* h, const uint8_t* q) {
  for (int c = 0; c < C; ++c) --h[c].count[Level<S>(q + c * S)];
}

void StartHistograms(tagHISTOGRAM1* h, int channels) {
  for (int c = 0; c < channels; ++c) {
    ClearHistogram(&h[c]);
    h[c].total = s_MedianFilterInfo.count;
    h[c].median = 0;
  }
}

// The offsets of one list for one ring phase.
int Offsets(const tagFILTER_INFO& f, int list, uint32_t phase, int32_t* out) {
  const int n = f.listCount[list];
  for (int i = 0; i < n; ++i) out[i] = f.list[list][i].offset[phase];
  return n;
}

// Pixels firstX..endX - 1 of a line whose masks lie wholly inside the image.
template <int C, int S>
void VexaGLineCenter(const uint8_t* in, uint8_t* out, int32_t firstX, int32_t endX, uint32_t phase) {
  constexpr int kBytes = C * S;
  if (firstX >= endX) return;
  int32_t* mean = s_Scratch[0];
  int32_t* inner = s_Scratch[1];
  int32_t* right = s_Scratch[2];
  int32_t* left = s_Scratch[3];
  const int nMean = Offsets(s_SeepFilterInfo, kAllPoints, phase, mean);
  const int nInner = Offsets(s_MedianFilterInfo, kInnerPoints, phase, inner);
  const int nRight = Offsets(s_MedianFilterInfo, kRightEdge, phase, right);
  const int nLeft = Offsets(s_MedianFilterInfo, kLeftEdge, phase, left);
  const uint8_t* w = s_Param->weight;
  tagHISTOGRAM1 h[C];
  StartHistograms(h, C);
  for (int i = 0; i < nInner; ++i) Add<C, S>(h, in + inner[i]);
  for (int32_t x = firstX; x < endX; ++x, in += kBytes, out += kBytes) {
    for (int i = 0; i < nRight; ++i) Add<C, S>(h, in + right[i]);
    uint32_t sum[C];
    for (int c = 0; c < C; ++c) sum[c] = 100 * Full<S>(in + c * S);
    uint32_t weights = 100;
    const uint32_t* rows[C];
    DifferenceRows<C, S>(in, rows);
    for (int i = 0; i < nMean; ++i) AddWeighted<C, S>(rows, in + mean[i], w, sum, &weights);
    Blend<C, S>(in, out, sum, weights, h);
    for (int i = 0; i < nLeft; ++i) Remove<C, S>(h, in + left[i]);
  }
}

// The offset of a list's point (dx, dy) at pixel (x, y), moved into the image when it lies
// outside; a clamped point the list lacks (the mean's centre) is the pixel itself.
inline int32_t ClampedOffset(const tagFILTER_INFO& f, int list, const SMaskPoint& e, int32_t x, int32_t y,
                             uint32_t phase) {
  const SZoneInfo& z = s_ZoneInfo;
  const int32_t px = x + e.dx, py = y + e.dy;
  if (px >= 0 && px < int32_t(z.width) && py >= 0 && py < int32_t(z.lines)) return e.offset[phase];
  const int32_t dx = std::clamp<int32_t>(px, 0, int32_t(z.width) - 1) - x;
  const int32_t dy = std::clamp<int32_t>(py, 0, int32_t(z.lines) - 1) - y;
  const int16_t i = f.index[list][dy + kMaskCentre][dx + kMaskCentre];
  return i < 0 ? 0 : f.list[list][i].offset[phase];
}

// Pixels firstX..endX - 1 of a line of output line y where a mask may reach out of the image.
template <int C, int S>
void VexaGLineEdge(const uint8_t* in, uint8_t* out, int32_t firstX, int32_t endX, uint32_t y, uint32_t phase) {
  constexpr int kBytes = C * S;
  const tagFILTER_INFO& mf = s_SeepFilterInfo;
  const tagFILTER_INFO& hf = s_MedianFilterInfo;
  const uint8_t* w = s_Param->weight;
  tagHISTOGRAM1 h[C];
  for (int32_t x = firstX; x < endX; ++x, in += kBytes, out += kBytes) {
    uint32_t sum[C];
    for (int c = 0; c < C; ++c) sum[c] = 100 * Full<S>(in + c * S);
    uint32_t weights = 100;
    const uint32_t* rows[C];
    DifferenceRows<C, S>(in, rows);
    for (int i = 0; i < mf.listCount[kAllPoints]; ++i)
      AddWeighted<C, S>(rows, in + ClampedOffset(mf, kAllPoints, mf.list[kAllPoints][i], x, int32_t(y), phase), w,
                        sum, &weights);
    StartHistograms(h, C);
    for (int i = 0; i < hf.listCount[kAllPoints]; ++i)
      Add<C, S>(h, in + ClampedOffset(hf, kAllPoints, hf.list[kAllPoints][i], x, int32_t(y), phase));
    Blend<C, S>(in, out, sum, weights, h);
  }
}

template <int C, int S>
uint32_t LineDriver(tagVEXAG_LINE_INFO* line) {
  constexpr int kBytes = C * S;
  SZoneInfo& z = s_ZoneInfo;
  tagRASTER_INFO& r = s_RasterInfo;
  if (z.linesWritten >= z.lines) return kErrAllOutput;
  const bool fast = FastReady();
  if (fast && line->inputLine) FastTakeLine(r.inputSlot);
  if (z.linesRead < s_MaxFilterScope[kBottom] && z.linesRead < z.lines - 1) {
    line->outputReady = 0;
  } else {
    const uint32_t y = z.linesWritten, phase = r.outputSlot;
    const uint8_t* in = r.slot[phase];
    uint8_t* out = line->outputLine;
    const int32_t width = int32_t(z.width), innerStart = int32_t(z.xInnerStart), innerEnd = int32_t(z.xInnerEnd);
    if (fast) {
      VexaGLineEdge<C, S>(in, out, 0, innerStart, y, phase);
      FastCentre(y, uint32_t(innerStart), uint32_t(innerEnd), out);
      VexaGLineEdge<C, S>(in + innerEnd * kBytes, out + innerEnd * kBytes, innerEnd, width, y, phase);
    } else if (y < z.yInnerStart || y >= z.yInnerEnd) {
      VexaGLineEdge<C, S>(in, out, 0, width, y, phase);
    } else {
      VexaGLineEdge<C, S>(in, out, 0, innerStart, y, phase);
      VexaGLineCenter<C, S>(in + innerStart * kBytes, out + innerStart * kBytes, innerStart, innerEnd, phase);
      VexaGLineEdge<C, S>(in + innerEnd * kBytes, out + innerEnd * kBytes, innerEnd, width, y, phase);
    }
    ++z.linesWritten;
    r.outputSlot = z.linesWritten % r.ringLines;
    line->outputReady = 1;
  }
  if (line->inputLine) {
    ++z.linesRead;
    r.inputSlot = z.linesRead % r.ringLines;
  }
  line->inputLine = z.linesRead < z.lines ? r.slot[r.inputSlot] : nullptr;
  return 0;
}

}  // namespace

void FilterSet(tagFILTER_INFO* f, int32_t x, int32_t y, uint8_t value) {
  if (x < -kMaskCentre || x > kMaskCentre || y < -kMaskCentre || y > kMaskCentre) return;
  f->mask[y + kMaskCentre][x + kMaskCentre] = value;
}

uint8_t FilterGet(const tagFILTER_INFO* f, int32_t x, int32_t y) {
  if (x < -kMaskCentre || x > kMaskCentre || y < -kMaskCentre || y > kMaskCentre) return 0;
  return f->mask[y + kMaskCentre][x + kMaskCentre];
}

void FilterClear(tagFILTER_INFO* f) {
  std::memset(f->mask, 0, sizeof f->mask);
  f->count = 0;
}

namespace {
void SetCircle(tagFILTER_INFO* f, double radius, bool centre) {
  FilterClear(f);
  for (int dy = -kMaskCentre; dy <= kMaskCentre; ++dy) {
    for (int dx = -kMaskCentre; dx <= kMaskCentre; ++dx) {
      if ((dx == 0 && dy == 0 && !centre) || radius < std::sqrt(double(dx * dx + dy * dy))) continue;
      FilterSet(f, dx, dy, 1);
      ++f->count;
    }
  }
}
}  // namespace

void FilterSetCircleSeep(tagFILTER_INFO* f, double radius) { SetCircle(f, radius, false); }
void FilterSetCircle(tagFILTER_INFO* f, double radius) { SetCircle(f, radius, true); }

void FilterScope(tagFILTER_INFO* f) {
  std::memset(f->reach, 0, sizeof f->reach);
  for (int dy = -kMaskCentre; dy <= kMaskCentre; ++dy) {
    for (int dx = -kMaskCentre; dx <= kMaskCentre; ++dx) {
      if (!FilterGet(f, dx, dy)) continue;
      f->reach[kTop] = uint8_t(std::max(int(f->reach[kTop]), -dy));
      f->reach[kBottom] = uint8_t(std::max(int(f->reach[kBottom]), dy));
      f->reach[kLeft] = uint8_t(std::max(int(f->reach[kLeft]), -dx));
      f->reach[kRight] = uint8_t(std::max(int(f->reach[kRight]), dx));
    }
  }
}

void FilterCalcOffset(tagFILTER_INFO* f, const tagRASTER_INFO* r) {
  const int32_t pixelBytes = r->samplesPerPixel * r->bitsPerSample / 8;
  const int32_t ring = int32_t(r->ringLines);
  std::memset(f->listCount, 0, sizeof f->listCount);
  std::memset(f->index, 0xFF, sizeof f->index);
  auto append = [&](int list, int dx, int dy) {
    const int n = f->listCount[list]++;
    SMaskPoint& e = f->list[list][n];
    e.dx = dx;
    e.dy = dy;
    for (int p = 0; p < kPhases; ++p) {
      if (p >= ring) {
        e.offset[p] = kNoOffset;
        continue;
      }
      int row = p + dy;
      if (row < 0) row += ring;
      if (row >= ring) row -= ring;
      e.offset[p] = (row - p) * int32_t(r->lineBytes) + dx * pixelBytes;
    }
    f->index[list][dy + kMaskCentre][dx + kMaskCentre] = int16_t(n);
  };
  for (int dy = -kMaskCentre; dy <= kMaskCentre; ++dy) {
    for (int dx = -kMaskCentre; dx <= kMaskCentre; ++dx) {
      if (!FilterGet(f, dx, dy)) continue;
      append(kAllPoints, dx, dy);
      const bool rightEdge = dx == kMaskCentre || !FilterGet(f, dx + 1, dy);
      append(rightEdge ? kRightEdge : kInnerPoints, dx, dy);
      if (dx == -kMaskCentre || !FilterGet(f, dx - 1, dy)) append(kLeftEdge, dx, dy);
    }
  }
  for (int l = 0; l < kListCount; ++l) {
    SMaskPoint& end = f->list[l][f->listCount[l]];
    end.dx = end.dy = 0;
    for (int32_t& o : end.offset) o = kNoOffset;
  }
}

void ClearHistogram(tagHISTOGRAM1* h) { std::memset(h->count, 0, sizeof h->count); }

void SearchMedianLevel(tagHISTOGRAM1* h) {
  const uint32_t half = (h->total + 1) / 2;
  uint32_t sum = 0;
  for (int g = 0; g < 256; g += 4) {
    const uint32_t group = h->count[g] + h->count[g + 1] + h->count[g + 2] + h->count[g + 3];
    if (sum + group < half) {
      sum += group;
      continue;
    }
    for (int l = g; l < g + 4; ++l) {
      sum += h->count[l];
      if (sum >= half) {
        h->median = uint8_t(l);
        return;
      }
    }
  }
}

void InitAbsDiff() {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) s_Difference[a][b] = uint32_t(std::abs(a - b));
}

uint32_t SetUpImage(const tagVEXAG_PARAM* param, const tagVEXAG_IMAGE_INFO& image, uint8_t** firstSlot) {
  if (RasterHeld()) return kErrState;
  s_Param = param;
  if (param->function == 1) {
    FilterSetCircleSeep(&s_SeepFilterInfo, param->meanRadius);
    FilterSetCircle(&s_MedianFilterInfo, param->medianRadius);
  } else {
    FilterClear(&s_SeepFilterInfo);
    FilterClear(&s_MedianFilterInfo);
  }
  FilterScope(&s_SeepFilterInfo);
  FilterScope(&s_MedianFilterInfo);
  for (int side = 0; side < 4; ++side)
    s_MaxFilterScope[side] = std::max(s_SeepFilterInfo.reach[side], s_MedianFilterInfo.reach[side]);

  SZoneInfo& z = s_ZoneInfo;
  const uint32_t left = s_MaxFilterScope[kLeft], right = s_MaxFilterScope[kRight];
  const uint32_t top = s_MaxFilterScope[kTop], bottom = s_MaxFilterScope[kBottom];
  z = {};
  z.width = image.width;
  z.lines = image.lines;
  z.xInnerStart = std::min(left, image.width);
  z.xInnerEnd = std::max(right < image.width ? image.width - right : 0, z.xInnerStart);
  z.yInnerStart = std::min(top, image.lines);
  z.yInnerEnd = std::max(bottom < image.lines ? image.lines - bottom : 0, z.yInnerStart);

  tagRASTER_INFO& r = s_RasterInfo;
  r = {};
  r.width = image.width;
  r.ringLines = top + bottom + 1;
  r.xResolution = image.xResolution;
  r.yResolution = image.yResolution;
  r.samplesPerPixel = image.samplesPerPixel;
  r.bitsPerSample = image.bitsPerSample;
  const uint64_t lineBytes = uint64_t(image.width) * image.samplesPerPixel * image.bitsPerSample / 8;
  const uint64_t size = lineBytes * r.ringLines;
  if (size > INT32_MAX) return kErrMemory;
  r.lineBytes = uint32_t(lineBytes);
  r.size = uint32_t(size);
  r.buffer = reinterpret_cast<uint8_t*>(kNewPtr(long(size)));
  if (!r.buffer) return kErrMemory;
  for (uint32_t i = 0; i < r.ringLines; ++i) r.slot[i] = r.buffer + i * r.lineBytes;
  FilterCalcOffset(&s_SeepFilterInfo, &r);
  FilterCalcOffset(&s_MedianFilterInfo, &r);
  if (!s_UsePlainKernels && param->function == 1)
    FastPrepare({param, &s_SeepFilterInfo, &s_MedianFilterInfo, &r, &z});
  *firstSlot = r.slot[0];
  return 0;
}

bool RasterHeld() { return s_RasterInfo.buffer != nullptr; }

void EndImage() {
  FastRelease();
  kDisposePtr(reinterpret_cast<char*>(s_RasterInfo.buffer));
  s_RasterInfo.buffer = nullptr;
  for (uint8_t*& slot : s_RasterInfo.slot) slot = nullptr;
  s_RasterInfo.inputSlot = s_RasterInfo.outputSlot = 0;
  s_ZoneInfo.linesRead = s_ZoneInfo.linesWritten = 0;
}

VexaGLineFunction ChooseLineFunction(uint32_t function, const tagVEXAG_IMAGE_INFO& image) {
  if (function == 0) return CopyLine;
  switch (image.samplesPerPixel * image.bitsPerSample) {
    case 8: return VexaGLine8;
    case 16: return VexaGLine16;
    case 24: return VexaGLine24;
    default: return VexaGLine48;
  }
}

uint32_t CopyLine(tagVEXAG_LINE_INFO* line) {
  SZoneInfo& z = s_ZoneInfo;
  if (z.linesWritten >= z.lines) return kErrAllOutput;
  std::memcpy(line->outputLine, line->inputLine, s_RasterInfo.lineBytes);
  line->outputReady = 1;
  ++z.linesRead;
  ++z.linesWritten;
  line->inputLine = z.linesRead < z.lines ? s_RasterInfo.slot[0] : nullptr;
  return 0;
}

uint32_t VexaGLine8(tagVEXAG_LINE_INFO* line) { return LineDriver<1, 1>(line); }
uint32_t VexaGLine16(tagVEXAG_LINE_INFO* line) { return LineDriver<1, 2>(line); }
uint32_t VexaGLine24(tagVEXAG_LINE_INFO* line) { return LineDriver<3, 1>(line); }
uint32_t VexaGLine48(tagVEXAG_LINE_INFO* line) { return LineDriver<3, 2>(line); }

}  // namespace vexag

void VexaGUsePlainKernels(bool plain) { vexag::s_UsePlainKernels = plain; }
