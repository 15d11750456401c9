/*
 * Answers geometric and class questions about order nodes, and derives a node's direction, line
 * count and character size from the text under it. The tests for what lies between two nodes build
 * on getSpaceArea, which makes a rectangle of the gap; rules or table entries are then measured
 * against the larger of the two nodes and checked against that rectangle. Most thresholds come in
 * as percentages, so the callers decide how strict a test is.
 */
#include "OrderPredicates.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsTextCode(unsigned code) {
  return code == kCodeText || code == kCodeSmallText || code == kCodeTitle || code == kCodeCaption;
}

bool InSet(unsigned v, std::initializer_list<unsigned> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

bool Strictly(const Ro& s, const Ro* e) { return s.x1 > e->x0 && s.x0 < e->x1 && s.y0 < e->y1 && s.y1 > e->y0; }

// Thin enough for one line: its thickness across the line below 2.3 characters.
bool ThinLine(const Ro* n) {
  // With a character size of 20, a thickness of 45 gives 225 and passes, while 46 gives 230 and
  // does not. A size of 0 never passes.
  int thickness = n->dir == 1 ? n->width : n->height;
  return n->cwidth > 0 && thickness * 100 / n->cwidth < 230;
}

bool OneLineBelow(const Ro* n) {
  for (const Ro* c = n->childHead; c; c = c->next) {
    if (c->nodeClass == kClassLineGroup || c->nodeClass == kClassLineFragment) return true;
    bool candidate = c->nodeClass == kClassParagraph || (c->nodeClass == kClassUnset && IsTextCode(c->code));
    if (candidate && c->lines < 2 && ThinLine(c)) return true;
    if (OneLineBelow(c)) return true;
  }
  return false;
}

struct DirSums {
  int64_t vote = 0, area = 0, weighted = 0, lines = 0;
  // Each text votes with its area, horizontal as plus and vertical as minus, so one large block
  // outweighs many small ones. Areas are in hundreds: a box of 300 by 40 adds 120, and one under
  // 100 adds only its lines.
  void Add(const Ro* c) {
    int64_t a = int64_t(c->width) * c->height / 100;
    if (c->dir == 0) vote += a;
    else if (c->dir == 1) vote -= a;
    area += a;
    weighted += a * c->cwidth;
    lines += c->lines;
  }
};

// Only what hangs under n counts, not n itself; the same holds for the nodes of its sub list.
// Entries of the block list are added whatever their code.
void Walk(const Ro* n, DirSums& s) {
  for (const Ro* c = n->childHead; c; c = c->next) {
    if (IsTextCode(c->code)) s.Add(c);
    Walk(c, s);
  }
  for (const Ro* t = n->blkHead; t; t = t->next) s.Add(t);
  for (const Ro* k = n->subHead; k; k = k->next) Walk(k, s);
}

// The space between two nodes and the size an entry in it is measured against.
bool SpaceBetween(Ro* s, int* ref, const Ro* a, const Ro* b, int axis, int spanMode) {
  if (getSpaceArea(s, a, b, axis, spanMode, 1)) return false;
  *ref = axis ? std::max(a->width, b->width) : std::max(a->height, b->height);
  return *ref >= 1;
}

}  // namespace

// The reference extent is that of a (mode 1), of b (2), the smaller (3) or the larger (4); another
// mode answers no. The overlap is end minus start: ranges 100..199 and 150..249 with extents of
// 100 share 49, so they pass 40 percent but not 50. Ranges that only touch do not overlap.
int ocrIsSameXY(const Ro* a, const Ro* b, int axis, int percent, int mode) {
  if (!a || !b) return 0;
  int as = axis ? a->x0 : a->y0, ae = axis ? a->x1 : a->y1, bs = axis ? b->x0 : b->y0, be = axis ? b->x1 : b->y1;
  if (ae <= bs || be <= as) return 0;
  int sa = axis ? a->width : a->height, sb = axis ? b->width : b->height;
  int ref = mode == 1 ? sa : mode == 2 ? sb : mode == 3 ? std::min(sa, sb) : mode == 4 ? std::max(sa, sb) : 0;
  if (ref < 1) return 0;
  int overlap = std::min(ae, be) - std::max(as, bs);
  return overlap * 100 / ref >= percent;
}

int ocrGetGap(const Ro* a, const Ro* b, int axis) {
  if (!a || !b) return 1000;
  if (axis) return std::abs(std::max(a->y0, b->y0) - std::min(a->y1, b->y1));
  return std::abs(std::max(a->x0, b->x0) - std::min(a->x1, b->x1));
}

// percent is the largest allowed ratio of the bigger to the smaller size: at 150, sizes 20 and 30
// match, 20 and 31 do not.
int ocrIsSameCwidth(int c1, int c2, int percent) {
  int lo = std::min(c1, c2), hi = std::max(c1, c2);
  if (lo < 1) return 0;
  return hi * 100 / lo <= percent;
}

int ocrIsSameRO(const Ro* copy, const Ro* node) {
  if (!copy || !node) return 0;
  return copy->x0 == node->x0 && copy->y0 == node->y0 && copy->x1 == node->x1 && copy->y1 == node->y1;
}

int ocrIsJiage_Jisage(const Ro* a, const Ro* b) {
  if (!a || !b || a == b) return 1;
  // The answer is no only if a has flag 2 and b lacks flag 1. A missing node, or the same node
  // twice, has already answered yes, unlike in the other tests.
  return !(a->flags & 2) || (b->flags & 1);
}

int ocrIsSentence(const Ro* n) { return n && IsTextCode(n->code); }
int ocrIsSentenceSai(const Sai* s) { return s && IsTextCode(s->code); }

int ocrIsDanraku(const Ro* n) {
  return n && InSet(n->nodeClass, {81, 215, 216, 236, 245, 255, 265, 295, 305});
}

int ocrIsDangumi(const Ro* n) { return n && InSet(n->nodeClass, {213, 233, 243, 253, 293, 303, 313}); }

// Children are asked first, so nodeClass receives the class of the deepest title on the first
// branch that has one. It is left unset when the answer is no.
int ocrIsTitle(const Ro* n, int* nodeClass) {
  if (!n) return 0;
  for (const Ro* c = n->childHead; c; c = c->next)
    if (ocrIsTitle(c, nodeClass)) return 1;
  if (n->code != kCodeTitle) return 0;
  *nodeClass = n->nodeClass;
  return 1;
}

int ocrIsOneLine(const Ro* n, int deep) {
  if (!n) return 0;
  if (n->nodeClass == kClassLineGroup || n->nodeClass == kClassLineFragment) return 1;
  if (ocrIsDanraku(n) || (n->nodeClass == kClassUnset && IsTextCode(n->code))) {
    if (n->lines > 1) return 0;
    if (ThinLine(n)) return 1;
  }
  return deep == 1 && OneLineBelow(n);
}

int getSpaceArea(Ro* out, const Ro* a, const Ro* b, int axis, int spanMode, int gapMode) {
  if (!a || !b) return -1;
  // The gap runs across y for stacked nodes (axis set), across x for nodes side by side.
  auto range = [](int as, int ae, int bs, int be, bool between, int& lo, int& hi) {
    if (between) {
      lo = std::min(ae, be);
      hi = std::max(as, bs);
    } else {
      lo = std::min(as, bs);
      hi = std::max(ae, be);
    }
  };
  int gx0, gx1, gy0, gy1;
  if (axis) {
    range(a->y0, a->y1, b->y0, b->y1, gapMode == 1, gy0, gy1);
    if (spanMode == 1) range(a->x0, a->x1, b->x0, b->x1, false, gx0, gx1);
    else gx0 = std::max(a->x0, b->x0), gx1 = std::min(a->x1, b->x1);
  } else {
    range(a->x0, a->x1, b->x0, b->x1, gapMode == 1, gx0, gx1);
    if (spanMode == 1) range(a->y0, a->y1, b->y0, b->y1, false, gy0, gy1);
    else gy0 = std::max(a->y0, b->y0), gy1 = std::min(a->y1, b->y1);
  }
  set_rect(out, gx0, gy0, gx1, gy1);
  return out->width < 1 || out->height < 1 ? -1 : 0;
}

int ocrIsThereSolid(const Ro* a, const Ro* b, int axis, int* index, int percent, int spanMode, int gapMode) {
  Ro s;
  if (getSpaceArea(&s, a, b, axis, spanMode, gapMode)) return 0;
  int ref = axis ? std::max(a->width, b->width) : std::max(a->height, b->height);
  if (ref < 1) return 0;
  for (int k = 0; k < ocrJDoc.lineCount; ++k) {
    const Ro* r = &ocrJDoc.lines[k];
    // Only rules running across the gap count. With widths of 300 and 400 and percent 200, a rule
    // must be at least 800 wide.
    if (int(r->dir) == axis) continue;
    int size = axis ? r->width : r->height;
    if (size * 100 / ref < percent || !Strictly(s, r)) continue;
    if (index) *index = k;
    return 1;
  }
  return 0;
}

int ocrIsThereBLK(const Ro* a, const Ro* b, const Ro* table, int n, int axis, int percent, int spanMode) {
  Ro s;
  int ref = 0;
  if (!table || !SpaceBetween(&s, &ref, a, b, axis, spanMode)) return 0;
  for (int k = 0; k < n; ++k) {
    const Ro* e = &table[k];
    // Along the gap the entry must fit inside, edges included; across it, any real overlap is
    // enough.
    bool inside = axis ? e->width * 100 / ref >= percent && s.x1 > e->x0 && s.x0 < e->x1 && s.y0 <= e->y0 && s.y1 >= e->y1
                       : e->height * 100 / ref >= percent && s.y0 < e->y1 && s.y1 > e->y0 && s.x1 >= e->x1 && s.x0 <= e->x0;
    if (inside) return 1;
  }
  return 0;
}

int ocrIsThereNormalTitle(const Ro* a, const Ro* b, const Ro* table, int n, int axis, int percent, int spanMode) {
  Ro s;
  int ref = 0;
  if (!table || !SpaceBetween(&s, &ref, a, b, axis, spanMode)) return 0;
  for (int k = 0; k < n; ++k) {
    const Ro* e = &table[k];
    int cls = 0;
    // The title found deepest in the entry must have class kClassTitle too, so an entry wrapping a
    // title of another class is passed over.
    if (e->nodeClass != kClassTitle || !ocrIsTitle(e, &cls) || cls != kClassTitle) continue;
    if ((axis ? e->width : e->height) * 100 / ref >= percent && Strictly(s, e)) return 1;
  }
  return 0;
}

void ocrGetDir(Ro* n) {
  DirSums s;
  Walk(n, s);
  n->dir = s.vote < 0 ? 1 : 0;
  n->lines = uint16_t(s.lines);
  n->cwidth = uint16_t(s.area ? s.weighted / s.area : 0);
}

void ocrChangeTableTextXY(Ro* list) {
  for (Ro* n = list; n; n = n->next) {
    if (n->code != kCodeText && n->code != kCodeTextAttr16) continue;
    const rectblock* h = n->sai && n->sai->section ? n->sai->section->headComponent : nullptr;
    // Only a node wholly inside the component's box grows to fill it; one that sticks out on any
    // side keeps its own box.
    if (!h || n->y0 < h->y0 || n->y1 > h->y1 || n->x0 < h->x0 || n->x1 > h->x1) continue;
    n->x0 = h->x0;
    n->x1 = h->x1;
    n->y0 = h->y0;
    n->y1 = h->y1;
    n->width = int16_t(n->x1 - n->x0 + 1);
    n->height = int16_t(n->y1 - n->y0 + 1);
  }
}
