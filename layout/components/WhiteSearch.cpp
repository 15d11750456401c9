/*
 * Scans the insides of a component's white areas for black shapes not yet traced and adds them as
 * its children. search_block_in_block runs block_in_white over each area, or over its sub-areas,
 * numbers the kept areas from 1 and removes the others. A shape gets its group number before its
 * area does, which works because a find always keeps the area.
 */
#include "WhiteSearch.h"

#include "BlockSelection.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

constexpr int kMostInOneParent = 32000;

// An isolated pixel inside a white area is a component at once.
void SinglePixel(rectblock* b, uint8_t** image, int x, int y) {
  b->reducedWidth = b->x0 = b->x1 = int16_t(x);
  b->reducedHeight = b->y0 = b->y1 = int16_t(y);
  b->width = b->height = 1;
  b->fillPercent = 100;
  b->blackCount = 1;
  b->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*)));
  b->rows[0] = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
  b->rows[0][0] = b->rows[0][1] = 1;
  b->rows[0][2] = b->rows[0][3] = uint16_t(x);
  b->flags |= kCompRebuilt;
  image[y][x] = kMarkPassed;
}

}  // namespace

int block_in_white(rectblock* c, uint8_t** image, white* w, uint16_t** longRuns, outline_entry* collector) {
  for (int y = c->y0; y <= c->y1; ++y) longRuns[y][0] = 0;
  uint16_t found = 0;
  for (int i = 0; i < w->height; ++i) {
    const uint16_t* row = w->rows[i];
    int y = w->y0 + i;
    uint8_t* p = image[y];
    for (int k = 0; k < row[0]; ++k) {
      int xs = row[2 + 2 * k], xe = row[3 + 2 * k];
      for (int x = xs + 1; x < xe;) {
        if (p[x] == kMarkLeftEnd) {
          int e = x + 1;
          while (e <= xe && p[e] != kMarkRightEnd) ++e;
          x = e + 1;
        } else if (p[x] == kMarkLongRun) {
          int e = other_half(x, y, longRuns);
          // If the partner is not to the right of x, the walk moves one pixel, so it cannot stall.
          x = e > x ? e + 1 : x + 1;
        } else if (p[x] == 1) {
          rectblock* b = new_rectblock(c);
          if (single_one(image, x, y)) SinglePixel(b, image, x, y);
          else search_one(image, x, y, b, longRuns, collector);
          b->whiteTail = w;
          // The counter is local, so the numbers restart at 1 in each sub-area.
          b->seq = ++found;
          b->groupIndex = uint16_t(c->innerGroups + 1);
          while (p[x + 1] & 1) ++x;
          ++x;
        } else {
          ++x;
        }
      }
    }
  }
  if (c->textCount > kMostInOneParent) nrerror(kErrTooManyComponents);
  if (found) return 1;
  // With nothing found, level counts the rows broken into several runs; in a table enough of them
  // keep the area whatever its size.
  w->level = 0;
  for (int i = 0; i < w->height; ++i)
    if (w->rows[i][0] > 1) ++w->level;
  if (c->kind == kKindTable && w->level > VSPOINTI / 2) return 1;
  return w->height >= VSFONT || w->width >= HSFONT;
}

void search_block_in_block(rectblock* c, uint8_t** image, uint16_t** longRuns, outline_entry* collector) {
  c->innerGroups = 0;
  for (white* w = c->whiteHead; w;) {
    // Read first, because remove_white may take w off the list.
    white* next = w->next;
    bool keep = false;
    if (!w->subCount) {
      keep = block_in_white(c, image, w, longRuns, collector);
    } else {
      for (int k = 0; k < w->subCount; ++k) {
        white* s = &w->subAreas[k];
        if (!block_in_white(c, image, s, longRuns, collector)) continue;
        keep = true;
        if (s->height > w->level) w->level = s->height;
      }
    }
    if (keep) w->number = uint16_t(++c->innerGroups);
    else remove_white(c, w);
    w = next;
  }
}
