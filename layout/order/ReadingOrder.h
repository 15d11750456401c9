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
//   ocrInitRecX, ocrKumiRecX, o_countR   one record in a caller's buffer, made and measured
//                   as the conversion and the direction pass do; records counted by class
//                   (none of the three has a caller in the analysis)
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

// The record of one section as the conversion makes it (code by its own kind: a text or title
// by the text rule, any other by the non-text rule outside a picture, 0 for a region), links
// and walk number clear; 10201 when the buffer is missing or smaller than a record (and than
// 64 bytes).
int32_t ocrInitRecX(sectionblock* section, void* buffer, long size);
// The record in the buffer measured as the direction pass measures each record; 10801 when
// the buffer is missing or too small, or there is no image.
int32_t ocrKumiRecX(const ScanImage* image, void* buffer, long size, int documentType);
// Records by the classes the order tables take them into: texts (the direction pass measures
// them), rules (the solid-line table), objects (the non-text table), the others (the page,
// grouping nodes, texts of attribute 16). Returns the records counted.
enum { kRecordText, kRecordRule, kRecordObject, kRecordOther, kRecordClasses };
int o_countR(const Sai* array, int n, int counts[kRecordClasses]);
// Pieces of one rule broken along its length become one: the first takes the union.
void ocrMergeBrokenRules(int n);
