// The pick-up iterator over a component's outline runs.
#include "ComponentPickup.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "bm.h"

// The iterator has one shared context, which the gatherers, Widen, Count and Parts work on. A
// second b4pc_init before b4pc_clean would drop the first source with its marks still set.
b4pc_context b4pc;

namespace {

constexpr uint16_t kMark = 0x8000;

uint16_t& StartWord(uint16_t* row, int k) { return row[2 + 2 * k]; }
uint16_t& EndWord(uint16_t* row, int k) { return row[3 + 2 * k]; }
// Start and End strip the mark, so coordinates compare correctly while runs are marked; StartWord
// and EndWord give the raw words for setting and clearing it.
int Start(const uint16_t* row, int k) { return row[2 + 2 * k] & ~kMark; }
int End(const uint16_t* row, int k) { return row[3 + 2 * k] & ~kMark; }
bool Finished(const uint16_t* row, int k) { return row[2 + 2 * k] & kMark; }
bool Gathered(const uint16_t* row, int k) { return row[3 + 2 * k] & kMark; }

// Columns are page columns, rows are relative to the source. It relies on b4pc_new_pair having
// turned the box inside out first.
void Widen(int x0, int x1, int row) {
  int16_t* b = b4pc.box;
  b[0] = int16_t(std::min<int>(b[0], x0));
  b[2] = int16_t(std::max<int>(b[2], x1));
  b[1] = int16_t(std::min<int>(b[1], row));
  b[3] = int16_t(std::max<int>(b[3], row));
}

void Count(int row, int n) {
  if (b4pc.rowCounts) b4pc.rowCounts[row] = int16_t(b4pc.rowCounts[row] + n);
}

bool InsideRect(int row, int s, int e, int x0, int y0, int x1, int y1) {
  return row >= y0 && row <= y1 && s >= x0 && e <= x1;
}

// The parts of a run that a piece keeps, at most two; returns their number.
int Parts(int row, int s, int e, int parts[4]) {
  // The row is not tested here, because b4pc_new_pair and b4p_pickup_xr already keep to y0 to y1.
  if (b4pc.mode == kPickupInside) {
    parts[0] = std::max<int>(s, b4pc.x0);
    parts[1] = std::min<int>(e, b4pc.x1);
    return parts[0] <= parts[1] ? 1 : 0;
  }
  if (row < b4pc.y0 || row > b4pc.y1 || e < b4pc.x0 || s > b4pc.x1) {
    parts[0] = s;
    parts[1] = e;
    return 1;
  }
  // With x0 = 10 and x1 = 20, a run 5 to 30 leaves 5 to 9 and 21 to 30, a run 12 to 30 leaves 21
  // to 30, and a run 12 to 18 leaves nothing.
  int n = 0;
  if (s < b4pc.x0) {
    parts[2 * n] = s;
    parts[2 * n + 1] = b4pc.x0 - 1;
    ++n;
  }
  if (e > b4pc.x1) {
    parts[2 * n] = b4pc.x1 + 1;
    parts[2 * n + 1] = e;
    ++n;
  }
  return n;
}

}  // namespace

void b4pc_init(uint32_t mode, rectblock* source, int x0, int y0, int x1, int y1, int16_t* rowCounts) {
  b4pc = {};
  b4pc.mode = mode;
  b4pc.source = source;
  b4pc.x0 = int16_t(x0);
  b4pc.x1 = int16_t(x1);
  // Rows become indexes into source->rows: a rectangle from 120 to 300 over a source from 100 to
  // 149 gives 20 to 49. A rectangle that misses the source leaves y0 greater than y1, and mode 1
  // then finds nothing.
  b4pc.y0 = int16_t(std::max(y0, int(source->y0)) - source->y0);
  b4pc.y1 = int16_t(std::min(y1, int(source->y1)) - source->y0);
  b4pc.rowCounts = rowCounts;
#ifndef NDEBUG
  for (int i = 0; i < source->height; ++i)
    for (int k = 0; k < source->rows[i][0]; ++k)
      assert(StartWord(source->rows[i], k) < kMark && EndWord(source->rows[i], k) < kMark);
#endif
}

// Finds the first run, from the top and then from the left, that belongs to no piece yet, or
// returns 0. It marks nothing, so without a gather the next call finds the same run again.
int b4pc_new_pair(int* row, int* index) {
  rectblock* src = b4pc.source;
  if (b4pc.rowCounts) std::memset(b4pc.rowCounts, 0, sizeof(int16_t) * src->height);
  // The box starts at the opposite edges of the source, so the first Widen sets both sides.
  b4pc.box[0] = src->x1;
  b4pc.box[1] = int16_t(src->height - 1);
  b4pc.box[2] = src->x0;
  b4pc.box[3] = 0;
  if (b4pc.mode == kPickupInside) {
    for (int r = b4pc.y0; r <= b4pc.y1; ++r) {
      const uint16_t* runs = src->rows[r];
      for (int k = 0; k < runs[0]; ++k) {
        if (Finished(runs, k) || Gathered(runs, k) || End(runs, k) < b4pc.x0) continue;
        // Runs lie from left to right, so the first one past x1 ends the row.
        if (Start(runs, k) > b4pc.x1) break;
        *row = r;
        *index = k;
        return 1;
      }
    }
    return 0;
  }
  for (int r = 0; r < src->height; ++r) {
    const uint16_t* runs = src->rows[r];
    for (int k = 0; k < runs[0]; ++k) {
      if (Finished(runs, k) || Gathered(runs, k)) continue;
      // A run wholly in the rectangle has no part outside, so it neither starts a piece nor, in
      // b4p_pickup_os, links two.
      if (InsideRect(r, Start(runs, k), End(runs, k), b4pc.x0, b4pc.y0, b4pc.x1, b4pc.y1)) continue;
      *row = r;
      *index = k;
      return 1;
    }
  }
  return 0;
}

// Gathers depth first. The run is marked before its neighbours above and below are entered, so no
// run is entered twice and the recursion ends. The run given must reach into x0 to x1, or s would
// pass e. Returns 1 if the piece borders on a finished run.
int b4p_pickup_xr(uint16_t** rows, int y0, int y1, int row, int index, int x0, int x1) {
  uint16_t* runs = rows[row];
  int start = Start(runs, index), end = End(runs, index);
  int s = std::max(start, x0), e = std::min(end, x1);
  Widen(s, e, row);
  Count(row, 1);
  EndWord(runs, index) |= kMark;
  // A clipped side ends at the rectangle: nothing beyond it may join diagonally.
  int lo = start < x0 ? s : s - 1;
  int hi = end > x1 ? e : e + 1;
  int touch = 0;
  for (int next : {row - 1, row + 1}) {
    if (next < y0 || next > y1) continue;
    uint16_t* n = rows[next];
    for (int k = 0; k < n[0]; ++k) {
      if (Start(n, k) > hi) break;
      if (End(n, k) < lo || End(n, k) < x0 || Start(n, k) > x1) continue;
      if (Finished(n, k)) touch = 1;
      else if (!Gathered(n, k)) touch |= b4p_pickup_xr(rows, y0, y1, next, k, x0, x1);
    }
  }
  return touch;
}

// Neighbours are matched against the whole run, not its parts, so a run 5 to 30 across a rectangle
// 10 to 20 holds both sides together as one piece. Parts cuts by the mode and rectangle in b4pc,
// which must therefore agree with the arguments.
int b4p_pickup_os(uint16_t** rows, int first, int last, int row, int index, int x0, int y0, int x1, int y1) {
  uint16_t* runs = rows[row];
  int start = Start(runs, index), end = End(runs, index);
  int parts[4];
  int n = Parts(row, start, end, parts);
  for (int i = 0; i < n; ++i) Widen(parts[2 * i], parts[2 * i + 1], row);
  Count(row, n);
  EndWord(runs, index) |= kMark;
  int touch = 0;
  for (int next : {row - 1, row + 1}) {
    if (next < first || next > last) continue;
    uint16_t* nr = rows[next];
    for (int k = 0; k < nr[0]; ++k) {
      if (Start(nr, k) > end + 1) break;
      if (End(nr, k) < start - 1) continue;
      if (InsideRect(next, Start(nr, k), End(nr, k), x0, y0, x1, y1)) continue;
      if (Finished(nr, k)) touch = 1;
      else if (!Gathered(nr, k)) touch |= b4p_pickup_os(rows, first, last, next, k, x0, y0, x1, y1);
    }
  }
  return touch;
}

int b4pc_gather_pairs(int row, int index) {
  rectblock* src = b4pc.source;
  if (b4pc.mode == kPickupInside)
    return b4p_pickup_xr(src->rows, b4pc.y0, b4pc.y1, row, index, b4pc.x0, b4pc.x1);
  return b4p_pickup_os(src->rows, 0, src->height - 1, row, index, b4pc.x0, b4pc.y0, b4pc.x1, b4pc.y1);
}

// Holds from b4pc_gather_pairs until the next b4pc_new_pair resets the box.
void b4pc_cc_size(int16_t* box) {
  box[0] = b4pc.box[0];
  box[1] = int16_t(b4pc.box[1] + b4pc.source->y0);
  box[2] = b4pc.box[2];
  box[3] = int16_t(b4pc.box[3] + b4pc.source->y0);
}

// Finds the piece by its gathered marks, so it must run after b4pc_gather_pairs and before
// b4pc_next. The new rows are unmarked copies; the source keeps its own. Returns null if the box
// is still inside out.
rectblock* b4pc_make_cc() {
  const int16_t* b = b4pc.box;
  if (b[0] > b[2] || b[1] > b[3]) return nullptr;
  rectblock* src = b4pc.source;
  int h = b[3] - b[1] + 1;
  rectblock* c = bm_block_rect(1);
  c->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(h)));
  for (int i = 0; i < h; ++i) {
    uint16_t* runs = src->rows[b[1] + i];
    int parts[4];
    int n = 0;
    for (int k = 0; k < runs[0]; ++k)
      if (Gathered(runs, k)) n += Parts(b[1] + i, Start(runs, k), End(runs, k), parts);
    uint16_t* out = static_cast<uint16_t*>(bm_mem_man(sizeof(uint16_t) * size_t(2 + 2 * n)));
    // out[0] counts up as the write position while out[1] holds the final number, and they end
    // equal. A run 5 to 30 around a rectangle 10 to 20 gives 2, 2, 5, 9, 21, 30.
    out[0] = 0;
    out[1] = uint16_t(n);
    for (int k = 0; k < runs[0]; ++k) {
      if (!Gathered(runs, k)) continue;
      int m = Parts(b[1] + i, Start(runs, k), End(runs, k), parts);
      for (int j = 0; j < m; ++j) {
        out[2 + 2 * out[0]] = uint16_t(parts[2 * j]);
        out[3 + 2 * out[0]] = uint16_t(parts[2 * j + 1]);
        ++out[0];
      }
    }
    c->rows[i] = out;
  }
  set_rect(c, b[0], b[1] + src->y0, b[2], b[3] + src->y0);
  c->flags = kCompRebuilt;
  return c;
}

// Moves the mark from the end word to the start word. Without this b4pc_make_cc would take the old
// runs into the next piece as well.
void b4pc_next() {
  rectblock* src = b4pc.source;
  for (int i = 0; i < src->height; ++i) {
    uint16_t* runs = src->rows[i];
    for (int k = 0; k < runs[0]; ++k)
      if (Gathered(runs, k)) {
        EndWord(runs, k) &= uint16_t(~kMark);
        StartWord(runs, k) |= kMark;
      }
  }
}

// Until this has run, marked words read without the mask come out 32768 too high. It also empties
// the context, so a second call finds no source to work on.
void b4pc_clean() {
  rectblock* src = b4pc.source;
  if (src)
    for (int i = 0; i < src->height; ++i) {
      uint16_t* runs = src->rows[i];
      for (int k = 0; k < runs[0]; ++k) {
        StartWord(runs, k) &= uint16_t(~kMark);
        EndWord(runs, k) &= uint16_t(~kMark);
      }
    }
  b4pc = {};
}

// Runs are in x order, so a row's first run holds its least x. If the rows are all empty the
// result is 32767, and b4p_maximum gives -1.
int b4p_minimum(uint16_t** rows, int first, int last) {
  int m = 0x7FFF;
  for (int i = first; i <= last; ++i)
    if (rows[i][0]) m = std::min(m, Start(rows[i], 0));
  return m;
}

int b4p_maximum(uint16_t** rows, int first, int last) {
  int m = -1;
  for (int i = first; i <= last; ++i)
    if (rows[i][0]) m = std::max(m, End(rows[i], rows[i][0] - 1));
  return m;
}

// Wraps the rows in a temporary source whose rows count from 0. It takes over the shared context,
// so it must not be called while another iteration is under way.
int b4pc_count_cc(uint16_t** rows, int first, int last) {
  rectblock src = {};
  src.rows = rows + first;
  set_rect(&src, b4p_minimum(rows, first, last), 0, b4p_maximum(rows, first, last), last - first);
  b4pc_init(kPickupInside, &src, src.x0, 0, src.x1, src.y1, nullptr);
  int n = 0, row = 0, index = 0;
  while (b4pc_new_pair(&row, &index)) {
    b4pc_gather_pairs(row, index);
    b4pc_next();
    ++n;
  }
  // Also drops the context's pointer to src, which ends with this function.
  b4pc_clean();
  return n;
}
