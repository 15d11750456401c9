/*
 * Gives the children of an order node their reading order, level by level down the tree.
 * ocrPutInOrder copies a child list into a table, picks a sort by the first child's class and
 * relinks the children from the localOrder that the sort wrote through each copy's src. Apart from
 * ocrSortSentence, the sorts gather a row from the first pending entry of the sorted table, sort
 * copies of the row across, and number them with a counter that runs on from row to row. The taken
 * mark keeps an entry out of later rows.
 */
#include "OrderClassSorts.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"
#include "bm.h"

namespace {

bool In(unsigned v, std::initializer_list<unsigned> set) {
  for (unsigned s : set)
    if (v == s) return true;
  return false;
}

Ro* ParentOf(const Ro* c) { return c[0].src ? c[0].src->parent : nullptr; }
unsigned DirOf(const Ro* node) { return node ? node->dir : 0; }
unsigned ClassOf(const Ro* node) { return node ? unsigned(node->nodeClass) : unsigned(kClassUnset); }

void FreeAll(Ro* c, int n) {
  for (int k = 0; k < n; ++k) {
    c[k].mark = kMarkPending;
    c[k].localOrder = c[k].order = kUnset;
  }
}

// The tables one sort works in: rows of copies, and the table entries they came from.
class Rows {
 public:
  bool Take(int tables) {
    for (int k = 0; k < tables; ++k)
      if (ocrSetWork(&mTable[k])) return false;
    return ocrSetWorkAddr(&mFrom) == 0;
  }
  ~Rows() {
    for (Ro* t : mTable)
      if (t) ocrReleaseWork(t);
    if (mFrom) ocrReleaseWorkAddr(mFrom);
  }
  void Start() { mLength = 0; }
  // The row holds pointers into the sorted table, so that table must not be sorted again while the
  // row is in use.
  void Add(Ro* entry) {
    entry->mark = kMarkTaken;
    mFrom[mLength++] = entry;
  }
  // Frees the entry for a later row and closes the gap, so the others keep their order and the
  // next one now stands at k.
  void Remove(int k) {
    mFrom[k]->mark = kMarkPending;
    for (int i = k; i + 1 < mLength; ++i) mFrom[i] = mFrom[i + 1];
    --mLength;
  }
  // Every member of the row passes the test with the candidate.
  template <typename Test>
  bool All(Test test) const {
    for (int k = 0; k < mLength; ++k)
      if (!test(mFrom[k])) return false;
    return true;
  }
  // The row as a table of copies, in row order.
  Ro* Copies(int table = 0) {
    for (int k = 0; k < mLength; ++k) {
      mTable[table][k] = *mFrom[k];
      mTable[table][k].next = mTable[table][k].prev = nullptr;
    }
    return mTable[table];
  }
  Ro* Table(int k) { return mTable[k]; }
  Ro* From(int k) { return mFrom[k]; }
  int Length() const { return mLength; }

 private:
  Ro* mTable[2] = {nullptr, nullptr};
  Ro** mFrom = nullptr;
  int mLength = 0;
};

// Rows of entries that overlap every member across by half, in sorted order.
void RowOfHalfOverlaps(Rows& rows, Ro* c, int n, int i) {
  // Testing against every member stops a tall entry from chaining others together: with y ranges
  // 0..99, 0..49 and 60..99 the first matches both others, but the last misses the second and
  // waits for a later row.
  rows.Start();
  rows.Add(&c[i]);
  for (int j = i + 1; j < n; ++j)
    if (c[j].mark == kMarkPending && rows.All([&](const Ro* m) { return ocrIsSameXY(m, &c[j], 0, 50, 3) == 1; }))
      rows.Add(&c[j]);
}

// The less j overlaps m, the more evidence is asked for. Half is enough alone, and 30 percent if
// the larger character size is at most 1.5 times the smaller. With 10 percent a block must follow
// m, and either a rule at least twice the larger box crosses the area of m and that block, or the
// block overlaps j in x (in y when d is 1).
bool JoinsGroup(const Ro* c, int n, const Ro* m, const Ro* j, unsigned p, unsigned d) {
  int axis = int(p);
  if (ocrIsSameXY(m, j, axis, 50, 3)) return true;
  if (ocrIsSameCwidth(m->cwidth, j->cwidth, 150) && ocrIsSameXY(m, j, axis, 30, 3)) return true;
  int k = getNextGroup(c, n, m);
  if (k < 0 || !ocrIsSameXY(m, j, axis, 10, 3)) return false;
  int index = 0;
  if (ocrIsThereSolid(m, &c[k], int(d), &index, 200, 1, 0)) return true;
  return ocrIsSameXY(&c[k], j, d != 1 ? 1 : 0, 1, 3) == 1;
}

}  // namespace

// The first child decides for all its siblings, so a child of another class goes through the same
// sort. A class with no sort here or a list longer than ocrJTableSize ends in kErrOrderLeaves.
int32_t ocrPutInOrder(Ro* node) {
  int n = 0;
  for (Ro* c = node->childHead; c; c = c->next) ++n;
  if (!n) return 0;
  auto* copies = static_cast<Ro*>(bm_tmpmem_man(size_t(n) * sizeof(Ro)));
  int k = 0;
  for (Ro* c = node->childHead; c; c = c->next, ++k) {
    copies[k] = *c;
    copies[k].src = c;
    copies[k].prev = k ? &copies[k - 1] : nullptr;
    copies[k].next = nullptr;
    if (k) copies[k - 1].next = &copies[k];
  }
  unsigned cls = node->childHead->nodeClass;
  int r = -1;
  if (n > ocrJTableSize) r = -1;
  else if (In(cls, {81, 215, 216, 236, 245, 255, 265, 295, 305})) r = ocrSortDanraku(copies, n);
  else if (In(cls, {211, 212, 231, 232, 241, 242, 251, 252, 262, 272, 282, 292, 302})) r = ocrSortNews(copies, n);
  else if (In(cls, {213, 233, 243, 253, 293, 303, 313})) r = ocrSortDangumi(copies, n);
  else if (In(cls, {214, 234, 244, 254})) r = ocrSortSameDangumiGRP(copies, n);
  else if (In(cls, {217, 237})) r = ocrSortSentence(copies, n);
  int32_t code = r ? kErrOrderLeaves : 0;
  if (!code && n > 1) {
    Ro *head = nullptr, *tail = nullptr;
    for (int i = 0; i < n && !code; ++i) {
      // Positions must be exactly 0 .. n - 1. A duplicate leaves another position empty:
      // localOrder values 0, 0 and 2 find no child for i = 1 and fail.
      Ro* next = nullptr;
      for (k = 0; k < n && !next; ++k)
        if (copies[k].src->localOrder == i) next = copies[k].src;
      if (!next) {
        code = kErrOrderLeaves;
        break;
      }
      next->prev = tail;
      next->next = nullptr;
      if (tail) tail->next = next;
      else head = next;
      tail = next;
    }
    if (!code) {
      node->childHead = head;
      node->childTail = tail;
    }
  }
  bm_free_tmpmem(copies, size_t(n) * sizeof(Ro));
  if (code) return code;
  for (Ro* c = node->childHead; c; c = c->next)
    if (int32_t e = ocrPutInOrder(c)) return e;
  return 0;
}

int ocrSortSentence(Ro* c, int n) {
  Ro* parent = ParentOf(c);
  if (c[0].nodeClass == kClassPageNumberText) {
    if (DirOf(ocrJRoot) == 1) ocrQuickSort(c, n, ocrRightX, 4, 1, 1);
    else ocrQuickSort(c, n, ocrLeftX, 3, 0, 1);
  } else if (DirOf(parent) == 1) {
    ocrQuickSort(c, n, ocrTopY, 1, 1, 1);
  } else {
    ocrQuickSort(c, n, ocrLeftX, 3, 0, 1);
  }
  int counter = 0;
  ocrSetLOrder(c, n, &counter);
  return 0;
}

int ocrSortDanraku(Ro* c, int n) {
  Rows rows;
  if (!rows.Take(1)) return -1;
  FreeAll(c, n);
  Ro* parent = ParentOf(c);
  unsigned cls = c[0].nodeClass;
  bool vertical = cls == kClassTableText ? false : cls == kClassFramedText ? DirOf(ocrJRoot) == 1 : DirOf(parent) == 1;
  if (vertical) ocrQuickSort(c, n, ocrRightX, 4, 1, 1);
  else ocrQuickSort(c, n, ocrTopY, 1, 0, 1);
  // Entries side by side share their extent on axis a, stacked ones on axis b: 0 and 1 for
  // horizontal text, 1 and 0 for vertical.
  int a = cls == kClassTableText ? 0 : int(DirOf(parent));
  int b = cls == kClassTableText ? 1 : DirOf(parent) != 1 ? 1 : 0;
  int counter = 0;
  for (int i = 0; i < n; ++i) {
    if (c[i].mark != kMarkPending) continue;
    rows.Start();
    rows.Add(&c[i]);
    for (int j = i + 1; j < n; ++j)
      if (c[j].mark == kMarkPending && ocrIsSameXY(&c[i], &c[j], a, 10, 3)) rows.Add(&c[j]);
    // Whatever stands under a member, or no longer beside it, leaves the row.
    for (int u = 0; u < rows.Length(); ++u)
      for (int v = u + 1; v < rows.Length();) {
        // v starts after the first member, so c[i] stays and each new row numbers at least one
        // entry. A removed entry stands after i and is pending again, so a later turn picks it up.
        // v does not advance then, because the next entry has moved into its place.
        if (ocrIsSameXY(rows.From(v), rows.From(u), b, 10, 3) || !ocrIsSameXY(rows.From(v), rows.From(u), a, 1, 3))
          rows.Remove(v);
        else ++v;
      }
    Ro* row = rows.Copies();
    if (a) ocrQuickSort(row, rows.Length(), ocrTopY, 1, 1, 1);
    else ocrQuickSort(row, rows.Length(), ocrLeftX, 3, 0, 1);
    ocrSetLOrder(row, rows.Length(), &counter);
  }
  return 0;
}

int ocrSortDangumi(Ro* c, int n) {
  Ro* parent = ParentOf(c);
  // These children keep the localOrder they came with, which must already be 0 .. n - 1 for
  // ocrPutInOrder to relink them.
  if (ClassOf(parent) == kClassTitleAndBody) return 0;
  Rows rows;
  if (!rows.Take(1)) return -1;
  FreeAll(c, n);
  ocrQuickSort(c, n, ocrTopY, 1, DirOf(parent), 1);
  int counter = 0;
  if (ClassOf(parent) == kClassArticleAroundTitle)
    for (int k = 0; k < n; ++k)
      if (c[k].nodeClass == kClassSurroundedTitleColumnSet) {
        c[k].src->localOrder = uint16_t(counter++);
        c[k].mark = kMarkTaken;
      }
  for (int i = 0; i < n; ++i) {
    if (c[i].mark != kMarkPending) continue;
    RowOfHalfOverlaps(rows, c, n, i);
    Ro* row = rows.Copies();
    if (DirOf(parent) == 1) ocrQuickSort(row, rows.Length(), ocrRightX, 4, 1, 0);
    else ocrQuickSort(row, rows.Length(), ocrLeftX, 3, 0, 0);
    ocrSetLOrder(row, rows.Length(), &counter);
  }
  return 0;
}

int ocrSortNews(Ro* c, int n) {
  Rows rows;
  if (!rows.Take(2)) return -1;
  Ro* parent = ParentOf(c);
  for (int k = 0; k < n; ++k) c[k].mark = kMarkPending;
  ocrQuickSort(c, n, ocrTopY, 1, DirOf(parent), 1);
  int counter = 0;
  for (int i = 0; i < n; ++i) {
    if (c[i].mark != kMarkPending) continue;
    RowOfHalfOverlaps(rows, c, n, i);
    int length = rows.Length();
    Ro* row = rows.Copies();
    if (DirOf(parent) == 1) ocrQuickSort(row, length, ocrRightCenterX, 9, 0, 0);
    else ocrQuickSort(row, length, ocrLeftCenterX, 8, 0, 0);
    // Entries stacked in one column keep the column's place in the row, read top down.
    for (int k = 0; k < length; ++k) row[k].localOrder = kMarkPending;
    Ro* stack = rows.Table(1);
    int slots[1024];
    for (int u = 0; u < length; ++u) {
      // In the copies localOrder serves only as a flag here; the children get their real positions
      // from ocrSetLOrder below.
      if (row[u].localOrder != kMarkPending) continue;
      int size = 0;
      row[u].localOrder = kMarkTaken;
      slots[size++] = u;
      for (int v = u + 1; v < length && size < 1024; ++v) {
        if (row[v].localOrder != kMarkPending || !ocrIsSameXY(&row[u], &row[v], 1, 30, 3)) continue;
        int tall = std::max(row[u].height, row[v].height);
        // Tops must differ by more than a tenth of the taller entry, or the two count as side by
        // side. With heights 1000 and 400, tops at 100 and 500 give 40, so they stack.
        if (tall < 1 || std::abs(row[u].y0 - row[v].y0) * 100 / tall <= 10) continue;
        row[v].localOrder = kMarkTaken;
        slots[size++] = v;
      }
      for (int k = 0; k < size; ++k) stack[k] = row[slots[k]];
      ocrQuickSort(stack, size, ocrTopY, 1, DirOf(parent), 0);
      for (int k = 0; k < size; ++k) {
        // The sorted stack returns to the same slots: if slots 0 and 2 held tops 500 and 100, slot
        // 0 now gets the one at 100, and slot 1 is untouched.
        row[slots[k]] = stack[k];
        row[slots[k]].localOrder = kMarkPlaced;
      }
    }
    ocrSetLOrder(row, length, &counter);
  }
  return 0;
}

int ocrSortSameDangumiGRP(Ro* c, int n) {
  Ro* parent = ParentOf(c);
  if (ClassOf(parent) == kClassBodyChain) return 0;
  Rows rows;
  if (!rows.Take(1)) return -1;
  unsigned p = DirOf(parent);
  int counter = 0;
  FreeAll(c, n);
  if (ClassOf(parent) == kClassTitleColumnSet) {
    ocrQuickSort(c, n, ocrTopY, 1, p, 1);
    for (int i = 0; i < n; ++i) {
      if (c[i].mark != kMarkPending) continue;
      rows.Start();
      rows.Add(&c[i]);
      for (int j = i + 1; j < n; ++j)
        if (c[j].mark == kMarkPending && ocrIsSameXY(&c[i], &c[j], 0, 10, 3)) rows.Add(&c[j]);
      Ro* row = rows.Copies();
      if (p == 1) ocrQuickSort(row, rows.Length(), ocrRightX, 4, 1, 0);
      else ocrQuickSort(row, rows.Length(), ocrLeftX, 3, 0, 0);
      ocrSetLOrder(row, rows.Length(), &counter);
    }
    return 0;
  }
  if (p != 0) ocrQuickSort(c, n, ocrRightX, 4, 1, 1);
  else ocrQuickSort(c, n, ocrTopY, 1, 0, 1);
  unsigned d = c[0].dir;
  for (int i = 0; i < n; ++i) {
    if (c[i].mark != kMarkPending) continue;
    rows.Start();
    rows.Add(&c[i]);
    for (int pass = 0; pass < 2; ++pass)
      for (int j = i + 1; j < n; ++j)
        if (c[j].mark == kMarkPending && rows.All([&](const Ro* m) { return JoinsGroup(c, n, m, &c[j], p, d); }))
          rows.Add(&c[j]);
    int length = rows.Length();
    Ro* w = rows.Copies();
    if (p != 0) ocrQuickSort(w, length, ocrTopY, 1, 1, 0);
    else ocrQuickSort(w, length, ocrLeftX, 3, 0, 0);
    int cls = 0, sum = 0;
    // The first entry is left out of the mean it is measured against: sizes 40, 18 and 22 give a
    // mean of 20 and a ratio of 200, so the first stands alone.
    for (int k = 1; k < length; ++k) sum += w[k].cwidth;
    int mean = length > 1 ? sum / (length - 1) : 0;
    bool alone = ocrIsTitle(&w[0], &cls) || (length > 1 && mean >= 1 && w[0].cwidth * 100 / mean >= 200);
    if (!alone) {
      ocrSetLOrder(w, length, &counter);
      continue;
    }
    // Only the first is read now; the rest are ordered again without it.
    ocrSetLOrder(w, 1, &counter);
    for (int k = 0; k < length; ++k)
      if (rows.From(k)->src != w[0].src) rows.From(k)->mark = kMarkPending;
    // Scans again from the start of the table. The entry just numbered stays taken, so each
    // restart has one entry fewer to place and the loop ends.
    i = -1;
  }
  return 0;
}

// Returns the index of the first later entry that lies wholly below node, or left of it in
// vertical text, and overlaps it by 90 percent of the smaller extent; -1 if there is none or node
// is not in the table. The first hit is the nearest only if the table is sorted in that direction.
// The node is found by its box, so a copy will do.
int getNextGroup(const Ro* table, int n, const Ro* node) {
  int at = n;
  for (int k = 0; k < n; ++k)
    if (ocrIsSameRO(&table[k], node)) {
      at = k;
      break;
    }
  bool vertical = node->parent && node->parent->dir != 0;
  for (int k = at + 1; k < n; ++k) {
    const Ro* e = &table[k];
    if (vertical ? node->x0 > e->x1 && ocrIsSameXY(node, e, 0, 90, 3) : node->y1 < e->y0 && ocrIsSameXY(node, e, 1, 90, 3))
      return k;
  }
  return -1;
}
