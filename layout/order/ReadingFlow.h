// The steps that prepare an article region for grouping, and put objects in its flow.
//
//   ocrMakeDanrakuTree      loose blocks become paragraphs; fragments of one line, a group
//   ocrSetTitleAtt          every title: plain, read with a column, or set into the text
//   ocrMoveNonText          tables, frame tables, pictures and halftones join the flow
//
// One-line blocks of one character size that stand within five characters of each other on
// one line, with no rule between them, are pieces of a line the layout split. A title that
// one of its reading neighbours covers and reads with belongs to that column; a title with
// text on all four sides is set into the text unless a rule closes it off from the text before.
#pragma once
#include "ReadingOrderRecords.h"

int ocrMakeDanrakuTree(Ro* region);
int ocrSetTitleAtt(Ro* region);
void ocrMoveNonText(Ro* node);
