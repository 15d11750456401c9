// Placeholders of the component and section stages: what the frame calls of them, until the
// stages themselves are built. Each stage takes its functions out of here as it lands.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"
#include "components/BlockTable.h"
#include "components/ContourTracing.h"
#include "components/ComponentMeasures.h"
#include "components/FirstLevel.h"

// Component stage.
void bgroup_init(void* groupTree, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void apply_bin_groups(rectblock* root);
void assign_bgroups(sectionblock* root);
void ftable_break_txcel(sectionblock* root);
void finalize_xframe_objects(sectionblock* root);
int check_tree(sectionblock* root);

// Component stage: what the non-text search calls of the table, gap and unknown-shape passes.
// The tests answer "not a table" (most_cell_filled "enough", b6_check_f2t_ok keeps the whites).
int if_table(rectblock* c);
void if_broken_table(rectblock* c);
int table_edge_thin(rectblock* c);
int test_frame_for_table(rectblock* c);
int most_cell_filled(rectblock* c);
void b5_rearrange_whites(rectblock* c);
void table_group(rectblock* table, uint8_t** image);
void arrange_broken_table(rectblock* parent, rectblock* holder, rectblock* table);
void collect_thick_hline(rectblock* parent, rectblock* line, uint8_t** image);
void collect_thick_vline(rectblock* parent, rectblock* line, uint8_t** image);
void hpic_square(rectblock* parent, rectblock* c);
int b6_check_f2t_ok(rectblock* c);
void mextract_tables(rectblock* c, rectblock* parent);

// Section stage.
void clean_dummy_node(sectionblock* section, int mode);
void check_nt_of_pic(sectionblock* root);
