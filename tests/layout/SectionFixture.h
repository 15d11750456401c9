// Sections of hand-placed components for the section stage's tests, in the arena and with the
// scale values of the component stage's tests, a character size of 10 and profile lists.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "BlockSelection.h"
#include "ComponentFixture.h"
#include "FirstLevel.h"
#include "LayoutRecords.h"
#include "RecordLists.h"
#include "bm.h"

struct Box {
  int x0, y0, x1, y1;
};

class SectionTest : public ComponentImage {
 protected:
  void SetUp() override {
    ComponentImage::SetUp();
    SCAN_DPI = MAXFONT = 300;
    HSPOINT10 = VSPOINT10 = 31;
    C_SIZE = 10;
    C_SIZE15 = 15;
    C_SIZE2 = 20;
    C_SIZE3 = 30;
    C_SIZE4 = 40;
    IMAGE_WIDTH = IMAGE_HEIGHT = 1000;
    LIST_SIZE = 1000;
    pub_list1 = bm_svector(4 * size_t(LIST_SIZE), 1);
    pub_list2 = pub_list1 + LIST_SIZE;
    pub_list3 = pub_list2 + LIST_SIZE;
    pub_list4 = pub_list3 + LIST_SIZE;
  }

 public:
  static rectblock* Comp(const Box& b, uint16_t kind = kKindText) {
    rectblock* c = bm_block_rect(1);
    set_rect(c, b.x0, b.y0, b.x1, b.y1);
    c->kind = kind;
    return c;
  }
  // A text section over the components, chained in the given order.
  static sectionblock* Section(const std::vector<rectblock*>& comps, uint8_t dir = kDirOpen) {
    sectionblock* s = bm_sectionblock(1);
    s->kind = kKindText;
    s->dir = dir;
    for (rectblock* c : comps) {
      list_append(reclist<rectblock>{s->compHead, s->compTail}, c);
      if (s->compCount++) grow_box(s, c);
      else copy_box(c, s);
    }
    return s;
  }
  static sectionblock* Section(std::initializer_list<Box> boxes, uint8_t dir = kDirOpen) {
    std::vector<rectblock*> v;
    for (const Box& b : boxes) v.push_back(Comp(b));
    return Section(v, dir);
  }
  // A row of n glyphs w x h from (x, y), gap pixels apart.
  static std::vector<Box> Row(int x, int y, int n, int w, int h, int gap) {
    std::vector<Box> v;
    for (int i = 0; i < n; ++i) v.push_back({x + i * (w + gap), y, x + i * (w + gap) + w - 1, y + h - 1});
    return v;
  }
  static sectionblock* Section(const std::vector<Box>& boxes, uint8_t dir = kDirOpen) {
    std::vector<rectblock*> v;
    for (const Box& b : boxes) v.push_back(Comp(b));
    return Section(v, dir);
  }
  static std::vector<Box> Concat(std::initializer_list<std::vector<Box>> parts) {
    std::vector<Box> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }
  // A line of the components chained in the given order, appended to the section's lines
  // with its sizes set, as sorted lines have them; the section grows over it.
  static sectionline* HandLine(sectionblock* s, const std::vector<Box>& boxes) {
    sectionline* l = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
    for (const Box& b : boxes) {
      rectblock* c = Comp(b);
      if (!l->first) {
        l->first = c;
        copy_box(c, l);
      } else {
        l->last->next = c;
        c->prev = l->last;
        grow_box(l, c);
      }
      l->last = c;
    }
    list_append(reclist<sectionline>{s->lineHead, s->lineTail}, l);
    l->owner = s;
    l->number = uint16_t(++s->lines);
    if (s->compCount == 0 && l->prev == nullptr) copy_box(l, s);
    else grow_box(s, l);
    s->compCount = int16_t(s->compCount + int(boxes.size()));
    return l;
  }
  // The components of each line, in line order.
  static std::vector<std::vector<rectblock*>> Lines(const sectionblock* s) {
    std::vector<std::vector<rectblock*>> v;
    for (const sectionline* l = s->lineHead; l; l = l->next) {
      v.emplace_back();
      for (rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) v.back().push_back(c);
    }
    return v;
  }
  static int LineCount(const sectionblock* s) { return list_count(s->lineHead); }
};
