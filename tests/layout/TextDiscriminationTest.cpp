// Text and non-text: the rules on small reduced images, and the page-wide text scale of a
// printed page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComponentFixture.h"
#include "ImageReduction.h"
#include "Nesting.h"
#include "RecordLists.h"
#include "TestPage.h"
#include "TextDiscrimination.h"

namespace {

using Discrimination = ComponentImage;

// Marks of w x h pixels in a row, `gap` apart, from (x, y).
void Marks(uint8_t** image, int x, int y, int n, int w, int h, int gap) {
  // Successive marks start w + gap apart: ten marks 5 wide with a gap of 3 from x 100 start at
  // 100, 108 and so on to 172, the last ending at 176. The caller keeps them inside the image.
  for (int i = 0; i < n; ++i)
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x + i * (w + gap); xx < x + i * (w + gap) + w; ++xx) image[yy][xx] = 1;
}

TEST_F(Discrimination, SizesThatAreNotText) {
  struct Case {
    const char* what;
    int w, h;
    uint16_t kind;
  } cases[] = {
      {"a square 1.1 inches wide", 83, 83, kKindUnclassified},
      {"a rule 3 inches long and 2 pixels high", 225, 2, kKindHLine},
      {"a rule 3 inches long and 2 pixels wide", 2, 225, kKindVLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets up and tears down its own arena, so no component of one size is counted in
    // the next.
    SetUp();
    uint8_t** image = Blank(260, 260);
    Marks(image, 4, 4, 1, c.w, c.h, 0);
    // Row 240 lies below the tallest case, which ends at row 228, so the letters stay separate
    // components and must all remain text.
    Marks(image, 100, 240, 10, 5, 7, 3);  // some letters beside it
    rectblock* root = Stage();
    ASSERT_EQ(count_block(root->nonTextHead), 1);
    EXPECT_EQ(root->nonTextHead->width, c.w);
    EXPECT_EQ(root->nonTextHead->kind, c.kind);
    EXPECT_EQ(root->textCount, 10);
    for (rectblock* t = root->textHead; t; t = t->next) EXPECT_EQ(t->kind, kKindText);
    TearDown();
  }
}

TEST_F(Discrimination, ATallMarkIsNotTextInHorizontalWriting) {
  // Type 0 fixes horizontal writing and type 2 leaves the direction open; the same mark is judged
  // under both.
  for (int type : {0, 2}) {
    SCOPED_TRACE(type);
    SetUp();
    DOCUMENT_T = uint16_t(type);
    uint8_t** image = Blank(200, 60);
    Marks(image, 4, 4, 12, 5, 7, 3);  // letters: scale 7, height limit 13, big height 19
    // At 24 pixels it exceeds the big height of 19, so horizontal writing rejects it. With the
    // direction open it counts as a thirteenth text component.
    Marks(image, 150, 4, 1, 4, 24, 0);
    rectblock* root = Stage();
    EXPECT_EQ(count_block(root->nonTextHead), type == 0 ? 1 : 0);
    EXPECT_EQ(root->textCount, type == 0 ? 12 : 13);
    TearDown();
  }
}

TEST_F(Discrimination, AHeadBlockWhoseCopyIsALineGivesItsMarksBack) {
  // The top row and the right column form one mark whose box is 100 by 4. The 2 by 2 dot lies
  // inside that box but is cut off from the mark by the blank row above it, which is what makes
  // the mark a head block.
  std::vector<std::string> rows = {std::string(100, '#'), std::string(99, '.') + "#",
                                   ".##" + std::string(96, '.') + "#", ".##" + std::string(96, '.') + "#"};
  Image(rows);
  rectblock* root = Stage();
  ASSERT_EQ(count_block(root->nonTextHead), 1);
  rectblock* line = root->nonTextHead;
  EXPECT_EQ(line->kind, kKindHLine);
  EXPECT_EQ(line->flags & kCompRoleMask, 0) << "the copy took the head block's place";
  EXPECT_NE(line->rows, nullptr);
  EXPECT_EQ(line->seq, 1);
  ASSERT_EQ(count_block(root->textHead), 1);
  rectblock* dot = root->textHead;
  // The dot starts in column 1 of the drawing, and the image is shifted by its border.
  EXPECT_EQ(dot->x0, kBorder + 1);
  EXPECT_EQ(dot->kind, kKindText);
}

// Reduced row of a full-resolution one at 300 dpi, on a page analysed whole.
int RY(int y) { return y / 4 + 1; }

TEST(PageDiscrimination, TheTextScaleIsTheMeanOfTheMeasuredWordsAndTheTitlesLettersAreNotText) {
  TestPage page = MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300);
  // Holding 64-bit words gives 8 MiB with 8-byte alignment; the sizes passed on are in bytes,
  // hence the factor of 8.
  std::vector<uint64_t> work(1 << 20);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  BSRect whole{0, 0, page.width - 1, page.height - 1};

  // At four to one the glyphs of a word partly run together, so the marks are read from the
  // stage's input: the 8-connected sets of the page reduced as the driver reduces it, found
  // by a plain flood fill. The title's are its letters.
  bm_init(work.data(), work.size() * 8);
  // The reduction takes its source and target from these globals, so they are set before
  // build_reduced_image.
  scimg = ScanImage{image.baseAddr, image.rowBytes, 0, image.height, image.resolution};
  trect = TargetRect{0, 0, page.width, page.height};
  DOCUMENT_T = 2;
  build_reduced_image(4);
  int W = reduce_image.width, H = reduce_image.height;
  std::vector<uint8_t> seen(size_t(W) * H, 0);
  const TestPageRect& title = page.blocks[0].rect;
  ASSERT_EQ(page.blocks[0].kind, "title");
  int64_t heights = 0, widths = 0, n = 0;
  std::vector<TestPageRect> titleLetters;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (!reduce_image.rows[y][x] || seen[size_t(y) * W + x]) continue;
      TestPageRect box{x, y, x, y};
      std::vector<std::pair<int, int>> todo{{x, y}};
      // Marked when queued rather than when taken out, so no pixel enters the list twice.
      seen[size_t(y) * W + x] = 1;
      while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        box = {std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px), std::max(box.y1, py)};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int qx = px + dx, qy = py + dy;
            // Neighbours are read without a range check, which relies on the outermost rows and
            // columns of the reduced image being blank.
            if (!reduce_image.rows[qy][qx] || seen[size_t(qy) * W + qx]) continue;
            seen[size_t(qy) * W + qx] = 1;
            todo.push_back({qx, qy});
          }
      }
      // One row of slack on each side absorbs rounding in the reduction. Title letters are kept
      // apart so they do not enter the means.
      if (box.y0 >= RY(title.y0) - 1 && box.y1 <= RY(title.y1) + 1) {
        titleLetters.push_back(box);
        continue;
      }
      int h = box.y1 - box.y0 + 1, w = box.x1 - box.x0 + 1;
      // Marks of 3 pixels or less in either direction are left out of the measured scale.
      if (h <= 3 || w <= 3) continue;
      heights += h;
      widths += w;
      ++n;
    }
  // The same work buffer serves BlockSelection next, so the hand measurement has to be finished
  // and its arena released here.
  bm_free_allmem();
  ASSERT_GT(n, 100);
  ASSERT_EQ(titleLetters.size(), 10u) << "the letters of PAGE LAYOUT stay apart";

  int32_t error = 0;
  BSSetSpecMode(0x10000);
  ASSERT_NE(BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error), nullptr);
  BSSetSpecMode(0);
  EXPECT_EQ(total_text, n);
  // Means are in tenths of a pixel and cut off: heights adding up to 715 over 100 marks give 71,
  // that is 7.1 pixels.
  EXPECT_EQ(text_length, heights * 10 / n);
  EXPECT_EQ(text_width, widths * 10 / n);
  for (const TestPageRect& t : titleLetters) {
    bool found = false;
    // The boxes must agree exactly, which works because both sides use the coordinates of the same
    // reduction.
    for (rectblock* c = firstblock->nonTextHead; c; c = c->next)
      found = found || (c->x0 == t.x0 && c->x1 == t.x1 && c->y0 == t.y0 && c->y1 == t.y1);
    EXPECT_TRUE(found) << "a title letter is not text";
  }
  // Comes last because the loop above still walks the component tree.
  FreeBlockInfo();
}

}  // namespace
