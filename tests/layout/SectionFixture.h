// Hand-built component trees for the section stage's tests, in the component tests' arena and
// scale (a page at 75 dpi a reduced pixel), with a character size of 10 pixels.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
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
    // The input resolution and its reduction, besides.
    SCAN_DPI = MAXFONT = 300;
    HSPOINT10 = VSPOINT10 = 31;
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
  // The components a section holds, in its chain and in its lines.
  static std::set<rectblock*> Members(const sectionblock* s) {
    std::vector<rectblock*> v = Chain(s);
    for (const sectionline* l = s->lineHead; l; l = l->next)
      for (rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) v.push_back(c);
    return std::set<rectblock*>(v.begin(), v.end());
  }
  static int Held(const sectionblock* s) { return int(Members(s).size()); }
  static std::vector<sectionblock*> Texts(const sectionblock* s) {
    std::vector<sectionblock*> v;
    for (sectionblock* t = s->textHead; t; t = t->next) v.push_back(t);
    return v;
  }
};

struct Area {
  int x0, y0, x1, y1;
};

// Sections of hand-placed components and their lines.
class SectionTest : public SectionArena {
 public:
  static rectblock* Comp(const Area& b, uint16_t kind = kKindText) { return Box(b.x0, b.y0, b.x1, b.y1, kind); }
  // A text section over the components, chained in the given order.
  static sectionblock* Section(const std::vector<rectblock*>& comps, uint8_t dir = kDirOpen) {
    sectionblock* s = Holding(comps);
    s->dir = dir;
    return s;
  }
  static sectionblock* Section(std::initializer_list<Area> boxes, uint8_t dir = kDirOpen) {
    std::vector<rectblock*> v;
    for (const Area& b : boxes) v.push_back(Comp(b));
    return Section(v, dir);
  }
  // A row of n glyphs w x h from (x, y), gap pixels apart.
  static std::vector<Area> Row(int x, int y, int n, int w, int h, int gap) {
    std::vector<Area> v;
    for (int i = 0; i < n; ++i) v.push_back({x + i * (w + gap), y, x + i * (w + gap) + w - 1, y + h - 1});
    return v;
  }
  static sectionblock* Section(const std::vector<Area>& boxes, uint8_t dir = kDirOpen) {
    std::vector<rectblock*> v;
    for (const Area& b : boxes) v.push_back(Comp(b));
    return Section(v, dir);
  }
  static std::vector<Area> Concat(std::initializer_list<std::vector<Area>> parts) {
    std::vector<Area> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }
  // A line of the components chained in the given order, appended to the section's lines
  // with its sizes set, as sorted lines have them; the section grows over it.
  static sectionline* HandLine(sectionblock* s, const std::vector<Area>& boxes) {
    sectionline* l = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
    for (const Area& b : boxes) {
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
    if (l->prev == nullptr && !s->compHead && s->width == 0) copy_box(l, s);
    else grow_box(s, l);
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
