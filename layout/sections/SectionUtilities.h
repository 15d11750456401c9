// Small shared routines of the section passes.
//
//   line_of, test_text_size, test_neighbor_around, test_neighbor_around2, good_textsec
//                                    the real lines and the text-quality flags
//   dist_pic_sec, dist_blk_picsec, dist_pic_pic                distances of picture sections
//   area_interfere, whitearea_interfere (and their _subfunc)   black or white runs in a rectangle
//   sort_y_sec, sort_x_sec                                      section arrays by y0, by x1 falling
//   put_line_into_section, transfer_ntsec_to_sec                one section a line; non-text to text
//   get_dummy_level, collect_blk_from_sec                       grouping nodes
//   break_block_from_sec, bundle_block_in_sec                   a section's components apart, together
//   all_sec_higher, left_upper_corner, right_upper_corner      where a section or rectangle sits
//   solidline_between, sandwiched_by_tsec, noise_dominate      splits at lines, sandwich, noise
//   left_to_groups                                              a picture the caller's groups keep
//
// Wherever pieces are counted, a merged component (flag 0x10 without 0x40, made by line
// building) counts through its text children.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// Text-quality flags, the second attribute byte of a text section.
enum : uint8_t {
  kQualityBig = 0x01,
  kQualitySmall = 0x02,
  kQualityPoor = 0x04,
  kQualityNearBig = 0x08,
};

int16_t line_of(const sectionblock* s);
void test_text_size(sectionblock* s);
void test_neighbor_around(sectionblock** a, int i, int n);
void test_neighbor_around2(const sectionblock* parent, sectionblock* s);
int good_textsec(sectionblock* s);

int16_t dist_pic_sec(const sectionblock* p, const sectionblock* s, int limit);
int16_t dist_blk_picsec(const sectionblock* p, rectblock* b, int limit);
int16_t dist_pic_pic(const sectionblock* p1, const sectionblock* p2, int limit);

int area_interfere(const int16_t* rect, const sectionblock* s);
int area_interfere_subfunc(const rectblock* c, const int16_t* rect);
int whitearea_interfere(const int16_t* rect, const sectionblock* s);
int whitearea_interfere_subfunc(const white* w, const int16_t* rect);

void sort_y_sec(sectionblock** a, int n);
void sort_x_sec(sectionblock** a, int n);
sectionblock** put_line_into_section(sectionblock* s, int16_t* count);
void transfer_ntsec_to_sec(sectionblock* s, sectionblock* from, sectionblock* to);
sectionblock* get_dummy_level(sectionblock* parent, sectionblock* s);
void collect_blk_from_sec(sectionblock* s);
void break_block_from_sec(sectionblock* s);
void bundle_block_in_sec(sectionblock* s);
int all_sec_higher(const sectionblock* s, const sectionblock* parent);
int left_upper_corner(const int16_t* rect, const sectionblock* s);
int right_upper_corner(const int16_t* rect, const sectionblock* s);
int solidline_between(int lineKind, sectionblock* s, sectionblock* parent);
int sandwiched_by_tsec(const sectionblock* s, const sectionblock* parent);
int noise_dominate(const sectionblock* s, int16_t* count, const sectionblock* picture, int mode);
// Whether the caller-group options among `variants` that `spm_flag` holds leave the section
// alone: 0x100000 one whose first component a caller's picture group made (0x2000), 0x200000
// one whose first component has the top flag bit (0x8000).
int left_to_groups(const sectionblock* s, uint32_t variants);

// True for a component line building merged, which stands for its text children.
inline bool is_merged_piece(const rectblock* c) { return (c->flags & 0x10) && !(c->flags & 0x40) && c->textHead; }

// Calls f(piece, inLine) on every piece of the section: the components of its lines, then of
// its own chain, merged ones through their text children.
template <typename F>
void for_each_section_piece(const sectionblock* s, F f) {
  auto one = [&](rectblock* c, bool inLine) {
    if (is_merged_piece(c))
      for (rectblock* k = c->textHead; k; k = k->next) f(k, inLine);
    else
      f(c, inLine);
  };
  for (const sectionline* l = s->lineHead; l; l = l->next)
    for (rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) one(c, true);
  for (rectblock* c = s->compHead; c; c = c->next) one(c, false);
}
