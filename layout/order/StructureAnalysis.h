// The structure analysis of the reading order: the flat order tree under the page root
// becomes regions, objects, paragraphs, groups, column sets, titles and articles.
//
//   ocrAnalyzeStructure     regions and placement, frame tables, the walk, objects into the
//                           flow, objects shrunk to their text, page numbers
//   analyzeFromBottom       each region's and object's structure, innermost content last
//   setAdditionalSolid      a separator rule under (or left of) two blocks that end together
//   modifyNonTextNWS, getTextRect   object nodes take the box of the text they hold
//
// Two blocks of one character size that end on one line, close across, with no rule between
// and nothing continuing under them, close a passage: an added rule marks it for the later
// tests that look for rules. The structure is recorded in the node classes; the class sorts
// read it.
#pragma once
#include "ReadingOrderRecords.h"

int ocrAnalyzeStructure(int flowFlag);
int analyzeFromBottom(Ro* node);
int setAdditionalSolid(Ro* region, const Ro* a, const Ro* b, int vertical);
int modifyNonTextNWS(Ro* node);
void getTextRect(const Ro* node, Ro* box);
