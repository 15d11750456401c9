/*
 * Cuts a component into the part that stays and the parts handed to the parent as new text
 * components, working on its row table of ink runs in page coordinates. The line and frame
 * splitters derive a cut from column or row extents, then call split_comp_h or split_comp_v to
 * copy out the pieces. split_comp_h leaves the source's rows alone, so its callers trim the source
 * with KeepRows afterwards, while split_comp_v builds a new row table itself. Column extents are
 * read from columnRuns, so max_vertical has to run first.
 */
#include "LineSplits.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "BlockTable.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

// Two side bits of kind, 0x100 and 0x200. The four line splitters clear both whether or not they
// cut.
constexpr uint16_t kSideMarks = 0x300;
constexpr int kKeepLeft = 512;

struct Run {
  int xs, xe;
};

// A row holds its run count in cell 0 and inclusive start and end pairs from cell 2 on. FirstStart
// and LastEnd mean something only when the count is not zero, so callers test Count first.
int Count(const rectblock* c, int i) { return c->rows[i][0]; }
Run RunAt(const rectblock* c, int i, int k) { return {c->rows[i][2 + 2 * k], c->rows[i][3 + 2 * k]}; }
int FirstStart(const rectblock* c, int i) { return c->rows[i][2]; }
int LastEnd(const rectblock* c, int i) { return c->rows[i][1 + 2 * c->rows[i][0]]; }

uint16_t* NewRow(const std::vector<Run>& runs) {
  size_t n = runs.size();
  // An empty row still gets room for one pair, so cells 2 and 3 exist in it.
  auto* row = static_cast<uint16_t*>(bm_mem_man((2 + 2 * std::max<size_t>(n, 1)) * sizeof(uint16_t)));
  row[0] = row[1] = uint16_t(n);
  for (size_t k = 0; k < n; ++k) {
    row[2 + 2 * k] = uint16_t(runs[k].xs);
    row[3 + 2 * k] = uint16_t(runs[k].xe);
  }
  return row;
}

// A text component of the parent from per-row runs starting at page row y0.
void NewPiece(rectblock* parent, const rectblock* from, int y0, const std::vector<std::vector<Run>>& rows) {
  rectblock* b = bm_block_rect(1);
  int h = int(rows.size()), x0 = 1 << 30, x1 = -1;
  b->rows = static_cast<uint16_t**>(bm_mem_man(size_t(h) * sizeof(uint16_t*)));
  for (int i = 0; i < h; ++i) {
    b->rows[i] = NewRow(rows[size_t(i)]);
    // The box comes from the runs alone, so at least one row must hold a run; both cutters pass
    // only rows that do.
    for (const Run& r : rows[size_t(i)]) x0 = std::min(x0, r.xs), x1 = std::max(x1, r.xe);
  }
  set_rect(b, x0, y0, x1, y0 + h - 1);
  b->reducedWidth = int16_t(x0);
  b->reducedHeight = int16_t(y0);
  b->kind = kKindText;
  b->groupIndex = from->groupIndex;
  b->flags |= kCompRebuilt;
  add_rectblock(1, b, parent);
}

// The component keeps its page rows first..last: box, sizes and row table follow.
void KeepRows(rectblock* c, int first, int last) {
  // Has to come before set_rect changes y0: with y0 at 100 and first at 106, the table pointer
  // skips six rows.
  c->rows += first - c->y0;
  int x0 = 1 << 30, x1 = -1;
  for (int i = 0; i <= last - first; ++i)
    if (c->rows[i][0]) x0 = std::min(x0, FirstStart(c, i)), x1 = std::max(x1, LastEnd(c, i));
  // Rows without ink give no columns, so the old ones stay.
  if (x1 < 0) x0 = c->x0, x1 = c->x1;
  set_rect(c, x0, first, x1, last);
  // These measures describe the box before the cut, so they are reset with it.
  c->columnRuns = nullptr;
  c->maxVertical = 0;
  c->widestRow = 0;
  c->blackPercent = c->fillPercent = 0;
  c->blackCount = 0;
}

// Ink pixels per row, indexed from the top of the box; a run 10..14 counts 5.
std::vector<int> RowLengths(const rectblock* c) {
  std::vector<int> L(size_t(c->height), 0);
  for (int i = 0; i < c->height; ++i)
    for (int k = 0; k < Count(c, i); ++k) L[size_t(i)] += RunAt(c, i, k).xe - RunAt(c, i, k).xs + 1;
  return L;
}

// Columns count from the left edge of the box, and column 0 sits in cells 2 and 3. The values are
// page rows.
int ColumnTop(const rectblock* c, int i) { return c->columnRuns[2 * (i + 1)]; }
int ColumnBottom(const rectblock* c, int i) { return c->columnRuns[2 * (i + 1) + 1]; }

}  // namespace

// Seeds a piece with the first free run and sweeps the strip until no further run joins. A run's
// mark is 0 while free, 2 in the current piece and 1 once handed out, so each run ends up in
// exactly one piece.
void split_comp_h(int r0, int r1, rectblock* c, rectblock* parent) {
  r0 = std::max<int>(r0, c->y0);
  r1 = std::min<int>(r1, c->y1);
  int n = r1 - r0 + 1;
  if (n > 0) {
    std::vector<std::vector<char>> taken(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) taken[size_t(i)].assign(size_t(Count(c, r0 - c->y0 + i)), 0);
    auto row = [&](int i) { return r0 - c->y0 + i; };
    for (;;) {
      int start = -1;
      for (int i = 0; i < n && start < 0; ++i)
        for (size_t k = 0; k < taken[size_t(i)].size(); ++k)
          if (!taken[size_t(i)][k]) {
            start = i;
            taken[size_t(i)][k] = 2;
            break;
          }
      if (start < 0) break;
      // 2 marks the runs of the piece being gathered; connected runs overlap in columns.
      for (bool added = true; added;) {
        added = false;
        for (int i = 0; i < n; ++i)
          for (size_t k = 0; k < taken[size_t(i)].size(); ++k) {
            if (taken[size_t(i)][k]) continue;
            Run r = RunAt(c, row(i), int(k));
            for (int j = i - 1; j <= i + 1 && !taken[size_t(i)][k]; j += 2) {
              if (j < 0 || j >= n) continue;
              for (size_t q = 0; q < taken[size_t(j)].size(); ++q) {
                Run o = RunAt(c, row(j), int(q));
                // Runs in neighbouring rows must share a column: 3..5 and 5..9 connect, 3..5 and
                // 6..9 do not.
                if (taken[size_t(j)][q] == 2 && r.xs <= o.xe && r.xe >= o.xs) {
                  taken[size_t(i)][k] = 2;
                  added = true;
                  break;
                }
              }
            }
          }
      }
      int first = n, last = -1;
      for (int i = 0; i < n; ++i)
        for (char t : taken[size_t(i)])
          if (t == 2) first = std::min(first, i), last = std::max(last, i);
      // Runs join only through neighbouring rows, so no row between first and last is empty.
      std::vector<std::vector<Run>> rows(size_t(last - first + 1));
      for (int i = first; i <= last; ++i)
        for (size_t k = 0; k < taken[size_t(i)].size(); ++k)
          if (taken[size_t(i)][k] == 2) {
            rows[size_t(i - first)].push_back(RunAt(c, row(i), int(k)));
            taken[size_t(i)][k] = 1;
          }
      NewPiece(parent, c, r0 + first, rows);
    }
  }
  c->kind = uint16_t(c->kind & ~kSideMarks);
}

// Column k belongs to the left part. With side 512 that part stays and the right one is given
// away; any other side does the reverse.
int split_comp_v(int k, rectblock* c, rectblock* parent, int side) {
  bool keepLeft = side == kKeepLeft;
  int h = c->height;
  std::vector<std::vector<Run>> kept(static_cast<size_t>(h)), given(static_cast<size_t>(h));
  for (int i = 0; i < h; ++i)
    for (int q = 0; q < Count(c, i); ++q) {
      Run r = RunAt(c, i, q);
      std::vector<Run>& left = keepLeft ? kept[size_t(i)] : given[size_t(i)];
      std::vector<Run>& right = keepLeft ? given[size_t(i)] : kept[size_t(i)];
      if (r.xe <= k) left.push_back(r);
      else if (r.xs <= k) left.push_back({r.xs, k}), right.push_back({k + 1, r.xe});
      else right.push_back(r);
    }
  for (int i = 0; i < h;) {
    if (given[size_t(i)].empty()) {
      ++i;
      continue;
    }
    int j = i;
    while (j < h && !given[size_t(j)].empty()) ++j;
    NewPiece(parent, c, c->y0 + i, std::vector<std::vector<Run>>(given.begin() + i, given.begin() + j));
    i = j;
  }
  int top = 0, bottom = h - 1;
  while (top < h && kept[size_t(top)].empty()) ++top;
  while (bottom > top && kept[size_t(bottom)].empty()) --bottom;
  if (top >= h) {
    c->kind = uint16_t(c->kind & ~kSideMarks);
    return c->width;
  }
  auto** rows = static_cast<uint16_t**>(bm_mem_man(size_t(bottom - top + 1) * sizeof(uint16_t*)));
  for (int i = top; i <= bottom; ++i) {
    // A row that lost all its ink inside the kept part repeats the row above. Row top is not
    // empty, so a gap of several rows fills downwards from it.
    if (kept[size_t(i)].empty()) kept[size_t(i)] = kept[size_t(i - 1)];
    rows[i - top] = NewRow(kept[size_t(i)]);
  }
  c->rows = rows;
  int y0 = c->y0 + top;
  // The new table already starts at row top, so y0 moves first and KeepRows then shifts the table
  // by zero.
  c->y0 = int16_t(y0);
  KeepRows(c, y0, c->y0 + (bottom - top));
  c->kind = uint16_t(c->kind & ~kSideMarks);
  return c->width;
}

void split_bottom_of_line(rectblock* line, rectblock* parent) {
  max_vertical(line);
  int w = line->width, top = line->y0;
  for (int i = 0; i < w; ++i) top = std::max(top, ColumnTop(line, i));
  // top is the lowest of the column tops, the row where the last column begins. With rows 100..130
  // and top 125, r is 123: rows 100..123 go and 124..130 stay.
  int r = top - 2, mid = (line->y0 + line->y1) / 2;
  std::vector<int> L = RowLengths(line);
  auto len = [&](int y) { return L[size_t(y - line->y0)]; };
  // A row r that still carries long ink belongs to the body, so the cut climbs to the first row
  // whose ink drops by more than MAXFONT_HRI.
  if (r > mid && len(r) > MAXFONT_HRI)
    for (int q = r - 1; q > mid; --q)
      if (len(q + 1) - len(q) > MAXFONT_HRI) {
        r = q;
        break;
      }
  if (r <= mid) {
    line->kind = uint16_t(line->kind & ~kSideMarks);
    return;
  }
  int64_t area = int64_t(r - line->y0 + 1) * w, black = 0;
  int lo = line->x1, hi = line->x0;
  for (int y = line->y0; y <= r; ++y) {
    int i = y - line->y0;
    black += len(y);
    if (Count(line, i)) lo = std::min(lo, FirstStart(line, i)), hi = std::max(hi, LastEnd(line, i));
  }
  auto whole = [&] {
    // The whole line counts as text when the ink above the cut comes within HSFONT05 of both ends
    // and fills over half the area, such as more than 2000 pixels in 200 columns by 20 rows.
    return lo - line->x0 <= HSFONT05 && line->x1 - hi <= HSFONT05 && black * 100 > area * 50;
  };
  bool text = whole();
  // Text boxes overlapping the line may complete that test: they widen the reach, clipped to the
  // line, and add their box area as ink. Stopping at the first box below the line relies on the
  // list being ordered by y0.
  for (rectblock* t = get_firstblk_from_table(parent, line); !text && t && t->y0 <= line->y1; t = t->next) {
    if (t->x1 < line->x0 || t->x0 > line->x1 || t->y1 < line->y0) continue;
    lo = std::max<int>(line->x0, std::min<int>(lo, t->x0));
    hi = std::min<int>(line->x1, std::max<int>(hi, t->x1));
    black += int64_t(t->width) * t->height;
    text = whole();
  }
  line->kind = uint16_t(line->kind & ~kSideMarks);
  if (text) {
    line->kind = kKindText;
    transfer_block(0, 1, line, parent, parent);
    return;
  }
  // The pieces are copied out first, because KeepRows moves the row table and y0 that split_comp_h
  // indexes by.
  split_comp_h(line->y0, r, line, parent);
  KeepRows(line, r + 1, line->y1);
}

void split_top_of_line(rectblock* line, rectblock* parent) {
  max_vertical(line);
  int w = line->width, bottom = line->y1;
  for (int i = 0; i < w; ++i) bottom = std::min(bottom, ColumnBottom(line, i));
  // The mirror case: bottom is the highest column bottom. With rows 100..130 and bottom 104, r is
  // 106 and rows 100..105 stay.
  int r = bottom + 2, mid = (line->y0 + line->y1) / 2;
  std::vector<int> L = RowLengths(line);
  auto len = [&](int y) { return L[size_t(y - line->y0)]; };
  if (r < mid && len(r) > MAXFONT_HRI)
    for (int q = r + 1; q < mid; ++q)
      if (len(q - 1) - len(q) > MAXFONT_HRI) {
        r = q;
        break;
      }
  line->kind = uint16_t(line->kind & ~kSideMarks);
  if (r >= mid) return;
  split_comp_h(r, line->y1, line, parent);
  KeepRows(line, line->y0, r - 1);
}

void split_left_of_line(rectblock* line, rectblock* parent) {
  int m = line->x1, g = line->x0;
  for (int i = 0; i < line->height; ++i)
    if (Count(line, i)) m = std::min(m, LastEnd(line, i)), g = std::max(g, FirstStart(line, i));
  // m is the earliest row end and g the latest row start. A rule at 10..14 with marks running on
  // to 40 in some rows gives k = 15, so columns up to 15 stay.
  int k = std::max(m + 1, g);
  line->kind = uint16_t(line->kind & ~kSideMarks);
  if (k >= (line->x0 + line->x1) / 2) return;
  split_comp_v(k, line, parent, kKeepLeft);
}

void split_right_of_line(rectblock* line, rectblock* parent) {
  int g = line->x0;
  for (int i = 0; i < line->height; ++i)
    if (Count(line, i)) g = std::max(g, FirstStart(line, i));
  int k = g - 2;
  // Keeps k left of every row's last pixel, so each row with ink leaves some on the kept right
  // side. A rule at 90..94 with marks to its left gives k = 88.
  for (int i = 0; i < line->height; ++i)
    if (Count(line, i)) k = std::min(k, LastEnd(line, i) - 1);
  line->kind = uint16_t(line->kind & ~kSideMarks);
  if (k <= (line->x0 + line->x1) / 2) return;
  split_comp_v(k, line, parent, 256);
}

// Returns 1 when the strip crosses a white area of a non-text child, or is itself a wide, nearly
// solid bar.
int forbid_cutting_frame(rectblock* frame, int r0, int r1) {
  for (const rectblock* n = frame->nonTextHead; n; n = n->next)
    for (const white* w = n->whiteHead; w; w = w->next)
      if (w->y0 <= r1 && w->y1 >= r0) return 1;
  int from = std::max<int>(r0, frame->y0), to = std::min<int>(r1, frame->y1);
  if (to - from + 1 <= VSPOINTI) return 0;
  int lo = frame->x1, hi = frame->x0;
  int64_t covered = 0;
  for (int y = from; y <= to; ++y) {
    int i = y - frame->y0;
    if (!Count(frame, i)) continue;
    lo = std::min(lo, FirstStart(frame, i));
    hi = std::max(hi, LastEnd(frame, i));
    for (int k = 0; k < Count(frame, i); ++k) covered += RunAt(frame, i, k).xe - RunAt(frame, i, k).xs + 1;
  }
  int width = hi - lo + 1;
  // Ink is measured against its own extent, not the frame's width: 200 columns by 10 rows need
  // 1800 pixels. A strip without ink leaves a width of at most 1 and returns 0.
  return width > 3 * HSFONT && covered * 100 >= 90 * int64_t(width) * (to - from + 1);
}

void split_frame_vattach(rectblock* frame, rectblock* parent) {
  max_vertical(frame);
  int w = frame->width, midColumn = (w - 1) / 2;
  int T = frame->y0, B = frame->y1;
  // Only the middle half of the columns decides where the body lies, so the frame's sides do not
  // count. A width of 400 examines columns 99..299.
  for (int i = std::max(0, midColumn - w / 4); i <= std::min(w - 1, midColumn + w / 4); ++i) {
    T = std::max(T, ColumnTop(frame, i));
    B = std::min(B, ColumnBottom(frame, i));
  }
  bool cut = false;
  // These values mean no cut on that side, so the final KeepRows works for one cut or two.
  int tc = frame->y0 - 1, bc = frame->y1 + 1;
  if (T - frame->y0 >= VSFONT05) {
    tc = T - 2;
    // A refusal here ends the pass before the bottom is looked at; a refusal at the bottom keeps
    // the top cut.
    if (forbid_cutting_frame(frame, frame->y0, tc)) return;
    split_comp_h(frame->y0, tc, frame, parent);
    cut = true;
  }
  if (frame->y1 - B >= VSFONT05) {
    bc = B + 2;
    if (forbid_cutting_frame(frame, bc, frame->y1)) {
      bc = frame->y1 + 1;
    } else {
      split_comp_h(bc, frame->y1, frame, parent);
      cut = true;
    }
  }
  // Trimming waits until both strips are copied, since both are addressed through the original y0
  // and row table.
  if (cut && bc > tc + 1) KeepRows(frame, tc + 1, bc - 1);
}
