// Group labels of sections.
#include "GroupLabels.h"

#include <array>

#include "GroupFixture.h"
#include "HandBuiltTree.h"

namespace {

using Label = std::array<int, 4>;

// Group ids are written into the label bytes of sections, found through the link from a group to
// the component made for it. The tests build sections that each own one component, set the links
// by hand and run assign_bgroups, or call rq_assign on one section with its group. Labels are read
// back as four numbers, the three id bytes in reverse order and then a type byte. Sections other
// than text take the group id, text takes the text id. The global rootBG must be set before
// assign_bgroups for labels to be given at all.
class GroupLabels : public GroupArena {
 protected:
  static sectionblock* Sec(uint16_t kind, int x0, int y0, int x1, int y1, uint16_t compFlags = 0) {
    sectionblock* s = bm_sectionblock(1);
    s->kind = kind;
    set_rect(s, x0, y0, x1, y1);
    // Head and tail are the same component, with the section's own box and kind. Its flags tell
    // whether a group made it, which decides if a frame is labelled.
    s->compHead = s->compTail = Box(x0, y0, x1, y1, kind);
    s->compHead->flags = compFlags;
    return s;
  }
  static Label Of(const sectionblock* s) {
    return Label{s->groupBytes[0], s->groupBytes[1], s->groupBytes[2], s->groupBytes[3]};
  }
  // The two ids are ten apart, so a label shows which one was used: first 40 gives 42, 41, 40 for
  // the group and 52, 51, 50 for its text.
  BGroup* Named(int x0, int y0, int x1, int y1, uint32_t type, uint8_t first) {
    BGroup* g = Group(x0, y0, x1, y1, type);
    for (int i = 0; i < 3; ++i) {
      g->groupId[i] = uint8_t(first + i);
      g->textId[i] = uint8_t(first + 10 + i);
    }
    return g;
  }
  // A group frame over (100, 100)-(200, 200) whose inner region holds one small text of the
  // given lines covering 81 % of it.
  sectionblock* GroupFrame(sectionblock* parent, int lines) {
    sectionblock* f = SectionStore::NonText(parent, Sec(kKindFrameTable, 99, 99, 200, 200, kCompGroupFrame));
    sectionblock* region = SectionStore::NonText(f, Sec(kKindRegion, 100, 100, 199, 199));
    // The text is 90 x 90 pixels in a region of 100 x 100.
    sectionblock* t = SectionStore::Text(region, Sec(kKindText, 110, 110, 199, 199));
    t->textQuality = 0x02;
    for (int i = 0; i < lines; ++i) {
      sectionline* l = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
      if (!t->lineHead) t->lineHead = l;
      else t->lineTail->next = l;
      t->lineTail = l;
    }
    return f;
  }
};

TEST_F(GroupLabels, WithoutARootGroupOnlySmallGroupFramesTurnIntoPictures) {
  for (int lines : {2, 1}) {
    sectionblock* root = Sec(kKindUnclassified, 0, 0, 999, 999);
    sectionblock* f = GroupFrame(root, lines);
    assign_bgroups(root);
    // The number of lines is all that differs: two turn the frame into a picture, one leaves it a
    // frame table. No root group is set, so this step does not depend on the caller's tree.
    EXPECT_EQ(f->kind, lines == 2 ? kKindPicture : kKindFrameTable) << lines;
    EXPECT_EQ(f->compHead->flags, lines == 2 ? kCompGroupPicture : kCompGroupFrame);
    // Turning into a picture also drops the region and the text inside it.
    EXPECT_EQ(f->nonTextHead == nullptr, lines == 2);
    EXPECT_EQ(Of(root), (Label{0, 0, 0, 0}));
  }
}

TEST_F(GroupLabels, ATableUnderTwoPictureGroupsIsLabelledCellByCell) {
  sectionblock* root = Sec(kKindUnclassified, 0, 0, 999, 999);
  sectionblock* table = SectionStore::NonText(root, Sec(kKindTable, 100, 100, 400, 200, kCompGroupFrame));
  sectionblock* cells[3] = {Sec(kKindRegion, 100, 100, 199, 200), Sec(kKindRegion, 200, 100, 299, 200),
                            Sec(kKindRegion, 300, 100, 400, 200)};
  // Cells of a table hang from its cell pointer and are chained by next; they are not in the
  // non-text list.
  table->cell = cells[0];
  cells[0]->next = cells[1];
  cells[1]->next = cells[2];
  sectionblock* text = SectionStore::Text(cells[1], Sec(kKindText, 210, 110, 280, 120));
  rootBG = Named(0, 0, 999, 999, 0, 1);
  // Widened, the group covers 100..200 both ways, enough for the cell's 100..199 by 100..200.
  // Unwidened it would miss the cell on every side.
  BGroup* a = Named(103, 103, 197, 197, kGroupPicture, 40);  // holds cell 0 once widened by 3
  BGroup* b = Named(200, 100, 299, 200, kGroupPicture | kGroupLabelBit, 50);
  Children(rootBG, {a, b});
  a->link = b->link = table->compHead;
  assign_bgroups(root);
  // The root group's type is 0, yet the page's type byte comes out as 1.
  EXPECT_EQ(Of(root), (Label{3, 2, 1, 1}));
  EXPECT_EQ(Of(cells[0]), (Label{42, 41, 40, 2}));
  // The label bit adds 4 to the 2 of a picture group. The text inside the cell keeps the 4 without
  // the 2.
  EXPECT_EQ(Of(cells[1]), (Label{52, 51, 50, 6}));
  EXPECT_EQ(Of(text), (Label{62, 61, 60, 4}));
  // Neither group holds the third cell, so its label stays empty.
  EXPECT_EQ(Of(cells[2]), (Label{0, 0, 0, 0}));
  EXPECT_EQ(a->link, nullptr);
  EXPECT_EQ(b->link, nullptr);
}

TEST_F(GroupLabels, CaptionsTakeTheTextLabelOnlyFromTheFramesAndTablesTheyBelongTo) {
  sectionblock* root = Sec(kKindUnclassified, 0, 0, 999, 999);
  sectionblock* region = SectionStore::NonText(root, Sec(kKindRegion, 10, 10, 900, 900));
  sectionblock* body = SectionStore::Text(region, Sec(kKindText, 20, 20, 300, 50));
  sectionblock* caption = SectionStore::Text(region, Sec(kKindText, 20, 60, 300, 70));
  caption->attr = kAttrCaption;
  sectionblock* frame = SectionStore::NonText(region, Sec(kKindFrameTable, 20, 100, 300, 300));
  sectionblock* frameText = SectionStore::Text(frame, Sec(kKindText, 30, 110, 200, 130));
  sectionblock* frameCaption = SectionStore::Text(frame, Sec(kKindText, 30, 280, 200, 290));
  frameCaption->attr = kAttrCaption;
  sectionblock* table = SectionStore::NonText(region, Sec(kKindTable, 20, 400, 300, 600));
  sectionblock* tableCaption = SectionStore::Text(table, Sec(kKindText, 30, 580, 200, 590));
  tableCaption->attr = kAttrCaption;
  BGroup* g = Named(10, 10, 900, 900, kGroupFrame, 7);
  // The region and its group are passed directly, so neither rootBG nor a link is needed here.
  rq_assign(region, g, g);
  const Label text{19, 18, 17, 1};
  EXPECT_EQ(Of(region), (Label{9, 8, 7, 1}));
  EXPECT_EQ(Of(body), text);
  // This caption hangs in the region itself and is skipped, while those inside the frame and the
  // table are labelled as text.
  EXPECT_EQ(Of(caption), (Label{0, 0, 0, 0}));
  EXPECT_EQ(Of(frameCaption), text);
  EXPECT_EQ(Of(tableCaption), text);
  // The frame's component lacks kCompGroupFrame, so the frame stays empty although the text inside
  // it is labelled.
  EXPECT_EQ(Of(frame), (Label{0, 0, 0, 0})) << "a frame no group made";
  EXPECT_EQ(Of(frameText), text);
}

TEST_F(GroupLabels, TwoGroupsOnOneFrameLeaveTheLabelOfTheOneFoundLast) {
  sectionblock* root = Sec(kKindUnclassified, 0, 0, 999, 999);
  sectionblock* f = SectionStore::NonText(root, Sec(kKindFrameTable, 99, 99, 400, 400, kCompGroupFrame));
  SectionStore::NonText(f, Sec(kKindRegion, 100, 100, 399, 399));
  SectionStore::Text(f->nonTextHead, Sec(kKindText, 110, 110, 150, 120));
  // With two small texts the region differs from the one GroupFrame builds, and the frame stays a
  // frame.
  SectionStore::Text(f->nonTextHead, Sec(kKindText, 110, 210, 150, 220));
  rootBG = Named(0, 0, 999, 999, 0, 1);
  BGroup* outer = Named(99, 99, 400, 400, kGroupFrame, 20);
  BGroup* inner = Named(99, 99, 400, 400, kGroupFrame, 30);
  inner->flags = kGroupUnder;
  Children(rootBG, {outer});
  Children(outer, {inner});
  outer->link = inner->link = f->compHead;
  assign_bgroups(root);
  // The inner group's label replaces the outer one. kGroupUnder shows as 0x10 in the frame's type
  // byte, but not in those of the region and its text.
  EXPECT_EQ(Of(f), (Label{32, 31, 30, 0x11})) << "the child is searched after its parent";
  EXPECT_EQ(Of(f->nonTextHead), (Label{32, 31, 30, 1}));
  EXPECT_EQ(Of(f->nonTextHead->textHead), (Label{42, 41, 40, 1}));
  // Both links are cleared, also that of the group whose label was overwritten.
  EXPECT_EQ(outer->link, nullptr);
  EXPECT_EQ(inner->link, nullptr);
}

}  // namespace
