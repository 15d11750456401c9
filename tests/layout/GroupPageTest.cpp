// Whole pages analysed with a caller's group tree.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "BlockSelection.h"
#include "GroupTree.h"
#include "LayoutInterface.h"
#include "QBX4b.h"
#include "ResultWriter.h"
#include "TestPage.h"
#include "bm.h"

namespace {

// A generated A4 page with a picture goes through the whole analysis, once without a group tree
// and once with one. SetUp resets the parameters, reads them into mArgs and wraps the page's bits
// as an image; Run then passes these to BlockSelectionWithBGroup and returns the root section. The
// first test compares the written records with those of the exported entry. The second lays a
// frame group and a picture group over known blocks and looks for the resulting sections and their
// labels by walking the tree.
class GroupPage : public ::testing::Test {
 protected:
  void SetUp() override {
    QBX4b_setParameter(kBSParamReset, 0);
    ASSERT_EQ(checkParameter(mParam, mArgs), 1);
    mPage = MakeTestPage(TestPageKind::Picture, TestPaper::A4, 300);
    // The image only points at the bits held by mPage, so the page must stay unchanged and alive
    // as long as the image is used.
    mImage = BSImage{mPage.bits.data(), mPage.rowBytes, mPage.width, mPage.height, mPage.dpi, 1};
    mWhole = BSRect{0, 0, mPage.width - 1, mPage.height - 1};
  }
  void TearDown() override {
    FreeBlockInfo();
    // The mode and rootBG are global state, so they are put back for whichever test runs next.
    BSSetSpecMode(0);
    rootBG = nullptr;
  }
  // The analysis of the page as the exported entry runs it, with a group tree or none.
  sectionblock* Run(BGroup* tree) {
    // The mode is derived from bit 2 of the mode word and has to be set before the analysis
    // starts.
    BSSetSpecMode(mArgs[kArgModeWord] & 2 ? kVariantsOfModeTwo : 0);
    int32_t error = 0;
    sectionblock* root = BlockSelectionWithBGroup(&mImage, &mWhole, mArgs[kArgDocumentType], mArgs[kArgColumnStyle],
                                                  mArgs[kArgFlowFlag], mWork.data(), mWork.size() * 8, &error, tree);
    EXPECT_EQ(error, 0);
    return root;
  }
  // Parents come before children and texts before non-texts. Cells chained from a table's cell
  // pointer are not visited.
  static void Walk(sectionblock* s, const std::function<void(sectionblock*)>& f) {
    f(s);
    for (sectionblock* c = s->textHead; c; c = c->next) Walk(c, f);
    for (sectionblock* c = s->nonTextHead; c; c = c->next) Walk(c, f);
  }
  static bool Holds(const sectionblock* s, const TestPageRect& r) {
    return s->x0 <= r.x0 && s->x1 >= r.x1 && s->y0 <= r.y0 && s->y1 >= r.y1;
  }
  const TestPageBlock& Block(const char* kind, int nth = 0) {
    for (const TestPageBlock& b : mPage.blocks)
      if (b.kind == kind && nth-- == 0) return b;
    ADD_FAILURE() << "no " << kind;
    return mPage.blocks.front();
  }
  static void Name(BGroup* g, uint8_t first) {
    for (int i = 0; i < 3; ++i) {
      g->groupId[i] = uint8_t(first + i);
      g->textId[i] = uint8_t(first + 10 + i);
    }
  }

  TestPage mPage;
  BSImage mImage{};
  BSRect mWhole{};
  int32_t mArgs[kArgWords] = {};
  std::vector<uint64_t> mWork = std::vector<uint64_t>(1 << 20);
};

TEST_F(GroupPage, WithoutATreeTheRecordsAreThoseOfTheExportedEntry) {
  std::vector<uint8_t> entry(1 << 20), ours(1 << 20);
  // The buffer holds 64 times 65536 bytes, and the same 64 is passed at the end of the call.
  std::vector<uint64_t> work(64 * 65536 / 8);
  ASSERT_EQ(QBX4b_doBlockSelection_ExtMem(&mImage, nullptr, entry.data(), int32_t(entry.size()), 0, work.data(), 64),
            kBSOk);
  sectionblock* root = Run(nullptr);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(bp_LinearizeTree(root, ours.data(), int32_t(ours.size()), mArgs[kArgModeWord]), 0);
  // The first four bytes hold the used size, lowest byte first.
  uint32_t used = uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16 | uint32_t(entry[3]) << 24;
  // The size is unsigned, so subtracting 16 from anything smaller would wrap to a huge length for
  // memcmp. The assertion stops the test before that.
  ASSERT_GT(used, 16u);
  // Six header bytes are compared here and the rest from byte 16 on; bytes 6 to 15 are left out of
  // the comparison.
  EXPECT_EQ(std::memcmp(entry.data(), ours.data(), 6), 0) << "size and count";
  EXPECT_EQ(std::memcmp(entry.data() + 16, ours.data() + 16, used - 16), 0) << "the records";
}

TEST_F(GroupPage, AFrameGroupAndAPictureGroupShapeAndLabelThePage) {
  const TestPageBlock& above = Block("text");
  const TestPageBlock& picture = Block("picture");
  BGroup root{}, frame{}, pic{};
  root.x0 = 0, root.y0 = 0, root.x1 = uint16_t(mPage.width - 1), root.y1 = uint16_t(mPage.height - 1);
  Name(&root, 1);
  constexpr int kMargin = 8;
  // The margin puts the group's edges 8 pixels outside the text on all sides, so no mark of the
  // block touches them.
  frame.x0 = uint16_t(above.rect.x0 - kMargin), frame.y0 = uint16_t(above.rect.y0 - kMargin);
  frame.x1 = uint16_t(above.rect.x1 + kMargin), frame.y1 = uint16_t(above.rect.y1 + kMargin);
  frame.type = kGroupFrame;
  Name(&frame, 20);
  pic.x0 = uint16_t(picture.rect.x0), pic.y0 = uint16_t(picture.rect.y0);
  pic.x1 = uint16_t(picture.rect.x1), pic.y1 = uint16_t(picture.rect.y1);
  pic.type = kGroupPicture;
  Name(&pic, 40);
  // A group's row bounds need one entry for every row, both end rows included. The group only
  // points at these vectors, so they must outlive the run.
  std::vector<uint16_t> left(size_t(picture.rect.y1 - picture.rect.y0 + 1), uint16_t(picture.rect.x0));
  std::vector<uint16_t> right(left.size(), uint16_t(picture.rect.x1));
  pic.left = left.data();
  pic.right = right.data();
  root.child = &frame;
  // The two groups are siblings under the root, chained by next.
  frame.next = &pic;

  sectionblock* page = Run(&root);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(rootBG, nullptr) << "no pointer to the caller's tree outlives the call";
  using Label = std::vector<int>;
  auto of = [](const sectionblock* s) {
    return Label{s->groupBytes[0], s->groupBytes[1], s->groupBytes[2], s->groupBytes[3]};
  };
  EXPECT_EQ(of(page), (Label{3, 2, 1, 1}));
  sectionblock *frameSec = nullptr, *pictureSec = nullptr;
  Walk(page, [&](sectionblock* s) {
    if (s->kind == kKindFrameTable && Holds(s, above.rect)) frameSec = s;
    // The flag singles out the picture made for the group from any other picture on the page. If
    // several sections matched, the last one visited would be kept.
    if (s->kind == kKindPicture && s->compHead && (s->compHead->flags & kCompGroupPicture)) pictureSec = s;
  });
  ASSERT_NE(frameSec, nullptr) << "a frame around the text above the picture";
  EXPECT_EQ(of(frameSec), (Label{22, 21, 20, 1}));
  ASSERT_NE(frameSec->nonTextHead, nullptr);
  sectionblock* region = frameSec->nonTextHead;
  EXPECT_EQ(region->kind, kKindRegion);
  EXPECT_EQ(of(region), (Label{22, 21, 20, 1}));
  int texts = 0;
  Walk(region, [&](sectionblock* s) {
    if (s->kind != kKindText) return;
    ++texts;
    // Text carries the frame group's text id, 30 to 32, instead of the group id 20 to 22.
    EXPECT_EQ(of(s), (Label{32, 31, 30, 1}));
  });
  // The label check inside the walk would pass unnoticed if no text were visited, so at least one
  // is required.
  EXPECT_GT(texts, 0);
  ASSERT_NE(pictureSec, nullptr) << "one picture made for the picture group";
  EXPECT_TRUE(Holds(pictureSec, picture.rect));
  EXPECT_FALSE(Holds(frameSec, Block("text", 1).rect)) << "the text below stays outside the frame";
  EXPECT_EQ(pictureSec->groupBytes[3], kGroupPicture) << "the picture made for the group";
  EXPECT_EQ(frame.link, nullptr) << "links are read and cleared";
  EXPECT_EQ(pic.link, nullptr);
}

}  // namespace
