/*
 * Works out whether a section's text runs across or down, trying cheap evidence first and costlier
 * evidence only while the direction is open. detect_direction2 measures the components, may have a
 * bulky one taken out and measure again, then lets Decide go from stroke votes through single-line
 * shape tests to neighbour distances and projections. The steps hand their result on through
 * s->dir, where open means that the next one should try. FillProfiles writes to the shared buffers
 * pub_list1 and pub_list2, so their contents hold only until the next fill.
 */
#include "WritingDirection.h"

#include <algorithm>
#include <functional>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordSorts.h"
#include "SectionForming.h"
#include "TextLines.h"
#include "TextProperty.h"
#include "bm.h"

namespace {

// When this bit is set in spm_flag, dist_neighbor keeps the neighbour vote without checking it
// against the projections.
constexpr uint32_t kSpecNoProjectionCheck = 0x1000000;

bool SharesRows(const rectblock* a, const rectblock* b) { return a->y1 >= b->y0 && b->y1 >= a->y0; }
bool SharesColumns(const rectblock* a, const rectblock* b) { return a->x1 >= b->x0 && b->x1 >= a->x0; }
int Gap(int a0, int a1, int b0, int b1) { return std::max(0, std::max(a0, b0) - std::min(a1, b1)); }

// Calls f from first to last, both included, and makes no call for a null first. f cannot stop the
// walk, so callers that have their answer return early from each further call.
template <typename F>
void ForChain(const rectblock* first, const rectblock* last, F f) {
  for (const rectblock* c = first; c; c = c == last ? nullptr : c->next) f(c);
}

int ChainCount(const rectblock* first, const rectblock* last) {
  int n = 0;
  ForChain(first, last, [&](const rectblock*) { ++n; });
  return n;
}

// Counts of components covering each column (pub_list2) and each row (pub_list1) of the
// section, indexed by page coordinate.
void FillProfiles(const sectionblock* s) {
  std::fill(pub_list2 + s->x0, pub_list2 + s->x1 + 1, int16_t(0));
  std::fill(pub_list1 + s->y0, pub_list1 + s->y1 + 1, int16_t(0));
  for (const rectblock* c = s->compHead; c; c = c->next) {
    for (int x = std::max(c->x0, s->x0); x <= std::min(c->x1, s->x1); ++x) ++pub_list2[x];
    for (int y = std::max(c->y0, s->y0); y <= std::min(c->y1, s->y1); ++y) ++pub_list1[y];
  }
}

// For the profile 1 1 0 0 0 2, count is 3 (covered, empty, covered), zeroRuns is 1 and zeros is 3.
struct Stretches {
  int count = 0, zeroRuns = 0, zeros = 0;
};
Stretches CountStretches(const int16_t* p, int from, int to) {
  Stretches r;
  for (int i = from; i <= to; ++i) {
    bool zero = p[i] == 0;
    // The test for the first index comes first, so p[from - 1] is never read.
    if (i == from || zero != (p[i - 1] == 0)) {
      ++r.count;
      if (zero) ++r.zeroRuns;
    }
    if (zero) ++r.zeros;
  }
  return r;
}

// Entries between the first and the last one above a fifth of the peak that do not rise
// above it.
int LowEntries(const int16_t* p, int from, int to) {
  int peak = 0;
  for (int i = from; i <= to; ++i) peak = std::max(peak, int(p[i]));
  // For 0 1 10 2 9 0 the peak is 10 and t is 2; the entries above t reach from the 10 to the 9,
  // and the 2 between them makes the result 1. An empty profile leaves first at -1 and gives 0.
  int t = peak / 5, first = -1, last = -1;
  for (int i = from; i <= to; ++i)
    if (p[i] > t) {
      if (first < 0) first = i;
      last = i;
    }
  int low = 0;
  for (int i = first; first >= 0 && i <= last; ++i)
    if (p[i] <= t) ++low;
  return low;
}

// Direction from two measures: the axis with the smaller one runs across the lines.
uint8_t FinalRule(const sectionblock* s, int p, int q) {
  // p is measured over the rows and q over the columns. With p = 2 and q = 7 the columns show more
  // blank space, so the lines run down, provided the section is higher than C_SIZE2. Equal
  // measures leave the direction open.
  if (p < q && s->height > C_SIZE2) return kDirVertical;
  if (p > q && s->width > C_SIZE2) return kDirHorizontal;
  return kDirOpen;
}

// The means are in hundredths of a pixel and the variances are ten times their value. maxH and
// maxW cover the whole chain, while n and the sums leave out specks and big components.
struct Statistics {
  int maxH = 0, maxW = 0, tall = 0, wide = 0, n = 0;
  const rectblock* lastTall = nullptr;
  int64_t sumH = 0, sumW = 0, sumHH = 0, sumWW = 0;
  int64_t varH = 0, varW = 0, meanH = 0, meanW = 0;
};

Statistics Measure(const sectionblock* s) {
  Statistics st;
  for (const rectblock* c = s->compHead; c; c = c->next) {
    int h = c->height, w = c->width;
    st.maxH = std::max(st.maxH, h);
    st.maxW = std::max(st.maxW, w);
    if (!(h > VSPOINTI && w > HSPOINTI)) continue;
    if (C_SIZE <= w && w < C_SIZE4 && h > 3 * w) {
      ++st.tall;
      st.lastTall = c;
    } else if (C_SIZE <= h && h < C_SIZE4 && w > 3 * h) {
      ++st.wide;
    }
    // Big components would distort the averages, but they have already counted in the maxima and
    // may have counted as strokes.
    bool big = (h > C_SIZE2 && w > C_SIZE4) || (w > C_SIZE2 && h > C_SIZE4);
    if (big) continue;
    ++st.n;
    st.sumH += h;
    st.sumW += w;
    st.sumHH += int64_t(h) * h;
    st.sumWW += int64_t(w) * w;
  }
  // A lone tall stroke counts only with text above it or before it on its left.
  if (st.tall == 1 && s->height > 3 * st.lastTall->height / 2) {
    const rectblock* t = st.lastTall;
    bool keep = false;
    for (const rectblock* c = s->compHead; c && !keep; c = c->next)
      keep = c != t && (c->y1 < t->y0 || (c->x1 < t->x0 && c->y1 <= t->y1));
    if (!keep) st.tall = 0;
  }
  if (st.n >= 1) {
    int64_t n = st.n;
    // Heights 10 and 20 give 10 * 500 / 2 - 10 * 900 / 4 = 250, ten times the variance of 25, and
    // a mean of 1500, which is 15 pixels. The 5 * n added below rounds the mean.
    st.varH = 10 * st.sumHH / n - 10 * st.sumH * st.sumH / (n * n);
    st.varW = 10 * st.sumWW / n - 10 * st.sumW * st.sumW / (n * n);
    st.meanH = (1000 * st.sumH + 5 * n) / (10 * n);
    st.meanW = (1000 * st.sumW + 5 * n) / (10 * n);
  } else {
    // 8/75 inch in hundredths of a reduced pixel.
    st.meanH = (640 * SCAN_DPI + 30 * HSCALE_RATIO) / (60 * HSCALE_RATIO);
    st.meanW = (640 * SCAN_DPI + 30 * VSCALE_RATIO) / (60 * VSCALE_RATIO);
  }
  return st;
}

// Strokes decide only when they are of one kind; a mixture of tall and wide ones, or none, leaves
// the direction open.
uint8_t Vote(const Statistics& st) {
  if (st.wide > 0 && st.tall == 0) return kDirHorizontal;
  if (st.wide == 0 && st.tall > 0) return kDirVertical;
  return kDirOpen;
}

// One line's shape decides when only one of the two tests holds; a column of rows is
// horizontal writing.
uint8_t ShapeRule(int h, int v) {
  if (h == 1 && v == 0) return kDirHorizontal;
  if (v == 1 && h == 0) return kDirVertical;
  if (v == 2) return kDirHorizontal;
  return kDirOpen;
}

// The one-component rule: long and thin sections take the direction of their length.
uint8_t OneComponentDirection(const sectionblock* s) {
  // The document type alone does not settle a single component: the 3 to 1 shape must agree.
  // Without that agreement, the shape counts only from half the largest font size upwards.
  if (DOCUMENT_T == 0 && s->width > 3 * s->height) return kDirHorizontal;
  if (DOCUMENT_T == 1 && s->height > 3 * s->width) return kDirVertical;
  if (s->width > MAXFONT_HRI / 2 && s->width > 3 * s->height) return kDirHorizontal;
  if (s->height > MAXFONT_VRI / 2 && s->height > 3 * s->width) return kDirVertical;
  return kDirOpen;
}

// Neighbours and projections, for what the shapes left open.
void Projections(sectionblock* s) {
  // Two small components give too little evidence, so the direction stays open.
  if (ChainCount(s->compHead, s->compTail) == 2 && s->height <= C_SIZE15 && s->width <= C_SIZE15) return;
  dist_neighbor(s);
  if (s->dir != kDirOpen) return;
  FillProfiles(s);
  Stretches sx = CountStretches(pub_list2, s->x0, s->x1), sy = CountStretches(pub_list1, s->y0, s->y1);
  // Covered and empty stretches alternate, so three of them include at least one empty one, and
  // the divisions below cannot be by zero.
  if (sx.count >= 3 && sy.count >= 3) {
    // Ten times the mean blank width: 9 empty columns in 2 runs give 45.
    int ax = 10 * sx.zeros / sx.zeroRuns, ay = 10 * sy.zeros / sy.zeroRuns;
    // Wider blanks between columns suggest vertical lines, but only if the covered columns average
    // less than C_SIZE2 per band, as text lines would, while the covered rows average more. The
    // next test is the mirror image for horizontal lines.
    if (ax > ay && s->width - sx.zeros < (sx.zeroRuns + 1) * C_SIZE2 &&
        s->height - sy.zeros > (sy.zeroRuns + 1) * C_SIZE2) {
      s->dir = FinalRule(s, ay, ax);
      return;
    }
    if (ax < ay && s->height - sy.zeros < (sy.zeroRuns + 1) * C_SIZE2 &&
        s->width - sx.zeros > (sx.zeroRuns + 1) * C_SIZE2) {
      s->dir = FinalRule(s, ay, ax);
      return;
    }
  }
  s->dir = FinalRule(s, LowEntries(pub_list1, s->y0, s->y1), LowEntries(pub_list2, s->x0, s->x1));
}

// Steps after the statistics; returns with the direction set or left open.
void Decide(sectionblock* s, const Statistics& st, int lim) {
  // Up to four components of modest mean size are too few for the stroke vote and the size
  // comparisons, so they go straight to the second half. With exactly four, the mean width and
  // height must also be close to each other.
  int n = st.n;
  bool small = n <= 4 && st.meanH < 200 * C_SIZE15 && st.meanW < 200 * C_SIZE15 &&
               (n <= 3 || size_diff_long(int32_t(st.meanW), int32_t(st.meanH)) <= 19);
  if (!small) {
    s->dir = Vote(st);
    if (s->dir != kDirOpen) return;
    // A section with over ten measured components that is larger than C_SIZE2 both ways cannot
    // sensibly be one line, so the shape tests are skipped.
    if (!(n > 10 && s->height > C_SIZE2 && s->width > C_SIZE2)) {
      int h = 0, v = 0;
      if (n > 10) {
        // meanH is in hundredths, so the section may be at most twice the mean height: 30 pixels
        // for a meanH of 1500.
        if (100 * s->height <= 2 * st.meanH) h = on_horizontal_line(s);
        if (100 * s->width <= 2 * st.meanW) v = on_vertical_line(s);
      } else {
        if (s->height < lim || (s->height < C_SIZE2 + C_SIZE && n <= 5)) h = on_horizontal_line(s);
        if (s->width < lim || (s->width < C_SIZE2 + C_SIZE && n <= 5)) v = on_vertical_line(s);
      }
      s->dir = ShapeRule(h, v);
      // With 50 or more small components the neighbour vote may replace the shape result; a tie in
      // the vote leaves that result in place.
      if (st.meanH <= 100 * C_SIZE15 && st.meanW <= 100 * C_SIZE15 && s->compCount >= 50) dist_neighbor(s);
    }
    if (s->dir == kDirOpen && st.varW >= st.varH && st.maxW >= 3 * st.maxH / 2 && st.maxW > C_SIZE2 &&
        st.maxW >= HSFONT)
      s->dir = kDirHorizontal;
    if (s->dir == kDirOpen && st.varW <= st.varH && st.maxH >= 3 * st.maxW / 2 && st.maxH > C_SIZE2 &&
        st.maxH >= VSFONT)
      s->dir = kDirVertical;
  }
  if (s->dir != kDirOpen) return;
  // This is the first vote for the small case. For the others the same statistics give the same
  // open answer again.
  s->dir = Vote(st);
  if (s->dir != kDirOpen) return;
  if (!(s->height > VSPOINTI && s->width > HSPOINTI) || (n <= 2 && s->height <= C_SIZE15 && s->width <= C_SIZE2))
    return;
  // Unlike in ShapeRule, a section that passes both tests or neither is not left open here but
  // goes on to the projections.
  int h = s->height <= lim ? on_horizontal_line(s) : 0;
  int v = s->width <= lim ? on_vertical_line(s) : 0;
  if (h == 1 && v == 0) s->dir = kDirHorizontal;
  else if (h == 0 && v == 1) s->dir = kDirVertical;
  else if (v == 2) s->dir = kDirHorizontal;
  else Projections(s);
}

}  // namespace

int detect_direction2(sectionblock* s, int16_t* len, sectionblock* parent) {
  for (;;) {
    // *len is both input and output: a length passed in sets the limit for the shape tests, and 0
    // selects C_SIZE2. Since it is cleared at once, a second pass uses C_SIZE2.
    int lim = *len ? 3 * *len / 2 : C_SIZE2;
    *len = 0;
    s->dir = kDirOpen;
    if (!s->compHead) return s->dir;
    // A single component is turned into a finished line here, and the loose chain is emptied so
    // that the component is not held twice. *len stays 0.
    if (!s->compHead->next) {
      rectblock* c = s->compHead;
      sectionline* line = new_sectionline(c);
      s->compHead = s->compTail = nullptr;
      add_hline_to_section(s, line);
      s->dir = OneComponentDirection(s);
      return s->dir;
    }
    if (DOCUMENT_T == 0 || DOCUMENT_T == 1) {
      s->dir = uint8_t(DOCUMENT_T);
      *len = get_len_for_make_line(s);
      return s->dir;
    }
    Statistics st = Measure(s);
    // A component over half the section's size, in the axis whose sizes do not vary much more than
    // the other's, suggests a box among the text. After a removal the statistics are stale, so
    // everything starts again; the cleared parent limits this to one repeat.
    if (st.n >= 1 && parent) {
      int mode = -1;
      if (st.varH <= 3 * st.varW / 2 && st.maxH > s->height / 2) mode = 0;
      else if (st.varW <= 3 * st.varH / 2 && st.maxW > s->width / 2) mode = 1;
      if (mode >= 0 &&
          rm_bbox_from_bulk_textsec(mode, s, int32_t(st.meanW), int32_t(st.meanH), parent)) {
        parent = nullptr;
        continue;
      }
    }
    Decide(s, st, lim);
    // One and a half times the mean, rounded to pixels, but no more than the largest component: a
    // meanH of 1500 gives (2250 + 50) / 100 = 23, and a maxH of 20 lowers it to 20. An open
    // direction uses the widths.
    int64_t v = s->dir == kDirHorizontal ? std::min<int64_t>(st.maxH, (3 * st.meanH / 2 + 50) / 100)
                                         : std::min<int64_t>(st.maxW, (3 * st.meanW / 2 + 50) / 100);
    *len = int16_t(v);
    return s->dir;
  }
}

int detect_direction(sectionblock* s, int16_t* len) { return detect_direction2(s, len, nullptr); }

// The tallest component t is the yardstick for the others, and the chain must not be empty. Two
// components one above the other are ruled out at once.
int on_horizontal_line(const rectblock* first, const rectblock* last) {
  if (ChainCount(first, last) == 2 && !SharesRows(first, last) && SharesColumns(first, last)) return 0;
  const rectblock* t = first;
  ForChain(first, last, [&](const rectblock* c) {
    if (c->height > t->height) t = c;
  });
  int lim = std::min(2 * t->height, int(C_SIZE3));
  int result = 1;
  ForChain(first, last, [&](const rectblock* c) {
    if (c == t || !result) return;
    int span = std::max(c->y1, t->y1) - std::min(c->y0, t->y0) + 1;
    // A component above or below t, such as a dot over a letter, must keep the joint height under
    // lim. A mark under a third of t's height may lie off t's rows by about its own height. For
    // the rest, with t on rows 10..39, one on rows 20..49 spans 40 and passes, while one on 45..74
    // spans 65 and fails the limit of 60.
    if (SharesColumns(c, t)) {
      if (span >= lim) result = 0;
    } else if (c->height < t->height / 3) {
      if (!(t->y0 - c->height - 1 <= c->y1 && c->y0 <= t->y1 + c->height + 1)) result = 0;
    } else if (span >= 2 * t->height) {
      result = 0;
    }
  });
  return result;
}

int on_vertical_line(const rectblock* first, const rectblock* last) {
  if (ChainCount(first, last) == 2 && SharesRows(first, last) && !SharesColumns(first, last)) return 0;
  // Steps down the chain: big gaps between rows of glyphs, or rows wider than a glyph.
  const rectblock* p = first;
  // lo and hi hold the horizontal extent of the current row, and p is the component that opened
  // it. The steps count correctly only if the chain runs from top to bottom.
  int lo = first->x0, hi = first->x1;
  bool joined = false;
  int steps = 0, bigsteps = 0, wide = 0, sidewide = 0;
  ForChain(first->next && first != last ? first->next : nullptr, last, [&](const rectblock* c) {
    if (c->y0 > p->y1) {
      lo = c->x0;
      hi = c->x1;
      // A row opened after a short gap by a component of ordinary shape may still turn out wide
      // from what stands beside it. Otherwise it counts as wide at once, and joined keeps it from
      // being counted again.
      if (c->y0 < p->y1 + C_SIZE15 && (c->height <= C_SIZE || c->height >= C_SIZE2 || c->width <= C_SIZE2)) {
        if (c->y0 > p->y1 + (C_SIZE - VSPOINTI)) ++bigsteps;
        joined = false;
      } else {
        ++wide;
        joined = true;
      }
      ++steps;
      p = c;
    } else if (!joined) {
      lo = std::min(lo, int(c->x0));
      hi = std::max(hi, int(c->x1));
      if (hi - lo > C_SIZE2) {
        ++sidewide;
        joined = true;
      }
    }
  });
  // With four steps, three wide rows are enough for stacked lines of one column.
  if (steps >= 3 && wide + sidewide > steps - 2) return 2;
  if (steps >= 1 && steps == bigsteps) return 0;
  // Groups of overlapping rows.
  int groups = 1, overlapped = 0;
  bool flag = false;
  p = first;
  ForChain(first != last ? first->next : nullptr, last, [&](const rectblock* c) {
    if (c->y0 > p->y1) {
      ++groups;
      flag = false;
      p = c;
    } else {
      // A group is counted as overlapped once, at its second component. Five groups of which four
      // hold several components therefore also read as stacked lines.
      if (!flag) ++overlapped;
      flag = true;
      if (c->y1 > p->y1) p = c;
    }
  });
  if (groups > 3 && overlapped >= groups - 1) return 2;
  const rectblock* w = first;
  ForChain(first, last, [&](const rectblock* c) {
    if (c->width > w->width) w = c;
  });
  int lim = std::min(2 * w->width, int(C_SIZE3));
  int result = 1;
  ForChain(first, last, [&](const rectblock* c) {
    if (c == w || !result) return;
    // Components above or below the widest one, w, may miss its columns by at most HSPOINTI. Those
    // beside it must keep the joint width within lim.
    if (!SharesRows(c, w)) {
      if (c->x1 < w->x0 - HSPOINTI || c->x0 > w->x1 + HSPOINTI) result = 0;
    } else if (std::max(c->x1, w->x1) - std::min(c->x0, w->x0) + 1 > lim) {
      result = 0;
    }
  });
  return result;
}

void dist_neighbor(sectionblock* s) {
  if (column_condition == 1) {
    FillProfiles(s);
    int maxCol = *std::max_element(pub_list2 + s->x0, pub_list2 + s->x1 + 1);
    int maxRow = *std::max_element(pub_list1 + s->y0, pub_list1 + s->y1 + 1);
    // Three lines of twenty characters give about 3 per column and 20 per row, which settles
    // horizontal without measuring distances.
    if (maxCol < 11 && 2 * maxCol < maxRow) {
      s->dir = kDirHorizontal;
      return;
    }
  }
  // The distances live in scratch of their own, indexed like the x-sorted array, so the
  // components' cached measures stay what they are.
  int n = 0;
  rectblock** xs = hpsort_x_blocklist(s->compHead, &n);
  if (!xs) return;
  struct Entry {
    const rectblock* c;
    int16_t dh, dv;
  };
  Entry* e = static_cast<Entry*>(bm_tmpmem_man(size_t(n) * sizeof(Entry)));
  for (int i = 0; i < n; ++i) e[i] = {xs[i], -1, -1};
  auto lower = [](int16_t& d, int v) {
    if (d < 0 || v < d) d = int16_t(v);
  };
  // In x order, the first later component that shares rows is taken as the right-hand neighbour.
  // Lowering both entries lets each keep the smaller of its left and right distances; -1 means no
  // neighbour. This loop relies on e having the order of xs, so it must run before e is sorted by
  // address.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (SharesRows(xs[i], xs[j])) {
        int d = Gap(xs[i]->x0, xs[i]->x1, xs[j]->x0, xs[j]->x1);
        lower(e[i].dh, d);
        lower(e[j].dh, d);
        break;
      }
  // Looked up by address from the y order.
  std::sort(e, e + n, [](const Entry& a, const Entry& b) { return std::less<const rectblock*>()(a.c, b.c); });
  auto find = [&](const rectblock* c) -> Entry& {
    return *std::lower_bound(
        e, e + n, c, [](const Entry& a, const rectblock* b) { return std::less<const rectblock*>()(a.c, b); });
  };
  int m = 0;
  rectblock** ys = hpsort_y_blocklist(s->compHead, &m);
  int vertical = 0, horizontal = 0;
  for (int i = 0; i < m; ++i) {
    Entry& ei = find(ys[i]);
    for (int j = i + 1; j < m; ++j)
      if (SharesColumns(ys[i], ys[j])) {
        int d = Gap(ys[i]->y0, ys[i]->y1, ys[j]->y0, ys[j]->y1);
        lower(ei.dv, d);
        lower(find(ys[j]).dv, d);
        break;
      }
    // Only entries earlier in the y order can lower ei.dv from above, so it is final here and
    // covers both sides. With dv = 3 and dh = 8 the vote is vertical, unless the gap of 3 is too
    // large for characters of one line. Equal distances cast no vote.
    int dv = ei.dv, dh = ei.dh;
    if (dv == dh) continue;
    if (dv >= 0 && (dh < 0 || dv <= dh)) {
      if (dv <= C_SIZE - VSPOINTI) ++vertical;
    } else if (dv < 0 || dv > dh) {
      ++horizontal;
    }
  }
  // Scratch memory goes back in the reverse of the order in which it was taken, with the same
  // sizes.
  bm_free_tmpmem(ys, size_t(m) * sizeof(rectblock*));
  bm_free_tmpmem(e, size_t(n) * sizeof(Entry));
  bm_free_tmpmem(xs, size_t(n) * sizeof(rectblock*));
  if (vertical < horizontal) s->dir = kDirHorizontal;
  else if (vertical > horizontal) s->dir = kDirVertical;

  // A majority of three to one stands unchecked: 30 against 10 returns here, 29 against 10 goes on
  // to the projection test.
  int win = std::max(vertical, horizontal), lose = std::min(vertical, horizontal);
  if ((spm_flag & kSpecNoProjectionCheck) || s->dir == kDirOpen || win >= 3 * lose) return;
  if ((s->dir == kDirHorizontal && s->height <= C_SIZE2) || (s->dir == kDirVertical && s->width <= C_SIZE2)) return;
  // Projection test: runs of text-line height in one profile and none in the other.
  int16_t* cols = static_cast<int16_t*>(bm_ztmpmem_man(size_t(s->width) * sizeof(int16_t)));
  int16_t* rows = static_cast<int16_t*>(bm_ztmpmem_man(size_t(s->height) * sizeof(int16_t)));
  for (const rectblock* c = s->compHead; c; c = c->next) {
    if (c->width < HSPOINTI || c->height < VSPOINTI) continue;
    // Leaving out the edge pixels separates lines that touch: rows 10..20 and 21..30 become 11..19
    // and 22..29, with a gap between them.
    for (int x = std::max(c->x0 + 1, int(s->x0)); x <= std::min(c->x1 - 1, int(s->x1)); ++x) ++cols[x - s->x0];
    for (int y = std::max(c->y0 + 1, int(s->y0)); y <= std::min(c->y1 - 1, int(s->y1)); ++y) ++rows[y - s->y0];
  }
  int32_t x2 = 0, y2 = 0;
  int32_t x1 = get_line_wc(cols, 0, s->width - 1, &x2), y1 = get_line_wc(rows, 0, s->height - 1, &y2);
  bm_free_tmpmem(rows, size_t(s->height) * sizeof(int16_t));
  bm_free_tmpmem(cols, size_t(s->width) * sizeof(int16_t));
  // The vote is overturned only by clear evidence: a peak of at least 5 that is over three times
  // the other's, and over twice the other's product of runs and peak.
  if (y2 >= 5 && y2 > 3 * x2 && y1 > 2 * x1 && s->dir != kDirHorizontal) s->dir = kDirHorizontal;
  else if (x2 >= 5 && x2 > 3 * y2 && x1 > 2 * y1 && s->dir != kDirVertical) s->dir = kDirVertical;
}

int32_t get_line_wc(const int16_t* profile, int from, int to, int32_t* peak) {
  int runs = 0, best = 0;
  for (int i = from; i <= to;) {
    if (profile[i] <= 0) {
      ++i;
      continue;
    }
    int start = i, top = 0;
    for (; i <= to && profile[i] > 0; ++i) top = std::max(top, int(profile[i]));
    int n = i - start;
    // Runs of other lengths add neither to the count nor to the peak. Three accepted runs with
    // peaks 4, 6 and 5 return 18 and set *peak to 6; with no accepted run both are 0.
    if (C_SIZE / 2 < n + 3 && n + 3 < C_SIZE2) {
      ++runs;
      best = std::max(best, top);
    }
  }
  *peak = best;
  return runs * best;
}
