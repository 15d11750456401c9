// Tables cut out of a non-text component from its white areas: the whites are grouped into
// clusters of neighbouring cells and each cluster's black frame becomes a table of its own.
//
//   mextract_tables              the whole pass on one component; the source keeps no whites
//                                and becomes a picture, flagged 0x800 when a table came out
//   cluster_white                merges clusters by a nearness test until nothing merges
//   cond_near_white              the working rectangles touch, grown by a mark each way
//   cond_near_white2             neighbours across a thin ruling, covering each other
//   set_expandable_region        how far a cluster's table may reach before another's
//   update_expandable_region     a made table shrinks the later clusters' regions
//   recover_white_modified_coords, check_straight, minof, maxof, valid_size,
//   fill_white_into_semi_rect    helpers of the white working rectangles
//
// A cluster is an active link of the cluster list (linked through its `prev`); its member
// chain (through `next`) holds the whites merged into it. The head white's working
// rectangle grows to the cluster's union; the first member's holds the expandable region.
#pragma once
#include <cstdint>

#include "ContourTracing.h"
#include "LayoutRecords.h"

// A table made here; the source is flagged kCompDroppedByTables (0x800) when one came out.
enum : uint16_t { kCompWhiteTable = 0x400 };

int mextract_tables(rectblock* c, rectblock* parent, uint8_t** image, outline_entry* collector);
int cluster_white(rectblock* c, whitefortable** list, int (*near)(const white*, const white*));
int cond_near_white(const white* a, const white* b);
int cond_near_white2(const white* a, const white* b);
void set_expandable_region(whitefortable* cluster, whitefortable* list, const rectblock* c);
void update_expandable_region(const rectblock* t, whitefortable* list);

void recover_white_modified_coords(rectblock* c);
int check_straight(const int16_t* values, int n, int tolerance);
int16_t minof(const int16_t* values, int n);
int16_t maxof(const int16_t* values, int n);
int valid_size(const white* w);
int32_t fill_white_into_semi_rect(const rectblock* c);
