/*
 * Ties a title set to the text it introduces and nests the two under one new node. For each title
 * set, ocrGetHonbunDang picks a starting group, follows the chain through sorted copies of the
 * region's groups, then moves title and chain in the tree. Marks on the groups are shared by the
 * title sets, so a group chained to one title is gone for the next, and the sort of the title sets
 * decides who chooses first.
 */
#include "BodyChains.h"

#include <algorithm>

#include "ColumnSets.h"
#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"

namespace {


bool TitleSetOfRegionDir(const Ro* c, const Ro* region) {
  return c->nodeClass == kClassTitleColumnSet && c->dir == region->dir;
}

// A halftone that a title set's text runs around belongs to its head.
void Widen(Ro* t, const Ro* o) {
  // Changes the copy and leaves the tree node's box alone, so the widened head steers the search
  // for body groups without entering the final box. Vertical text gains at the top, other text at
  // the left.
  int rule = 0;
  if (t->dir == 1) {
    if (t->x1 >= o->x0 && t->y0 > o->y1 && o->width <= 3 * t->width && o->height <= 3 * t->width &&
        t->y0 - o->y1 <= 3 * t->cwidth && ocrIsSameXY(t, o, 1, 70, 1) && !ocrIsThereSolid(t, o, 1, &rule, 1, 2, 0))
      set_rect(t, t->x0, o->y0, t->x1, t->y1);
    else if (t->x1 < o->x0 && t->y0 > o->y0 && o->height > o->width && o->x0 - t->x1 <= t->cwidth &&
             ocrIsSameXY(t, o, 0, 70, 1))
      set_rect(t, t->x0, o->y0, t->x1, t->y1);
  } else {
    if (t->y0 >= o->y1 && o->x1 < t->x0 && o->width <= 3 * t->height && o->height <= 3 * t->height &&
        t->x0 - o->x1 <= 3 * t->cwidth && ocrIsSameXY(t, o, 0, 70, 1) && !ocrIsThereSolid(t, o, 0, &rule, 1, 2, 0))
      set_rect(t, o->x0, t->y0, t->x1, t->y1);
    else if (t->y0 < o->y1 && t->x0 > o->x0 && o->width > o->height && o->y1 - t->y0 <= t->cwidth &&
             ocrIsSameXY(t, o, 1, 70, 1))
      set_rect(t, o->x0, t->y0, t->x1, t->y1);
  }
}

// The group the title's body starts with, or -1.
int FirstBody(const Ro* t, const Ro* g, int n) {
  bool vertical = t->dir == 1;
  int axis = vertical ? 0 : 1, middle = vertical ? t->y0 + t->height / 2 : t->x0 + t->width / 2;
  int best = -1, rule = 0;
  for (int k = 0; k < n; ++k) {
    const Ro* q = &g[k];
    if (IsTaken(*q)) continue;
    // The table is sorted by this same edge, so the first group at or past the middle ends the
    // search; for a vertical title at y 100 and 400 high that is y 300.
    if ((vertical ? q->y0 : q->x0) >= middle) break;
    bool placed = vertical ? q->x1 <= t->x0 && q->dir == 1 : q->y0 >= t->y1 && q->dir == 0;
    if (!placed || ocrGetGap(t, q, axis) > 5 * t->cwidth || !ocrIsSameXY(t, q, axis, 1, 3) ||
        ocrIsThereSolid(t, q, axis, &rule, 1, 2, 1))
      continue;
    // A nearer group replaces the choice when the two lie behind one another as seen from the
    // title; of groups side by side the earlier one stays.
    if (best < 0 || (ocrIsSameXY(&g[best], q, axis == 0 ? 0 : 1, 1, 3) && ocrGetGap(t, q, axis) < ocrGetGap(t, &g[best], axis)))
      best = k;
  }
  return best;
}

// The box beyond a chain's last group where its next group must start; false when none is left.
bool Probe(Ro* probe, const Ro* prev, bool vertical) {
  const TargetRect* r = ocrJDoc.rect;
  int c = std::max<int>(1, prev->cwidth);
  if (vertical) {
    int bottom = r->y0 + r->height - 1;
    if (prev->y1 > bottom - 4) return false;
    // A bottom edge at 1000 and a cwidth of 20 give a probe from 1001 to 1100, cut back to 1049 if
    // bottom is 1050. The test above leaves room for that.
    int y1 = prev->y1 + 5 * c;
    if (y1 >= bottom) y1 = bottom - 1;
    set_rect(probe, prev->x0, prev->y1 + 1, prev->x1, y1);
  } else {
    int right = r->x0 + r->width - 1;
    if (prev->x1 > right - 4) return false;
    int x1 = prev->x1 + 5 * c;
    if (x1 >= right) x1 = right - 1;
    set_rect(probe, prev->x1 + 1, prev->y0, x1, prev->y1);
  }
  return probe->width >= 1 && probe->height >= 1;
}

// A rule closing the column (tier) of the chain's last group that g reaches past.
bool ClosedOff(const Ro* prev, const Ro* g, bool vertical) {
  Ro strip;
  ocrRoInit(&strip);
  if (makeChkSdangEnd(&strip, prev, vertical ? 1 : 0)) return false;
  int index = 0;
  if (!ocrIsThereSolid(prev, &strip, vertical ? 0 : 1, &index, 1, 2, 0)) return false;
  const Ro* rule = &ocrJDoc.lines[index];
  if (rule->nodeClass == kClassSeparatorRule) return false;
  // The rule shuts out just the groups that reach past it: for horizontal text and a rule at y
  // 800, a group ending at 790 may follow and one ending at 900 may not.
  return vertical ? rule->x1 > g->x0 : rule->y0 < g->y1;
}

// The chain from the first body group; answers its length.
int Chain(const Ro* t, Ro* g, int n, int first, Ro** chain) {
  bool vertical = t->dir == 1;
  int axis = vertical ? 0 : 1, length = 0, rule = 0;
  chain[length++] = &g[first];
  g[first].src->mark = kMarkTaken;
  g[first].src->localOrder = 0;
  Ro* prev = &g[first];
  // One sweep in table order, with the probe rebuilt from the latest link. A group that fails a
  // test is skipped without ending the chain; running out of room at the edge does end it.
  for (int k = 0; k < n; ++k) {
    Ro* q = &g[k];
    if (IsTaken(*q)) continue;
    Ro probe;
    ocrRoInit(&probe);
    if (!Probe(&probe, prev, vertical)) break;
    if (!ocrIsSameXY(&probe, q, axis, 1, 3) || q->dir != g[first].dir ||
        !ocrIsJiage_Jisage(prev->src->childTail, q->src->childHead))
      continue;
    if (vertical ? q->x1 > t->x1 && ocrIsSameXY(t, q, 0, 1, 3) : q->y0 < t->y0 && ocrIsSameXY(t, q, 1, 1, 3)) continue;
    if (ocrIsThereSolid(t, q, axis, &rule, 1, 2, 1) || ClosedOff(prev, q, vertical)) continue;
    q->src->mark = kMarkTaken;
    q->src->localOrder = uint16_t(length);
    chain[length++] = q;
    prev = q;
  }
  return length;
}

}  // namespace

int makeChkSdangEnd(Ro* strip, const Ro* group, int vertical) {
  const TargetRect* r = ocrJDoc.rect;
  int c = std::max<int>(1, group->cwidth);
  int x0, x1, y0, y1;
  if (vertical == 1) {
    if (group->x0 < r->x0 + 4) return -1;
    y0 = group->y0, y1 = group->y1;
    // With x0 at 500 and a cwidth of 20 the strip covers 300 to 301. Near the edge it is pulled
    // inside the rectangle, and the margin tested above keeps it clear of the group.
    x0 = group->x0 - 10 * c, x1 = x0 + 1;
    if (x0 <= r->x0) x0 = r->x0 + 1, x1 = r->x0 + 2;
  } else {
    int bottom = r->y0 + r->height;
    if (group->y1 > bottom - 5) return -1;
    x0 = group->x0, x1 = group->x1;
    y1 = group->y1 + 10 * c, y0 = y1 - 1;
    if (y1 >= bottom - 1) y0 = bottom - 3, y1 = bottom - 2;
  }
  if (x1 - x0 + 1 < 2 || y1 - y0 + 1 < 2) return -1;
  set_rect(strip, x0, y0, x1, y1);
  strip->sai = nullptr;
  strip->src = nullptr;
  return 0;
}

int ocrGetHonbunDang(Ro* region) {
  if (!ocrJDoc.rect) return 0;
  OcrHeldTables held;
  Ro* s = held.Take();
  if (!s) return -1;
  int ns = ocrCopyChildren(region, s, TitleSetOfRegionDir);
  if (!ns) return 0;
  for (Ro* o = region->subHead; o; o = o->next)
    if (o->code == kCodeHalftone)
      for (int k = 0; k < ns; ++k) Widen(&s[k], o);
  ocrQuickSort(s, ns, ocrTopY, 1, region->dir, 0);
  Ro* g = held.Take();
  if (!g) return -1;
  int ng = 0;
  makeSdangTable(region, g, &ng);
  for (int k = 0; k < ng; ++k) g[k].src->mark = kMarkPending;
  for (int i = 0; i < ns; ++i) {
    Ro** chain = nullptr;
    // Without work space this title stays as it is and the next one is tried.
    if (ocrSetWorkAddr(&chain)) continue;
    int first = FirstBody(&s[i], g, ng);
    int length = first < 0 ? 0 : Chain(&s[i], g, ng, first, chain);
    Ro *body = length ? ocrNewSetNode(region, chain[0], kClassBodyChain) : nullptr, *both = nullptr;
    if (body) {
      body->localOrder = 1;
      for (int k = 0; k < length; ++k) {
        ocrMoveLeaf(body, chain[k]->src);
        grow_box(body, chain[k]->src);
      }
      ocrGetDir(body);
      both = ocrNewSetNode(region, s[i].src, kClassTitleAndBody);
    }
    ocrReleaseWorkAddr(chain);
    if (!length) continue;
    // both stays null when either node could not be made, so one test covers the two.
    if (!both) return -1;
    Ro* title = s[i].src;
    title->localOrder = 0;
    ocrMoveLeaf(both, title);
    ocrMoveLeaf(both, body);
    set_rect(both, title->x0, title->y0, title->x1, title->y1);
    grow_box(both, body);
    ocrGetDir(both);
  }
  return 0;
}
