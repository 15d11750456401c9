// Which sections are really text, and how text and pictures overlap.
//
//   move_nontext_to_sec     every non-text child of a component becomes a non-text section
//   detect_noise_text       sections of specks become noise (kind 2050), dotted rows stay text
//                           marked dotted, lone specks go to the deleted list
//   good_dotted_line        the full/empty profile test of a dotted rule
//   get_all_text            the text sections of a level, grouping nodes and captions included
//   area_interfere2, overlap_neighbor   black runs or white areas meeting a rectangle
//   split_text_nonrect      multi-line sections running into a picture, cut between lines
//   hline_rearrange, vline_rearrange    fragments of one line joined, lines renumbered
//   detect_overlap2         the overlap marks of sections and lines at the page's close
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void move_nontext_to_sec(rectblock* c, sectionblock* s);
void detect_noise_text(sectionblock* s, int16_t threshold, int mode);
int16_t good_dotted_line(const sectionblock* t);
// The array lives in the permanent arena and is never given back: it goes with the page.
sectionblock** get_all_text(sectionblock* s, int16_t* count);
int area_interfere2(const int16_t* rect, const sectionblock* n);
int overlap_neighbor(const int16_t* rect, const sectionblock* s);
void split_text_nonrect(sectionblock* s);
void hline_rearrange(sectionblock* t);
void vline_rearrange(sectionblock* t);
void detect_overlap2(sectionblock* s);

// A text line's overlap mark: the slant count's slot, free once the lines are built.
inline int16_t& line_overlap_mark(sectionline* l) { return l->slantCount; }
