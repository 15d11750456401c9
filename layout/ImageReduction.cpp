/*
 * Shrinks the target rectangle of the one-bit page into rows of one byte a pixel.
 * build_reduced_image works out the covered bytes and the sizes, obtains the rows, lets the
 * reducer for the factor fill them and then publishes them in reduce_image. The reducers read the
 * page through Byte, which hides whatever lies outside the target. Gap closing comes last because
 * it works on the published image.
 */
#include "ImageReduction.h"

#include <algorithm>

#include "BlockSelection.h"
#include "ReductionTables.h"
#include "bm.h"

namespace {

struct Source {
  int firstByte, lastByte;  // covered bytes of a row
  int x0, x1, y0, y1;       // the target, inclusive
};

// A covered byte of a source row with the pixels outside the target cleared; rows past the
// target are white.
uint8_t Byte(const Source& s, int y, int k) {
  // This test comes before the read, so a short last band never touches rows below the target.
  if (y > s.y1) return 0;
  uint8_t b = scimg.baseAddr[size_t(y) * size_t(scimg.rowBytes) + size_t(k)];
  // With x0 = 11 the mask is 0x1F and drops three pixels; with x1 = 11 it is 0xF0 and keeps four.
  // Both apply when the target lies within one byte.
  if (k == s.x0 / 8) b &= uint8_t(0xFF >> (s.x0 % 8));
  if (k == s.x1 / 8) b &= uint8_t(0xFF << (7 - s.x1 % 8));
  return b;
}

void ReduceBy1(const Source& s, uint8_t** rows, int bands) {
  for (int j = 1; j <= bands; ++j)
    for (int k = s.firstByte; k <= s.lastByte; ++k) {
      uint8_t b = Byte(s, s.y0 + j - 1, k);
      uint8_t* out = rows[j] + 2 + 8 * (k - s.firstByte);
      for (int bit = 0; bit < 8; ++bit) out[bit] = (b >> (7 - bit)) & 1;
    }
}

void ReduceBy2(const Source& s, uint8_t** rows, int bands) {
  for (int j = 1; j <= bands; ++j) {
    int y = s.y0 + 2 * (j - 1);
    for (int k = s.firstByte; k <= s.lastByte; ++k) {
      uint8_t a = Byte(s, y, k), b = Byte(s, y + 1, k);
      uint8_t* out = rows[j] + 2 + 4 * (k - s.firstByte);
      // The index holds four pixels of the upper row above four of the lower; bit 1 of the entry
      // is the left output pixel, bit 0 the right.
      unsigned hi = r2_entry(unsigned(a >> 4) << 4 | unsigned(b >> 4));
      unsigned lo = r2_entry(unsigned(a & 15) << 4 | unsigned(b & 15));
      out[0] = (hi >> 1) & 1;
      out[1] = hi & 1;
      out[2] = (lo >> 1) & 1;
      out[3] = lo & 1;
    }
  }
}

void ReduceBy4(const Source& s, uint8_t** rows, int bands) {
  for (int j = 1; j <= bands; ++j) {
    int y = s.y0 + 4 * (j - 1);
    bool shortBand = y + 3 > s.y1;
    for (int k = s.firstByte; k <= s.lastByte; ++k) {
      uint8_t b[4], next[4];
      for (int i = 0; i < 4; ++i) {
        b[i] = Byte(s, y + i, k);
        next[i] = k < s.lastByte ? Byte(s, y + i, k + 1) : 0;
      }
      unsigned left = 0, right = 0;
      for (int i = 0; i < 4; ++i) {
        // Builds a 16-bit table index with the top row in the highest four bits.
        left = left << 4 | unsigned(b[i] >> 4);
        right = right << 4 | unsigned(b[i] & 15);
      }
      uint8_t* out = rows[j] + 2 + 2 * (k - s.firstByte);
      out[0] = r4_black(left);
      out[1] = r4_black(right);
      // The overrides need black in all four rows and row y + 3 is white here, so neither could
      // apply.
      if (shortBand) continue;
      bool middle = true, edge = k < s.lastByte;
      for (int i = 0; i < 4; ++i) {
        // 0x18 selects the two pixels on either side of the byte's middle, where a thin stroke
        // would be split between both blocks.
        middle = middle && (b[i] & 0x18);
        edge = edge && ((b[i] & 0x01) || (next[i] & 0x80));
      }
      if (middle) out[0] = out[1] = 1;
      else if (edge) out[1] = 1;
    }
  }
}

}  // namespace

// Any r other than 1 or 2 is reduced by 4.
void build_reduced_image(int r) {
  Source s{trect.x0 / 8, (trect.x0 + trect.width - 1) / 8, trect.x0, trect.x0 + trect.width - 1, trect.y0,
           trect.y0 + trect.height - 1};
  int covered = 8 * (s.lastByte - s.firstByte + 1);
  int bands = (trect.height + r - 1) / r;
  // For x0 11, width 20, height 10 and r 4, bytes 1 to 3 cover 24 pixels, giving 3 bands, width 9
  // and height 5.
  int width = covered / r + 3, height = bands + 2;
  int storage = r == 1 ? width + 1 : covered / r + 4;
  uint8_t** rows = bm_red_image(size_t(height), size_t(storage));
  if (r == 1) ReduceBy1(s, rows, bands);
  else if (r == 2) ReduceBy2(s, rows, bands);
  else ReduceBy4(s, rows, bands);
  // Must be set before the gap filling, which takes its rows and sizes from here. The x origin is
  // the byte boundary, not the target's left edge.
  reduce_image = ReducedImage{uint16_t(8 * s.firstByte), uint16_t(trect.y0), uint16_t(width), uint16_t(height), rows};
  if (r == 2 && scimg.resolution / r > 99) fill_reduced_gaps();
}

// Document type 0 closes gaps along rows only, type 1 along columns only, others do both, the
// column pass seeing the row pass's fills. Black-white-black becomes solid, while a gap of two
// pixels stays.
void fill_reduced_gaps() {
  uint8_t** p = reduce_image.rows;
  int w = reduce_image.width, h = reduce_image.height;
  if (DOCUMENT_T != 1)
    for (int j = 1; j <= h - 2; ++j)
      for (int c = 2; c <= w - 3; ++c)
        if (p[j][c] && !p[j][c + 1] && c + 2 < w && p[j][c + 2]) p[j][c + 1] = 1;
  if (DOCUMENT_T != 0)
    for (int c = 2; c <= w - 2; ++c)
      for (int j = 1; j <= h - 3; ++j)
        if (p[j][c] && !p[j + 1][c] && p[j + 2][c]) p[j + 1][c] = 1;
}
