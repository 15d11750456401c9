// The unsharp mask's pixel kernels, for 8, 16, 24 and 48 bits per pixel.
//
//   SeepBlockBorder*, SeepBlockCenter*     edge-preserving smoothing on the eight-point ring
//   Ausm5BlockBorder*, Ausm5BlockCenter*   sharpening on the four-point cross and diagonal
//   Ausm6BlockBorder*, Ausm6BlockCenter*   sharpening on the disc and the eight-point ring
//
// Smoothing adds each ring neighbour with a weight looked up from its difference to the
// centre, so neighbours across an edge count little. Sharpening moves each pixel away from a
// local mean by an amount looked up from a contrast measure: the difference of the cross and
// the diagonal sums, or the summed differences to the ring; a negative amount smooths. The
// centre kernels run where every tap exists, on the line's byte offsets (the disc as a running
// sum along the line); the border kernels test or limit every tap against the window. 16-bit
// samples measure differences on their high bytes; the means are of the full samples.
#include <algorithm>
#include <cstring>

#include "AusmPrivate.h"
#include "FilterSamples.h"

namespace Ausm {

namespace {

using FilterSamples::Get;

// The value comes in signed and wide because Sharpen can leave the sample range on either side:
// for 8 bits, -20 is stored as 0 and 300 as 255. The copy by memcpy lets p have any alignment,
// which 16-bit samples at byte offsets need.
template <typename T>
inline void Put(uint8_t* p, int64_t v) {
  const T t = T(std::clamp<int64_t>(v, 0, sizeof(T) == 1 ? 255 : 65535));
  std::memcpy(p, &t, sizeof t);
}

// Brings a sample to the 0 to 255 scale on which differences are measured, so both depths index
// the same tables: the 16-bit sample 0x1234 counts as 0x12. Two 16-bit samples that differ only in
// their low byte therefore show no difference.
template <typename T>
inline uint32_t High(uint32_t v) {
  return sizeof(T) == 1 ? v : v >> 8;
}

// Both arguments must be below 256, since a picks the row of the table and b the place in it: 10
// and 13 read entry 2573. Callers pass 16-bit samples through High first.
inline uint32_t AbsDiff(uint32_t a, uint32_t b) { return s_bAbsDiffByte[a * 256 + b]; }

// The sum is formed on integers, so p and the result need not lie in one array. A negative offset
// wraps round as unsigned and still lands on the lower address.
inline const uint8_t* At(const uint8_t* p, intptr_t offset) {
  return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(p) + uintptr_t(offset));
}

inline bool Present(const tagAUSM_IMAGE_INFO_EX& w, int64_t x, int64_t y) {
  // The window is half open: origin 10 and width 5 hold x from 10 to 14. Coordinates are signed
  // 64-bit, so a tap left of column 0 compares as negative instead of as a huge unsigned number.
  return x >= w.xOrigin && x < int64_t(w.xOrigin) + w.info.width && y >= w.yOrigin &&
         y < int64_t(w.yOrigin) + w.info.lines;
}

// The pixel nearest to (x, y) in the window.
inline const uint8_t* Nearest(const tagSTAGE_INFO& s, int64_t x, int64_t y, size_t pixel) {
  const tagAUSM_IMAGE_INFO_EX& w = s.window;
  // Needs a window of at least one pixel each way, because std::clamp requires its upper bound not
  // to be below its lower one.
  x = std::clamp<int64_t>(x, w.xOrigin, int64_t(w.xOrigin) + w.info.width - 1);
  y = std::clamp<int64_t>(y, w.yOrigin, int64_t(w.yOrigin) + w.info.lines - 1);
  return InputLine(s, uint32_t(y)) + size_t(x) * pixel;
}

// The amount tables by channel: grey uses green's.
template <int C>
void Tables(const tagAUSM_DATA& d, const int32_t* table[3]) {
  // With one channel all three pointers are set to entry 1, so the kernels can index table[ch]
  // from 0 without a case for grey.
  for (int ch = 0; ch < 3; ++ch) table[ch] = d.dosage[C == 1 ? 1 : ch].dosage;
}

// c moved away from the mean by amount percent, truncated towards zero; within 32 bits, since
// 65535 x 400 is the largest product.
inline int64_t Sharpen(int64_t c, int64_t mean, int32_t amount) {
  // The multiplication comes before the division, so small differences survive: c = 120, mean =
  // 100, amount = 50 gives 130, and amount = -50 gives 110. A product of -150 contributes -1, not
  // -2. The result may lie outside the sample range, and Put limits it.
  return int32_t(c) + int32_t(c - mean) * amount / 100;
}

// One smoothed pixel: the centre at weight 100, each ring neighbour at the weight its
// difference to the centre gets, divided by the weights' sum.
template <typename T, int C>
struct SeepPixel {
  // The total starts at the centre's own 100, so it is never zero even when no neighbour is added.
  // With eight neighbours at weights up to 100, a 16-bit sum reaches at most 900 x 65535 =
  // 58981500, well within 32 bits.
  uint32_t c[C], sum[C], total = 100;
  const uint8_t* weight;
  SeepPixel(const uint8_t* in, const uint8_t* w) : weight(w) {
    for (int ch = 0; ch < C; ++ch) c[ch] = Get<T>(in + ch * sizeof(T)), sum[ch] = 100 * c[ch];
  }
  // One weight serves all channels of the neighbour, taken from the differences summed over them,
  // so an edge in a single channel holds back the whole pixel.
  void Add(const uint8_t* p) {
    uint32_t v[C], k = 0;
    for (int ch = 0; ch < C; ++ch) v[ch] = Get<T>(p + ch * sizeof(T)), k += AbsDiff(High<T>(c[ch]), High<T>(v[ch]));
    // Grey's single difference is tripled to match the scale of three summed channels, so one
    // weight table serves both: a grey difference of 10 reads entry 30, as a colour pixel
    // differing by 10 in each channel does. The index never passes 3 x 255 = 765.
    const uint32_t w = weight[C == 1 ? 3 * k : k];
    for (int ch = 0; ch < C; ++ch) sum[ch] += w * v[ch];
    total += w;
  }
  void Write(uint8_t* out) const {
    // The division by the total is a multiply and a shift, both looked up by the total, so those
    // tables must cover each total that Add can build up, from 100 upwards. The multiplier is 64
    // bits wide so that the product is not cut to 32.
    const uint64_t m = s_WeightDivMultiplier[total];
    const uint32_t shift = s_WeightDivShift[total];
    for (int ch = 0; ch < C; ++ch) Put<T>(out + ch * sizeof(T), int64_t((sum[ch] * m) >> shift));
  }
};

// kShared: the line's offsets go into the filter's own list, as the stage record has them;
// otherwise into the kernel's, so that parts of a band may run at once.
template <typename T, int C, bool kBorder, bool kShared = true>
void SeepBlock(tagSEEP_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch*) {
  tagSTAGE_INFO& s = info->stage;
  tagFILTER_LIST& ring = info->ring.a;
  const uint8_t* weight = info->data.weight;
  constexpr size_t kPixel = C * sizeof(T);
  intptr_t local[kGrid];  // the ring has eight taps
  // The pointer is chosen once, but the offsets behind it are rewritten for each line below.
  const intptr_t* offset = kShared ? ring.realOffset : local;
  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    // Offsets are worked out before any pixel of the line is read and then hold for the whole
    // line, since At adds them to the moving centre pointer. The shared form writes into the
    // filter's list, so two parts using the same info must not run it at the same time.
    if (kShared)
      FilterCalcRealOffset(&ring, s, y);
    else
      FilterRealOffsets(ring, s, y, local);
    const uint8_t* in = InputLine(s, y) + size_t(part->xOrigin) * kPixel;
    uint8_t* out = OutputLine(s, y) + size_t(part->xOrigin) * kPixel;
    for (uint32_t x = part->xOrigin; x < part->xOrigin + part->info.width; ++x, in += kPixel, out += kPixel) {
      SeepPixel<T, C> px(in, weight);
      // The presence test comes before the tap is read, so a border pixel touches nothing outside
      // the window. A tap left out adds to neither the sum nor the total, so the mean is over
      // those present: five neighbours at weight 100 give a total of 600. Without kBorder, the
      // caller must make sure that every tap lies inside.
      for (int32_t t = 0; t < ring.count; ++t)
        if (!kBorder || Present(s.window, int64_t(x) + ring.entry[t].dx, int64_t(y) + ring.entry[t].dy))
          px.Add(At(in, offset[t]));
      px.Write(out);
    }
  }
}

// The smoothing's centre zone: the ring's eight taps from per-line row pointers.
template <typename T, int C>
void SeepBlockRows(tagSEEP_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch*) {
  // Nothing is written to info here: the taps' addresses stay in local pointers, so parts may
  // share the record. There is no presence test, so the part must keep every tap inside the
  // window.
  tagSTAGE_INFO& s = info->stage;
  const tagFILTER_LIST& ring = info->ring.a;
  const uint8_t* weight = info->data.weight;
  constexpr size_t kPixel = C * sizeof(T);
  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    const uint8_t* tap[8];
    // Eight taps are taken whatever ring.count says, so the list must hold at least eight. Each
    // tap's line is found through InputLine, and the column is computed in signed 64 bits because
    // dx may be negative.
    for (int t = 0; t < 8; ++t)
      tap[t] = InputLine(s, uint32_t(int64_t(y) + ring.entry[t].dy)) + (int64_t(part->xOrigin) + ring.entry[t].dx) * int64_t(kPixel);
    const uint8_t* in = InputLine(s, y) + size_t(part->xOrigin) * kPixel;
    uint8_t* out = OutputLine(s, y) + size_t(part->xOrigin) * kPixel;
    for (uint32_t i = 0; i < part->info.width; ++i, in += kPixel, out += kPixel) {
      SeepPixel<T, C> px(in, weight);
      // All eight pointers already include their dx, so one pixel index steps them along together
      // with the centre.
      for (int t = 0; t < 8; ++t) px.Add(tap[t] + size_t(i) * kPixel);
      px.Write(out);
    }
  }
}

// Sums of a four-point filter's taps: full samples, high bytes, and how many were present.
template <typename T, int C, bool kBorder>
inline uint32_t FourPoint(const tagSTAGE_INFO& s, const tagFILTER_LIST& f, const intptr_t* offset, const uint8_t* in,
                          uint32_t x, uint32_t y, uint32_t sum[C], uint32_t high[C]) {
  uint32_t n = 0;
  for (int ch = 0; ch < C; ++ch) sum[ch] = high[ch] = 0;
  for (int32_t t = 0; t < f.count; ++t) {
    // The skip must stay ahead of At, since an absent tap's address may not belong to the window.
    // The count returned lets the border kernel scale its sums up to four taps.
    if (kBorder && !Present(s.window, int64_t(x) + f.entry[t].dx, int64_t(y) + f.entry[t].dy)) continue;
    const uint8_t* p = At(in, offset[t]);
    for (int ch = 0; ch < C; ++ch) {
      const uint32_t v = Get<T>(p + ch * sizeof(T));
      sum[ch] += v;
      high[ch] += High<T>(v);
    }
    ++n;
  }
  return n;
}

// kShared as for the smoothing.
template <typename T, int C, bool kBorder, bool kShared = true>
void Ausm5Block(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch*) {
  tagSTAGE_INFO& s = info->stage;
  tagFILTER_LIST& cross = info->cross.a;
  tagFILTER_LIST& diagonal = info->diagonal.a;
  const int32_t* table[3];
  Tables<C>(info->data, table);
  constexpr size_t kPixel = C * sizeof(T);
  intptr_t localCross[kGrid], localDiagonal[kGrid];  // four taps each
  const intptr_t* crossOffset = kShared ? cross.realOffset : localCross;
  const intptr_t* diagonalOffset = kShared ? diagonal.realOffset : localDiagonal;
  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    // Both lists need offsets for this line before FourPoint reads through them. The shared form
    // changes info, and the local form leaves it alone.
    if (kShared) {
      FilterCalcRealOffset(&cross, s, y);
      FilterCalcRealOffset(&diagonal, s, y);
    } else {
      FilterRealOffsets(cross, s, y, localCross);
      FilterRealOffsets(diagonal, s, y, localDiagonal);
    }
    const uint8_t* in = InputLine(s, y) + size_t(part->xOrigin) * kPixel;
    uint8_t* out = OutputLine(s, y) + size_t(part->xOrigin) * kPixel;
    for (uint32_t x = part->xOrigin; x < part->xOrigin + part->info.width; ++x, in += kPixel, out += kPixel) {
      uint32_t c[C], sumA[C], highA[C], sumB[C], highB[C];
      for (int ch = 0; ch < C; ++ch) c[ch] = Get<T>(in + ch * sizeof(T));
      // The cross and the diagonal are summed separately because their difference gives the
      // contrast, while their sums together give the mean.
      const uint32_t nA = FourPoint<T, C, kBorder>(s, cross, crossOffset, in, x, y, sumA, highA);
      const uint32_t nB = FourPoint<T, C, kBorder>(s, diagonal, diagonalOffset, in, x, y, sumB, highB);
      int64_t mean[C];
      uint32_t index = 0;
      for (int ch = 0; ch < C; ++ch) {
        int64_t a = highA[ch], b = highB[ch];
        // Three taps with high bytes adding up to 300 count as 4 x 300 / 3 = 400, so the border's
        // index is on the same scale as the centre's. When a filter has no tap in the window, four
        // times the centre stands in for it, which also avoids a division by zero.
        if (kBorder) {  // as if all four taps of each filter were there
          a = nA ? 4 * highA[ch] / nA : 4 * High<T>(c[ch]);
          b = nB ? 4 * highB[ch] / nB : 4 * High<T>(c[ch]);
        }
        // Each channel adds at most 4 x 255 = 1020, so three channels, or grey tripled below,
        // reach 3060. The amount tables must cover that range.
        index += uint32_t(a > b ? a - b : b - a);
        // Inside the window there are exactly eight samples, hence the shift by 3. At the border,
        // 8-bit samples reuse a and b, already scaled to eight taps. For 16 bits those hold only
        // high bytes, so the full sums are divided by the taps present: six taps adding up to
        // 60000 give 80000 >> 3 = 10000. With no tap at all the mean is the centre, and the pixel
        // stays as it was.
        if (!kBorder)
          mean[ch] = (sumA[ch] + sumB[ch]) >> 3;
        else if (sizeof(T) == 1)
          mean[ch] = (a + b) >> 3;
        else
          mean[ch] = nA + nB ? (8 * uint64_t(sumA[ch] + sumB[ch]) / (nA + nB)) >> 3 : c[ch];
      }
      if (C == 1) index *= 3;
      for (int ch = 0; ch < C; ++ch) Put<T>(out + ch * sizeof(T), Sharpen(c[ch], mean[ch], table[ch][index]));
    }
  }
}

// Reads ring.realOffset, so FilterCalcRealOffset must have run on the ring for this very line.
// Eight taps that each differ by 5 give 40 in grey, returned as 120. The largest index is 3 x 8 x
// 255 = 6120.
template <typename T, int C>
inline uint32_t RingIndex(const tagFILTER_LIST& ring, const uint8_t* in, const uint32_t c[C]) {
  uint32_t index = 0;
  for (int32_t t = 0; t < ring.count; ++t) {
    const uint8_t* p = At(in, ring.realOffset[t]);
    for (int ch = 0; ch < C; ++ch) index += AbsDiff(High<T>(c[ch]), High<T>(Get<T>(p + ch * sizeof(T))));
  }
  return C == 1 ? 3 * index : index;
}

// Adds or takes off one list of taps relative to in. The list's stored offsets must belong to the
// current line. The arithmetic is unsigned and wraps, so taking off samples that were added
// earlier restores the sum exactly.
template <typename T, int C>
inline void AddList(const tagFILTER_LIST& list, const uint8_t* in, uint32_t s[C], bool subtract) {
  for (int32_t t = 0; t < list.count; ++t) {
    const uint8_t* p = At(in, list.realOffset[t]);
    for (int ch = 0; ch < C; ++ch) {
      const uint32_t v = Get<T>(p + ch * sizeof(T));
      s[ch] = subtract ? s[ch] - v : s[ch] + v;
    }
  }
}

// The disc's sum runs along the line: its right-edge taps come in, its left-edge taps go out.
template <typename T, int C>
void Ausm6BlockCenter(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch*) {
  tagSTAGE_INFO& s = info->stage;
  tagFILTER_INFO& disc = info->disc;
  tagFILTER_LIST& ring = info->ring.a;
  const int32_t* table[3];
  Tables<C>(info->data, table);
  const uint64_t m = info->discMultiplier;
  const uint32_t shift = info->discShift;
  constexpr size_t kPixel = C * sizeof(T);
  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    // Only the lists read below are refreshed; disc.a is not used here. The offsets go into info
    // itself, so parts that share the record must not run this kernel at the same time.
    for (tagFILTER_LIST* list : {&disc.b, &disc.c, &disc.d, &ring}) FilterCalcRealOffset(list, s, y);
    const uint8_t* in = InputLine(s, y) + size_t(part->xOrigin) * kPixel;
    uint8_t* out = OutputLine(s, y) + size_t(part->xOrigin) * kPixel;
    // The sum is rebuilt for each line. At the top of the pixel loop it holds the disc without its
    // right-edge taps: list b gives that for the first pixel, and adding c and then taking off d
    // leaves it for the next one.
    uint32_t sum[C] = {};
    AddList<T, C>(disc.b, in, sum, false);
    for (uint32_t x = 0; x < part->info.width; ++x, in += kPixel, out += kPixel) {
      AddList<T, C>(disc.c, in, sum, false);
      uint32_t c[C];
      for (int ch = 0; ch < C; ++ch) c[ch] = Get<T>(in + ch * sizeof(T));
      const uint32_t index = RingIndex<T, C>(ring, in, c);
      // The sum is complete only here, between adding c and taking off d. The multiplier and shift
      // take the place of dividing by the number of disc taps, which the border kernel does
      // outright.
      for (int ch = 0; ch < C; ++ch)
        Put<T>(out + ch * sizeof(T), Sharpen(c[ch], int64_t((sum[ch] * m) >> shift), table[ch][index]));
      // This must happen before in moves on, because the offsets of d are relative to the pixel
      // just written.
      AddList<T, C>(disc.d, in, sum, true);
    }
  }
}

// Every tap read at the nearest pixel of the window, so the edge lines and columns repeat.
template <typename T, int C>
void Ausm6BlockBorder(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch*) {
  tagSTAGE_INFO& s = info->stage;
  const tagFILTER_LIST& disc = info->disc.a;
  const tagFILTER_LIST& ring = info->ring.a;
  const int32_t* table[3];
  Tables<C>(info->data, table);
  constexpr size_t kPixel = C * sizeof(T);
  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    const uint8_t* in = InputLine(s, y) + size_t(part->xOrigin) * kPixel;
    uint8_t* out = OutputLine(s, y) + size_t(part->xOrigin) * kPixel;
    for (uint32_t x = part->xOrigin; x < part->xOrigin + part->info.width; ++x, in += kPixel, out += kPixel) {
      uint32_t c[C], sum[C] = {}, index = 0;
      for (int ch = 0; ch < C; ++ch) c[ch] = Get<T>(in + ch * sizeof(T));
      // Each pixel reads the whole disc afresh, with no running sum, since limited taps do not
      // shift evenly from one pixel to the next. A tap three columns left of the window's first
      // column reads that first column.
      for (int32_t t = 0; t < disc.count; ++t) {
        const uint8_t* p = Nearest(s, int64_t(x) + disc.entry[t].dx, int64_t(y) + disc.entry[t].dy, kPixel);
        for (int ch = 0; ch < C; ++ch) sum[ch] += Get<T>(p + ch * sizeof(T));
      }
      for (int32_t t = 0; t < ring.count; ++t) {
        const uint8_t* p = Nearest(s, int64_t(x) + ring.entry[t].dx, int64_t(y) + ring.entry[t].dy, kPixel);
        for (int ch = 0; ch < C; ++ch) index += AbsDiff(High<T>(c[ch]), High<T>(Get<T>(p + ch * sizeof(T))));
      }
      if (C == 1) index *= 3;
      // A tap beyond the edge repeats a pixel instead of being dropped, so the divisor is the full
      // disc count at each pixel and needs no scaling, unlike the border of Ausm5Block.
      for (int ch = 0; ch < C; ++ch)
        Put<T>(out + ch * sizeof(T), Sharpen(c[ch], sum[ch] / uint32_t(disc.count), table[ch][index]));
    }
  }
}

// One flag for the whole program, false at the start. Ausm6RowsFastFor consults it when a kernel
// is picked, so a kernel picked earlier is not affected; SeepRowsFastFor does not look at it.
bool s_UsePlainKernels;

// Column sums of growing height: col[k] sums the lines y - k to y + k (rows[R + d] is line
// y + d), over len samples from sample start of the lines, stored from index at.
template <typename T>
inline void GrowColumnsOf(uint32_t (*col)[kDiscSpan], const uint8_t* const* rows, int R, size_t start, int32_t len,
                          int32_t at) {
  const uint8_t* centre = rows[R] + start * sizeof(T);
  // Source and target are different rows of col, which is what the __restrict promises rely on.
  // The stretch from at to at + len must fit within kDiscSpan.
  uint32_t* __restrict c0 = col[0] + at;
  for (int32_t j = 0; j < len; ++j) c0[j] = Get<T>(centre + j * sizeof(T));
  // Each height is the one before plus one line above and one below, so the order from 1 up to R
  // matters. For R = 3 this reads 7 lines instead of the 1 + 3 + 5 + 7 = 16 of summing each height
  // on its own.
  for (int k = 1; k <= R; ++k) {
    const uint8_t* up = rows[R - k] + start * sizeof(T);
    const uint8_t* down = rows[R + k] + start * sizeof(T);
    const uint32_t* __restrict prev = col[k - 1] + at;
    uint32_t* __restrict cur = col[k] + at;
    for (int32_t j = 0; j < len; ++j) cur[j] = prev[j] + Get<T>(up + j * sizeof(T)) + Get<T>(down + j * sizeof(T));
  }
}

// The 8-bit and 16-bit forms share one signature so that the caller can pick either in a single
// expression. Here start, len and at count samples, not pixels, so the caller multiplies by the
// channels.
KORA_VECTOR_CLONES void GrowColumns8(uint32_t (*col)[kDiscSpan], const uint8_t* const* rows, int R, size_t start,
                                     int32_t len, int32_t at) {
  GrowColumnsOf<uint8_t>(col, rows, R, start, len, at);
}

KORA_VECTOR_CLONES void GrowColumns16(uint32_t (*col)[kDiscSpan], const uint8_t* const* rows, int R, size_t start,
                                      int32_t len, int32_t at) {
  GrowColumnsOf<uint16_t>(col, rows, R, start, len, at);
}

// sum = the columns added up, four a pass.
KORA_VECTOR_CLONES void AddDiscColumns(uint32_t* __restrict sum, const uint32_t* const* columns, int32_t count,
                                       int32_t n) {
  // The first column is copied, not added, so sum needs no clearing, but count must be at least 1.
  for (int32_t j = 0; j < n; ++j) sum[j] = columns[0][j];
  int32_t c = 1;
  for (; c + 4 <= count; c += 4) {
    const uint32_t *a = columns[c], *b = columns[c + 1], *d = columns[c + 2], *e = columns[c + 3];
    for (int32_t j = 0; j < n; ++j) sum[j] += a[j] + b[j] + d[j] + e[j];
  }
  // Takes the one to three columns left over: of 7 columns, one is copied, four go in one pass and
  // two are added here.
  for (; c < count; ++c) {
    const uint32_t* a = columns[c];
    for (int32_t j = 0; j < n; ++j) sum[j] += a[j];
  }
}

// The disc's sum at each pixel of a run from its columns: column dx adds the lines within its
// height, summed once per line for every height. Lines and columns beyond the window read its
// edge, as the border kernel does, so one kernel serves every zone with the same results.
template <typename T, int C>
void Ausm6BlockRows(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch* scratch) {
  tagSTAGE_INFO& s = info->stage;
  const tagAUSM_IMAGE_INFO_EX& w = s.window;
  const int R = info->disc.scope.up;
  const int64_t wx0 = w.xOrigin, wx1 = int64_t(w.xOrigin) + w.info.width;
  const int64_t wy0 = w.yOrigin, wy1 = int64_t(w.yOrigin) + w.info.lines;
  const tagFILTER_LIST& ring = info->ring.a;
  const int32_t* table[3];
  Tables<C>(info->data, table);
  const uint64_t m = info->discMultiplier;
  const uint32_t shift = info->discShift;
  constexpr size_t kPixel = C * sizeof(T);
  int32_t dxs[kGrid], heights[kGrid], columns = 0;
  // A negative height marks a column that the disc does not reach, and it is skipped. The height
  // table is centred on kReach, so R must not exceed it.
  for (int dx = -R; dx <= R; ++dx)
    if (info->discHeight[dx + kReach] >= 0) dxs[columns] = dx, heights[columns++] = info->discHeight[dx + kReach];
  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    const uint8_t* rows[kGrid];
    // Lines above or below the window point to its first or last line, so a line may appear
    // several times in rows and is then summed as often as the border kernel would read it.
    for (int k = -R; k <= R; ++k) rows[k + R] = InputLine(s, uint32_t(std::clamp<int64_t>(int64_t(y) + k, wy0, wy1 - 1)));
    const uint8_t* ringRows[8];
    int64_t ringLines[8];
    for (int32_t t = 0; t < 8; ++t) {
      ringLines[t] = std::clamp<int64_t>(int64_t(y) + ring.entry[t].dy, wy0, wy1 - 1);
      ringRows[t] = InputLine(s, uint32_t(ringLines[t]));
    }
    const uint8_t* in = InputLine(s, y);
    uint8_t* out = OutputLine(s, y);
    const int64_t end = int64_t(part->xOrigin) + part->info.width;
    // The line is cut into runs because the column and sum arrays in scratch have a fixed size: a
    // run plus R pixels on either side, times the channels, must fit. Runs do not depend on each
    // other, as each one builds its own columns.
    for (int64_t xa = part->xOrigin; xa < end; xa += kDiscChunk) {
      const int32_t n = int32_t(std::min<int64_t>(kDiscChunk, end - xa));
      // The run's columns cover lo to hi - 1, and index 0 of the arrays stands for lo. At the left
      // edge with xa = 0, n = 100 and R = 3, lo is -3 and hi is 103; real pixels start at ia = 0,
      // stored from pixel index 3.
      const int64_t lo = xa - R, hi = xa + n + R;
      const int64_t ia = std::max(lo, wx0), ib = std::min(hi, wx1);
      (sizeof(T) == 1 ? GrowColumns8 : GrowColumns16)(scratch->columns, rows, R, size_t(ia) * C,
                                                      int32_t((ib - ia) * C), int32_t((ia - lo) * C));
      // Must follow the column building, since it copies finished sums. Copying the edge pixel's
      // column gives the same result as limiting each tap of an outside column to the edge. C * 4
      // is the bytes of one pixel's 32-bit sums.
      for (int k = 0; k <= R; ++k) {  // pixels beyond the window repeat its edge
        uint32_t* col = scratch->columns[k];
        for (int64_t px = lo; px < ia; ++px) std::memcpy(col + (px - lo) * C, col + (ia - lo) * C, C * 4);
        for (int64_t px = ib; px < hi; ++px) std::memcpy(col + (px - lo) * C, col + (ib - 1 - lo) * C, C * 4);
      }
      const uint32_t* shifted[kGrid];
      // Shifts each disc column so that index 0 lines up with the run's first pixel: a column at
      // dx = -R starts at 0, and one at dx = 0 starts R pixels in. Its height chooses which of the
      // grown rows it reads.
      for (int32_t d = 0; d < columns; ++d) shifted[d] = scratch->columns[heights[d]] + (dxs[d] + R) * C;
      AddDiscColumns(scratch->sums, shifted, columns, n * C);
      // Inside the window the ring's taps need no limiting.
      const bool inside = xa - R >= wx0 && xa + n + R <= wx1;
      for (int32_t i = 0; i < n; ++i) {
        const int64_t x = xa + i;
        uint32_t c[C], index = 0;
        for (int ch = 0; ch < C; ++ch) c[ch] = Get<T>(in + size_t(x) * kPixel + ch * sizeof(T));
        for (int32_t t = 0; t < 8; ++t) {
          // The unlimited path is chosen by the disc's reach R, so it holds only while the ring
          // reaches no farther sideways than the disc. Lines were already limited when ringRows
          // was filled.
          const int64_t px = inside ? x + ring.entry[t].dx : std::clamp<int64_t>(x + ring.entry[t].dx, wx0, wx1 - 1);
          const uint8_t* p = ringRows[t] + size_t(px) * kPixel;
          for (int ch = 0; ch < C; ++ch) index += AbsDiff(High<T>(c[ch]), High<T>(Get<T>(p + ch * sizeof(T))));
        }
        if (C == 1) index *= 3;
        for (int ch = 0; ch < C; ++ch) {
          // The sum is widened before the multiplication so that the product keeps its high bits
          // ahead of the shift.
          const int64_t mean = int64_t((uint64_t(scratch->sums[i * C + ch]) * m) >> shift);
          Put<T>(out + size_t(x) * kPixel + ch * sizeof(T), Sharpen(c[ch], mean, table[ch][index]));
        }
      }
    }
  }
}

// These wrappers give each depth a plain function for the tables below. They use the default
// kShared, so they write offsets into info and serve one part at a time; SeepBorderRowsFor hands
// out the form that does not.
void SeepBlockBorder8(tagSEEP_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { SeepBlock<uint8_t, 1, true>(i, p, w); }
void SeepBlockBorder16(tagSEEP_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { SeepBlock<uint16_t, 1, true>(i, p, w); }
void SeepBlockBorder24(tagSEEP_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { SeepBlock<uint8_t, 3, true>(i, p, w); }
void SeepBlockBorder48(tagSEEP_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { SeepBlock<uint16_t, 3, true>(i, p, w); }
void SeepBlockCenter8(tagSEEP_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { SeepBlock<uint8_t, 1, false>(i, p, w); }
void SeepBlockCenter16(tagSEEP_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { SeepBlock<uint16_t, 1, false>(i, p, w); }
void SeepBlockCenter24(tagSEEP_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { SeepBlock<uint8_t, 3, false>(i, p, w); }
void SeepBlockCenter48(tagSEEP_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { SeepBlock<uint16_t, 3, false>(i, p, w); }

// As with the smoothing, border and centre are one template with the presence test switched on or
// off, and both use the shared offsets.
void Ausm5BlockBorder8(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm5Block<uint8_t, 1, true>(i, p, w); }
void Ausm5BlockBorder16(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm5Block<uint16_t, 1, true>(i, p, w); }
void Ausm5BlockBorder24(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm5Block<uint8_t, 3, true>(i, p, w); }
void Ausm5BlockBorder48(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm5Block<uint16_t, 3, true>(i, p, w); }
void Ausm5BlockCenter8(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm5Block<uint8_t, 1, false>(i, p, w); }
void Ausm5BlockCenter16(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm5Block<uint16_t, 1, false>(i, p, w); }
void Ausm5BlockCenter24(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm5Block<uint8_t, 3, false>(i, p, w); }
void Ausm5BlockCenter48(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm5Block<uint16_t, 3, false>(i, p, w); }

// Here the two zones come from different templates: the border limits every tap and leaves info
// alone, while the centre keeps a running sum and writes its offsets into info.
void Ausm6BlockBorder8(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm6BlockBorder<uint8_t, 1>(i, p, w); }
void Ausm6BlockBorder16(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm6BlockBorder<uint16_t, 1>(i, p, w); }
void Ausm6BlockBorder24(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm6BlockBorder<uint8_t, 3>(i, p, w); }
void Ausm6BlockBorder48(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm6BlockBorder<uint16_t, 3>(i, p, w); }
void Ausm6BlockCenter8(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm6BlockCenter<uint8_t, 1>(i, p, w); }
void Ausm6BlockCenter16(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm6BlockCenter<uint16_t, 1>(i, p, w); }
void Ausm6BlockCenter24(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm6BlockCenter<uint8_t, 3>(i, p, w); }
void Ausm6BlockCenter48(tagAUSM_INFO* i, const tagAUSM_IMAGE_INFO_EX* p, SAusmScratch* w) { Ausm6BlockCenter<uint16_t, 3>(i, p, w); }

// The rows of these three tables must stay in the order that DepthIndex returns, 8, 16, 24 and 48
// bits, with the border kernel first in each pair.
const tagSEEP_KERNELS kSeep[4] = {{SeepBlockBorder8, SeepBlockCenter8},
                                  {SeepBlockBorder16, SeepBlockCenter16},
                                  {SeepBlockBorder24, SeepBlockCenter24},
                                  {SeepBlockBorder48, SeepBlockCenter48}};
const tagAUSM_KERNELS kAusm5[4] = {{Ausm5BlockBorder8, Ausm5BlockCenter8},
                                   {Ausm5BlockBorder16, Ausm5BlockCenter16},
                                   {Ausm5BlockBorder24, Ausm5BlockCenter24},
                                   {Ausm5BlockBorder48, Ausm5BlockCenter48}};
const tagAUSM_KERNELS kAusm6[4] = {{Ausm6BlockBorder8, Ausm6BlockCenter8},
                                   {Ausm6BlockBorder16, Ausm6BlockCenter16},
                                   {Ausm6BlockBorder24, Ausm6BlockCenter24},
                                   {Ausm6BlockBorder48, Ausm6BlockCenter48}};

// The -1 for any other depth must be tested before it is used as an index; the functions below
// turn it into a null result.
int DepthIndex(uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return 0;
    case 16: return 1;
    case 24: return 2;
    case 48: return 3;
    default: return -1;
  }
}

}  // namespace

// The vector-unit variants: never chosen, since no vector unit is reported.
void Ausm5BlockCenter24MMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch* w) {
  Ausm5BlockCenter24(info, part, w);
}
void Ausm6BlockCenter24MMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch* w) {
  Ausm6BlockCenter24(info, part, w);
}
void Ausm6BlockCenter24EMMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch* w) {
  Ausm6BlockCenter24(info, part, w);
}

// The result points into a constant table, so the caller does not own it. It is null for a depth
// without kernels.
const tagSEEP_KERNELS* SeepKernelsFor(uint32_t bitsPerPixel) {
  const int i = DepthIndex(bitsPerPixel);
  return i < 0 ? nullptr : &kSeep[i];
}
const tagAUSM_KERNELS* Ausm5KernelsFor(uint32_t bitsPerPixel) {
  const int i = DepthIndex(bitsPerPixel);
  return i < 0 ? nullptr : &kAusm5[i];
}
// Only for parts whose taps all lie inside the window, since these kernels test nothing. Border
// parts need SeepBorderRowsFor.
SeepKernel SeepRowKernelFor(uint32_t bitsPerPixel) {
  switch (DepthIndex(bitsPerPixel)) {
    case 0: return SeepBlockRows<uint8_t, 1>;
    case 1: return SeepBlockRows<uint16_t, 1>;
    case 2: return SeepBlockRows<uint8_t, 3>;
    case 3: return SeepBlockRows<uint16_t, 3>;
    default: return nullptr;
  }
}

// The last template argument turns off the shared offsets, so several parts may use one info at
// once.
SeepKernel SeepBorderRowsFor(uint32_t bitsPerPixel) {
  switch (DepthIndex(bitsPerPixel)) {
    case 0: return SeepBlock<uint8_t, 1, true, false>;
    case 1: return SeepBlock<uint16_t, 1, true, false>;
    case 2: return SeepBlock<uint8_t, 3, true, false>;
    case 3: return SeepBlock<uint16_t, 3, true, false>;
    default: return nullptr;
  }
}

const tagAUSM_KERNELS* Ausm5RowKernelsFor(uint32_t bitsPerPixel) {
  // Both zones keep their offsets in local arrays here, unlike the kernels in kAusm5. The order of
  // rows and pairs is the same.
  static const tagAUSM_KERNELS kRows[4] = {{Ausm5Block<uint8_t, 1, true, false>, Ausm5Block<uint8_t, 1, false, false>},
                                           {Ausm5Block<uint16_t, 1, true, false>, Ausm5Block<uint16_t, 1, false, false>},
                                           {Ausm5Block<uint8_t, 3, true, false>, Ausm5Block<uint8_t, 3, false, false>},
                                           {Ausm5Block<uint16_t, 3, true, false>, Ausm5Block<uint16_t, 3, false, false>}};
  const int i = DepthIndex(bitsPerPixel);
  return i < 0 ? nullptr : &kRows[i];
}

AusmKernel Ausm6RowKernelFor(uint32_t bitsPerPixel) {
  // The fast kernel is null without AVX2, when plain kernels are asked for, or at an unknown
  // depth. The first two cases fall back to Ausm6BlockRows, and the last ends in null below.
  // Either kernel serves border and centre alike, so one pointer is returned instead of a pair.
  if (AusmKernel fast = Ausm6RowsFastFor(bitsPerPixel)) return fast;
  switch (DepthIndex(bitsPerPixel)) {
    case 0: return Ausm6BlockRows<uint8_t, 1>;
    case 1: return Ausm6BlockRows<uint16_t, 1>;
    case 2: return Ausm6BlockRows<uint8_t, 3>;
    case 3: return Ausm6BlockRows<uint16_t, 3>;
    default: return nullptr;
  }
}

// Takes effect the next time Ausm6RowKernelFor is called, so set it before the kernel is picked.
void AusmUsePlainKernels(bool plain) { s_UsePlainKernels = plain; }
bool AusmPlainKernels() { return s_UsePlainKernels; }

const tagAUSM_KERNELS* Ausm6KernelsFor(uint32_t bitsPerPixel) {
  const int i = DepthIndex(bitsPerPixel);
  return i < 0 ? nullptr : &kAusm6[i];
}

}  // namespace Ausm
