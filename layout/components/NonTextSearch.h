// The non-text children of a parent named, measured and opened up.
//
//   firstlevelnontextsearch   passes over the non-text children until each is done: classified,
//                             measured, named picture, halftone, table, frame or line, its
//                             white areas searched for components that become regions, and
//                             each region, table, frame or picture searched again; then the
//                             parent's closing passes (little groups, line splits)
//   detect_pic_grey           a large shape: picture or halftone by its runs and densities
//   fill_white_into_rect, simple_reversed_box, chk_big_frame   white-area measures
//   convert_pic_to_hpic       grey pictures become halftones
//
// A child is done when its second mark word is 64, so a copy put in a head block's place or a
// child added by a test is met in a later pass. The page-size thresholds of the naming are
// taken once an analysis.
#pragma once
#include <cstdint>

#include "ContourTracing.h"
#include "LayoutRecords.h"

enum : uint16_t { kCompGrouped = 0x80, kCompGreyPicture = 0x10, kCompDroppedByTables = 0x800 };
constexpr int16_t kSearchDone = 64;

void firstlevelnontextsearch(rectblock* parent, uint8_t** image, uint16_t** longRuns, outline_entry* collector);
void detect_pic_grey(rectblock* e, const rectblock* parent, int vth1, int hth1, int vth2, int hth2);
void fill_white_into_rect(const rectblock* e, int* percent);
int simple_reversed_box(const rectblock* e);
int chk_big_frame(const rectblock* e);
void convert_pic_to_hpic(rectblock* c);
