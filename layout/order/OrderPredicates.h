// Geometric tests of the reading order on order nodes.
//
//   ocrIsSameXY, ocrGetGap, ocrIsSameCwidth, ocrIsSameRO, ocrIsJiage_Jisage   two nodes
//   ocrIsSentence, ocrIsSentenceSai, ocrIsDanraku, ocrIsDangumi, ocrIsTitle, ocrIsOneLine
//   getSpaceArea, ocrIsThereSolid, ocrIsThereBLK, ocrIsThereNormalTitle   what lies between
//   ocrGetDir, ocrChangeTableTextXY                                      node updates
//
// An axis other than 0 compares x extents (ocrIsSameXY) but measures the gap in y for nodes
// stacked on each other (ocrGetGap, the space between two nodes); 0 the other way round.
// Ratios are value * 100 / reference with truncation; a reference below 1 answers no. A
// missing node answers no (1000 for a gap, -1 for a space).
#pragma once
#include "ReadingOrderRecords.h"

int ocrIsSameXY(const Ro* a, const Ro* b, int axis, int percent, int mode);
int ocrGetGap(const Ro* a, const Ro* b, int axis);
int ocrIsSameCwidth(int c1, int c2, int percent);
int ocrIsSameRO(const Ro* copy, const Ro* node);
int ocrIsJiage_Jisage(const Ro* a, const Ro* b);
int ocrIsSentence(const Ro* n);
int ocrIsSentenceSai(const Sai* s);
int ocrIsDanraku(const Ro* n);
int ocrIsDangumi(const Ro* n);
int ocrIsTitle(const Ro* n, int* nodeClass);
int ocrIsOneLine(const Ro* n, int deep);

// The space between (or around) two nodes, as a node's rectangle.
int getSpaceArea(Ro* out, const Ro* a, const Ro* b, int axis, int spanMode, int gapMode);
int ocrIsThereSolid(const Ro* a, const Ro* b, int axis, int* index, int percent, int spanMode, int gapMode);
int ocrIsThereBLK(const Ro* a, const Ro* b, const Ro* table, int n, int axis, int percent, int spanMode);
int ocrIsThereNormalTitle(const Ro* a, const Ro* b, const Ro* table, int n, int axis, int percent, int spanMode);

void ocrGetDir(Ro* n);
void ocrChangeTableTextXY(Ro* list);
