// Putting the children of every order node in reading order, by the class of the first child.
//
//   ocrPutInOrder           sorts and relinks the children of a node, then of each child
//   ocrSortSentence         pieces of a line, page numbers: along the line
//   ocrSortDanraku          paragraphs: top to bottom, side by side left to right
//   ocrSortDangumi          column sets: in rows, left to right
//   ocrSortNews             articles and objects: in rows, stacked columns top to bottom
//   ocrSortSameDangumiGRP   groups of a column set, joined while they read on
//   getNextGroup            the block that follows a node in a sorted table
//
// A class sort gets a table of copies of the children (each copy's src is its child) and
// writes every child's position, 0 .. n - 1, into its localOrder.
#pragma once
#include "ReadingOrderRecords.h"

int32_t ocrPutInOrder(Ro* node);
int ocrSortSentence(Ro* c, int n);
int ocrSortDanraku(Ro* c, int n);
int ocrSortDangumi(Ro* c, int n);
int ocrSortNews(Ro* c, int n);
int ocrSortSameDangumiGRP(Ro* c, int n);
int getNextGroup(const Ro* table, int n, const Ro* node);
