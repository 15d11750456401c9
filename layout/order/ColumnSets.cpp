/*
 * Builds sets from a region's groups: column sets from groups that line up, and title sets from a
 * title with its pieces and the body under it. Both paths copy the region's children, mark them
 * taken while a set grows in a work table, thin it out, then hang a new node under the region and
 * move the members there. Marks and roles sit on the node behind src, so they survive sorting and
 * copying between tables. Groups moved into a set stop being children of the region, so
 * ocrGetDangumi and ocrGetTitleDang each work on what the other has left.
 */
#include "ColumnSets.h"

#include <algorithm>

#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"

namespace {

// Roles kept in localOrder while a title set grows. Role and CheckBodies read them back from the
// node, so the values must stay distinct.
constexpr uint16_t kTitleMember = 81, kOtherPiece = 414, kBody = 424;

bool Titled(const Ro& e) {
  int cls = 0;
  return ocrIsTitle(e.src, &cls);
}
int MaxCwidth(const Ro* a, const Ro* b) { return std::max(a->cwidth, b->cwidth); }

bool IsGroup(const Ro* c, const Ro*) { return c->nodeClass == kClassGroup; }
bool VerticalGroup(const Ro* c, const Ro*) { return c->nodeClass == kClassGroup && c->dir == 1; }
bool OtherGroup(const Ro* c, const Ro*) { return c->nodeClass == kClassGroup && c->dir != 1; }

// Large characters, or long along the writing: a group that may be a title.
bool TitleCandidate(const Ro* c, const Ro* region) {
  if (c->nodeClass != kClassGroup) return false;
  // ocrGetTitleDang rules out a region cwidth of 0 before this divides. For a region cwidth of 20
  // a group of 30 passes; a smaller one passes if it is, say, 320 long and 200 thick.
  if (c->cwidth * 100 / region->cwidth >= 150) return true;
  int along = c->dir == 1 ? c->height : c->width, thickness = std::max<int>(1, c->dir == 1 ? c->width : c->height);
  return along * 100 / thickness >= 160;
}

// Keeps the taken members, in order; answers how many.
int KeepTaken(Ro* w, int n) {
  int kept = 0;
  for (int k = 0; k < n; ++k)
    if (IsTaken(w[k])) w[kept++] = w[k];
  return kept;
}

bool Accepts(const Ro* a, int n, const Ro* m, const Ro* j, int dirFlag) {
  int sm = dirFlag ? m->height : m->width, sj = dirFlag ? j->height : j->width;
  int lo = std::min(sm, sj), hi = std::max(sm, sj);
  if (lo < 1 || hi * 100 / lo > 200) return false;
  if (ocrIsSameXY(m, j, dirFlag, 50, 3)) return true;
  if (ocrIsSameCwidth(m->cwidth, j->cwidth, 150) && ocrIsSameXY(m, j, dirFlag, 30, 3)) return true;
  // A weak overlap is enough when a rule parts m from the next column, or when that column
  // overlaps j as well.
  int k = getNextSdang(a, n, m, dirFlag);
  if (k < 0 || !ocrIsSameXY(m, j, dirFlag, 10, 3)) return false;
  int rule = 0;
  return ocrIsThereSolid(m, &a[k], dirFlag, &rule, 200, 1, 0) || ocrIsSameXY(&a[k], j, dirFlag, 1, 3);
}

// A set of two or more, sorted: answers how many members stay.
int Prune(Ro* w, int n, int dirFlag) {
  // Needs two members or more, as the mean divides by n - 1. A first member that is a title or has
  // twice the others' size stands alone: 60 against 28 and 32 gives 200.
  int sum = 0;
  for (int k = 1; k < n; ++k) sum += w[k].cwidth;
  int mean = sum / (n - 1);
  if (Titled(w[0]) || (mean >= 1 && w[0].cwidth * 100 / mean >= 200)) {
    for (int k = 1; k < n; ++k) SetFree(w[k]);
    return 1;
  }
  // Starts over: a member is taken again if some partner lies within ten characters, and the
  // others stay free for the caller to seed anew.
  for (int k = 0; k < n; ++k) SetFree(w[k]);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      if (a != b && ocrGetGap(&w[a], &w[b], dirFlag) < 10 * MaxCwidth(&w[a], &w[b])) {
        SetTaken(w[a]);
        SetTaken(w[b]);
      }
  for (int a = 0; a < n;) {
    if (!IsTaken(w[a])) {
      ++a;
      continue;
    }
    int b = a + 1;
    while (b < n && !IsTaken(w[b])) ++b;
    if (b == n) break;
    int index = 0;
    if (ocrIsThereSolid(&w[a], &w[b], dirFlag, &index, 50, 1, 0)) {
      const Ro* r = &ocrJDoc.lines[index];
      int length = dirFlag ? r->width : r->height;
      int larger = dirFlag ? std::max(w[a].width, w[b].width) : std::max(w[a].height, w[b].height);
      if (length > 2 * larger) {
        for (int k = b; k < n; ++k) SetFree(w[k]);
        break;
      }
    }
    a = b;
  }
  int kept = KeepTaken(w, n);
  if (!kept) {
    SetTaken(w[0]);
    kept = 1;
  }
  return kept;
}

// What a member of a title set makes of a candidate: a title member, a piece of the other
// direction, a body group under it, or nothing (0).
uint16_t Role(const Ro* m, const Ro* g, const Ro* groups, int ng) {
  int most = MaxCwidth(m, g), rule = 0;
  bool mPiece = m->src->localOrder == kOtherPiece;
  // For differing directions the reach is six characters, 180 for widths of 20 and 30. An m that
  // joined as such a piece attracts nothing here.
  if (m->dir != g->dir) {
    if (mPiece || !Titled(*m)) return 0;
    return ocrGetGap(m, g, m->dir) <= 6 * most && ocrIsSameXY(m, g, m->dir, 90, 3) ? kOtherPiece : 0;
  }
  bool vertical = m->dir == 1;
  int line = vertical ? 1 : 0, cross = 1 - line;
  if (!ocrIsSameXY(m, g, cross, 75, 3)) {
    // beside it along the line: only a piece of the same title
    bool piece = Titled(*m) && Titled(*g) && ocrIsSameXY(m, g, line, 95, 1) && ocrIsSameXY(m, g, line, 95, 2) &&
                 ocrGetGap(m, g, line) <= 3 * most && !ocrIsThereSolid(m, g, line, &rule, 1, 1, 0);
    return piece ? kTitleMember : 0;
  }
  if (mPiece || ocrGetGap(m, g, cross) > 3 * most || !ocrIsSameXY(m, g, cross, 30, 4) ||
      ocrIsThereBLK(m, g, groups, ng, cross, 10, 2))
    return 0;
  if (Titled(*g)) return kTitleMember;
  // A body may not start ahead of m, nor in its far half: for horizontal text and m from x 100 to
  // 500, a group starting at x 320 is refused.
  if (vertical ? g->x1 > m->x1 : g->y0 < m->y0) return 0;
  if (vertical ? g->y0 > (m->y0 + m->y1) / 2 : g->x0 > (m->x0 + m->x1) / 2) return 0;
  return kBody;
}

bool InSet(const Ro* w, int n, const Ro* node) {
  for (int k = 0; k < n; ++k)
    if (w[k].src == node) return true;
  return false;
}

// Body groups that start columns of their own leave the title set; answers how many stay.
int CheckBodies(Ro* region, Ro* w, int n) {
  auto body = [&](int k) { return IsTaken(w[k]) && w[k].src->localOrder == kBody; };
  bool freed = false;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      if (body(a) && body(b) && w[a].dir == w[b].dir && ocrIsSameXY(&w[a], &w[b], w[a].dir, 50, 3)) {
        SetFree(w[a]);
        SetFree(w[b]);
        freed = true;
      }
  const Ro* head = &w[0];
  int across = head->dir == 1 ? 0 : 1;
  // Also frees a body that lines up with a child outside the set, when that child is no title and
  // overlaps the head, unless the body itself shares enough with the head.
  for (Ro* c = region->childHead; c; c = c->next) {
    int cls = 0;
    if (InSet(w, n, c) || ocrIsTitle(c, &cls) || !ocrIsSameXY(head, c, across, 1, 3)) continue;
    for (int k = 0; k < n; ++k)
      if (body(k) && w[k].dir == c->dir && ocrIsSameXY(c, &w[k], c->dir, 50, 3) &&
          !ocrIsSameXY(head, &w[k], across, 50, 1)) {
        SetFree(w[k]);
        freed = true;
      }
  }
  if (freed) {
    n = KeepTaken(w, n);
    // Taking bodies out can strand a member that hung on them, so one without a partner within
    // three characters, or six across directions, goes too. The seed at 0 is exempt, so the set
    // keeps its title.
    for (int p = 1; p < n; ++p) {
      bool connected = false;
      for (int q = 0; q < n && !connected; ++q) {
        if (q == p) continue;
        const Ro *a = &w[std::min(p, q)], *b = &w[std::max(p, q)];
        int reach = (a->dir == b->dir ? 3 : 6) * MaxCwidth(a, b);
        connected = ocrGetGap(a, b, a->dir == 1 ? 0 : 1) <= reach;
      }
      if (!connected) w[p].src->mark = kMarkPlaced;  // judged on the set as it stood
    }
    for (int p = 1; p < n; ++p)
      if (w[p].src->mark == kMarkPlaced) SetFree(w[p]);
  }
  return KeepTaken(w, n);
}

}  // namespace

// Starts from a copy of first, whose box the callers then grow; sai and src are cleared so that
// the set does not pass for first itself. Null means no node could be joined to the region.
Ro* ocrNewSetNode(Ro* region, Ro* first, uint16_t nodeClass) {
  Ro* node = nullptr;
  if (ocrJoinTree(region, &node)) return nullptr;
  ocrRo2RoCopy(first, node);
  node->sai = nullptr;
  node->src = nullptr;
  node->code = kCodeGroup;
  node->nodeClass = nodeClass;
  return node;
}

// Callers depend on the order: FirstBody stops at the first group that starts past a title's
// middle, and Chain sweeps the table once.
void makeSdangTable(Ro* region, Ro* table, int* n) {
  *n = ocrCopyChildren(region, table, IsGroup);
  if (region->dir != 1) ocrQuickSort(table, *n, ocrLeftX, 3, 0, 0);
  else ocrQuickSort(table, *n, ocrTopY, 1, 1, 0);
}

void moveSameDangumi(Ro* setNode, Ro* table, int n) {
  for (int k = 0; k < n; ++k) {
    ocrMoveLeaf(setNode, table[k].src);
    grow_box(setNode, table[k].src);
  }
  ocrGetDir(setNode);
}

int getNextSdang(const Ro* a, int n, const Ro* m, int dirFlag) {
  // If m is not in the table, k ends at n and the answer is -1. Otherwise the first match in table
  // order wins, with no distances compared.
  int k = 0;
  while (k < n && !ocrIsSameRO(&a[k], m)) ++k;
  for (++k; k < n; ++k) {
    const Ro* e = &a[k];
    if (dirFlag == 1 ? m->x0 > e->x1 && ocrIsSameXY(m, e, 0, 90, 3) : m->y1 < e->y0 && ocrIsSameXY(m, e, 1, 90, 3))
      return k;
  }
  return -1;
}

int getDangumi(Ro* region, Ro* a, int n, int dirFlag) {
  if (dirFlag == 1) ocrQuickSort(a, n, ocrRightX, 4, 1, 1);
  else ocrQuickSort(a, n, ocrTopY, 1, 0, 1);
  OcrHeldTables held;
  Ro* w = held.Take();
  if (!w) return -1;
  for (int i = 0; i < n;) {
    if (IsTaken(a[i])) {
      ++i;
      continue;
    }
    int count = 0;
    w[count++] = a[i];
    SetTaken(a[i]);
    for (int j = i + 1; j < n; ++j) {
      if (IsTaken(a[j])) continue;
      bool all = true;
      // A candidate must suit all the members gathered so far, whereas one is enough for an
      // article.
      for (int k = 0; k < count && all; ++k) all = Accepts(a, n, &w[k], &a[j], dirFlag);
      if (!all) continue;
      w[count++] = a[j];
      SetTaken(a[j]);
    }
    int kept = count;
    if (count > 1) {
      if (dirFlag == 1) ocrQuickSort(w, count, ocrTopY, 1, 1, 0);
      else ocrQuickSort(w, count, ocrLeftX, 3, 0, 0);
      kept = Prune(w, count, dirFlag);
    }
    Ro* node = ocrNewSetNode(region, &w[0], kClassColumnSet);
    if (!node) return -1;
    moveSameDangumi(node, w, kept);
    // Groups freed by Prune stay in the table, and a freed seed starts again at the same i. Prune
    // keeps one member or more, so each round uses up a group and the loop ends.
    if (kept == count) ++i;  // else a seed set free seeds anew
  }
  return 0;
}

int ocrGetDangumi(Ro* region) {
  OcrHeldTables held;
  Ro *vertical = held.Take(), *other = held.Take();
  if (!vertical || !other) return -1;
  int nv = ocrCopyChildren(region, vertical, VerticalGroup), no = ocrCopyChildren(region, other, OtherGroup);
  for (Ro* t : {vertical, other})
    for (int k = 0, n = t == vertical ? nv : no; k < n; ++k) SetFree(t[k]);
  if (nv && getDangumi(region, vertical, nv, 1)) return -1;
  if (no && getDangumi(region, other, no, 0)) return -1;
  return 0;
}

int ocrGetTitleDang(Ro* region) {
  if (region->cwidth < 1) return 0;
  OcrHeldTables held;
  Ro* c = held.Take();
  if (!c) return -1;
  int nc = ocrCopyChildren(region, c, TitleCandidate);
  if (!nc) return 0;
  bool verticalRegion = region->dir == 1;
  if (verticalRegion) ocrQuickSort(c, nc, ocrRightX, 4, 1, 0);
  else ocrQuickSort(c, nc, ocrTopY, 1, 0, 0);
  Ro *groups = held.Take(), *w = held.Take();
  if (!groups || !w) return -1;
  int ng = 0;
  makeSdangTable(region, groups, &ng);
  for (int k = 0; k < nc; ++k) {
    SetFree(c[k]);
    // Clears old roles, which Role and CheckBodies would otherwise read as if just assigned.
    c[k].src->localOrder = kMarkPending;
  }
  // Titles written in the region's direction choose first; the others get what is left, after a
  // new sort.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      if (verticalRegion) ocrQuickSort(c, nc, ocrTopY, 1, 0, 1);
      else ocrQuickSort(c, nc, ocrRightX, 4, 1, 1);
    }
    for (int i = 0; i < nc; ++i) {
      Ro* t = &c[i];
      if (IsTaken(*t) || (t->dir == region->dir) != (pass == 0)) continue;
      int cls = 0;
      if (!ocrIsTitle(t->src, &cls)) continue;
      uint16_t kind = cls == kClassSurroundedTitle ? kClassSurroundedTitleColumnSet : cls == kClassTitle ? kClassTitleColumnSet : 0;
      if (!kind) continue;
      int count = 0;
      w[count++] = *t;
      SetTaken(*t);
      t->src->localOrder = kTitleMember;
      // Starts at 0, not after i, so candidates sorted ahead of the title can join. w grows during
      // the sweep, so a group can attach through a member just added, and the first member to give
      // a role settles it.
      for (int g = 0; g < nc; ++g) {
        Ro* e = &c[g];
        if (IsTaken(*e)) continue;
        if (kind == kClassSurroundedTitleColumnSet && e->dir == t->dir && !Titled(*e) && !ocrIsOneLine(e->src, 1))
          continue;
        for (int m = 0; m < count; ++m)
          if (uint16_t role = Role(&w[m], e, groups, ng)) {
            e->src->localOrder = role;
            w[count++] = *e;
            SetTaken(*e);
            break;
          }
      }
      // Bodies freed here remain children of the region and are open to later titles.
      if (count > 1) count = CheckBodies(region, w, count);
      Ro* node = ocrNewSetNode(region, &w[0], kind);
      if (!node) return -1;
      moveSameDangumi(node, w, count);
    }
  }
  return 0;
}
