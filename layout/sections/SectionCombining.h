// The merge primitives of the section passes and the pass that settles the small text
// sections of a region: each joins its nearest text section, becomes the caption, label or
// part of a picture, line, table or title, becomes a title, or is dropped as noise.
//
//   combine_secboundary           one section's rectangle and profiles take in another's
//   put_secline_into_secline      one section's lines poured into another, lines rebuilt
//   combine_section               one section merged into another, keeping line records
//                                 where the directions allow
//   smallsec_to_tsec              a small section joined to its text partner
//   combine_textsection           the region pass
//
// A section leaving its parent leaves whichever of the parent's lists holds it. A section
// without profiles is measured by its rectangle: every row {x0, x1}, every column {y0, y1}.
#pragma once
#include "LayoutRecords.h"

void combine_secboundary(sectionblock* a, sectionblock* b);
void put_secline_into_secline(sectionblock* x, sectionblock* t, sectionblock* parent);
void combine_section(sectionblock* a, sectionblock* b, sectionblock* parent);
sectionblock* smallsec_to_tsec(sectionblock* a, sectionblock* n, sectionblock* parent);
void combine_textsection(sectionblock* parent, rectblock* c, int mode);

// Takes s out of whichever of the parent's two lists holds it.
void leave_parent(sectionblock* parent, sectionblock* s);
// Appends the components of x's lines, then of x's own chain, to t's chain.
void pour_section_chain(sectionblock* x, sectionblock* t);
