/*
 * Splits the white areas of a table where a column or row nearly free of white pixels crosses
 * them, and hands the parts to the child whose first white has the same box. b5_div_white picks
 * the areas, div_white makes the first cuts in one direction, and div_m recurses with the
 * direction alternating. Profiles are kept in the shared pub_list arrays, so a profile does not
 * survive the next search in its direction. Positions are absolute, while rows and columnRuns are
 * indexed from the box of the temporary record built in div_white.
 */
#include "WhiteDivision.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "bm.h"

uint32_t dsw_mode;

namespace {

constexpr uint32_t kRelaxed = 8;
constexpr uint16_t kWhole = 32, kDivided = 64;
enum : uint8_t { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

bool Relaxed() { return dsw_mode & kRelaxed; }

// A row holds its run count in r[0] and start and end pairs from r[2] on, so r[2] is the leftmost
// pixel and r[1 + 2 * r[0]] the rightmost: with two runs that is r[5]. Rows outside the box,
// missing or without runs give null.
const uint16_t* TmpRow(const rectblock* tmp, int y) {
  if (y < tmp->y0 || y > tmp->y1 || !tmp->rows) return nullptr;
  const uint16_t* r = tmp->rows[y - tmp->y0];
  return r && r[0] ? r : nullptr;
}

// Column tmp->x0 has the second pair, entries 2 and 3; the first pair is not used here.
int ColumnTop(const rectblock* tmp, int x) { return tmp->columnRuns[2 * (x - tmp->x0 + 1)]; }
int ColumnBottom(const rectblock* tmp, int x) { return tmp->columnRuns[2 * (x - tmp->x0 + 1) + 1]; }

void Resize(white* p, const rectblock* tmp) {
  set_rect(p, p->x0, p->y0, p->x1, p->y1);
  // Points into the row table of tmp, so a part starting 12 rows below tmp begins at entry 12. The
  // table must outlive the parts.
  p->rows = tmp->rows ? tmp->rows + (p->y0 - tmp->y0) : nullptr;
}

void LinkAfter(white* part, white* n) {
  n->prev = part;
  n->next = part->next;
  if (part->next) part->next->prev = n;
  part->next = n;
}

std::vector<white*> PartsFrom(white* first) {
  std::vector<white*> v;
  for (white* p = first; p; p = p->next) v.push_back(p);
  return v;
}

void Append(white* owner, white* p) {
  p->next = nullptr;
  p->prev = nullptr;
  if (!owner->parts) {
    owner->parts = p;
    return;
  }
  white* last = owner->parts;
  while (last->next) last = last->next;
  last->next = p;
  p->prev = last;
}

// Cuts the newest part at every separator of one direction; returns the number of cuts.
int CutAll(int direction, white* part, rectblock* tmp, uint8_t** image) {
  int cuts = 0;
  // Everything before the first separator is finished, so the search goes on in the later part,
  // which go_sep_x and go_sep_y return. Its profile is rebuilt because the cut may have pulled its
  // extents in.
  for (white* newest = part;;) {
    int pos;
    if (direction == 'V') {
      make_bhis_y(newest, tmp, pub_list2, pub_list4, image);
      pos = sep_available_pos('V', newest, pub_list2);
    } else {
      make_bhis_x(newest, tmp, pub_list1, pub_list3, image);
      pos = sep_available_pos('H', newest, pub_list1);
    }
    if (!pos) return cuts;
    newest = direction == 'V' ? go_sep_y(newest, tmp, pos) : go_sep_x(newest, tmp, pos);
    ++cuts;
  }
}

}  // namespace

// A shallow copy: rows stays shared with w, while links and part list are cleared so that the copy
// starts outside any chain. A null w gives a zeroed record.
white* new_white_as(const white* w) {
  auto* n = static_cast<white*>(bm_zmem_man(sizeof(white)));
  if (w) *n = *w;
  n->prev = n->next = nullptr;
  n->parts = nullptr;
  return n;
}

// Sums each row's span from its first to its last pixel, so gaps between runs count as filled, and
// takes the sum as a percentage of the box. The limit depends on the size: a fill of 75 is ragged
// where the limit is 80 but not where it is 70. A white without rows or size gives 0.
int chk_white_nonrect(const white* w) {
  if (!w->rows || !w->width || !w->height) return 0;
  int64_t sum = 0;
  for (int i = 0; i < w->height; ++i) {
    const uint16_t* r = w->rows[i];
    if (r && r[0]) sum += r[1 + 2 * r[0]] - r[2] + 1;
  }
  int64_t fill = sum * 100 / (int64_t(w->width) * w->height);
  if (w->width > HSFONT2 && w->height > VSFONT) return fill < 70;
  if (w->width < HSFONT && w->height < VSFONT) return fill < 90;
  if (w->width > HSFONT && w->height > VSFONT2) return fill < 70;
  return fill < 80;
}

// Counts pixels whose low bit is clear, over the row's outline span clipped to the part. Both
// arrays are indexed by the absolute y, and a row with no outline inside the part gets 0 in both.
int make_bhis_y(const white* part, const rectblock* tmp, int16_t* profile, int16_t* extents, uint8_t** image) {
  for (int y = part->y0; y <= part->y1; ++y) {
    profile[y] = extents[y] = 0;
    const uint16_t* r = TmpRow(tmp, y);
    if (!r) continue;
    int a = std::max<int>(r[2], part->x0), b = std::min<int>(r[1 + 2 * r[0]], part->x1);
    if (a > b) continue;
    extents[y] = int16_t(b - a + 1);
    int n = 0;
    for (int x = a; x <= b; ++x) n += !(image[y][x] & 1);
    profile[y] = int16_t(n);
  }
  return 0;
}

int make_bhis_x(const white* part, const rectblock* tmp, int16_t* profile, int16_t* extents, uint8_t** image) {
  for (int x = part->x0; x <= part->x1; ++x) {
    profile[x] = extents[x] = 0;
    if (x < tmp->x0 || x > tmp->x1) continue;
    int a = std::max<int>(ColumnTop(tmp, x), part->y0), b = std::min<int>(ColumnBottom(tmp, x), part->y1);
    if (a > b) continue;
    extents[x] = int16_t(b - a + 1);
    int n = 0;
    for (int y = a; y <= b; ++y) n += !(image[y][x] & 1);
    profile[x] = int16_t(n);
  }
  return 0;
}

// A separator has fewer than m white pixels while a place one or two away has over 80 percent of n
// more. At a height of 200 the jump is 160: in a profile of 190, 100, 5 the last column fails
// against 100 but passes against 190, two places away. The result 0 means none.
int sep_available_pos(int direction, const white* part, const int16_t* profile) {
  bool columns = direction == 'H';
  int n = columns ? part->height : part->width;
  int m = std::max<int>((columns ? VSFONT : HSFONT) / 2, n / 10);
  // Outside relaxed mode a low or narrow part tolerates one white pixel at most in a separator.
  if ((columns ? part->height < VSFONT2 : part->width < HSFONT2) && !Relaxed()) m = 2;
  int jump = n * 8 / 10;
  int lo = columns ? part->x0 : part->y0, hi = columns ? part->x1 : part->y1;
  int margin = columns ? HSFONT : VSFONT;
  for (int p = lo + margin; p <= hi - margin; ++p) {
    if (profile[p] >= m) continue;
    for (int d : {-1, -2, 1, 2})
      if (p + d >= lo && p + d <= hi && std::abs(profile[p + d] - profile[p]) > jump) return p;
  }
  return 0;
}

// Shrinks the columns to the outline of the rows now covered and never widens them: a part of 0 to
// 60 over an outline of 12 to 80 becomes 12 to 60. If no row has an outline, the part stays as it
// is.
void set_xminmax(white* part, const rectblock* tmp) {
  int lo = -1, hi = -1;
  for (int y = part->y0; y <= part->y1; ++y) {
    const uint16_t* r = TmpRow(tmp, y);
    if (!r) continue;
    if (lo < 0 || r[2] < lo) lo = r[2];
    if (r[1 + 2 * r[0]] > hi) hi = r[1 + 2 * r[0]];
  }
  if (lo < 0) return;
  int x0 = std::max<int>(part->x0, lo), x1 = std::min<int>(part->x1, hi);
  if (x0 - part->x0 > HSFONT) part->edgeFlags &= uint8_t(~kLeft);
  if (part->x1 - x1 > HSFONT) part->edgeFlags &= uint8_t(~kRight);
  part->x0 = int16_t(x0);
  part->x1 = int16_t(x1);
}

void set_yminmax(white* part, const rectblock* tmp) {
  int lo = -1, hi = -1;
  for (int x = std::max<int>(part->x0, tmp->x0); x <= std::min<int>(part->x1, tmp->x1); ++x) {
    if (lo < 0 || ColumnTop(tmp, x) < lo) lo = ColumnTop(tmp, x);
    hi = std::max(hi, ColumnBottom(tmp, x));
  }
  if (lo < 0) return;
  int y0 = std::max<int>(part->y0, lo), y1 = std::min<int>(part->y1, hi);
  if (y0 - part->y0 > VSFONT) part->edgeFlags &= uint8_t(~kTop);
  if (part->y1 - y1 > VSFONT) part->edgeFlags &= uint8_t(~kBottom);
  part->y0 = int16_t(y0);
  part->y1 = int16_t(y1);
}

white* go_sep_y(white* part, const rectblock* tmp, int y) {
  // Copied before part changes, so n still has the far end of the whole. Row y goes to neither:
  // rows 0 to 50 cut at 20 give 0 to 19 and 21 to 50.
  white* n = new_white_as(part);
  LinkAfter(part, n);
  part->y1 = int16_t(y - 1);
  set_xminmax(part, tmp);
  Resize(part, tmp);
  part->edgeFlags &= uint8_t(~kBottom);
  n->y0 = int16_t(y + 1);
  set_xminmax(n, tmp);
  Resize(n, tmp);
  n->edgeFlags &= uint8_t(~kTop);
  return n;
}

white* go_sep_x(white* part, const rectblock* tmp, int x) {
  white* n = new_white_as(part);
  LinkAfter(part, n);
  part->x1 = int16_t(x - 1);
  part->edgeFlags &= uint8_t(~kRight);
  // Must come before Resize, which offsets the rows by the y0 that may move here.
  set_yminmax(part, tmp);
  Resize(part, tmp);
  n->x0 = int16_t(x + 1);
  n->edgeFlags &= uint8_t(~kLeft);
  set_yminmax(n, tmp);
  Resize(n, tmp);
  return n;
}

int div_m(int direction, white* part, rectblock* tmp, uint8_t** image) {
  if (direction == 'V') {
    if (part->width < HSFONT || (part->width < HSFONT2 && !Relaxed())) return 0;
  } else if (part->height < VSFONT || (part->height < VSFONT2 && !Relaxed())) {
    return 0;
  }
  // Cuts are linked between part and its old successor, so this pointer marks where the parts made
  // here end.
  white* stop = part->next;
  int cuts = CutAll(direction, part, tmp, image);
  // Without a cut the other direction is not tried from here, which ends the recursion.
  if (!cuts) return 0;
  // Collected before recursing, because div_m links further parts into the same chain.
  std::vector<white*> made;
  for (white* p = part; p != stop; p = p->next) made.push_back(p);
  for (auto it = made.rbegin(); it != made.rend(); ++it) cuts += div_m(direction == 'V' ? 'H' : 'V', *it, tmp, image);
  return cuts;
}

int div_white(white* w, uint8_t** image) {
  w->parts = nullptr;
  if (!w->rows || w->width < HSFONT || w->height < VSFONT) return 0;
  // Keeps the full extent of the white while the parts shrink, as the fixed origin for row and
  // column lookups. Its columnRuns must be ready before make_bhis_x reads them.
  rectblock tmp{};
  copy_box(w, &tmp);
  tmp.rows = w->rows;
  tmp.flags = kCompRebuilt;
  max_vertical(&tmp);
  make_bhis_x(w, &tmp, pub_list1, pub_list3, image);
  make_bhis_y(w, &tmp, pub_list2, pub_list4, image);
  int xs = sep_available_pos('H', w, pub_list1), ys = sep_available_pos('V', w, pub_list2);
  // In a low white a column separator must have no white pixel at all, and so must a row separator
  // in a narrow white.
  if (!Relaxed()) {
    if (xs && w->height < VSFONT2 && pub_list1[xs]) xs = 0;
    if (ys && w->width < HSFONT2 && pub_list2[ys]) ys = 0;
  }
  if (!xs && !ys) return 0;
  white* first = new_white_as(w);
  first->rows = w->rows;
  w->parts = first;
  // The separator with fewer white pixels decides: a column with 3 against a row with 1 cuts rows
  // first, and a tie also goes to the row.
  bool rowsFirst = ys && (!xs || pub_list1[xs] >= pub_list2[ys]);
  white* n = rowsFirst ? go_sep_y(first, &tmp, ys) : go_sep_x(first, &tmp, xs);
  CutAll(rowsFirst ? 'V' : 'H', n, &tmp, image);
  std::vector<white*> made = PartsFrom(first);
  for (auto it = made.rbegin(); it != made.rend(); ++it) div_m(rowsFirst ? 'H' : 'V', *it, &tmp, image);
  return 1;
}

namespace {

bool SameBox(const white* a, const white* b) {
  return a && a->x0 == b->x0 && a->x1 == b->x1 && a->y0 == b->y0 && a->y1 == b->y1;
}

bool HoldsTable(const rectblock* cell) {
  for (const rectblock* t = cell->nonTextHead; t; t = t->next)
    if (t->kind == kKindFrameTable || t->kind == kKindTable) return true;
  return false;
}

int Overlap(int a0, int a1, int b0, int b1) { return std::min(a1, b1) - std::max(a0, b0) + 1; }

// Areas with nearly equal top and bottom that share more than 2 columns count as neighbours: the
// left one gets kRight, the right one kLeft. Columns 10 to 20 and 18 to 30 share 3 and qualify. If
// one range lies inside the other, the inner area gets both bits. The second half does the same
// along the rows.
void PairFlags(std::vector<white*>& subs) {
  for (size_t i = 0; i < subs.size(); ++i)
    for (size_t j = i + 1; j < subs.size(); ++j) {
      white *a = subs[i], *b = subs[j];
      if (std::abs(a->y0 - b->y0) <= VSFONT && std::abs(a->y1 - b->y1) <= VSFONT &&
          Overlap(a->x0, a->x1, b->x0, b->x1) > 2) {
        if (a->x0 >= b->x0 && a->x1 <= b->x1) a->edgeFlags |= kLeft | kRight;
        else if (b->x0 >= a->x0 && b->x1 <= a->x1) b->edgeFlags |= kLeft | kRight;
        else (a->x0 <= b->x0 ? a : b)->edgeFlags |= kRight, (a->x0 <= b->x0 ? b : a)->edgeFlags |= kLeft;
      }
      if (std::abs(a->x0 - b->x0) <= HSFONT && std::abs(a->x1 - b->x1) <= HSFONT &&
          Overlap(a->y0, a->y1, b->y0, b->y1) > 2) {
        if (a->y0 >= b->y0 && a->y1 <= b->y1) a->edgeFlags |= kTop | kBottom;
        else if (b->y0 >= a->y0 && b->y1 <= a->y1) b->edgeFlags |= kTop | kBottom;
        else (a->y0 <= b->y0 ? a : b)->edgeFlags |= kBottom, (a->y0 <= b->y0 ? b : a)->edgeFlags |= kTop;
      }
    }
}

void TakeParts(white* cellRecord, white* from) {
  // Append clears the links, so the loop runs over a collected list instead of the live chain.
  for (white* p : PartsFrom(from->parts)) Append(cellRecord, p);
  from->parts = nullptr;
  cellRecord->flags |= kDivided;
}

void DivideCombined(white* area, white* rec, uint8_t** image) {
  std::vector<white*> subs;
  int ragged = 0;
  for (int k = 0; k < area->subCount; ++k) {
    white* s = &area->subAreas[k];
    subs.push_back(s);
    s->edgeFlags = 0;
    if (chk_white_nonrect(s)) s->flags |= kWhole, ++ragged;
  }
  // If all sub-areas are ragged, nothing is divided, and the area and the cell's record are
  // flagged as well.
  if (ragged == int(subs.size())) {
    area->flags |= kWhole;
    rec->flags |= kWhole;
    return;
  }
  if (ragged) PairFlags(subs);
  std::vector<bool> divided(subs.size(), false);
  for (size_t k = 0; k < subs.size(); ++k) {
    white* s = subs[k];
    s->flags &= uint16_t(~kDivided);
    if (div_white(s, image)) {
      s->flags |= kDivided;
      divided[k] = true;
      TakeParts(rec, s);
    }
  }
  int bw = Relaxed() ? HSFONT : HSFONT2, bh = Relaxed() ? VSFONT : VSFONT2;
  std::vector<bool> taken(divided);
  for (size_t k = 0; k < subs.size(); ++k) {
    if (divided[k] || subs[k]->width < bw || subs[k]->height < bh) continue;
    // Links the sub-area record itself, not a copy, so area->subAreas must live as long as the
    // chain of rec.
    Append(rec, subs[k]);
    rec->flags |= kDivided;
    taken[k] = true;
  }
  // The smaller sub-areas are added only if something was divided or large enough above.
  if (!(rec->flags & kDivided)) return;
  for (size_t k = 0; k < subs.size(); ++k) {
    if (taken[k]) continue;
    white* s = subs[k];
    // Collects the sides that differ from those of the area. Columns 40 to 100 and rows 0 to 30 in
    // an area of 0 to 100 by 0 to 80 give kLeft and kBottom, together 9.
    uint8_t inner = uint8_t((s->x0 != area->x0 ? kLeft : 0) | (s->y0 != area->y0 ? kTop : 0) |
                            (s->x1 != area->x1 ? kRight : 0) | (s->y1 != area->y1 ? kBottom : 0));
    if (inner == (kLeft | kTop | kRight | kBottom)) continue;
    if (!Relaxed() && ((s->height < VSFONT2 && (inner & kLeft) && (inner & kRight)) ||
                       (s->width < HSFONT2 && (inner & kTop) && (inner & kBottom))))
      continue;
    s->edgeFlags |= inner;
    Append(rec, s);
  }
}

}  // namespace

int b5_div_white(rectblock* table, uint8_t** image, uint32_t mode) {
  // Relaxed reads this global, so a direct call of div_white uses the mode last set here.
  dsw_mode = mode;
  rectblock* at = table->nonTextHead;
  // Children are walked in step with the whites; the full search runs where the boxes at the same
  // place differ.
  for (white* area = table->whiteHead; area; area = area->next, at = at ? at->next : nullptr) {
    rectblock* cell = at && SameBox(at->whiteHead, area) ? at : nullptr;
    for (rectblock* c = table->nonTextHead; c && !cell; c = c->next)
      if (SameBox(c->whiteHead, area)) cell = c;
    if (!cell || HoldsTable(cell)) continue;
    white* rec = cell->whiteHead;
    if (area->subCount) {
      DivideCombined(area, rec, image);
      continue;
    }
    area->edgeFlags = 0;
    if (chk_white_nonrect(area)) {
      area->flags |= kWhole;
      rec->flags |= kWhole;
    } else if (div_white(area, image)) {
      TakeParts(rec, area);
    }
  }
  return 0;
}

void b5_rearrange_whites(rectblock* c) {
  for (white* w = c->whiteHead; w; w = w->next) {
    int x0 = w->x0, x1 = w->x1, y0 = w->y0, y1 = w->y1;
    for (int k = 0; k < w->subCount; ++k) {
      const white* s = &w->subAreas[k];
      // A combined white starts from its first sub-area, so its own box does not count.
      if (!k) x0 = s->x0, x1 = s->x1, y0 = s->y0, y1 = s->y1;
      x0 = std::min<int>(x0, s->x0), x1 = std::max<int>(x1, s->x1);
      y0 = std::min<int>(y0, s->y0), y1 = std::max<int>(y1, s->y1);
    }
    w->firstColumn = int16_t(x0);
    w->lastColumn = int16_t(x1);
    w->firstRow = int16_t(y0);
    w->lastRow = int16_t(y1);
  }
}
