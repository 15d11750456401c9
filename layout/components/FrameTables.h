// Tables and frame tables finished as ruled frame tables of the section tree.
//
//   v4_t2f_conversion        a table component and its section become a ruled frame table
//   v4_indexing_xframe       the table's borders and the cells' ranges copied to the sections
//   b6_check_f2t_ok          a frame table with several whites may become a table
//   finalize_xframe_objects  every frame table: one-cell tables, full-resolution borders,
//                            the cells' edge masks, captions placed before
//   check_tree               stray caption marks of the top level cleared
//
// The borders stay on the reduced grid until the finishing, which runs after the axis
// conversion and maps them through the axis tables: the outer ones to the outer pixel of
// their reduced column, the inner ones to its middle.
#pragma once
#include "LayoutRecords.h"

void v4_t2f_conversion(sectionblock* s, rectblock* c);
void v4_indexing_xframe(sectionblock* s);
int b6_check_f2t_ok(rectblock* e);
void finalize_xframe_objects(sectionblock* s);
int check_tree(sectionblock* root);
