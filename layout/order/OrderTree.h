// The memory and the node operations of the order tree.
//
//   ocrGetMemory, ocrFreeMemory        one low-end block per reading order: five work tables,
//                                      three pointer tables, the solid-line and non-text
//                                      tables and the leaf pool
//   ocrMakeLeaf, ocrJoinTree, ocrAddLeaf, ocrAddClassLeaf, ocrDeleteLeaf, ocrMoveLeaf
//   ocrSetWork, ocrReleaseWork, ocrSetWorkAddr, ocrReleaseWorkAddr
//   ocrRoInit, ocrSai2RoCopy, ocrRo2RoCopy, ocrInitTable
//
// With n input records the tables hold m = n + 10 nodes (40 for up to 29 records) and the
// pool L = 8 n + 100 nodes (340 for up to 29). Pool nodes are never given back singly.
#pragma once
#include "ReadingOrderRecords.h"

constexpr int kWorkTables = 5;
constexpr int kPointerTables = 3;

extern Ro* ocrJWork[kWorkTables];
extern Ro** ocrJWorkAddr[kPointerTables];
extern Ro* ocrJLeafPool;
extern int ocrJTotalLeafNo;
extern int ocrJUsedLeafNo;
extern int ocrJTableSize;  // m

// Forgets the memory of an analysis whose arena was dropped.
void ocrResetMemoryState();
int ocrGetMemory();
void ocrFreeMemory();
Ro* ocrMakeLeaf();
int ocrJoinTree(Ro* parent, Ro** node);
// Appends a node at the tail of one of a parent's lists: its children, blocks or list C.
enum class RoList { Children, Blocks, ListC };
void ocrAppendList(Ro* parent, RoList list, Ro* node);
int ocrAddLeaf(Ro* parent, Ro* copies, int n, uint16_t nodeClass);
int ocrAddClassLeaf(Ro* parent, uint16_t nodeClass);
void ocrDeleteLeaf(Ro* node);
void ocrMoveLeaf(Ro* parent, Ro* node);
int ocrSetWork(Ro** table);
void ocrReleaseWork(Ro* table);
int ocrSetWorkAddr(Ro*** table);
void ocrReleaseWorkAddr(Ro** table);

void ocrRoInit(Ro* node);
void ocrSai2RoCopy(const Sai* sai, Ro* node);
void ocrRo2RoCopy(Ro* from, Ro* to);
void ocrInitTable(Ro* table, int n);

// Copies of the children that `keep` accepts, each with its source, linked in child order;
// answers how many (at most a table's size).
int ocrCopyChildren(Ro* parent, Ro* table, bool (*keep)(const Ro* child, const Ro* parent));

// The work tables one step holds, given back when it ends, whichever way it ends.
class OcrHeldTables {
 public:
  OcrHeldTables() = default;
  OcrHeldTables(const OcrHeldTables&) = delete;
  OcrHeldTables& operator=(const OcrHeldTables&) = delete;
  ~OcrHeldTables() {
    for (int k = 0; k < mCount; ++k) ocrReleaseWork(mTables[k]);
  }
  // A free table, or null when all are taken.
  Ro* Take() {
    Ro* t = nullptr;
    if (mCount == kWorkTables || ocrSetWork(&t)) return nullptr;
    mTables[mCount++] = t;
    return t;
  }

 private:
  Ro* mTables[kWorkTables] = {};
  int mCount = 0;
};
