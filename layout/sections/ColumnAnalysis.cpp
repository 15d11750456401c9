/*
 * Merges the text pieces under a parent section into columns. Analyse sorts the pieces and cuts
 * them into bands at the non-text ones; Band sums each band's text into a profile, reads column
 * ranges from it and joins the pieces of a range with combine_section. A Frame holds the limits of
 * one direction and turns vertical text, so the same code serves both. A piece that has been taken
 * or merged leaves a null in its list, and later passes rely on skipping nulls. The column ranges
 * sit in the shared scratch lists pub_list3 and pub_list4 while a band is worked on.
 */
#include "ColumnAnalysis.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionForming.h"
#include "SectionUtilities.h"
#include "bm.h"

namespace {

// A rectangle in the analysis's frame: x runs across the columns, y down them. Vertical text
// is turned so that its columns stand side by side, the rightmost first.
struct Box {
  // Both ends are inclusive, so x from 10 to 19 is 10 wide.
  int x0, x1, y0, y1;
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};

// Horizontal and Vertical fill these fields by position, so a field added or moved here has to
// change in both lists as well.
struct Frame {
  bool v;
  uint8_t own;       // the direction analysed
  uint8_t other;     // the other written direction
  int acrossTol;     // side-by-side reach of a piece without a column
  int downTol;       // reach down a column
  int maxAcross;     // one inch across
  int openGrowth;    // how far an open section may lie off a column box
  int drop;          // the profile fall that cuts
  int narrow, gutter;  // the narrow-column merge's width and gap
  uint16_t ruleBit;  // the line kind a marked rule of the direction carries

  // For vertical text the page's x is negated and its ends swapped, so that y0 <= y1 still holds
  // and the rightmost section gets the smallest y0. A section at page x 100..200, y 10..50 becomes
  // x 10..50, y -200..-100.
  Box Of(const sectionblock* s) const {
    if (v) return {s->y0, s->y1, -s->x1, -s->x0};
    return {s->x0, s->x1, s->y0, s->y1};
  }
};

Frame Horizontal() {
  return {false, kDirHorizontal, kDirVertical, HSFONT10 * 3 / 20, VSFONT10 * 3 / 20, MAXFONT_HRI, C_SIZE15,
          100 * HSFONT2, MAXFONT_HRI * 85 / 80, HSFONT2, kKindHLine};
}

Frame Vertical() {
  return {true, kDirVertical, kDirHorizontal, VSFONT10 * 3 / 20, HSFONT10 * 3 / 20, MAXFONT_VRI, VSFONT,
          100 * VSFONT2, MAXFONT_VRI * 110 / 100, VSFONT2, kKindVLine};
}

// Dx and Dy measure the distance between facing ends and give 0 for ranges that overlap: 0..40 and
// 55..90 are 15 apart, 0..40 and 30..90 are 0 apart.
int Dx(const Box& a, const Box& b) { return std::max(0, std::max(a.x0, b.x0) - std::min(a.x1, b.x1)); }
int Dy(const Box& a, const Box& b) { return std::max(0, std::max(a.y0, b.y0) - std::min(a.y1, b.y1)); }
bool Overlap(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }
bool IsText(const sectionblock* s) { return s->kind == kKindText; }

// A non-text section in the way of merging a and b; a marked rule of the analysed direction
// is no obstacle.
bool Blocked(const Frame& f, const sectionblock* a, const sectionblock* b, const sectionblock* s) {
  // A hit needs both the returned section and a nonzero flag; either one alone does not block the
  // merge.
  int16_t flag = 0;
  const sectionblock* n = touch_other_ntsec(a, b, s, &flag);
  if (!n || !flag) return false;
  return !((n->kind & f.ruleBit) && (n->kind & 0x300));
}

sectionblock* RangeTouch(const Frame& f, const sectionblock* a, const sectionblock* b, const sectionblock* s) {
  return f.v ? touch_sec_hrange(a, b, s) : touch_sec_vrange(a, b, s);
}

bool NonTextOverlaps(const sectionblock* s, const int16_t* u) {
  for (const sectionblock* n = s->nonTextHead; n; n = n->next)
    if (if_bs_rect_overlap(rect_of(n), u)) return true;
  return false;
}

// Tells only a single line from several. The answer 2 stands for two or more, and a section
// without a line list counts as one line.
int Lines(const sectionblock* s) { return s->lineHead && s->lineHead != s->lineTail ? 2 : 1; }

// Makes the band one column: the first column reaches the last one's end.
void OneColumn(int16_t* ends, int* c) {
  // The last end has to be copied before the count is reset, because the count is what locates it.
  ends[0] = ends[*c - 1];
  *c = 1;
}

// The loose-column test of a band with two or more columns: one column when the parent's
// middle lies outside them, or when one side is a single line beside a gutter off the middle,
// or when the lines of the fuller side do not keep their edges.
void LooseColumns(const Frame& f, std::vector<sectionblock*>& g, const sectionblock* s, int16_t* starts,
                  int16_t* ends, int* c) {
  const Box sb = f.Of(s);
  const int mid = (sb.x0 + sb.x1) / 2;
  // The middle is tested against the outer limits only, so a middle that falls in a gutter passes
  // this test.
  if (mid > ends[*c - 1] || mid < starts[0]) return OneColumn(ends, c);
  if (*c != 2) return;
  std::vector<sectionblock*> l1, l2;
  int t1 = 0, t2 = 0;
  for (sectionblock* e : g) {
    if (!e) continue;
    const Box b = f.Of(e);
    // Only the first column is tested. A piece that touches it anywhere belongs to the first
    // group, even if it reaches into the second column; everything else goes to the second.
    if (b.x0 <= ends[0] && starts[0] <= b.x1) {
      l1.push_back(e);
      t1 += line_of(e);
    } else {
      l2.push_back(e);
      t2 += line_of(e);
    }
  }
  // Uneven sides with a single line on one of them are settled by the gutter's place alone. With
  // the gutter from 100 to 120, a parent middle of 110 keeps two columns and a middle of 90 gives
  // one.
  if (t1 != t2 && (t1 == 1 || t2 == 1)) {
    if (mid < ends[0] || mid > starts[1]) OneColumn(ends, c);
    return;
  }
  // With two lines or fewer on both sides there is too little to judge edges by, so the two
  // columns stay.
  if (t1 <= 2 && t2 <= 2) return;
  std::vector<sectionblock*>& l = t2 > t1 ? l2 : l1;
  sort_y_sec(l.data(), int(l.size()));
  int count = 0, breaks = 0;
  const sectionline* prev = nullptr;
  for (sectionblock* e : l)
    for (const sectionline* line = e->lineHead; line; line = line->next) {
      // The first line is compared with itself and can never count as a break. After that each
      // line is compared with the one before it, also across the border between two pieces, which
      // is why the pieces are sorted by y first.
      const sectionline* q = prev ? prev : line;
      if (std::abs(line->x0 - q->x0) > C_SIZE2 || std::abs(line->x1 - q->x1) > C_SIZE2) ++breaks;
      prev = line;
      ++count;
    }
  // Integer division sets the limit: of 7 lines, 4 breaks exceed 3 and give one column, while 3
  // breaks keep two.
  if (breaks > count / 2) OneColumn(ends, c);
}

// Clears profile cells after a steep fall, so that thin remains between columns become gutters.
// The range lo..hi is inclusive and p is indexed by absolute coordinate.
void Smooth(int32_t* p, int lo, int hi, int drop, bool backward) {
  // The values from before the pass are kept because p changes on the way. They show whether a
  // cell was level with its neighbour before that neighbour was cleared.
  std::vector<int32_t> start(p + lo, p + hi + 1);
  auto at = [&](int x) { return start[size_t(x - lo)]; };
  for (int x = lo + 1; x <= hi - 1; ++x) {
    const int32_t q = p[x - 1];
    // Each cell is judged against its already smoothed neighbour. In 90, 20, 20, 50 the first 20
    // is below 90 / 3 and is cleared, the second was level with it and follows, and the 50 differs
    // and stays, starting a new column.
    if (p[x] < q / 3 || p[x] < q - drop || (p[x] == at(x - 1) && q == 0)) p[x] = 0;
  }
  if (backward) {
    start.assign(p + lo, p + hi + 1);
    for (int x = hi - 1; x >= lo + 1; --x) {
      const int32_t q = p[x + 1];
      if (p[x] < q / 3 || p[x] < q - drop || (p[x] == at(x + 1) && q == 0)) p[x] = 0;
    }
  }
  // The loops leave out the two end cells, so each takes over a zero from its inner neighbour. The
  // lo < hi test keeps a profile of one cell from reading outside itself.
  if (lo < hi && p[lo + 1] == 0) p[lo] = 0;
  if (lo < hi && p[hi - 1] == 0) p[hi] = 0;
}

void Analyse(sectionblock** a, int n, sectionblock* s, const Frame& f);

// The pictures among the last band's bounds: the first one holding text has that text (and the
// band's other non-text lying on it) analysed by itself. Returns false when none held any.
bool PictureText(sectionblock** a, int n, int first, std::vector<sectionblock*>& bounds, sectionblock* s,
                 const Frame& f) {
  for (sectionblock*& b : bounds) {
    if (!b || !(b->kind == kKindPicture || (b->kind & kKindHalftone))) continue;
    const Box bb = f.Of(b);
    std::vector<sectionblock*> g;
    bool text = false;
    for (int k = first; k < n; ++k) {
      sectionblock* e = a[k];
      if (!e) continue;
      const Box eb = f.Of(e);
      // The list is sorted down the frame, so no later piece can reach the picture once one starts
      // below it.
      if (eb.y0 > bb.y1) break;
      if (!Overlap(eb, bb)) continue;
      // Non-text goes into the group but also stays in the caller's list, where it can still bound
      // a later band. Text is removed from that list, so it is analysed once, with the picture.
      g.push_back(e);
      if (IsText(e)) {
        a[k] = nullptr;
        text = true;
      }
    }
    if (!text) continue;
    for (sectionblock* o : bounds)
      if (o && o != b && Overlap(f.Of(o), bb)) g.push_back(o);
    // The picture is cleared before the nested analysis, so the caller's next call moves on to
    // another bound instead of finding the same one again.
    b = nullptr;
    Analyse(g.data(), int(g.size()), s, f);
    return true;
  }
  return false;
}

// What a walk over the later pieces of a column does with one.
enum class Step { Stop, Pass, Merge };

// Each piece of the column in turn takes in the later ones the decision merges, until it
// stops the walk.
template <typename Decide>
void MergeLaterPieces(std::vector<sectionblock**>& m, sectionblock* s, Decide decide) {
  // The entries point into the band's list, so clearing one here hides the merged piece from all
  // later passes as well. The earlier piece survives and takes in the later one, and the decision
  // is asked again with the grown piece.
  for (size_t i = 0; i < m.size(); ++i) {
    sectionblock* x = *m[i];
    if (!x) continue;
    for (size_t k = i + 1; k < m.size(); ++k) {
      sectionblock* y = *m[k];
      if (!y) continue;
      const Step step = decide(x, y);
      if (step == Step::Stop) break;
      if (step == Step::Pass) continue;
      combine_section(x, y, s);
      *m[k] = nullptr;
    }
  }
}

// One band's columns: profile, columns, membership and the merges.
void Band(std::vector<sectionblock*>& g, sectionblock* s, const Frame& f, int gx0, int gx1) {
  const Box sb = f.Of(s);
  std::vector<int32_t> profile(size_t(gx1 - gx0 + 1), 0);
  // The pointer is shifted so that p[x] takes the frame's own coordinate; only gx0..gx1 may be
  // read or written.
  int32_t* p = profile.data() - gx0;
  for (sectionblock* e : g) {
    // No null check is needed yet: Analyse hands over at least two live pieces, and merging starts
    // only further down.
    const Box b = f.Of(e);
    for (int x = b.x0; x <= b.x1; ++x) p[x] += b.h();
  }
  // Smoothing clears cells, but column_modification needs to know where there really is text, so
  // it gets this untouched copy.
  std::vector<int32_t> copy(profile);
  int32_t* p2 = copy.data() - gx0;
  Smooth(p, gx0, gx1, f.drop, !f.v);

  int16_t* starts = pub_list3;
  int16_t* ends = pub_list4;
  int c = 0;
  // Under this style the whole width of the parent is one column and the profile is not consulted.
  if (COLUMN_STYLE == 1) {
    starts[0] = int16_t(sb.x0);
    ends[0] = int16_t(sb.x1);
    c = 1;
  } else {
    for (int x = gx0; x <= gx1; ++x) {
      if (!p[x]) continue;
      starts[c] = int16_t(x);
      while (x < gx1 && p[x + 1]) ++x;
      ends[c++] = int16_t(x);
    }
    if (!c) return;
    column_modification(starts, ends, &c, p2, f.narrow, f.gutter, gx0, gx1);
  }

  int16_t u[6];
  copy_rect_erect(rect_of(g[0]), u);
  for (sectionblock* e : g) compare_rect(rect_of(e), u);
  const bool loose = !f.v && column_condition == 1 && !NonTextOverlaps(s, u);
  if (loose && c >= 2) LooseColumns(f, g, s, starts, ends, &c);

  std::vector<Box> boxes(size_t(c), Box{0, 0, 0, 0});
  // The y range starts inverted, from the parent's bottom to its top, so that the first piece's
  // min and max below set both ends.
  for (int i = 0; i < c; ++i) boxes[size_t(i)] = {starts[i], ends[i], sb.y1, sb.y0};
  int gy0 = INT32_MAX, gy1 = INT32_MIN;
  for (sectionblock* e : g) {
    gy0 = std::min(gy0, f.Of(e).y0);
    gy1 = std::max(gy1, f.Of(e).y1);
  }
  std::vector<sectionblock*> others;
  // Text of another direction is looked up in the parent's own list, since it may not be among the
  // pieces passed in. Only sections that share rows with the band are kept.
  for (sectionblock* t = s->textHead; t; t = t->next) {
    const Box b = f.Of(t);
    if (t->dir != f.own && b.y0 <= gy1 && gy0 <= b.y1) others.push_back(t);
  }

  // A loose band of one column is joined outright into its first piece, without the distance and
  // obstacle tests used below.
  if (loose && c == 1) {
    sectionblock* keep = nullptr;
    for (sectionblock*& e : g) {
      if (!e) continue;
      if (!keep) keep = e;
      else {
        combine_section(keep, e, s);
        e = nullptr;
      }
    }
  }

  // Membership: a piece fitting no column joins the pieces beside it.
  std::vector<int> column(g.size(), -1);
  // A piece belongs to a column only if it lies wholly inside it. With columns 0..100 and
  // 120..220, a piece at 90..130 fits neither and tries to merge with its neighbours instead. If
  // it finds none it keeps -1 and stays out of the column passes.
  for (size_t k = 0; k < g.size(); ++k) {
    sectionblock* e = g[k];
    if (!e || column[k] >= 0) continue;
    const Box eb = f.Of(e);
    for (int i = 0; i < c && column[k] < 0; ++i)
      if (starts[i] <= eb.x0 && eb.x1 <= ends[i]) column[k] = i;
    if (column[k] >= 0) continue;
    bool merged = false;
    for (size_t m = 0; m < g.size(); ++m) {
      sectionblock* h = g[m];
      if (m == k || !h) continue;
      // Both boxes are read again for each candidate, because the piece may have grown by a merge
      // earlier in this loop.
      const Box eb2 = f.Of(e), hb = f.Of(h);
      if (eb2.y0 > hb.y1 || hb.y0 > eb2.y1 || Dx(eb2, hb) > f.acrossTol) continue;
      if (line_gap_between(f.v ? 0 : 1, e, h, s) || Blocked(f, e, h, s) || RangeTouch(f, e, h, s)) continue;
      combine_section(e, h, s);
      g[m] = nullptr;
      merged = true;
    }
    // The grown piece is tried again, since it may now fit a column or reach further neighbours.
    // At k = 0 the unsigned index wraps and the loop's ++k brings it back to 0.
    if (merged) --k;
  }

  for (int j = 0; j < c; ++j) {
    std::vector<sectionblock**> m;
    for (size_t k = 0; k < g.size(); ++k)
      if (g[k] && column[k] == j) m.push_back(&g[k]);
    // Side by side.
    MergeLaterPieces(m, s, [&](sectionblock* x, sectionblock* y) {
      const Box xb = f.Of(x), yb = f.Of(y);
      // Pieces come in order of their tops, so the walk ends at the first one that shares no rows
      // with x.
      if (Dy(xb, yb) > 0) return Step::Stop;
      if (RangeTouch(f, x, y, s)) return Step::Pass;
      bool ok = !Blocked(f, x, y, s);
      if (ok && !f.v) {
        const int dx = Dx(xb, yb);
        // A gap record between the two holds them apart only when one of them is a single line and
        // they are more than C_SIZE15 apart.
        ok = (dx <= C_SIZE4 || COLUMN_STYLE == 1) &&
             (!line_gap_between(1, x, y, s) || (Lines(x) > 1 && Lines(y) > 1) || dx <= C_SIZE15);
      }
      return ok ? Step::Merge : Step::Pass;
    });
    // Down the column.
    MergeLaterPieces(m, s, [&](sectionblock* x, sectionblock* y) {
      const Box xb = f.Of(x), yb = f.Of(y);
      if (Dy(xb, yb) > f.downTol || touch_other_hvsec(x, y, s)) return Step::Stop;
      // Horizontal text also ends the run at a very narrow piece, a deep indent on the left or a
      // right end that falls far short. Below a piece 400 wide, the next may end up to 200 short,
      // or up to MAXFONT_HRI if that is larger.
      if (!f.v && (yb.w() <= HSFONT || (xb.x0 < yb.x0 && yb.x0 - xb.x0 > 3 * C_SIZE2) ||
                   (yb.x1 < xb.x1 && xb.x1 - yb.x1 > std::max(xb.w() / 2, int(MAXFONT_HRI)))))
        return Step::Stop;
      return Blocked(f, x, y, s) ? Step::Stop : Step::Merge;
    });
    // The column's extent is taken only now, after both merges, because the tests on the other
    // directions measure against it.
    Box& box = boxes[size_t(j)];
    for (sectionblock** e : m)
      if (*e) {
        box.y0 = std::min(box.y0, f.Of(*e).y0);
        box.y1 = std::max(box.y1, f.Of(*e).y1);
      }
    // Text of the other directions near the column.
    for (sectionblock*& x : others) {
      if (!x) continue;
      const Box xb = f.Of(x);
      if (x->dir == f.other) {
        if (!(box.x0 <= xb.x0 && xb.x1 <= box.x1 && box.y0 <= xb.y0 && xb.y1 <= box.y1)) continue;
      } else if (x->dir == kDirOpen) {
        if (!if_rect_overlap(box.x0, box.x1, box.y0 - f.openGrowth, box.y1 + f.openGrowth, xb.x0, xb.x1, xb.y0,
                             xb.y1))
          continue;
      } else {
        continue;
      }
      // The search starts from the column's own size as the limit and keeps the partner nearest
      // down the column; at equal distance the one nearer across wins, and a later piece wins a
      // full tie.
      int bd = box.h(), bh = box.w();
      sectionblock* partner = nullptr;
      for (sectionblock** e : m) {
        sectionblock* y = *e;
        if (!y) continue;
        const Box yb = f.Of(y);
        const int dv = Dy(yb, xb);
        if (dv > bd || touch_other_hvsec(y, x, s) || Blocked(f, y, x, s)) continue;
        const int dh = Dx(yb, xb);
        if (dv == bd && dh > bh) continue;
        if ((dv >= 1 && dh <= C_SIZE4) || (dv == 0 && dh < f.maxAcross)) {
          partner = y;
          bd = dv;
          bh = dh;
        }
      }
      if (partner && bd <= f.downTol && !(spm_flag & 0x20000)) {
        combine_section(partner, x, s);
        // The band's list takes text whatever its direction, so x may stand there too and has to
        // be cleared along with its entry in others.
        for (sectionblock*& e : g)
          if (e == x) e = nullptr;
        x = nullptr;
      }
    }
    // Overlapping pieces.
    for (size_t i = 0; i < m.size(); ++i) {
      sectionblock* x = *m[i];
      if (!x) continue;
      // This walk starts at 0, not after i, because x may have grown over a piece that comes
      // before it.
      for (size_t k = 0; k < m.size(); ++k) {
        sectionblock* y = *m[k];
        if (k == i || !y || !Overlap(f.Of(x), f.Of(y))) continue;
        combine_section(x, y, s);
        *m[k] = nullptr;
      }
    }
  }
}

void Analyse(sectionblock** a, int n, sectionblock* s, const Frame& f) {
  if (f.v) sort_x_sec(a, n);
  else sort_y_sec(a, n);
  const Box sb = f.Of(s);
  std::vector<sectionblock*> bounds;
  for (;;) {
    int first = 0;
    while (first < n && !a[first]) ++first;
    if (first == n) return;
    // Before the next band is formed, the bounds of the last one are searched for pictures with
    // text on them, one per round, until none is left.
    if (!bounds.empty()) {
      if (!PictureText(a, n, first, bounds, s, f)) bounds.clear();
      continue;
    }
    int bottom = sb.y1;
    int k = first;
    while (k < n && (!a[k] || IsText(a[k]))) ++k;
    // The first non-text piece closes the band, and others that start above its bottom join it.
    // Each may pull the bottom up: bounds at 100..200 and 150..180 leave it at 180, and one that
    // starts at 190 is left for a later band.
    if (k < n) {
      bounds.push_back(a[k]);
      bottom = f.Of(a[k]).y1;
      a[k] = nullptr;
      for (int j = k + 1; j < n; ++j) {
        sectionblock* e = a[j];
        if (!e) continue;
        const Box eb = f.Of(e);
        if (eb.y0 > bottom) break;
        if (IsText(e)) continue;
        bounds.push_back(e);
        bottom = std::min(bottom, eb.y1);
        a[j] = nullptr;
      }
    }
    std::vector<sectionblock*> g;
    int gx0 = sb.x1, gx1 = sb.x0, gy1 = sb.y0;
    for (int j = first; j < n; ++j) {
      sectionblock* e = a[j];
      if (!e || !IsText(e)) continue;
      const Box eb = f.Of(e);
      // The band also ends at an empty stretch taller than C_SIZE2, even when no non-text piece
      // lies there.
      if (eb.y0 > bottom || (!g.empty() && eb.y0 > gy1 + C_SIZE2)) break;
      const sectionblock* over = nullptr;
      for (const sectionblock* b : bounds) {
        const Box bb = f.Of(b);
        if (bb.x0 <= eb.x1 && eb.x0 <= bb.x1) {
          over = b;
          break;
        }
      }
      // Text must end above the first bound it shares columns with, or above the band's bottom if
      // there is none. Text that fails stays in the list for a later round.
      if (over ? eb.y1 > f.Of(over).y0 : eb.y1 > bottom) continue;
      g.push_back(e);
      a[j] = nullptr;
      gx0 = std::min(gx0, eb.x0);
      gx1 = std::max(gx1, eb.x1);
      gy1 = std::max(gy1, eb.y1);
    }
    // A lone piece has nothing to merge with. It has already left the list, so the loop moves on.
    if (g.size() < 2) continue;
    Band(g, s, f, gx0, gx1);
  }
}

}  // namespace

// The caller's array is used up: it is sorted in place, and its entries are null on return.
void h_column_analysis(sectionblock** a, int n, sectionblock* s) { Analyse(a, n, s, Horizontal()); }
void v_column_analysis(sectionblock** a, int n, sectionblock* s) { Analyse(a, n, s, Vertical()); }

// The ranges must come in ascending order with inclusive ends, and p is read by absolute
// coordinate within lo..hi.
void column_modification(int16_t* starts, int16_t* ends, int* count, const int32_t* p, int w, int g, int lo,
                         int hi) {
  int c = *count;
  if (c < 1) return;
  while (starts[0] - 1 >= lo && p[starts[0] - 1]) --starts[0];
  while (ends[c - 1] + 1 <= hi && p[ends[c - 1] + 1]) ++ends[c - 1];
  if (c == 1) return;
  for (int i = 0; i + 1 < c; ++i) {
    int z = ends[i] + 1;
    while (z < starts[i + 1] && p[z]) ++z;
    if (z >= starts[i + 1]) continue;
    // Only the first empty run between two columns counts. With an end at 100, text up to 104,
    // empty cells 105..120 and a start at 125, the end moves to 105 and the start to 120, provided
    // the run is at least HSPOINTI wide.
    int e = z;
    while (e + 1 < starts[i + 1] && !p[e + 1]) ++e;
    if (e - z + 1 >= HSPOINTI) {
      ends[i] = int16_t(z);
      starts[i + 1] = int16_t(e);
    }
  }
  auto largest = [&](int from, int to) {
    int32_t m = 0;
    for (int x = from; x <= to; ++x) m = std::max(m, p[x]);
    return m;
  };
  auto drop = [&](int i) {
    for (int k = i; k + 1 < c; ++k) {
      starts[k] = starts[k + 1];
      ends[k] = ends[k + 1];
    }
    --c;
  };
  const int half = MAXFONT_HRI / 2;
  const int32_t tall = 2 * VSFONT2;
  int i = 0;
  while (i < c && c > 1) {
    const int wi = ends[i] - starts[i] + 1;
    if (!(HSPOINTI < wi && wi < w)) {
      ++i;
      continue;
    }
    bool eligible;
    // The last column has no right neighbour, so it is judged by its left gutter: it stays
    // separate when it is wider than half, the cells at the gutter are empty and the profile is
    // tall enough.
    if (i == c - 1)
      eligible = !(wi > half && !p[starts[i] - 1] && !p[ends[i - 1] + 1] && largest(starts[i - 1], ends[i]) >= tall);
    else
      eligible = starts[i + 1] - ends[i] < HSFONT15 &&
                 (wi <= half || p[ends[i] + 1] || p[starts[i + 1] - 1] || largest(starts[i], ends[i + 1]) < tall);
    if (!eligible) {
      ++i;
      continue;
    }
    // After a merge the index stays at 0, so the widened first column is tested again.
    if (i == 0) {
      if (starts[1] - ends[0] <= g) {
        ends[0] = ends[1];
        drop(1);
      } else {
        i = 1;
      }
      continue;
    }
    if (i == c - 1) {
      if (starts[i] - ends[i - 1] <= g) {
        ends[i - 1] = ends[i];
        drop(i);
      }
      break;
    }
    const int dl = starts[i] - ends[i - 1], dr = starts[i + 1] - ends[i];
    bool left;
    // The nearer neighbour within g wins. With equal gaps the narrower one does, and the left one
    // if they are equally wide: gaps of 12 each between neighbours 50 and 80 wide merge to the
    // left, when g allows 12.
    if (dl < dr && dl <= g) left = true;
    else if (dr < dl && dr <= g) left = false;
    else if (dl == dr && dl <= g) left = ends[i - 1] - starts[i - 1] <= ends[i + 1] - starts[i + 1];
    else {
      ++i;
      continue;
    }
    if (left) {
      ends[i - 1] = ends[i];
      drop(i);
    } else {
      ends[i] = ends[i + 1];
      drop(i + 1);
    }
  }
  *count = c;
}

// For dir 1 the gap must cover the rows of both sections and meet the space between them: with the
// left one ending at 100 and the right one starting at 130, a gap at 110..120 counts. For dir 0
// the axes are exchanged. Without gap records the answer is 0.
int line_gap_between(int dir, const sectionblock* a, const sectionblock* b, const sectionblock* s) {
  if ((dir != 0 && dir != 1) || !s || !s->compHead) return 0;
  const bool v = dir == 1;
  const sectionblock* l = a->x0 < b->x0 ? a : b;
  const sectionblock* r = l == a ? b : a;
  const sectionblock* up = a->y0 < b->y0 ? a : b;
  const sectionblock* dn = up == a ? b : a;
  for (const auto* g = static_cast<const linegap*>(s->compHead->gapHead); g; g = g->next) {
    if (v && g->type == 1 && g->x0 <= r->x0 && g->x1 >= l->x1 && g->y0 <= std::min(a->y0, b->y0) &&
        g->y1 >= std::max(a->y1, b->y1))
      return 1;
    if (!v && g->type == 0 && g->y0 <= dn->y0 && g->y1 >= up->y1 && g->x0 <= std::min(a->x0, b->x0) &&
        g->x1 >= std::max(a->x1, b->x1))
      return 1;
  }
  return 0;
}
