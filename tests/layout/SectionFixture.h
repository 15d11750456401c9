// Hand-built component trees for the section stage's tests, in the component tests' arena and
// scale (a page at 75 dpi a reduced pixel), with a character size of 10 pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BlockSelection.h"
#include "ComponentFixture.h"
#include "FirstLevel.h"
#include "LayoutRecords.h"
#include "RecordLists.h"
#include "bm.h"

class SectionArena : public ComponentImage {
 protected:
  void SetUp() override {
    ComponentImage::SetUp();
    MAXFONT_HRI15 = MAXFONT_VRI15 = 112;
    C_SIZE = 10;
    C_SIZE15 = 15;
    C_SIZE2 = 20;
    C_SIZE3 = 30;
    C_SIZE4 = 40;
    IMAGE_WIDTH = IMAGE_HEIGHT = 1000;
    LIST_SIZE = 1024;
    pub_list1 = bm_svector(4 * size_t(LIST_SIZE), 1);
    pub_list2 = pub_list1 + LIST_SIZE;
    pub_list3 = pub_list2 + LIST_SIZE;
    pub_list4 = pub_list3 + LIST_SIZE;
    COLUMN_STYLE = 2;
  }
  // A component with a rectangle, in no list.
  static rectblock* Box(int x0, int y0, int x1, int y1, uint16_t kind = kKindText) {
    rectblock* c = bm_block_rect(1);
    set_rect(c, x0, y0, x1, y1);
    c->kind = kind;
    return c;
  }
  // A text child of the parent, in list order.
  static rectblock* Text(rectblock* parent, int x0, int y0, int x1, int y1) {
    rectblock* c = Box(x0, y0, x1, y1);
    add_rectblock(1, c, parent);
    return c;
  }
  static rectblock* NonText(rectblock* parent, int x0, int y0, int x1, int y1, uint16_t kind) {
    rectblock* c = Box(x0, y0, x1, y1, kind);
    add_rectblock(0, c, parent);
    return c;
  }
  // A root over the page, empty.
  static rectblock* Root() {
    rectblock* r = Box(0, 0, IMAGE_WIDTH - 1, IMAGE_HEIGHT - 1, kKindUnclassified);
    r->blockTable = bm_block_table();
    return r;
  }
  // A section whose chain holds the components, its rectangle theirs.
  static sectionblock* Holding(std::vector<rectblock*> cs) {
    sectionblock* s = bm_sectionblock(1);
    s->kind = kKindText;
    for (rectblock* c : cs) {
      bool first = !s->compHead;
      list_append(blocklist{s->compHead, s->compTail}, c);
      ++s->compCount;
      if (first) copy_box(c, s);
      else grow_box(s, c);
    }
    return s;
  }
  static std::vector<rectblock*> Chain(const sectionblock* s) {
    std::vector<rectblock*> v;
    for (rectblock* c = s->compHead; c; c = c->next) v.push_back(c);
    return v;
  }
  static std::vector<sectionblock*> Texts(const sectionblock* s) {
    std::vector<sectionblock*> v;
    for (sectionblock* t = s->textHead; t; t = t->next) v.push_back(t);
    return v;
  }
};
