// Invisible lines beside and through non-text blocks.
#include "InvisibleLines.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "BlockSelection.h"
#include "RecordSorts.h"
#include "bm.h"

namespace {

// The top bit of a run's start column marks the run as taken by a chain, so start columns must
// stay below 0x8000 and have to be read through Start while marks are set.
constexpr uint16_t kVisited = 0x8000;
constexpr uint16_t kLineDrawing = 0x20;

bool Black(uint8_t** image, int x, int y) { return image[y][x] & 1; }

linegap* Gap(rectblock* c, int type, int x0, int x1, int y0, int y1) {
  int16_t r[4] = {int16_t(x0), int16_t(x1), int16_t(y0), int16_t(y1)};
  return new_linegap(r, type, c);
}

// A vertical gap beside c in column x, from c's top down through the white below it.
void SideColumn(rectblock* p, const rectblock* c, uint8_t** image, int x) {
  if (x < 0 || x >= IMAGE_WIDTH) return;
  int black = 0;
  for (int y = c->y0; y <= c->y1 && black < 4; ++y) black += Black(image, x, y);
  // Three black pixels beside c still give a gap, the fourth rules it out. Below c the first black
  // pixel ends the line.
  if (black >= 4) return;
  int end = c->y1;
  while (end + 1 <= p->y1 && end + 1 < IMAGE_HEIGHT && !Black(image, x, end + 1)) ++end;
  Gap(p, kGapVertical, x, x, c->y0, end);
}

// A horizontal gap beside c in row y, from c's left side out through the white to its right.
void SideRow(rectblock* p, const rectblock* c, uint8_t** image, int y) {
  if (y < 0 || y >= IMAGE_HEIGHT) return;
  int black = 0;
  for (int x = c->x0; x <= c->x1 && black < 4; ++x) black += Black(image, x, y);
  if (black >= 4) return;
  int end = c->x1;
  while (end + 1 <= p->x1 && end + 1 < IMAGE_WIDTH && !Black(image, end + 1, y)) ++end;
  Gap(p, kGapHorizontal, c->x0, end, y, y);
}

int Start(const uint16_t* row, int k) { return row[2 + 2 * k] & ~kVisited; }
int End(const uint16_t* row, int k) { return row[3 + 2 * k]; }
bool Visited(const uint16_t* row, int k) { return row[2 + 2 * k] & kVisited; }

// The first unvisited run of a row overlapping [xs, xe], or -1; runs stand in x order, so
// one starting beyond xe ends the look.
int Overlapping(const uint16_t* row, int xs, int xe, bool unvisitedOnly) {
  for (int k = 0; k < row[0]; ++k) {
    if (Start(row, k) > xe) return -1;
    if (End(row, k) >= xs && (!unvisitedOnly || !Visited(row, k))) return k;
  }
  return -1;
}

// Merges gaps of one direction sorted by their leading coordinate (y0 for horizontal gaps,
// x0 for vertical ones). Merged-away entries become null.
void Merge(linegap** a, int n, bool vertical) {
  // lo and hi run across the gaps' direction, s0 and s1 along it, so one loop serves both
  // directions. The last two return references because the merge writes through them.
  auto lo = [&](linegap* g) { return vertical ? g->x0 : g->y0; };
  auto hi = [&](linegap* g) { return vertical ? g->x1 : g->y1; };
  auto s0 = [&](linegap* g) -> int16_t& { return vertical ? g->y0 : g->x0; };
  auto s1 = [&](linegap* g) -> int16_t& { return vertical ? g->y1 : g->x1; };
  int tolerance = vertical ? VSPOINTI : HSPOINTI;
  for (int i = 0; i < n; ++i) {
    linegap* g = a[i];
    if (!g) continue;
    for (int j = i + 1; j < n; ++j) {
      linegap* b = a[j];
      if (!b) continue;
      int d = lo(b) - hi(g);
      // The sort by leading coordinate lets the search end here: later entries start no nearer to
      // g.
      if (d > 1) break;
      bool overlap = s1(b) >= s0(g) && s0(b) <= s1(g);
      // Neighbouring lines merge only when both ends nearly agree. Columns 10 and 11 with rows
      // 100..200 and 101..199 become columns 10..11, rows 100..200, given a tolerance of at least
      // 1; g then also reaches column 12.
      if (d == 1) {
        if (!overlap || std::abs(s0(b) - s0(g)) > tolerance || std::abs(s1(b) - s1(g)) > tolerance) continue;
        if (vertical) g->x1 = std::max(g->x1, b->x1);
        else g->y1 = std::max(g->y1, b->y1);
      } else if (s0(b) - s1(g) > 2 || s0(g) - s1(b) > 2) {
        // On a shared line, pieces may leave one pixel uncovered: 10..20 and 22..30 join to
        // 10..30, but 23..30 stays apart.
        continue;
      }
      s0(g) = std::min(s0(g), s0(b));
      s1(g) = std::max(s1(g), s1(b));
      a[j] = nullptr;
    }
  }
}

}  // namespace

// The rectangle comes as both x values, then both y values. Appending at the tail keeps the list
// in order of creation.
linegap* new_linegap(const int16_t* rect, int type, rectblock* c) {
  auto* g = static_cast<linegap*>(bm_mem_man(sizeof(linegap)));
  g->type = uint8_t(type);
  g->x0 = rect[0];
  g->x1 = rect[1];
  g->y0 = rect[2];
  g->y1 = rect[3];
  g->next = nullptr;
  if (c->gapTail) static_cast<linegap*>(c->gapTail)->next = g;
  else c->gapHead = g;
  c->gapTail = g;
  return g;
}

void make_gap(rectblock* p, uint8_t** image) {
  for (rectblock* c = p->nonTextHead; c; c = c->next) {
    if (c->flags & kLineDrawing) continue;
    // The two masks differ in two bits: kind 0x20 gets only the side columns, kind 0x10 only the
    // rows above and below.
    if (c->kind & 0x6E) {
      SideColumn(p, c, image, c->x0 - 1);
      SideColumn(p, c, image, c->x1 + 1);
    }
    if (c->kind & 0x5E) {
      SideRow(p, c, image, c->y0 - 1);
      SideRow(p, c, image, c->y1 + 1);
    }
  }
}

// Runs hold image columns, while row indices count from the picture's top. The first pass chains
// overlapping runs downwards into vertical gaps, marking them in the picture's own rows; the
// second removes the marks and turns wide runs into horizontal gaps.
void make_pic_gap(rectblock* p, rectblock* pic) {
  if (!pic->rows) return;
  int h = pic->height;
  for (int i = 0; i < h; ++i) {
    uint16_t* row = pic->rows[i];
    for (int k = 0; k < row[0]; ++k) {
      if (Visited(row, k)) continue;
      row[2 + 2 * k] |= kVisited;
      int xs = Start(row, k), xe = End(row, k);
      int j = i;
      while (j + 1 < h) {
        uint16_t* next = pic->rows[j + 1];
        int m = Overlapping(next, xs, xe, true);
        if (m < 0) break;
        // The chain keeps only the columns common to its runs, so a straight line fits through it:
        // 10..40, then 20..60, then 35..50 leave 35..40, and the gap stands at column 37.
        xs = std::max(xs, Start(next, m));
        xe = std::min(xe, End(next, m));
        next[2 + 2 * m] |= kVisited;
        ++j;
      }
      bool reached = j == h - 1;
      // kRow is the row that broke the chain, or the picture's last row if none did. In both cases
      // the gap ends at row j.
      int kRow = reached ? j : j + 1;
      if (kRow - i >= MAXFONT_VRI / 2) {
        int x = (xs + xe) / 2;
        Gap(p, kGapVertical, x, x, pic->y0 + i, pic->y0 + (reached ? kRow : kRow - 1));
      } else {
        // Too short: the rows below may still start chains of their own.
        for (int r = i + 1; r <= j; ++r) {
          // The final [xs, xe] lies inside each run of the chain, so with disjoint runs this look
          // finds the same runs again without a stored list.
          int m = Overlapping(pic->rows[r], xs, xe, false);
          if (m >= 0) pic->rows[r][2 + 2 * m] &= uint16_t(~kVisited);
        }
      }
    }
  }
  for (int i = 0; i < h; ++i) {
    uint16_t* row = pic->rows[i];
    for (int k = 0; k < row[0]; ++k) {
      // The marks must go before the rows are used elsewhere, since a marked start would read as a
      // column beyond 0x8000.
      row[2 + 2 * k] &= uint16_t(~kVisited);
      if (End(row, k) - Start(row, k) >= MAXFONT_HRI / 2 - 1)
        Gap(p, kGapHorizontal, Start(row, k), End(row, k), pic->y0 + i, pic->y0 + i);
    }
  }
}

// Sorts the gap pointers into one array, horizontal ones first, then vertical, then other types in
// their old order, merges the first two parts separately and relinks what is left.
void rearrange_invisible_line(rectblock* p) {
  int n = 0;
  for (auto* g = static_cast<linegap*>(p->gapHead); g; g = g->next) ++n;
  if (!n) return;
  size_t bytes = size_t(n) * sizeof(linegap*);
  auto** a = static_cast<linegap**>(bm_tmpmem_man(bytes));
  int nh = 0, nv = 0, k = 0;
  for (auto* g = static_cast<linegap*>(p->gapHead); g; g = g->next)
    if (g->type == kGapHorizontal) a[k++] = g;
  nh = k;
  for (auto* g = static_cast<linegap*>(p->gapHead); g; g = g->next)
    if (g->type == kGapVertical) a[k++] = g;
  nv = k - nh;
  for (auto* g = static_cast<linegap*>(p->gapHead); g; g = g->next)
    if (g->type != kGapHorizontal && g->type != kGapVertical) a[k++] = g;
  // Merge relies on this order to stop its search early.
  bbsort_wordoffset(reinterpret_cast<void**>(a), nh, offsetof(linegap, y0));
  bbsort_wordoffset(reinterpret_cast<void**>(a + nh), nv, offsetof(linegap, x0));
  Merge(a, nh, false);
  Merge(a + nh, nv, true);
  linegap* last = nullptr;
  p->gapHead = nullptr;
  for (int i = 0; i < n; ++i) {
    linegap* g = a[i];
    if (!g) continue;
    // A merged gap may cover several lines; its leading one stands for all, so rows 12..14 become
    // row 12.
    if (i < nh) g->y1 = g->y0;
    else if (i < nh + nv) g->x1 = g->x0;
    if (last) last->next = g;
    else p->gapHead = g;
    last = g;
  }
  // Merge never clears the first entry of a part, so with n above zero at least one gap is left
  // and last is set.
  last->next = nullptr;
  p->gapTail = last;
  bm_free_tmpmem(a, bytes);
}
