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

// Component stage: what the non-text search calls of the white-table pass.
void mextract_tables(rectblock* c, rectblock* parent);
