// The reading-order front end and the memory of the order tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "DrawnPage.h"
#include "HandBuiltTree.h"
#include "OrderSort.h"
#include "OrderTree.h"
#include "OrderTreeFixture.h"
#include "ReadingOrder.h"
#include "bm.h"

namespace {

// Runs section trees through the reading-order front end and builds order trees by hand to check
// their node operations. A section tree is first counted, then converted into an array of linked
// records, whose directions and character sizes are measured before the order numbers are written
// back into the sections. The tests of this fixture work in one arena that is set up before each
// test and dropped after it, and several compare the arena's two ends with their starting places
// to show that a call gave back what it took. The tree tests at the end cover adding, deleting and
// moving nodes and the limits of the work tables and the node pool.
class Front : public ::testing::Test, protected SectionStore {
 protected:
  // The arena's size is given in bytes: 2^17 words of 8 bytes make 1 MiB.
  void SetUp() override { bm_init(mWork.data(), mWork.size() * 8); }
  void TearDown() override { bm_free_allmem(); }
  std::vector<uint64_t> mWork = std::vector<uint64_t>(1 << 17);
};

// The walk writes a section's record first, then its texts, then its non-texts, each followed by
// its own children. The sections below are therefore created in the order of the expected codes,
// and a section that gets no record shows up as a gap in that order.
TEST_F(Front, EveryElementGetsItsCodeInWalkOrder) {
  sectionblock* root = Sec(kKindUnclassified, 0, 0, 999, 999);
  Text(root, Sec(kKindText, 0, 0, 99, 9));
  Text(root, Sec(kKindTitle, 0, 10, 99, 19));
  Text(root, Sec(kKindTitle2, 0, 20, 99, 29));
  Text(root, Sec(kKindText, 0, 30, 99, 39, 0, kAttrCaption));
  Text(root, Sec(kKindText, 0, 40, 99, 49, 0, kAttrCaptionBefore));
  sectionblock* table = NonText(root, Sec(kKindTable, 0, 100, 199, 199));
  Text(table, Sec(kKindText, 10, 110, 50, 120));
  NonText(table, Sec(kKindPicture, 60, 110, 90, 150));  // not walked in a table
  sectionblock* frame = NonText(root, Sec(kKindFrameTable, 200, 100, 399, 199));
  Text(frame, Sec(kKindText, 210, 110, 250, 120));
  // Unlike the picture in the table above, this one gets a record: code 52 at index 10, straight
  // after the frame's text.
  NonText(frame, Sec(kKindPicture, 260, 110, 290, 150));
  sectionblock* halftone = NonText(root, Sec(kKindHalftone, 400, 100, 999, 699));
  sectionblock* inner = NonText(halftone, Sec(kKindPicture, 410, 110, 500, 200));
  NonText(inner, Sec(kKindHalftone, 420, 120, 450, 150));
  NonText(root, Sec(kKindPicture, 0, 200, 99, 299));
  sectionblock* temp = NonText(root, Sec(kKindPicture, 100, 200, 199, 299, 0, kAttrTempPicture));
  // A temporary picture directly inside another gets no record of its own. Its text, record 16,
  // hangs under the outer one, record 15.
  sectionblock* again = NonText(temp, Sec(kKindPicture, 100, 200, 199, 299, 0, kAttrTempPicture));
  Text(again, Sec(kKindText, 110, 210, 150, 220));
  NonText(root, Sec(kKindNoise, 200, 200, 299, 299));
  NonText(root, Sec(kKindVLine, 300, 200, 302, 299));
  NonText(root, Sec(kKindHLine, 0, 300, 299, 302));
  // The region gets no record either, but its text does: record 20, linked into the page's chain
  // because the region hangs from the page.
  sectionblock* region = NonText(root, Sec(kKindRegion, 0, 310, 99, 399));
  Text(region, Sec(kKindText, 10, 320, 50, 330));
  // An unclassified section below the root is passed over together with its text: after the
  // region's text at index 20 comes the small halftone at 21.
  sectionblock* unknown = NonText(root, Sec(kKindUnclassified, 0, 400, 99, 499));
  Text(unknown, Sec(kKindText, 10, 410, 50, 420));
  // The small-text rule: a small picture's small text, then texts of regions in a large one.
  sectionblock* small = NonText(root, Sec(kKindHalftone, 0, 900, 99, 999));
  Text(small, Sec(kKindText, 10, 910, 19, 919, 0, 1));
  sectionblock* large = NonText(root, Sec(kKindHalftone, 0, 300, 599, 899));
  Text(large, Sec(kKindText, 10, 310, 209, 409, 0, 1));  // large picture, no region: text
  // The region is 90 x 90, or 8100 pixels, and a hundredth of the 1000 x 1000 page is 10000. Its
  // text becomes small text, code 24, at index 25.
  sectionblock* tiny = NonText(large, Sec(kKindRegion, 10, 500, 99, 589));  // below a page hundredth
  Text(tiny, Sec(kKindText, 20, 510, 59, 549, 0, 2));
  sectionblock* mid = NonText(large, Sec(kKindRegion, 200, 500, 399, 699));
  Text(mid, Sec(kKindText, 210, 510, 239, 539, 0, 1));
  Text(mid, Sec(kKindText, 250, 510, 279, 539));  // no attribute bit: plain text

  // The position in this list is the record's index, which the link checks further down use: 6 is
  // the table, 15 the temporary picture, 20 the region's text and 23 the large halftone.
  const std::vector<uint16_t> codes = {0,  1,  81, 81, 82, 43, 41, 1,  34, 1,  52, 51, 53, 54, 52, 35,
                                       1,  22, 31, 32, 1,  51, 24, 51, 1,  24, 24, 1};
  // The count is an upper bound for the array: 29 here, for 28 records made.
  int n = ocrCountBLK(root);
  EXPECT_EQ(n, int(codes.size()) + 1) << "the second temporary picture is counted, not made";
  std::vector<Sai> array(static_cast<size_t>(n));
  TargetRect page{0, 0, 1000, 1000};
  // Goes in as the room in the array and comes back as the number of records made.
  int count = n;
  ASSERT_EQ(ocrConvertBLK(root, array.data(), &count, &page), 0);
  ASSERT_EQ(count, int(codes.size()));
  std::vector<uint16_t> got, seq;
  for (int k = 0; k < count; ++k) {
    got.push_back(array[size_t(k)].code);
    seq.push_back(array[size_t(k)].seq);
    if (k + 1 < count) {
      EXPECT_EQ(array[size_t(k)].next, &array[size_t(k) + 1]);
    }
  }
  EXPECT_EQ(got, codes);
  for (int k = 0; k < count; ++k) EXPECT_EQ(seq[size_t(k)], k);
  EXPECT_EQ(array[0].x1, 999);
  // The region's text follows the page's own texts in the page's chain.
  Sai* last = array[0].textHead;
  int texts = 1;
  // Five texts stand directly under the root and the region's text makes the sixth.
  for (; last->sibling; last = last->sibling) ++texts;
  EXPECT_EQ(texts, 6);
  EXPECT_EQ(last, &array[20]);
  EXPECT_EQ(array[15].textHead, &array[16]) << "the inner temporary picture's text";
  EXPECT_EQ(array[6].nonTextHead, nullptr);
  // The large halftone's chain holds its own text and those of both regions, records 24 to 27,
  // because regions leave no level of their own.
  EXPECT_EQ(array[23].textHead->sibling->sibling->sibling, &array[27]);
  EXPECT_EQ(array[27].prevSibling, &array[26]);

  // Room for 3 records is far below the 28 needed, so the conversion stops with an error and does
  // not return a cut-off list.
  count = 3;
  EXPECT_EQ(ocrConvertBLK(root, array.data(), &count, &page), kErrOrderInput4) << "the array is full";
}

// The order of calls matters: the first one fills in the image's width, even though it ends with
// nothing found, and the direct rectangle checks further down measure against that width.
TEST_F(Front, ThePageAndItsRectangleAreChecked) {
  DrawnPage drawn(64, 64, 300);
  BSImage i = drawn.Image();
  ScanImage image{i.baseAddr, i.rowBytes, 0, i.height, i.resolution};
  sectionblock* root = Sec(kKindUnclassified, 0, 0, 63, 63);
  // The fields are x, y, width and height. On the 64 pixel page, wide ends at 1 + 64 = 65, one
  // pixel too far, while past starts at 64, where the last valid x is 63.
  TargetRect whole{0, 0, 64, 64}, wide{1, 0, 64, 64}, past{64, 0, 1, 64};
  EXPECT_EQ(ocrRorder(&image, &whole, root, 2, 0), kErrNothingFound);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(ocrRorder(&image, &wide, root, 2, 0), kErrOrderRectangle);
  EXPECT_EQ(oTrectCheck(&image, &past), 4) << "x at the width is outside";
  EXPECT_EQ(oTrectCheck(&image, &wide), 6);
  Text(root, Sec(kKindText, 0, 0, 9, 9, 7));
  EXPECT_EQ(ocrRorder(&image, &whole, root, 2, 0), 0) << "one element is ordered";
  EXPECT_EQ(root->textHead->order, 1) << "the one element reads first";
  // Both ends of the arena are back at their starting places, so neither the refused calls nor the
  // successful one left anything allocated.
  EXPECT_EQ(mem1->lowTop, mem1->base);
  EXPECT_EQ(mem1->highBottom, mem1->end);
}

// Small labels are numbered in a series of their own from 20001, so they take no place in the
// page's sequence, where the text is 1 and the picture 2. The orders 4 to 7 given to the sections
// at the start are all overwritten.
TEST_F(Front, ASmallLabelInAPictureIsNumberedAsNoise) {
  DrawnPage drawn(1000, 1000, 300);
  BSImage i = drawn.Image();
  ScanImage image{i.baseAddr, i.rowBytes, 0, i.height, i.resolution};
  sectionblock* root = Sec(kKindUnclassified, 0, 0, 999, 999);
  Text(root, Sec(kKindText, 0, 0, 99, 9, 4));
  sectionblock* picture = NonText(root, Sec(kKindPicture, 0, 100, 199, 199, 5));
  sectionblock* label = Text(picture, Sec(kKindText, 10, 110, 19, 119, 6, 1));
  sectionblock* other = Text(picture, Sec(kKindText, 30, 110, 39, 119, 7, 2));
  TargetRect whole{0, 0, 1000, 1000};
  ASSERT_EQ(ocrRorder(&image, &whole, root, 2, 0), 0);
  EXPECT_EQ(label->order, 20001);
  EXPECT_EQ(other->order, 20002);
  EXPECT_EQ(root->textHead->order, 1);
  EXPECT_EQ(picture->order, 2) << "under the text";
  EXPECT_EQ(root->order, 0);

  // An analysis that ended while the order tree was held dropped its arena with it: the next
  // one forgets that block instead of giving it back to an arena it does not belong to.
  ocrJDoc.count = 10;
  // No ocrFreeMemory follows, so the order tree still holds its block when the arena under it is
  // dropped and set up again.
  ASSERT_EQ(ocrGetMemory(), 0);
  bm_free_allmem();
  bm_init(mWork.data(), mWork.size() * 8);
  EXPECT_EQ(ocrRorder(&image, &whole, root, 2, 0), 0);
}

// Up to 30 records the sizes stay at 340 nodes and 40 table entries. Record 31 adds eight nodes
// and one entry, so the cases sit on both sides of that step.
TEST_F(Front, TheTablesAndThePoolGrowWithTheRecords) {
  struct Case {
    int n, pool, table;
  } cases[] = {{29, 340, 40}, {30, 340, 40}, {31, 348, 41}};
  for (const Case& c : cases) {
    ocrJDoc.count = c.n;
    ASSERT_EQ(ocrGetMemory(), 0);
    EXPECT_EQ(ocrJTotalLeafNo, c.pool);
    EXPECT_EQ(ocrJTableSize, c.table);
    // Each round gives its memory back before the next one asks for a different size; the check
    // after the loop finds the low end of the arena at its base again.
    ocrFreeMemory();
  }
  EXPECT_EQ(mem1->lowTop, mem1->base);
}

// With document type 1 both texts get direction 1 whatever the measure finds; with type 2 the
// measured direction is used. The character size is measured in either case. The table is not
// measured: its direction becomes 2 and it gets the value for no size.
TEST_F(Front, TextsAreMeasuredForTheirDirectionAndSize) {
  DrawnPage drawn(800, 400, 300);
  drawn.Text(0, 0, 599, 299, false, 24, 2, 16);
  BSImage i = drawn.Image();
  ScanImage image{i.baseAddr, i.rowBytes, 0, i.height, i.resolution};
  Sai records[4] = {};
  auto set = [](Sai& s, uint16_t code, int x0, int y0, int x1, int y1, int dir) {
    s.code = code;
    set_rect(&s, x0, y0, x1, y1);
    s.dir = int16_t(dir);
  };
  set(records[0], kCodePage, 0, 0, 799, 399, 2);
  set(records[1], kCodeText, 0, 0, 599, 299, 2);
  set(records[2], kCodeText, 600, 0, 799, 399, 2);  // blank: the measure refuses
  set(records[3], kCodeTable, 0, 0, 99, 99, 0);
  ASSERT_EQ(ocrKumiA(&image, records, 4, 1), 0);
  EXPECT_EQ(records[1].dir, 1) << "the document type decides";
  EXPECT_EQ(records[1].cwidth, 24) << "measured all the same";
  EXPECT_EQ(records[2].dir, 1);
  EXPECT_EQ(records[2].cwidth, kNoCharacterSize);
  EXPECT_EQ(records[3].dir, 2);
  EXPECT_EQ(records[3].cwidth, kNoCharacterSize);
  // The first pass has overwritten the direction with 1, so it is put back to 2 to leave it open
  // for the measure again.
  records[1].dir = 2;
  ASSERT_EQ(ocrKumiA(&image, records, 4, 2), 0);
  EXPECT_EQ(records[1].dir, 0) << "measured: horizontal";
  EXPECT_EQ(ocrKumiA(&image, records, 0, 2), kErrOrderDirection);
}

// One record in a buffer of the caller's, made as the conversion makes each record and
// measured as the direction pass measures each one.
TEST_F(Front, ARecordOfTheCallersIsMadeAndMeasuredAsTheWalkDoes) {
  struct Case {
    const char* what;
    sectionblock* section;
    uint16_t code;
  } cases[] = {
      {"text", Sec(kKindText, 0, 0, 599, 299, 7, 0, kDirHorizontal), kCodeText},
      {"title", Sec(kKindTitle2, 0, 0, 99, 9), kCodeTitle},
      {"caption", Sec(kKindText, 0, 0, 99, 9, 0, kAttrCaption), kCodeCaption},
      {"text of attribute 16", Sec(kKindText, 0, 0, 99, 9, 0, kAttrCaptionBefore), kCodeTextAttr16},
      {"table", Sec(kKindTable, 0, 0, 99, 99), kCodeTable},
      {"frame table", Sec(kKindFrameTable, 0, 0, 99, 99), kCodeFrameTable},
      {"halftone", Sec(kKindHalftone, 0, 0, 99, 99), kCodeHalftone},
      {"picture", Sec(kKindPicture, 0, 0, 99, 99), kCodePicture},
      {"temporary picture", Sec(kKindPicture, 0, 0, 99, 99, 0, kAttrTempPicture), kCodeTempPicture},
      {"grouping node", Sec(kKindPicture | kKindSeparatePicture, 0, 0, 99, 99), kCodeGroupingNode},
      {"vertical rule", Sec(kKindVLine, 0, 0, 2, 99), kCodeVRule},
      {"horizontal rule", Sec(kKindHLine, 0, 0, 99, 2), kCodeHRule},
      {"region", Sec(kKindRegion, 0, 0, 99, 99), kCodePage},
  };
  // The alignment makes the cast to Sai valid, and the eight spare bytes show whether anything is
  // written past the record.
  alignas(Sai) unsigned char buffer[sizeof(Sai) + 8];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.section->lines = 3;
    // The fill is not zero, so links and numbers expected to be null or 0 must have been written
    // by the call.
    std::memset(buffer, 0xA5, sizeof buffer);
    // The size passed is exactly that of one record, the smallest accepted; one byte less is
    // refused below.
    ASSERT_EQ(ocrInitRecX(c.section, buffer, long(sizeof(Sai))), 0);
    const Sai* r = reinterpret_cast<const Sai*>(buffer);
    EXPECT_EQ(r->code, c.code);
    EXPECT_EQ(r->section, c.section);
    EXPECT_EQ(r->lines, 3);
    EXPECT_EQ(r->x1, c.section->x1);
    EXPECT_EQ(r->height, c.section->height);
    EXPECT_EQ(r->order, uint16_t(c.section->order));
    EXPECT_EQ(r->dir, c.section->dir);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(r->parent, nullptr);
    EXPECT_EQ(r->seq, 0);
    EXPECT_EQ(buffer[sizeof(Sai)], 0xA5) << "nothing past the record";
  }
  sectionblock* text = cases[0].section;
  EXPECT_EQ(ocrInitRecX(text, buffer, long(sizeof(Sai)) - 1), kErrRecordBuffer);
  EXPECT_EQ(ocrInitRecX(text, nullptr, 1000), kErrRecordBuffer);
  EXPECT_EQ(ocrInitRecX(nullptr, buffer, long(sizeof buffer)), kErrRecordBuffer);

  // The paragraph of lines 24 pixels high: measured horizontal, size 24.
  DrawnPage drawn(800, 400, 300);
  drawn.Text(0, 0, 599, 299, false, 24, 2, 16);
  BSImage i = drawn.Image();
  ScanImage image{i.baseAddr, i.rowBytes, 0, i.height, i.resolution};
  sectionblock* open = Sec(kKindText, 0, 0, 599, 299);
  // Document type 1 turns only an open direction into 1. The text already marked horizontal keeps
  // 0 under the same type, and both are still measured at 24.
  struct Measure {
    sectionblock* section;
    int documentType, dir, cwidth;
  } measures[] = {{open, 2, 0, 24}, {open, 1, 1, 24}, {text, 1, 0, 24}, {cases[4].section, 2, kDirOpen, kNoCharacterSize}};
  for (const Measure& m : measures) {
    // The record is made afresh for each row, since the measure before has written its direction
    // into the buffer.
    ASSERT_EQ(ocrInitRecX(m.section, buffer, long(sizeof buffer)), 0);
    ASSERT_EQ(ocrKumiRecX(&image, buffer, long(sizeof buffer), m.documentType), 0);
    const Sai* r = reinterpret_cast<const Sai*>(buffer);
    EXPECT_EQ(r->dir, m.dir) << m.section->kind << " " << m.documentType;
    EXPECT_EQ(r->cwidth, m.cwidth) << m.section->kind << " " << m.documentType;
  }
  EXPECT_EQ(ocrKumiRecX(&image, buffer, long(sizeof(Sai)) - 1, 2), kErrRecordDirection);
  EXPECT_EQ(ocrKumiRecX(nullptr, buffer, long(sizeof buffer), 2), kErrRecordDirection);
}

// Records counted into the classes the order tables take them into.
TEST_F(Front, RecordsAreCountedByTheirCodesClass) {
  const uint16_t codes[] = {kCodePage,      kCodeText,      kCodeSmallText, kCodeTitle,     kCodeCaption,
                            kCodeTextAttr16, kCodeVRule,     kCodeHRule,     kCodeFrameTable, kCodeTempPicture,
                            kCodeTable,     kCodeHalftone,  kCodePicture,   kCodeInnerPicture, kCodeInnerHalftone,
                            kCodeGroupingNode};
  std::vector<Sai> records(std::size(codes));
  for (size_t k = 0; k < records.size(); ++k) records[k].code = codes[k];
  int counts[kRecordClasses] = {-1, -1, -1, -1};
  EXPECT_EQ(o_countR(records.data(), int(records.size()), counts), 16);
  EXPECT_EQ(std::vector<int>(counts, counts + kRecordClasses), (std::vector<int>{4, 2, 7, 3}));
  EXPECT_EQ(o_countR(records.data(), 0, counts), 0);
  EXPECT_EQ(std::vector<int>(counts, counts + kRecordClasses), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Front, SeparatorsThatOverflowTheSolidLineTableEndTheReadingOrder) {
  DrawnPage drawn(1000, 1000, 300);
  BSImage i = drawn.Image();
  ScanImage image{i.baseAddr, i.rowBytes, 0, i.height, i.resolution};
  sectionblock* root = Sec(kKindUnclassified, 0, 0, 999, 999);
  // Blocks that all end on one line, each pair a separator: more pairs than the table holds.
  for (int k = 0; k < 28; ++k) Text(root, Sec(kKindText, 100 + k, 100, 129 + k, 129))->lines = 3;
  TargetRect whole{0, 0, 1000, 1000};
  EXPECT_EQ(ocrRorder(&image, &whole, root, 2, 0), kErrOrderLeaves);
  // The failed run must give back its memory at both ends of the arena as well.
  EXPECT_EQ(mem1->lowTop, mem1->base);
  EXPECT_EQ(mem1->highBottom, mem1->end);
}

TEST_F(Tree, NewNodesTakeTheirChildrenWithTheUnionAndTheVote) {
  Ro* root = ocrMakeLeaf();
  Ro* a = Leaf(root, 0, 0, 99, 9, kCodeText, 1);
  Ro* b = Leaf(root, 0, 20, 99, 29, kCodeText, 1);
  Ro* c = Leaf(root, 200, 0, 209, 99, kCodeText, 0);
  Ro* table = nullptr;
  ASSERT_EQ(ocrSetWork(&table), 0);
  // The table holds copies, by which ocrAddLeaf finds the nodes to take. What moves under the new
  // node are a and b themselves, so the table can be released straight afterwards.
  ocrRo2RoCopy(a, &table[0]);
  ocrRo2RoCopy(b, &table[1]);
  ASSERT_EQ(ocrAddLeaf(root, table, 2, kClassParagraph), 0);
  ocrReleaseWork(table);
  ASSERT_EQ(Children(root).size(), 2u);
  Ro* group = root->childTail;
  // The new node is added at the tail, so c, which was not taken, now comes first.
  EXPECT_EQ(Children(root)[0], c);
  EXPECT_EQ(Children(group), (std::vector<Ro*>{a, b}));
  EXPECT_EQ(a->parent, group);
  EXPECT_EQ(group->code, kCodeGroup);
  EXPECT_EQ(group->sai, nullptr);
  EXPECT_EQ(group->nodeClass, kClassParagraph);
  EXPECT_EQ(group->y1, 29);
  // The union runs from y 0 of a to y 29 of b, both ends included, so the gap between the two
  // counts towards the height of 30.
  EXPECT_EQ(group->height, 30);
  EXPECT_EQ(group->dir, 1) << "both children read vertically";
  EXPECT_EQ(group->lines, 4);
  EXPECT_EQ(group->cwidth, 20);

  // The last child moves under a new node of the class asked for; a node without one gets none.
  ASSERT_EQ(ocrAddClassLeaf(root, kClassGroup), 0);
  Ro* wrapper = root->childTail;
  EXPECT_EQ(wrapper->nodeClass, kClassGroup);
  EXPECT_EQ(Children(wrapper), (std::vector<Ro*>{group}));
  EXPECT_EQ(Children(root), (std::vector<Ro*>{c, wrapper}));
  Ro* empty = Leaf(root, 0, 0, 9, 9);
  // The number of used nodes must not change: a childless node costs nothing from the pool, and
  // the call still succeeds.
  int used = ocrJUsedLeafNo;
  EXPECT_EQ(ocrAddClassLeaf(empty, kClassGroup), 0);
  EXPECT_EQ(ocrJUsedLeafNo, used);
  EXPECT_EQ(empty->childHead, nullptr);
}

// A parent can name a node from its child, blk and sub lists, each with a head and a tail.
// Deleting a node must correct every one of these that points to it, or the parent would keep a
// link to a node that is gone.
TEST_F(Tree, DeletingANodeMovesEveryLinkOfItsParentThatNamedIt) {
  Ro* p = ocrMakeLeaf();
  Ro* only = Leaf(p, 0, 0, 9, 9);
  p->blkHead = p->blkTail = only;  // named by two lists at once
  Ro* b1 = ocrMakeLeaf();
  Ro* b2 = ocrMakeLeaf();
  // These two are linked by hand into the sub list only, so the links tested next are not those of
  // the child list.
  b1->parent = b2->parent = p;
  b1->next = b2;
  b2->prev = b1;
  p->subHead = b1;
  p->subTail = b2;
  ocrDeleteLeaf(only);
  EXPECT_EQ(p->childHead, nullptr);
  EXPECT_EQ(p->childTail, nullptr);
  EXPECT_EQ(p->blkHead, nullptr);
  EXPECT_EQ(p->blkTail, nullptr);
  ocrDeleteLeaf(b2);
  EXPECT_EQ(p->subHead, b1);
  EXPECT_EQ(p->subTail, b1);
  EXPECT_EQ(b1->next, nullptr);
  Ro* q = ocrMakeLeaf();
  // Moving b1 takes it out of the sub list of p, where it was the last node, and puts it into the
  // child list of q.
  ocrMoveLeaf(q, b1);
  EXPECT_EQ(p->subHead, nullptr);
  EXPECT_EQ(q->childHead, b1);
  EXPECT_EQ(b1->parent, q);
}

// There are five work tables and three address tables. A request beyond that fails with -1, and a
// released table is the next one handed out.
TEST_F(Tree, TablesAreHandedOutWhileFreeAndThePoolEnds) {
  Ro* work[6] = {};
  for (int k = 0; k < 5; ++k) ASSERT_EQ(ocrSetWork(&work[k]), 0);
  EXPECT_EQ(ocrSetWork(&work[5]), -1);
  // The entries come already chained up to the number of records: with 10 records, entry 8 points
  // to entry 9 and entry 9 ends the list.
  EXPECT_EQ(work[0][9].next, nullptr) << "a list of the records' count";
  EXPECT_EQ(work[0][8].next, &work[0][9]);
  ocrReleaseWork(work[2]);
  Ro* again = nullptr;
  ASSERT_EQ(ocrSetWork(&again), 0);
  EXPECT_EQ(again, work[2]);
  for (Ro* t : work) ocrReleaseWork(t);
  Ro** addr[4] = {};
  for (int k = 0; k < 3; ++k) ASSERT_EQ(ocrSetWorkAddr(&addr[k]), 0);
  EXPECT_EQ(ocrSetWorkAddr(&addr[3]), -1);
  ocrReleaseWorkAddr(addr[1]);
  Ro** reused = nullptr;
  ASSERT_EQ(ocrSetWorkAddr(&reused), 0);
  EXPECT_EQ(reused, addr[1]);

  Ro* root = ocrMakeLeaf();
  EXPECT_EQ(root->code, kCodeGroup);
  EXPECT_EQ(root->nodeClass, kClassUnset);
  EXPECT_EQ(root->cwidth, 10);
  int made = 1;
  while (ocrMakeLeaf()) ++made;
  // The root made above counts as the first, so the whole pool is 340 nodes.
  EXPECT_EQ(made, 340);
  Ro* none = nullptr;
  // With the pool used up, the join cannot get a node and reports it.
  EXPECT_EQ(ocrJoinTree(root, &none), -1);
}

}  // namespace
