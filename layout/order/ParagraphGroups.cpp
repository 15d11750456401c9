/*
 * Moves the paragraphs of a region into group nodes, in one pass for horizontal and one for
 * vertical paragraphs. Each pass holds two tables of the same paragraphs: t sorted by position,
 * which Grow walks, and w sorted by size, which supplies the seeds. mark and localOrder are
 * written to the tree nodes behind src, so both tables share them. A paragraph that nothing
 * continues still gets a group of its own, and groups join the region in seed order, not in
 * reading order.
 */
#include "ParagraphGroups.h"

#include <algorithm>
#include <cstdlib>

#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"

namespace {

constexpr uint16_t kOpen = kMarkPending, kBlocked = kMarkPlaced;


// Direction 2 is undecided here and takes the region's. What is not vertical then counts as
// horizontal, so the two filters below split the paragraphs without overlap.
bool Vertical(const Ro* c, const Ro* region) { return c->dir == 1 || (c->dir == 2 && region->dir == 1); }
bool VerticalParagraph(const Ro* c, const Ro* region) { return ocrIsDanraku(c) && Vertical(c, region); }
bool HorizontalParagraph(const Ro* c, const Ro* region) { return ocrIsDanraku(c) && !Vertical(c, region); }

int TitleClass(const Ro* e, bool* has) {
  int cls = 0;
  *has = ocrIsTitle(e->src, &cls);
  return cls;
}

// A surrounded title may carry on a run only when a long line lies across it.
bool LongAcross(const Ro* acc, const Ro* e, bool vertical) {
  if (vertical) return e->width >= 1 && e->height / e->width >= 3 && ocrIsSameXY(acc, e, 0, 80, 3);
  return e->height >= 1 && e->width / e->height >= 3 && ocrIsSameXY(acc, e, 1, 80, 3);
}

// Up/down (modes 1, 2) and right/left (modes 4, 3) are one growth with the axes exchanged.
void Grow(Ro* acc, Ro* t, int n, Ro* group, int* count, int start, int mode) {
  bool vertical = mode == 3 || mode == 4;
  bool backward = mode == 1 || mode == 4;
  int step = backward ? -1 : 1, across = vertical ? 0 : 1;
  // Blocks left by an earlier growth are lifted here, but only on the side about to be walked.
  for (int k = start + step; k >= 0 && k < n; k += step) t[k].src->localOrder = kOpen;
  int last = start;
  bool joined = backward;
  for (int k = start + step; k >= 0 && k < n; k += step) {
    Ro* e = &t[k];
    if (IsTaken(*e) || e->src->localOrder == kBlocked) continue;
    if (!ocrIsSameXY(acc, e, across, ocrIsOneLine(e->src, 0) ? 50 : 90, 3)) {
      // A paragraph that misses the 50 or 90 percent but still reaches 20 ends the run; one lying
      // further aside is passed over.
      if (ocrIsSameXY(acc, e, across, 20, 3)) return;
      continue;
    }
    int beside = isThereOverlap(acc, t, k, last, n, mode, 50);
    if (beside == 1) return;
    if (beside == 2) continue;
    const Ro* l = &t[last];
    bool titled = false, lastTitled = false;
    int cls = TitleClass(e, &titled);
    if (titled && cls == kClassTitle) return;
    if (!titled) {
      int lastCls = TitleClass(l, &lastTitled);
      if (l->nodeClass == kClassTitle && backward) return;
      if ((!lastTitled || lastCls == kClassSurroundedTitle) && !ocrIsSameCwidth(acc->cwidth, e->cwidth, 200)) return;
      if (l->nodeClass == kClassSurroundedTitle && !LongAcross(acc, e, vertical)) return;
    }
    if (ocrIsThereNormalTitle(acc, e, t, n, across, 150, 1) == 1) return;
    int rule = 0;
    if (ocrIsThereSolid(acc, e, across, &rule, 120, 1, 0) == 1) return;
    const Ro* ref = joined ? l : &t[start];
    if (isThereNonText(ref, e, 1 - across, 130) == 1 && ocrIsJiage_Jisage(ref, e) == 0) return;
    if (titled && cls == kClassSurroundedTitle) continue;  // read on past it, but not in the group
    // Each join halves the weight of what came before: sizes 20, 24 and 30 give 22 and then 26, so
    // the latest members count most.
    acc->cwidth = uint16_t((acc->cwidth + e->cwidth) / 2);
    grow_box(acc, e);
    ocrRoInit(&group[*count]);
    // Copied from the tree node and not from the table entry, because ocrAddLeaf will move
    // whatever src points to.
    ocrRo2RoCopy(e->src, &group[(*count)++]);
    e->src->mark = kMarkTaken;
    last = k;
    joined = true;
  }
}

}  // namespace

void getGroupUpDown(Ro* acc, Ro* table, int n, Ro* group, int* count, int start, int mode) {
  if (mode == 1 || mode == 2) Grow(acc, table, n, group, count, start, mode);
}

void getGroupRightLeft(Ro* acc, Ro* table, int n, Ro* group, int* count, int start, int mode) {
  if (mode == 3 || mode == 4) Grow(acc, table, n, group, count, start, mode);
}

int isThereOverlap(const Ro* acc, Ro* t, int c, int last, int n, int mode, int percent) {
  if (mode < 1 || mode > 4) return 0;
  bool upDown = mode == 1 || mode == 2;
  const Ro* l = &t[last];
  if (upDown ? l->height > l->width : l->height < l->width) return 0;
  int step = mode == 1 || mode == 4 ? -1 : 1;
  uint16_t dir = upDown ? 0 : 1;
  const Ro* x = &t[c];
  if (x->dir != dir) return 0;
  int beside = upDown ? 0 : 1, axis = upDown ? 1 : 0;
  for (int k = c + step; k >= 0 && k < n; k += step) {
    const Ro* y = &t[k];
    if (y->dir != dir || !ocrIsSameXY(x, y, beside, 50, 3)) continue;
    bool xLine = ocrIsOneLine(x->src, 0), yLine = ocrIsOneLine(y->src, 0);
    if (xLine && yLine) continue;
    if (!ocrIsSameXY(acc, y, axis, percent, 3)) continue;
    if (xLine != yLine) {
      const Ro *one = xLine ? x : y, *other = xLine ? y : x;
      // In horizontal text a one-line piece that starts further left, with its centre higher, does
      // not compete with the block beside it. In vertical text the same holds for one that starts
      // higher with its centre further right.
      bool before = upDown ? one->x0 < other->x0 : one->y0 < other->y0;
      bool farSide = upDown ? (one->y0 + one->y1) / 2 < (other->y0 + other->y1) / 2
                            : (one->x0 + one->x1) / 2 > (other->x0 + other->x1) / 2;
      if (before && farSide) continue;
      if (ocrIsSameCwidth(one->cwidth, other->cwidth, 120)) continue;
    }
    if (int r = chkNearAndCwidth(acc, x, y, axis, 100, 200)) return r;
  }
  return 0;
}

// Answers 0 to keep x and block y, 2 to pass over x in favour of y, and 1 to end the group. When
// neither is near and of like size, the answer is also 1.
int chkNearAndCwidth(const Ro* acc, const Ro* x, const Ro* y, int axis, int nearPercent, int cwPercent) {
  bool nearY = isNear(acc, y, axis, nearPercent) && ocrIsSameCwidth(acc->cwidth, y->cwidth, cwPercent);
  if (isNear(acc, x, axis, nearPercent) && ocrIsSameCwidth(acc->cwidth, x->cwidth, cwPercent)) {
    if (nearY) return 1;  // two continuations side by side: the group ends
    if (y->src) y->src->localOrder = kBlocked;
    return 0;
  }
  return nearY ? 2 : 1;
}

int isNear(const Ro* a, const Ro* b, int axis, int percent) {
  int as = axis ? a->y0 : a->x0, ae = axis ? a->y1 : a->x1, bs = axis ? b->y0 : b->x0, be = axis ? b->y1 : b->x1;
  // The smaller of the two edge distances serves whichever box comes first. With a at 100 to 200,
  // b at 215 to 300 and sizes 20 and 24, d is 15 and 15 * 100 / 20 = 75, which is near at 100
  // percent; a gap of 20 is not.
  int d = std::min(std::abs(be - as), std::abs(ae - bs));
  int lo = std::min(a->cwidth, b->cwidth);
  if (lo < 1) return 0;
  return d * 100 / lo < percent;
}

// A nonzero axis looks for a gap in x, 0 for one in y; paragraphs that overlap there have no gap
// and give 0. The object must fit wholly inside the gap, share the range of both paragraphs and
// reach percent of the larger one: heights of 100 and 80 need 130 at 130 percent.
int isThereNonText(const Ro* a, const Ro* b, int axis, int percent) {
  bool sideBySide = axis != 0;
  if (sideBySide ? std::max(a->x0, b->x0) <= std::min(a->x1, b->x1) : std::max(a->y0, b->y0) <= std::min(a->y1, b->y1))
    return 0;
  for (int k = ocrJDoc.objectCount - 1; k >= 0; --k) {
    const Ro* o = &ocrJDoc.objects[k];
    if (sideBySide) {
      int ref = std::max(a->height, b->height);
      if (ref < 1 || o->height * 100 / ref < percent) continue;
      if (std::min(a->x1, b->x1) <= o->x0 && o->x1 <= std::max(a->x0, b->x0) && ocrIsSameXY(a, o, 0, 1, 3) &&
          ocrIsSameXY(b, o, 0, 1, 3))
        return 1;
    } else {
      int ref = std::max(a->width, b->width);
      if (ref < 1 || o->width * 100 / ref < percent) continue;
      if (std::min(a->y1, b->y1) <= o->y0 && o->y1 <= std::max(a->y0, b->y0) && ocrIsSameXY(a, o, 1, 1, 3) &&
          ocrIsSameXY(b, o, 1, 1, 3))
        return 1;
    }
  }
  return 0;
}

int ocrGetSameDangumiGRP(Ro* region) {
  OcrHeldTables held;
  Ro *t = held.Take(), *w = held.Take(), *group = held.Take();
  Ro* acc = t && w && group ? ocrMakeLeaf() : nullptr;
  if (!acc) return -1;
  for (bool vertical : {false, true}) {
    int n = ocrCopyChildren(region, t, vertical ? VerticalParagraph : HorizontalParagraph);
    for (int k = 0; k < n; ++k) {
      t[k].src->mark = kOpen;
      ocrRoInit(&w[k]);
      ocrRo2RoCopy(t[k].src, &w[k]);
    }
    if (vertical) {
      ocrQuickSort(t, n, ocrRightX, 4, 1, 1);
      ocrQuickSort(w, n, ocrHeight, 7, 1, 1);
    } else {
      ocrQuickSort(t, n, ocrTopY, 1, 0, 1);
      ocrQuickSort(w, n, ocrWidth, 6, 0, 1);
    }
    for (int s = 0; s < n; ++s) {
      if (IsTaken(w[s])) continue;
      // The seed is looked up by source. The search must end inside the table because w was filled
      // from the sources of t.
      int start = 0;
      while (t[start].src != w[s].src) ++start;
      ocrRoInit(acc);
      ocrRo2RoCopy(w[s].src, acc);
      int count = 0;
      ocrRoInit(&group[0]);
      ocrRo2RoCopy(w[s].src, &group[count++]);
      w[s].src->mark = kMarkTaken;
      // The second growth inherits the box and mean size that the first left in acc, but walks out
      // from the seed again.
      if (vertical) {
        getGroupRightLeft(acc, t, n, group, &count, start, 4);
        getGroupRightLeft(acc, t, n, group, &count, start, 3);
      } else {
        getGroupUpDown(acc, t, n, group, &count, start, 1);
        getGroupUpDown(acc, t, n, group, &count, start, 2);
      }
      if (ocrAddLeaf(region, group, count, kClassGroup)) return -1;
    }
  }
  return 0;
}
