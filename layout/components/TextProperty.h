// Text property of sections: how regular their lines look, and bulky boxes taken out of text.
//
//   b6_set_text_property   gives every text section of a tree its code in the flags word
//   check_text_proper      the code of one section: 0 none, 1 regular, 2 acceptable,
//                          3 sparse, 4 irregular
//   check_mline_proper     the code of a section of several lines
//   line_height_proper     report bits of one line (below)
//   check_1line_proper     the code of a one-line section
//   rm_bbox_from_bulk_textsec   takes a lone large box out of a text section into a picture
//   rm_bbox_from_textsec   the same box removal line by line in wide horizontal sections,
//                          through pick_ntsec_from_line, is_bbox and append_sec
//   is_accom_dot           whether a mark accompanies a character as its dot
//
// A line is judged by its sized components (larger than a point across the writing
// direction): how many there are, and how far their sizes stray from their mean.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// Report bits of line_height_proper.
enum : int {
  kLineNoSized = 1,
  kLineOneSized = 2,
  kLineTwoSized = 4,
  kLineManySized = 8,
  kLineIrregular = 32,
  kLineFewSized = 64,
  kLineHugeOne = 128,
};

void b6_set_text_property(sectionblock* root);
int check_text_proper(const sectionblock* s, const sectionblock* parent);
int check_mline_proper(const sectionblock* s);
int line_height_proper(const sectionblock* s, const sectionline* line);
int check_1line_proper(const sectionblock* s);
int rm_bbox_from_bulk_textsec(int mode, sectionblock* s, int32_t widthLimit, int32_t heightLimit,
                              sectionblock* target);
int rm_bbox_from_textsec(sectionblock* parent);
sectionblock* pick_ntsec_from_line(sectionline* line, sectionblock* s, sectionblock* parent);
int is_bbox(const rectblock* c, const sectionline* line, const sectionblock* s);
sectionblock* append_sec(rectblock* c, sectionblock* parent);
int is_accom_dot(const rectblock* mark, const rectblock* character, int dir);
