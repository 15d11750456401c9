/*
 * Finishes ruled tables in the section tree. A table component is first rebuilt as a frame table
 * with solid rectangular cells, and its grid is handed to the matching section; after the axis
 * conversion a recursive walk maps the borders to full resolution, sets the cells' edge masks and
 * places captions. Tables that have neither a grid nor exactly one cell end as pictures. The walk
 * must run once only, because the borders are replaced by their mapped values.
 */
#include "FrameTables.h"

#include "BlockSelection.h"
#include "TableMatrix.h"
#include "WhiteTables.h"
#include "bm.h"

namespace {

constexpr uint32_t kSpecFrameTablesAsTables = 0x10;

// One run over the whole width on every row.
uint16_t** SolidRows(const rectblock* r) {
  auto** rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(r->height)));
  for (int i = 0; i < r->height; ++i) {
    auto* row = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
    row[0] = row[1] = 1;
    row[2] = uint16_t(r->x0);
    row[3] = uint16_t(r->x1);
    rows[i] = row;
  }
  return rows;
}

// n cells have n + 1 borders. If a reduced column covers pixels 20..23, it maps to 20 as the first
// border, 23 as the last and (20 + 23) / 2 = 21 in between. The result is a new vector; b stays
// unchanged.
int16_t* FullResolution(const int16_t* b, int n, const int16_t* first, const int16_t* second) {
  int16_t* out = bm_svector(size_t(n) + 1, 0);
  for (int i = 0; i <= n; ++i) {
    if (i == 0) out[i] = first[b[i]];
    else if (i == n) out[i] = second[b[i]];
    else out[i] = int16_t((first[b[i]] + second[b[i]]) / 2);
  }
  return out;
}

uint16_t EdgeMask(const sectionblock* x) {
  const rectblock* c = x->compHead;
  if (!c || !c->whiteHead) return 15;
  const uint16_t w = c->whiteHead->sides;
  // Each group of four bits in the word collapses to one edge bit: 0x0201 has the first and third
  // groups set, giving 1 + 4 = 5. A cell without a white area gets all four edges.
  return uint16_t(((w & 0xF) ? 1 : 0) | ((w >> 4 & 0xF) ? 2 : 0) | ((w >> 8 & 0xF) ? 4 : 0) | ((w >> 12 & 0xF) ? 8 : 0));
}

void PlaceCaptions(sectionblock* r) {
  for (sectionblock* t = r->textHead; t; t = t->next) {
    if (!(t->attr & kAttrCaption)) continue;
    const bool reaches = t->y1 > r->y0 && t->x1 > r->x0;
    // A caption above the table but beyond its right edge is not after it, because it must also
    // reach below the table's top.
    const bool after = (t->y0 >= r->y1 || t->x0 >= r->x1) && reaches;
    if (after) continue;
    const bool overlaps = t->x1 >= r->x0 && t->x0 <= r->x1 && t->y1 >= r->y0 && t->y0 <= r->y1;
    if (overlaps) {
      const bool vertical = t->dir == kDirVertical;
      const int end = vertical ? t->x1 : t->y1, middle = vertical ? (r->x0 + r->x1) / 2 : (r->y0 + r->y1) / 2;
      // An overlapping caption counts as before only if it ends by the middle. For a table at
      // 100..300, a horizontal caption at 90..130 is before and one at 180..220 is not.
      if (end > middle) continue;
    }
    t->attr |= kAttrCaptionBefore;
  }
}

}  // namespace

void v4_t2f_conversion(sectionblock* s, rectblock* c) {
  c->kind = kKindFrameTable;
  s->kind = kKindFrameTable;
  s->attr = kAttrRuled;
  for (rectblock* r = c->nonTextHead; r; r = r->next) {
    r->kind = kKindRegion;
    // The cell starts from its white area and then grows over its children, so no content sticks
    // out of the solid rows.
    if (r->whiteHead) copy_box(r->whiteHead, r);
    for (int pass = 0; pass < 2; ++pass)
      for (const rectblock* x = pass ? r->nonTextHead : r->textHead; x; x = x->next) grow_box(r, x);
    set_rect(r, r->x0, r->y0, r->x1, r->y1);
    r->rows = SolidRows(r);
    // Run data derived from the former rows no longer fits and is reset.
    r->columnRuns = nullptr;
    r->maxVertical = 0;
    // The white area and the cell now share one row table.
    if (r->whiteHead) r->whiteHead->rows = r->rows;
  }
}

void v4_indexing_xframe(sectionblock* s) {
  const rectblock* c = s->compHead;
  if (!c) return;
  // Only the pointers are taken over. Finishing later gives the section new vectors, which leaves
  // the component's borders on the reduced grid.
  s->columnBorders = c->columnBorders;
  s->rowBorders = c->rowBorders;
  s->columns = c->columns;
  s->lines = c->rowCount;
  for (sectionblock* n = s->nonTextHead; n; n = n->next) {
    if (n->kind != kKindRegion || !n->compHead || !n->compHead->whiteHead) continue;
    const white* w = n->compHead->whiteHead;
    n->cellRange[0] = uint16_t(w->firstColumn);
    n->cellRange[1] = uint16_t(w->lastColumn);
    n->cellRange[2] = uint16_t(w->firstRow);
    n->cellRange[3] = uint16_t(w->lastRow);
  }
}

// Returns 0 when the whites, taken together in list order, come close to all four sides; they are
// then merged into the one that completed the set. Returns 1 otherwise, also when there are no
// whites.
int b6_check_f2t_ok(rectblock* e) {
  if (spm_flag & kSpecFrameTablesAsTables) return 1;
  bool left = false, right = false, top = false, bottom = false;
  for (white* w = e->whiteHead; w; w = w->next) {
    left |= w->x0 - e->x0 < HSFONT;
    right |= e->x1 - w->x1 < HSFONT;
    top |= w->y0 - e->y0 < VSFONT;
    bottom |= e->y1 - w->y1 < VSFONT;
    if (!(left && right && top && bottom)) continue;
    for (white* o = e->whiteHead; o;) {
      // Saved first, since merging may take o out of the list.
      white* next = o->next;
      if (o != w) combine_white(e, w, o);
      o = next;
    }
    e->innerGroups = 1;
    return 0;
  }
  return 1;
}

void finalize_xframe_objects(sectionblock* s) {
  for (sectionblock* r = s->nonTextHead; r; r = r->next) {
    if (r->kind == kKindFrameTable) {
      if (r->attr != kAttrRuled) {
        sectionblock* x = r->nonTextHead;
        // Exactly one child makes a one-cell table. Its borders come straight from the child's
        // box, which is already at full resolution, so they skip the mapping below.
        if (x && !x->next) {
          r->attr = kAttrRuled;
          r->columns = 1;
          r->lines = 1;
          r->columnBorders = bm_svector(2, 0);
          r->rowBorders = bm_svector(2, 0);
          r->columnBorders[0] = x->x0;
          r->columnBorders[1] = x->x1;
          r->rowBorders[0] = x->y0;
          r->rowBorders[1] = x->y1;
          x->cellRange[0] = x->cellRange[1] = x->cellRange[2] = x->cellRange[3] = 1;
          x->flags = 15;
        } else {
          r->attr = 0;
          r->kind = kKindPicture;
        }
      } else if (r->columnBorders && r->rowBorders) {
        r->columnBorders = FullResolution(r->columnBorders, r->columns, h1_table, h2_table);
        r->rowBorders = FullResolution(r->rowBorders, r->lines, v1_table, v2_table);
        for (sectionblock* x = r->nonTextHead; x; x = x->next) {
          x->flags = EdgeMask(x);
          set_rect(x, x->x0, x->y0, x->x1, x->y1);
        }
      } else {
        r->textHead = r->textTail = r->nonTextHead = r->nonTextTail = nullptr;
        r->kind = kKindPicture;
      }
      PlaceCaptions(r);
    } else if (r->kind == kKindRegion) {
      // The parent was finished before the walk came down here, so a cell of a table just turned
      // into a picture loses the ruled mark.
      r->attr = s->kind == kKindFrameTable && s->attr == kAttrRuled ? kAttrRuled : 0;
    }
    finalize_xframe_objects(r);
  }
}

int check_tree(sectionblock* root) {
  for (sectionblock* t = root->textHead; t; t = t->next) t->attr &= uint8_t(~kAttrCaption);
  return 1;
}
