/*
 * Moves a finished section tree from reduced to full-resolution coordinates by lookup in four
 * global tables. table_for_axis must fill them first from reduce_image and trect;
 * all_axis_conversion then walks the tree and overwrites its records in place. Converted values
 * are page pixels and no longer table indexes, so a record must pass through Convert once and not
 * again. Oimage_map does its own arithmetic without the tables, and needs rows and a rectangle
 * that are still reduced.
 */
#include "AxisConversion.h"

#include <algorithm>
#include <cstring>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "Geometry.h"
#include "bm.h"

namespace {

// Both ends of a range are inclusive, hence the + 1 in the sizes. They are recomputed from the
// converted corners because clamping can make an edge column narrower than the reduction ratio.
void Convert(int16_t* r) {
  r[0] = h1_table[r[0]];
  r[1] = h2_table[r[1]];
  r[2] = v1_table[r[2]];
  r[3] = v2_table[r[3]];
  r[4] = int16_t(r[1] - r[0] + 1);
  r[5] = int16_t(r[3] - r[2] + 1);
}

template <typename T>
void Convert(T* record) {
  Convert(rect_of(record));
}

// A component whose outline rows are kept converts them first, while its height is still
// the number of rows.
void ConvertWithOutline(rectblock* c) {
  if (c->rows) outline_conversion(c);
  Convert(c);
}

void ConvertLineComponents(sectionline* line) {
  // The walk ends at line->last even when that component has a successor, so components chained
  // behind the line are not converted here.
  for (rectblock* c = line->first; c; c = c == line->last ? nullptr : c->next) {
    Convert(c);
    for (rectblock* t = c->textHead; t; t = t->next) {
      Convert(t);
      for (rectblock* tt = t->textHead; tt; tt = tt->next) Convert(tt);
    }
  }
}

void ConvertFirstComponent(sectionblock* s) {
  rectblock* c = s->compHead;
  if (!c) return;
  if (c->rows) {
    if (s->kind == kKindHLine) {
      max_vertical(c);
      // Keeps the reduced column count, which Convert(c) below replaces with the full-resolution
      // width; the loop over columnRuns depends on the same order.
      c->reducedWidth = int16_t(c->width);
      if (c->columnRuns)
        for (int col = 1; col <= c->width; ++col) {
          c->columnRuns[2 * col] = uint16_t(v1_table[c->columnRuns[2 * col]]);
          c->columnRuns[2 * col + 1] = uint16_t(v2_table[c->columnRuns[2 * col + 1]]);
        }
    }
    outline_conversion(c);
  }
  Convert(c);
  // The white areas hang on the first non-text component when there is one, otherwise on the
  // component itself.
  rectblock* holder = c;
  if (c->nonTextHead) {
    holder = c->nonTextHead;
    ConvertWithOutline(holder);
  }
  for (rectblock* t = c->textHead; t; t = t->next) ConvertWithOutline(t);
  for (white* w = holder->whiteHead; w; w = w->next) {
    // With sub-areas present, those are converted and the white's own rectangle stays reduced.
    if (w->subAreas)
      for (int k = 0; k < w->subCount; ++k) Convert(&w->subAreas[k]);
    else Convert(w);
  }
}

void ConvertTable(sectionblock* t) {
  for (sectionblock* cell = t->cell; cell; cell = cell->next) Convert(cell);
  // A table of n columns has n + 1 borders, so the loop includes the last index; rows work alike.
  if (t->columnBorders)
    for (int i = 0; i <= t->columns; ++i) t->columnBorders[i] = h2_table[t->columnBorders[i]];
  if (t->rowBorders)
    for (int j = 0; j <= t->lines; ++j) t->rowBorders[j] = v2_table[t->rowBorders[j]];
}

}  // namespace

// Column 2 is the first one holding page pixels, as column 1 is white border; rows start at 1.
// With hr 4, reduce_image.x 96 and x0 100, column 2 would be 96..99 and clamps to 100..100, while
// column 3 gives 100..103.
void table_for_axis(int hr, int vr) {
  int w = reduce_image.width, h = reduce_image.height;
  int x0 = trect.x0, x1 = trect.x0 + trect.width - 1, y0 = trect.y0, y1 = trect.y0 + trect.height - 1;
  h1_table = bm_svector(size_t(w) + 1, 0);
  h2_table = bm_svector(size_t(w) + 1, 0);
  v1_table = bm_svector(size_t(h), 0);
  v2_table = bm_svector(size_t(h), 0);
  h1_table[0] = h1_table[1] = h2_table[0] = h2_table[1] = int16_t(x0);
  for (int c = 2; c <= w; ++c) {
    int start = reduce_image.x + (c - 2) * hr;
    h1_table[c] = int16_t(std::clamp(start, x0, x1));
    h2_table[c] = int16_t(std::clamp(start + hr - 1, x0, x1));
  }
  v1_table[0] = v2_table[0] = int16_t(y0);
  for (int j = 1; j < h; ++j) {
    int start = y0 + (j - 1) * vr;
    v1_table[j] = int16_t(std::clamp(start, y0, y1));
    // Needs no lower clamp, since start is at least y0.
    v2_table[j] = int16_t(std::min(start + vr - 1, y1));
  }
}

void all_axis_conversion(sectionblock* s) {
  Convert(s);
  for (sectionblock* t = s->textHead; t; t = t->next) {
    t->parent = s;
    Convert(t);
    for (sectionline* line = t->lineHead; line; line = line->next) {
      line->owner = t;
      Convert(line);
      ConvertLineComponents(line);
    }
    if (t->headComponent) Convert(t->headComponent);
  }
  for (sectionblock* n = s->nonTextHead; n; n = n->next) {
    n->parent = s;
    // A section with children is converted by the first step of the recursive call, so its
    // rectangle is still converted once.
    if (!n->textHead && !n->nonTextHead) Convert(n);
    else all_axis_conversion(n);
    if (n->kind == kKindTable) ConvertTable(n);
    ConvertFirstComponent(n);
  }
}

// Must run before the component's own rectangle is converted: y0 is used as a table index and
// height as the number of rows. A row holds its run count at 0 and the first and last column of
// its runs from entry 2 on.
void outline_conversion(rectblock* c) {
  int vr = VSCALE_RATIO;
  c->reducedHeight = int16_t(c->height);
  // An unclamped row starts a multiple of vr below the target's top, which gives vr itself. If the
  // start was clamped to an offset of 9 with vr 4, the result is 4 - 1 = 3.
  c->innerGroups = int16_t(vr - ((v1_table[c->y0] - trect.y0) % vr));
  for (int k = 0; k < c->height; ++k) {
    uint16_t* row = c->rows[k];
    if (!row) continue;
    for (int run = 0; run < row[0]; ++run) {
      row[2 + 2 * run] = uint16_t(h1_table[row[2 + 2 * run]]);
      row[3 + 2 * run] = uint16_t(h2_table[row[3 + 2 * run]]);
    }
  }
}

// The result has a one-pixel zero margin all round: columns 5..7 at ratio 4 give 3 * 4 + 2 = 14.
// The caller's matrix must have room for that, and the runs must lie within rect's columns,
// because matrix positions count from rect[0].
void Oimage_map(uint16_t** rows, const int16_t* rect, int* width, int* height, uint8_t** matrix) {
  int hr = HSCALE_RATIO, vr = VSCALE_RATIO;
  int tx0 = trect.x0, tx1 = trect.x0 + trect.width - 1, ty0 = trect.y0, ty1 = trect.y0 + trect.height - 1;
  int X0 = reduce_image.x + (rect[0] - 2) * hr, Y0 = trect.y0 + (rect[2] - 1) * vr;
  *width = (rect[1] - rect[0] + 1) * hr + 2;
  *height = (rect[3] - rect[2] + 1) * vr + 2;
  for (int i = 0; i < *height; ++i) std::memset(matrix[i], 0, size_t(*width));
  for (int k = 0; k <= rect[3] - rect[2]; ++k) {
    const uint16_t* row = rows[k];
    if (!row) continue;
    for (int run = 0; run < row[0]; ++run) {
      int xs = std::max(reduce_image.x + (row[2 + 2 * run] - 2) * hr, tx0);
      int xe = std::min(reduce_image.x + (row[3 + 2 * run] - 2) * hr + hr - 1, tx1);
      for (int y = Y0 + k * vr; y < Y0 + (k + 1) * vr; ++y) {
        if (y < ty0 || y > ty1) continue;
        const uint8_t* src = scimg.baseAddr + size_t(y) * size_t(scimg.rowBytes);
        // Page pixels are packed eight to a byte, leftmost in the high bit. White pixels inside a
        // run stay 0, so the true shape returns and not the block outline.
        for (int x = xs; x <= xe; ++x)
          if ((src[x >> 3] >> (7 - (x & 7))) & 1) matrix[y - Y0 + 1][x - X0 + 1] = 1;
      }
    }
  }
}
