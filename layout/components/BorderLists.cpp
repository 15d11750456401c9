/*
 * Turns the sides of a table's cells into sorted border positions, the same code serving rows and
 * columns through the list's tag. Positions enter through rl_entry; rl_reduce and rl_thickline
 * then join neighbours with rl_combine at the point rl_getpoint picks, unless a mark set by
 * rl_setcon shows a cell in between. Entry and merging both shift indexes, so the cell ranges from
 * rl_set_bi hold only once the list has stopped changing. The cells are linked, not owned, and
 * carry both the chains and the marks.
 */
#include "BorderLists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BlockSelection.h"

namespace {

bool Rows(const rl_list* l) { return l->tag == 'V'; }
int Pointi(const rl_list* l) { return Rows(l) ? VSPOINTI : HSPOINTI; }
int Near(const rl_list* l, const rectblock* c) { return Rows(l) ? c->y0 : c->x0; }
int Far(const rl_list* l, const rectblock* c) { return Rows(l) ? c->y1 : c->x1; }
// The cell record's size along the border.
int Along(const rl_list* l, const rectblock* c) {
  const white* w = c->whiteHead;
  return w ? (Rows(l) ? w->width : w->height) : 0;
}

bool OnAfter(const rl_list* l, int i, const rectblock* c) {
  for (const rectblock* x = l->after[size_t(i)]; x; x = x->prev)
    if (x == c) return true;
  return false;
}

}  // namespace

void rl_init(rl_list* l, uint8_t tag, int unit, int minGap, int capacity, uint32_t mode) {
  l->count = 0;
  // The arrays get their full size here and nothing below grows them, which is why rl_entry has to
  // watch the capacity.
  l->after.assign(size_t(capacity), nullptr);
  l->before.assign(size_t(capacity), nullptr);
  l->pos.assign(size_t(capacity), 0);
  l->flag.assign(size_t(capacity), 0);
  l->skew = 0;
  l->unit = unit;
  l->capacity = capacity;
  l->minGap = std::max(minGap, 5);
  l->mode = mode;
  std::fill(l->filter, l->filter + 20, uint16_t(0));
  l->tag = tag;
}

// Scans forward from start when it is 0 or more, giving the first border at or after value, or
// backward from -start, giving the last at or before it. The result is 1 for an exact hit, 0 for a
// neighbour and -1 for none, with the index then count or -1.
int rl_search(const rl_list* l, int start, int value, int* index) {
  if (start >= 0) {
    for (int i = start; i < l->count; ++i)
      if (l->pos[size_t(i)] >= value) {
        *index = i;
        return l->pos[size_t(i)] == value ? 1 : 0;
      }
    *index = l->count;
    return -1;
  }
  for (int i = std::min(-start, l->count - 1); i >= 0; --i)
    if (l->pos[size_t(i)] <= value) {
      *index = i;
      return l->pos[size_t(i)] == value ? 1 : 0;
    }
  *index = -1;
  return -1;
}

namespace {
// A backward search from the last border (a start of 0 would scan forward).
int SearchBack(const rl_list* l, int value, int* index) {
  if (l->count <= 1) {
    *index = l->count && l->pos[0] <= value ? 0 : -1;
    if (*index < 0) return -1;
    return l->pos[0] == value ? 1 : 0;
  }
  return rl_search(l, -(l->count - 1), value, index);
}
}  // namespace

int rl_last_at_or_before(const rl_list* l, int value) {
  int i = -1;
  SearchBack(l, value, &i);
  return i;
}
int rl_first_at_or_after(const rl_list* l, int value) {
  int i = 0;
  return rl_search(l, 0, value, &i) >= 0 ? i : -1;
}

int rl_entry(rl_list* l, int value, rectblock* after, rectblock* before, uint16_t flag) {
  int i = 0;
  // An exact hit pushes the cell on the front of the chain. Each cell has a single prev and a
  // single next link, so it can hang on only one after-list and one before-list at a time.
  if (rl_search(l, 0, value, &i) == 1) {
    if (after) {
      after->prev = l->after[size_t(i)];
      l->after[size_t(i)] = after;
    }
    if (before) {
      before->next = l->before[size_t(i)];
      l->before[size_t(i)] = before;
    }
    l->flag[size_t(i)] |= flag;
    return i;
  }
  // A full list is left unchanged; a position already present was accepted above because it needs
  // no room.
  if (l->count >= l->capacity) return -1;
  for (int k = l->count; k > i; --k) {
    l->pos[size_t(k)] = l->pos[size_t(k - 1)];
    l->flag[size_t(k)] = l->flag[size_t(k - 1)];
    l->after[size_t(k)] = l->after[size_t(k - 1)];
    l->before[size_t(k)] = l->before[size_t(k - 1)];
  }
  ++l->count;
  l->pos[size_t(i)] = int16_t(value);
  l->flag[size_t(i)] = flag;
  l->after[size_t(i)] = after;
  l->before[size_t(i)] = before;
  if (after) after->prev = nullptr;
  if (before) before->next = nullptr;
  return i;
}

// Folds border b into a and closes the hole. The new position is not checked against the
// neighbours, so the caller must pick one that keeps pos ascending, such as a point between two
// adjacent borders.
void rl_combine(rl_list* l, int a, int b, int position) {
  l->pos[size_t(a)] = int16_t(position);
  l->flag[size_t(a)] = l->flag[size_t(b)];
  // Chain b goes in front of chain a. The head of a's before-list, which carries the interval
  // mark, may therefore change, and callers that rely on marks must run rl_setcon again.
  if (rectblock* x = l->after[size_t(b)]) {
    while (x->prev) x = x->prev;
    x->prev = l->after[size_t(a)];
    l->after[size_t(a)] = l->after[size_t(b)];
  }
  if (rectblock* x = l->before[size_t(b)]) {
    while (x->next) x = x->next;
    x->next = l->before[size_t(a)];
    l->before[size_t(a)] = l->before[size_t(b)];
  }
  for (int k = b; k + 1 < l->count; ++k) {
    l->pos[size_t(k)] = l->pos[size_t(k + 1)];
    l->flag[size_t(k)] = l->flag[size_t(k + 1)];
    l->after[size_t(k)] = l->after[size_t(k + 1)];
    l->before[size_t(k)] = l->before[size_t(k + 1)];
  }
  --l->count;
  l->after[size_t(l->count)] = l->before[size_t(l->count)] = nullptr;
}

// The interval from border i to i + 1 is held when some cell both starts after i and ends before i
// + 1. The answer is kept in the first cell of the before-list, so an interval without such a cell
// has no mark and counts as free.
void rl_setcon(rl_list* l, int i) {
  if (i < 0 || i >= l->count - 1) return;
  rectblock* first = l->before[size_t(i)];
  if (!first) return;
  for (rectblock* x = first; x; x = x->next)
    if (OnAfter(l, i + 1, x)) {
      rl_mark(first) = 1;
      return;
    }
  rl_mark(first) = 0;
}

namespace {
bool Held(const rl_list* l, int i) {
  const rectblock* first = l->before[size_t(i)];
  return first && rl_mark(const_cast<rectblock*>(first)) == 1;
}
}  // namespace

// Merges the narrowest free interval below gap, then looks again, because each merge moves a
// border. With 10, 14, 17, gap 5 and no cells, 14 and 17 become 15 first; 10 and 15 are then 5
// apart and both stay.
void rl_reduce(rl_list* l, int gap) {
  for (int i = 0; i + 1 < l->count; ++i) rl_setcon(l, i);
  for (;;) {
    int best = -1, bestGap = 0;
    for (int i = 0; i + 1 < l->count; ++i) {
      if (Held(l, i)) continue;
      int d = l->pos[size_t(i + 1)] - l->pos[size_t(i)];
      if (d < gap && (best < 0 || d < bestGap)) best = i, bestGap = d;
    }
    if (best < 0) return;
    rl_combine(l, best, best + 1, rl_getpoint(l, best));
    // The merge lengthened the after-list that closes the interval before best and changed the
    // before-list that opens the one after it, so both marks are renewed.
    rl_setcon(l, best - 1);
    rl_setcon(l, best);
  }
}

// Picks the position for borders i and i + 1 when merged, inside the room their cells leave. Cells
// with kind bit 32 do not limit that room but still add their size to the weights.
int rl_getpoint(const rl_list* l, int i) {
  int lo = l->pos[size_t(i)], hi = l->pos[size_t(i + 1)];
  for (const rectblock* x = l->after[size_t(i + 1)]; x; x = x->prev)
    if (!(x->kind & 32)) lo = std::max(lo, Far(l, x));
  for (const rectblock* x = l->before[size_t(i)]; x; x = x->next)
    if (!(x->kind & 32)) hi = std::min(hi, Near(l, x));
  if (hi - lo > 1) ++lo, --hi;
  // Cells that overlap leave no room, so the two border positions themselves become the limits.
  if (hi < lo) lo = l->pos[size_t(i)], hi = l->pos[size_t(i + 1)];
  long w1 = 0, w2 = 0;
  for (int k = 0; k < 2; ++k) {
    long& w = k ? w2 : w1;
    for (const rectblock* x = l->after[size_t(i + k)]; x; x = x->prev) w += Along(l, x);
    for (const rectblock* x = l->before[size_t(i + k)]; x; x = x->next) w += Along(l, x);
  }
  long span = hi - lo;
  if (w1 + w2 == 0) return (lo + hi) / 2;
  // The point leans towards the border with more cell length along it. With limits 100 and 110 and
  // weights 30 and 90, it is 110 - 10 * 30 / 120 = 108.
  if (w1 <= w2) return int(hi - span * w1 / (w1 + w2));
  return int(lo + span * w2 / (w1 + w2));
}

// Relies on marks already set for this list, as it renews only those beside a merge. A merged
// border is not compared with its new successor in the same pass.
void rl_thickline(rl_list* l, const rectblock* table) {
  const int pointi = Pointi(l);
  for (int i = 0; i + 1 < l->count; ++i) {
    int d = l->pos[size_t(i + 1)] - l->pos[size_t(i)];
    if (d > std::min(2 * pointi, 2 * l->minGap) || Held(l, i)) continue;
    if (rl_isthick(l, i, table) < pointi) continue;
    rl_combine(l, i, i + 1, rl_getpoint(l, i));
    rl_setcon(l, i - 1);
    rl_setcon(l, i);
  }
}

// Averages the black thickness between the white areas on both sides of the pair, pixel by pixel
// along the table. White starting at 52 stores 152; white ending at 45 takes it to 107, a
// thickness of 7. The offset of 100 keeps a thickness of 0 distinct from a pixel with no white
// area.
int rl_isthick(const rl_list* l, int i, const rectblock* table) {
  const bool rows = Rows(l);
  const int lo = rows ? table->x0 : table->y0, hi = rows ? table->x1 : table->y1;
  const int extent = hi - lo + 1;
  if (extent <= 0) return 0;
  std::vector<int> v(size_t(extent), 0);
  auto span = [&](const rectblock* x, int& a, int& b) {
    const white* w = x->whiteHead;
    // Clipping to the table keeps the index into v in range.
    a = std::max<int>(lo, rows ? w->x0 : w->y0);
    b = std::min<int>(hi, rows ? w->x1 : w->y1);
  };
  for (int k = i; k <= i + 1; ++k)
    for (const rectblock* x = l->before[size_t(k)]; x; x = x->next) {
      if (!x->whiteHead) continue;
      int a = 0, b = 0;
      span(x, a, b);
      for (int p = a; p <= b; ++p) v[size_t(p - lo)] = (rows ? x->whiteHead->y0 : x->whiteHead->x0) + 100;
    }
  for (int k = i; k <= i + 1; ++k)
    for (const rectblock* x = l->after[size_t(k)]; x; x = x->prev) {
      if (!x->whiteHead) continue;
      int a = 0, b = 0;
      span(x, a, b);
      for (int p = a; p <= b; ++p)
        if (v[size_t(p - lo)] > 0) v[size_t(p - lo)] -= rows ? x->whiteHead->y1 : x->whiteHead->x1;
    }
  long n = 0, sum = 0;
  for (int p : v)
    if (p > 99 && p <= 2 * l->minGap + 100) ++n, sum += p - 100;
  // Too few measured pixels give 0, which also keeps the division below from having a zero n.
  if (n <= std::min(extent / 2, 2 * l->unit)) return 0;
  return int(sum / n);
}

// Drops an outermost border that bounds no cells, or one lying within a quarter unit of its
// neighbour when that neighbour has no cells towards it. Both ends require more than two borders,
// so at least two remain.
void rl_compact(rl_list* l) {
  const int u = l->unit / 4;
  if (l->count > 2) {
    if (!l->before[0] && !l->after[1]) rl_combine(l, 0, 1, l->pos[1]);
    else if (l->before[0] && !l->after[1] && l->pos[1] - l->pos[0] < u) rl_combine(l, 0, 1, l->pos[0]);
  }
  // The count is read again because the merge at the start may have lowered it.
  const int n = l->count;
  if (n > 2 && !l->before[size_t(n - 2)]) {
    if (!l->after[size_t(n - 1)]) rl_combine(l, n - 2, n - 1, l->pos[size_t(n - 2)]);
    else if (l->pos[size_t(n - 1)] - l->pos[size_t(n - 2)] < u) rl_combine(l, n - 2, n - 1, l->pos[size_t(n - 1)]);
  }
}

// Fits one straight line through the far sides of the cells. Each border's largest far side is
// subtracted first, so borders at different positions can share the fit. Only borders with more
// than three cells contribute, and cells ending on the table's frame are left out.
double rl_getskew(const rl_list* l, int cells) {
  const bool rows = Rows(l);
  std::vector<double> X, Y;
  X.reserve(size_t(std::max(cells, 0)));
  Y.reserve(size_t(std::max(cells, 0)));
  for (int i = 1; i < l->count; ++i) {
    int n = 0;
    for (const rectblock* x = l->after[size_t(i)]; x; x = x->prev) ++n;
    if (n <= 3) continue;
    const uint8_t farFrame = rows ? 8 : 4;
    int m = -32768;
    bool any = false;
    for (const rectblock* x = l->after[size_t(i)]; x; x = x->prev) {
      const white* w = x->whiteHead;
      if (!w || (w->edgeFlags & farFrame)) continue;
      m = std::max(m, int(rows ? w->y1 : w->x1));
      any = true;
    }
    if (!any) continue;
    for (const rectblock* x = l->after[size_t(i)]; x; x = x->prev) {
      const white* w = x->whiteHead;
      if (!w || (w->edgeFlags & farFrame)) continue;
      X.push_back(rows ? w->x0 : w->y0);
      Y.push_back((rows ? w->y1 : w->x1) - m);
    }
  }
  if (X.size() <= 5) return 0;
  double mx = 0, my = 0;
  for (size_t k = 0; k < X.size(); ++k) mx += X[k], my += Y[k];
  mx /= double(X.size());
  my /= double(X.size());
  double sxy = 0, sxx = 0;
  for (size_t k = 0; k < X.size(); ++k) sxy += (X[k] - mx) * (Y[k] - my), sxx += (X[k] - mx) * (X[k] - mx);
  double slope = sxy / sxx;
  // If all X are equal, sxx is 0 and the slope is not a number; that and slopes steeper than 0.1
  // count as no skew.
  if (std::isnan(slope) || slope < -0.1 || slope > 0.1) return 0;
  return slope;
}

// The gap must exceed the drift of a slanted ruling across the table: 2000 pixels at skew 50 drift
// by 10. The drift is capped at two points, and minGap is only ever raised, with 1 returned when
// it was.
int rl_mintv_fix(rl_list* l, const rectblock* table) {
  long extent = Rows(l) ? table->width : table->height;
  int drift = int(std::labs((extent * l->skew + 5000) / 10000));
  drift = std::min(drift, 2 * Pointi(l));
  if (drift <= l->minGap) return 0;
  l->minGap = drift;
  return 1;
}

// Full weight covers the expected drift, then falls off. With k = 5, distances 0 to 4 weigh 8, the
// next three 7, 6 and 5, and the rest 4.
void rl_mkfilter(rl_list* l, const rl_list* other) {
  long len = other->count ? other->pos[size_t(other->count - 1)] - other->pos[0] + 1 : 0;
  int drift = int(std::labs(len * l->skew / 10000));
  int k = std::max(drift + 2, (Pointi(l) + 1) / 2);
  int j = 0;
  for (; j < std::min(k, 10); ++j) l->filter[j] = 8;
  static const uint16_t kTail[] = {7, 6, 5};
  for (int t = 0; j < 20; ++j, ++t) l->filter[j] = t < 3 ? kTail[t] : 4;
}

// Cell numbers start at 1, number j lying between borders j - 1 and j. With borders 10, 50, 90, a
// cell from 11 to 89 gets first 1 and last 2.
void rl_set_bi(const rl_list* l, rectblock* cell, rectblock* clamp) {
  const int nearC = Near(l, cell), farC = Far(l, cell);
  int first = 0, last = 0, i = 0;
  if (nearC != farC) {
    SearchBack(l, nearC, &i);
    first = 1 + i;
    rl_search(l, 0, farC, &i);
    last = i;
  } else {
    rl_search(l, 0, farC, &i);
    first = last = i ? i : 1;
  }
  if (clamp && clamp->whiteHead) {
    const white* w = clamp->whiteHead;
    int lo = Rows(l) ? w->firstRow : w->firstColumn, hi = Rows(l) ? w->lastRow : w->lastColumn;
    // The inner max guards std::clamp, whose behaviour is undefined when the upper limit is below
    // the lower.
    first = std::clamp(first, lo, std::max(lo, hi));
    last = std::clamp(last, lo, std::max(lo, hi));
  }
  if (Rows(l)) {
    wc_first_row(cell) = int16_t(first);
    wc_last_row(cell) = int16_t(last);
  } else {
    // The last column shares its field with the interval mark, so rl_setcon must not be needed for
    // these cells after this.
    wc_first_col(cell) = int16_t(first);
    wc_last_col(cell) = int16_t(last);
  }
}

int rl_dotline(rl_list* l, const rectblock* table) {
  const int orientation = Rows(l) ? 0 : 1;
  for (const linegap* g = static_cast<const linegap*>(table->gapHead); g; g = g->next) {
    if (!(g->type & 0x80) || (g->type & 1) != orientation) continue;
    rl_entry(l, orientation ? (g->x0 + g->x1) / 2 : (g->y0 + g->y1) / 2, nullptr, nullptr, kRlDotted);
  }
  return 1;
}

// Both edges of every part become row borders. A full list gives -1, with the edges entered so far
// left in place.
int rl_dsepws(rl_list* l, const white* w) {
  if (!Rows(l)) return 0;
  for (const white* p = w->parts; p; p = p->next) {
    if (rl_entry(l, p->y0, nullptr, nullptr, kRlWhiteSep) < 0) return -1;
    if (rl_entry(l, p->y1, nullptr, nullptr, kRlWhiteSep) < 0) return -1;
  }
  return 0;
}
