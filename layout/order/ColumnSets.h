// Column sets: groups that stand side by side as columns (one above the other as tiers, in
// vertical text), and title column sets: a title with its pieces and the body groups that
// hang under it.
//
//   ocrGetDangumi, getDangumi   every remaining group ends in a column set, possibly alone;
//                          a first group of larger characters or a title stays alone, and
//                          groups far apart or parted by a long rule leave the set
//   getNextSdang           the next group beyond one in its column (tier)
//   ocrGetTitleDang        title column sets, pruned of bodies that start columns of their own
//   makeSdangTable, moveSameDangumi   a region's groups; members moving under their set
#pragma once
#include "ReadingOrderRecords.h"

int ocrGetDangumi(Ro* region);
int getDangumi(Ro* region, Ro* table, int n, int dirFlag);
int getNextSdang(const Ro* table, int n, const Ro* node, int dirFlag);
void moveSameDangumi(Ro* setNode, Ro* table, int n);
void makeSdangTable(Ro* region, Ro* table, int* n);
int ocrGetTitleDang(Ro* region);

// A new child of the region that stands for a set: a copy of its first member's box, no record.
Ro* ocrNewSetNode(Ro* region, Ro* first, uint16_t nodeClass);
