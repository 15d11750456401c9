// Non-text classification on drawn shapes: lines and their edges, thick bars, frames, and
// halftones of dots.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ComponentFixture.h"
#include "NonTextClassification.h"

namespace {

using Classification = ComponentImage;

void Fill(uint8_t** image, int x0, int y0, int x1, int y1, uint8_t v = 1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) image[y][x] = v;
}

// A box of 100 x 40 at (4, 4) drawn with 2-pixel lines.
void Box(uint8_t** image) {
  Fill(image, 4, 4, 103, 5);
  Fill(image, 4, 42, 103, 43);
  Fill(image, 4, 4, 5, 43);
  Fill(image, 102, 4, 103, 43);
}

// The same box with a left side 8 pixels thick, moved 4 pixels in and back every `band` rows.
void WavyBox(uint8_t** image, int band) {
  Fill(image, 4, 4, 103, 5);
  Fill(image, 4, 42, 103, 43);
  Fill(image, 102, 4, 103, 43);
  for (int y = 6; y <= 41; ++y) {
    int off = (y - 6) / band % 2 ? 4 : 0;
    Fill(image, 4 + off, y, 11 + off, y);
  }
}

// A rule 200 x 5 at x 4 with 5 x 7 marks every 10 pixels touching it from above or below.
void RuleWithMarks(uint8_t** image, bool above, bool below) {
  Fill(image, 4, 11, 203, 15);
  for (int x = 24; x < 184; x += 10) {
    if (above) Fill(image, x, 4, x + 4, 10);
    if (below) Fill(image, x, 16, x + 4, 22);
  }
}

enum class Call { Discriminate, HSolid, FrameOutline, Frame };

TEST_F(Classification, DrawnShapes) {
  struct Case {
    const char* what;
    int width, height;
    std::function<void(uint8_t**)> draw;
    Call call;
    int expected;
  } cases[] = {
      {"a rule VSPOINTI high and 20 long", 40, 20, [](uint8_t** i) { Fill(i, 4, 4, 23, 6); }, Call::HSolid, kKindHLine},
      {"a rule VSPOINTI high and 300 long", 320, 20, [](uint8_t** i) { Fill(i, 4, 4, 303, 6); }, Call::HSolid,
       kKindHLine},
      // 7 columns with 10 white pixels: spread 10 x 700 / 294 = 23, density 3530 / 3600 = 98.
      {"a bar 1/6 inch high, 98 dense with a hole", 320, 30,
       [](uint8_t** i) {
         Fill(i, 4, 4, 303, 15);
         Fill(i, 100, 5, 106, 14, 0);
       },
       Call::Discriminate, kKindHalftone},
      // Evenly filled columns and at least VSFONT high: not a line, so never a thick one.
      {"a solid bar 1/6 inch high", 320, 30, [](uint8_t** i) { Fill(i, 4, 4, 303, 15); }, Call::Discriminate,
       kKindUnclassified},
      {"a rule with marks standing on it", 220, 30, [](uint8_t** i) { RuleWithMarks(i, true, false); },
       Call::Discriminate, kKindTableHLine},
      {"a rule with marks hanging below it", 220, 30, [](uint8_t** i) { RuleWithMarks(i, false, true); },
       Call::Discriminate, kKindMarkedHLine},
      {"a rule with marks on both sides", 220, 30, [](uint8_t** i) { RuleWithMarks(i, true, true); },
       Call::Discriminate, kKindUnclassified},
      {"a vertical rule 4 wide", 20, 220, [](uint8_t** i) { Fill(i, 4, 4, 7, 203); }, Call::Discriminate, kKindVLine},
      {"a drawn box, outline", 120, 60, Box, Call::FrameOutline, 1},
      {"a drawn box", 120, 60, Box, Call::Frame, 1},
      {"a drawn box, classified", 120, 60, Box, Call::Discriminate, kKindFrameTable},
      {"a bracket open on the right, outline", 120, 60,
       [](uint8_t** i) {
         Fill(i, 4, 4, 103, 5);
         Fill(i, 4, 42, 103, 43);
         Fill(i, 4, 4, 5, 43);
       },
       Call::FrameOutline, 0},
      {"a filled box, outline", 120, 60, [](uint8_t** i) { Fill(i, 4, 4, 103, 43); }, Call::FrameOutline, 1},
      {"a filled box", 120, 60, [](uint8_t** i) { Fill(i, 4, 4, 103, 43); }, Call::Frame, 0},
      {"a box whose side moves twice", 120, 60, [](uint8_t** i) { WavyBox(i, 16); }, Call::Frame, 1},
      {"a box whose side waves eight times", 120, 60, [](uint8_t** i) { WavyBox(i, 4); }, Call::Frame, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    uint8_t** image = Blank(c.width, c.height);
    c.draw(image);
    rectblock* root = Stage();
    std::vector<rectblock*> all = Children(root);
    ASSERT_EQ(all.size(), 1u);
    rectblock* e = all[0];
    e->kind = kKindUnclassified;
    int got = 0;
    switch (c.call) {
      case Call::Discriminate:
        frame_discriminate(image, e, 0);
        got = e->kind;
        break;
      case Call::HSolid:
        got = if_hsolid(image, e);
        break;
      case Call::FrameOutline:
        got = frame_test(e, 1, nullptr);
        break;
      case Call::Frame:
        got = frame_test(e, 1, image);
        break;
    }
    EXPECT_EQ(got, c.expected);
    TearDown();
  }
}

// A component of specks whose first non-text child is dense with long runs is a halftone.
TEST_F(Classification, SpecksAroundADenseShapeMakeAHalftone) {
  struct Case {
    const char* what;
    std::function<void(uint8_t**)> draw;
    int expected;
  } cases[] = {
      {"a solid block", [](uint8_t** i) { Fill(i, 4, 4, 43, 43); }, kKindHalftone},
      // Box fill 304 / 1600 and density inside the same: both below 51.
      {"a thin ring", [](uint8_t** i) { Fill(i, 4, 4, 43, 43), Fill(i, 6, 6, 41, 41, 0); }, kKindUnclassified},
      // Three quarters black, but no run as long as HSFONT below the top row.
      {"a comb of bars 3 wide", [](uint8_t** i) {
         Fill(i, 4, 4, 43, 4);
         for (int x = 4; x <= 40; x += 4) Fill(i, x, 5, x + 2, 43);
       },
       kKindUnclassified},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    uint8_t** image = Blank(60, 60);
    c.draw(image);
    rectblock* root = Stage();
    std::vector<rectblock*> all = Children(root);
    ASSERT_EQ(all.size(), 1u);
    Temporaries();
    std::vector<rectblock> specks(8);
    rectblock holder{};
    holder.kind = kKindUnclassified;
    holder.nonTextHead = holder.nonTextTail = all[0];
    for (size_t i = 0; i < specks.size(); ++i) {
      specks[i].width = specks[i].height = 2;
      if (i + 1 < specks.size()) specks[i].next = &specks[i + 1];
    }
    holder.textHead = &specks[0];
    nontext_classify(image, &holder, root, mLongRuns, mCollector);
    EXPECT_EQ(holder.kind, c.expected);
    TearDown();
  }
}

TEST_F(Classification, HalftoneOfDots) {
  struct Case {
    int tiny, total;
    uint32_t spm;
    int expected;
  } cases[] = {
      {7, 7, 0, 0}, {8, 15, 0, kKindHalftone}, {8, 16, 0, kKindHalftone}, {8, 17, 0, 0}, {8, 8, 0x40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tiny << " of " << c.total);
    spm_flag = c.spm;
    std::vector<rectblock> kids(size_t(c.total));
    for (size_t i = 0; i < kids.size(); ++i) {
      kids[i] = rectblock{};
      kids[i].width = uint16_t(int(i) < c.tiny ? 3 : 4);  // HSPOINTI wide is still a speck
      kids[i].height = 3;
      if (i + 1 < kids.size()) kids[i].next = &kids[i + 1];
    }
    rectblock parent{};
    parent.textHead = &kids[0];
    EXPECT_EQ(if_halftone(&parent), c.expected);
    EXPECT_EQ(parent.textCount, c.total);
    EXPECT_EQ(bool(parent.flags & kCompHalftoneDots), c.expected == kKindHalftone);
  }
  rectblock empty{};
  EXPECT_EQ(if_halftone(&empty), 0);
}

}  // namespace
