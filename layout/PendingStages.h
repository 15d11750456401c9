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
void ftable_break_txcel(sectionblock* root);

// Component stage: what the non-text search calls of the white-table pass.
void mextract_tables(rectblock* c, rectblock* parent);
