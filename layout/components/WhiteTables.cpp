/*
 * Judges whether the whites of a component can be read as table cells, rewriting its white list on
 * the way. if_broken_table measures how well the whites fill the component and how closely they
 * pack, then accepts a large set at once or hands over to if_table. There a column sweep and a row
 * sweep take turns on the same list, each merging whites of one cell, until their counts agree or
 * fall too low. OFFSET2 has to be set before a sweep, and wide_cell_gap describes just the latest
 * one.
 */
#include "WhiteTables.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "bm.h"

int16_t OFFSET2;
int16_t wide_cell_gap;

namespace {

constexpr uint32_t kSpecCellTables = 0x10, kSpecWideWhites = 0x20, kSpecHalftoneDots = 0x40;
constexpr uint16_t kBrokenTable = 0x80;

std::vector<white*> Whites(const rectblock* c) {
  std::vector<white*> v;
  for (white* w = c->whiteHead; w; w = w->next) v.push_back(w);
  return v;
}

// Stable, as the sweeps rely on equal keys keeping their list order.
void SortBy(std::vector<white*>& v, int16_t white::*key) {
  std::stable_sort(v.begin(), v.end(), [key](const white* a, const white* b) { return a->*key < b->*key; });
}

// Word 0 of a row is its run count and inclusive start and end pairs follow from word 2, so the
// runs 5 to 9 and 20 to 20 give 5 + 1 = 6 pixels. Null rows add nothing.
int64_t RunTotal(uint16_t* const* rows, int height) {
  int64_t n = 0;
  for (int i = 0; rows && i < height; ++i)
    for (int k = 0; rows[i] && k < rows[i][0]; ++k) n += rows[i][3 + 2 * k] - rows[i][2 + 2 * k] + 1;
  return n;
}

// A merged white has handed its rows to its parts, so its area is the sum over them.
int64_t Area(const white* w) {
  if (w->rows || !w->subCount) return RunTotal(w->rows, w->height);
  int64_t n = 0;
  for (int k = 0; k < w->subCount; ++k) n += RunTotal(w->subAreas[k].rows, w->subAreas[k].height);
  return n;
}

// One sweep: along the axis a (x for the column sweep), bands across it on b.
struct Axis {
  int16_t white::*a0, white::*a1, white::*b0, white::*b1;
  bool columns;  // the column sweep
};

const Axis kColumns{&white::firstColumn, &white::lastColumn, &white::firstRow, &white::lastRow, true};
const Axis kRows{&white::firstRow, &white::lastRow, &white::firstColumn, &white::lastColumn, false};

class Sweep {
 public:
  Sweep(rectblock* c, const Axis& ax) : c_(c), ax_(ax) {
    pa_ = ax.columns ? HSPOINTI : VSPOINTI;
    v_ = ax.columns ? VSPOINTI : HSPOINTI;
    lo_ = ax.columns ? c->x0 : c->y0;
    hi_ = ax.columns ? c->x1 : c->y1;
  }

  // A white starting within pa_ of the boundary B_, or past it, closes the column and is then
  // tried again, since closing may move B_ on. It is passed over only when a closing could neither
  // settle nor stretch anything, which keeps the loop from standing still.
  int Run() {
    wide_cell_gap = 0;
    std::vector<white*> a = Whites(c_);
    if (a.empty()) return 0;
    SortBy(a, ax_.a0);
    head_ = bm_whitefortable(a[0]);
    changed_ = true;  // the first band is an insertion
    L_ = lo_;
    B_ = hi_;
    for (size_t i = 1; i < a.size();) {
      white* w = a[i];
      if (A0(w) >= B_ - pa_) {
        Close();
        if (skip_) ++i;
        continue;
      }
      if (Place(w)) ++i;
    }
    return count_white(c_->whiteHead);
  }

 private:
  int16_t& A0(white* w) const { return w->*ax_.a0; }
  int16_t& A1(white* w) const { return w->*ax_.a1; }
  int16_t& B0(white* w) const { return w->*ax_.b0; }
  int16_t& B1(white* w) const { return w->*ax_.b1; }

  void Merge(white* into, white* w) {
    combine_white(c_, into, w);
    changed_ = true;
  }

  // Whether a white beside c's band ends where c ends, or begins just after it.
  bool Aligned(white* n, white* c, int after) const {
    if (!n) return false;
    return std::abs(A1(n) - A1(c)) <= v_ || (A0(n) >= A1(c) && A0(n) <= A1(c) + after);
  }

  // w starts about where c has ended, yet may continue the same cell. A neighbouring band that
  // ends or begins at that place speaks for a real boundary and forbids the join; otherwise w must
  // span c's band to within OFFSET2.
  bool JoinsBeside(whitefortable* l, white* c, white* w) const {
    white* before = l->prev ? l->prev->area : nullptr;
    white* after = l->next ? l->next->area : nullptr;
    if (ax_.columns) {
      if (Aligned(before, c, OFFSET2) || Aligned(after, c, OFFSET2)) return false;
      bool tall = c->lastRow - c->firstRow + 1 >= VSFONT;
      if (tall && w->x0 - c->x1 < HSFONT05 && c->width > HSFONT064 && w->width > HSFONT064) return false;
    } else {
      if (Aligned(before, c, v_) || Aligned(after, c, OFFSET2)) return false;
      if (!(c->lastColumn < c->firstColumn + HSFONT)) return false;
    }
    return B1(w) + OFFSET2 >= B1(c) && B0(w) - OFFSET2 <= B0(c);
  }

  // Returns false when w must be looked at again after a closing.
  bool Place(white* w) {
    for (whitefortable* l = head_; l; l = l->next) {
      white* c = l->area;
      if (B1(w) <= B0(c) + v_ && B0(w) < B0(c)) {
        if (!(l->prev && l->prev->area == w)) {
          whitefortable* n = bm_whitefortable(w);
          n->next = l;
          n->prev = l->prev;
          if (l->prev) l->prev->next = n;
          else head_ = n;
          l->prev = n;
          changed_ = true;
        }
        return true;
      }
      if (!(B0(w) < B1(c) - v_ || B1(w) <= B1(c))) continue;
      if (A1(c) > A0(w) + v_ || JoinsBeside(l, c, w)) {
        Merge(c, w);
        l->count = 1;
        return true;
      }
      // A band has to be settled before its white is replaced. Its count differs from 2 only if
      // something changed since the last closing, so w comes back to a settled band.
      if (l->count != 2) {
        Close();
        return skip_;
      }
      l->area = w;
      l->count = 1;
      // The new cell is drawn back to just behind the settled boundary. With L_ 100, pa_ 4 and
      // HSFONT 20, a start at 130 counts as a wide gap and becomes 104.
      if (A0(w) > L_ + pa_) {
        if (A0(w) > L_ + HSFONT) ++wide_cell_gap;
        A0(w) = int16_t(L_ + pa_);
      }
      // Bands ending within w's band are swallowed by it. Their whites are merged only where they
      // overlap w along the axis; the others stay in the component as finished cells.
      while (l->next && B1(l->next->area) <= B1(w) + v_) {
        whitefortable* d = l->next;
        if (A1(d->area) > A0(w) + v_) combine_white(c_, w, d->area);
        l->next = d->next;
        if (d->next) d->next->prev = l;
      }
      changed_ = true;
      return true;
    }
    whitefortable* n = bm_whitefortable(w);
    whitefortable* last = head_;
    while (last->next) last = last->next;
    last->next = n;
    n->prev = last;
    changed_ = true;
    return true;
  }

  // Another band white that keeps a white ending at L from being stretched.
  bool Holds(white* x) const {
    for (whitefortable* l = head_; l; l = l->next) {
      white* o = l->area;
      if (o == x || !(A0(o) > L_ && A0(o) < B_)) continue;
      bool big = o->lastRow - o->firstRow + 1 >= VSFONT || o->lastColumn - o->firstColumn + 1 >= HSFONT;
      if (!big) continue;
      if (ax_.columns ? std::abs(o->firstRow - x->firstRow) <= v_ && std::abs(o->lastRow - x->lastRow) <= v_
                      : o->lastColumn >= x->firstColumn + v_ && o->lastColumn <= x->lastColumn - v_)
        return true;
    }
    return false;
  }

  // Settles the bands of the column; skip_ tells whether the white that caused it is passed over.
  void Close() {
    skip_ = false;
    // Nothing changed since the last closing, so the boundary would come out the same. Bands
    // ending short of B_ are stretched to it to move the sweep on; if none could be, the waiting
    // white is skipped.
    if (!changed_) {
      bool stretched = false;
      for (whitefortable* l = head_; l; l = l->next) {
        white* x = l->area;
        if (A1(x) >= B_) continue;
        if (A1(x) == L_ && Holds(x)) continue;
        A1(x) = int16_t(B_);
        stretched = true;
      }
      skip_ = !stretched;
    }
    std::vector<int> ends;
    for (whitefortable* l = head_; l; l = l->next) {
      l->count = 2;
      while (l->next && l->next->area == l->area) {
        l->next = l->next->next;
        if (l->next) l->next->prev = l;
      }
      ends.push_back(A1(l->area));
    }
    std::sort(ends.begin(), ends.end());
    // Ends within pa_ of the smallest count as one boundary, and the first end beyond them is the
    // next. Ends 100, 103 and 140 with pa_ 4 give L_ 103 and B_ 140.
    int least = ends.front();
    L_ = least;
    B_ = hi_;
    for (int e : ends)
      if (e <= least + pa_) L_ = e;
    for (int e : ends)
      if (e > least + pa_) {
        B_ = e;
        break;
      }
    changed_ = false;
  }

  rectblock* c_;
  Axis ax_;
  whitefortable* head_ = nullptr;
  int pa_, v_, lo_, hi_, L_ = 0, B_ = 0;
  bool changed_ = false, skip_ = false;
};

bool FewWide(int count) { return wide_cell_gap >= 1 && count >= 20 && wide_cell_gap >= count / 3; }

}  // namespace

void copy_white(white* to, white* from) {
  copy_box(from, to);
  to->firstColumn = from->firstColumn;
  to->lastColumn = from->lastColumn;
  to->firstRow = from->firstRow;
  to->lastRow = from->lastRow;
  to->level = from->level;
  to->number = from->number;
  to->rows = from->rows;
  from->rows = nullptr;
}

// b leaves the list, so callers must drop their pointer to it. A white without parts counts as its
// own single part: a with 3 parts and an unmerged b give 4. Parts are copied before a grows, which
// keeps their own extents.
void combine_white(rectblock* c, white* a, white* b) {
  int na = std::max<int>(a->subCount, 1), nb = std::max<int>(b->subCount, 1);
  auto* parts = static_cast<white*>(bm_zmem_man(sizeof(white) * size_t(na + nb)));
  if (a->subCount) std::copy(a->subAreas, a->subAreas + na, parts);
  else copy_white(&parts[0], a);
  if (b->subCount) std::copy(b->subAreas, b->subAreas + nb, parts + na);
  else copy_white(&parts[na], b);
  for (int k = 0; k < na + nb; ++k) parts[k].prev = parts[k].next = nullptr;
  b->subAreas = nullptr;
  b->subCount = 0;
  a->subAreas = parts;
  a->subCount = int16_t(na + nb);
  a->firstColumn = std::min(a->firstColumn, b->firstColumn);
  a->lastColumn = std::max(a->lastColumn, b->lastColumn);
  a->firstRow = std::min(a->firstRow, b->firstRow);
  a->lastRow = std::max(a->lastRow, b->lastRow);
  grow_box(a, b);
  remove_white(c, b);
}

void comb_full_overlap_white(rectblock* c) {
  std::vector<white*> v = Whites(c);
  SortBy(v, &white::firstRow);
  std::vector<bool> gone(v.size(), false);
  auto small = [](const white* w) { return w->height < HSFONT2 && w->width < HSFONT2; };
  for (size_t i = 0; i < v.size(); ++i) {
    if (gone[i]) continue;
    white* a = v[i];
    for (size_t j = i + 1; j < v.size() && v[j]->y0 <= a->y1; ++j) {
      if (gone[j]) continue;
      white* b = v[j];
      if (small(b) && if_bs_rect_within(rect_of(b), rect_of(a))) {
        combine_white(c, a, b);
        gone[j] = true;
      } else if (small(a) && if_bs_rect_within(rect_of(a), rect_of(b))) {
        combine_white(c, b, a);
        gone[i] = true;
        break;
      }
    }
  }
}

// Takes the smaller of two percentages: all whites against the component's runs, and all but the
// largest against what the largest leaves. With 1000 pixels and whites of 500 and 300 these are 80
// and 60, so the result is 60 and one dominant white cannot pass for many cells.
int fill_white_into_bound(const rectblock* c) {
  int64_t T = 0, M = 0;
  for (const white* w = c->whiteHead; w; w = w->next) {
    int64_t s = Area(w);
    T += s;
    M = std::max(M, s);
  }
  int64_t C = RunTotal(c->rows, c->height);
  if (C <= 0) return 0;
  int64_t first = T * 100 / C, second;
  if (spm_flag & kSpecCellTables) second = T * 100 < int64_t(c->width) * c->height * 33 ? 0 : 100;
  else if (C == M) return int(first);  // one white fills the whole outline
  else second = (T - M) * 100 / (C - M);
  return int(std::min(first, second));
}

namespace {

// Rows between two bands of whites: a ruling crossing them settles the gap, a long stretch of
// wide ink says the whites are not packed like cells.
bool GapOfRowsCompact(const rectblock* c, int g0, int g1, bool lastRun) {
  int b = 3 * HSPOINTI / 2, wide = 0, gap = g1 - g0 + 1;
  auto run = [&](int y, int* xs, int* xe) {
    if (y < c->y0 || y > c->y1 || !c->rows) return false;
    const uint16_t* r = c->rows[y - c->y0];
    if (!r || !r[0] || (lastRun && r[0] < 2)) return false;
    int k = lastRun ? r[0] - 1 : 0;
    *xs = r[2 + 2 * k];
    *xe = r[3 + 2 * k];
    return true;
  };
  for (int y = g0; y <= g1; ++y) {
    int xs, xe;
    if (!run(y, &xs, &xe)) {
      wide = 0;
      continue;
    }
    if (xe - xs + 1 <= b) {
      // A thin run is followed down while the next rows have a thin run across its centre column.
      // It must cover more than 70 percent of the gap: 8 rows of 10 pass, 7 do not.
      int centre = (xs + xe) / 2, len = 1, y2 = y + 1;
      for (int s, e; y2 <= g1 && run(y2, &s, &e) && e - s + 1 <= b && s <= centre && centre <= e; ++y2) ++len;
      if (len * 10 > 7 * gap) return true;
      wide = 0;
      y = y2 - 1;
      continue;
    }
    if (xe - xs + 1 > HSFONT) {
      if (++wide > VSFONT) return false;
    } else {
      wide = 0;
    }
  }
  return true;
}

}  // namespace

int if_cell_compact(const rectblock* c) {
  std::vector<white*> v = Whites(c);
  if (v.empty()) return 0;
  int a = 3 * VSPOINTI / 2, b = 3 * HSPOINTI / 2;
  SortBy(v, &white::firstRow);
  int end = v[0]->lastRow;
  for (size_t k = 1; k < v.size(); ++k) {
    const white* w = v[k];
    if (w->firstRow <= end) {
      end = std::max<int>(end, w->lastRow);
    } else if (w->firstRow <= end + a) {
      end = w->lastRow;
    } else if (!GapOfRowsCompact(c, end + 1, w->firstRow - 1, false) ||
               !GapOfRowsCompact(c, end + 1, w->firstRow - 1, true)) {
      return 0;
    }
  }
  SortBy(v, &white::firstColumn);
  int right = v[0]->lastColumn;
  for (size_t k = 1; k < v.size(); ++k) {
    // Unlike a row gap, a column gap gets no second look at the ink. With HSPOINTI 4 the limit b
    // is 6, so after right 100 a start at 106 passes and 107 refuses.
    if (v[k]->firstColumn > right + b) return 0;
    right = std::max<int>(right, v[k]->lastColumn);
  }
  return 1;
}

int cell_overlapped(const rectblock* c) {
  std::vector<white*> v = Whites(c);
  SortBy(v, &white::firstRow);
  int n = int(v.size()), count = 0;
  std::vector<bool> out(v.size(), false);
  for (size_t i = 0; i < v.size(); ++i) {
    if (out[i]) continue;
    white* a = v[i];
    for (size_t j = i + 1; j < v.size() && v[j]->y0 <= a->y1; ++j) {
      if (out[j]) continue;
      white* b = v[j];
      set_rect(a, a->x0, a->y0, a->x1, a->y1);
      set_rect(b, b->x0, b->y0, b->x1, b->y1);
      int ox = std::min(a->x1, b->x1) - std::max(a->x0, b->x0) + 1;
      int oy = std::min(a->y1, b->y1) - std::max(a->y0, b->y0) + 1;
      if (ox <= 0 || oy <= 0) continue;
      // A pair counts when its common area exceeds 30 percent of either white, and each white is
      // counted once at most. With 9 whites the second pair brings the count to 4, above 3, and
      // settles it.
      int64_t common = int64_t(ox) * oy * 10000;
      if (common > 3000 * int64_t(a->width) * a->height || common > 3000 * int64_t(b->width) * b->height) {
        out[i] = out[j] = true;
        count += 2;
        break;
      }
    }
    if (count > n / 3) return 1;
  }
  return 0;
}

int test_horizontal(rectblock* c) { return Sweep(c, kColumns).Run(); }
int test_vertical(rectblock* c) { return Sweep(c, kRows).Run(); }

// Stops when two successive counts agree, leaving in state which sweep came last, or -1 when a
// count fell below half of n. State 1 on entry skips the column sweep just done. Merging can only
// shorten the list, so the counts cannot rise and the loop ends.
void second_run(int* h, int* v, int* state, int n, rectblock* c) {
  int half = n / 2;
  if (*state != 1) {
    *h = test_horizontal(c);
    if (*h == *v) return void(*state = 1);
    if (*h < half) return void(*state = -1);
  }
  for (;;) {
    *v = test_vertical(c);
    if (*v == *h) return void(*state = 0);
    if (*v < half) return void(*state = -1);
    *h = test_horizontal(c);
    if (*h == *v) return void(*state = 1);
    if (*h < half) return void(*state = -1);
  }
}

int if_table(rectblock* c) {
  int m = spm_flag & kSpecHalftoneDots ? 1 : spm_flag & kSpecWideWhites ? 2 : 4;
  OFFSET2 = int16_t(VSPOINT10 / 5);
  comb_full_overlap_white(c);
  int n = count_white(c->whiteHead);
  if (!n) return 0;
  // These modes replace the real count by a fixed one, so the half-of-n test asks for 4, 2 or 1
  // cells.
  if (spm_flag & kSpecCellTables) n = 8;
  else if (spm_flag & kSpecWideWhites) n = 4;
  else if (spm_flag & kSpecHalftoneDots) n = 2;
  int h = test_horizontal(c);
  if (FewWide(h)) return 0;
  int v = test_vertical(c);
  if (FewWide(v)) return 0;
  if (v < m || v < n / 2) return 0;
  int state;  // 1: the last sweep was a column sweep
  if (v == h) {
    if (n == v) return 1;
    state = 0;
  } else {
    state = 0;
    second_run(&h, &v, &state, n, c);
    if (state == -1) return 0;
  }
  // Agreement must survive one more sweep in the other direction. With 12 whites, h 10 and v 9, a
  // column sweep giving 9 sets state 1, and a row sweep giving 9 again accepts the table.
  for (;;) {
    int fresh, other;
    if (state == 1) fresh = v = test_vertical(c), other = h, state = 0;
    else fresh = h = test_horizontal(c), other = v, state = 1;
    if (fresh < m || fresh < n / 2) return 0;
    if (fresh == other) return 1;
    second_run(&h, &v, &state, n, c);
    if (state == -1) return 0;
  }
}

void if_broken_table(rectblock* c) {
  bool table = false;
  int f = fill_white_into_bound(c);
  if (f > 60) {
    if (if_cell_compact(c)) {
      comb_full_overlap_white(c);
      int n = 0, huge = 0;
      for (const white* w = c->whiteHead; w; w = w->next, ++n)
        if (2 * (w->y1 - w->y0) > c->height && 2 * (w->x1 - w->x0) > c->width) ++huge;
      int many = spm_flag & kSpecCellTables ? 30 : 50;
      // Many packed whites with no huge one and little overlap are accepted unswept; the sweeps
      // run only when that shortcut fails.
      table = (n > many && !huge && !cell_overlapped(c)) || if_table(c);
    } else if (!(c->kind & kKindUnclassified) && (c->kind & kKindFrameTable)) {
      table = if_table(c);
    } else {
      table = (spm_flag & kSpecWideWhites) && if_table(c);
    }
  } else if (spm_flag & kSpecHalftoneDots) {
    bool big = false;
    for (const white* w = c->whiteHead; w && !big; w = w->next)
      big = (w->height >= VSFONT && w->width >= HSFONT2) || (w->height >= VSFONT2 && w->width >= HSFONT);
    table = big && if_table(c);
  }
  // A refusal leaves kind and flags alone, though whites merged on the way stay merged.
  if (!table) return;
  c->kind = kKindTable;
  c->flags |= kBrokenTable;
}
