/*
 * Allocates one block, slices it into the node tables of an analysis, lends the work tables out,
 * and links, moves and wraps tree nodes. Tree nodes come from the leaf pool, while other steps
 * work on copies whose src leads back to the node copied; ocrAddLeaf follows src to move the real
 * nodes under a new one. ocrJDoc.count must be set before ocrGetMemory, since it sizes the block.
 * Releasing the block ends the life of the tree and the tables together.
 */
#include "OrderTree.h"

#include <algorithm>
#include <cstring>

#include "OrderPredicates.h"
#include "bm.h"

OcrJDoc ocrJDoc;
Ro* ocrJRoot = nullptr;
Ro* ocrJWork[kWorkTables];
Ro** ocrJWorkAddr[kPointerTables];
Ro* ocrJLeafPool = nullptr;
int ocrJTotalLeafNo = 0;
int ocrJUsedLeafNo = 0;
int ocrJTableSize = 0;

namespace {

constexpr int16_t kFree = -32000, kInUse = 32000;
int16_t ocrJWorkMon[kWorkTables];
int16_t ocrJWorkAddrMon[kPointerTables];
bool gHeld = false;
void* gBlock = nullptr;
size_t gBlockBytes = 0;

void AppendChild(Ro* parent, Ro* node) { ocrAppendList(parent, RoList::Children, node); }

}  // namespace

void ocrResetMemoryState() {
  gHeld = false;
  gBlock = nullptr;
  gBlockBytes = 0;
}

int ocrGetMemory() {
  ocrFreeMemory();
  int n = ocrJDoc.count;
  int m = n > 29 ? n + 10 : 40;
  // The two cases meet without a step: 30 records give 8 * 30 + 100 = 340 nodes and tables of 40,
  // the same as the fixed sizes.
  ocrJTotalLeafNo = n > 29 ? 8 * n + 100 : 340;
  ocrJTableSize = m;
  std::fill(ocrJWorkMon, ocrJWorkMon + kWorkTables, kFree);
  std::fill(ocrJWorkAddrMon, ocrJWorkAddrMon + kPointerTables, kFree);
  ocrJUsedLeafNo = 0;
  // Seven tables of m (five work tables, rules, objects), 100 spare nodes behind the rules, and
  // the pool: 50 records give m = 60 and 420 + 100 + 500 = 1020 nodes, plus 180 pointers. The
  // slicing below must add up to the same sum.
  size_t nodes = size_t(7 * m + 100 + ocrJTotalLeafNo), addresses = size_t(3 * m);
  gBlockBytes = nodes * sizeof(Ro) + addresses * sizeof(Ro*);
  gBlock = bm_tmpmem_man(gBlockBytes);
  Ro* p = static_cast<Ro*>(gBlock);
  for (int k = 0; k < kWorkTables; ++k, p += m) ocrJWork[k] = p;
  ocrJDoc.lines = p;
  p += m + 100;
  ocrJDoc.objects = p;
  p += m;
  ocrJLeafPool = p;
  p += ocrJTotalLeafNo;
  Ro** a = reinterpret_cast<Ro**>(p);
  for (int k = 0; k < kPointerTables; ++k, a += m) ocrJWorkAddr[k] = a;
  gHeld = true;
  return 0;
}

void ocrFreeMemory() {
  if (!gHeld) return;
  gHeld = false;
  if (gBlock) bm_free_tmpmem(gBlock, gBlockBytes);
  gBlock = nullptr;
}

Ro* ocrMakeLeaf() {
  if (ocrJUsedLeafNo >= ocrJTotalLeafNo) return nullptr;
  Ro* node = &ocrJLeafPool[ocrJUsedLeafNo++];
  ocrRoInit(node);
  return node;
}

void ocrAppendList(Ro* parent, RoList list, Ro* node) {
  Ro** head = list == RoList::Children ? &parent->childHead : list == RoList::Blocks ? &parent->blkHead : &parent->subHead;
  Ro** tail = list == RoList::Children ? &parent->childTail : list == RoList::Blocks ? &parent->blkTail : &parent->subTail;
  node->parent = parent;
  node->next = nullptr;
  node->prev = *tail;
  if (*tail) (*tail)->next = node;
  else *head = node;
  *tail = node;
}

int ocrJoinTree(Ro* parent, Ro** node) {
  Ro* n = ocrMakeLeaf();
  if (!n) return -1;
  AppendChild(parent, n);
  *node = n;
  return 0;
}

// Makes a node around the sources of n copies, at the tail of the parent's children. The first
// copy only lends its fields; sai and src are then cleared because the node stands for no single
// record, and the box grows over each source moved in.
int ocrAddLeaf(Ro* parent, Ro* copies, int n, uint16_t nodeClass) {
  if (n < 1) return 0;
  Ro* node = nullptr;
  if (ocrJoinTree(parent, &node)) return -1;
  ocrRo2RoCopy(&copies[0], node);
  node->sai = nullptr;
  node->src = nullptr;
  node->code = kCodeGroup;
  node->nodeClass = nodeClass;
  for (int k = 0; k < n; ++k) {
    Ro* source = copies[k].src;
    if (!source) continue;
    ocrDeleteLeaf(source);
    AppendChild(node, source);
    grow_box(node, source);
  }
  ocrGetDir(node);
  return 0;
}

// Wraps the last child of the parent. Each call uses two pool nodes, the wrapper and a copy that
// is never linked, because ocrAddLeaf takes copies and reaches the child through src.
int ocrAddClassLeaf(Ro* parent, uint16_t nodeClass) {
  if (!parent->childTail) return 0;  // nothing to wrap
  Ro* copy = ocrMakeLeaf();
  if (!copy) return -1;
  ocrRo2RoCopy(parent->childTail, copy);
  return ocrAddLeaf(parent, copy, 1, nodeClass);
}

void ocrDeleteLeaf(Ro* node) {
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  if (Ro* p = node->parent) {
    // The node does not record which of the three lists holds it, so each head and tail is
    // compared. This must come before its own links are cleared; parent is left as it was.
    Ro** heads[] = {&p->childHead, &p->blkHead, &p->subHead};
    Ro** tails[] = {&p->childTail, &p->blkTail, &p->subTail};
    for (int k = 0; k < 3; ++k) {
      if (*heads[k] == node) *heads[k] = node->next;
      if (*tails[k] == node) *tails[k] = node->prev;
    }
  }
  node->next = nullptr;
  node->prev = nullptr;
}

void ocrMoveLeaf(Ro* parent, Ro* node) {
  ocrDeleteLeaf(node);
  AppendChild(parent, node);
}

int ocrSetWork(Ro** table) {
  for (int k = 0; k < kWorkTables; ++k) {
    if (ocrJWorkMon[k] != kFree) continue;
    ocrJWorkMon[k] = kInUse;
    // Only the first count entries are reset; the ten or more behind them keep their old contents.
    ocrInitTable(ocrJWork[k], ocrJDoc.count);
    *table = ocrJWork[k];
    return 0;
  }
  return -1;
}

void ocrReleaseWork(Ro* table) {
  for (int k = 0; k < kWorkTables; ++k)
    if (ocrJWork[k] == table) ocrJWorkMon[k] = kFree;
}

int ocrSetWorkAddr(Ro*** table) {
  for (int k = 0; k < kPointerTables; ++k) {
    if (ocrJWorkAddrMon[k] != kFree) continue;
    ocrJWorkAddrMon[k] = kInUse;
    std::fill(ocrJWorkAddr[k], ocrJWorkAddr[k] + ocrJDoc.count, nullptr);
    *table = ocrJWorkAddr[k];
    return 0;
  }
  return -1;
}

void ocrReleaseWorkAddr(Ro** table) {
  for (int k = 0; k < kPointerTables; ++k)
    if (ocrJWorkAddr[k] == table) ocrJWorkAddrMon[k] = kFree;
}

void ocrRoInit(Ro* n) {
  std::memset(n, 0, sizeof *n);
  n->code = kCodeGroup;
  n->nodeClass = kUnset;
  n->x0 = n->y0 = n->x1 = n->y1 = n->width = n->height = int16_t(kUnset);
  n->order = n->localOrder = n->dir = kUnset;
  n->cwidth = 10;
  n->lines = n->flags = n->mark = kUnset;
}

void ocrSai2RoCopy(const Sai* sai, Ro* node) {
  node->sai = const_cast<Sai*>(sai);
  node->src = nullptr;
  node->code = sai->code;
  copy_box(sai, node);
  node->dir = uint16_t(sai->dir);
  node->cwidth = sai->cwidth;
  node->lines = sai->lines;
}

// src becomes the node copied, not that node's own src, so a copy of a copy leads back one step
// only. Marks, orders and links are not carried over.
void ocrRo2RoCopy(Ro* from, Ro* to) {
  to->sai = from->sai;
  to->src = from;
  to->code = from->code;
  to->nodeClass = from->nodeClass;
  copy_box(from, to);
  to->cwidth = from->cwidth;
  to->dir = from->dir;
  to->flags = from->flags;
  to->lines = from->lines;
}

void ocrInitTable(Ro* table, int n) {
  if (!table || n < 1) return;
  for (int k = 0; k < n; ++k) {
    ocrRoInit(&table[k]);
    table[k].prev = k ? &table[k - 1] : nullptr;
    table[k].next = k + 1 < n ? &table[k + 1] : nullptr;
  }
}

int ocrCopyChildren(Ro* parent, Ro* table, bool (*keep)(const Ro* child, const Ro* parent)) {
  int n = 0;
  for (Ro* c = parent->childHead; c && n < ocrJTableSize; c = c->next) {
    if (!keep(c, parent)) continue;
    ocrRoInit(&table[n]);
    ocrRo2RoCopy(c, &table[n]);
    table[n].prev = n ? &table[n - 1] : nullptr;
    if (n) table[n - 1].next = &table[n];
    ++n;
  }
  return n;
}
