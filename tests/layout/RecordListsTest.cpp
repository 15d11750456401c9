// List operations, sorts and the rectangle and range arithmetic the stages share.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Geometry.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "bm.h"

namespace {

// Exercises the linked lists of blocks and sections, the sorts over them, and the rectangle and
// range arithmetic. The list tests allocate their records from a small arena set up for each test,
// link them under a parent and then read the chain from its head, along with the parent's tail,
// count and rectangle where a call changes them. The arithmetic tests need no arena and work on
// plain arrays of x0, x1, y0, y1, width and height. Coordinates are inclusive at both ends, and
// shares are given in parts of 10000.
class Records : public ::testing::Test {
 protected:
  void SetUp() override { bm_init(mArea.data(), mArea.size() * sizeof(uint64_t)); }
  void TearDown() override { bm_free_allmem(); }

  // The arguments go x0, x1, y0, y1, whereas set_rect takes x0, y0, x1, y1; swapping the middle
  // two gives a different rectangle without any error.
  static rectblock* Block(int x0, int x1, int y0, int y1) {
    rectblock* b = bm_block_rect(1);
    set_rect(b, x0, y0, x1, y1);
    return b;
  }

  static std::vector<rectblock*> Chain(rectblock* first) {
    std::vector<rectblock*> v;
    for (rectblock* b = first; b; b = b->next) v.push_back(b);
    return v;
  }

 private:
  std::vector<uint64_t> mArea = std::vector<uint64_t>(8192);
};

// Among equal tops, a new text goes after an existing one if its left edge is at or beyond that
// one's right edge. The child ends at x 20, so a block starting at 20 goes after it and one
// starting at 19 goes before. The block with top 40 stays last in both cases.
TEST_F(Records, TextInsertionOrdersByTopThenByRightEdgeAgainstLeftEdge) {
  struct Case {
    int x0;
    bool after;
  } cases[] = {{20, true}, {19, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0);
    rectblock* parent = Block(0, 100, 0, 100);
    rectblock* child = Block(10, 20, 10, 30);
    add_rectblock(1, child, parent);
    rectblock* later = Block(0, 5, 40, 50);
    add_rectblock(1, later, parent);
    rectblock* b = Block(c.x0, c.x0 + 5, 10, 12);
    add_rectblock(1, b, parent);
    std::vector<rectblock*> want = c.after ? std::vector<rectblock*>{child, b, later} : std::vector<rectblock*>{b, child, later};
    EXPECT_EQ(Chain(parent->textHead), want);
    EXPECT_EQ(parent->textTail, later);
    EXPECT_EQ(parent->textCount, 3);
  }
}

TEST_F(Records, NonTextInsertionGoesAfterEqualTopsAndGrowsTheParent) {
  rectblock* parent = Block(0, 0, 0, 0);
  // Height 0 marks the parent as empty. Without that, its zero rectangle would join the union and
  // x0 would stay 0, not become 1.
  parent->height = 0;  // an empty parent takes the first child's rectangle
  rectblock* a = Block(5, 9, 20, 30);
  rectblock* b = Block(50, 60, 10, 12);
  rectblock* c = Block(1, 2, 20, 22);
  add_rectblock(0, a, parent);
  add_rectblock(0, b, parent);
  add_rectblock(0, c, parent);
  EXPECT_EQ(Chain(parent->nonTextHead), (std::vector<rectblock*>{b, a, c}));
  EXPECT_EQ(parent->textCount, 0);
  EXPECT_EQ(parent->x0, 1);
  EXPECT_EQ(parent->x1, 60);
  EXPECT_EQ(parent->y0, 10);
  EXPECT_EQ(parent->y1, 30);
  EXPECT_EQ(parent->width, 60);
  EXPECT_EQ(parent->height, 21);

  rectblock* other = Block(0, 100, 0, 100);
  // The first two arguments name the lists, 0 for non-text and 1 for text: the block leaves the
  // non-text list of one parent and enters the text list of the other.
  transfer_block(0, 1, a, parent, other);
  EXPECT_EQ(Chain(parent->nonTextHead), (std::vector<rectblock*>{b, c}));
  EXPECT_EQ(other->textHead, a);
  EXPECT_EQ(other->textCount, 1);
}

TEST_F(Records, RemovingKeepsFirstAndLastRight) {
  rectblock* parent = Block(0, 100, 0, 100);
  rectblock* k[4];
  for (int i = 0; i < 4; ++i) k[i] = new_rectblock(parent);
  EXPECT_EQ(parent->textCount, 4);
  remove_textblock(k[1], parent);  // a middle one
  EXPECT_EQ(Chain(parent->textHead), (std::vector<rectblock*>{k[0], k[2], k[3]}));
  // A removed block must not keep its old links, or it would still lead into the list it has left.
  EXPECT_EQ(k[1]->prev, nullptr);
  EXPECT_EQ(k[1]->next, nullptr);
  remove_textblock(k[0], parent);  // the first
  EXPECT_EQ(parent->textHead, k[2]);
  EXPECT_EQ(k[2]->prev, nullptr);
  remove_textblock(k[3], parent);  // the last
  EXPECT_EQ(parent->textTail, k[2]);
  EXPECT_EQ(k[2]->next, nullptr);
  remove_textblock(k[2], parent);  // the only one
  EXPECT_EQ(parent->textHead, nullptr);
  EXPECT_EQ(parent->textTail, nullptr);
  EXPECT_EQ(parent->textCount, 0);

  sectionblock* s = bm_sectionblock(1);
  sectionblock* n1 = new_ntsection(s);
  sectionblock* n2 = new_ntsection(s);
  EXPECT_EQ(n1->seq, 1);
  EXPECT_EQ(n2->seq, 2);
  remove_section(nontext_list(s), n2);
  EXPECT_EQ(s->nonTextTail, n1);
  EXPECT_EQ(count_section(s->nonTextHead), 1);
}

TEST_F(Records, ALineShrinksToTheComponentsLeftInIt) {
  sectionline line{};
  rectblock* a = Block(0, 9, 0, 9);
  rectblock* b = Block(20, 29, 5, 14);
  rectblock* c = Block(40, 49, 2, 30);
  // The list works on the line's own first and last, so appending fills the line. Its rectangle is
  // still all zero and is first worked out by the removal below.
  reclist<rectblock> chain{line.first, line.last};
  list_append(chain, a);
  list_append(chain, b);
  list_append(chain, c);
  remove_block_from_line(c, &line);
  EXPECT_EQ(line.x0, 0);
  EXPECT_EQ(line.x1, 29);
  EXPECT_EQ(line.y1, 14);
  EXPECT_EQ(line.width, 30);
  // Only a and b are left, covering y 0..14, so the height is 15.
  EXPECT_EQ(line.height, 15);
  remove_block_from_line(a, &line);
  remove_block_from_line(b, &line);
  // Removing a had moved the left edge to 20, that of b. Removing b leaves nothing to measure, so
  // that value stays.
  EXPECT_EQ(line.x0, 20) << "an emptied line keeps its rectangle";
  EXPECT_EQ(line.first, nullptr);
}

TEST_F(Records, HeapSortsLeaveEqualKeysInTheirOwnOrders) {
  // Worked by hand over three equal keys A, B, C: the strict sort ends B, C, A and the one
  // that takes the right child and sifts over equal keys ends A, B, C.
  rectblock* parent = Block(0, 100, 0, 100);
  rectblock* abc[3];
  for (int i = 0; i < 3; ++i) {
    abc[i] = new_rectblock(parent);
    abc[i]->x0 = 7;
    abc[i]->y0 = 7;
  }
  int n = 0;
  rectblock** byX = hpsort_x_blocklist(parent->textHead, &n);
  ASSERT_EQ(n, 3);
  // With the strict sort, A stays on top of the heap and is placed last. C then comes up from the
  // end, B does not beat it, so C goes in the middle and B first.
  EXPECT_EQ(std::vector<rectblock*>(byX, byX + 3), (std::vector<rectblock*>{abc[1], abc[2], abc[0]}));
  rectblock** byY = hpsort_y_blocklist(parent->textHead, &n);
  EXPECT_EQ(std::vector<rectblock*>(byY, byY + 3), (std::vector<rectblock*>{abc[0], abc[1], abc[2]}));
  // The temporary arrays are given back newest first, each with the size it was taken with.
  bm_free_tmpmem(byY, 3 * sizeof(rectblock*));
  bm_free_tmpmem(byX, 3 * sizeof(rectblock*));

  // Distinct keys come out ascending from both, and the bubble sort keeps ties in order.
  int16_t keys[] = {5, -2, 9, 5, 0};
  rectblock* mixed = Block(0, 100, 0, 100);
  for (int16_t k : keys) new_rectblock(mixed)->y0 = k;
  std::vector<rectblock*> before = Chain(mixed->textHead);
  rectblock** sorted = hpsort_y_blocklist(mixed->textHead, &n);
  for (int i = 0; i + 1 < n; ++i) EXPECT_LE(sorted[i]->y0, sorted[i + 1]->y0);
  bm_free_tmpmem(sorted, size_t(n) * sizeof(rectblock*));
  // The sort finds its key by byte offset within the record and re-links the list itself, so head
  // and tail are passed by address. The two blocks with key 5 stay in their order, before[0] ahead
  // of before[3].
  bbsort_blocklink(&mixed->textHead, &mixed->textTail, offsetof(rectblock, y0));
  EXPECT_EQ(Chain(mixed->textHead), (std::vector<rectblock*>{before[1], before[4], before[0], before[3], before[2]}));
  EXPECT_EQ(mixed->textTail, before[2]);
  EXPECT_EQ(mixed->textHead->prev, nullptr);

  EXPECT_EQ(hpsort_x_blocklist(nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(Records, SectionsReLinkByTop) {
  sectionblock* s = bm_sectionblock(1);
  int16_t tops[] = {30, 10, 20};
  sectionblock* k[3];
  for (int i = 0; i < 3; ++i) (k[i] = new_section(s))->y0 = tops[i];
  // Taken after the sections are allocated, so that only the sort's own temporary memory could
  // move it.
  uint32_t low = mem1->lowTop;
  sort_tntsec_of(text_list(s));
  EXPECT_EQ(s->textHead, k[1]);
  EXPECT_EQ(k[1]->next, k[2]);
  EXPECT_EQ(k[2]->next, k[0]);
  EXPECT_EQ(s->textTail, k[0]);
  EXPECT_EQ(k[0]->prev, k[2]);
  EXPECT_EQ(mem1->lowTop, low) << "the array is given back";
}

TEST(Geometry, RatiosRangesAndUnions) {
  const int16_t a[] = {0, 9, 0, 9, 10, 10}, b[] = {5, 20, 0, 9, 16, 10};
  uint16_t share[2];
  EXPECT_EQ(cover_rect(a, b, share), 3);
  // The common x range 5..9 is 5 of a's 10 pixels, which gives 5000; the y ranges agree fully,
  // which gives 10000. The result 3 stands for an overlap on both axes.
  EXPECT_EQ(share[0], 5000);
  EXPECT_EQ(share[1], 10000);
  const int16_t far[] = {30, 40, 30, 40, 11, 11};
  EXPECT_EQ(cover_rect(a, far, share), 0);
  EXPECT_EQ(share[0], 0);

  // The ranges share pixel 2 alone, one of the three in 0..2, hence 3333.
  EXPECT_EQ(cover_range(0, 2, 2, 9), 3333);
  EXPECT_EQ(cover_range(0, 2, 3, 9), 0);
  EXPECT_EQ(cover_range(0, 29999, 0, 0), 1) << "one pixel of 30000 is still some";
  int16_t other = -5;
  // Five pixels are shared by ranges of 10 and 20, which gives 5000 and 2500. One share is
  // returned and the other comes back through the pointer, so the min and max versions swap them.
  EXPECT_EQ(min_overlap(0, 9, 5, 24, &other), 2500);
  EXPECT_EQ(other, 5000);
  EXPECT_EQ(max_overlap(0, 9, 5, 24, &other), 5000);
  EXPECT_EQ(other, 2500);
  EXPECT_EQ(max_overlap(0, 9, 10, 24, &other), 0);
  EXPECT_EQ(other, 0);

  // One common pixel of a 200 x 200 square is below a part in 10000.
  const int16_t big[] = {0, 199, 0, 199, 200, 200}, corner[] = {199, 300, 199, 300, 102, 102};
  uint16_t ra = 0, rb = 0;
  EXPECT_EQ(touch_bs_rect(big, corner, &ra, &rb), 1);
  EXPECT_EQ(ra, 1);
  EXPECT_EQ(rb, 1);
  EXPECT_EQ(touch_bs_rect(a, far, &ra, &rb), 0);
  EXPECT_EQ(ra, 0);

  int16_t out[4];
  EXPECT_EQ(interact_rect(a, b, out), 3);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 9);
  const int16_t beside[] = {0, 9, 20, 29};
  // Only the x ranges meet here, so the result is 1 and the y part of the output is set to -1.
  EXPECT_EQ(interact_rect(a, beside, out), 1);
  EXPECT_EQ(out[2], -1);

  int16_t target[] = {3, 4, 3, 4, 2, 2};
  const int16_t flat[] = {0, 50, 0, 50, 51, 0};
  // A rectangle of height 0 counts as empty and leaves the target as it was. An empty target, as
  // in the next case, takes over the other rectangle whole.
  compare_erect(flat, target);
  EXPECT_EQ(std::vector<int16_t>(target, target + 6), (std::vector<int16_t>{3, 4, 3, 4, 2, 2}));
  int16_t empty[] = {0, 0, 0, 0, 0, 0};
  compare_erect(a, empty);
  EXPECT_EQ(std::vector<int16_t>(empty, empty + 6), (std::vector<int16_t>{0, 9, 0, 9, 10, 10}));
  compare_erect(b, target);
  EXPECT_EQ(std::vector<int16_t>(target, target + 6), (std::vector<int16_t>{3, 20, 0, 9, 18, 10}));
  EXPECT_EQ(if_bs_rect_within(b, a), 0);
  EXPECT_EQ(if_bs_rect_within(a, a), 1);
}

TEST(Geometry, NumbersOfHistogramsAndArrays) {
  const int32_t zeros[5] = {};
  int32_t mean = -1;
  EXPECT_EQ(average(zeros, 4, &mean), 0);
  EXPECT_EQ(mean, 0);
  const int32_t h[] = {99, 1, 0, 1};  // index 0 is not part of the histogram
  // Indices 1 to 3 hold the counts 1, 0 and 1, so the mean is (1 + 3) / 2 = 2, returned in tenths
  // as 20.
  EXPECT_EQ(average(h, 3, &mean), 20);
  int32_t var = -1;
  EXPECT_EQ(std_array(h, 1, 3, &var), 10);  // (100 + 100) / 20
  // An empty histogram gives 0, with no division by its zero total.
  EXPECT_EQ(std_array(zeros, 1, 4, &var), 0);

  int16_t values[] = {-7, 5, 3, 9, 1};
  // The sort counts from 1: element 0 is left alone and elements 1 to n are put in order, so the
  // array needs n + 1 entries.
  quick_sort(values, 4);
  EXPECT_EQ(std::vector<int16_t>(values, values + 5), (std::vector<int16_t>{-7, 1, 3, 5, 9}));
  int16_t one[] = {-7, 4, 2};
  quick_sort(one, 1);
  EXPECT_EQ(std::vector<int16_t>(one, one + 3), (std::vector<int16_t>{-7, 4, 2}));
  int16_t bubble[] = {3, -1, 2, -1};
  do_bubblesort(bubble, 4);
  EXPECT_EQ(std::vector<int16_t>(bubble, bubble + 4), (std::vector<int16_t>{-1, -1, 2, 3}));
  // The bounds are indices and leave out the 3 at index 3, so the largest of -1 and 2 is returned.
  EXPECT_EQ(max_of_array(1, 2, bubble), 2);

  // The larger size over the smaller, in tenths: 10 / 3 gives 33 in either order. A size of 0, or
  // a ratio too large for 16 bits, gives 32767.
  EXPECT_EQ(size_diff_long(3, 10), 33);
  EXPECT_EQ(size_diff_long(10, 3), 33);
  EXPECT_EQ(size_diff_long(0, 5), 32767);
  EXPECT_EQ(size_diff_long(1, 10000), 32767) << "beyond 16 bits";
}

// Texts, titles and rules count as childless even when a child is linked. Pictures and halftones
// depend on their non-text list, while tables, regions, noise and unclassified sections give 0
// even with that list empty.
TEST(Geometry, WhichSectionsHaveNoChildren) {
  sectionblock child{};
  struct Case {
    uint16_t kind;
    bool withChild;
    int none;
  } cases[] = {
      {kKindText, true, 1},       {kKindHLine, false, 1},   {kKindSlantedVLine, false, 1}, {kKindTitle2, true, 1},
      {kKindPicture, false, 1},   {kKindPicture, true, 0},  {kKindHalftone, true, 0},      {kKindTable, false, 0},
      {kKindRegion, false, 0},    {kKindNoise, false, 0},   {kKindUnclassified, false, 0},
  };
  for (const Case& c : cases) {
    sectionblock s{};
    s.kind = c.kind;
    s.nonTextHead = c.withChild ? &child : nullptr;
    EXPECT_EQ(HasNoChildren(&s), c.none) << c.kind;
  }
}

}  // namespace
