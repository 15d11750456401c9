// Sorting order nodes, and numbering the input records in reading order.
//
//   ocrQuickSort            sorts a table of node copies by a key, then re-sorts bands of
//                           nearly equal value by a second key, and links it in its new order
//   ocrTopY ... ocrLocalOrder the keys (ocrBigMenseki and ocrLocalOrder: no sort of the
//                           analysis uses them)
//   ocrSetLOrder            positions among siblings, through the copies' sources
//   ocrSetSaiOrder, ocrModifyCaptionOrder, getCaption, ocrSetOrderNoise   the numbering
//
// The sort is stable: equal keys keep their table order, so every tie of the reading order
// is decided the same way everywhere. A band is measured from its first entry, with a
// tolerance of 24, 36 or 48 pixels below 300, below 400 and from 400 dpi on (0 when exact).
#pragma once
#include "ReadingOrderRecords.h"

// A key orders a before b when it answers a negative value.
using OcrKey = int (*)(const Ro* a, const Ro* b);
int ocrTopY(const Ro* a, const Ro* b);
int ocrBottomY(const Ro* a, const Ro* b);
int ocrLeftX(const Ro* a, const Ro* b);
int ocrRightX(const Ro* a, const Ro* b);
int ocrTopCenterY(const Ro* a, const Ro* b);
int ocrLeftCenterX(const Ro* a, const Ro* b);
int ocrRightCenterX(const Ro* a, const Ro* b);
int ocrWidth(const Ro* a, const Ro* b);
int ocrHeight(const Ro* a, const Ro* b);
int ocrBigCheck(const Ro* a, const Ro* b);
// Ascending area; ascending local order.
int ocrBigMenseki(const Ro* a, const Ro* b);
int ocrLocalOrder(const Ro* a, const Ro* b);

int ocrBandTolerance(int exact);
void ocrQuickSort(Ro* table, int n, OcrKey key, int mode, unsigned dirFlag, int exact);
void ocrSetLOrder(Ro* table, int n, int* counter);
void ocrSetSaiOrder(Ro* node);
void ocrModifyCaptionOrder(Ro* node);
void getCaption(Ro* node, Ro** table, int* count);
void ocrSetOrderNoise();
