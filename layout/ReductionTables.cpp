// The reduction tables, made from their rules.
//
// r_table2 is the any-black rule: an output pixel is black when any of the 2 x 2 source
// pixels it stands for is black.
//
// r_table4 decides a 4 x 4 block by its number n of black pixels and how they lie:
//   n <= 2  white; n >= 8  black;
//   n = 3 .. 6  black when some 3 or more of them hang together (8-connected), so any straight
//               run of 3 along a row, column or diagonal is black and scattered specks are not;
//   n = 7  black unless the pixels split into two clusters (8-connected) lying in opposite
//          2 x 2 corners, the mark of two strokes crossing the block's corners, not a stroke.
// Of the patterns with 3, 4, 5, 6 and 7 black pixels this makes 132 of 560, 999 of 1820,
// 3572 of 4368, 7626 of 8008 and 11436 of 11440 black.
#include "ReductionTables.h"

namespace {

bool Pixel(unsigned block, int r, int c) { return (block >> (15 - (4 * r + c))) & 1; }

// The sizes of the 8-connected clusters of a block's black pixels, and the cluster of each pixel.
int Clusters(unsigned block, int* sizes, int* of) {
  int n = 0;
  for (int p = 0; p < 16; ++p) of[p] = -1;
  for (int p = 0; p < 16; ++p) {
    if (!Pixel(block, p / 4, p % 4) || of[p] >= 0) continue;
    int stack[16], top = 0;
    stack[top++] = p;
    of[p] = n;
    sizes[n] = 0;
    while (top) {
      int q = stack[--top];
      ++sizes[n];
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          int r = q / 4 + dr, c = q % 4 + dc;
          if (r < 0 || r > 3 || c < 0 || c > 3 || !Pixel(block, r, c) || of[4 * r + c] >= 0) continue;
          of[4 * r + c] = n;
          stack[top++] = 4 * r + c;
        }
    }
    ++n;
  }
  return n;
}

// Which 2 x 2 corner (0 top left, 1 top right, 2 bottom left, 3 bottom right) holds all of a
// cluster, or -1.
int CornerOf(const int* of, int cluster) {
  int corner = -1;
  for (int p = 0; p < 16; ++p) {
    if (of[p] != cluster) continue;
    int k = (p / 4 >= 2) * 2 + (p % 4 >= 2);
    if (corner >= 0 && corner != k) return -1;
    corner = k;
  }
  return corner;
}

bool Block4Black(unsigned block) {
  int n = __builtin_popcount(block);
  if (n <= 2) return false;
  if (n >= 8) return true;
  int sizes[16], of[16];
  int clusters = Clusters(block, sizes, of);
  if (n == 7) {
    if (clusters != 2) return true;
    int a = CornerOf(of, 0), b = CornerOf(of, 1);
    return !(a >= 0 && b >= 0 && a + b == 3);
  }
  for (int k = 0; k < clusters; ++k)
    if (sizes[k] >= 3) return true;
  return false;
}

struct Tables {
  uint8_t two[kRTable2Bytes] = {};
  uint8_t four[kRTable4Bytes] = {};
  Tables() {
    for (unsigned i = 0; i < 256; ++i) {
      unsigned m = (i >> 4) | (i & 15);
      unsigned e = ((m & 0xC) ? 2 : 0) | ((m & 0x3) ? 1 : 0);
      two[i >> 2] |= uint8_t(e << (6 - 2 * (i & 3)));
    }
    for (unsigned i = 0; i < 65536; ++i)
      if (Block4Black(i)) four[i >> 3] |= uint8_t(1 << (i & 7));
  }
};

const Tables& Made() {
  static const Tables t;
  return t;
}

}  // namespace

const uint8_t* r_table2() { return Made().two; }
const uint8_t* r_table4() { return Made().four; }
