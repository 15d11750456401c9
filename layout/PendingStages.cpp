// Placeholders of the component and section stages. The component stage gives a root over the
// reduced page with nothing under it and the section stage a root section over that; the
// block table is not kept, so a search in it falls back to the list's tail, from which the
// insertions walk backwards to the same place the buckets would lead them to.
#include "PendingStages.h"

#include "bm.h"

rectblock* block_circumulate(uint8_t** /*rows*/, int width, int height) {
  rectblock* root = bm_block_rect(1);
  set_rect(root, 0, 0, width - 1, height - 1);
  return root;
}

void bgroup_init(void*, int16_t, int16_t, int16_t, int16_t) {}
void apply_bin_groups(rectblock*) {}
void assign_bgroups(sectionblock*) {}
void ftable_break_txcel(sectionblock*) {}
void b6_set_text_property(sectionblock*) {}
void finalize_xframe_objects(sectionblock*) {}
int check_tree(sectionblock*) { return 1; }
void max_vertical(rectblock*) {}
void add_blk_to_table(rectblock*, rectblock*) {}
void add_ntblk_to_table(rectblock*, rectblock*) {}
rectblock* first_from_blktable(rectblock*, rectblock* parent) { return parent->textTail; }
rectblock* firstnt_from_blktable(rectblock*, rectblock* parent) { return parent->nonTextTail; }
void remove_blk_from_table(rectblock*, rectblock*) {}
void remove_ntblk_from_table(rectblock*, rectblock*) {}

namespace {
SectionStageForTests gSectionStageForTests = nullptr;
}

// TEST ONLY.
void set_section_stage_for_tests(SectionStageForTests stage) { gSectionStageForTests = stage; }

void ini_section_block(sectionblock* root, rectblock* rootComponent, int16_t* outFlag, int /*mode*/) {
  copy_box(rootComponent, root);
  root->compHead = rootComponent;
  root->compTail = rootComponent;
  if (outFlag) *outFlag = 0;
  if (gSectionStageForTests) gSectionStageForTests(root, rootComponent);
}

void clean_dummy_node(sectionblock*, int) {}
void check_nt_of_pic(sectionblock*) {}

void sort_y_sec(sectionblock** a, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (a[j]->y0 < a[i]->y0) {
        sectionblock* t = a[i];
        a[i] = a[j];
        a[j] = t;
      }
}
