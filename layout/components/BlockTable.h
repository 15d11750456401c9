// The block table of a parent: where sorted insertion into its child lists starts.
//
//   make_blk_table                           makes and fills the table from the sorted lists
//   add_blk_to_table, add_ntblk_to_table     enter a child that comes first in its bucket
//   remove_blk_from_table, remove_ntblk_from_table   hand a bucket on when its head leaves
//   first_from_blktable, firstnt_from_blktable       where an insertion starts walking back
//   get_firstblk_from_table                  the first text child near a child's rows
//
// Bucket k of a parent covers its rows y0 + 50k to y0 + 50k + 49 and holds the first child of
// that list whose y0 falls in it: text children by y0 then x0, non-text children by y0. An
// insertion starts at the first bucket head that comes after the new child instead of at the
// list's head.
#pragma once
#include "LayoutRecords.h"

void make_blk_table(rectblock* p);
void add_blk_to_table(rectblock* c, rectblock* p);
void add_ntblk_to_table(rectblock* c, rectblock* p);
void remove_blk_from_table(rectblock* c, rectblock* p);
void remove_ntblk_from_table(rectblock* c, rectblock* p);
rectblock* first_from_blktable(rectblock* c, rectblock* p);
rectblock* firstnt_from_blktable(rectblock* c, rectblock* p);
rectblock* get_firstblk_from_table(rectblock* p, rectblock* c);
