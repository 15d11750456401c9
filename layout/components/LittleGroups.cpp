/*
 * Collects the parent's small text marks into groups of near neighbours and decides which groups
 * are ruled lines, which are pictures and which are text after all. make_little_group drives it:
 * MakeGroups moves marks out of the parent, Classify sets a kind on each group, and a last pass
 * puts the results into the parent's text or non-text list. Classification shares v_small and
 * h_small, the same groups in y and x order, with sortMark1 and sortMark2 holding each group's
 * slot. A merged group stays in the arrays without marks, so loops test HasMarks before using a
 * slot.
 */
#include "LittleGroups.h"

#include <algorithm>
#include <cstdlib>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionMembership.h"
#include "bm.h"

// Both arrays exist only while make_little_group runs and are null again afterwards.
rectblock** v_small = nullptr;
rectblock** h_small = nullptr;

namespace {

constexpr uint16_t kFromLittleGroups = 0x40;
constexpr uint16_t kPictureByProjection = 0x20;
constexpr uint16_t kSlanted = 0x2000;
// Tested in spm_flag; when set, PlaceHorizontal does not look for a rule inside a tall group.
constexpr uint32_t kNoTitleChaining = 0x1000000;

// Slots in v_small and h_small, including those of groups emptied by merging.
int ngroups = 0;

// The distance of two ranges: the right one's start minus the left one's end, 0 on overlap.
int Dist(int a0, int a1, int b0, int b1) {
  // Neighbours without a blank pixel between them are at distance 1: 0..4 and 5..9 give 1, 0..4
  // and 8..9 give 4.
  if (b0 > a1) return b0 - a1;
  if (a0 > b1) return a0 - b1;
  return 0;
}

// Accepts null as well, because Bundle clears slots of h_small.
bool HasMarks(const rectblock* g) { return g && g->textHead; }

// Adds up the boxes of the marks, not their ink.
int MarkArea(const rectblock* g) {
  int area = 0;
  for (const rectblock* m = g->textHead; m; m = m->next) area += m->width * m->height;
  return area;
}

// During classification the grouped marks have left this list, so it sees only the text that was
// not grouped.
bool TouchesText(const rectblock* p, int x0, int x1, int y0, int y1) {
  for (const rectblock* t = p->textHead; t; t = t->next)
    if (if_rect_overlap(x0, x1, y0, y1, t->x0, t->x1, t->y0, t->y1)) return true;
  return false;
}

// Bit 0 of a pixel is ink. An empty range counts as white.
bool WhiteColumn(uint8_t** image, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (image[y][x] & 1) return false;
  return true;
}

bool WhiteRow(uint8_t** image, int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x)
    if (image[y][x] & 1) return false;
  return true;
}

// Splices the whole list in one step and leaves the source empty, which is how later loops
// recognise a merged group.
void AppendMarks(rectblock* to, rectblock* from) {
  if (!from->textHead) return;
  from->textHead->prev = to->textTail;
  if (to->textTail) to->textTail->next = from->textHead;
  else to->textHead = from->textHead;
  to->textTail = from->textTail;
  to->textCount = uint16_t(to->textCount + from->textCount);
  from->textHead = from->textTail = nullptr;
  from->textCount = 0;
}

// Column runs measured before the marks changed fit the old box, so they are dropped before the
// rows are rebuilt.
void Remeasure(rectblock* g) {
  g->maxVertical = 0;
  g->columnRuns = nullptr;
  reconfigure_block(g);
}

// Merges a[i..j] into `target`, which takes over the smallest h_small slot.
void Bundle(rectblock** a, int i, int j, rectblock* target, uint16_t kind) {
  for (int k = i; k <= j; ++k) {
    rectblock* g = a[k];
    if (g == target || !HasMarks(g)) continue;
    AppendMarks(target, g);
    grow_box(target, g);
    // The grown box starts at the smallest x0 of its members, so the target moves to the leftmost
    // slot among them and h_small stays in x order. Its former slot becomes null.
    if (g->sortMark2 < target->sortMark2) {
      h_small[target->sortMark2] = nullptr;
      target->sortMark2 = g->sortMark2;
      h_small[target->sortMark2] = target;
    }
  }
  Remeasure(target);
  target->kind = kind;
}

// Marks back into the parent's text list.
void MarksBack(rectblock* g, rectblock* p) {
  for (rectblock* m = g->textHead; m;) {
    // Taken before the links are cleared and the mark enters another list.
    rectblock* next = m->next;
    m->prev = m->next = nullptr;
    add_rectblock(1, m, p);
    m = next;
  }
  g->textHead = g->textTail = nullptr;
  g->textCount = 0;
}

// Selection and grouping: the groups, each rebuilt, in the order made.
int MakeGroups(rectblock* p, rectblock** sel, int n, rectblock** groups) {
  int made = 0;
  for (int i = 0; i < n; ++i) {
    if (!sel[i]) continue;
    rectblock* g = bm_block_rect(1);
    block_from_blk_to_blk(sel[i], p, g);
    sel[i] = nullptr;
    // Each mark that joins can bring others into reach, so the scan from i + 1 repeats until a
    // pass adds nothing.
    for (bool added = true; added;) {
      added = false;
      for (int k = i + 1; k < n; ++k) {
        rectblock* m = sel[k];
        if (!m) continue;
        // Ends the scan early, which relies on the selection being in y0 order.
        if (m->y0 > g->y1 + VSPOINTI) break;
        if (m->x1 < g->x0 - HSPOINTI || m->x0 > g->x1 + HSPOINTI) continue;
        // The box test above is only a quick rejection; the mark must also be near a single
        // member. The search runs back from the newest member and gives up at one ending more than
        // VSFONT above the mark.
        for (rectblock* q = g->textTail; q; q = q->prev) {
          if (q->y1 < m->y0 - VSFONT) break;
          int dx = Dist(q->x0, q->x1, m->x0, m->x1), dy = Dist(q->y0, q->y1, m->y0, m->y1);
          // Marks sharing columns may be VSPOINTI apart, and marks sharing rows HSPOINTI. Diagonal
          // neighbours must nearly touch: distances 1 and 2 join, 2 and 2 do not.
          if ((dx == 0 && dy <= VSPOINTI) || (dy == 0 && dx <= HSPOINTI) || (dx == 1 && dy < 3) ||
              (dy == 1 && dx < 3)) {
            block_from_blk_to_blk(m, p, g);
            sel[k] = nullptr;
            added = true;
            break;
          }
        }
      }
    }
    // The marks are complete now, so the sizes and the one-run rows that classification reads can
    // be built.
    reconfigure_block(g);
    groups[made++] = g;
  }
  return made;
}

// The row widths (end - start) of a group's outline, or its column heights.
void Thickness(rectblock* g, bool columns, int* most, int* within, int lo, int hi) {
  *most = 0;
  *within = 0;
  int n = columns ? g->width : g->height;
  // Fills columnRuns, which the loop reads.
  if (columns) max_vertical(g);
  for (int i = 0; i < n; ++i) {
    int t;
    if (columns) {
      const uint16_t* c = g->columnRuns + 2 * (i + 1);
      t = c[1] - c[0];
    } else {
      const uint16_t* r = g->rows[i];
      t = r[0] ? r[3] - r[2] : 0;
    }
    *most = std::max(*most, t);
    // lo and hi compare with end minus start, one less than the pixel count, hence the callers' th
    // - 1 and font - 1. A run 10..16 is 6 here and 7 pixels thick.
    if (t > lo && t < hi) ++*within;
  }
  *most += 1;
}

// Tall and wide groups: a line when thin enough and ten times longer than thick.
bool StraightLine(rectblock* g, bool vertical) {
  int most, within;
  int th = vertical ? (HSPOINT10 + HSFONT10 / 2) / 20 : (VSPOINT10 + VSFONT10 / 2) / 20;
  int font = vertical ? HSFONT : VSFONT;
  // A vertical line is measured by its row widths and a horizontal one by its column heights.
  Thickness(g, !vertical, &most, &within, th - 1, font - 1);
  int length = vertical ? g->height : g->width;
  // Either no place is thicker than th, or over half the length lies between th and font with
  // nothing reaching font. The length must also exceed ten times the thickest place: 6 pixels need
  // at least 61.
  if (!((most <= th || (within > length / 2 && most < font)) && length > 10 * most)) return false;
  // The marks must cover more than 60 percent of the box to count as straight, over 300 of 500
  // pixels for instance; otherwise the line gets the slanted kind.
  bool solid = int64_t(MarkArea(g)) * 10 > 6 * int64_t(g->width) * g->height;
  g->kind = vertical ? (solid ? kKindVLine : kKindSlantedVLine) : (solid ? kKindHLine : kKindSlantedHLine);
  return true;
}

// A chain of groups along one axis (`vertical`: a column of marks, by y0).
bool Chain(rectblock* p, rectblock* g, uint8_t** image, rectblock** work, bool vertical) {
  const int point = vertical ? HSPOINTI : VSPOINTI;        // the thickness limit across
  const int pointAlong = vertical ? VSPOINTI : HSPOINTI;   // the widening along
  // With along true these give the coordinate in the line's direction, with false the one across
  // it.
  auto lo = [&](const rectblock* r, bool along) { return along == vertical ? r->y0 : r->x0; };
  auto hi = [&](const rectblock* r, bool along) { return along == vertical ? r->y1 : r->x1; };
  auto thick = [&](const rectblock* r) { return vertical ? r->width : r->height; };
  auto touchesText = [&](const rectblock* r) {
    return vertical ? TouchesText(p, r->x0 - HSPOINTI, r->x1 + HSPOINTI, r->y0, r->y1)
                    : TouchesText(p, r->x0, r->x1, r->y0 - VSPOINTI, r->y1 + VSPOINTI);
  };
  int n = 0;
  work[n++] = g;
  // For the vertical case Classify has already ruled out text beside g. A horizontal g touching
  // text stays a chain of one.
  if (vertical || !touchesText(g)) {
    // Candidates lie close to g across the line, so the array sorted by that coordinate keeps the
    // scan short.
    rectblock** order = vertical ? h_small : v_small;
    int at = vertical ? g->sortMark2 : g->sortMark1;
    const int g0 = lo(g, false), g1 = hi(g, false);
    auto take = [&](rectblock* c, bool before) {
      if (thick(c) > point || touchesText(c)) return;
      if (before ? hi(c, false) < g0 - 1 : lo(c, false) > g1 + 1) return;
      // A group that merely touches g's range must be exactly as thick. With g on columns 20..23,
      // a group on 16..19 is taken and one on 17..19 is not, while 18..20 overlaps and is taken.
      bool touchOnly = before ? hi(c, false) == g0 - 1 : lo(c, false) == g1 + 1;
      if (touchOnly && thick(c) != thick(g)) return;
      work[n++] = c;
    };
    for (int k = at - 1; k >= 0; --k) {
      rectblock* c = order[k];
      if (!HasMarks(c)) continue;
      // Nothing further on can qualify: with point 8 and g0 at 100, a group starting at 91 and at
      // most 8 thick ends by 98, short of the 99 needed to touch.
      if (lo(c, false) < g0 - point) break;
      take(c, true);
    }
    for (int k = at + 1; k < ngroups; ++k) {
      rectblock* c = order[k];
      if (!HasMarks(c)) continue;
      if (lo(c, false) > g1 + 1) break;
      take(c, false);
    }
  }
  std::stable_sort(work, work + n, [&](const rectblock* a, const rectblock* b) { return lo(a, true) < lo(b, true); });
  int pos = int(std::find(work, work + n, g) - work);
  // Extends along the middle of the end element while the way to the next one is white.
  auto clear = [&](const rectblock* from, const rectblock* to) {
    int a = hi(from, true) + 1, b = lo(to, true) - 1;
    // Groups that touch or overlap along the line have nothing between them to check.
    if (a > b) return true;
    if (vertical) return WhiteColumn(image, (from->x0 + from->x1) / 2, a, b);
    return WhiteRow(image, (from->y0 + from->y1) / 2, a, b);
  };
  int first = pos, last = pos;
  while (first > 0 && clear(work[first - 1], work[first])) --first;
  while (last + 1 < n && clear(work[last], work[last + 1])) ++last;
  const rectblock* top = work[first];
  bool topTouches = vertical ? TouchesText(p, top->x0, top->x1, top->y0 - VSPOINTI, top->y1 + VSPOINTI)
                             : TouchesText(p, top->x0 - HSPOINTI, top->x1 + HSPOINTI, top->y0, top->y1);
  // A short first element touching text is probably part of that text. It is dropped from the
  // chain, and if it is g itself the chain fails. g therefore stays within first..last.
  if ((vertical ? top->height : top->width) <= pointAlong && topTouches) {
    if (top == g) return false;
    ++first;
  }
  const uint16_t lineKind = vertical ? kKindVLine : kKindHLine;
  auto bundle = [&] {
    if (vertical) bundle_block_vline(work, first, last);
    else bundle_block_hline(work, first, last);
    return true;
  };
  const int length = hi(work[last], true) - lo(work[first], true) + 1;
  int widest = 0;
  for (int k = first; k <= last; ++k) widest = std::max<int>(widest, thick(work[k]));
  const int font2 = vertical ? VSFONT2 : HSFONT2;
  if (length > font2 && length > 10 * widest) {
    bool already = false;
    for (int k = first; k <= last; ++k) already = already || ((work[k]->kind & lineKind) && work[k]->kind != kKindUnclassified);
    // One member already found to be such a line settles it for the whole chain.
    if (already) return bundle();
    const int smallLimit = vertical ? (VSPOINT10 + VSFONT10 / 2) / 20 : (HSPOINT10 + HSFONT10 / 2) / 20;
    int marks = 0, big = 0, largestGap = 0, smallestGap = 1 << 30, longest = 0;
    for (int k = first; k <= last; ++k) {
      for (const rectblock* m = work[k]->textHead; m; m = m->next) {
        ++marks;
        // Marks of at least smallLimit along the line are treated as dashes, smaller ones as dots.
        if ((vertical ? m->height : m->width) >= smallLimit) ++big;
      }
      longest = std::max<int>(longest, vertical ? work[k]->height : work[k]->width);
      if (k > first) {
        // Counts both end pixels: an element ending at 40 and the next starting at 45 give 6.
        int gap = lo(work[k], true) - hi(work[k - 1], true) + 1;
        largestGap = std::max(largestGap, gap);
        smallestGap = std::min(smallestGap, gap);
      }
    }
    const int font05 = vertical ? VSFONT05 : HSFONT, font15 = vertical ? VSFONT15 : HSFONT15;
    const int font = vertical ? VSFONT : HSFONT, maxFont = vertical ? MAXFONT_VRI : MAXFONT_HRI;
    // With dashes, either the gaps stay small or one element is long. Dots alone need at least
    // eight marks, plus either one close pair of elements or a long chain. A single element has a
    // largest gap of 0 and so passes the dash test.
    if (big ? (largestGap <= font05 || longest >= font15) : (marks >= 8 && (smallestGap <= font || length >= maxFont)))
      return bundle();
  }
  // A line already found, reached from the chain's top or bottom by white along g's middle.
  const int mid = vertical ? (g->x0 + g->x1) / 2 : (g->y0 + g->y1) / 2;
  const rectblock* head = work[first];
  const rectblock* tail = work[last];
  // The chain's full extent across, which a found line has to overlap.
  int c0 = lo(head, false), c1 = hi(head, false);
  for (int k = first; k <= last; ++k) {
    c0 = std::min<int>(c0, lo(work[k], false));
    c1 = std::max<int>(c1, hi(work[k], false));
  }
  auto joined = [&](const rectblock* l) {
    if (hi(l, false) < c0 || lo(l, false) > c1) return false;
    auto white = [&](int a, int b) {
      if (a > b) return true;
      return vertical ? WhiteColumn(image, mid, a, b) : WhiteRow(image, mid, a, b);
    };
    // The found line must lie wholly before or after the chain, with no ink between them along
    // mid; one beside the chain does not count.
    if (hi(l, true) < lo(head, true)) return white(hi(l, true) + 1, lo(head, true) - 1);
    if (lo(l, true) > hi(tail, true)) return white(hi(tail, true) + 1, lo(l, true) - 1);
    return false;
  };
  // The line found is only evidence: the chain is bundled by itself and the line is left as it is.
  for (const rectblock* l = p->nonTextHead; l; l = l->next)
    if ((l->kind & lineKind) && thick(l) <= point && joined(l)) return bundle();
  for (int k = 0; k < ngroups; ++k) {
    const rectblock* o = v_small[k];
    // Members of this chain cannot vouch for it.
    if (!HasMarks(o) || std::find(work + first, work + last + 1, o) != work + last + 1) continue;
    if (o->kind != kKindUnclassified && (o->kind & lineKind) && joined(o)) return bundle();
  }
  return false;
}

// A grid of marks in dense bands both ways: a picture.
bool Grid(rectblock* g) {
  // Projects the mark boxes on both axes: A and B add up their extents per row and column, S and T
  // count the marks starting there. The four lists are shared scratch of LIST_SIZE entries, so
  // larger groups are turned away.
  int16_t *A = pub_list1, *S = pub_list2, *B = pub_list3, *T = pub_list4;
  if (g->height > LIST_SIZE || g->width > LIST_SIZE) return false;
  std::fill(A, A + g->height, int16_t(0));
  std::fill(S, S + g->height, int16_t(0));
  std::fill(B, B + g->width, int16_t(0));
  std::fill(T, T + g->width, int16_t(0));
  int marks = 0;
  for (const rectblock* m = g->textHead; m; m = m->next) {
    ++marks;
    for (int y = m->y0; y <= m->y1; ++y) A[y - g->y0] = int16_t(A[y - g->y0] + m->width);
    for (int x = m->x0; x <= m->x1; ++x) B[x - g->x0] = int16_t(B[x - g->x0] + m->height);
    ++S[m->y0 - g->y0];
    ++T[m->x0 - g->x0];
  }
  auto bands = [](const int16_t* sum, const int16_t* starts, int n, int maxFont, int* count) {
    int most = *std::max_element(sum, sum + n);
    int half = std::min(maxFont, n / 2);
    // Two thirds of the larger of the peak and half. With a peak of 90, n = 120 and maxFont = 100,
    // half is 60 and a row must exceed 60 to belong to a band.
    int limit = (2 * most > half ? 2 * most : 2 * half) / 3;
    int total = 0, prev = -1;
    *count = 0;
    for (int i = 0; i < n; ++i) {
      if (sum[i] <= limit) continue;
      total += starts[i];
      if (prev != i - 1) {
        // Marks starting one row before the band belong to it too.
        if (i > 0) total += starts[i - 1];
        ++*count;
      }
      prev = i;
    }
    return total;
  };
  int nr, nc;
  int total = bands(A, S, g->height, MAXFONT_HRI, &nr) + bands(B, T, g->width, MAXFONT_VRI, &nc);
  // total can count a mark twice, once by row and once by column; with 50 marks it must exceed 40.
  // The band limits follow from the size: width 200 with HSFONT 24 allows 9 column bands.
  if (total * 100 > 80 * marks && nc <= g->width / HSFONT + 1 && nr <= g->height / VSFONT + 1) {
    g->kind = kKindPicture;
    g->flags |= kPictureByProjection;
    return true;
  }
  return false;
}

// Tries the strictest shapes first and stops at the first that fits. A group left unclassified
// goes back to the text as single marks.
void Classify(rectblock* p, rectblock* g, uint8_t** image, rectblock** work) {
  if (g->height > VSFONT2) {
    // A group of moderate height beside text is left for the text, before any line test.
    if (g->height < MAXFONT_VRI && TouchesText(p, g->x0 - HSPOINTI, g->x1 + HSPOINTI, g->y0, g->y1)) return;
    if (StraightLine(g, true)) return;
  }
  if (g->width > HSFONT2 && StraightLine(g, false)) return;
  // This text test is the one Chain relies on for its vertical case.
  if (g->width <= HSPOINTI && g->height >= 2 * VSPOINTI &&
      !TouchesText(p, g->x0 - HSPOINTI, g->x1 + HSPOINTI, g->y0, g->y1)) {
    if (Chain(p, g, image, work, true)) return;
  }
  if (g->height <= VSPOINTI && Chain(p, g, image, work, false)) return;
  if (g->height > MAXFONT_VRI / 2 && g->width > MAXFONT_HRI / 2) Grid(g);
}

// A horizontal line group between text on its baseline goes back to the text.
void PlaceHorizontal(rectblock* p, rectblock* g) {
  bool left = false, right = false;
  int leftMid = 0, rightMid = 0;
  for (const rectblock* t = p->textHead; t && !(left && right); t = t->next) {
    if (t->y0 > g->y1 + 1 || t->y1 < g->y0 - 1) continue;
    if (t->x1 < g->x0 - HSFONT || t->x0 > g->x1 + HSFONT) continue;
    // Text that reaches the group's rows must be taller than VSPOINTI. Text ending just above them
    // needs one and a half times that, 12 rows for a VSPOINTI of 8.
    bool tall = t->y1 > g->y0 - 1 ? t->height > VSPOINTI : 2 * t->height >= 3 * VSPOINTI;
    if (!tall) continue;
    // Text lying within the group's span can count as both its left and its right neighbour.
    if (t->x1 < g->x1) {
      left = true;
      leftMid = (t->y0 + t->y1) / 2;
    }
    if (t->x0 > g->x0) {
      right = true;
      rightMid = (t->y0 + t->y1) / 2;
    }
  }
  const int mid = (g->y0 + g->y1) / 2;
  auto nonText = [&] {
    g->flags |= kFromLittleGroups;
    add_rectblock(0, g, p);
  };
  if (!left && !right) return nonText();
  // With text on one side only, the group must sit near that text's middle height, as a dash does,
  // or it is a line.
  if (!(left && right) && std::abs((left ? leftMid : rightMid) - mid) >= VSPOINTI) return nonText();
  if (!(spm_flag & kNoTitleChaining) && g->height >= 2 * VSPOINTI) {
    // The one short dense stretch of rows that is the rule itself, when there is one.
    int16_t* sum = pub_list1;
    std::fill(sum, sum + g->height, int16_t(0));
    for (const rectblock* m = g->textHead; m; m = m->next)
      for (int y = m->y0; y <= m->y1; ++y) sum[y - g->y0] = int16_t(sum[y - g->y0] + m->width);
    int found = 0, s0 = 0, s1 = 0;
    for (int i = 0; i < g->height;) {
      if (!sum[i] || i == g->height - 1) {
        ++i;
        continue;
      }
      int j = i;
      int64_t total = 0;
      while (j < g->height && sum[j]) total += sum[j++];
      int len = j - i;
      // A rule is thinner than VSPOINTI and its rows are on average covered for more than half the
      // width: 5 rows totalling 1000 give 200, enough for a width of 300.
      if (len < VSPOINTI && total / len > g->width / 2) {
        ++found;
        s0 = i;
        s1 = j - 1;
      }
      i = j;
    }
    // Several dense stretches would leave the rule in doubt, so exactly one is required.
    if (found == 1) {
      int y0 = g->y0 + s0, y1 = g->y0 + s1, x0 = 0x7FFF, x1 = -1;
      rectblock *keepHead = nullptr, *keepTail = nullptr;
      int kept = 0;
      for (rectblock* m = g->textHead; m;) {
        rectblock* next = m->next;
        // A stretch is an unbroken run of covered rows, so a mark lies wholly inside it or wholly
        // outside. Those outside return to the text.
        if (m->y0 >= y0 && m->y1 <= y1) {
          list_append(blocklist{keepHead, keepTail}, m);
          ++kept;
          x0 = std::min<int>(x0, m->x0);
          x1 = std::max<int>(x1, m->x1);
        } else {
          m->prev = m->next = nullptr;
          add_rectblock(1, m, p);
        }
        m = next;
      }
      g->textHead = keepHead;
      g->textTail = keepTail;
      g->textCount = uint16_t(kept);
      if (kept) {
        // The box shrinks to the kept marks before Remeasure, which sizes the row table by it.
        set_rect(g, x0, y0, x1, y1);
        g->kind &= uint16_t(~kSlanted);
        Remeasure(g);
        max_vertical(g);
        return nonText();
      }
    }
  }
  // Goes in as a single text component with its marks as children, unlike MarksBack, which returns
  // them one by one.
  g->kind = kKindText;
  g->flags |= kFromLittleGroups;
  add_rectblock(1, g, p);
}

// A picture group's marks regrouped into vertical and horizontal lines.
void PlacePicture(rectblock* p, rectblock* g) {
  // Each round moves at least the seed out, so the loop ends with the group empty; the group
  // itself enters no list.
  while (g->textHead) {
    rectblock* seed = g->textHead;
    rectblock* line = bm_block_rect(1);
    block_from_blk_to_blk(seed, g, line);
    bool vertical = false;
    // One mark close above or below the seed makes the round vertical; otherwise it is horizontal,
    // even for a seed alone.
    for (const rectblock* m = g->textHead; m && !vertical; m = m->next)
      vertical = Dist(seed->x0, seed->x1, m->x0, m->x1) == 0 && Dist(seed->y0, seed->y1, m->y0, m->y1) <= VSPOINTI;
    for (rectblock* m = g->textHead; m;) {
      rectblock* next = m->next;
      // Distance is taken from the seed, not from the growing line. With the seed on rows 100..104
      // and VSPOINTI 8, a mark starting at 112 joins and one at 113 waits for a later round.
      bool joins = vertical ? Dist(seed->x0, seed->x1, m->x0, m->x1) == 0 &&
                                  Dist(seed->y0, seed->y1, m->y0, m->y1) <= VSPOINTI
                            : Dist(seed->y0, seed->y1, m->y0, m->y1) == 0 &&
                                  Dist(seed->x0, seed->x1, m->x0, m->x1) <= HSPOINTI;
      if (joins) block_from_blk_to_blk(m, g, line);
      m = next;
    }
    reconfigure_block(line);
    line->kind = vertical ? kKindVLine : kKindHLine;
    line->flags |= kFromLittleGroups;
    add_rectblock(0, line, p);
  }
}

}  // namespace

// Rebuilds sizes and row table from the box and the marks inside it, so the box must be right
// beforehand. Each row gets one run from the leftmost mark's start to the rightmost mark's end,
// and gaps between marks in a row disappear.
void reconfigure_block(rectblock* c) {
  c->width = uint16_t(c->x1 - c->x0 + 1);
  c->height = uint16_t(c->y1 - c->y0 + 1);
  const int h = c->height;
  auto** rows = static_cast<uint16_t**>(bm_mem_man(size_t(h) * sizeof(uint16_t*)));
  // Four cells hold a row's header and its single run, so all rows share one block.
  auto* cells = static_cast<uint16_t*>(bm_mem_man(size_t(h) * 4 * sizeof(uint16_t)));
  for (int i = 0; i < h; ++i) {
    rows[i] = cells + 4 * i;
    rows[i][0] = 0;
    rows[i][1] = 1;
  }
  for (const rectblock* k = c->textHead; k; k = k->next)
    for (int y = std::max(k->y0, c->y0); y <= std::min(k->y1, c->y1); ++y) {
      uint16_t* r = rows[y - c->y0];
      if (!r[0]) {
        r[0] = 1;
        r[2] = uint16_t(k->x0);
        r[3] = uint16_t(k->x1);
      } else {
        r[2] = std::min<uint16_t>(r[2], uint16_t(k->x0));
        r[3] = std::max<uint16_t>(r[3], uint16_t(k->x1));
      }
    }
  // A stretch no child covers takes the common run of the rows just above and below it.
  for (int i = 0; i < h; ++i) {
    if (rows[i][0]) continue;
    int j = i;
    while (j < h && !rows[j][0]) ++j;
    // A stretch at the top or bottom edge has a covered row on one side only and copies that row.
    const uint16_t* above = i > 0 ? rows[i - 1] : (j < h ? rows[j] : nullptr);
    const uint16_t* below = j < h ? rows[j] : above;
    // Without any mark there is nothing to copy, and the rows keep a count of 0.
    if (!above) break;
    int a = std::max(above[2], below[2]), b = std::min(above[3], below[3]);
    // Runs 10..20 and 15..30 share 15..20. Runs 10..20 and 40..50 share nothing, and the swap
    // yields 20..40, which bridges them.
    if (a > b) std::swap(a, b);
    for (int k = i; k < j; ++k) {
      rows[k][0] = 1;
      rows[k][2] = uint16_t(a);
      rows[k][3] = uint16_t(b);
    }
    i = j;
  }
  c->rows = rows;
  c->flags |= kCompRebuilt;
}

// The chain arrives sorted by y0, so a[i] is the topmost and its slot in v_small still fits after
// the merge.
void bundle_block_vline(rectblock** a, int i, int j) { Bundle(a, i, j, a[i], kKindVLine); }

// Here the chain is sorted by x0, so the topmost member has to be searched for; as the target it
// keeps v_small in y order.
void bundle_block_hline(rectblock** a, int i, int j) {
  rectblock* target = a[i];
  for (int k = i + 1; k <= j; ++k)
    if (a[k]->y0 < target->y0) target = a[k];
  Bundle(a, i, j, target, kKindHLine);
}

// Works on marks that are small in at least one direction and does nothing when there are none.
void make_little_group(rectblock* p, uint8_t** image) {
  int n = 0, tiny = 0;
  for (const rectblock* c = p->textHead; c; c = c->next)
    if (c->height <= VSPOINTI || c->width <= HSPOINTI) ++n;
  if (!n) return;
  auto isTiny = [](const rectblock* c) { return c->height <= VSPOINTI / 2 && c->width <= HSPOINTI / 2; };
  // The selection is copied out before grouping starts, because grouping takes marks off the list
  // walked here.
  auto** sel = static_cast<rectblock**>(bm_tmpmem_man(size_t(n) * sizeof(rectblock*)));
  int k = 0;
  for (rectblock* c = p->textHead; c; c = c->next)
    if (c->height <= VSPOINTI || c->width <= HSPOINTI) {
      sel[k++] = c;
      if (isTiny(c)) ++tiny;
    }
  // With 50 or more small marks, more than half of them tiny, the tiny ones are taken for specks:
  // 31 tiny of 60 are left out, 30 of 60 are not. If all are tiny, nothing is grouped.
  if (n > 49 && 2 * tiny > n) {
    if (tiny == n) {
      bm_free_tmpmem(sel, size_t(n) * sizeof(rectblock*));
      return;
    }
    for (int i = 0; i < n; ++i)
      if (isTiny(sel[i])) sel[i] = nullptr;
  }
  // One block of three arrays: the groups by y0, the groups by x0, and room for a chain.
  auto** arrays = static_cast<rectblock**>(bm_tmpmem_man(3 * size_t(n) * sizeof(rectblock*)));
  v_small = arrays;
  h_small = arrays + n;
  rectblock** work = arrays + 2 * n;
  // Every group uses up at least one mark, so n slots suffice for each of the three arrays.
  ngroups = MakeGroups(p, sel, n, v_small);
  for (int i = 0; i < ngroups; ++i) {
    v_small[i]->sortMark1 = int16_t(i);
    h_small[i] = v_small[i];
  }
  // h_small starts as a copy of v_small and is sorted by x0; the slot numbers are stored only
  // after that.
  hpsort_wordoffset(reinterpret_cast<void**>(h_small), ngroups, offsetof(rectblock, x0));
  for (int i = 0; i < ngroups; ++i) h_small[i]->sortMark2 = int16_t(i);
  for (int i = 0; i < ngroups; ++i) {
    rectblock* g = v_small[i];
    // A chain can classify or empty groups that come later, so both are checked again at each
    // turn.
    if (HasMarks(g) && g->kind == kKindUnclassified) Classify(p, g, image, work);
  }
  // Groups are placed only after all are classified, since Chain and TouchesText read the parent's
  // lists and the arrays, and placing changes them.
  for (int i = 0; i < ngroups; ++i) {
    rectblock* g = v_small[i];
    if (!HasMarks(g)) continue;
    if (g->kind == kKindUnclassified) MarksBack(g, p);
    else if (g->kind == kKindPicture) PlacePicture(p, g);
    else if (g->kind & kKindHLine) PlaceHorizontal(p, g);
    else {
      g->flags |= kFromLittleGroups;
      add_rectblock(0, g, p);
    }
  }
  // The arrays are about to be released, so no pointer to them may remain.
  v_small = h_small = nullptr;
  ngroups = 0;
  bm_free_tmpmem(arrays, 3 * size_t(n) * sizeof(rectblock*));
  bm_free_tmpmem(sel, size_t(n) * sizeof(rectblock*));
}
