// Hand-built sections for the tests of the section passes: sections over components with
// their outline profiles, text lines over given components, components with solid run
// tables and a small page image to draw marks into.
#pragma once
#include <algorithm>
#include <vector>

#include "SectionFixture.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"

class SectionPassArena : public SectionArena {
 protected:
  void SetUp() override {
    SectionArena::SetUp();
    HSPOINT10 = VSPOINT10 = 31;
    HSFONT10 = VSFONT10 = 125;
  }
  // Gives a component one solid run on every row.
  static rectblock* Solid(rectblock* c) {
    c->rows = static_cast<uint16_t**>(bm_mem_man(size_t(c->height) * sizeof(uint16_t*)));
    for (int i = 0; i < c->height; ++i) {
      c->rows[i] = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
      c->rows[i][0] = c->rows[i][1] = 1;
      c->rows[i][2] = uint16_t(c->x0);
      c->rows[i][3] = uint16_t(c->x1);
    }
    return c;
  }
  static rectblock* SolidBox(int x0, int y0, int x1, int y1, uint16_t kind = kKindText) {
    return Solid(Box(x0, y0, x1, y1, kind));
  }
  // A section over the components, outlines measured, in the parent's text list (kind 1) or
  // non-text list (any other kind).
  static sectionblock* Sec(sectionblock* parent, std::vector<rectblock*> cs, uint16_t kind = kKindText,
                           uint8_t dir = kDirHorizontal) {
    sectionblock* s = Holding(cs);
    reconfigure_section_of_block(s);
    s->kind = kind;
    s->dir = dir;
    if (parent) {
      s->parent = parent;
      add_section(kind == kKindText ? text_list(parent) : nontext_list(parent), s);
    }
    return s;
  }
  // A section whose components stand in text lines, one line per group, in order.
  static sectionblock* Lined(sectionblock* parent, std::vector<std::vector<rectblock*>> lines,
                             uint8_t dir = kDirHorizontal) {
    std::vector<rectblock*> all;
    for (auto& l : lines) all.insert(all.end(), l.begin(), l.end());
    sectionblock* s = Sec(parent, all, kKindText, dir);
    s->compHead = s->compTail = nullptr;
    s->compCount = 0;
    for (auto& l : lines) AddLine(s, l);
    return s;
  }
  static sectionline* AddLine(sectionblock* s, std::vector<rectblock*> cs) {
    auto* l = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
    for (size_t i = 0; i < cs.size(); ++i) {
      cs[i]->prev = i ? cs[i - 1] : nullptr;
      cs[i]->next = i + 1 < cs.size() ? cs[i + 1] : nullptr;
      if (i) grow_box(l, cs[i]);
      else copy_box(cs[i], l);
    }
    l->first = cs.front();
    l->last = cs.back();
    l->owner = s;
    list_append(reclist<sectionline>{s->lineHead, s->lineTail}, l);
    l->number = uint16_t(++s->lines);
    return l;
  }
  // Characters 8 x 10 at a pitch of 12 between x0 and x1, tops on row y.
  static std::vector<rectblock*> Characters(int x0, int x1, int y) {
    std::vector<rectblock*> v;
    for (int x = x0; x + 7 <= x1; x += 12) v.push_back(Box(x, y, x + 7, y + 9));
    return v;
  }
  // Lines of characters from x0 to x1 with their tops on the given rows.
  static std::vector<std::vector<rectblock*>> Rows(int x0, int x1, std::vector<int> tops) {
    std::vector<std::vector<rectblock*>> v;
    for (int y : tops) v.push_back(Characters(x0, x1, y));
    return v;
  }
  // A parent over the fixture's page whose first component holds its gap records.
  static sectionblock* PageParent() {
    sectionblock* p = bm_sectionblock(1);
    set_rect(p, 0, 0, 999, 999);
    p->compHead = p->compTail = Box(0, 0, 999, 999, kKindUnclassified);
    return p;
  }
  static std::vector<sectionblock*> NonTexts(const sectionblock* s) {
    std::vector<sectionblock*> v;
    for (sectionblock* t = s->nonTextHead; t; t = t->next) v.push_back(t);
    return v;
  }
  static std::vector<rectblock*> Children(const rectblock* c, bool text) {
    std::vector<rectblock*> v;
    for (rectblock* k = text ? c->textHead : c->nonTextHead; k; k = k->next) v.push_back(k);
    return v;
  }
  static int LineCount(const sectionblock* s) { return list_count(s->lineHead); }
  // What a section holds, merged components through their parts.
  static int Pieces(const sectionblock* s) {
    int n = 0;
    for_each_section_piece(s, [&](rectblock*, bool) { ++n; });
    return n;
  }
};

// A white page image of the fixture's size whose marks are drawn black.
class PageImage {
 public:
  PageImage(const PageImage&) = delete;
  PageImage& operator=(const PageImage&) = delete;
  PageImage(int w, int h) : mPixels(size_t(w) * h, 0), mRows(size_t(h)) {
    for (int y = 0; y < h; ++y) mRows[size_t(y)] = &mPixels[size_t(y) * w];
  }
  void Fill(const rectblock* c) {
    for (int y = c->y0; y <= c->y1; ++y)
      for (int x = c->x0; x <= c->x1; ++x) mRows[size_t(y)][x] = 1;
  }
  void Clear() { std::fill(mPixels.begin(), mPixels.end(), uint8_t(0)); }
  uint8_t** Rows() { return mRows.data(); }

 private:
  std::vector<uint8_t> mPixels;
  std::vector<uint8_t*> mRows;
};
