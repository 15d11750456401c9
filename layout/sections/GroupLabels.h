// The caller's group identifiers written into the sections, after section forming.
//
//   assign_bgroups       group frames that hold too little become pictures; then the root,
//                        frames, regions, tables and cells get group labels and the text
//                        inside them text labels
//   chk_cfrm_section, rq_assign, search_bgroup, put_text_fgc, assign_table_bgroup   its steps
//
// A label is three identifier bytes of a group in reverse order in g0..g2 and a type byte in
// g3. Each group's link is read once and cleared: a component that two groups point at is
// labelled by the one found last.
#pragma once
#include "GroupTree.h"
#include "LayoutRecords.h"

void assign_bgroups(sectionblock* root);
void chk_cfrm_section(sectionblock* s);
void rq_assign(sectionblock* s, BGroup* root, BGroup* g);
BGroup* search_bgroup(BGroup* g, const rectblock* c);
void put_text_fgc(sectionblock* s, const BGroup* g, int captions);
void assign_table_bgroup(sectionblock* table, BGroup* root, BGroup* g);
