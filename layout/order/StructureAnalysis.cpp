/*
 * Turns the flat order tree under ocrJRoot into nested regions, groups and column sets, working on
 * the nodes in place. Page-wide placement comes first; analyzeFromBottom then walks the regions
 * and builds each by its node class; only after that are object boxes shrunk to their text and
 * page numbers sought. Article regions may gain separator rules, which go both into the region and
 * into the shared table ocrJDoc.lines. A failing step returns -1 and ends the analysis, leaving
 * the tree as far as it got.
 */
#include "StructureAnalysis.h"

#include <algorithm>
#include <cstdlib>

#include "ArticleRegions.h"
#include "Articles.h"
#include "BodyChains.h"
#include "ColumnSets.h"
#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"
#include "PageNumbers.h"
#include "ParagraphGroups.h"
#include "ReadingFlow.h"

namespace {

// The most entries the rule table may hold: 140 up to 30 records, then one more per record, so 50
// records give 160.
int LineCapacity() { return ocrJDoc.count < 30 ? 140 : ocrJDoc.count + 110; }

// Two entries that end on one line close by across (one above the other, for vertical text).
bool EndTogether(const Ro* i, const Ro* j, int lo, bool vertical) {
  if (vertical)
    return std::abs(i->x0 - j->x0) <= lo * 3 / 2 &&
           std::abs(std::max(i->y0, j->y0) - std::min(i->y1, j->y1)) <= 2 * lo;
  // The second difference is a gap when positive and an overlap when negative: with lo 20, bottoms
  // may differ by 30 and the sides may be 40 apart or overlap by 40.
  return std::abs(i->y1 - j->y1) <= lo * 3 / 2 && std::abs(std::max(i->x0, j->x0) - std::min(i->x1, j->x1)) <= 2 * lo;
}

// Some later entry continues under j (left of j, for vertical text) and overlaps i or j.
bool Continued(const Ro* t, int n, int i, int j, int lo, bool vertical) {
  for (int k = j + 1; k < n; ++k) {
    const Ro* e = &t[k];
    // The distance is taken from j alone: with lo 20, an entry starting 0 to 40 below j's bottom
    // counts.
    bool next = vertical ? e->x1 <= t[j].x0 && t[j].x0 - e->x1 <= 2 * lo : t[j].y1 <= e->y0 && e->y0 - t[j].y1 <= 2 * lo;
    int axis = vertical ? 0 : 1;
    if (next && (ocrIsSameXY(&t[i], e, axis, 50, 3) || ocrIsSameXY(&t[j], e, axis, 50, 3))) return true;
  }
  return false;
}

int Separators(Ro* region, const Ro* t, int n) {
  bool vertical = region->dir != 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      int lo = std::min(t[i].cwidth, t[j].cwidth), hi = std::max(t[i].cwidth, t[j].cwidth);
      // Sizes must agree to 70 percent: 20 against 28 gives 71 and passes, 20 against 29 gives 68
      // and is skipped. Testing hi first avoids dividing by zero.
      if (hi < 1 || lo * 100 / hi < 70 || !EndTogether(&t[i], &t[j], lo, vertical)) continue;
      int index = 0;
      if (ocrIsThereSolid(&t[i], &t[j], vertical ? 1 : 0, &index, 120, 1, 0)) continue;
      if (Continued(t, n, i, j, lo, vertical)) continue;
      if (setAdditionalSolid(region, &t[i], &t[j], vertical ? 1 : 0)) return -1;
    }
  return 0;
}

// An object's content region: all its blocks in one group, wrapped as a column set and an object.
int ContentRegion(Ro* c) {
  bool framed = c->nodeClass == kClassFramedRegion;
  Ro* t = nullptr;
  if (ocrSetWork(&t)) return -1;
  int n = 0;
  for (Ro* b = c->blkHead; b; b = b->next) {
    if (framed && ocrIsSentence(b)) b->nodeClass = kClassFramedText;
    ocrRo2RoCopy(b, &t[n++]);
  }
  int r = ocrAddLeaf(c, t, n, framed ? kClassFramedGroup : kClassTableGroup);
  ocrReleaseWork(t);
  if (r) return -1;
  if (ocrAddClassLeaf(c, framed ? kClassFramedColumnSet : kClassTableColumnSet)) return -1;
  return ocrAddClassLeaf(c, framed ? kClassFramedObject : kClassTableObject);
}

int ArticleRegion(Ro* c) {
  if (ocrMakeDanrakuTree(c)) return -1;
  Ro* t = nullptr;
  if (ocrSetWork(&t)) return -1;
  int n = 0;
  for (Ro* k = c->childHead; k; k = k->next) ocrRo2RoCopy(k, &t[n++]);
  for (int k = 0; k < n; ++k) {
    t[k].prev = k ? &t[k - 1] : nullptr;
    t[k].next = k + 1 < n ? &t[k + 1] : nullptr;
  }
  // Only the copies are sorted, so the region's own chain keeps its order. Continued looks at
  // later entries alone and so depends on this sort.
  if (c->dir == 1) ocrQuickSort(t, n, ocrRightX, 4, 1, 1);
  else ocrQuickSort(t, n, ocrTopY, 1, 0, 1);
  int r = Separators(c, t, n);
  ocrReleaseWork(t);
  if (r) return -1;
  ocrSetTitleAtt(c);
  if (ocrGetSameDangumiGRP(c) || ocrGetTitleDang(c) || ocrGetHonbunDang(c) || ocrGetDangumi(c) || ocrGetNews(c))
    return -1;
  return 0;
}

}  // namespace

int ocrAnalyzeStructure(int flowFlag) {
  if (!ocrJRoot) return -1;
  if (ocrMakeBigNewsTree(flowFlag)) return -1;
  ocrMoveFrame(ocrJRoot, flowFlag);
  if (analyzeFromBottom(ocrJRoot)) return -1;
  ocrMoveNonText(ocrJRoot);
  if (modifyNonTextNWS(ocrJRoot)) return -1;
  return ocrGetPageNum() ? -1 : 0;
}

int analyzeFromBottom(Ro* node) {
  for (Ro *c = node->childHead, *next = nullptr; c; c = next) {
    next = c->next;
    // Objects among the blocks are analysed before the region that holds them, the members of its
    // sub list after it.
    for (Ro* b = c->blkHead; b; b = b->next)
      if (!ocrIsSentence(b) && analyzeFromBottom(b)) return -1;
    if (c->nodeClass == kClassTableRegion || c->nodeClass == kClassFramedRegion) {
      if (ContentRegion(c)) return -1;
    } else if (c->nodeClass == kClassArticleRegion) {
      if (ArticleRegion(c)) return -1;
    }
    for (Ro* m = c->subHead; m; m = m->next)
      if (analyzeFromBottom(m)) return -1;
  }
  return 0;
}

int setAdditionalSolid(Ro* region, const Ro* a, const Ro* b, int vertical) {
  int x0, y0, x1, y1;
  if (!vertical) {
    // Bottoms at 98 and 100 give y 102 and a rule from 101 to 102, clear of both blocks. A rule
    // that would fall outside the image is left out, which counts as success.
    int y = std::max(a->y1, b->y1) + 2;
    if (!ocrJDoc.image || y >= ocrJDoc.image->height) return 0;
    x0 = std::min(a->x0, b->x0), x1 = std::max(a->x1, b->x1), y0 = y - 1, y1 = y;
  } else {
    int x = std::min(a->x0, b->x0) - 2;
    if (x < 1) return 0;
    x0 = x, x1 = x + 1, y0 = std::min(a->y0, b->y0), y1 = std::max(a->y1, b->y1);
  }
  Ro* rule = ocrMakeLeaf();
  if (!rule) return -1;
  set_rect(rule, x0, y0, x1, y1);
  rule->dir = uint16_t(vertical ? 1 : 0);
  rule->code = vertical ? kCodeVRule : kCodeHRule;
  rule->nodeClass = kClassSeparatorRule;
  ocrAppendList(region, RoList::ListC, rule);
  if (ocrJDoc.lineCount >= LineCapacity()) return -1;
  Ro* entry = &ocrJDoc.lines[ocrJDoc.lineCount];
  ocrRoInit(entry);
  ocrRo2RoCopy(rule, entry);
  // An added rule has no source node, so IsTaken, SetTaken and SetFree, which follow src, must not
  // be used on this entry.
  entry->src = nullptr;
  entry->prev = ocrJDoc.lineCount ? &ocrJDoc.lines[ocrJDoc.lineCount - 1] : nullptr;
  if (entry->prev) entry->prev->next = entry;
  ++ocrJDoc.lineCount;
  return 0;
}

void getTextRect(const Ro* node, Ro* box) {
  for (const Ro* c = node->childHead; c; c = c->next) {
    // Text under a nested object is left out; it shapes only that object's own box.
    if (IsObjectCode(c->code)) continue;
    getTextRect(c, box);
    if (!ocrIsSentence(c)) continue;
    box->x0 = std::min(box->x0, c->x0);
    box->y0 = std::min(box->y0, c->y0);
    box->x1 = std::max(box->x1, c->x1);
    box->y1 = std::max(box->y1, c->y1);
  }
}

int modifyNonTextNWS(Ro* node) {
  Ro* box = ocrMakeLeaf();
  if (!box) return -1;
  for (Ro* c = node->childHead; c; c = c->next) {
    if (IsObjectCode(c->code)) {
      // The box starts inverted, so without any text x1 stays 0, below x0, and the object keeps
      // its rectangle.
      box->x0 = box->y0 = 30000;
      box->x1 = box->y1 = 0;
      getTextRect(c, box);
      if (box->x1 >= box->x0) {
        set_rect(c, box->x0, box->y0, box->x1, box->y1);
        if (c->childHead) set_rect(c->childHead, box->x0, box->y0, box->x1, box->y1);
      }
    }
    if (modifyNonTextNWS(c)) return -1;
  }
  return 0;
}
