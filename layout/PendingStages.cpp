// Placeholders of the component and section stages: the section stage gives a root section over
// the root component.
#include "PendingStages.h"

#include "bm.h"

void bgroup_init(void*, int16_t, int16_t, int16_t, int16_t) {}
void apply_bin_groups(rectblock*) {}
void assign_bgroups(sectionblock*) {}
void ftable_break_txcel(sectionblock*) {}
void finalize_xframe_objects(sectionblock*) {}
int check_tree(sectionblock*) { return 1; }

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

uint16_t column_condition = 0, loose_gap = 0;
