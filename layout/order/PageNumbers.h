// Page numbers: one-line text blocks in the bottom fifth of the page that nothing lies under
// get a small tree of their own under the root, read after the rest of the page.
//
//   ocrGetPageNum    the candidates, lowest first; each one covers the candidates above it
//                    in its x range; an uncovered horizontal one-line candidate is a number
//   makeTextTable    the text elements of the bottom fifth, outside objects and page numbers
#pragma once
#include "ReadingOrderRecords.h"

int ocrGetPageNum();
void makeTextTable(Ro* node, Ro* table, int* n);
