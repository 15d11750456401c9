// Hand-built component trees for the section stage's tests, in an arena of their own, with
// the scale values of a page at 75 dpi a reduced pixel and a character size of 10 pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "LayoutRecords.h"
#include "RecordLists.h"
#include "bm.h"

class SectionArena : public ::testing::Test {
 protected:
  void SetUp() override {
    bm_init(mWork.data(), mWork.size() * 8);
    MAXFONT_HRI = MAXFONT_VRI = 75;
    MAXFONT_HRI15 = MAXFONT_VRI15 = 112;
    HSPOINTI = VSPOINTI = 3;
    HSFONT = VSFONT = 12;
    HSFONT05 = VSFONT05 = 6;
    HSFONT15 = VSFONT15 = 18;
    HSFONT2 = VSFONT2 = 25;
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
    DOCUMENT_T = 2;
    spm_flag = 0;
  }
  void TearDown() override {
    bm_free_allmem();
    spm_flag = 0;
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
  std::vector<uint64_t> mWork = std::vector<uint64_t>(1 << 18);  // 2 MB
};
