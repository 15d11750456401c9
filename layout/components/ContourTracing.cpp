/*
 * Scans a bitmap for shapes, walks their outer boundaries and turns the run ends met on the way
 * into sorted row outlines. trace_shapes finds black starts for search_one, while search_zero gets
 * a white start from its caller; both use Follow, with BlackSide or WhiteSide deciding which
 * neighbours qualify. Ends go from add_y_list through the per-row collector to sort_outl.
 * Collector rows must be empty when a trace begins, so they are emptied before it ends. The marks
 * left in the image, with the long-run table, let later scans pass over traced shapes.
 */
#include "ContourTracing.h"

#include <algorithm>

#include "BlockSelection.h"
#include "RecordLists.h"
#include "TraceTables.h"
#include "bm.h"

// At 0 PickLong takes every row for full and enters nothing. It must match the size the rows were
// given, as pair_into_row checks no bound.
int long_pair_capacity = 0;

namespace {

// The tracing marks keep the low bit, so colour can be read from traced and untraced pixels alike.
bool Black(uint8_t** image, int x, int y) { return image[y][x] & 1; }

size_t BufferEntries() { return 2 * size_t(IMAGE_WIDTH) + 3; }

// A boundary visit's mark: the end flag in the high nibble over the pixel's own low bit; a
// right end is never turned into a left end, and a passed pixel keeps an end it has.
void MarkVisit(uint8_t& p, int flag, uint8_t low) {
  // trace_shapes jumps from a left-end mark to the next right-end mark, so a right end overwritten
  // by a left one would carry the jump past the run.
  if (flag == kEndRight) p = uint8_t(0x10 | low);
  else if (flag == kEndLeft && p != (0x10 | low)) p = uint8_t(0x20 | low);
  else if (flag == kEndBoth) p = uint8_t(0x30 | low);
  else if (!flag && p == low) p = uint8_t(0x30 | low);
}

// The black side: a neighbour qualifies by its low bit; passed pixels count toward the
// contour length.
struct BlackSide {
  uint8_t** image;
  // Takes the first black neighbour in the order search_map lists for the incoming direction d.
  // map_inf, read at the same place, tells which run ends that turn leaves at the pixel.
  bool Next(int x, int y, int d, int* dir, int* nx, int* ny, int* flag) const {
    const uint8_t* row = search_map[d - 1];
    for (int k = 1; k <= row[0]; ++k) {
      int n = row[k];
      int xx = x + around_center[n][0], yy = y + around_center[n][1];
      if (!Black(image, xx, yy)) continue;
      *dir = n;
      *nx = xx;
      *ny = yy;
      *flag = map_inf[d - 1][k];
      return true;
    }
    return false;
  }
  void Mark(int x, int y, int flag) const { MarkVisit(image[y][x], flag, 1); }
  bool Branch(int x, int y, int d) const { return test_one_branch(image, x, y, d); }
  bool Untraced(int x, int y) const { return image[y][x] == 1; }
};

struct WhiteSide {
  uint8_t** image;
  bool Next(int x, int y, int d, int* dir, int* nx, int* ny, int* flag) const {
    return right_most_zero(image, d, x, y, dir, nx, ny, flag);
  }
  void Mark(int x, int y, int flag) const { MarkVisit(image[y][x], flag, 0); }
  bool Branch(int x, int y, int d) const { return test_zero_branch(image, x, y, d); }
  // White steps need no count, as search_zero ignores the result of Follow.
  bool Untraced(int, int) const { return false; }
};

struct Box {
  int x0, x1, y0, y1;
  void Grow(int x, int y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
};

// Follows the boundary from the start (already recorded and marked) until it comes back with
// no untraced branch left; returns the steps onto untraced pixels. The path depends on the
// low bits alone, so leaving the start twice in one direction would only repeat a lap: that
// ends the trace too.
template <typename Side>
uint32_t Follow(const Side& side, int sx, int sy, Box* box, outline_entry* collector) {
  int d = 0, x = sx, y = sy, flag = 0;
  // The flag of this first step is dropped, because the caller has already recorded the ends of
  // the start.
  if (!side.Next(sx, sy, 4, &d, &x, &y, &flag)) return 0;
  box->Grow(x, y);
  uint32_t steps = 0;
  unsigned left = 0;
  for (;;) {
    int dir, nx, ny, f;
    if (!side.Next(x, y, d, &dir, &nx, &ny, &f)) return steps;
    // The ends belong to the pixel being left, not the one entered, since the flag depends on both
    // the way in and the way out.
    if (f) add_y_list(x, y, f, collector);
    side.Mark(x, y, f);
    box->Grow(nx, ny);
    if (side.Untraced(nx, ny)) ++steps;
    d = dir;
    x = nx;
    y = ny;
    if (x != sx || y != sy) continue;
    // Bit d stands for the direction of arrival, which alone settles the way on from the start.
    if (!side.Branch(x, y, d) || (left & (1u << d))) return steps;
    left |= 1u << d;
  }
}

template <typename Record>
void BuildOutline(Record* r, outline_entry* collector, int16_t* a, int16_t* b) {
  int rows = r->y1 - r->y0 + 1;
  r->rows = static_cast<uint16_t**>(bm_mem_man(size_t(rows) * sizeof(uint16_t*)));
  const size_t bound = BufferEntries() - 1;
  for (int i = 0; i < rows; ++i) {
    outline_entry& e = collector[r->y0 + i];
    // Buffers A and B hold 2 x IMAGE_WIDTH + 2 ends each; a row beyond that cannot be built.
    if (e.leftCount > bound || e.rightCount > bound) nrerror(kErrArenaFull);
    // Word 0 is the count and the ends follow from word 1, the form sort_outl reads. The chains
    // are in order of visit, hence the sorting below.
    a[0] = int16_t(e.leftCount);
    b[0] = int16_t(e.rightCount);
    int n = 1;
    for (h_outline* c = e.left; c; c = c->next) a[n++] = int16_t(c->value);
    n = 1;
    for (h_outline* c = e.right; c; c = c->next) b[n++] = int16_t(c->value);
    std::sort(a + 1, a + 1 + a[0]);
    std::sort(b + 1, b + 1 + b[0]);
    r->rows[i] = sort_outl(a, b);
    // The cells go with bm_quit_houtline, so the next trace must not chain onto them.
    e = outline_entry{0, 0, nullptr, nullptr};
  }
  r->flags |= kCompRebuilt;
}

// Overwrites the first pixel of a run of at least PAIRT pixels with the long-run mark, so that a
// scan meeting it can look up the end. The runs come from the outline, so one may span holes.
template <typename Record>
void PickLong(Record* r, uint16_t** longRuns, uint8_t** image, uint8_t mark) {
  for (int i = 0; i < r->y1 - r->y0 + 1; ++i) {
    const uint16_t* row = r->rows[i];
    int y = r->y0 + i;
    for (int k = 0; k < row[0]; ++k) {
      int xs = row[2 + 2 * k], xe = row[3 + 2 * k];
      if (xe - xs + 1 < PAIRT) continue;
      // A run takes two values: a capacity of 9 has room for 4 runs.
      if (longRuns[y][0] >= long_pair_capacity / 2) continue;  // a full row: the run is walked instead
      pair_into_row(xs, xe, y, longRuns);
      image[y][xs] = mark;
    }
  }
}

}  // namespace

// Looks at the neighbours still ahead in the scan, the right one and the three below; marked ones
// do not count, as the test is for the value 1. The image must be readable one column to either
// side and one row below.
int single_one(uint8_t** image, int x, int y) {
  return image[y][x + 1] != 1 && image[y + 1][x - 1] != 1 && image[y + 1][x] != 1 && image[y + 1][x + 1] != 1;
}

// Tries the directions after the last one search_map lists for d, up to 6, for a black pixel that
// still holds 1. Follow asks this on returning to the start, to learn whether to go on.
int test_one_branch(uint8_t** image, int x, int y, int d) {
  const uint8_t* row = search_map[d - 1];
  for (int n = row[row[0]] + 1; n <= 6; ++n)
    if (image[y + around_center[n][1]][x + around_center[n][0]] == 1) return 1;
  return 0;
}

// Looks for white that still holds 0. Directions 4 and 6 count at once, but 5, 3 and 1 need the
// pixel beside them to be white: with (x + 1, y) black, direction 5 would be a mere corner
// contact.
int test_zero_branch(uint8_t** image, int x, int y, int d) {
  const uint8_t* row = search_map[d - 1];
  for (int n = row[row[0]] + 1; n <= 6; ++n) {
    if (image[y + around_center[n][1]][x + around_center[n][0]] != 0) continue;
    bool counts = n == 4 || n == 6 || (n == 5 && !Black(image, x + 1, y)) || (n == 3 && !Black(image, x, y + 1)) ||
                  (n == 1 && !Black(image, x - 1, y));
    if (counts) return 1;
  }
  return 0;
}

// Marked white still qualifies, because the low bit alone is tested; a boundary may have to pass
// the same pixel again.
int right_most_zero(uint8_t** image, int d, int x, int y, int* dir, int* nx, int* ny, int* flag) {
  const uint8_t* row = search_map[d - 1];
  for (int k = 1; k <= row[0]; ++k) {
    int n = row[k];
    int xx = x + around_center[n][0], yy = y + around_center[n][1];
    if (Black(image, xx, yy)) continue;
    // A diagonal step must keep 4-connection through the pixel beside it.
    if ((n == 3 && Black(image, x, y + 1)) || (n == 5 && Black(image, x + 1, y)) ||
        (n == 1 && Black(image, x - 1, y)) || (n == 7 && Black(image, x, y - 1)))
      continue;
    *dir = n;
    *nx = xx;
    *ny = yy;
    *flag = map_inf[d - 1][k];
    return 1;
  }
  return 0;
}

// kEndBoth is 48 = 16 + 32, so a run one pixel wide enters both chains with the same x. A repeated
// visit can add an x again; sort_outl absorbs the repeats.
void add_y_list(int x, int y, int flag, outline_entry* collector) {
  outline_entry& e = collector[y];
  if (flag & kEndRight) {
    h_outline* c = bm_h_outline();
    c->value = uint16_t(x);
    c->next = e.right;
    e.right = c;
    ++e.rightCount;
  }
  if (flag & kEndLeft) {
    h_outline* c = bm_h_outline();
    c->value = uint16_t(x);
    c->next = e.left;
    e.left = c;
    ++e.leftCount;
  }
}

// Needs ascending ends and at least one left end. Left 3, 3, 8 and right 5, 5, 10 give 2, 2, 3, 5,
// 8, 10: the second 3 is ignored while the run is open, the second 5 sets the same end again, and
// 8 lies beyond 5 + 1, so 3 to 5 is emitted.
uint16_t* sort_outl(const int16_t* left, const int16_t* right) {
  // Two passes over the merge: the first counts the runs, the second writes them.
  uint16_t* out = nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    int k = 0, i = 2, j = 1;
    int start = left[1], end = left[1];
    bool open = true;
    auto emit = [&](int s, int e) {
      if (out) {
        out[2 + 2 * k] = uint16_t(s);
        out[3 + 2 * k] = uint16_t(e);
      }
      ++k;
    };
    while (i <= left[0] || j <= right[0]) {
      // On a tie the left end goes first. With left 3, 7 and right 5, 7 this gives 3 to 5 and 7 to
      // 7; the other order would stretch the first run to 7.
      bool takeLeft = i <= left[0] && (j > right[0] || left[i] <= right[j]);
      if (!takeLeft) {
        end = right[j++];
        open = false;
        continue;
      }
      int v = left[i++];
      if (open) continue;
      // A run that begins right after the last end joins it: left 3, 6 and right 5, 9 give the
      // single run 3 to 9.
      if (v > end + 1) {
        emit(start, end);
        start = end = v;
      }
      open = true;
    }
    // No further left end comes to close the last run, so it is emitted here. The max keeps its
    // end from falling before its start: left 5 with right 2 gives 5 to 5.
    emit(start, std::max(start, end));
    if (out) break;
    out = static_cast<uint16_t*>(bm_mem_man((2 + 2 * size_t(k)) * sizeof(uint16_t)));
    out[0] = out[1] = uint16_t(k);
  }
  return out;
}

void put_outline_into_element(rectblock* c, outline_entry* collector, int16_t* a, int16_t* b) {
  BuildOutline(c, collector, a, b);
}

void put_outline_into_element(white* w, outline_entry* collector, int16_t* a, int16_t* b) {
  BuildOutline(w, collector, a, b);
}

// Pairs begin at word 1 here, not at word 2 as in outline rows. The result is -1 if no run in the
// table starts at x.
int other_half(int x, int y, uint16_t** longRuns) {
  const uint16_t* row = longRuns[y];
  for (int k = 0; k < row[0]; ++k)
    if (row[1 + 2 * k] == x) return row[2 + 2 * k];
  return -1;
}

// Does not check for room, so the caller must, as PickLong does.
void pair_into_row(int xs, int xe, int y, uint16_t** longRuns) {
  uint16_t* row = longRuns[y];
  row[1 + 2 * row[0]] = uint16_t(xs);
  row[2 + 2 * row[0]] = uint16_t(xe);
  ++row[0];
}

void pick_long_pair(rectblock* c, uint16_t** longRuns, uint8_t** image) { PickLong(c, longRuns, image, kMarkLongRun); }

void pick_wlong_pair(white* w, uint16_t** longRuns, uint8_t** image) {
  PickLong(w, longRuns, image, kMarkWhiteLongRun);
}

void search_one(uint8_t** image, int x, int y, rectblock* c, uint16_t** longRuns, outline_entry* collector) {
  // Whatever their names say, these two fields take the start pixel here.
  c->reducedWidth = int16_t(x);
  c->reducedHeight = int16_t(y);
  int16_t* a = static_cast<int16_t*>(bm_tmpmem_man(BufferEntries() * sizeof(int16_t)));
  int16_t* b = static_cast<int16_t*>(bm_tmpmem_man(BufferEntries() * sizeof(int16_t)));
  bm_ini_houtline();
  bool rightBlack = Black(image, x + 1, y);
  // With white to its right the start is a whole run and so both of its ends.
  add_y_list(x, y, rightBlack ? kEndLeft : kEndBoth, collector);
  image[y][x] = rightBlack ? kMarkLeftEnd : kMarkPassed;
  Box box{x, x, y, y};
  uint32_t steps = Follow(BlackSide{image}, x, y, &box, collector);
  c->x0 = int16_t(box.x0);
  c->x1 = int16_t(box.x1);
  c->y0 = int16_t(box.y0);
  c->y1 = int16_t(box.y1);
  c->width = uint16_t(box.x1 - box.x0 + 1);
  c->height = uint16_t(box.y1 - box.y0 + 1);
  c->blackCount = steps + 1;
  // Must come before bm_quit_houtline, since the outline is built from the cells released there.
  put_outline_into_element(c, collector, a, b);
  bm_quit_houtline();
  bm_free_tmpmem(b, BufferEntries() * sizeof(int16_t));
  bm_free_tmpmem(a, BufferEntries() * sizeof(int16_t));
  // A shape narrower than PAIRT cannot hold a run of that length.
  if (c->width >= PAIRT) pick_long_pair(c, longRuns, image);
}

void trace_shapes(uint8_t** image, int width, int height, rectblock* holder, uint16_t** longRuns,
                  outline_entry* collector, void (*lone)(uint8_t** image, int x, int y, rectblock* holder)) {
  for (int y = 0; y < height; ++y) {
    uint8_t* p = image[y];
    for (int x = 0; x < width;) {
      uint8_t v = p[x];
      if (v == kMarkLeftEnd) {
        int e = x + 1;
        while (e < width && p[e] != kMarkRightEnd) ++e;
        // What lies between the two ends, holes and their contents included, is passed over. With
        // no right end before width the row is done.
        x = e + 1;
      } else if (v == kMarkLongRun) {
        int e = other_half(x, y, longRuns);
        // A missing entry gives -1, which fails e > x, so the scan steps on by one pixel instead
        // of going back.
        x = e > x ? e + 1 : x + 1;
      } else if (v == 1) {
        if (single_one(image, x, y)) {
          lone(image, x, y, holder);
          ++x;
          continue;
        }
        search_one(image, x, y, new_rectblock(holder), longRuns, collector);
        // The rest of the run just met belongs to the same shape, so the scan resumes behind it.
        for (++x; x < width && (p[x] & 1); ++x) {
        }
      } else {
        ++x;
      }
    }
  }
}

// Returns 1 if the area was large enough to join the white list of c, otherwise 0.
int search_zero(uint8_t** image, int x, int y, rectblock* c, uint16_t** longRuns, outline_entry* collector) {
  // With no untouched white to go on to there is nothing to trace, and the mark changes the pixel
  // from 0 so that it no longer looks new.
  if (!test_zero_branch(image, x, y, 6)) {
    image[y][x] = kMarkWhitePassed;
    return 0;
  }
  int16_t* a = static_cast<int16_t*>(bm_tmpmem_man(BufferEntries() * sizeof(int16_t)));
  int16_t* b = static_cast<int16_t*>(bm_tmpmem_man(BufferEntries() * sizeof(int16_t)));
  bm_ini_houtline();
  bool rightBlack = Black(image, x + 1, y);
  // The reverse of search_one: here black on the right makes the start a run of one pixel.
  add_y_list(x, y, rightBlack ? kEndBoth : kEndLeft, collector);
  image[y][x] = rightBlack ? kMarkWhitePassed : kMarkWhiteLeftEnd;
  Box box{x, x, y, y};
  Follow(WhiteSide{image}, x, y, &box, collector);
  int width = box.x1 - box.x0 + 1, height = box.y1 - box.y0 + 1;
  white* w = nullptr;
  // Both limits must be exceeded, so a wide area exactly VSPOINTI high is dropped. Either branch
  // empties the collector rows before the cells are released.
  if (height > VSPOINTI && width > HSPOINTI) {
    w = static_cast<white*>(bm_zmem_man(sizeof(white)));
    w->x0 = w->firstColumn = int16_t(box.x0);
    w->x1 = w->lastColumn = int16_t(box.x1);
    w->y0 = w->firstRow = int16_t(box.y0);
    w->y1 = w->lastRow = int16_t(box.y1);
    w->width = int16_t(width);
    w->height = int16_t(height);
    put_outline_into_element(w, collector, a, b);
    list_append(reclist<white>{c->whiteHead, c->whiteTail}, w);
  } else {
    // Too small to keep; its marks stay so that it is not traced again.
    for (int row = box.y0; row <= box.y1; ++row) collector[row] = outline_entry{0, 0, nullptr, nullptr};
  }
  bm_quit_houtline();
  bm_free_tmpmem(b, BufferEntries() * sizeof(int16_t));
  bm_free_tmpmem(a, BufferEntries() * sizeof(int16_t));
  if (!w) return 0;
  // A null table is allowed here; the long runs then keep their ordinary marks.
  if (width >= PAIRT && longRuns) pick_wlong_pair(w, longRuns, image);
  return 1;
}
