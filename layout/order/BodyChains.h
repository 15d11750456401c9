// Body chains: the body text a title introduces, followed from group to group (rightward
// column by column for horizontal text, downward tier by tier for vertical text) until a
// rule, the page edge or a break in the paragraph flow ends it. The title set and its chain
// are then read as one unit, title first.
//
//   ocrGetHonbunDang   title sets (widened over a halftone beside them), the first body
//                      group under (left of) each, the chain through a probe beyond each link
//   makeChkSdangEnd    a thin strip ten characters below (left of) a group: a rule between
//                      ends the chain for groups that reach past it
#pragma once
#include "ReadingOrderRecords.h"

int ocrGetHonbunDang(Ro* region);
int makeChkSdangEnd(Ro* strip, const Ro* group, int vertical);
