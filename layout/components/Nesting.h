// Components that lie inside one another's rectangle: head blocks.
//
//   converto_headblock     turns a component into a head block over a copy of itself
//   rearrange_rectblock    nests a parent's text children that lie inside another's box
//   one_nontext_contained  puts back the copy of a head block that has nothing left inside
//   headblock_copy         the copy a head block holds of itself
//
// A head block keeps its place and rectangle in the parent but gives its outline, white areas
// and measures to a copy, which becomes its first text child beside the components nested
// inside it; later passes decide the copy and the nested ones apart. Only components of the
// same white area are nested.
#pragma once
#include "LayoutRecords.h"

enum : uint16_t { kCompRoleMask = 7, kCompNested = 2 };

inline bool is_headblock(const rectblock* c) { return (c->flags & kCompRoleMask) == kCompHeadBlock; }
inline void set_role(rectblock* c, uint16_t role) { c->flags = uint16_t((c->flags & ~kCompRoleMask) | role); }

void converto_headblock(rectblock* c);
void rearrange_rectblock(rectblock* p);
rectblock* one_nontext_contained(rectblock* c, rectblock* p);
rectblock* headblock_copy(const rectblock* c);
