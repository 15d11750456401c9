// Passes over the layout tree after the reading order.
//
//   rearrange_ignored_text   texts left outside the reading order: dropped, kept to fill their
//                            table cell, or moved into a group's non-text list
//   clean_pnoise_dummynode   dissolves noise groups into their parents
//   reorder_tree             re-links every list in reading order and renumbers it
#pragma once
#include "LayoutRecords.h"

int rearrange_ignored_text(sectionblock* section);
void clean_pnoise_dummynode(sectionblock* section);
void reorder_tree(sectionblock* section);
