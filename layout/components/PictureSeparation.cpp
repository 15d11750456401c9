// Rules cut out of pictures and line drawings turned into frames.
#include "PictureSeparation.h"

#include <algorithm>

#include "BlockSelection.h"
#include "ComponentPickup.h"
#include "FirstLevel.h"
#include "GroupTree.h"
#include "RecordLists.h"
#include "SlantedLines.h"
#include "bm.h"

namespace {

constexpr int kNonTextMode = 0x80FE;

using Lines = std::vector<std::vector<int>>;  // per line, runs {start, end, ...} along it

// The outline runs of each row.
Lines RowLines(const rectblock* p) {
  // Word 0 of a row is its run count; the runs follow from word 2 as pairs of absolute x, both
  // ends included.
  Lines lines(size_t(p->height));
  for (int i = 0; i < p->height; ++i) {
    const uint16_t* row = p->rows[i];
    for (int k = 0; k < row[0]; ++k) {
      lines[size_t(i)].push_back(row[2 + 2 * k]);
      lines[size_t(i)].push_back(row[3 + 2 * k]);
    }
  }
  return lines;
}

// The vertical runs of each column under the outline runs.
Lines ColumnLines(const rectblock* p) {
  // The ink map is stored column after column: position x in row i sits at (x - x0) * height + i,
  // so the scan below reads each column in sequence.
  std::vector<uint8_t> ink(size_t(p->width) * p->height);
  for (int i = 0; i < p->height; ++i) {
    const uint16_t* row = p->rows[i];
    for (int k = 0; k < row[0]; ++k)
      for (int x = row[2 + 2 * k]; x <= row[3 + 2 * k]; ++x) ink[size_t(x - p->x0) * p->height + i] = 1;
  }
  Lines lines(size_t(p->width));
  for (int x = 0; x < p->width; ++x)
    for (int i = 0; i < p->height; ++i) {
      if (!ink[size_t(x) * p->height + i]) continue;
      int s = i;
      while (i + 1 < p->height && ink[size_t(x) * p->height + i + 1]) ++i;
      lines[size_t(x)].push_back(p->y0 + s);
      lines[size_t(x)].push_back(p->y0 + i);
    }
  return lines;
}

// The stripe test on lines starting at `origin`: positions a..b across the lines. Stripe and
// rest come out as {first line, last line, first position, last position}.
int Separable(const Lines& lines, int origin, int a, int b, int limit, int* stripe, int* rest, int* flags) {
  int run = 0, best = 0, bestEnd = -1, firstCross = -1;
  int inFirst = -1, inLast = -1, outFirst = -1, outLast = -1;
  int pLo = 32767, pHi = -1, rLo = 32767, rHi = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<int>& l = lines[i];
    bool reach = false, cross = false, outside = false;
    int lo = 32767, hi = -1;
    for (size_t k = 0; k < l.size(); k += 2) {
      int s = l[k], e = l[k + 1];
      if (e >= a && s <= b) {
        reach = true;
        if (s < a || e > b) cross = true;
        lo = std::min(lo, std::max(s, a));
        hi = std::max(hi, std::min(e, b));
      }
      if (e == a - 1 || s == b + 1) cross = true;
      if (s < a || e > b) {
        outside = true;
        if (s < a) rLo = std::min(rLo, s), rHi = std::max(rHi, std::min(e, a - 1));
        if (e > b) rLo = std::min(rLo, std::max(s, b + 1)), rHi = std::max(rHi, e);
      }
    }
    int line = origin + int(i);
    if (reach) {
      if (inFirst < 0) inFirst = line;
      inLast = line;
    }
    if (outside) {
      if (outFirst < 0) outFirst = line;
      outLast = line;
    }
    if (reach && !cross) {
      // Positions come from clean lines alone, while inFirst..inLast also takes in the crossed
      // lines.
      pLo = std::min(pLo, lo);
      pHi = std::max(pHi, hi);
      if (++run > best) best = run, bestEnd = line;
    } else {
      run = 0;
      if (cross && firstCross < 0) firstCross = line;
    }
  }
  if (best <= limit) return 0;
  stripe[0] = inFirst, stripe[1] = inLast, stripe[2] = pLo, stripe[3] = pHi;
  rest[0] = outFirst, rest[1] = outLast, rest[2] = rLo, rest[3] = rHi;
  *flags = firstCross >= 0 && firstCross < bestEnd - best + 1 ? 1 : 0;
  return 1;
}

uint16_t* ArenaRow(const std::vector<int>& runs) {
  size_t n = runs.size() / 2;
  uint16_t* row = static_cast<uint16_t*>(bm_mem_man(sizeof(uint16_t) * (2 + 2 * n)));
  row[0] = row[1] = uint16_t(n);
  for (size_t k = 0; k < runs.size(); ++k) row[2 + k] = uint16_t(runs[k]);
  return row;
}

// Each row must be sorted, since only its first and last values set the width. Empty rows count
// towards the height, and at least one row must hold a run or the box comes out reversed.
rectblock* Component(const RunRows& rows, int y0, uint16_t kind) {
  int x0 = 32767, x1 = -1;
  for (const std::vector<int>& r : rows)
    if (!r.empty()) x0 = std::min(x0, r.front()), x1 = std::max(x1, r.back());
  rectblock* c = bm_block_rect(1);
  c->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) c->rows[i] = ArenaRow(rows[i]);
  set_rect(c, x0, y0, x1, y0 + int(rows.size()) - 1);
  c->kind = kind;
  c->flags = kCompRebuilt;
  return c;
}

// Being close to a side counts only for a component long enough along it: its height for left and
// right, its width for top and bottom. One that sticks out past the parent gives a negative
// distance and passes too.
bool NearSide(const rectblock* c, const rectblock* parent) {
  bool side = (c->x0 - parent->x0 <= HSPOINTI || parent->x1 - c->x1 <= HSPOINTI) && c->height > VSFONT2;
  bool end = (c->y0 - parent->y0 <= VSPOINTI || parent->y1 - c->y1 <= VSPOINTI) && c->width > HSFONT2;
  return side || end;
}

}  // namespace

int separate_pic_into_lines(rectblock* root) {
  cvt_picjsolid_to_frame(root);
  separate_pic(root, 1);
  return 0;
}

void cvt_picjsolid_to_frame(rectblock* c) {
  for (rectblock* n = c->nonTextHead; n; n = n->next) {
    // A drawing without non-text children stays a picture and keeps its flag; the walk goes down
    // into it either way.
    if (n->kind == kKindPicture && (n->flags & kCompLineDrawing) && n->nonTextHead) {
      n->flags &= uint16_t(~kCompLineDrawing);
      n->kind = kKindFrameTable;
    }
    cvt_picjsolid_to_frame(n);
  }
}

void separate_pic(rectblock* c, int top) {
  // The walk takes the children as they stand: cuts add new ones to the list.
  std::vector<rectblock*> kids;
  for (rectblock* n = c->nonTextHead; n; n = n->next) kids.push_back(n);
  for (rectblock* n : kids) {
    // Nested children are handled before their parent and with top 0, so only direct children of
    // the root can be marked as border lines or searched in mode 1.
    separate_pic(n, 0);
    if (top && (n->kind & (kKindHLine | kKindVLine))) {
      if (NearSide(n, c)) n->flags |= kCompAlongBorder;
    } else if (n->kind & (kKindPicture | kKindHalftone)) {
      jpic_to_lines(n, c, top && NearSide(n, c) ? 1 : 0);
    }
  }
}

int jpic_to_lines(rectblock* p, rectblock* parent, int mode) {
  if (!p->rows) return 0;
  // Both profiles live in shared lists that the nested call for a cut's remainder overwrites. This
  // holds because every sep_loop level returns at once after a cut and reads its profile no
  // further.
  int16_t* columns = pub_list1;
  int16_t* rows = pub_list2;
  std::fill(columns, columns + p->width, int16_t(0));
  for (int i = 0; i < p->height; ++i) {
    const uint16_t* row = p->rows[i];
    int n = 0;
    for (int k = 0; k < row[0]; ++k) {
      for (int x = row[2 + 2 * k]; x <= row[3 + 2 * k]; ++x) ++columns[x - p->x0];
      n += row[3 + 2 * k] - row[2 + 2 * k] + 1;
    }
    rows[i] = int16_t(n);
  }
  // Mode 1, for pictures along the border, accepts weaker jumps between rows: with a width of 400
  // the jump is 100 and sep_loop reacts above 50, against 200 and 100 in mode 0.
  if (mode == 1) {
    if (sep_loop(kAcrossColumns, p, parent, columns, p->x0, p->x1, VSFONT, HSFONT, 1)) return 1;
    return sep_loop(kAcrossRows, p, parent, rows, p->y0, p->y1, p->width / 4, VSFONT, 1);
  }
  if (sep_loop(kAcrossColumns, p, parent, columns, p->x0, p->x1, p->height / 2, HSPOINTI, 0)) return 1;
  return sep_loop(kAcrossRows, p, parent, rows, p->y0, p->y1, p->width / 2, VSPOINTI, 0);
}

// Looks for a steep rise and a steep fall in the ink profile and tries the stripe between them.
// With jump 200, a profile of 5, 5, 180, 182, 181, 6 from position 10 rises by 175 at 12 and falls
// by 175 at 15, so the stripe is 12..14. Returns 1 when the search of this picture is over.
int sep_loop(int direction, rectblock* p, rectblock* parent, const int16_t* profile, int low, int high, int jump,
             int widest, int mode) {
  if (high - low + 1 < widest) return 0;
  int base = direction == kAcrossColumns ? p->x0 : p->y0;
  int half = jump / 2;
  int start = -1, end = -1, prev = 0, climb = 0;
  bool rising = false;
  for (int i = low; i <= high; ++i) {
    int v = profile[i - base], d = v - prev;
    if (d > half && d > climb) {
      if (!rising) start = i;  // consecutive rises keep the first start
      climb = d;
      rising = true;
    } else {
      rising = false;
      if (d < 0) climb = 0;
    }
    if (d < -half && (end < 0 || end == i - 2)) end = i - 1;
    prev = v;
  }
  // The profile counts as 0 before `low`, so a range may open with a rise; one still high at its
  // end is closed here at `high`.
  if (prev > half && end < start) end = high;
  if (start < 0 || end < 0 || end < start) return 0;
  if (end - start + 1 < widest) {
    int16_t stripe[4], rest[4];
    int flags = 0, ok;
    if (direction == kAcrossColumns) {
      // The stripe is tested with a margin on both sides, kept within the picture, so that
      // slightly uneven edges of a rule do not count as crossings.
      int grow = mode == 1 ? HSPOINTI : HSPOINTI / 2;
      ok = is_vseparable(p, std::max<int>(start - grow, p->x0), std::min<int>(end + grow, p->x1),
                         mode == 1 ? VSFONT05 : VSFONT, stripe, rest, &flags);
    } else {
      int grow = mode == 1 ? VSPOINTI : VSPOINTI / 2;
      ok = is_hseparable(p, std::max<int>(start - grow, p->y0), std::min<int>(end + grow, p->y1), HSFONT, stripe,
                         rest, &flags);
    }
    if (ok) {
      rectblock* r = separate(p, stripe, rest, parent, direction, mode);
      // A refused cut also ends the search, and the picture stays in its parent as it was.
      if (!r) return 1;
      remove_nontextblock(p, parent);
      // Once a rule is gone the remainder can be a rule itself, running the other way, as with two
      // lines meeting in a corner. Otherwise it is searched again as a picture.
      if (direction == kAcrossColumns && r->height <= VSPOINTI) r->kind = kKindHLine;
      else if (direction == kAcrossRows && r->width <= HSPOINTI) r->kind = kKindVLine;
      else jpic_to_lines(r, parent, mode);
      return 1;
    }
  }
  // A stripe too wide or not separable is left out and the ranges on either side are searched;
  // they are always shorter, so the recursion ends.
  if (sep_loop(direction, p, parent, profile, low, start - 1, jump, widest, mode)) return 1;
  return sep_loop(direction, p, parent, profile, end + 1, high, jump, widest, mode);
}

int is_vseparable(const rectblock* p, int a, int b, int limit, int16_t* stripe, int16_t* rest, int* flags) {
  if (!p->rows) return 0;
  int s[4], r[4];
  if (!Separable(RowLines(p), p->y0, a, b, limit, s, r, flags)) return 0;
  // The lines here are rows, so positions are x and line numbers are y; they are swapped into x0,
  // x1, y0, y1. In is_hseparable the lines are columns and the order already fits.
  stripe[0] = int16_t(s[2]), stripe[1] = int16_t(s[3]), stripe[2] = int16_t(s[0]), stripe[3] = int16_t(s[1]);
  rest[0] = int16_t(r[2]), rest[1] = int16_t(r[3]), rest[2] = int16_t(r[0]), rest[3] = int16_t(r[1]);
  return 1;
}

int is_hseparable(const rectblock* p, int a, int b, int limit, int16_t* stripe, int16_t* rest, int* flags) {
  if (!p->rows) return 0;
  int s[4], r[4];
  if (!Separable(ColumnLines(p), p->x0, a, b, limit, s, r, flags)) return 0;
  for (int k = 0; k < 4; ++k) stripe[k] = int16_t(s[k]), rest[k] = int16_t(r[k]);
  return 1;
}

rectblock* separate(rectblock* p, const int16_t* stripe, const int16_t*, rectblock* parent, int, int) {
  // Rows across both rectangles: the stripe takes one straight band, the rest every run
  // outside it.
  int sx0 = stripe[0], sx1 = stripe[1], sy0 = stripe[2], sy1 = stripe[3];
  RunRows band, rest(size_t(p->height));
  int spanS = -1, spanE = -1;
  for (int i = 0; i < p->height; ++i) {
    int y = p->y0 + i;
    const uint16_t* row = p->rows[i];
    bool inStripe = y >= sy0 && y <= sy1;
    int lo = 32767, hi = -1;
    for (int k = 0; k < row[0]; ++k) {
      int s = row[2 + 2 * k], e = row[3 + 2 * k];
      if (!inStripe || e < sx0 || s > sx1) {
        add_pair(rest, i, s, e);
        continue;
      }
      // A crossing run is shared out: with the stripe at 10..14, a run 4..30 gives 10..14 to the
      // band and leaves 4..9 and 15..30 to the rest.
      lo = std::min(lo, std::max(s, sx0));
      hi = std::max(hi, std::min(e, sx1));
      if (s < sx0) add_pair(rest, i, s, sx0 - 1);
      if (e > sx1) add_pair(rest, i, sx1 + 1, e);
    }
    if (!inStripe) continue;
    // A row without ink in the stripe repeats the span of the row above, or takes the full stripe
    // width at the start, so the band has exactly one run in each row.
    if (hi >= 0) spanS = lo, spanE = hi;
    if (spanS < 0) spanS = sx0, spanE = sx1;
    band.push_back({spanS, spanE});
  }
  int first = 0, last = p->height - 1;
  while (first <= last && rest[size_t(first)].empty()) ++first;
  while (last >= first && rest[size_t(last)].empty()) --last;
  // All refusals come before anything is moved, so a null result leaves the picture, its children
  // and the parent unchanged.
  if (first > last || band.empty()) return nullptr;
  RunRows kept(rest.begin() + first, rest.begin() + last + 1);
  rectblock* r = Component(kept, p->y0 + first, kKindPicture);
  if (b4pc_count_cc(r->rows, 0, r->height - 1) != 1) return nullptr;
  for (const rectblock* c = p->nonTextHead; c; c = c->next)
    if (c->kind == kKindRegion && !is_inside_white_inner(rect_of(c), kept, r->y0, r->y1)) return nullptr;
  for (const white* w = p->whiteHead; w; w = w->next)
    if (!is_inside_white_inner(rect_of(w), kept, r->y0, r->y1)) return nullptr;

  rectblock* line = Component(band, sy0, kKindHLine);
  // The shape decides the kind, not the search direction; a square band becomes a horizontal line.
  line->kind = line->height > line->width ? kKindVLine : kKindHLine;
  r->flags = uint16_t(p->flags | kCompRebuilt);
  r->whiteHead = p->whiteHead;
  r->whiteTail = p->whiteTail;
  r->innerGroups = p->innerGroups;
  // The whites now belong to the remainder, and the picture gives up its hold on them before the
  // caller takes it out of the parent.
  p->whiteHead = p->whiteTail = nullptr;
  while (rectblock* c = p->nonTextHead) transfer_block(0, kNonTextMode, c, p, r);
  while (rectblock* c = p->textHead) transfer_block(1, 1, c, p, r);
  add_rectblock(kNonTextMode, line, parent);
  add_rectblock(kNonTextMode, r, parent);
  return r;
}

void add_pair(RunRows& rows, int row, int xs, int xe) {
  std::vector<int>& r = rows[size_t(row)];
  std::vector<int> out;
  bool placed = false;
  // The extra turn at k == r.size() places a run that starts after all the others, or the first
  // one of an empty row.
  for (size_t k = 0; k <= r.size(); k += 2) {
    if (!placed && (k == r.size() || r[k] > xs)) {
      out.push_back(xs);
      out.push_back(xe);
      placed = true;
    }
    if (k == r.size()) break;
    out.push_back(r[k]);
    out.push_back(r[k + 1]);
  }
  // Merge overlapping or touching runs.
  r.clear();
  // With 4..9 in the row, adding 10..12 gives 4..12, while 11..12 stays a run of its own.
  for (size_t k = 0; k < out.size(); k += 2) {
    if (!r.empty() && out[k] <= r.back() + 1) r.back() = std::max(r.back(), out[k + 1]);
    else r.insert(r.end(), {out[k], out[k + 1]});
  }
}

// The area is x0, x1, y0, y1, and on each of its rows a single run must reach past both sides:
// 20..40 needs a run from 19 or less to 41 or more.
int is_inside_white_inner(const int16_t* area, const RunRows& rows, int firstRow, int lastRow) {
  // Besides demanding a row above and below, this keeps the index into `rows` within its bounds.
  if (area[2] <= firstRow || area[3] >= lastRow) return 0;
  for (int y = area[2]; y <= area[3]; ++y) {
    const std::vector<int>& r = rows[size_t(y - firstRow)];
    bool held = false;
    for (size_t k = 0; k < r.size() && !held; k += 2) held = r[k] < area[0] && r[k + 1] > area[1];
    if (!held) return 0;
  }
  return 1;
}

void clean_table_edge(rectblock* c) {
  for (rectblock* n = c->nonTextHead; n; n = n->next)
    if (n->kind != kKindTable) clean_table_edge(n);
}
