// The pixel work of the dust-removal filter.
//
// Entry points (for Prim2.cpp):
//   SetupPhoto, SetupText     an image's mask, offset lists, margins, level windows and kernel
//   PhotoLine8/16/24/48       the photo kernels: one line of specks replaced by the median
//                             (their fast form, chosen here, is in Prim2Fast.cpp)
//   TextLine8/16/24/48        the text kernels: specks on a flat background painted over
//   InitDiffernceTable        the table of absolute differences, once a process
//
// The neighbourhood is a square of side 2k + 1 (k the truncated radius), or for radii below 1
// the five-point cross. Its points are kept as byte offsets in five lists (all, inner, right
// edge, left edge, border), computed once an image from its row bytes, so the histogram of the
// neighbourhood slides along a line in constant work per column: add the right-edge points,
// judge the pixel, remove the left-edge points. Samples come from the call's work window
// only; replacements go to the output band (or the carried lines), so they never feed back
// into the decisions of the line. 16-bit samples are judged by their high byte and written
// back as level x 257. The photo kernel starts a run at a sharp jump from the left or upper
// neighbours and replaces up to k + 1 pixels by the median while one level window of the
// histogram (from the window tables) holds the dominant share of the neighbourhood and the
// pixel stands off the median. The text kernel looks for a pixel that is the extreme of its
// neighbourhood while the neighbourhood's border lies in a narrow band at the other extreme,
// and paints every deviating pixel of the neighbourhood with the median.
#include "Prim2Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "FilterSamples.h"
#include "Prim2Sort.h"

namespace prim2 {

namespace {

tagFILTER_INFO s_FilterInfo;
EPrim2Kernels s_Kernels = kPrim2BestKernels;
SLevelWindow s_GammaCurveR[kLevelWindows];
SLevelWindow s_GammaCurveG[kLevelWindows];
SLevelWindow s_GammaCurveB[kLevelWindows];
uint32_t s_nDifferenceTable[256][256];

using FilterSamples::Full;
using FilterSamples::Level;
using FilterSamples::Store16;

template <int S>
inline void PutLevel(uint8_t* p, uint8_t level) {
  if (S == 1)
    *p = level;
  else
    Store16(p, uint16_t(level * 257));
}

inline uint32_t Diff(uint8_t a, uint8_t b) { return s_nDifferenceTable[a][b]; }

// The mask's reach: 1 for the cross, the truncated radius for the square.
int MakeMask(double radius) {
  tagFILTER_INFO* f = &s_FilterInfo;
  if (radius < 1.0) {
    FilterMakeCircle(f, 1.0);
    return 1;
  }
  FilterMakeSquare(f, radius);
  return int(radius);
}

void MakeWindows(SLevelWindow* table, uint8_t width, double exponent) {
  int n = 0;
  for (int i = 0; i + width - 1 <= 255; ++i, ++n) {
    const int last = i + width - 1;
    table[n].first = i;
    table[n].last = last;
    table[n].low = int32_t(255.0 * std::pow(i / 255.0, 1.0 / exponent));
    table[n].high = int32_t(255.0 * std::pow(last / 255.0, 1.0 / exponent));
  }
  table[n] = {-1, -1, -1, -1};
}


template <int C, int S>
inline void AddPoints(tagLOCAL_HISTOGRAM* h, const uint8_t* px, const int32_t* list) {
  for (const int32_t* o = list; *o != kListEnd; ++o)
    for (int c = 0; c < C; ++c) ++h[c].count[Level<S>(px + *o + c * S)];
}
template <int C, int S>
inline void RemovePoints(tagLOCAL_HISTOGRAM* h, const uint8_t* px, const int32_t* list) {
  for (const int32_t* o = list; *o != kListEnd; ++o)
    for (int c = 0; c < C; ++c) --h[c].count[Level<S>(px + *o + c * S)];
}

// The histograms of the line's first pixel, inner points only: the right edge is added
// before each pixel is judged.
template <int C, int S>
void StartHistograms(tagLOCAL_HISTOGRAM* h, const uint8_t* first) {
  const tagFILTER_INFO& f = s_FilterInfo;
  for (int c = 0; c < C; ++c) {
    ResetLocalHistogram(&h[c]);
    h[c].total = f.count[kAllPoints];
    h[c].half = (h[c].total + 1) / 2;
  }
  AddPoints<C, S>(h, first, f.list[kInnerPoints]);
}

template <int C, int S>
uint32_t PhotoLine(const SPrim2Band& b, const tagLINE_INFO& line) {
  constexpr int kBytes = C * S;
  const tagPRIM2_PARAM& prm = *b.param;
  const tagFILTER_INFO& f = s_FilterInfo;
  if (line.firstX >= line.endX) return 0;
  const uint8_t* row = CalcAdrsAt(b.work, b.workBuffer, 0, int32_t(line.y));
  const SJumpReach reach = JumpReach<kBytes>(prm, b.work->rowBytes);
  const uint32_t need = uint32_t(f.count[kAllPoints]) * prm.dominancePercent / 100;
  const int runLength = int(prm.radius) + 1;
  const SLevelWindow* tables[3] = {s_GammaCurveR, s_GammaCurveG, s_GammaCurveB};
  if (C == 1) tables[0] = s_GammaCurveG;

  tagLOCAL_HISTOGRAM h[C];
  StartHistograms<C, S>(h, row + size_t(line.firstX) * kBytes);
  int run = 0;
  for (uint32_t x = line.firstX; x < line.endX; ++x) {
    const uint8_t* px = row + size_t(x) * kBytes;
    AddPoints<C, S>(h, px, f.list[kRightEdge]);
    uint8_t p[C];
    for (int c = 0; c < C; ++c) p[c] = Level<S>(px + c * S);
    if (run == 0 && JumpsAt<C, S>(px, p, reach, prm.jumpThreshold)) run = runLength;
    for (int c = 0; c < C && run > 0; ++c)
      if (!HasDominantWindow(h[c], tables[c], need)) run = 0;
    if (run > 0) {
      bool apart = false;
      for (int c = 0; c < C; ++c) {
        CalcMedianLevel(&h[c], p[c]);
        if (Diff(p[c], h[c].median) >= prm.differenceThreshold) apart = true;
      }
      if (!apart) {
        run = 0;
      } else {
        uint8_t* out = CalcAdrsAt(b.dest, b.destBuffer, int32_t(x), int32_t(line.y));
        for (int c = 0; c < C; ++c) PutLevel<S>(out + c * S, h[c].median);
        --run;
      }
    }
    RemovePoints<C, S>(h, px, f.list[kLeftEdge]);
  }
  return 0;
}

template <int C, int S>
uint32_t TextLine(const SPrim2Band& b, const tagLINE_INFO& line) {
  constexpr int kBytes = C * S;
  constexpr int G = C == 3 ? 1 : 0;  // the channel that decides
  const tagPRIM2_PARAM& prm = *b.param;
  const tagFILTER_INFO& f = s_FilterInfo;
  if (line.firstX >= line.endX) return 0;
  const uint8_t* row = CalcAdrsAt(b.work, b.workBuffer, 0, int32_t(line.y));
  const uint32_t n = f.count[kAllPoints];
  const int64_t keepTop = b.keep->yOrigin;

  tagLOCAL_HISTOGRAM h[C];
  StartHistograms<C, S>(h, row + size_t(line.firstX) * kBytes);
  uint32_t prev = Full<S>(row + size_t(line.firstX) * kBytes + G * S);
  for (uint32_t x = line.firstX; x < line.endX; ++x) {
    const uint8_t* px = row + size_t(x) * kBytes;
    AddPoints<C, S>(h, px, f.list[kRightEdge]);
    const uint32_t p = Full<S>(px + G * S);
    const uint8_t level = Level<S>(px + G * S);
    tagLOCAL_HISTOGRAM& hg = h[G];
    bool found = false;
    int lo = 0, hi = 0, tolLo = 0, tolHi = 0, width = 0;
    uint32_t need = 0;
    if (p <= prev && IsMinLevel(&hg, level)) {
      CalcMaxLevel(&hg);
      if (hg.maximum - hg.minimum >= prm.dark[kTextContrast]) {
        width = prm.dark[kTextWindow];
        hi = tolHi = hg.maximum;
        lo = std::max(hg.maximum - width, 0);
        tolLo = std::max(hg.maximum - prm.dark[kTextTolerance], 0);
        need = n * prm.dark[kTextPercent] / 100;
        found = true;
      }
    } else if (p >= prev && IsMaxLevel(&hg, level)) {
      CalcMinLevel(&hg);
      if (hg.maximum - hg.minimum >= prm.bright[kTextContrast]) {
        width = prm.bright[kTextWindow];
        lo = tolLo = hg.minimum;
        // The colour kernels' window holds one level more than the grey ones'.
        hi = std::min(hg.minimum + width - (C == 1 ? 1 : 0), 255);
        tolHi = std::min(hg.minimum + prm.bright[kTextTolerance], 255);
        need = n * prm.bright[kTextPercent] / 100;
        found = true;
      }
    }
    if (found) {
      uint32_t inWindow = 0;
      for (int l = lo; l <= hi; ++l) inWindow += hg.count[l];
      bool confirmed = inWindow >= need;
      int minR = 255, maxR = 0, minB = 255, maxB = 0;
      for (const int32_t* o = f.list[kBorder]; confirmed && *o != kListEnd; ++o) {
        const int g = Level<S>(px + *o + G * S);
        if (g < lo || g > hi) confirmed = false;
        if (C == 3) {
          const int r = Level<S>(px + *o), bl = Level<S>(px + *o + 2 * S);
          minR = std::min(minR, r);
          maxR = std::max(maxR, r);
          minB = std::min(minB, bl);
          maxB = std::max(maxB, bl);
        }
      }
      if (confirmed && C == 3 && (maxR - minR + 1 > width || maxB - minB + 1 > width)) confirmed = false;
      if (confirmed) {
        for (int c = 0; c < C; ++c) CalcMedianLevel(&h[c], Level<S>(px + c * S));
        for (uint32_t i = 0; i < n; ++i) {
          const int32_t tx = int32_t(x) + f.dx[i], ty = int32_t(line.y) + f.dy[i];
          uint8_t* t = ty < keepTop ? CalcAdrsAt(b.dest, b.destBuffer, tx, ty) : CalcAdrsAt(b.keep, b.keepBuffer, tx, ty);
          const int g = Level<S>(t + G * S);
          if (g >= tolLo && g <= tolHi) continue;
          for (int c = 0; c < C; ++c) PutLevel<S>(t + c * S, h[c].median);
        }
      }
    }
    prev = p;
    RemovePoints<C, S>(h, px, f.list[kLeftEdge]);
  }
  return 0;
}

void Setup(const tagPRIM2_IMAGE_INFO& source, double radius, int* reach) {
  *reach = MakeMask(radius);
  FilterSetAttribute(&s_FilterInfo);
  FilterCalcOffset(&s_FilterInfo, &source);
}

}  // namespace

// Whether one window of the table, sliding up the histogram, holds at least need points: the
// largest count of any window reaches need exactly when one window's does.
bool HasDominantWindow(const tagLOCAL_HISTOGRAM& h, const SLevelWindow* table, uint32_t need) {
  int bottom = 0, top = 0;
  uint32_t sum = h.count[0];
  if (sum >= need) return true;
  for (const SLevelWindow* e = table; e->first != -1; ++e) {
    while (top < e->high) sum += h.count[++top];
    while (bottom < e->low) sum -= h.count[bottom++];
    if (sum >= need) return true;
  }
  return false;
}

const tagFILTER_INFO& ImageFilter() { return s_FilterInfo; }

const SLevelWindow* LevelWindows(int channel) {
  return channel == 0 ? s_GammaCurveR : channel == 1 ? s_GammaCurveG : s_GammaCurveB;
}

void UseKernels(EPrim2Kernels kernels) { s_Kernels = kernels; }

void FilterMakeCircle(tagFILTER_INFO* f, double radius) {
  for (int dy = -kMaskCentre; dy <= kMaskCentre; ++dy)
    for (int dx = -kMaskCentre; dx <= kMaskCentre; ++dx)
      f->mask[dy + kMaskCentre][dx + kMaskCentre] = radius * radius >= double(dx * dx + dy * dy) ? kInside : 0;
}

void FilterMakeSquare(tagFILTER_INFO* f, double radius) {
  const int k = int(radius);
  for (int dy = -kMaskCentre; dy <= kMaskCentre; ++dy)
    for (int dx = -kMaskCentre; dx <= kMaskCentre; ++dx)
      f->mask[dy + kMaskCentre][dx + kMaskCentre] = (std::abs(dx) <= k && std::abs(dy) <= k) ? kInside : 0;
}

void FilterSetAttribute(tagFILTER_INFO* f) {
  auto outside = [f](int dx, int dy) { return (f->mask[dy + kMaskCentre][dx + kMaskCentre] & kInside) == 0; };
  for (int dy = -kMaskReach; dy <= kMaskReach; ++dy) {
    for (int dx = -kMaskReach; dx <= kMaskReach; ++dx) {
      uint8_t& v = f->mask[dy + kMaskCentre][dx + kMaskCentre];
      if (!(v & kInside)) continue;
      v = kInside;
      if (outside(dx + 1, dy)) v |= kRightOut;
      if (outside(dx - 1, dy)) v |= kLeftOut;
      if (outside(dx, dy - 1)) v |= kAboveOut;
      if (outside(dx, dy + 1)) v |= kBelowOut;
    }
  }
}

void FilterCalcOffset(tagFILTER_INFO* f, const tagPRIM2_IMAGE_INFO* image) {
  std::memset(f->count, 0, sizeof f->count);
  const int32_t bytes = image->bitsPerPixel / 8;
  const int32_t rowBytes = int32_t(image->rowBytes);
  auto append = [f](int list, int32_t offset) { f->list[list][f->count[list]++] = offset; };
  for (int dy = -kMaskReach; dy <= kMaskReach; ++dy) {
    for (int dx = -kMaskReach; dx <= kMaskReach; ++dx) {
      const uint8_t v = f->mask[dy + kMaskCentre][dx + kMaskCentre];
      if (!(v & kInside)) continue;
      const int32_t offset = dy * rowBytes + dx * bytes;
      f->dx[f->count[kAllPoints]] = dx;
      f->dy[f->count[kAllPoints]] = dy;
      append(kAllPoints, offset);
      append((v & kRightOut) ? kRightEdge : kInnerPoints, offset);
      if (v & kLeftOut) append(kLeftEdge, offset);
      if (v & (kRightOut | kLeftOut | kAboveOut | kBelowOut)) append(kBorder, offset);
    }
  }
  for (int l = 0; l < kListCount; ++l) f->list[l][f->count[l]] = kListEnd;
}

void ResetLocalHistogram(tagLOCAL_HISTOGRAM* h) { std::memset(h->count, 0, sizeof h->count); }

void CalcMedianLevel(tagLOCAL_HISTOGRAM* h, uint8_t pixel) {
  uint32_t sum = 0;
  if (pixel >= 128) {
    for (int l = 255; l >= 0; --l) {
      sum += h->count[l];
      if (sum >= h->half) {
        h->median = uint8_t(l);
        return;
      }
    }
    return;
  }
  for (int l = 0; l <= 255; ++l) {
    sum += h->count[l];
    if (sum >= h->half) {
      h->median = uint8_t(l);
      return;
    }
  }
}

bool IsMinLevel(tagLOCAL_HISTOGRAM* h, uint8_t level) {
  for (int l = int(level) - 1; l >= 0; --l)
    if (h->count[l]) return false;
  h->minimum = level;
  return true;
}

bool IsMaxLevel(tagLOCAL_HISTOGRAM* h, uint8_t level) {
  for (int l = int(level) + 1; l <= 255; ++l)
    if (h->count[l]) return false;
  h->maximum = level;
  return true;
}

void CalcMaxLevel(tagLOCAL_HISTOGRAM* h) {
  uint32_t sum = 0;
  for (int l = h->minimum; l <= 255; ++l) {
    sum += h->count[l];
    if (sum == h->total) {
      h->maximum = uint8_t(l);
      return;
    }
  }
}

void CalcMinLevel(tagLOCAL_HISTOGRAM* h) {
  uint32_t sum = 0;
  for (int l = h->maximum; l >= 0; --l) {
    sum += h->count[l];
    if (sum == h->total) {
      h->minimum = uint8_t(l);
      return;
    }
  }
}

void InitDiffernceTable() {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) s_nDifferenceTable[a][b] = uint32_t(std::abs(a - b));
}

uint8_t* CalcAdrsAt(const tagPRIM2_IMAGE_INFO* image, const void* buffer, int32_t x, int32_t y) {
  const int64_t offset = (int64_t(y) - int64_t(image->yOrigin)) * int64_t(image->rowBytes) +
                         (int64_t(x) - int64_t(image->xOrigin)) * (image->bitsPerPixel / 8);
  return const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)) + offset;
}

void SetupPhoto(const tagPRIM2_PARAM& param, const tagPRIM2_IMAGE_INFO& source, SPrim2Setup* setup) {
  int reach = 0;
  Setup(source, param.radius, &reach);
  const uint16_t wide = uint16_t(std::max(reach, int(param.farDistance)));
  setup->margin[kMarginTop] = wide;
  setup->margin[kMarginBottom] = uint16_t(reach);
  setup->margin[kMarginLeft] = wide;
  setup->margin[kMarginRight] = uint16_t(reach);
  MakeWindows(s_GammaCurveR, param.redWindow, param.windowExponent);
  MakeWindows(s_GammaCurveG, param.greenWindow, param.windowExponent);
  MakeWindows(s_GammaCurveB, param.blueWindow, param.windowExponent);
  setup->prepare = nullptr;
  if ((s_Kernels == kPrim2BaselineKernels || s_Kernels == kPrim2BestKernels) && SortServes()) {
    SortSetup(param, source, reach, s_Kernels == kPrim2BaselineKernels);
    setup->kernel = PhotoLineSort;
    setup->prepare = SortBand;
    return;
  }
  const bool plain = s_Kernels == kPrim2PlainKernels;
  switch (source.bitsPerPixel) {
    case 8: setup->kernel = plain ? PhotoLine8 : PhotoLineFast8; break;
    case 16: setup->kernel = plain ? PhotoLine16 : PhotoLineFast16; break;
    case 24: setup->kernel = plain ? PhotoLine24 : PhotoLineFast24; break;
    default: setup->kernel = plain ? PhotoLine48 : PhotoLineFast48; break;
  }
}

void SetupText(const tagPRIM2_PARAM& param, const tagPRIM2_IMAGE_INFO& source, SPrim2Setup* setup) {
  int reach = 0;
  Setup(source, param.textRadius, &reach);
  for (uint16_t& m : setup->margin) m = uint16_t(reach);
  setup->prepare = nullptr;
  switch (source.bitsPerPixel) {
    case 8: setup->kernel = TextLine8; break;
    case 16: setup->kernel = TextLine16; break;
    case 24: setup->kernel = TextLine24; break;
    default: setup->kernel = TextLine48; break;
  }
}

uint32_t PhotoLine8(const SPrim2Band& b, const tagLINE_INFO& l) { return PhotoLine<1, 1>(b, l); }
uint32_t PhotoLine16(const SPrim2Band& b, const tagLINE_INFO& l) { return PhotoLine<1, 2>(b, l); }
uint32_t PhotoLine24(const SPrim2Band& b, const tagLINE_INFO& l) { return PhotoLine<3, 1>(b, l); }
uint32_t PhotoLine48(const SPrim2Band& b, const tagLINE_INFO& l) { return PhotoLine<3, 2>(b, l); }
uint32_t TextLine8(const SPrim2Band& b, const tagLINE_INFO& l) { return TextLine<1, 1>(b, l); }
uint32_t TextLine16(const SPrim2Band& b, const tagLINE_INFO& l) { return TextLine<1, 2>(b, l); }
uint32_t TextLine24(const SPrim2Band& b, const tagLINE_INFO& l) { return TextLine<3, 1>(b, l); }
uint32_t TextLine48(const SPrim2Band& b, const tagLINE_INFO& l) { return TextLine<3, 2>(b, l); }

}  // namespace prim2
