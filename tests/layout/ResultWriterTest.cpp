// The result buffer of hand-built layout trees, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "HandBuiltTree.h"
#include "LayoutRecords.h"
#include "RecordLists.h"
#include "ResultWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, whatever the byte order of the host, and drops the bits above 16. The
// index is unchecked, so `at + 1` must lie inside the buffer.
void P16(Bytes& b, size_t at, unsigned v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void P32(Bytes& b, size_t at, unsigned v) {
  P16(b, at, v & 0xFFFF);
  P16(b, at + 2, v >> 16);
}
// The shift binds tighter than the `|`, so the bytes 0x94, 0x00 read as 148.
unsigned G16(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }

// The common part of record i as the reader expects it.
struct Head {
  unsigned id, x, y, w, h, type, order, group;
};
// Records are 48 bytes each behind a 16-byte header. The eight shared fields fill bytes 0 to 15,
// and the type-specific part starts at byte 32. Record 1 thus begins at 64 and 96 is returned.
// Bytes 16 to 31 are left alone; a table's data offset goes there, at byte 24.
size_t Record(Bytes& b, size_t i, const Head& r) {
  size_t at = 16 + 48 * i;
  unsigned v[] = {r.id, r.x, r.y, r.w, r.h, r.type, r.order, r.group};
  for (int k = 0; k < 8; ++k) P16(b, at + 2 * k, v[k]);
  return at + 32;  // where the type-specific part starts
}

// The data block of a table that is not ruled, at `at`: its left x and top y as its borders.
void UnruledTableBlock(Bytes& b, unsigned at, unsigned x, unsigned y) {
  P32(b, at, 3);
  // The offset counts from the start of the buffer, not of the block, so it changes whenever the
  // block lands elsewhere.
  P32(b, at + 4, at + 16);
  // The size includes its own four bytes: 4 + 2 * 2 = 8. The whole block therefore takes 16 + 8 =
  // 24 bytes.
  P32(b, at + 16, 8);
  P16(b, at + 20, x);
  P16(b, at + 22, y);
}

// `size` is the length of the buffer and `total` the bytes the writer reports as used; they differ
// where a test offers more room than needed.
Bytes Header(size_t size, unsigned total, unsigned count) {
  Bytes b(size, 0);
  P32(b, 0, total);
  P16(b, 4, count);
  return b;
}

class Writer : public ::testing::Test, protected SectionStore {
 protected:
  sectionblock* Page() { return Sec(kKindUnclassified, 0, 0, 99, 199); }
  // A line's first component, with outline rows and column runs it owns.
  rectblock* Component(sectionblock* line, int y0, int y1) {
    // The reference stays good while later components are added, because a deque does not move its
    // elements when it grows at the end.
    rectblock& c = mComponents.emplace_back();
    c.y0 = int16_t(y0);
    c.y1 = int16_t(y1);
    line->compHead = line->compTail = &c;
    return &c;
  }
  uint16_t** Rows(std::vector<std::vector<uint16_t>> rows) {
    auto& store = mRuns.emplace_back(std::move(rows));
    auto& table = mTables.emplace_back();
    // One pointer per row. The table's address is taken only after the last push_back, since
    // growth could move it; the rows themselves are not changed again.
    for (auto& r : store) table.push_back(r.data());
    return table.data();
  }
  uint16_t* Runs(std::vector<uint16_t> runs) { return mRuns.emplace_back(1, std::move(runs)).back().data(); }

  // The buffer's own size is the capacity, so a test sets the room by sizing `out`. The result is
  // 0 on success and 2 when the room runs out.
  static int Write(sectionblock* root, Bytes& out) { return bp_LinearizeTree(root, out.data(), int32_t(out.size()), 0); }

 private:
  // These own what the sections point to, so they must live until the tree has been written.
  std::deque<rectblock> mComponents;
  std::deque<std::vector<std::vector<uint16_t>>> mRuns;
  std::deque<std::vector<uint16_t*>> mTables;
};

TEST_F(Writer, APageAloneFillsSixtyFourBytes) {
  sectionblock* root = Page();
  Bytes out(64, 0xEE), want = Header(64, 64, 1);
  Record(want, 0, {1, 0, 0, 100, 200, 14, 0, 0});
  ASSERT_EQ(Write(root, out), 0);
  EXPECT_EQ(out, want);
  // The header and one record need 16 + 48 = 64 bytes, so 63 is one too few.
  Bytes small(63, 0xEE);
  EXPECT_EQ(Write(root, small), 2);
}

TEST_F(Writer, OneTextBlockTakesAHundredAndTwelveBytes) {
  sectionblock* root = Page();
  sectionblock* t = Text(root, Sec(kKindText, 10, 20, 59, 39, 5));
  t->dir = kDirVertical;
  Bytes out(112, 0xEE), want = Header(112, 112, 2);
  P16(want, Record(want, 0, {1, 0, 0, 100, 200, 14, 0, 0}), 1);
  // The section's order 5 comes out as 1: orders are renumbered in sequence. The byte at 5 is 2
  // for this vertical text, where the other texts expect 1.
  want[Record(want, 1, {2, 10, 20, 50, 20, 1, 1, 0}) + 5] = 2;
  ASSERT_EQ(Write(root, out), 0);
  EXPECT_EQ(out, want);

  // Full midway: the header stays as cleared, neither count nor total written.
  Bytes short_(111, 0xEE);
  EXPECT_EQ(Write(root, short_), 2);
  EXPECT_EQ(Bytes(short_.begin(), short_.begin() + 16), Bytes(16, 0));
}

TEST_F(Writer, ATableWithCaptionsIsAGroupWithItsContentsOutsideIt) {
  sectionblock* root = Page();
  sectionblock* table = NonText(root, Sec(kKindTable, 100, 100, 299, 199, 2));
  Text(table, Sec(kKindText, 100, 80, 299, 95, 0, kAttrCaption | kAttrCaptionBefore));
  Text(table, Sec(kKindText, 110, 110, 150, 120, 1));
  Text(table, Sec(kKindText, 100, 205, 299, 215, 3, kAttrCaption));

  Bytes out(400, 0xEE), want = Header(400, 328, 6);
  P16(want, Record(want, 0, {1, 0, 0, 100, 200, 14, 0, 0}), 1);
  // The group's box is the union of table and captions: rows 80 to 215 make a height of 136. Its
  // count of 3 covers the two captions and the table, while the page counts just the group.
  P16(want, Record(want, 1, {2, 100, 80, 200, 136, 15, 0, 0}) + 4, 3);
  want[Record(want, 2, {3, 100, 80, 200, 16, 3, 1, 1}) + 5] = 1;
  size_t part = Record(want, 3, {4, 100, 100, 200, 100, 13, 2, 1});
  P16(want, part + 4, 1);
  want[part + 6] = 1;
  want[part + 7] = 4;
  // Six records end at 16 + 6 * 48 = 304, where the table's data begin; 24 bytes more give the
  // total of 328.
  P32(want, 16 + 48 * 3 + 24, 304);
  // The text inside the table takes its place in the reading order between table and second
  // caption, but has group 0.
  want[Record(want, 4, {5, 110, 110, 41, 11, 1, 3, 0}) + 5] = 1;
  want[Record(want, 5, {6, 100, 205, 200, 11, 3, 4, 1}) + 5] = 1;
  UnruledTableBlock(want, 304, 100, 100);
  ASSERT_EQ(Write(root, out), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 328), Bytes(want.begin(), want.begin() + 328));

  // Three records end at 160 and a fourth would need 208, so the room gives out after some records
  // are already written.
  Bytes midway(200, 0xEE);
  EXPECT_EQ(Write(root, midway), 2);
  EXPECT_EQ(Bytes(midway.begin(), midway.begin() + 16), Bytes(16, 0));
}

TEST_F(Writer, NonTextOfOrderZeroComesAfterEveryTextSibling) {
  sectionblock* root = Page();
  Text(root, Sec(kKindText, 0, 0, 9, 9, 5));
  Text(root, Sec(kKindText, 0, 20, 9, 29, 9));
  NonText(root, Sec(kKindHalftone, 0, 10, 9, 19, 7));
  // With orders 5, 9, 7 and 0 the expected sequence is 5, 7, 9, 0: zero means last here, not
  // first.
  NonText(root, Sec(kKindPicture, 0, 30, 9, 39, 0))->picFlag = 1;

  Bytes out(16 + 48 * 5), want = Header(out.size(), unsigned(out.size()), 5);
  P16(want, Record(want, 0, {1, 0, 0, 100, 200, 14, 0, 0}), 4);
  want[Record(want, 1, {2, 0, 0, 10, 10, 1, 1, 0}) + 5] = 1;
  Record(want, 2, {3, 0, 10, 10, 10, 4, 2, 0});
  want[Record(want, 3, {4, 0, 20, 10, 10, 1, 3, 0}) + 5] = 1;
  P16(want, Record(want, 4, {5, 0, 30, 10, 10, 5, 4, 0}) + 4, 1);
  ASSERT_EQ(Write(root, out), 0);
  EXPECT_EQ(out, want);
}

TEST_F(Writer, LinesRunAlongTheirSlantAndCapTheirThickness) {
  sectionblock* root = Page();
  // Falls to the left: ends at x 200 above and 100 below, 58 rows down: 30 degrees, so 120.
  sectionblock* left = NonText(root, Sec(kKindSlantedVLine, 95, 10, 205, 68));
  rectblock* c = Component(left, 10, 68);
  c->rows = Rows({{1, 1, 190, 200}, {1, 1, 90, 100}});
  c->reducedHeight = 2;
  // Falls to the right over the same rows: 30 degrees.
  sectionblock* right = NonText(root, Sec(kKindSlantedHLine, 95, 10, 205, 68));
  rectblock* d = Component(right, 10, 68);
  d->rows = Rows({{1, 1, 90, 100}, {1, 1, 190, 200}});
  d->reducedHeight = 2;
  // Dotted horizontal lines whose longest vertical runs (columns 1, 11, ...) are 120, 600 and 96.
  int runs[] = {120, 600, 96};
  for (int run : runs) {
    sectionblock* h = NonText(root, Sec(kKindHLine, 10, 40, 60, 50, 0, kAttrDotted));
    rectblock* k = Component(h, 40, 50);
    std::vector<uint16_t> table(2 * 13, 0);
    // Entries are pairs of first and last row, one pair per column. Only pair 11 is filled, so the
    // thickness can come from that column alone.
    table[2 * 11] = 7;
    // The end is inclusive: a run of 120 goes from 7 to 126.
    table[2 * 11 + 1] = uint16_t(7 + run - 1);
    k->columnRuns = Runs(table);
    k->reducedWidth = 12;
  }
  sectionblock* bare = NonText(root, Sec(kKindVLine, 70, 0, 72, 99));  // no component at all

  Bytes out(16 + 48 * 7), want = Header(out.size(), unsigned(out.size()), 7);
  P16(want, Record(want, 0, {1, 0, 0, 100, 200, 14, 0, 0}), 6);
  // Thickness is half the longest run: 96 gives 48, but 60 and 300 both become 4 instead of being
  // cut to a limit. Level and upright lines run through the middle of their box, as y = (40 + 50)
  // / 2 = 45. A slanted line starts at its upper end, so x0 may exceed x1.
  struct Line {
    unsigned type, x0, y0, x1, y1, dotted, thickness;
  } lines[] = {
      {8, 205, 10, 95, 68, 1, 2},  // 11 wide at 30 degrees: 11 * sin 30 / 2
      {8, 95, 10, 205, 68, 1, 2},
      {6, 10, 45, 60, 45, 2, 4},   // 60
      {6, 10, 45, 60, 45, 2, 4},   // 300
      {6, 10, 45, 60, 45, 2, 48},
      {7, 71, 0, 71, 99, 1, 0},
  };
  for (size_t i = 0; i < 6; ++i) {
    // The null entries are the three dotted lines, which share one box of 51 x 11.
    const sectionblock* s = i == 0 ? left : i == 1 ? right : i == 5 ? bare : nullptr;
    unsigned x = s ? unsigned(s->x0) : 10, y = s ? unsigned(s->y0) : 40;
    unsigned w = s ? unsigned(s->width) : 51, h = s ? unsigned(s->height) : 11;
    size_t part = Record(want, i + 1, {unsigned(i + 2), x, y, w, h, lines[i].type, unsigned(i + 1), 0});
    P16(want, part, lines[i].x0);
    P16(want, part + 2, lines[i].y0);
    P16(want, part + 4, lines[i].x1);
    P16(want, part + 6, lines[i].y1);
    want[part + 8] = uint8_t(lines[i].dotted);
    want[part + 9] = uint8_t(lines[i].thickness);
  }
  ASSERT_EQ(Write(root, out), 0);
  EXPECT_EQ(out, want);
}

TEST_F(Writer, RuledTableDataFollowTheRecordsPaddedAtTheOffsetNamed) {
  int16_t cols[] = {10, 20, 30, 40}, rows[] = {5, 15, 25};
  auto ruledTable = [&] {
    sectionblock* t = Sec(kKindFrameTable, 10, 5, 40, 25, 1, kAttrRuled);
    // The counts are of cells, so each border array holds one entry more: four for 3 columns,
    // three for 2 rows.
    t->columns = 3;
    t->lines = 2;
    t->columnBorders = cols;
    t->rowBorders = rows;
    return t;
  };
  sectionblock* root = Page();
  NonText(root, ruledTable());
  NonText(root, Sec(kKindTable, 50, 60, 70, 80, 2));

  Bytes out(400, 0xEE), want = Header(400, 220, 3);
  P16(want, Record(want, 0, {1, 0, 0, 100, 200, 14, 0, 0}), 2);
  size_t part = Record(want, 1, {2, 10, 5, 31, 21, 13, 1, 0});
  want[part + 6] = 1;
  want[part + 7] = 4;
  want[part + 8] = 1;
  want[part + 10] = 3;
  want[part + 11] = 2;
  P32(want, 16 + 48 + 24, 160);
  part = Record(want, 2, {3, 50, 60, 21, 21, 13, 2, 0});
  want[part + 6] = 1;
  want[part + 7] = 4;
  P32(want, 16 + 96 + 24, 196);
  P32(want, 160, 3);
  P32(want, 164, 176);
  // Seven borders of two bytes plus the size field itself: 14 + 4 = 18.
  P32(want, 176, 18);  // 2 * (3 + 2) + 8
  unsigned borders[] = {10, 20, 30, 40, 5, 15, 25};
  for (int i = 0; i < 7; ++i) P16(want, 180 + 2 * i, borders[i]);
  // 194 and 195 pad the data to 20 bytes.
  UnruledTableBlock(want, 196, 50, 60);
  ASSERT_EQ(Write(root, out), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 220), Bytes(want.begin(), want.begin() + 220));

  // Exactly enough room: the block is staged at the very end and slides down behind the records.
  sectionblock* alone = Page();
  NonText(alone, ruledTable());
  // Two records end at 112, and the padded block takes 16 + 20 = 36 bytes: 148 in all.
  Bytes exact(148, 0xEE);
  ASSERT_EQ(Write(alone, exact), 0);
  EXPECT_EQ(G16(exact, 0), 148u);
  EXPECT_EQ(G16(exact, 16 + 48 + 24), 112u);
  Bytes block(36, 0);
  P32(block, 0, 3);
  // The inner offset must follow the block to its final place: 112 + 16 = 128. The payload holds
  // no offsets, so it can be copied from the first tree's expectation.
  P32(block, 4, 128);
  std::copy(want.begin() + 176, want.begin() + 196, block.begin() + 16);
  EXPECT_EQ(Bytes(exact.begin() + 112, exact.end()), block);
}

TEST_F(Writer, ChildCountsSkipNoiseAndUnclassifiedAndOpenGroups) {
  sectionblock* root = Page();
  Text(root, Sec(kKindText, 0, 0, 9, 9));
  // Noise among the texts still gets a record, of type 99, and an order, yet the page does not
  // count it.
  Text(root, Sec(kKindNoise, 0, 10, 9, 19));
  NonText(root, Sec(kKindUnclassified, 0, 20, 9, 29));
  // A noise group has no record of its own; its two pictures are written and counted as the page's
  // children.
  sectionblock* noiseGroup = NonText(root, Sec(kKindNoise, 0, 30, 9, 49, 0, kAttrGroup));
  NonText(noiseGroup, Sec(kKindPicture, 0, 30, 9, 39));
  NonText(noiseGroup, Sec(kKindPicture, 0, 40, 9, 49));
  // Without the group attribute, non-text noise also gets no record. Its picture is written with
  // order 5 but stays out of the page's count.
  sectionblock* noise = NonText(root, Sec(kKindNoise, 0, 50, 9, 59));
  NonText(noise, Sec(kKindPicture, 0, 50, 9, 59));
  sectionblock* pictureGroup = NonText(root, Sec(kKindHalftone, 0, 60, 9, 79, 0, kAttrGroup));
  Text(pictureGroup, Sec(kKindText, 0, 60, 9, 69));

  Bytes out(1024);
  ASSERT_EQ(Write(root, out), 0);
  // The page counts the text, the noise group's two children and the picture group.
  EXPECT_EQ(G16(out, 16 + 32), 4u);
  struct Expect {
    // The unclassified section is absent altogether. The group record keeps order 0 and uses up no
    // number, so its text follows 5 with 6.
    unsigned type, order, group;
  } records[] = {{14, 0, 0}, {1, 1, 0}, {99, 2, 0}, {5, 3, 0}, {5, 4, 0}, {5, 5, 0}, {15, 0, 0}, {1, 6, 1}};
  ASSERT_EQ(G16(out, 4), 8u);
  for (size_t i = 0; i < 8; ++i) {
    size_t at = 16 + 48 * i;
    EXPECT_EQ(G16(out, at + 10), records[i].type) << i;
    EXPECT_EQ(G16(out, at + 12), records[i].order) << i;
    EXPECT_EQ(G16(out, at + 14), records[i].group) << i;
  }
  EXPECT_EQ(G16(out, 16 + 48 * 6 + 32 + 4), 1u) << "the picture group counts its text";
}

}  // namespace
