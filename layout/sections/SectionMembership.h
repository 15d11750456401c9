// What a section holds and how components and sections move between owners, with the two
// outline profiles a section carries beside its rectangle.
//
//   initial_section_on_block, initial_sectionblock, reset_sectionblock,
//   reset_section_all_block, reset_section_block_subfunc     profiles grown component by component
//   reconfigure_section_of_block, its _subfunc, update_segbuffer   profiles rebuilt from the chain
//   reset_secsize_of_block, reconfigure_sec_of_line            rectangles and line re-forming
//   fadd_block_into_section, block_into_section, back_block_into_section,
//   block_from_blk_to_blk, block_from_blk_to_sec, block_from_ntblk_to_sec,
//   block_from_sec_to_sec, update_section, update_ntsection,
//   allblk_from_sec_to_sec, block_of_line_to_sec             component moves
//   sec_to_ntsec, sec_to_ntsec2, put_secline_into_sec, put_sec_into_secline   role changes
//
// A profile block is two 16-bit header words and then one pair of signed 16-bit page
// coordinates per row ({left, right}) or per column ({top, bottom}); entry i belongs to the
// section's row y0 + i or column x0 + i. A row no component covers carries a bridge: the
// common part of its covered neighbours, or the span between them when they do not meet. A
// block that grows is replaced, never given back: the arena frees nothing piecemeal. A merged
// component (flag 0x10) stands for its text children, and the profiles see those instead.
// Every component count follows its chain.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

constexpr uint16_t kCompMerged = 0x10;

// The entries of a profile block, two values an entry.
inline int16_t* profile_entries(void* block) { return reinterpret_cast<int16_t*>(static_cast<uint16_t*>(block) + 2); }

void initial_section_on_block(rectblock* c, sectionblock* s);
void initial_sectionblock(rectblock* c, sectionblock* s);
void reset_sectionblock(rectblock* c, sectionblock* s);
void reset_section_all_block(rectblock* first, sectionblock* s, int init);
void reset_section_block_subfunc(int base, int16_t* entries, const int16_t* sRange, const int16_t* cRange,
                                 const int16_t* value);
int update_segbuffer(int notFirst, int16_t* buffer, int16_t* sRange, const int16_t* cRange, const int16_t* value);
void reconfigure_section_of_block(sectionblock* s);
void reconfigure_section_of_block_subfunc(int16_t* entries, int n);
void reset_secsize_of_block(sectionblock* s);
void reconfigure_sec_of_line(sectionblock* s);

void fadd_block_into_section(rectblock* c, sectionblock* s);
void block_into_section(rectblock* c, sectionblock* s);
void back_block_into_section(rectblock* c, sectionblock* s);
void block_from_blk_to_blk(rectblock* c, rectblock* from, rectblock* to);
void block_from_blk_to_sec(rectblock* c, rectblock* from, sectionblock* s);
void block_from_ntblk_to_sec(rectblock* c, rectblock* from, sectionblock* s);
void block_from_sec_to_sec(rectblock* c, sectionblock* from, sectionblock* to);
void update_section(rectblock* c, rectblock* from, sectionblock* s);
void update_ntsection(rectblock* c, rectblock* from, sectionblock* s);
void allblk_from_sec_to_sec(sectionblock* a, sectionblock* b, sectionblock* parent);
void block_of_line_to_sec(sectionblock* s, sectionblock* t);

void sec_to_ntsec(sectionblock* s, sectionblock* parent);
void sec_to_ntsec2(sectionblock* s);
void put_secline_into_sec(sectionblock* x, sectionblock* t, sectionblock* parent);
void put_sec_into_secline(sectionblock* x, sectionblock* t, sectionblock* parent);
// Drops t's lines and builds them afresh in the direction found, or in `direction` when it
// is 0 or 1.
void rebuild_section_lines(sectionblock* t, int direction);
