// The descreen filter.
//
// Entry points:
//   MoireCalcDestImage     the destination of a whole band, and its size
//   MoireExecute           one band: smooth, reduce, carry what the next band needs
//   MoireCancel            end an image early
//   MoireGetTable, MoireSetTable, MoireGetFilterPattern, MoireSetFilterPattern
//
// The scan is taken at a higher resolution than asked. Every output pixel is the weighted
// mean of a fixed low-pass pattern of up to 13 x 13 source pixels around the reduce block it
// stands for, so smoothing and reduction are one pass. The pattern comes from a built-in table
// by model, scanning resolution and reduce factors (MoireTables.cpp), chosen on the first band
// of an image. Bands arrive top to bottom. A source line is output once the lines its pattern
// reaches below have arrived; the lines that later output still needs (the reach up and down
// and at most one reduce block more) are carried to the next band in a buffer of the module,
// so a band's window is the carried lines followed by the band, and the output is the same
// whatever the band heights. Where every tap of a pixel exists (the centre zone) the row
// kernels sum columns of taps over whole runs of a line without bounds tests; at the image's
// edges the border kernel drops the missing taps and divides by the weights left. One image at
// a time: the state is in file statics.
#include "Moire.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "FilterSamples.h"
#include "FilterTeam.h"
#include "MoireTables.h"
#include "kNewPtr.h"

namespace {

using namespace Moire;

// A band with its place in the source image (lines counted from the top of the first band).
struct tagMOIRE_IMAGE_INFO_EX {
  tagMOIRE_IMAGE_INFO info;
  int32_t xOrigin;
  int32_t yOrigin;
};

constexpr int kListSize = kPatternSize + 1;  // every tap and the end entry
// Offsets are pointer-wide: the two buffers of a window may lie anywhere.
constexpr intptr_t kEndOffset = intptr_t(0x80000000u);

struct tagFILTER_TAP {
  int32_t dx, dy;
  uint32_t weight;
  intptr_t offset;  // bytes from the run's first pixel on the current line to this tap
};

struct tagFILTER_LIST {
  tagFILTER_TAP entry[kListSize];
  uint32_t count;
};

struct tagFILTER_INFO {
  uint32_t weight[kPatternSide][kPatternSide];  // row dy + 6, column dx + 6
  uint32_t total;
  uint32_t up, down, left, right;
  tagFILTER_LIST all;        // every tap, in row order
  tagFILTER_LIST inner;      // taps whose right neighbour is a tap
  tagFILTER_LIST rightEdge;  // taps in the last column or with no tap to their right
  tagFILTER_LIST leftEdge;   // taps in the first column or with no tap to their left
};

// The row kernels work in chunks of output pixels small enough for their sums to stay in the
// first-level cache.
constexpr int kChunk = 64;
constexpr int kChunkSamples = (kChunk * 4 + kPatternSide) * 3;

// The row kernels' sums of a chunk; each part of a band has its own, so parts may run at once.
// 8-bit samples whose whole sum stays below 2^16 (every built-in pattern but 11) are summed in
// 16-bit lanes, twice as many to a vector.
struct tagROW_SUMS {
  uint32_t classes[kPatternSide][kChunkSamples];
  uint32_t columns[kPatternSide][kChunkSamples];
  uint32_t row[kChunkSamples];
  uint16_t narrowClasses[kPatternSide][kChunkSamples];
  uint16_t narrowColumns[kPatternSide][kChunkSamples];
  uint16_t narrowRow[kChunkSamples];
};

// What a kernel reads and writes, and the row kernels' sums.
struct tagIMAGE_INFO_BUFF {
  const tagMOIRE_IMAGE_INFO_EX* keep;
  const uint8_t* keepBuffer;
  const tagMOIRE_IMAGE_INFO_EX* band;
  const uint8_t* bandBuffer;
  const tagMOIRE_IMAGE_INFO_EX* dst;  // origins in destination coordinates
  uint8_t* dstBuffer;
  tagROW_SUMS* sums;
};

// One run of output pixels of one source line: x from first x below end x, by reduce x.
struct tagEXECUTE_INFO {
  int32_t y;
  int32_t firstX;
  int32_t endX;
  uint32_t reduceX;
  uint32_t reduceY;
};

// The row kernels' plan. The pattern's rows fall into classes of equal rows (the patterns are
// symmetric, so mostly a line and its mirror), each class's lines summed once per run without
// weights; the pattern's columns are grouped by equal weights (about half of them), each formed
// from the class sums with its weights; the columns are then added along the line.
struct tagROW_CLASS {
  uint32_t lines;
  int32_t dy[kPatternSide];
};

struct tagCOLUMN_SUM {
  uint32_t terms;
  uint32_t cls[kPatternSide];  // classes with a weight in this column
  uint32_t weight[kPatternSide];
};

struct tagCOLUMN_PLAN {
  uint32_t classes;
  tagROW_CLASS cls[kPatternSide];
  uint32_t sums;
  tagCOLUMN_SUM sum[kPatternSide];
  uint32_t columns;
  int32_t dx[kPatternSide];
  uint32_t sumOf[kPatternSide];
};

typedef void (*KernelProc)(const tagIMAGE_INFO_BUFF*, const tagFILTER_INFO*, const tagEXECUTE_INFO*);

tagMOIRE_IMAGE_INFO_EX s_KeepImageInfoEx;  // the carried lines
uint8_t* s_pvKeepImageBuffer;
tagMOIRE_IMAGE_INFO_EX OldExecImageInfoEx;  // y origin and lines: the source lines last output
tagFILTER_INFO FilterInfo;
tagCOLUMN_PLAN s_ColumnPlan;
KernelProc pfnDescreenBorder;
KernelProc pfnDescreenCenter;
bool s_CenterNeedsOffsets;
bool s_UsePlainKernels;
// Between a first band and the last band or a cancel; later bands must match the first.
bool s_ImageUnderWay;
tagMOIRE_IMAGE_INFO s_FirstBand;
uint16_t s_ReduceX, s_ReduceY;

uint32_t BytesPerPixel(const tagMOIRE_IMAGE_INFO& i) { return uint32_t(i.samplesPerPixel) * i.bitsPerSample / 8; }

using FilterSamples::Get;

template <typename T>
inline void Put(uint8_t* p, uint32_t v) {
  const T t = T(v);
  std::memcpy(p, &t, sizeof t);
}

inline const uint8_t* AddOffset(const uint8_t* p, intptr_t offset) {
  return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(offset));
}

int CheckDevice(const char* modelCode) {
  if (!modelCode) return -1;
  for (int i = 0; s_DevName[i].code; ++i)
    if (std::strcmp(s_DevName[i].code, modelCode) == 0) return i;
  return -1;
}

int CheckResolution(uint32_t dpi) {
  for (int i = 0; s_dwResolutionList[i]; ++i)
    if (s_dwResolutionList[i] == dpi) return i;
  return -1;
}

tagMOIRE_TABLE* FindRow(uint32_t xRes, uint32_t yRes, uint16_t reduceX, uint16_t reduceY, int device) {
  for (tagMOIRE_TABLE* row = s_DevName[device].rows; row->scanX; ++row)
    if (row->scanX == xRes && row->scanY == yRes && row->reduceX == reduceX && row->reduceY == reduceY) return row;
  return nullptr;
}

int CalcScale(int index) {
  if (index < 0 || index >= kPatternCount) return -1;
  int total = 0;
  for (int i = 0; i < kPatternSize; ++i) total += s_bFilterPattern[index * kPatternSize + i];
  return total;
}

int SetFilterPattern(tagFILTER_INFO* filter, int index) {
  if (index < 0 || index >= kPatternCount) return -1;
  const uint8_t* p = s_bFilterPattern + index * kPatternSize;
  for (int r = 0; r < kPatternSide; ++r)
    for (int c = 0; c < kPatternSide; ++c) filter->weight[r][c] = p[r * kPatternSide + c];
  return 0;
}

void AddTap(tagFILTER_LIST* list, int r, int c, uint32_t weight) {
  list->entry[list->count++] = {c - 6, r - 6, weight, 0};
}

void EndList(tagFILTER_LIST* list) { list->entry[list->count] = {0, 0, 0, kEndOffset}; }

int SetFilterInfo(tagFILTER_INFO* f) {
  f->total = 0;
  f->up = f->down = f->left = f->right = 0;
  f->all.count = f->inner.count = f->rightEdge.count = f->leftEdge.count = 0;
  for (int r = 0; r < kPatternSide; ++r) {
    for (int c = 0; c < kPatternSide; ++c) {
      const uint32_t w = f->weight[r][c];
      if (!w) continue;
      f->total += w;
      f->up = std::max<uint32_t>(f->up, std::max(6 - r, 0));
      f->down = std::max<uint32_t>(f->down, std::max(r - 6, 0));
      f->left = std::max<uint32_t>(f->left, std::max(6 - c, 0));
      f->right = std::max<uint32_t>(f->right, std::max(c - 6, 0));
      AddTap(&f->all, r, c, w);
      const bool tapRight = c + 1 < kPatternSide && f->weight[r][c + 1];
      const bool tapLeft = c > 0 && f->weight[r][c - 1];
      AddTap(tapRight ? &f->inner : &f->rightEdge, r, c, w);
      if (!tapLeft) AddTap(&f->leftEdge, r, c, w);
    }
  }
  EndList(&f->all);
  EndList(&f->inner);
  EndList(&f->rightEdge);
  EndList(&f->leftEdge);
  return 0;
}

void SetColumnPlan(const tagFILTER_INFO& f, tagCOLUMN_PLAN* plan) {
  *plan = tagCOLUMN_PLAN{};
  for (int r = 0; r < kPatternSide; ++r) {
    if (std::all_of(f.weight[r], f.weight[r] + kPatternSide, [](uint32_t w) { return w == 0; })) continue;
    uint32_t k = 0;
    while (k < plan->classes && !std::equal(f.weight[r], f.weight[r] + kPatternSide, f.weight[plan->cls[k].dy[0] + 6]))
      ++k;
    if (k == plan->classes) ++plan->classes;
    plan->cls[k].dy[plan->cls[k].lines++] = r - 6;
  }
  for (int c = 0; c < kPatternSide; ++c) {
    tagCOLUMN_SUM column{};
    for (uint32_t k = 0; k < plan->classes; ++k) {
      const uint32_t w = f.weight[plan->cls[k].dy[0] + 6][c];
      if (!w) continue;
      column.cls[column.terms] = k;
      column.weight[column.terms++] = w;
    }
    if (!column.terms) continue;
    uint32_t k = 0;
    while (k < plan->sums &&
           !(plan->sum[k].terms == column.terms &&
             std::equal(column.cls, column.cls + column.terms, plan->sum[k].cls) &&
             std::equal(column.weight, column.weight + column.terms, plan->sum[k].weight)))
      ++k;
    if (k == plan->sums) plan->sum[plan->sums++] = column;
    plan->dx[plan->columns] = c - 6;
    plan->sumOf[plan->columns++] = k;
  }
}

const uint8_t* CalcAdrsAt(int32_t x, int32_t y, const tagMOIRE_IMAGE_INFO_EX* r, const uint8_t* buffer) {
  if (!buffer) return nullptr;
  if (x < r->xOrigin || int64_t(x) >= int64_t(r->xOrigin) + r->info.width) return nullptr;
  if (y < r->yOrigin || int64_t(y) >= int64_t(r->yOrigin) + r->info.lines) return nullptr;
  return buffer + size_t(y - r->yOrigin) * r->info.rowBytes + size_t(x - r->xOrigin) * BytesPerPixel(r->info);
}

const uint8_t* CalcAdrsAt2(int32_t x, int32_t y, const tagIMAGE_INFO_BUFF* b) {
  if (const uint8_t* p = CalcAdrsAt(x, y, b->band, b->bandBuffer)) return p;
  return CalcAdrsAt(x, y, b->keep, b->keepBuffer);
}

bool OffsetList(const tagIMAGE_INFO_BUFF* b, tagFILTER_LIST* list, int32_t x, int32_t y, const uint8_t* base) {
  for (uint32_t i = 0; i < list->count; ++i) {
    tagFILTER_TAP& t = list->entry[i];
    const uint8_t* p = CalcAdrsAt2(x + t.dx, y + t.dy, b);
    if (!p) return false;
    t.offset = intptr_t(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(base));
  }
  list->entry[list->count].offset = kEndOffset;
  return true;
}

// False when a tap is missing, which the zones rule out.
bool CalcFilterOffset(const tagIMAGE_INFO_BUFF* b, tagFILTER_INFO* f, const tagEXECUTE_INFO* work) {
  const uint8_t* base = CalcAdrsAt2(work->firstX, work->y, b);
  return base && OffsetList(b, &f->all, work->firstX, work->y, base) &&
         OffsetList(b, &f->inner, work->firstX, work->y, base) &&
         OffsetList(b, &f->rightEdge, work->firstX, work->y, base) &&
         OffsetList(b, &f->leftEdge, work->firstX, work->y, base);
}

uint8_t* DstPixel(const tagIMAGE_INFO_BUFF* b, const tagEXECUTE_INFO* e) {
  const tagMOIRE_IMAGE_INFO_EX& d = *b->dst;
  return b->dstBuffer + size_t(e->y / int32_t(e->reduceY) - d.yOrigin) * d.info.rowBytes +
         size_t(e->firstX / int32_t(e->reduceX)) * BytesPerPixel(d.info);
}

// The weighted mean of each output pixel of the run over the taps tapAt(i, x) finds (null: the
// tap is missing and dropped with its weight).
template <typename T, int C, typename TapAt>
void DescreenTaps(const tagIMAGE_INFO_BUFF* b, const tagFILTER_INFO* f, const tagEXECUTE_INFO* e, TapAt tapAt) {
  uint8_t* out = DstPixel(b, e);
  for (int32_t x = e->firstX; x < e->endX; x += int32_t(e->reduceX), out += C * sizeof(T)) {
    uint32_t sum[C] = {};
    uint32_t present = 0;
    for (uint32_t i = 0; i < f->all.count; ++i) {
      const uint8_t* p = tapAt(i, x);
      if (!p) continue;
      const uint32_t weight = f->all.entry[i].weight;
      for (int c = 0; c < C; ++c) sum[c] += Get<T>(p + c * sizeof(T)) * weight;
      present += weight;
    }
    for (int c = 0; c < C; ++c) Put<T>(out + c * sizeof(T), present ? sum[c] / present : 0);
  }
}

// Every tap looked up where it lies.
template <typename T, int C>
void DescreenBorder(const tagIMAGE_INFO_BUFF* b, const tagFILTER_INFO* f, const tagEXECUTE_INFO* e) {
  DescreenTaps<T, C>(b, f, e, [&](uint32_t i, int32_t x) {
    const tagFILTER_TAP& t = f->all.entry[i];
    return CalcAdrsAt2(x + t.dx, e->y + t.dy, b);
  });
}

// The border kernel's work with each tap's line looked up once for the run: a tap is missing
// when its line is, or its column lies outside the row. The same sums and divisions.
template <typename T, int C>
void DescreenBorderRows(const tagIMAGE_INFO_BUFF* b, const tagFILTER_INFO* f, const tagEXECUTE_INFO* e) {
  const uint8_t* line[kListSize];
  for (uint32_t i = 0; i < f->all.count; ++i) line[i] = CalcAdrsAt2(0, e->y + f->all.entry[i].dy, b);
  const int32_t width = int32_t(b->band->info.width);
  DescreenTaps<T, C>(b, f, e, [&](uint32_t i, int32_t x) -> const uint8_t* {
    const int32_t at = x + f->all.entry[i].dx;
    if (!line[i] || at < 0 || at >= width) return nullptr;
    return line[i] + size_t(at) * C * sizeof(T);
  });
}

// The weighted sum over the tap list at the line's byte offsets.
template <typename T, int C>
void DescreenCenter(const tagIMAGE_INFO_BUFF* b, const tagFILTER_INFO* f, const tagEXECUTE_INFO* e) {
  const uint8_t* base = CalcAdrsAt2(e->firstX, e->y, b);
  uint8_t* out = DstPixel(b, e);
  const size_t step = size_t(e->reduceX) * C * sizeof(T);
  for (int32_t x = e->firstX; x < e->endX; x += int32_t(e->reduceX), base += step, out += C * sizeof(T)) {
    uint32_t sum[C] = {};
    for (uint32_t i = 0; i < f->all.count; ++i) {
      const tagFILTER_TAP& t = f->all.entry[i];
      const uint8_t* p = AddOffset(base, t.offset);
      for (int c = 0; c < C; ++c) sum[c] += Get<T>(p + c * sizeof(T)) * t.weight;
    }
    for (int c = 0; c < C; ++c) Put<T>(out + c * sizeof(T), sum[c] / f->total);
  }
}

// An unweighted pattern as a running sum: the right-edge taps come in, the left-edge taps go
// out. The output steps one pixel per source pixel, so only for reduce 1 x 1.
template <typename T, int C>
void DescreenDifference(const tagIMAGE_INFO_BUFF* b, const tagFILTER_INFO* f, const tagEXECUTE_INFO* e) {
  const uint8_t* base = CalcAdrsAt2(e->firstX, e->y, b);
  uint8_t* out = DstPixel(b, e);
  uint32_t s[C] = {};
  for (uint32_t i = 0; i < f->inner.count; ++i)
    for (int c = 0; c < C; ++c) s[c] += Get<T>(AddOffset(base, f->inner.entry[i].offset) + c * sizeof(T));
  for (int32_t x = e->firstX; x < e->endX; ++x, base += C * sizeof(T), out += C * sizeof(T)) {
    for (uint32_t i = 0; i < f->rightEdge.count; ++i)
      for (int c = 0; c < C; ++c) s[c] += Get<T>(AddOffset(base, f->rightEdge.entry[i].offset) + c * sizeof(T));
    for (int c = 0; c < C; ++c) Put<T>(out + c * sizeof(T), s[c] / f->all.count);
    for (uint32_t i = 0; i < f->leftEdge.count; ++i)
      for (int c = 0; c < C; ++c) s[c] -= Get<T>(AddOffset(base, f->leftEdge.entry[i].offset) + c * sizeof(T));
  }
}


// Samples are read and written through memcpy: 16-bit rows may start at odd addresses.
template <typename T>
inline T Load(const T* p, int32_t j) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(p) + size_t(j) * sizeof(T), sizeof v);
  return v;
}

// v = (or +=) the sum of up to four rows' samples, weighted when asked: four rows a pass, so
// the sums are read and written once per four taps.
template <typename A, typename T, int kRows, bool kAdd, bool kWeighted>
inline void SumRows(A* __restrict v, const T* const* r, const uint32_t* w, int32_t samples) {
  const T* r0 = r[0];
  const T* r1 = r[kRows > 1 ? 1 : 0];
  const T* r2 = r[kRows > 2 ? 2 : 0];
  const T* r3 = r[kRows > 3 ? 3 : 0];
  const A w0 = A(kWeighted ? w[0] : 1), w1 = A(kWeighted && kRows > 1 ? w[1] : 1),
          w2 = A(kWeighted && kRows > 2 ? w[2] : 1), w3 = A(kWeighted && kRows > 3 ? w[3] : 1);
  for (int32_t j = 0; j < samples; ++j) {
    A s = A(A(Load(r0, j)) * w0);
    if (kRows > 1) s = A(s + A(Load(r1, j)) * w1);
    if (kRows > 2) s = A(s + A(Load(r2, j)) * w2);
    if (kRows > 3) s = A(s + A(Load(r3, j)) * w3);
    v[j] = kAdd ? A(v[j] + s) : s;
  }
}

template <typename A, typename T, bool kWeighted>
inline void SumAll(A* __restrict v, const T* const* r, const uint32_t* w, uint32_t count, int32_t samples) {
  for (uint32_t t = 0; t < count; t += 4) {
    const uint32_t n = std::min<uint32_t>(4, count - t);
    if (t == 0) {
      if (n == 1) SumRows<A, T, 1, false, kWeighted>(v, r, w, samples);
      if (n == 2) SumRows<A, T, 2, false, kWeighted>(v, r, w, samples);
      if (n == 3) SumRows<A, T, 3, false, kWeighted>(v, r, w, samples);
      if (n == 4) SumRows<A, T, 4, false, kWeighted>(v, r, w, samples);
    } else {
      // The unweighted sums have no weight list to step through.
      const uint32_t* wt = kWeighted ? w + t : nullptr;
      if (n == 1) SumRows<A, T, 1, true, kWeighted>(v, r + t, wt, samples);
      if (n == 2) SumRows<A, T, 2, true, kWeighted>(v, r + t, wt, samples);
      if (n == 3) SumRows<A, T, 3, true, kWeighted>(v, r + t, wt, samples);
      if (n == 4) SumRows<A, T, 4, true, kWeighted>(v, r + t, wt, samples);
    }
  }
}

// v = the sum of n lines' samples from sample start on.
template <typename A, typename T>
inline void SumLinesOf(A* __restrict v, const uint8_t* const* rows, uint32_t n, size_t start, int32_t samples) {
  const T* r[kPatternSide];
  for (uint32_t t = 0; t < n; ++t) r[t] = reinterpret_cast<const T*>(rows[t] + start * sizeof(T));
  SumAll<A, T, false>(v, r, nullptr, n, samples);
}

// Sums below 2^29 (2^16 narrow): the quotient in double (float) precision plus half a step of
// 1 / total truncates to the exact integer quotient.
template <typename T, typename A, typename F>
inline void DivideOf(T* __restrict out, const A* __restrict acc, int32_t n, F inverse, F half) {
  for (int32_t j = 0; j < n; ++j) {
    const T q = T(int32_t(F(int32_t(acc[j])) * inverse + half));
    std::memcpy(reinterpret_cast<uint8_t*>(out) + size_t(j) * sizeof(T), &q, sizeof q);
  }
}

KORA_VECTOR_CLONES void SumLines8(uint32_t* __restrict v, const uint8_t* const* rows, uint32_t n, size_t start,
                                  int32_t samples) {
  SumLinesOf<uint32_t, uint8_t>(v, rows, n, start, samples);
}
KORA_VECTOR_CLONES void SumLines16(uint32_t* __restrict v, const uint8_t* const* rows, uint32_t n, size_t start,
                                   int32_t samples) {
  SumLinesOf<uint32_t, uint16_t>(v, rows, n, start, samples);
}
KORA_VECTOR_CLONES void SumLines8Narrow(uint16_t* __restrict v, const uint8_t* const* rows, uint32_t n, size_t start,
                                        int32_t samples) {
  SumLinesOf<uint16_t, uint8_t>(v, rows, n, start, samples);
}
KORA_VECTOR_CLONES void Weigh(uint32_t* __restrict v, const uint32_t* const* classes, const uint32_t* weights,
                              uint32_t terms, int32_t samples) {
  SumAll<uint32_t, uint32_t, true>(v, classes, weights, terms, samples);
}
KORA_VECTOR_CLONES void WeighNarrow(uint16_t* __restrict v, const uint16_t* const* classes, const uint32_t* weights,
                                    uint32_t terms, int32_t samples) {
  SumAll<uint16_t, uint16_t, true>(v, classes, weights, terms, samples);
}
KORA_VECTOR_CLONES void AddColumns(uint32_t* __restrict acc, const uint32_t* const* columns, uint32_t count,
                                   int32_t span) {
  SumAll<uint32_t, uint32_t, false>(acc, columns, nullptr, count, span);
}
KORA_VECTOR_CLONES void AddColumnsNarrow(uint16_t* __restrict acc, const uint16_t* const* columns, uint32_t count,
                                         int32_t span) {
  SumAll<uint16_t, uint16_t, false>(acc, columns, nullptr, count, span);
}
KORA_VECTOR_CLONES void Divide8(uint8_t* __restrict out, const uint32_t* __restrict acc, int32_t n, double inverse,
                                double half) {
  DivideOf(out, acc, n, inverse, half);
}
KORA_VECTOR_CLONES void Divide16(uint16_t* __restrict out, const uint32_t* __restrict acc, int32_t n,
                                 double inverse, double half) {
  DivideOf(out, acc, n, inverse, half);
}
KORA_VECTOR_CLONES void Divide8Narrow(uint8_t* __restrict out, const uint16_t* __restrict acc, int32_t n,
                                      float inverse, float half) {
  DivideOf(out, acc, n, inverse, half);
}

void SumLines(uint32_t* v, const uint8_t* const* rows, uint32_t n, size_t start, int32_t samples, size_t sampleBytes) {
  (sampleBytes == 1 ? SumLines8 : SumLines16)(v, rows, n, start, samples);
}
void SumLines(uint16_t* v, const uint8_t* const* rows, uint32_t n, size_t start, int32_t samples, size_t) {
  SumLines8Narrow(v, rows, n, start, samples);
}
void Weigh(uint16_t* v, const uint16_t* const* classes, const uint32_t* w, uint32_t terms, int32_t samples) {
  WeighNarrow(v, classes, w, terms, samples);
}
void Add(uint32_t* acc, const uint32_t* const* columns, uint32_t count, int32_t span) {
  AddColumns(acc, columns, count, span);
}
void Add(uint16_t* acc, const uint16_t* const* columns, uint32_t count, int32_t span) {
  AddColumnsNarrow(acc, columns, count, span);
}
void Divide(uint8_t* out, const uint32_t* acc, int32_t n, uint32_t total) {
  Divide8(out, acc, n, 1.0 / total, 0.5 / total);
}
void Divide(uint16_t* out, const uint32_t* acc, int32_t n, uint32_t total) {
  Divide16(out, acc, n, 1.0 / total, 0.5 / total);
}
void Divide(uint8_t* out, const uint16_t* acc, int32_t n, uint32_t total) {
  Divide8Narrow(out, acc, n, 1.0f / total, 0.5f / total);
}

// Each class of equal rows is summed down its lines over the chunk's source samples, each
// distinct column of the pattern formed from the class sums with its weights, then the columns'
// sums are added along the line at every sample, and every reduce-x-th pixel is divided out:
// the same sum as the tap list, in loops over contiguous samples.
template <typename T, typename A, int C, int RX>
void CenterRows(const uint8_t* const (*rows)[kPatternSide], const tagFILTER_INFO* f, const tagEXECUTE_INFO* e,
                T* out, A (*classSums)[kChunkSamples], A (*columnSums)[kChunkSamples], A* acc) {
  const tagCOLUMN_PLAN& plan = s_ColumnPlan;
  const int32_t left = int32_t(f->left), right = int32_t(f->right);
  const A* columns[kPatternSide];
  for (uint32_t col = 0; col < plan.columns; ++col)
    columns[col] = columnSums[plan.sumOf[col]] + (plan.dx[col] + left) * C;
  const A* byClass[kPatternSide][kPatternSide];
  for (uint32_t k = 0; k < plan.sums; ++k)
    for (uint32_t t = 0; t < plan.sum[k].terms; ++t) byClass[k][t] = classSums[plan.sum[k].cls[t]];
  const int32_t outputs = (e->endX - e->firstX + RX - 1) / RX;
  for (int32_t first = 0; first < outputs; first += kChunk) {
    const int32_t n = std::min(kChunk, outputs - first);
    const size_t start = size_t(e->firstX + first * RX - left) * C;
    const int32_t samples = ((n - 1) * RX + left + right + 1) * C;
    for (uint32_t j = 0; j < plan.classes; ++j)
      SumLines(classSums[j], rows[j], plan.cls[j].lines, start, samples, sizeof(T));
    for (uint32_t k = 0; k < plan.sums; ++k)
      Weigh(columnSums[k], byClass[k], plan.sum[k].weight, plan.sum[k].terms, samples);
    Add(acc, columns, plan.columns, ((n - 1) * RX + 1) * C);
    if (RX > 1) {  // the output pixels to the front
      for (int32_t i = 1; i < n; ++i)
        for (int c = 0; c < C; ++c) acc[i * C + c] = acc[i * RX * C + c];
    }
    Divide(out, acc, n * C, f->total);
    out += size_t(n) * C;
  }
}

template <typename T, int C, int RX>
void DescreenCenterRows(const tagIMAGE_INFO_BUFF* b, const tagFILTER_INFO* f, const tagEXECUTE_INFO* e) {
  const tagCOLUMN_PLAN& plan = s_ColumnPlan;
  const uint8_t* rows[kPatternSide][kPatternSide];
  for (uint32_t j = 0; j < plan.classes; ++j) {
    for (uint32_t t = 0; t < plan.cls[j].lines; ++t) {
      rows[j][t] = CalcAdrsAt2(0, e->y + plan.cls[j].dy[t], b);
      if (!rows[j][t]) return DescreenBorder<T, C>(b, f, e);  // the zones rule it out
    }
  }
  T* out = reinterpret_cast<T*>(DstPixel(b, e));
  tagROW_SUMS& sums = *b->sums;
  if constexpr (sizeof(T) == 1) {
    if (f->total * 255u <= 0xFFFF)
      return CenterRows<T, uint16_t, C, RX>(rows, f, e, out, sums.narrowClasses, sums.narrowColumns, sums.narrowRow);
  }
  CenterRows<T, uint32_t, C, RX>(rows, f, e, out, sums.classes, sums.columns, sums.row);
}

struct tagKERNELS {
  KernelProc border, center, difference, borderRows;
  KernelProc rows[4];  // by reduce x
};

template <typename T, int C>
constexpr tagKERNELS Kernels() {
  return {DescreenBorder<T, C>,
          DescreenCenter<T, C>,
          DescreenDifference<T, C>,
          DescreenBorderRows<T, C>,
          {DescreenCenterRows<T, C, 1>, DescreenCenterRows<T, C, 2>, DescreenCenterRows<T, C, 3>,
           DescreenCenterRows<T, C, 4>}};
}

// By bits per pixel: 8, 16, 24, 48.
const tagKERNELS kKernels8 = Kernels<uint8_t, 1>();
const tagKERNELS kKernels16 = Kernels<uint16_t, 1>();
const tagKERNELS kKernels24 = Kernels<uint8_t, 3>();
const tagKERNELS kKernels48 = Kernels<uint16_t, 3>();

const tagKERNELS* KernelsFor(uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return &kKernels8;
    case 16: return &kKernels16;
    case 24: return &kKernels24;
    case 48: return &kKernels48;
    default: return nullptr;
  }
}

// The checks MoireCalcDestImage and MoireExecute share, in their order.
uint16_t CheckSource(const tagMOIRE_IMAGE_INFO& s) {
  if (s.samplesPerPixel != 1 && s.samplesPerPixel != 3) return kMoireBadSamples;
  if (s.bitsPerSample != 8 && s.bitsPerSample != 16) return kMoireBadBits;
  if (s.width == 0) return kMoireNoWidth;
  if (s.rowBytes < uint64_t(s.width) * BytesPerPixel(s)) return kMoireShortRows;
  if (s.lines == 0) return kMoireNoLines;
  if (CheckResolution(s.xResolution) < 0) return kMoireBadXResolution;
  if (CheckResolution(s.yResolution) < 0) return kMoireBadYResolution;
  if (s.alignment == 0 || s.rowBytes % s.alignment) return kMoireBadState;
  return 0;
}

bool SameImage(const tagMOIRE_IMAGE_INFO& s, uint16_t reduceX, uint16_t reduceY) {
  const tagMOIRE_IMAGE_INFO& f = s_FirstBand;
  return s.samplesPerPixel == f.samplesPerPixel && s.bitsPerSample == f.bitsPerSample && s.width == f.width &&
         s.rowBytes == f.rowBytes && s.xResolution == f.xResolution && s.yResolution == f.yResolution &&
         reduceX == s_ReduceX && reduceY == s_ReduceY;
}

uint64_t RoundUp(uint64_t v, uint64_t to) { return (v + to - 1) / to * to; }

// The row kernels' sums of each part of a band, for the image.
std::vector<std::unique_ptr<tagROW_SUMS>> s_RowSums;

tagROW_SUMS* RowSums(size_t part) {
  while (s_RowSums.size() <= part) s_RowSums.push_back(std::make_unique<tagROW_SUMS>());
  return s_RowSums[part].get();
}

// Parts of a band's output lines for the team of threads the caller lends (FilterTeam.h): none
// smaller than some thousands of output pixels, which cost more to hand over than to make.
unsigned PartsFor(int64_t lines, uint32_t width) {
  constexpr int64_t kPartPixels = 4096;
  const unsigned threads = StFilterTeam::Size();
  if (threads == 1 || lines < 2) return 1;
  return unsigned(std::max<int64_t>(1, std::min<int64_t>({lines, 2 * int64_t(threads), lines * width / kPartPixels})));
}

void FreeCarried() {
  std::vector<std::unique_ptr<tagROW_SUMS>>().swap(s_RowSums);
  kDisposePtr(reinterpret_cast<char*>(s_pvKeepImageBuffer));
  s_pvKeepImageBuffer = nullptr;
  s_KeepImageInfoEx.yOrigin = 0;
  s_KeepImageInfoEx.info.lines = 0;
  s_ImageUnderWay = false;
}

// The filter and the kernels of an image, from its first band.
void SetFilter(int pattern, const tagKERNELS& k, uint16_t reduceX, uint16_t reduceY) {
  SetFilterPattern(&FilterInfo, pattern);
  SetFilterInfo(&FilterInfo);
  SetColumnPlan(FilterInfo, &s_ColumnPlan);
  pfnDescreenBorder = k.border;
  const tagFILTER_INFO& f = FilterInfo;
  const bool running = f.total == f.all.count && f.rightEdge.count + f.leftEdge.count < f.all.count &&
                       reduceX == 1 && reduceY == 1;
  if (s_UsePlainKernels) {
    pfnDescreenCenter = running ? k.difference : k.center;
    s_CenterNeedsOffsets = true;
  } else {
    pfnDescreenBorder = k.borderRows;
    pfnDescreenCenter = k.rows[reduceX - 1];
    s_CenterNeedsOffsets = false;
  }
}

}  // namespace

uint32_t MoireCalcDestImage(tagMOIRE_IMAGE_INFO* dst, const tagMOIRE_IMAGE_INFO* src, uint16_t reduceX,
                            uint16_t reduceY) {
  if (!dst || !src || dst->alignment == 0) return 0;
  const uint16_t err = CheckSource(*src);
  if (err == kMoireBadSamples || err == kMoireBadBits) return err;
  if (err) return 0;
  if (reduceX < 1 || reduceX > 4 || reduceY < 1 || reduceY > 4) return 0;
  const uint32_t width = src->width / reduceX;
  const uint64_t rowBytes = RoundUp(uint64_t(width) * BytesPerPixel(*src), dst->alignment);
  const uint32_t lines = src->lines / reduceY;
  if (rowBytes * lines > 0xFFFFFFFFu) return 0;
  dst->samplesPerPixel = src->samplesPerPixel;
  dst->bitsPerSample = src->bitsPerSample;
  dst->width = width;
  dst->rowBytes = uint32_t(rowBytes);
  dst->lines = lines;
  dst->xResolution = src->xResolution / reduceX;
  dst->yResolution = src->yResolution / reduceY;
  return uint32_t(rowBytes * lines);
}

uint16_t MoireExecute(tagMOIRE_IMAGE_INFO* dst, void* dstBuffer, const tagMOIRE_IMAGE_INFO* src,
                      const void* srcBuffer, uint16_t reduceX, uint16_t reduceY, uint16_t firstBand,
                      uint16_t lastBand, const char* modelCode) {
  if (!dst || !src || dst->alignment == 0 || !dstBuffer) return kMoireBadState;
  const tagMOIRE_IMAGE_INFO source = *src;
  if (uint16_t err = CheckSource(source)) return err;
  if (!srcBuffer) return kMoireBadState;
  if (reduceX < 1 || reduceX > 4 || reduceY < 1 || reduceY > 4) return kMoireBadReduce;
  if (firstBand > 1) return kMoireBadFirstFlag;
  if (lastBand > 1) return kMoireBadLastFlag;
  if (CheckDevice(modelCode) < 0) return kMoireUnknownModel;
  if (source.width < reduceX) return kMoireNarrow;
  if (!firstBand && !(s_ImageUnderWay && SameImage(source, reduceX, reduceY))) return kMoireBadState;
  const int64_t bandStart = firstBand ? 0 : int64_t(s_KeepImageInfoEx.yOrigin) + s_KeepImageInfoEx.info.lines;
  if (bandStart + source.lines > INT32_MAX) return kMoireBadState;
  const uint64_t outRowBytes =
      RoundUp(uint64_t(source.width / reduceX) * BytesPerPixel(source), dst->alignment);
  if (outRowBytes > 0xFFFFFFFFu) return kMoireBadState;
  if (firstBand) {
    const int32_t pattern = MoireGetTable(source.xResolution, source.yResolution, reduceX, reduceY, modelCode);
    if (pattern < 0 || pattern >= kPatternCount) return kMoireNoTableRow;
    const tagKERNELS* kernels = KernelsFor(uint32_t(source.samplesPerPixel) * source.bitsPerSample);
    if (!kernels) return kMoireBadState;
    SetFilter(pattern, *kernels, reduceX, reduceY);
    FreeCarried();  // whatever an unfinished image left
    s_FirstBand = source;
    s_ReduceX = reduceX;
    s_ReduceY = reduceY;
  }
  const int64_t rx = reduceX, ry = reduceY;
  const tagFILTER_INFO& f = FilterInfo;

  // The band and the window: the carried lines, then the band; the last band ends on a whole
  // output line.
  tagMOIRE_IMAGE_INFO_EX band{source, 0, int32_t(bandStart)};
  band.info.width = uint32_t(rx * (source.width / rx));
  tagMOIRE_IMAGE_INFO_EX keep = s_KeepImageInfoEx;
  if (firstBand) {
    keep = {band.info, 0, 0};
    keep.info.lines = 0;
  }
  const int64_t windowStart = firstBand ? 0 : keep.yOrigin;
  int64_t windowEnd = bandStart + source.lines;
  if (lastBand) windowEnd = std::max(windowStart, windowEnd - windowEnd % ry);
  band.info.lines = uint32_t(std::max<int64_t>(0, windowEnd - bandStart));
  keep.info.lines = uint32_t(std::min<int64_t>(keep.info.lines, windowEnd - windowStart));
  const int64_t windowLines = windowEnd - windowStart;

  // Lines from T on lack taps below, lines before H taps above. Output resumes where the last
  // band stopped; a band that is not the last stops at T, on a whole output line, so every
  // line has its taps whatever the band heights.
  const int64_t T = windowEnd - std::min<int64_t>(f.down, windowLines);
  const int64_t H = windowStart + std::min<int64_t>(f.up, T - windowStart);
  const int64_t S = firstBand ? 0 : int64_t(OldExecImageInfoEx.yOrigin) + OldExecImageInfoEx.info.lines;
  int64_t N = std::max<int64_t>(0, (lastBand ? windowEnd : T) - S);
  N -= N % ry;

  tagMOIRE_IMAGE_INFO out = band.info;
  out.width = uint32_t(band.info.width / rx);
  out.rowBytes = uint32_t(outRowBytes);
  out.lines = uint32_t(N / ry);
  out.xResolution = uint32_t(band.info.xResolution / rx);
  out.yResolution = uint32_t(band.info.yResolution / ry);
  out.alignment = dst->alignment;
  const tagMOIRE_IMAGE_INFO_EX dstEx{out, 0, int32_t(S / ry)};

  const uint32_t rowBytes = band.info.rowBytes;
  const int64_t carry = lastBand ? 0 : std::min<int64_t>(f.up + f.down + ry - 1, windowLines);
  if (firstBand && !lastBand) {
    s_pvKeepImageBuffer = reinterpret_cast<uint8_t*>(kNewPtr(long((f.up + f.down + 4) * uint64_t(rowBytes))));
    if (!s_pvKeepImageBuffer) return kMoireNoMemory;
  }

  const tagIMAGE_INFO_BUFF buffers{&keep,   firstBand ? nullptr : s_pvKeepImageBuffer,
                                   &band,   static_cast<const uint8_t*>(srcBuffer),
                                   &dstEx,  static_cast<uint8_t*>(dstBuffer),
                                   nullptr};
  const int64_t W = band.info.width;
  const int64_t L = std::min(W, rx * ((f.left + rx - 1) / rx));
  const int64_t R = W - L > f.right ? L + rx * ((W - L - f.right + rx - 1) / rx) : L;
  // Output lines first..end - 1 of this band, with the row kernels' sums of one part.
  auto outputLines = [&](int64_t first, int64_t end, tagROW_SUMS* sums) {
    tagIMAGE_INFO_BUFF b = buffers;
    b.sums = sums;
    for (int64_t y = S + first * ry; y < S + end * ry; y += ry) {
      const int32_t y32 = int32_t(y);
      if (y < H || y >= T) {
        const tagEXECUTE_INFO all{y32, 0, int32_t(W), uint32_t(rx), uint32_t(ry)};
        pfnDescreenBorder(&b, &f, &all);
        continue;
      }
      if (L > 0) {
        const tagEXECUTE_INFO head{y32, 0, int32_t(L), uint32_t(rx), uint32_t(ry)};
        pfnDescreenBorder(&b, &f, &head);
      }
      if (L < R) {
        const tagEXECUTE_INFO centre{y32, int32_t(L), int32_t(R), uint32_t(rx), uint32_t(ry)};
        if (!s_CenterNeedsOffsets || CalcFilterOffset(&b, &FilterInfo, &centre))
          pfnDescreenCenter(&b, &f, &centre);
        else
          pfnDescreenBorder(&b, &f, &centre);
      }
      if (R < W) {
        const tagEXECUTE_INFO tail{y32, int32_t(R), int32_t(W), uint32_t(rx), uint32_t(ry)};
        pfnDescreenBorder(&b, &f, &tail);
      }
    }
  };
  const int64_t lines = N / ry;
  if (s_CenterNeedsOffsets) {
    outputLines(0, lines, nullptr);  // the plain kernels keep their offsets in the filter
  } else {
    const unsigned parts = PartsFor(lines, out.width);
    for (unsigned i = 0; i < parts; ++i) RowSums(i);  // made here, not on the team
    StFilterTeam::Run(parts, [&](unsigned i) {
      outputLines(lines * i / parts, lines * (i + 1) / parts, RowSums(i));
    });
  }

  if (lastBand) {
    FreeCarried();
  } else {
    // Lines only move towards the start of the buffer, so increasing y is a safe order.
    const int64_t carryStart = windowEnd - carry;
    for (int64_t y = carryStart; y < windowEnd; ++y) {
      const uint8_t* from = y >= bandStart ? buffers.bandBuffer + size_t(y - bandStart) * source.rowBytes
                                           : s_pvKeepImageBuffer + size_t(y - keep.yOrigin) * rowBytes;
      std::memmove(s_pvKeepImageBuffer + size_t(y - carryStart) * rowBytes, from, rowBytes);
    }
    s_KeepImageInfoEx = {band.info, 0, int32_t(carryStart)};
    s_KeepImageInfoEx.info.lines = uint32_t(carry);
    s_ImageUnderWay = true;
  }
  *dst = out;
  OldExecImageInfoEx.yOrigin = int32_t(S);
  OldExecImageInfoEx.info.lines = uint32_t(N);
  return 0;
}

uint16_t MoireCancel() {
  FreeCarried();
  return 0;
}

int32_t MoireGetTable(uint32_t xResolution, uint32_t yResolution, uint16_t reduceX, uint16_t reduceY,
                      const char* modelCode) {
  const int device = CheckDevice(modelCode);
  if (device < 0) return -1;
  const tagMOIRE_TABLE* row = FindRow(xResolution, yResolution, reduceX, reduceY, device);
  return row ? row->pattern : -1;
}

int32_t MoireSetTable(uint32_t xResolution, uint32_t yResolution, uint16_t reduceX, uint16_t reduceY,
                      uint8_t pattern, const char* modelCode) {
  const int device = CheckDevice(modelCode);
  if (device < 0 || pattern >= kPatternCount) return -1;
  if (tagMOIRE_TABLE* row = FindRow(xResolution, yResolution, reduceX, reduceY, device)) row->pattern = pattern;
  return 0;
}

int32_t MoireGetFilterPattern(int32_t index, uint8_t* pattern169) {
  if (index < 0 || index >= kPatternCount || !pattern169) return -1;
  std::memcpy(pattern169, s_bFilterPattern + index * kPatternSize, kPatternSize);
  return CalcScale(index);
}

// The border kernel divides by the weights present, of which the centre tap is always one.
int32_t MoireSetFilterPattern(int32_t index, const uint8_t* pattern169) {
  if (index < 0 || index >= kPatternCount || !pattern169) return -1;
  if (pattern169[kPatternSize / 2] == 0) return -1;
  for (int i = 0; i < kPatternSize; ++i)
    if (pattern169[i] > 32) return -1;
  std::memcpy(s_bFilterPattern + index * kPatternSize, pattern169, kPatternSize);
  return CalcScale(index);
}

void MoireUsePlainKernels(bool plain) { s_UsePlainKernels = plain; }
