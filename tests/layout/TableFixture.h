// Hand-built tables for the white-area table tests: a component with a solid outline and
// white areas given by their boxes, in an arena of its own, with the scale of a page at 300
// dpi reduced by four.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "BlockSelection.h"
#include "ComponentFixture.h"
#include "FirstLevel.h"
#include "HandComponent.h"
#include "RecordLists.h"
#include "bm.h"

class HandTable : public ComponentImage {
 protected:
  void SetUp() override {
    ComponentImage::SetUp();
    LIST_SIZE = 2048;
    pub_list1 = bm_svector(LIST_SIZE, 1);
    pub_list2 = bm_svector(LIST_SIZE, 1);
    pub_list3 = bm_svector(LIST_SIZE, 1);
    pub_list4 = bm_svector(LIST_SIZE, 1);
  }

 public:
  // A component whose every outline row covers x0..x1.
  static rectblock* Frame(int x0, int y0, int x1, int y1) {
    rectblock* c = HandBox(x0, y0, x1, y1);
    c->kind = kKindFrameTable;
    return c;
  }
  // A white area of solid rows, its cell range a copy of its box, appended to c.
  static white* AddWhite(rectblock* c, int x0, int y0, int x1, int y1) {
    auto* w = static_cast<white*>(bm_zmem_man(sizeof(white)));
    set_rect(w, x0, y0, x1, y1);
    w->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(y1 - y0 + 1)));
    for (int i = 0; i <= y1 - y0; ++i) {
      auto* r = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
      r[0] = r[1] = 1;
      r[2] = uint16_t(x0);
      r[3] = uint16_t(x1);
      w->rows[i] = r;
    }
    w->firstColumn = int16_t(x0);
    w->lastColumn = int16_t(x1);
    w->firstRow = int16_t(y0);
    w->lastRow = int16_t(y1);
    list_append(reclist<white>{c->whiteHead, c->whiteTail}, w);
    w->number = uint16_t(++c->innerGroups);
    return w;
  }
  // A grid of cols x rows cells of w x h pixels with one-pixel rules, whites added row by row.
  static rectblock* Grid(int cols, int rows, int w, int h) {
    rectblock* c = Frame(0, 0, cols * (w + 1), rows * (h + 1));
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k) AddWhite(c, 1 + k * (w + 1), 1 + r * (h + 1), k * (w + 1) + w, r * (h + 1) + h);
    return c;
  }
  // A text child of c lying in white area `area` (1-based).
  static rectblock* AddText(rectblock* c, int area, int x0, int y0, int x1, int y1) {
    rectblock* t = HandBox(x0, y0, x1, y1);
    t->kind = kKindText;
    t->groupIndex = uint16_t(area);
    list_append(text_list(c), t);
    ++c->textCount;
    return t;
  }
};
