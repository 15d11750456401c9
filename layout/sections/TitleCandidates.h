// Titles, marks and pictures from the unknown components of a parent, before its text is
// placed into sections: each unknown component becomes a candidate section, takes a writing
// direction from its shape or from the marks of its neighbours, grows over neighbouring
// unknown and text components and is judged (if_title).
//
// Text components a candidate takes leave the forming's two arrays (their entries become
// null); components given back return to them.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

extern int16_t gapw, gapl, gapl_changed;

void title_scan(rectblock* parent, sectionblock* parentSection, rectblock** ys, rectblock** xs, int n);
