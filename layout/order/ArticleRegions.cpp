/*
 * Divides the page into article regions and hangs its records below them as a tree.
 * ocrMakeBigNewsTree collects the rules and objects long enough to separate articles, cuts the
 * root's region at them, and gives each region the records whose centre lies in it. The same is
 * then done inside framed objects, level by level, before directions are worked out. Everything
 * works on the shared ocrJDoc and ocrJRoot, and a failure comes back as -1. ocrMoveFrame expects
 * the finished tree, as it compares directions and counts blocks inside regions.
 */
#include "ArticleRegions.h"

#include <algorithm>

#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"

namespace {

// Non-text records that are neither placed nor given content of their own.
bool Skipped(const Sai* s) {
  switch (s->code) {
    case 0: case 12: case 13: case 21: case 23: case 24: case 42: case 43: return true;
    case kCodeGroupingNode: return !s->textHead;
    default: return false;
  }
}

bool HasContent(const Ro* n) { return n->blkHead || n->subHead; }

bool CentreInside(int x0, int y0, int x1, int y1, const Ro* r) {
  int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  return cx >= r->x0 && cx <= r->x1 && cy >= r->y0 && cy <= r->y1;
}

// A cut: g keeps the part before `at`, a copy of g after it takes the rest.
Ro* Split(Ro* g, int at, bool vertical) {
  Ro* r = ocrMakeLeaf();
  if (!r) return nullptr;
  r->code = g->code;
  r->nodeClass = g->nodeClass;
  r->dir = g->dir;
  r->cwidth = g->cwidth;
  r->parent = g->parent;
  // The new part is set first because it needs g's old far edge. A region from 0 to 999 cut at 400
  // becomes 0 to 399 and 400 to 999, so no centre falls between them or into both.
  if (vertical) {
    set_rect(r, at, g->y0, g->x1, g->y1);
    set_rect(g, g->x0, g->y0, at - 1, g->y1);
  } else {
    set_rect(r, g->x0, at, g->x1, g->y1);
    set_rect(g, g->x0, g->y0, g->x1, at - 1);
  }
  r->prev = g;
  r->next = g->next;
  if (g->next) g->next->prev = r;
  else g->parent->childTail = r;
  g->next = r;
  return r;
}

// The paragraph marks of a block from the first two and the last two lines of its section.
void MarkParagraph(Ro* leaf, const sectionblock* s) {
  const sectionline* first = s ? s->lineHead : nullptr;
  const sectionline* last = s ? s->lineTail : nullptr;
  if (!first || !first->next || !last || !last->prev || leaf->dir > 1) return;
  const sectionline* second = first->next;
  const sectionline* before = last->prev;
  bool vertical = leaf->dir == 1;
  int firstSize = vertical ? first->width : first->height, lastSize = vertical ? last->width : last->height;
  // Bit 1 marks an indented first line, bit 2 a last line ending early, both measured against the
  // line's size. At size 20, a first line at 115 above one at 100 gives 75 percent, over 64; a
  // last line ending at 450 below one ending at 500 gives 250, over 199.
  if (firstSize > 16) {
    int start = vertical ? first->y0 : first->x0, next = vertical ? second->y0 : second->x0;
    int ref = start < next ? (vertical ? leaf->y0 : leaf->x0) : next;
    if ((start - ref) * 100 / firstSize > 64) leaf->flags |= 1;
  }
  if (lastSize < 17) return;
  int end = vertical ? last->y1 : last->x1, prev = vertical ? before->y1 : before->x1;
  int ref = end > prev ? (vertical ? leaf->y1 : leaf->x1) : prev;
  if ((ref - end) * 100 / lastSize > 199) leaf->flags |= 2;
}

// The region whose centre test takes n, else the one nearest to it.
Ro* RegionFor(Ro* object, const Ro* n) {
  for (Ro* g = object->childHead; g; g = g->next)
    if (isBelongRO(n, g)) return g;
  Ro* best = nullptr;
  int bestGap = 0;
  for (Ro* g = object->childHead; g; g = g->next) {
    int gap = ocrGetGap(n, g, 1);
    if (!best || gap < bestGap) best = g, bestGap = gap;
  }
  return best;
}

// An object is judged like a rule with its direction set for the moment.
int LongAs(Ro* object, uint16_t dir, int* percent) {
  // isLongSolid measures along dir, so the object borrows one for the call and gets its own back.
  uint16_t saved = object->dir;
  object->dir = dir;
  int r = isLongSolid(object, percent);
  object->dir = saved;
  return r;
}

}  // namespace

// Over 89 percent of the target is long and under 60 is not. Between them the rule must be a tenth
// longer than the text next to it: at 700 of 1000, neighbouring text 600 wide asks for 660 and
// passes, 650 asks for 715 and fails.
int isLongSolid(const Ro* rule, int* percent) {
  *percent = 0;
  const TargetRect* t = ocrJDoc.rect;
  if (!rule || !t || rule->dir > 1) return 0;
  int target = rule->dir == 0 ? t->width : t->height, length = rule->dir == 0 ? rule->width : rule->height;
  if (target < 1) return 0;
  *percent = length * 100 / target;
  if (*percent > 89) return 1;
  if (*percent < 60) return 0;
  return length >= getLongNext(rule) * 11 / 10;
}

// The nearest text on each side is chosen by distance across the rule alone, without asking
// whether it lies alongside. With no text on either side the 10000 is meant to be out of reach for
// a rule that needs the comparison.
int getLongNext(const Ro* rule) {
  const Sai *before = nullptr, *after = nullptr;
  bool horizontal = rule->dir == 0;
  // Every text record after the page record takes part, the first one too.
  for (const Sai* s = ocrJDoc.records ? ocrJDoc.records[0].next : nullptr; s; s = s->next) {
    if (!ocrIsSentenceSai(s)) continue;
    if (horizontal) {
      if (s->y1 < rule->y0 && (!before || s->y1 > before->y1)) before = s;
      if (s->y0 > rule->y1 && (!after || s->y0 < after->y0)) after = s;
    } else {
      if (s->x1 < rule->x0 && (!before || s->x1 > before->x1)) before = s;
      if (s->x0 > rule->x1 && (!after || s->x0 < after->x0)) after = s;
    }
  }
  if (!before && !after) return 10000;
  int a = before ? (horizontal ? before->width : before->height) : 0;
  int b = after ? (horizontal ? after->width : after->height) : 0;
  return std::max(a, b);
}

int setBigNewsXY(Ro* node, int x0, int y0, int x1, int y1) {
  Ro* g = nullptr;
  if (ocrJoinTree(node, &g)) return -1;
  g->code = kCodeGroup;
  g->nodeClass = kClassArticleRegion;
  set_rect(g, x0, y0, x1, y1);
  return 0;
}

// Starts with one region over the whole node and lets each rule cut the regions left by the rules
// before it. A node without content gets no region, unless it is the root, so callers may find
// childHead null after a 0.
int joinBigNewsLeaf(Ro* node, Ro* rules, int n, int flowFlag) {
  if (node != ocrJRoot && !HasContent(node)) return 0;
  if (setBigNewsXY(node, node->x0, node->y0, node->x1, node->y1)) return -1;
  if (flowFlag == 1) {
    node->childHead->nodeClass = kClassFramedRegion;
    return 0;
  }
  for (int k = 0; k < n; ++k) {
    const Ro* r = &rules[k];
    bool vertical = r->dir == 1;
    for (Ro* g = node->childHead; g; g = g->next) {
      // A rule cuts only regions of the node whose record is the parent of the rule's own record,
      // so a rule inside a frame leaves the page around it whole.
      if (!r->sai || !g->parent || r->sai->parent != g->parent->sai) continue;
      if (!ocrIsSameXY(g, r, vertical ? 0 : 1, 50, 1) || !ocrIsSameXY(g, r, vertical ? 1 : 0, 50, 2)) continue;
      bool inside = vertical ? r->x0 > g->x0 + 5 && r->x1 < g->x1 - 5 : r->y0 > g->y0 + 5 && r->y1 < g->y1 - 5;
      if (!inside) continue;
      Ro* added = Split(g, vertical ? r->x0 : r->y0, vertical);
      if (!added) return -1;
      g = added;
    }
  }
  return 0;
}

int isBelongSai(const Sai* sai, const Ro* node) { return CentreInside(sai->x0, sai->y0, sai->x1, sai->y1, node); }

int isBelongRO(const Ro* node, const Ro* region) {
  return CentreInside(node->x0, node->y0, node->x1, node->y1, region);
}

Ro* joinBLKSai(Sai* sai, Ro* node, int kind) {
  Ro* leaf = ocrMakeLeaf();
  if (!leaf) return nullptr;
  ocrSai2RoCopy(sai, leaf);
  if (leaf->cwidth < 1) leaf->cwidth = 10;
  if (kind) {
    ocrAppendList(node, RoList::ListC, leaf);
    return leaf;
  }
  ocrAppendList(node, RoList::Blocks, leaf);
  // The direction has to be final before MarkParagraph, which reads it to choose between widths
  // and heights.
  if (node->code == kCodeTable) leaf->dir = 0;
  leaf->flags = 0;
  MarkParagraph(leaf, sai->section);
  return leaf;
}

int joinAllBLK(Sai* sai, Ro* node) {
  for (Sai* t = sai->textHead; t; t = t->sibling)
    if (t->code != kCodeSmallText && !joinBLKSai(t, node, 0)) return -1;
  for (Sai* c = sai->nonTextHead; c; c = c->sibling) {
    if (Skipped(c)) continue;
    Ro* leaf = joinBLKSai(c, node, 1);
    if (!leaf || joinAllBLK(c, leaf)) return -1;
  }
  return 0;
}

// The node is unlinked before it is appended elsewhere, which rewrites its links; a caller walking
// the old list must fetch next beforehand.
void joinBLKRO(Ro* node, Ro* target, int kind) {
  ocrDeleteLeaf(node);
  ocrAppendList(target, kind ? RoList::ListC : RoList::Blocks, node);
}

void moveBLK(Ro* object, int mode) {
  Ro* first = object->childHead;
  if (!first) return;
  bool table = object->code == kCodeTable;
  for (Ro *b = object->blkHead, *next = nullptr; b; b = next) {
    next = b->next;
    if (mode == 1) {
      b->nodeClass = table ? kClassTableText : kClassFramedText;
      joinBLKRO(b, first, 0);
    } else {
      joinBLKRO(b, RegionFor(object, b), 0);
    }
  }
  for (Ro *m = object->subHead, *next = nullptr; m; m = next) {
    next = m->next;
    joinBLKRO(m, mode == 1 ? first : RegionFor(object, m), 1);
  }
}

// Each object with content becomes either a page of its own, cut by the rules, or a single framed
// region. Tables, and every object when flowFlag is 1, take the second way, as do objects with
// sparse text or mostly one-line blocks.
int makeNonTextBigNews(Ro* node, Ro* rules, int n, int flowFlag) {
  for (Ro* g = node->childHead; g; g = g->next)
    for (Ro *o = g->subHead, *next = nullptr; o; o = next) {
      next = o->next;
      if (!HasContent(o)) continue;
      bool table = o->code == kCodeTable;
      bool subPage = false;
      if (flowFlag != 1 && !table) {
        if (!o->blkHead) {
          subPage = true;
        } else {
          int limit = o->code == kCodeFrameTable ? 40 : 25;
          int64_t text = 0, free = int64_t(o->width) * o->height / 10;
          for (const Ro* b = o->blkHead; b; b = b->next) text += int64_t(b->width) * b->height / 10;
          for (const Ro* m = o->subHead; m; m = m->next) free -= int64_t(m->width) * m->height / 10;
          // Nested objects are taken off the free area first. An object of 1000 by 800 holding one
          // of 300 by 400 leaves 68000 tenths; text of 20000 is 29 percent, sparse under the limit
          // 40 but not under 25.
          bool sparse = free > 0 && text * 100 / free <= limit;
          int blocks = 0, oneLine = 0;
          for (const Ro* b = o->blkHead; b; b = b->next, ++blocks) oneLine += ocrIsOneLine(b, 0);
          subPage = !sparse && oneLine * 100 / blocks <= 79;
        }
      }
      if (subPage) {
        if (joinBigNewsLeaf(o, rules, n, flowFlag)) return -1;
        moveBLK(o, 0);
      } else {
        if (setBigNewsXY(o, o->x0, o->y0, o->x1, o->y1)) return -1;
        o->childHead->nodeClass = table ? kClassTableRegion : kClassFramedRegion;
        moveBLK(o, 1);
        o->nodeClass = table ? kClassTableObject : kClassFramedObject;
      }
      if (makeNonTextBigNews(o, rules, n, flowFlag)) return -1;
    }
  return 0;
}

void getDir(Ro* node) {
  ocrGetDir(node);
  for (Ro* g = node->childHead; g; g = g->next) {
    ocrGetDir(g);
    for (Ro* m = g->subHead; m; m = m->next)
      if (IsObjectCode(m->code)) getDir(m);
  }
}

void changeTableTextXY(Ro* list) {
  for (Ro* m = list; m; m = m->next) {
    if (m->code == kCodeTable) ocrChangeTableTextXY(m->blkHead);
    else changeTableTextXY(m->subHead);
  }
}

// Counts blocks inside regions at every depth, so a block still hanging directly on an object is
// missed until moveBLK has run.
int countText(const Ro* node) {
  int n = 0;
  for (const Ro* c = node->childHead; c; c = c->next) {
    for (const Ro* b = c->blkHead; b; b = b->next) ++n;
    for (const Ro* m = c->subHead; m; m = m->next) n += countText(m);
  }
  return n;
}

int ocrMakeBigNewsTree(int flowFlag) {
  Ro* root = ocrJRoot;
  if (!root || !ocrJDoc.records) return -1;
  Ro* rules = nullptr;
  if (ocrSetWork(&rules)) return -1;
  int n = 0, percent = 0;
  auto enter = [&](Ro* from, uint16_t code, uint16_t dir) {
    Ro* r = &rules[n++];
    ocrRo2RoCopy(from, r);
    r->code = code;
    r->dir = dir;
    // enter stores the percent of the latest test, so that test has to come right before it.
    r->mark = uint16_t(percent);
  };
  for (int k = 0; k < ocrJDoc.lineCount; ++k) {
    Ro* line = &ocrJDoc.lines[k];
    bool vertical = line->code == kCodeVRule;
    if ((vertical || line->code == kCodeHRule || line->code == 33) && isLongSolid(line, &percent))
      enter(line, vertical ? kCodeVRule : kCodeHRule, vertical ? 1 : 0);
  }
  const TargetRect* t = ocrJDoc.rect;
  for (int k = 0; k < ocrJDoc.objectCount; ++k) {
    Ro* o = &ocrJDoc.objects[k];
    if (!IsObjectCode(o->code)) continue;
    int w = o->width, h = o->height;
    if (w < h && w > 0) {
      // Below a ratio of 15 only the share of the page counts; from 15 on the object is judged
      // like a rule. 100 by 1400 gives 14 and the first way, 100 by 1500 the second.
      if (h / w < 15) {
        percent = t->height > 0 ? h * 100 / t->height : 0;
        if (percent > 89) enter(o, o->code, 1);
      } else if (LongAs(o, 1, &percent)) {
        enter(o, o->code, 1);
      }
    } else if (w >= h && h > 0) {
      if (w / h >= 15) {
        if (LongAs(o, 0, &percent)) enter(o, o->code, 0);
      } else {
        percent = t->width > 0 ? w * 100 / t->width : 0;
        if (percent > 89) enter(o, o->code, 0);
      }
    }
  }
  for (int k = 0; k < n; ++k) {
    rules[k].prev = k ? &rules[k - 1] : nullptr;
    rules[k].next = k + 1 < n ? &rules[k + 1] : nullptr;
  }
  ocrQuickSort(rules, n, ocrBigCheck, 5, 0, 1);
  int result = joinBigNewsLeaf(root, rules, n, flowFlag);
  Sai* page = &ocrJDoc.records[0];
  for (Sai* s = page->textHead; s && !result; s = s->sibling) {
    if (s->code == kCodeSmallText) continue;
    // The root's regions do not overlap, so a record enters one at most; one whose centre lies in
    // none is left out.
    for (Ro* g = root->childHead; g && !result; g = g->next)
      if (isBelongSai(s, g) && !joinBLKSai(s, g, 0)) result = -1;
  }
  for (Sai* s = page->nonTextHead; s && !result; s = s->sibling) {
    if (Skipped(s)) continue;
    for (Ro* g = root->childHead; g && !result; g = g->next) {
      if (!isBelongSai(s, g)) continue;
      Ro* leaf = joinBLKSai(s, g, 1);
      if (!leaf || joinAllBLK(s, leaf)) result = -1;
    }
  }
  // This must come before makeNonTextBigNews, which moves the blocks out of the tables' own lists,
  // where changeTableTextXY looks for them.
  if (!result)
    for (Ro* g = root->childHead; g; g = g->next) changeTableTextXY(g->subHead);
  if (!result) result = makeNonTextBigNews(root, rules, n, flowFlag);
  ocrReleaseWork(rules);
  if (!result) getDir(root);
  return result;
}

void ocrMoveFrame(Ro* node, int flowFlag) {
  for (Ro* c = node->childHead; c; c = c->next)
    for (Ro *d = c->subHead, *next = nullptr; d; d = next) {
      next = d->next;
      if (d->code == kCodeFrameTable) {
        bool same = d->dir == c->dir, vertical = c->dir == 1;
        bool moves = flowFlag == 1;
        // Without flowFlag 1 a frame table needs the region's direction, and then either fewer
        // than 6 lines or a single text block and no greater length than the region.
        if (!moves && same) {
          bool notLarger = vertical ? d->height <= c->height : d->width <= c->width;
          moves = d->lines < 6 || (notLarger && countText(d) == 1);
        }
        for (const Ro* b = c->blkHead; !moves && same && b; b = b->next) {
          // The gap is divided by this width, so blocks without one are passed over. At width 12 a
          // gap of 58 gives 4 and lets the table move, while 60 gives 5 and does not.
          if (b->cwidth < 1) continue;
          if (d->dir == 1)
            moves = d->height <= b->height && ocrIsSameXY(d, b, 0, 80, 1) && ocrGetGap(d, b, 0) / b->cwidth < 5;
          else
            moves = d->width <= b->width && ocrIsSameXY(d, b, 1, 80, 1) && ocrGetGap(d, b, 1) / b->cwidth < 5;
        }
        if (moves) {
          d->nodeClass = kClassFrameTableParagraph;
          joinBLKRO(d, c, 0);
        }
      }
      ocrMoveFrame(d, flowFlag);
    }
}
