// Whether a title may take in a section beside it, whether anything lies between two
// sections, whether a mark sits on a text line, and the joins that follow: marks and
// sections poured into a section's lines, the chain of joins along the grown lines, and the
// unwrapping of a grouping node.
//
//   over_range                   how far one range reaches beyond another, in percent
//   comb_chk_h, comb_chk_v       size and reach of a candidate along a title's lines
//   touch_sec, exist_sec, area_interfere_text   something in the gap or in the union
//   along_secline_h, along_secline_v, avr_lineheight   a mark on one of a section's lines
//   put_sec_into_secline_sdir, put_secline_into_secline_sdir   joins with a given direction
//   combines_chained, pop_from_dummy
//   title_chaining, title_absorption   the forming's passes that use them
//
// A head component (flag 1) stands for its text children wherever pixels are tested.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

int16_t over_range(int lo, int hi, int refLo, int refHi);
int comb_chk_h(const sectionblock* q, const sectionblock* x, int careful);
int comb_chk_v(const sectionblock* q, const sectionblock* x, int careful);
int touch_sec(int mode, const sectionblock* a, const sectionblock* b, const sectionblock* parent);
int exist_sec(const int16_t* rect, const sectionblock* list, int careful, const sectionblock* a,
              const sectionblock* b);
int area_interfere_text(const int16_t* rect, const sectionblock* s);
int along_secline_h(const sectionblock* x, const sectionblock* t);
int along_secline_v(const sectionblock* x, const sectionblock* t);
int16_t avr_lineheight(const sectionblock* t);
void put_sec_into_secline_sdir(sectionblock* x, sectionblock* t, sectionblock* parent, int direction);
void put_secline_into_secline_sdir(sectionblock* x, sectionblock* t, sectionblock* parent, int direction);
void combines_chained(sectionblock* t, sectionblock* parent);
sectionblock* pop_from_dummy(sectionblock* g, sectionblock* parent);

// Lone marks join the text lines they sit on, and marks glued to other marks become titles.
void title_chaining(sectionblock* s);
// Titles take in the sections along their lines, repeated while one does.
void title_absorption(sectionblock* s);
