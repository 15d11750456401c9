/*
 * Turns small dots and thin strokes in table cells into typed gap records, then joins those
 * records into whole dotted lines. First each cell's pieces are marked in place, and the marks
 * decide which become records, text or pictures. Later the records of a table's non-text children
 * are summed into histograms, whose narrow peaks are cut into lines. The two phases meet only in
 * the gap lists, so cells must be prepared before their table is searched. The cuts read global
 * thresholds that are set anew for each direction.
 */
#include "DottedLines.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "InvisibleLines.h"
#include "Nesting.h"
#include "RecordLists.h"
#include "bm.h"

int16_t nCC_Min, nCC_Enough, th_Wid, th_Len, th_Blank;

namespace {

constexpr int kManyPieces = 256, kTypeLine = 128;

// The marks borrow two size words of the component: negative values are marks, so anything reading
// the reduced size of a marked piece gets the mark instead.
int16_t& XMark(rectblock* c) { return c->reducedWidth; }
int16_t& YMark(rectblock* c) { return c->reducedHeight; }

bool Nested(const rectblock* c) { return (c->flags & kCompRoleMask) == kCompNested; }

// A snapshot of the list, so that callers can clear or change links while walking the pieces.
std::vector<rectblock*> Chain(rectblock* first) {
  std::vector<rectblock*> v;
  for (rectblock* c = first; c; c = c->next) v.push_back(c);
  return v;
}

// Zero when the x ranges meet; 10..20 and 26..30 are 6 apart in either argument order.
int GapX(const rectblock* a, const rectblock* b) { return std::max({0, b->x0 - a->x1, a->x0 - b->x1}); }

}  // namespace

// Option bit 2 lowers the required dot counts, but only up to 256 pieces. The width limit is half
// the point size with a floor of 2: a point size of 5 gives (5 + 1) / 2 = 3.
void set_dotline_thresholds(bool vertical, int options, int pieces) {
  bool few = (options & 2) && pieces <= kManyPieces;
  nCC_Min = few ? 3 : 4;
  nCC_Enough = few ? 5 : 6;
  int p = vertical ? HSPOINTI : VSPOINTI;
  th_Wid = int16_t(p + 1 > 3 ? (p + 1) / 2 : 2);
  th_Len = int16_t(vertical ? ((options & 2) ? 4 * VSFONT / 5 : VSFONT) : HSFONT);
  th_Blank = int16_t(vertical ? VSFONT064 : HSFONT064);
}

// Returns nonzero only for a piece narrow enough to be a dot of a vertical line. Huge pieces and
// tall thin strokes are marked on the way and return 0, which keeps them out of the candidates.
int cc_sizechk_v(rectblock* c) {
  if ((c->flags & kCompRoleMask) == kCompHeadBlock) return 0;
  if (c->height >= MAXFONT_VRI && c->width >= MAXFONT_HRI) {
    XMark(c) = kPieceHuge;
    return 0;
  }
  if (c->height > MAXFONT_VRI / 3) {
    if (c->width <= HSPOINTI) {
      XMark(c) = kStrokeTall;
      return 0;
    }
    if (!c->rows) return 0;
    // The box is too wide, but a slanted stroke can still be thin in every row, so the widest run
    // decides.
    if (max_horizontal(c) <= HSPOINTI) {
      XMark(c) = kStrokeTall;
      return 0;
    }
  }
  return c->width <= HSPOINTI;
}

int cc_sizechk_h(rectblock* c) {
  // Marks below kDotVertical are final. A piece already marked as a vertical dot passes, since it
  // may turn out to belong to both directions.
  if (XMark(c) < kDotVertical || (c->flags & kCompRoleMask) == kCompHeadBlock) return 0;
  if (c->width > MAXFONT_HRI / 3) {
    if (c->height <= VSPOINTI) {
      XMark(c) = kStrokeFlat;
      return 0;
    }
    if (!c->rows) return 0;
    c->maxVertical = 0;
    if (max_vertical(c) <= VSPOINTI) {
      XMark(c) = kStrokeFlat;
      return 0;
    }
  }
  return c->height <= VSPOINTI;
}

bool cc_sort_by_x(const rectblock* a, const rectblock* b) { return a->x0 != b->x0 ? a->x0 < b->x0 : a->y0 < b->y0; }
bool cc_sort_by_y(const rectblock* a, const rectblock* b) { return a->y0 != b->y0 ? a->y0 < b->y0 : a->x0 < b->x0; }

namespace {

// Sorts the loose pieces and the cell's text children into dot candidates and the rest. A head
// block is itself set aside, but its small nested children still become candidates.
void Split(rectblock* pieces, rectblock* cell, bool vertical, std::vector<rectblock*>* cand,
           std::vector<rectblock*>* aside) {
  auto test = [&](rectblock* c) { return vertical ? cc_sizechk_v(c) : cc_sizechk_h(c); };
  for (rectblock* c : Chain(pieces)) (test(c) ? cand : aside)->push_back(c);
  for (rectblock* t = cell->textHead; t; t = t->next) {
    if ((t->flags & kCompRoleMask) == kCompHeadBlock) {
      aside->push_back(t);
      for (rectblock* n = t->textHead; n; n = n->next)
        if (Nested(n) && (vertical ? n->width < HSPOINTI : n->height < VSPOINTI)) cand->push_back(n);
      continue;
    }
    (test(t) ? cand : aside)->push_back(t);
  }
}

}  // namespace

// Marks vertical dots first, then horizontal ones, because the second pass upgrades an existing
// vertical mark to kDotBoth.
void check_text_cc_b5(rectblock* pieces, rectblock* cell, int d, bool narrow) {
  const white* room = cell->whiteHead;
  std::vector<rectblock*> cand, aside;
  Split(pieces, cell, true, &cand, &aside);
  if (!(narrow && room && room->width < HSFONT)) std::stable_sort(cand.begin(), cand.end(), cc_sort_by_x);
  for (size_t i = 0; i < cand.size(); ++i) {
    rectblock* c = cand[i];
    if (XMark(c) < 0) continue;
    // The group is measured against the right edge of its first piece only; it does not grow along
    // a chain of overlapping pieces.
    size_t end = i + 1;
    while (end < cand.size() && cand[end]->x0 <= c->x1) ++end;
    int near = 0;
    for (const rectblock* s : aside)
      if (s->height > VSPOINTI && GapX(s, c) < d) ++near;
    for (size_t k = i; k < end; ++k) {
      // One or two dots with taller ink closer than d may be part of a character, so they are also
      // marked lone and can stay as text.
      if (end - i < 3 && near) YMark(cand[k]) = kDotLone;
      XMark(cand[k]) = kDotVertical;
    }
  }
  cand.clear();
  aside.clear();
  Split(pieces, cell, false, &cand, &aside);
  if (!(narrow && room && room->height < VSFONT)) std::stable_sort(cand.begin(), cand.end(), cc_sort_by_y);
  // Marks cannot show what this pass has handled, as candidates may carry a vertical mark already;
  // hence the separate flags.
  std::vector<bool> done(cand.size(), false);
  for (size_t i = 0; i < cand.size(); ++i) {
    if (done[i]) continue;
    rectblock* c = cand[i];
    size_t end = i + 1;
    while (end < cand.size() && cand[end]->y0 <= c->y1) ++end;
    int count = 0;
    for (const rectblock* s : aside)
      if (s->height > VSPOINTI && s->x1 >= c->x0 && s->x0 <= c->x1) count += 2 * s->width < 3 * d ? 1 : 3;
    if (end - i == 1 && count > 0) YMark(c) = kDotLone;
    for (size_t k = i; k < end; ++k) {
      XMark(cand[k]) = XMark(cand[k]) == kDotVertical ? kDotBoth : kDotHorizontal;
      done[k] = true;
    }
  }
}

void b5_prepare_dotline(rectblock* cell, rectblock* pieces, int d) {
  int m = std::min(VSPOINTI, HSPOINTI);
  if (m < 5) m = 4;
  bool narrow = d <= m;
  check_text_cc_b5(pieces, cell, d, narrow);
  for (rectblock* t = cell->textHead; t;) {
    rectblock* next = t->next;
    if ((t->flags & kCompRoleMask) == kCompHeadBlock) {
      for (rectblock* n = t->textHead; n; n = n->next)
        if (Nested(n) && XMark(n) < 0) {
          // The negated mark is the record type: kDotBoth, -3, becomes gap type 3.
          new_linegap(rect_of(n), -XMark(n), cell);
          XMark(n) = YMark(n) = 0;
        }
    } else if (XMark(t) < 0) {
      new_linegap(rect_of(t), -XMark(t), cell);
      // Only dot-sized text leaves the cell once recorded; lone dots and longer strokes remain
      // text as well. The successor was saved because t may be unlinked here.
      if (t->width <= HSPOINTI && t->height <= VSPOINTI && YMark(t) >= 0) remove_textblock(t, cell);
    }
    t = next;
  }
  for (rectblock* p : Chain(pieces)) {
    // The old links are cleared before the piece joins a list of the cell; the walk itself runs on
    // the snapshot.
    p->prev = p->next = nullptr;
    if (XMark(p) == kPieceHuge) continue;
    if (XMark(p) < 0) {
      new_linegap(rect_of(p), -XMark(p), cell);
      // A recorded piece normally ends here. Lone pieces, and all recorded ones when d is small,
      // are also added to the cell.
      if (!narrow && YMark(p) >= 0) continue;
    }
    XMark(p) = kDotBoth;
    if (p->width > 2 * HSFONT15 && p->height > 2 * VSFONT15) {
      p->kind = kKindPicture;
      add_rectblock(0, p, cell);
    } else {
      add_rectblock(1, p, cell);
    }
  }
}

// Narrows first..last to the peak of the histogram, at most w wide, and returns 0 when there is no
// clear peak. The bounds are changed only when the range was wider than w.
int is_grouped(const int16_t* h, int* first, int* last, int w) {
  int p = 0, s = *first, e = *first;
  for (int x = *first; x <= *last; ++x)
    if (h[x] > p) p = h[x], s = e = x;
    else if (h[x] == p) e = x;
  if (!(p >= nCC_Min && e - s + 1 <= w)) return 0;
  if (*last - *first + 1 <= w) return 1;
  if (p == nCC_Min) return 0;
  if (e - s + 1 < w) {
    // Neighbours join the peak while they exceed t, the higher side first. With nCC_Enough 6, w 3
    // and counts 5, 20, 30, 19, 4, t is max(10, 18) = 18, so the result is the three columns 20,
    // 30, 19.
    int t = std::max(p / 3, 3 * int(nCC_Enough));
    while (e - s + 1 < w) {
      int lv = s - 1 >= *first ? h[s - 1] : 0, rv = e + 1 <= *last ? h[e + 1] : 0;
      if (!lv && !rv) break;
      bool taken = false;
      bool leftFirst = lv >= rv;
      for (int side = 0; side < 2; ++side) {
        bool left = (side == 0) == leftFirst;
        int v = left ? lv : rv;
        if (v <= t || (side == 1 && e - s + 1 >= w)) continue;
        if (left) --s;
        else ++e;
        taken = true;
      }
      if (!taken) break;
    }
  }
  *first = s;
  *last = e;
  return 1;
}

// Finds the next dotted run in from..to and returns the position after it, or -1. Runs of ink are
// chained while the blanks between them stay within th_Blank; a rejected chain is skipped and the
// search goes on behind it.
int dotline(const int16_t* h, int from, int to, int* first, int* last) {
  int x = from;
  while (x <= to) {
    while (x <= to && !h[x]) ++x;
    if (x > to) return -1;
    int start = x, end = x, n = 0, blank = 0, wide = 0;
    for (;;) {
      bool isWide = false;
      for (; x <= to && h[x]; ++x) isWide = isWide || h[x] > th_Wid;
      if (n && isWide) ++wide;
      ++n;
      end = x - 1;
      int b = x;
      while (x <= to && !h[x]) ++x;
      if (x > to || x - b > th_Blank) break;
      blank += x - b;
    }
    // Shares are percentages, except that a single wide run counts as 1. Six runs of 2 with blanks
    // of 3 give length 27, blank 15 and a blank share of 55.
    int len = end - start + 1, blankShare = blank * 100 / len, wideShare = wide >= 2 ? wide * 100 / n : wide;
    bool ok;
    if (n < nCC_Min || len < th_Len || (n < nCC_Enough && wideShare > 0)) ok = false;
    else if (len > 8 * th_Len) ok = blankShare <= 70 && wideShare <= 59;
    else ok = blankShare <= 66 && !(wideShare > 0 && blankShare > 60) && wideShare <= 10;
    if (ok) {
      *first = start;
      *last = end;
      return end + 1;
    }
  }
  return -1;
}

void insert_dotline(rectblock* t, int x0, int y0, int x1, int y1, int type) {
  auto* g = static_cast<linegap*>(bm_zmem_man(sizeof(linegap)));
  g->type = uint8_t(type + kTypeLine);
  g->x0 = int16_t(x0);
  g->x1 = int16_t(x1);
  g->y0 = int16_t(y0);
  g->y1 = int16_t(y1);
  g->next = static_cast<linegap*>(t->gapHead);
  // The new gap goes in front, so the tail changes only when the list was empty.
  t->gapHead = g;
  if (!t->gapTail) t->gapTail = g;
}

namespace {

// One direction of b5_dotlines: along the table's columns for vertical lines.
void Lines(rectblock* t, const std::vector<linegap*>& gaps, bool vertical) {
  auto is = [&](const linegap* g) { return g->type == (vertical ? 2 : 1) || g->type == 3; };
  int lo = vertical ? t->x0 : t->y0, hi = vertical ? t->x1 : t->y1;
  int lo2 = vertical ? t->y0 : t->x0, hi2 = vertical ? t->y1 : t->x1;
  // Both histograms are indexed by page coordinates, not by offsets from the table's edge.
  std::vector<int16_t> X(size_t(hi + 2), 0), Y(size_t(hi2 + 2), 0);
  int records = 0;
  for (const linegap* g : gaps) {
    if (!is(g)) continue;
    ++records;
    int a = vertical ? g->x0 : g->y0, b = vertical ? g->x1 : g->y1;
    for (int x = std::max(a, lo); x <= std::min(b, hi); ++x) ++X[size_t(x)];
  }
  if (records < nCC_Min) return;
  int base = 0;
  if (records > kManyPieces) {
    int64_t sum = 0;
    for (int x = lo; x <= hi; ++x) sum += X[size_t(x)];
    // With many records, stray dots raise the whole histogram, so a column must exceed half the
    // mean: 600 counts over 100 columns give a base of 3.
    base = int(sum / (2 * (hi - lo + 1)));
  }
  for (int x = lo; x <= hi;) {
    if (X[size_t(x)] <= base) {
      ++x;
      continue;
    }
    int first = x, peak = 0;
    while (x <= hi && X[size_t(x)] > base) peak = std::max<int>(peak, X[size_t(x++)]);
    int last = x - 1;
    if (peak < nCC_Min) continue;
    int limit = peak > 4 * nCC_Enough ? std::max(4, 2 * int(th_Wid)) : std::max(3, int(th_Wid));
    if (!is_grouped(X.data(), &first, &last, limit)) continue;
    std::fill(Y.begin(), Y.end(), int16_t(0));
    for (const linegap* g : gaps) {
      int a = vertical ? g->x0 : g->y0, b = vertical ? g->x1 : g->y1;
      if (!is(g) || b < first || a > last) continue;
      int c0 = vertical ? g->y0 : g->x0, c1 = vertical ? g->y1 : g->x1;
      // Each dot adds its full thickness to the rows it covers, which is what dotline compares
      // with th_Wid.
      for (int y = std::max(c0, lo2); y <= std::min(c1, hi2); ++y) Y[size_t(y)] = int16_t(Y[size_t(y)] + b - a + 1);
    }
    int a, b;
    for (int pos = lo2; pos <= hi2 && (pos = dotline(Y.data(), pos, hi2, &a, &b)) >= 0;) {
      if (vertical) insert_dotline(t, first, a, last, b, kGapVertical);
      else insert_dotline(t, a, first, b, last, kGapHorizontal);
    }
  }
}

}  // namespace

void b5_dotlines(rectblock* t, int options) {
  std::vector<linegap*> gaps;
  for (rectblock* c = t->nonTextHead; c; c = c->next)
    for (linegap* g = static_cast<linegap*>(c->gapHead); g; g = g->next) gaps.push_back(g);
  // The count covers records of every type, and the thresholds must be set before each Lines call
  // because they differ by direction.
  set_dotline_thresholds(true, options, int(gaps.size()));
  Lines(t, gaps, true);
  set_dotline_thresholds(false, options, int(gaps.size()));
  Lines(t, gaps, false);
}
