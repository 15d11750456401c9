// Article regions: long rules cut the page into regions, text blocks and objects are hung into
// the regions that hold their centres, and every object with content becomes a box or a
// sub-page cut like the page.
//
//   ocrMakeBigNewsTree      the regions, the placement, the objects' boxes, the directions
//   ocrMoveFrame            frame tables that read as paragraphs of the text around them
//   isLongSolid, getLongNext, setBigNewsXY, joinBigNewsLeaf, isBelongSai, isBelongRO,
//   joinBLKSai, joinAllBLK, joinBLKRO, moveBLK, makeNonTextBigNews, getDir,
//   changeTableTextXY, countText                                  the steps
//
// A rule is long when it spans nine tenths of the target rectangle, or three fifths and a
// tenth more than the larger of the nearest text blocks on either side of it. A rule cuts a
// region when it lies inside it; a cut region keeps the part before the rule and a new region
// after it takes the rest, so one rule cuts each region at most once.
#pragma once
#include "ReadingOrderRecords.h"

int ocrMakeBigNewsTree(int flowFlag);
void ocrMoveFrame(Ro* node, int flowFlag);

int isLongSolid(const Ro* rule, int* percent);
int getLongNext(const Ro* rule);
int setBigNewsXY(Ro* node, int x0, int y0, int x1, int y1);
int joinBigNewsLeaf(Ro* node, Ro* rules, int n, int flowFlag);
int isBelongSai(const Sai* sai, const Ro* node);
int isBelongRO(const Ro* node, const Ro* region);
Ro* joinBLKSai(Sai* sai, Ro* node, int kind);
int joinAllBLK(Sai* sai, Ro* node);
void joinBLKRO(Ro* node, Ro* target, int kind);
void moveBLK(Ro* object, int mode);
int makeNonTextBigNews(Ro* node, Ro* rules, int n, int flowFlag);
void getDir(Ro* node);
void changeTableTextXY(Ro* list);
int countText(const Ro* node);
