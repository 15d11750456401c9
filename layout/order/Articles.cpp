/*
 * Gathers a region's column sets into articles, working on sorted copies whose src leads back to
 * the tree node. CentralTitles first settles surrounded titles that lie inside a larger set; the
 * remaining sets seed articles that grow through Accepts, which weighs distance, rules and objects
 * between two sets. Taken marks carry the state from one stage to the next, so a set that has its
 * article is not offered again. Page size, rules and objects come from ocrJDoc, and a failed table
 * or leaf gives -1.
 */
#include "Articles.h"

#include <algorithm>

#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"

namespace {


bool IsColumnSet(const Ro* c, const Ro*) { return ocrIsDangumi(c); }
bool Encloses(const Ro* e, const Ro* s) { return e->y0 <= s->y0 && e->y1 >= s->y1 && e->x0 <= s->x0 && e->x1 >= s->x1; }
bool Overlap(int a0, int a1, int b0, int b1) { return std::max(a0, b0) <= std::min(a1, b1); }
bool OverlapX(const Ro* a, const Ro* b) { return Overlap(a->x0, a->x1, b->x0, b->x1); }
bool OverlapY(const Ro* a, const Ro* b) { return Overlap(a->y0, a->y1, b->y0, b->y1); }
// Counts eight pixels to the byte, so 100 bytes a row give 800, padding included. Without an image
// the answer is 0, which callers test for before they divide.
int PageWidth() { return ocrJDoc.image ? ocrJDoc.image->rowBytes * 8 : 0; }
int PageHeight() { return ocrJDoc.image ? ocrJDoc.image->height : 0; }

// The centre of e within s's box widened by s's own size across.
bool CentredOn(const Ro* e, const Ro* s) {
  int cx = (e->x0 + e->x1) / 2, cy = (e->y0 + e->y1) / 2;
  if (s->width > s->height) return cx >= s->x0 && cx <= s->x1 && cy >= s->y0 - s->height && cy <= s->y1 + s->height;
  return cy >= s->y0 && cy <= s->y1 && cx >= s->x0 - s->width && cx <= s->x1 + s->width;
}

// Articles around central titles; -1 when a node is missing.
int CentralTitles(Ro* region, Ro* a, int n, Ro* w) {
  for (int i = 0; i < n; ++i) {
    Ro* s = &a[i];
    if (IsTaken(*s) || s->nodeClass != kClassSurroundedTitleColumnSet) continue;
    SetTaken(*s);
    int centre = -1, enclosing = -1;
    for (int k = 0; k < n; ++k) {
      if (k == i || IsTaken(a[k]) || !Encloses(&a[k], s)) continue;
      enclosing = k;
      if (centre < 0 && CentredOn(&a[k], s)) centre = k;
    }
    if (centre >= 0) {
      int count = 0;
      w[count++] = *s;
      w[count++] = a[centre];
      SetTaken(a[centre]);
      for (int k = 0; k < n; ++k)
        if (!IsTaken(a[k]) && Encloses(&a[centre], &a[k])) {
          w[count++] = a[k];
          SetTaken(a[k]);
        }
      if (ocrAddLeaf(region, w, count, kClassArticleAroundTitle)) return -1;
    } else if (enclosing >= 0) {
      // No set is centred on the title, so its leaves move into the enclosing set, whose box
      // already covers the title. The loop ends because a moved leaf stops being the head of from.
      Ro *from = s->src, *to = a[enclosing].src;
      while (from->childHead) ocrMoveLeaf(to, from->childHead);
      ocrDeleteLeaf(from);
    }
  }
  return 0;
}

// Percent of the region a rule must span, stricter for small regions: a share of 20 asks for 95, a
// share of 40 for 80, and from 50 on 70 will do.
int Limit(int share) { return share < 25 ? 95 : share < 50 ? 80 : 70; }

// A rule across the region, long against it and the two sets, parts them.
bool LongRuleBetween(const Ro* region, const Ro* a, const Ro* j) {
  bool vertical = region->dir == 1;
  int page = vertical ? PageWidth() : PageHeight();
  if (page < 1) return false;
  int limit = Limit((vertical ? region->width : region->height) * 100 / page);
  if (vertical ? OverlapY(a, j) : OverlapX(a, j)) return false;
  for (int k = 0; k < ocrJDoc.lineCount; ++k) {
    const Ro* r = &ocrJDoc.lines[k];
    if (vertical) {
      int wider = std::max(a->width, j->width);
      if (r->code != kCodeHRule || region->width < 1 || wider < 1) continue;
      // The rule must lie between the facing edges. For a region 1000 wide on a page 2000 wide the
      // limit is 70, so the rule needs 700; beside a set 600 wide it needs 900, half as much
      // again.
      if (std::min(a->y1, j->y1) <= r->y0 && r->y1 <= std::max(a->y0, j->y0) && r->width * 100 / region->width >= limit &&
          r->width * 100 / wider > 149 && ocrIsSameXY(a, r, 1, 1, 3) && ocrIsSameXY(j, r, 1, 1, 3))
        return true;
    } else {
      int taller = std::max(a->height, j->height);
      if (r->code != kCodeVRule || region->height < 1 || taller < 1) continue;
      if (std::min(a->x1, j->x1) <= r->x0 && r->x1 <= std::max(a->x0, j->x0) &&
          r->height * 100 / region->height >= limit && r->height * 100 / taller > 149 && ocrIsSameXY(a, r, 0, 1, 3) &&
          ocrIsSameXY(j, r, 0, 1, 3))
        return true;
    }
  }
  return false;
}

// A large object between the two sets parts them.
bool ObjectBetween(const Ro* region, const Ro* a, const Ro* j) {
  // Works along the other axis than LongRuleBetween: for dir 1 the sets must stand apart in x and
  // the object fill 70 percent of the region's height.
  bool stacked = region->dir == 0;
  if (region->dir == 1 ? OverlapX(a, j) : OverlapY(a, j)) return false;
  for (int k = 0; k < ocrJDoc.objectCount; ++k) {
    const Ro* o = &ocrJDoc.objects[k];
    if (!IsObjectCode(o->code)) continue;
    if (stacked) {
      if (region->width >= 1 && std::min(a->y1, j->y1) <= o->y0 && o->y1 <= std::max(a->y0, j->y0) &&
          o->width * 100 / region->width > 69 && ocrIsSameXY(a, o, 1, 1, 3) && ocrIsSameXY(j, o, 1, 1, 3))
        return true;
    } else if (region->height >= 1 && std::min(a->x1, j->x1) <= o->x0 && o->x1 <= std::max(a->x0, j->x0) &&
               o->height * 100 / region->height > 69 && ocrIsSameXY(a, o, 0, 1, 3) && ocrIsSameXY(j, o, 0, 1, 3)) {
      return true;
    }
  }
  return false;
}

bool Accepts(const Ro* region, const Ro* table, int n, const Ro* a, const Ro* j) {
  int c = std::min(a->cwidth, j->cwidth);
  const Ro *upper = j->y0 < a->y0 ? j : a, *left = j->x0 < a->x0 ? j : a;
  const Ro *lower = upper == a ? j : a, *right = left == a ? j : a;
  // Gaps are measured in the smaller character width: widths of 20 and 30 allow 600 on both axes.
  // Overlapping sets give a negative gap and pass.
  if (lower->y0 - upper->y1 > 30 * c || right->x0 - left->x1 > 30 * c) return false;
  int rule = 0;
  if (region->dir == 1) {
    // ocrIsThereSolid leaves the index of the rule it found in rule, and isTitleAndDangumi then
    // examines that rule, so the order of the calls matters.
    if (!OverlapX(a, j) && ocrIsThereSolid(a, j, 0, &rule, 200, 1, 0) && !isTitleAndDangumi(table, n, a, j, rule, 1))
      return false;
  } else if (!OverlapY(a, j) && ocrIsThereSolid(a, j, 1, &rule, 200, 1, 0) &&
             !isTitleAndDangumi(table, n, a, j, rule, region->dir)) {
    return false;
  }
  return !LongRuleBetween(region, a, j) && !ObjectBetween(region, a, j);
}

int Find(const Ro* table, int n, const Ro* node) {
  for (int k = 0; k < n; ++k)
    if (ocrIsSameRO(&table[k], node)) return k;
  return -1;
}

}  // namespace

int isTitleAndDangumi(const Ro* a, int n, const Ro* x, const Ro* y, int ruleIndex, int dir) {
  const Ro *u = y->y0 < x->y0 ? y : x, *l = u == x ? y : x;
  int cls = 0;
  const Ro* uNode = u->src ? u->src : u;
  if (!ocrIsOneLine(uNode, 1) && !ocrIsTitle(uNode, &cls)) return 0;
  if (PageHeight() < 1 || PageWidth() < 1) return 0;
  const Ro* rule = &ocrJDoc.lines[ruleIndex];
  int share = dir == 1 ? rule->height * 100 / PageHeight() : rule->width * 100 / PageWidth();
  if (share > 70) return 0;  // across most of the page it parts articles
  int along = dir != 1 ? 1 : 0, across = dir == 1 ? 0 : 1;
  int ui = Find(a, n, u);
  if (ui < 0 || !ocrIsSameXY(u, rule, along, 80, 3)) return 0;
  // Another set between the title and the rule means the rule does not underline the title. The
  // scan stops at the first set past the rule, which relies on the sort in ocrGetNews.
  for (int k = ui + 1; k < n && (dir == 1 ? a[k].x0 >= rule->x1 : a[k].y1 <= rule->y0); ++k)
    if (ocrIsSameXY(u, &a[k], across, 1, 3)) return 0;
  int li = Find(a, n, l);
  if (li < 0) return 0;
  for (int k = li - 1; k >= 0 && (dir == 1 ? a[k].x1 <= rule->x0 : a[k].y0 >= rule->y1); --k)
    if (ocrIsSameXY(l, &a[k], across, 1, 3)) return 0;
  // One set past the rule is not enough: a later one must line up with l and also meet the rule.
  for (int k = li + 1; k < n; ++k)
    if (ocrIsSameXY(l, &a[k], dir, 70, 3) && ocrIsSameXY(&a[k], rule, along, 1, 3)) return 1;
  return 0;
}

int ocrGetNews(Ro* region) {
  OcrHeldTables held;
  Ro *a = held.Take(), *w = held.Take();
  if (!a || !w) return -1;
  int n = ocrCopyChildren(region, a, IsColumnSet);
  for (int k = 0; k < n; ++k) a[k].src->mark = kMarkPending;
  if (region->dir == 1) ocrQuickSort(a, n, ocrRightX, 4, 1, 0);
  else ocrQuickSort(a, n, ocrTopY, 1, 0, 0);
  if (CentralTitles(region, a, n, w)) return -1;
  for (int i = 0; i < n; ++i) {
    if (IsTaken(a[i])) continue;
    int count = 0;
    w[count++] = a[i];
    SetTaken(a[i]);
    // Two passes, because a set may be tested before its link has joined: if B is near C alone and
    // C comes later in the table, B enters on the second pass. One accepting member is enough.
    for (int pass = 0; pass < 2; ++pass)
      for (int j = i + 1; j < n; ++j) {
        if (IsTaken(a[j])) continue;
        for (int m = 0; m < count; ++m)
          if (Accepts(region, a, n, &w[m], &a[j])) {
            w[count++] = a[j];
            SetTaken(a[j]);
            break;
          }
      }
    if (ocrAddLeaf(region, w, count, kClassArticle)) return -1;
  }
  return 0;
}
