// Sorted lists of a table's border positions, built from the sides of its cells.
//
//   rl_search, rl_entry, rl_combine      look-up, entry and merging of positions
//   rl_setcon, rl_reduce, rl_getpoint    intervals held by a cell; merging close borders
//   rl_thickline, rl_isthick             the two edges of a thick line taken as one
//   rl_compact                           the outermost borders cleaned
//   rl_getskew, rl_mintv_fix             slope of the rulings and the gap it needs
//   rl_mkfilter                          weights of the search around a border's position
//   rl_set_bi                            a cell's range between the borders
//   rl_dotline, rl_dsepws                dotted lines and white separators as borders
//
// Every cell side that is not on the table's frame proposes a border one pixel outside it;
// the cells ending just before a border hang on its after-list (through their prev links),
// those starting just after it on its before-list (through their next links). Two borders
// closer than the minimum gap are one ruled line unless a cell lies between them.
#pragma once
#include <cstdint>
#include <vector>

#include "LayoutRecords.h"

// Reasons a border was entered.
enum : uint16_t { kRlCellSide = 1, kRlFrame = 2, kRlFrameAdded = 4, kRlWhiteSep = 8, kRlDotted = 16 };

struct rl_list {
  int32_t count;
  std::vector<rectblock*> after;   // cells ending before the border, chained through prev
  std::vector<rectblock*> before;  // cells starting after it, chained through next
  std::vector<int16_t> pos;        // strictly ascending
  std::vector<uint16_t> flag;      // entry reasons; a line thickness once the lists are done
  int32_t skew;                    // 1/10000
  int32_t unit;                    // the font unit of this direction
  int32_t capacity;
  int32_t minGap;
  uint32_t mode;
  uint16_t filter[20];  // eighths by distance from the expected position
  uint8_t tag;          // 'V' rows (y), 'H' columns (x)
};

// A list of the given tag, unit, minimum gap and capacity, empty.
void rl_init(rl_list* l, uint8_t tag, int unit, int minGap, int capacity, uint32_t mode);

// A table's cell: working cell range and interval mark in fields the tracing no longer needs.
inline int16_t& wc_first_col(rectblock* c) { return c->reducedWidth; }
inline int16_t& wc_first_row(rectblock* c) { return c->reducedHeight; }
inline int16_t& wc_last_row(rectblock* c) { return c->sortMark1; }
inline int16_t& wc_last_col(rectblock* c) { return c->sortMark2; }
inline int16_t& rl_mark(rectblock* c) { return c->sortMark2; }

int rl_search(const rl_list* l, int start, int value, int* index);
// The index of the last border at or before value, or -1; of the first at or after it, or -1.
int rl_last_at_or_before(const rl_list* l, int value);
int rl_first_at_or_after(const rl_list* l, int value);
int rl_entry(rl_list* l, int value, rectblock* after, rectblock* before, uint16_t flag);
void rl_combine(rl_list* l, int a, int b, int position);
void rl_setcon(rl_list* l, int i);
void rl_reduce(rl_list* l, int gap);
int rl_getpoint(const rl_list* l, int i);
void rl_thickline(rl_list* l, const rectblock* table);
int rl_isthick(const rl_list* l, int i, const rectblock* table);
void rl_compact(rl_list* l);
double rl_getskew(const rl_list* l, int cells);
int rl_mintv_fix(rl_list* l, const rectblock* table);
void rl_mkfilter(rl_list* l, const rl_list* other);
void rl_set_bi(const rl_list* l, rectblock* cell, rectblock* clamp);
int rl_dotline(rl_list* l, const rectblock* table);
int rl_dsepws(rl_list* l, const white* w);
