// Paragraph groups: runs of a region's paragraphs that continue each other, down a column of
// horizontal text or from right to left in vertical text, become group nodes.
//
//   ocrGetSameDangumiGRP   the widest (tallest) free paragraph seeds a group, which grows up
//                          then down (right then left) along the paragraphs sorted by position
//   getGroupUpDown, getGroupRightLeft   one growth; the accumulator carries the group's box
//                          and the running mean of its character sizes
//   isThereOverlap, chkNearAndCwidth, isNear   a second paragraph beside the candidate
//   isThereNonText         an object standing between two paragraphs
//
// A paragraph's mark says whether it is in a group; its local order blocks a paragraph that
// lost to a better continuation beside it.
#pragma once
#include "ReadingOrderRecords.h"

int ocrGetSameDangumiGRP(Ro* region);
void getGroupUpDown(Ro* acc, Ro* table, int n, Ro* group, int* count, int start, int mode);
void getGroupRightLeft(Ro* acc, Ro* table, int n, Ro* group, int* count, int start, int mode);
int isThereOverlap(const Ro* acc, Ro* table, int candidate, int last, int n, int mode, int percent);
int chkNearAndCwidth(const Ro* acc, const Ro* x, const Ro* y, int axis, int nearPercent, int cwPercent);
int isNear(const Ro* a, const Ro* b, int axis, int percent);
int isThereNonText(const Ro* a, const Ro* b, int axis, int percent);
