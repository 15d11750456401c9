// Placeholders of the component and section stages.
#include "PendingStages.h"

#include "bm.h"

void bgroup_init(void*, int16_t, int16_t, int16_t, int16_t) {}
void apply_bin_groups(rectblock*) {}
void assign_bgroups(sectionblock*) {}
void ftable_break_txcel(sectionblock*) {}
void finalize_xframe_objects(sectionblock*) {}
int check_tree(sectionblock*) { return 1; }

int if_table(rectblock*) { return 0; }
void if_broken_table(rectblock*) {}
int table_edge_thin(rectblock*) { return 0; }
int test_frame_for_table(rectblock*) { return 0; }
int most_cell_filled(rectblock*) { return 1; }
void b5_rearrange_whites(rectblock*) {}
void table_group(rectblock*, uint8_t**) {}
void arrange_broken_table(rectblock*, rectblock*, rectblock*) {}
void collect_thick_hline(rectblock*, rectblock*, uint8_t**) {}
void collect_thick_vline(rectblock*, rectblock*, uint8_t**) {}
void hpic_square(rectblock*, rectblock*) {}
int b6_check_f2t_ok(rectblock*) { return 0; }
void mextract_tables(rectblock*, rectblock*) {}

void clean_dummy_node(sectionblock*, int) {}
void check_nt_of_pic(sectionblock*) {}
