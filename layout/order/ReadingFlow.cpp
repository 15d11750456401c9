/*
 * Turns a region's loose blocks into children, classes its titles by the text around them, and
 * hangs objects among the children of the nodes that hold them. ocrMakeDanrakuTree empties the
 * block list; ocrSetTitleAtt looks at the child list alone, so it sees blocks only once they are
 * moved there. Classing a title may re-sort the shared rule table ocrJDoc.lines in place.
 * ocrMoveNonText goes down the tree and takes objects from list C of each child.
 */
#include "ReadingFlow.h"

#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"

namespace {

// The direction a node's shape gives: 2 when its longer side is under two characters.
int Shape(const Ro* n) {
  // With a character size of 20, a box of 39 by 20 gives 2, one of 40 by 20 gives 0 and one of 20
  // by 40 gives 1.
  int longer = n->width > n->height ? n->width : n->height;
  if (longer < 2 * int(n->cwidth)) return 2;
  return n->height > n->width ? 1 : 0;
}

bool Accepts(const Ro* m, const Ro* c) {
  if (!ocrIsOneLine(m, 0) || !ocrIsOneLine(c, 0) || !ocrIsSameCwidth(m->cwidth, c->cwidth, 200)) return false;
  int axis = m->dir;
  // Where the directions differ, shape decides: two clear shapes must agree, one clear shape
  // speaks for both, and two short pieces are refused.
  if (m->dir != c->dir) {
    int sm = Shape(m), sc = Shape(c);
    if (sm == sc) {
      if (sm == 2) return false;
      axis = sm;
    } else if (sm == 2) {
      axis = sc;
    } else if (sc != 2) {
      return false;
    } else {
      axis = sm;
    }
  }
  return ocrGetGap(m, c, axis) <= 5 * int(m->cwidth) && ocrIsSameXY(m, c, axis, 50, 3) == 1 &&
         !ocrIsThereSolid(m, c, axis, nullptr, 1, 1, 0);
}

struct Neighbours {
  Ro *left = nullptr, *right = nullptr, *above = nullptr, *below = nullptr;
};

Neighbours Around(Ro* region, const Ro* t) {
  Neighbours n;
  bool vertical = t->dir == 1;
  for (Ro* c = region->childHead; c; c = c->next) {
    if (c == t || c->code == kCodeTitle) continue;
    bool oneLine = ocrIsOneLine(c, 0);
    // One-line neighbours are passed over to the left and right of a vertical title, and above and
    // below a horizontal one.
    if ((!vertical || !oneLine) && ocrIsSameXY(c, t, 0, 1, 3)) {
      if (c->x1 < t->x0 && (!n.left || c->x1 > n.left->x1)) n.left = c;
      if (c->x0 > t->x1 && (!n.right || c->x0 < n.right->x0)) n.right = c;
    }
    if ((vertical || !oneLine) && ocrIsSameXY(c, t, 1, 1, 3)) {
      if (c->y1 < t->y0 && (!n.above || c->y1 > n.above->y1)) n.above = c;
      if (c->y0 > t->y1 && (!n.below || c->y0 < n.below->y0)) n.below = c;
    }
  }
  return n;
}

// A title with text on all four sides: plain when a rule closes it off from the text before.
uint16_t Surrounded(const Ro* t, const Neighbours& n) {
  Ro* lines = ocrJDoc.lines;
  int count = ocrJDoc.lineCount;
  if (t->dir == 1) {
    // Sorted from the left, so the first rule beyond the title's right edge decides. If it starts
    // no further right than the right neighbour, it stands between the two and the title is plain.
    // The caller has made sure that all four neighbours exist.
    ocrQuickSort(lines, count, ocrLeftX, 3, 1, 1);
    for (int k = 0; k < count; ++k) {
      const Ro* r = &lines[k];
      if (r->dir == 0 || r->nodeClass == kClassSeparatorRule || r->x0 <= t->x1) continue;
      return r->x0 <= n.right->x0 ? kClassTitle : kClassSurroundedTitle;
    }
    return kClassSurroundedTitle;
  }
  // Sorted from the bottom, so the lowest rule above the title decides: a title starting at 500,
  // text above ending at 450 and a rule ending at 470 give a plain title.
  ocrQuickSort(lines, count, ocrBottomY, 2, 0, 1);
  for (int k = 0; k < count; ++k) {
    const Ro* r = &lines[k];
    if (r->dir == 1 || r->nodeClass == kClassSeparatorRule || r->y1 >= t->y0) continue;
    return n.above->y1 <= r->y1 ? kClassTitle : kClassSurroundedTitle;
  }
  return kClassSurroundedTitle;
}

bool EntersFlow(const Ro* d) {
  switch (d->code) {
    case kCodeTempPicture: case kCodeTable: case kCodeHalftone: case kCodePicture:
    case kCodeInnerPicture: case kCodeInnerHalftone: return true;
    case kCodeFrameTable: return d->nodeClass != kClassFrameTableParagraph;
    default: return false;
  }
}

uint16_t FlowClass(unsigned code) {
  switch (code) {
    case kCodeFrameTable: return kClassFrameTableInFlow;
    case kCodeTable: return kClassTableObject;
    case kCodeHalftone: case kCodeInnerHalftone: return kClassHalftoneInFlow;
    default: return kClassPictureInFlow;
  }
}

}  // namespace

int ocrMakeDanrakuTree(Ro* region) {
  if (!region) return -1;
  Ro** set = nullptr;
  if (ocrSetWorkAddr(&set)) return -1;
  int result = 0;
  // Each round moves at least the head out of the block list, which is what brings the loop to its
  // end.
  while (region->blkHead && !result) {
    int size = 0;
    set[size++] = region->blkHead;
    // The set grows while it is searched, so a block can join through a member added before it: if
    // A accepts B and B accepts C, all three gather even when A and C stand too far apart.
    for (Ro* c = region->blkHead->next; c; c = c->next)
      for (int k = 0; k < size; ++k)
        if (Accepts(set[k], c)) {
          set[size++] = c;
          break;
        }
    if (size == 1) {
      Ro* b = set[0];
      if (ocrIsSentence(b)) b->nodeClass = kClassParagraph;
      ocrMoveLeaf(region, b);
      continue;
    }
    Ro* g = nullptr;
    if (ocrJoinTree(region, &g)) {
      result = -1;
      break;
    }
    g->code = kCodeGroup;
    g->nodeClass = kClassLineGroup;
    copy_box(set[0], g);
    for (int k = 0; k < size; ++k) {
      set[k]->nodeClass = kClassLineFragment;
      ocrMoveLeaf(g, set[k]);
      grow_box(g, set[k]);
    }
    ocrGetDir(g);
    g->lines = 1;
  }
  ocrReleaseWorkAddr(set);
  return result;
}

int ocrSetTitleAtt(Ro* region) {
  for (Ro* t = region->childHead; t; t = t->next) {
    if (t->code != kCodeTitle) continue;
    Neighbours n = Around(region, t);
    bool vertical = t->dir == 1;
    int axis = vertical ? 0 : 1;
    Ro* p = vertical ? n.right : n.below;
    Ro* s = vertical ? n.left : n.above;
    // With both neighbours present, both must pass the 90 percent test; with one, that one
    // decides. With neither, covered is false and s is not read.
    bool covered = p ? ocrIsSameXY(t, p, axis, 90, 1) == 1 : s != nullptr;
    if (covered && (s || !p)) covered = ocrIsSameXY(t, s, axis, 90, 1) == 1;
    if (covered && p && p->dir == t->dir) t->nodeClass = kClassTitleWithText;
    else if (covered && s && s->dir == t->dir) t->nodeClass = kClassTitleWithText;
    else if (!n.left || !n.right || !n.above || !n.below) t->nodeClass = kClassTitle;
    else t->nodeClass = Surrounded(t, n);
  }
  return 0;
}

void ocrMoveNonText(Ro* node) {
  for (Ro *c = node->childHead, *next = nullptr; c; c = next) {
    next = c->next;
    ocrMoveNonText(c);
    for (Ro *d = c->subHead, *after = nullptr; d; d = after) {
      // Read before the move, which clears d->next. The children of c were walked before d arrives
      // among them, so d needs a call of its own.
      after = d->next;
      if (!EntersFlow(d)) continue;
      ocrMoveNonText(d);
      ocrMoveLeaf(c, d);
      if (d->nodeClass == kClassUnset) d->nodeClass = FlowClass(d->code);
    }
  }
}
