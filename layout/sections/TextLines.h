// Text lines of a text section: its component chain turned into lines.
//
//   get_horizontal_line, get_vertical_line   build the lines of a horizontally or vertically
//                                            written section from its component chain
//   h_slant, v_slant                         add the slant of a line's last step
//   add_hline_to_section, add_vline_to_section   insert a line in y0 order / x1 descending
//   sort_line_v, sort_line_h                 merge the fragments of one row (horizontal
//                                            writing) or one column (vertical) and number them
//   get_len_for_make_line                    the line-making length from the components
//
// Components are taken in reading order along the writing direction (by x0, or by y0). Each
// one tries the existing lines in order and is appended at a line's end, merged into the
// line's last component (which becomes a head block marked 0x10), or starts a line of its
// own. Which line takes it is decided by how much of its band it shares with the line and
// with the nearest rival line below (or to the left), by the step along the line and by the
// line's slant count: the sum over consecutive components of +1 (rising) or -1 (falling).
// After building the section's own chain is empty; its components live in the lines.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void get_horizontal_line(sectionblock* s, int16_t len);
void get_vertical_line(sectionblock* s, int16_t len);
void h_slant(sectionline* line);
void v_slant(sectionline* line);
void add_hline_to_section(sectionblock* s, sectionline* line);
void add_vline_to_section(sectionblock* s, sectionline* line);
void sort_line_v(sectionblock* s);
void sort_line_h(sectionblock* s);
int16_t get_len_for_make_line(const sectionblock* s);

// A new line of one component, not yet in any list: the component's rectangle, sizes,
// number and slant zero.
sectionline* new_sectionline(rectblock* c);
