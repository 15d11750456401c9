// Whether a line, a picture or a notch of the outlines lies between two sections.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CrossingTests.h"
#include "SectionPassFixture.h"

namespace {

class Crossing : public SectionPassArena {
 protected:
  using SectionPassArena::Solid;
  // A section of one solid component in the parent's non-text list, whatever its kind.
  static sectionblock* Solid(sectionblock* p, int x0, int y0, int x1, int y1, uint16_t kind) {
    sectionblock* n = Sec(nullptr, {SolidBox(x0, y0, x1, y1, kind)}, kind);
    n->parent = p;
    list_append(nontext_list(p), n);
    return n;
  }
  // A section without components over the rectangle.
  static sectionblock* Empty(int x0, int y0, int x1, int y1, uint16_t kind) {
    sectionblock* n = bm_sectionblock(1);
    set_rect(n, x0, y0, x1, y1);
    n->kind = kind;
    return n;
  }
};

struct Parent {
  std::string name;
  // Builds the parent's sections; gives the two operands.
  std::function<std::pair<sectionblock*, sectionblock*>(sectionblock*)> build;
  int expected;
};

TEST_F(Crossing, SeparatesOnlyWhatLiesInTheGap) {
  // Paragraphs overlapping in rows 130..140 with stepped outlines: at columns 100..150 the
  // gap between them runs over rows 140..160.
  auto overlapping = [](sectionblock* p) {
    sectionblock* a = Sec(p, {Box(100, 100, 300, 110), Box(100, 130, 150, 140)});
    sectionblock* b = Sec(p, {Box(180, 130, 300, 140), Box(100, 160, 300, 170)});
    return std::make_pair(a, b);
  };
  auto stacked = [](sectionblock* p) {
    return std::make_pair(Sec(p, {Box(100, 100, 300, 150)}), Sec(p, {Box(100, 170, 300, 220)}));
  };
  // The lower paragraph starts further right: a notch below-left of the step.
  auto stepped = [](sectionblock* p) {
    return std::make_pair(Sec(p, {Box(100, 100, 300, 150)}), Sec(p, {Box(150, 170, 300, 220)}));
  };
  auto diagonal = [](sectionblock* p) {
    return std::make_pair(Sec(p, {Box(100, 100, 200, 150)}), Sec(p, {Box(250, 200, 350, 250)}));
  };
  const Parent kParents[] = {
      {"rule in the gap of stacked paragraphs",
       [&](sectionblock* p) { auto r = stacked(p); Solid(p, 100, 158, 300, 160, kKindHLine); return r; }, 1},
      {"rule in the gap of overlapping paragraphs",
       [&](sectionblock* p) { auto r = overlapping(p); Solid(p, 100, 150, 170, 152, kKindHLine); return r; }, 1},
      {"rule reaching above both on its first shared column",
       [&](sectionblock* p) { auto r = overlapping(p); Solid(p, 100, 96, 170, 152, kKindHLine); return r; }, 0},
      {"text in the gap, not in a notch",
       [&](sectionblock* p) { auto r = stepped(p); Solid(p, 200, 158, 250, 162, kKindText); return r; }, 0},
      {"the same as a rule",
       [&](sectionblock* p) { auto r = stepped(p); Solid(p, 200, 158, 250, 162, kKindHLine); return r; }, 1},
      {"text in the notch beside the step",
       [&](sectionblock* p) { auto r = stepped(p); Solid(p, 110, 160, 140, 165, kKindText); return r; }, 1},
      {"vertical rule between two diagonal sections",
       [&](sectionblock* p) { auto r = diagonal(p); Solid(p, 251, 150, 253, 205, kKindVLine); return r; }, 1},
      {"halftone there: the first test cannot separate",
       [&](sectionblock* p) { auto r = diagonal(p); Solid(p, 251, 150, 253, 205, kKindHalftone); return r; }, 0},
      {"halftone member of a rule's grouping node, in the gap",
       [&](sectionblock* p) {
         auto r = stacked(p);
         sectionblock* g = Empty(100, 150, 300, 165, kKindHLine);
         g->attr = kAttrGroup;
         list_append(nontext_list(p), g);
         sectionblock* m = Sec(nullptr, {SolidBox(100, 158, 300, 160, kKindHalftone)}, kKindHalftone);
         list_append(nontext_list(g), m);
         return r;
       },
       1},
      {"the same halftone on its own",
       [&](sectionblock* p) { auto r = stacked(p); Solid(p, 100, 158, 300, 160, kKindHalftone); return r; }, 0},
  };
  for (const Parent& row : kParents) {
    sectionblock* p = bm_sectionblock(1);
    auto [a, b] = row.build(p);
    EXPECT_EQ(cross_sec_secline(a, b, p) == 1, row.expected == 1) << row.name;
  }
}

TEST_F(Crossing, HoleTestsFollowTheirCaseTables) {
  // Upper {x0, x1, y0, y1} over a lower one starting further right: the notch below-left.
  const int16_t upper[4] = {100, 300, 100, 150}, lower[4] = {150, 300, 170, 220};
  struct {
    int x0, y0, x1, y1, expected;
  } kCases[] = {
      {110, 160, 140, 165, 1},  // in the notch
      {110, 160, 150, 165, 1},  // right end on the lower's left edge
      {110, 160, 151, 165, 0},  // reaching into the lower's columns
      {110, 220, 140, 225, 0},  // top level with the lower's bottom
      {90, 160, 100, 165, 0},   // right end on the upper's left edge
  };
  for (const auto& c : kCases) {
    rectblock* x = Box(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(chk_v_hole_subfunc(upper, lower, x), c.expected) << c.x0 << "," << c.y0;
  }
  // Side by side, the right one starting lower: the notch above it, right of the left one.
  const int16_t left[4] = {100, 200, 100, 200}, right[4] = {250, 350, 150, 200};
  EXPECT_EQ(chk_h_hole_subfunc(left, right, Box(210, 120, 240, 140)), 1);
  EXPECT_EQ(chk_h_hole_subfunc(left, right, Box(210, 120, 240, 160)), 0);
}

TEST_F(Crossing, PictureWithoutComponentsHasNoPixels) {
  sectionblock* empty = Empty(100, 100, 200, 200, kKindPicture);
  EXPECT_EQ(cc_overlap_allsec(empty, 100, 100, 200, 200), 0);
  sectionblock* drawn = Sec(nullptr, {SolidBox(100, 100, 200, 200, kKindPicture)}, kKindPicture);
  EXPECT_EQ(cc_overlap_allsec(drawn, 150, 150, 160, 160), 1);
  EXPECT_EQ(cc_overlap_allsec(drawn, 210, 150, 220, 160), 0);
  // A grouping node through its members.
  sectionblock* g = bm_sectionblock(1);
  g->attr = kAttrGroup;
  list_append(nontext_list(g), empty);
  EXPECT_EQ(cc_overlap_allsec(g, 150, 150, 160, 160), 0);
  list_append(nontext_list(g), drawn);
  EXPECT_EQ(cc_overlap_allsec(g, 150, 150, 160, 160), 1);
}

// A component against a section: a rule between them, over the parent component's lines.
TEST_F(Crossing, ComponentTestsSeeRulesOfTheParent) {
  rectblock* g = Root();
  sectionblock* s = Sec(nullptr, {Box(100, 100, 300, 150)});
  rectblock* c = Box(150, 170, 250, 180);
  EXPECT_EQ(cross_blk_line(s, c, g), 0);
  NonText(g, 100, 158, 300, 160, kKindHLine);
  Solid(g->nonTextTail);
  EXPECT_EQ(cross_blk_line(s, c, g), 1);
  // A big frame over both separates the component at once in the frame-aware test.
  rectblock* g2 = Root();
  rectblock* frame = NonText(g2, 90, 90, 310, 190, kKindFrameTable);
  Solid(frame);
  EXPECT_EQ(cross_blk_line(s, c, g2), 0);
  EXPECT_EQ(cross_blk_line_nofrm(s, c, g2), 1);
}

}  // namespace
