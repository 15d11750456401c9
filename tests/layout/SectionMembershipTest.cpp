// Profiles and component moves of sections, on hand-built sections whose outlines are worked
// out by hand.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SectionFixture.h"
#include "SectionMembership.h"
#include "TreeCheck.h"

namespace {

using Entry = std::pair<int, int>;

// Copies the n start and end pairs of a profile block, so the values stay comparable after the
// block is rebuilt. The caller must pass the section's height for a row profile and its width for
// a column profile, because n is not checked against the block.
std::vector<Entry> Profile(void* block, int n) {
  std::vector<Entry> v;
  const int16_t* e = profile_entries(block);
  for (int i = 0; i < n; ++i) v.push_back({e[2 * i], e[2 * i + 1]});
  return v;
}

// Tests that loop over the routes hold the outline grown step by step to the same values as the
// one rebuilt from the whole chain.
class SectionProfiles : public SectionArena {
 protected:
  // The profiles of a section holding a and b, built by one of the three routes.
  sectionblock* Build(int route, rectblock* a, rectblock* b) {
    // Routes 0 and 1 fill this empty section; the default route replaces it with the one Holding
    // returns.
    sectionblock* s = bm_sectionblock(1);
    switch (route) {
      case 0:  // grown component by component
        initial_sectionblock(a, s);
        reset_sectionblock(b, s);
        break;
      case 1:  // a chain taken in from its first
        // Only the first component is handed over, so both links must be in place before the call
        // for b to be reached.
        a->next = b;
        b->prev = a;
        reset_section_all_block(a, s, 1);
        break;
      default:  // rebuilt from the chain
        s = Holding({a, b});
        reconfigure_section_of_block(s);
    }
    return s;
  }
  // y is a page row, made an index by taking off the section's top. It must lie in y0 .. y1, since
  // the vector is indexed unchecked.
  Entry Row(sectionblock* s, int y) { return Profile(s->rowProfile, s->height)[size_t(y - s->y0)]; }
  Entry Column(sectionblock* s, int x) { return Profile(s->columnProfile, s->width)[size_t(x - s->x0)]; }
};

TEST_F(SectionProfiles, SideBySideGiveTheUnionAndBridgeTheColumnsBetween) {
  for (int route = 0; route < 3; ++route) {
    SCOPED_TRACE(route);
    // Rows 5 .. 9 shared: the columns between take the common range.
    sectionblock* s = Build(route, Box(0, 0, 9, 9), Box(20, 5, 29, 14));
    EXPECT_EQ(s->x0, 0);
    EXPECT_EQ(s->y1, 14);
    EXPECT_EQ(s->width, 30);
    EXPECT_EQ(s->height, 15);
    EXPECT_EQ(Row(s, 2), Entry(0, 9));
    EXPECT_EQ(Row(s, 7), Entry(0, 29));
    EXPECT_EQ(Row(s, 12), Entry(20, 29));
    // The common range runs from the later top to the earlier bottom: max(0, 5) = 5 and min(9, 14)
    // = 9.
    for (int x = 10; x < 20; ++x) EXPECT_EQ(Column(s, x), Entry(5, 9)) << x;
    EXPECT_EQ(Column(s, 25), Entry(5, 14));

    // No rows shared: the columns and the rows between take the span between the facing ends.
    s = Build(route, Box(0, 0, 9, 9), Box(20, 20, 29, 29));
    // The first box ends at row 9 and the second starts at row 20, so the bridge includes the
    // facing edge of both.
    for (int x = 10; x < 20; ++x) EXPECT_EQ(Column(s, x), Entry(9, 20)) << x;
    for (int y = 10; y < 20; ++y) EXPECT_EQ(Row(s, y), Entry(9, 20)) << y;
  }
}

TEST_F(SectionProfiles, AComponentBelowBridgesTheGapRows) {
  for (int route = 0; route < 3; ++route) {
    SCOPED_TRACE(route);
    sectionblock* s = Build(route, Box(0, 0, 29, 9), Box(10, 20, 19, 29));
    // The shared columns are max(0, 10) = 10 to min(29, 19) = 19, which here is the full width of
    // the lower box.
    for (int y = 10; y < 20; ++y) EXPECT_EQ(Row(s, y), Entry(10, 19)) << y;
    EXPECT_EQ(Row(s, 25), Entry(10, 19));
    EXPECT_EQ(Column(s, 5), Entry(0, 9));
    EXPECT_EQ(Column(s, 15), Entry(0, 29));

    s = Build(route, Box(0, 0, 29, 9), Box(40, 20, 49, 29));
    // No column is shared now, so the gap rows run from the upper box's right edge, 29, to the
    // lower box's left edge, 40.
    for (int y = 10; y < 20; ++y) EXPECT_EQ(Row(s, y), Entry(29, 40)) << y;
  }
}

TEST_F(SectionProfiles, AnLShapedBlockGetsItsOutlineNotItsRectangle) {
  rectblock* bar = Box(0, 0, 99, 9);
  rectblock* stem = Box(0, 10, 19, 49);
  rectblock* foot = Box(0, 52, 59, 59);  // below a gap of two rows
  sectionblock* s = Holding({bar, stem, foot});
  reconfigure_section_of_block(s);
  EXPECT_EQ(s->width, 100);
  EXPECT_EQ(s->height, 60);
  std::vector<Entry> rows = Profile(s->rowProfile, s->height);
  EXPECT_EQ(rows[5], Entry(0, 99));
  for (int y = 10; y < 50; ++y) EXPECT_EQ(rows[size_t(y)], Entry(0, 19)) << y;
  EXPECT_EQ(rows[50], Entry(0, 19)) << "the gap rows take the common range";
  EXPECT_EQ(rows[51], Entry(0, 19));
  EXPECT_EQ(rows[55], Entry(0, 59));
  std::vector<Entry> cols = Profile(s->columnProfile, s->width);
  EXPECT_EQ(cols[10], Entry(0, 59));
  // An entry holds a single range, so column 40, covered in rows 0 .. 9 and 52 .. 59, reports the
  // whole span with the hole included.
  EXPECT_EQ(cols[40], Entry(0, 59)) << "the bar and the foot";
  EXPECT_EQ(cols[80], Entry(0, 9));

  // Rebuilt smaller, the same block is reused.
  void* block = s->rowProfile;
  // Cuts the foot off by hand. The tail, the stem's next link and the count have to change
  // together, or the chain would contradict itself when it is measured again.
  s->compTail = stem;
  stem->next = nullptr;
  s->compCount = 2;
  reconfigure_section_of_block(s);
  // The outline shrinks from 60 rows to 50, the stem ending at row 49, so the block already held
  // is large enough.
  EXPECT_EQ(s->rowProfile, block);
  EXPECT_EQ(s->height, 50);
}

TEST_F(SectionProfiles, AMergedComponentIsMeasuredByItsChildren) {
  rectblock* merged = Box(0, 0, 99, 9);
  merged->flags = kCompMerged;
  Text(merged, 0, 0, 9, 9);
  Text(merged, 90, 0, 99, 9);
  sectionblock* s = bm_sectionblock(1);
  initial_sectionblock(merged, s);
  EXPECT_EQ(Column(s, 5), Entry(0, 9));
  // The merged rectangle spans columns 0 .. 99, but its children cover only 0 .. 9 and 90 .. 99.
  // Both stand on rows 0 .. 9, so the columns between take that common range.
  EXPECT_EQ(Column(s, 50), Entry(0, 9)) << "bridged between the children";
  s = Holding({Box(0, 20, 9, 29)});
  reconfigure_section_of_block(s);
  // The merged component lies above the box already held, so the section's top has to move from 20
  // to 0 and the existing rows shift down in the profile.
  reset_sectionblock(merged, s);
  EXPECT_EQ(s->y0, 0);
  EXPECT_EQ(Row(s, 5), Entry(0, 99));
  EXPECT_EQ(Row(s, 25), Entry(0, 9));
}

TEST_F(SectionProfiles, BackInsertionKeepsTheChainInBottomOrder) {
  struct Case {
    int bottom;
    int at;  // position in the chain
  };
  // The chain holds bottoms 10 and 20. A tie goes after its equal: 20 lands behind b and 10 behind
  // a, while 15 falls between and 5 comes first.
  for (Case k : {Case{20, 2}, Case{15, 1}, Case{10, 1}, Case{5, 0}}) {
    SCOPED_TRACE(k.bottom);
    rectblock* a = Box(0, 0, 9, 10);
    rectblock* b = Box(20, 0, 29, 20);
    sectionblock* s = Holding({a, b});
    rectblock* c = Box(40, 0, 49, k.bottom);
    back_block_into_section(c, s);
    EXPECT_EQ(Chain(s)[size_t(k.at)], c);
    EXPECT_EQ(s->compCount, 3);
    // The new component reaches column 49, yet x1 stays 29: the insertion links and counts but
    // does not measure.
    EXPECT_EQ(s->x1, 29) << "the rectangle stays";
  }
}

TEST_F(SectionProfiles, AllComponentsMovedAreCountedWhereTheyGo) {
  sectionblock* parent = bm_sectionblock(1);
  set_rect(parent, 0, 0, 99, 99);
  sectionblock* a = Holding({Box(0, 0, 9, 9), Box(20, 0, 29, 9), Box(40, 0, 49, 9)});
  sectionblock* b = Holding({Box(0, 20, 9, 29), Box(20, 20, 29, 29)});
  // Only the receiving section is measured beforehand; its outline is the one checked after the
  // move.
  reconfigure_section_of_block(b);
  add_section(text_list(parent), b);
  add_section(text_list(parent), a);
  allblk_from_sec_to_sec(a, b, parent);
  EXPECT_EQ(b->compCount, 5);
  EXPECT_EQ(Chain(b).size(), 5u);
  EXPECT_EQ(a->compCount, 0);
  EXPECT_EQ(a->compHead, nullptr);
  EXPECT_EQ(Texts(parent), std::vector<sectionblock*>{b});
  EXPECT_EQ(b->y0, 0);
  // Row 5 lies above b's old top of 20, so this range can come only from the three components
  // moved in, 0 .. 9 through 40 .. 49.
  EXPECT_EQ(Row(b, 5), Entry(0, 49));
  EXPECT_EQ(CheckSectionTree(parent), "");
}

TEST_F(SectionProfiles, LinesAreJoinedForTheOutlineAndPartedAgain) {
  sectionblock* s = bm_sectionblock(1);
  std::vector<rectblock*> all;
  for (int l = 0; l < 2; ++l) {
    auto* line = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
    rectblock* a = Box(0, 20 * l, 9, 20 * l + 9);
    rectblock* b = Box(20 + 10 * l, 20 * l, 39 + 10 * l, 20 * l + 9);
    a->next = b;
    b->prev = a;
    line->first = a;
    line->last = b;
    list_append(reclist<sectionline>{s->lineHead, s->lineTail}, line);
    ++s->lines;
    all.push_back(a);
    all.push_back(b);
  }
  reconfigure_sec_of_line(s);
  EXPECT_EQ(s->kind, kKindText);
  EXPECT_EQ(s->x1, 49);
  EXPECT_EQ(s->height, 30);
  EXPECT_EQ(Row(s, 25), Entry(0, 49));
  // The lines cover columns 0 .. 39 and 0 .. 49, so the rows between them take the common part, 0
  // .. 39.
  EXPECT_EQ(Row(s, 15), Entry(0, 39)) << "the rows between the lines bridged";
  EXPECT_EQ(s->compHead, nullptr);
  // The join for measuring must be undone at this seam, all[1] to all[2], or walking the first
  // line would run on into the second.
  EXPECT_EQ(all[1]->next, nullptr) << "each line's chain ends at its last";
  EXPECT_EQ(all[2]->prev, nullptr);

  // Its lines become its chain: as a non-text section of a parent, counted.
  sectionblock* parent = Holding({Box(0, 0, 99, 99)});
  sec_to_ntsec(s, parent);
  EXPECT_EQ(Chain(s), all);
  EXPECT_EQ(s->compCount, 4);
  EXPECT_EQ(s->lines, 0);
  EXPECT_EQ(s->lineHead, nullptr);
  EXPECT_EQ(parent->nonTextHead, s);

  // A merged component of a line gives its children.
  sectionblock* t = bm_sectionblock(1);
  auto* line = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
  rectblock* merged = Box(0, 0, 29, 9);
  merged->flags = kCompMerged;
  rectblock* k1 = Text(merged, 0, 0, 9, 9);
  rectblock* k2 = Text(merged, 20, 0, 29, 9);
  line->first = line->last = merged;
  t->lineHead = t->lineTail = line;
  sectionblock* into = bm_sectionblock(1);
  block_of_line_to_sec(t, into);
  // The children enter the chain in place of the merged component, so the count is 2 although the
  // line held one.
  EXPECT_EQ(Chain(into), (std::vector<rectblock*>{k1, k2}));
  EXPECT_EQ(into->compCount, 2);
}

}  // namespace
