// The reading-order front end and driver.
//
//   ocrRorder       flattens the layout tree into input records, measures their direction,
//                   orders them and writes the orders back into the sections
//   oTrectCheck     the target rectangle against the image
//   ocrCountBLK, ocrConvertBLK, searchT, searchNT   the input records and their chains
//   ocrKumiA, ocrKumiB                              direction and character size of texts
//   ocrJunjo        the order tree: root, rule and object tables, broken rules merged,
//                   structure analysis, ordering and numbering
//   getSolidNonText the rules and the non-text objects of the page
//
// The page is record 0; every text block and every non-text element is one record, chained
// under its enclosing non-text element (regions add their contents to the enclosing chains).
// A page with fewer than two records has nothing to order (11204).
#pragma once
#include <cstdint>

#include "BlockSelection.h"
#include "ReadingOrderRecords.h"

int32_t ocrRorder(ScanImage* image, const TargetRect* rect, sectionblock* root, int documentType, int flowFlag);
int oTrectCheck(const ScanImage* image, const TargetRect* rect);
int ocrCountBLK(sectionblock* root);
// count: the array's size on entry, the records made on return.
int ocrConvertBLK(sectionblock* root, Sai* array, int* count, const TargetRect* rect);
int32_t ocrKumiA(const ScanImage* image, Sai* array, int n, int documentType);
int32_t ocrKumiB(const ScanImage* image, Sai* array, int n);
int32_t ocrJunjo(const ScanImage* image, const TargetRect* rect, Sai* array, int n, int documentType, int flowFlag);
void getSolidNonText(Sai* record, Ro* lines, int* lineCount, Ro* objects, int* objectCount);
// Pieces of one rule broken along its length become one: the first takes the union.
void ocrMergeBrokenRules(int n);
