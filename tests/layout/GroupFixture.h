// Hand-built component trees and caller's groups for the tests of the group option, in the
// section tests' arena and scale (mark size 3, font 12, half font 6; line tolerances 1).
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "GroupTree.h"
#include "HandComponent.h"
#include "SectionFixture.h"

class GroupArena : public SectionArena {
 protected:
  void SetUp() override {
    SectionArena::SetUp();
    HLINEW = VLINEW = 1;
    xhist = reinterpret_cast<uint16_t*>(pub_list1);
    yhist = reinterpret_cast<uint16_t*>(pub_list2);
    rootBG = nullptr;
  }
  void TearDown() override {
    rootBG = nullptr;
    SectionArena::TearDown();
  }
  // A group in reduced coordinates (x0, y0, x1, y1 inclusive), kept by the fixture.
  BGroup* Group(int x0, int y0, int x1, int y1, uint32_t type, uint32_t flags = 0) {
    mGroups.push_back(BGroup{});
    BGroup* g = &mGroups.back();
    g->x0 = uint16_t(x0), g->y0 = uint16_t(y0), g->x1 = uint16_t(x1), g->y1 = uint16_t(y1);
    g->type = type;
    g->flags = flags;
    return g;
  }
  // Row bounds for every row of the group from the two functions of the row index.
  template <typename L, typename R>
  void Bounds(BGroup* g, L left, R right) {
    mBounds.emplace_back();
    std::vector<uint16_t>& l = mBounds.back();
    mBounds.emplace_back();
    std::vector<uint16_t>& r = mBounds.back();
    for (int i = 0; i <= g->y1 - g->y0; ++i) {
      l.push_back(uint16_t(left(i)));
      r.push_back(uint16_t(right(i)));
    }
    g->left = l.data();
    g->right = r.data();
  }
  static void Children(BGroup* parent, std::initializer_list<BGroup*> kids) {
    BGroup* last = nullptr;
    for (BGroup* k : kids) {
      if (last) last->next = k;
      else parent->child = k;
      last = k;
    }
  }
  // A component with outline rows: one solid box, hung under the parent.
  static rectblock* SolidText(rectblock* parent, int x0, int y0, int x1, int y1) {
    rectblock* c = HandBox(x0, y0, x1, y1);
    c->kind = kKindText;
    add_rectblock(1, c, parent);
    return c;
  }
  static rectblock* SolidNonText(rectblock* parent, int x0, int y0, int x1, int y1, uint16_t kind) {
    rectblock* c = HandBox(x0, y0, x1, y1);
    c->kind = kind;
    add_rectblock(0x80FE, c, parent);
    return c;
  }
  static std::vector<rectblock*> NonTexts(const rectblock* p) {
    std::vector<rectblock*> v;
    for (rectblock* c = p->nonTextHead; c; c = c->next) v.push_back(c);
    return v;
  }
  static std::vector<rectblock*> TextKids(const rectblock* p) {
    std::vector<rectblock*> v;
    for (rectblock* c = p->textHead; c; c = c->next) v.push_back(c);
    return v;
  }

 private:
  std::deque<BGroup> mGroups;
  std::deque<std::vector<uint16_t>> mBounds;
};

struct GBox {
  int x0, y0, x1, y1;
  bool operator==(const GBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};
inline GBox BoxOf(const rectblock* c) { return GBox{c->x0, c->y0, c->x1, c->y1}; }
inline std::ostream& operator<<(std::ostream& o, const GBox& b) {
  return o << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
}
