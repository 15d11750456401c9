// The settings menus' item lists: each transcribed table against its text copy, the look-ups
// both ways, and the menus of the framework's resources row for row with their lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files.h"
#include "ItemTables.h"
#include "Menus.h"
#include "Resources.h"
#include "TableText.h"

namespace {

// Rows as whole numbers, in order, to compare and to sum.
template <class T>
std::vector<long> Values(const TItem<T>& list, UInt32 count) {
  // Rows count from 1. GetValue is dereferenced unchecked, so the count must not exceed the list's
  // rows. Widening to long lets lists of different types share one comparison.
  std::vector<long> out;
  for (short i = 1; i <= short(count); ++i) out.push_back(long(*list.GetValue(i)));
  return out;
}
// Codes and sizes are parallel lists: row i of one belongs to row i of the other. Each row becomes
// code, width, height, so 8 rows give 24 numbers.
std::vector<long> Sizes(const TItem<UInt32>& codes, const TItem<SDim32>& sizes, UInt32 count) {
  std::vector<long> out;
  for (short i = 1; i <= short(count); ++i) {
    out.push_back(long(*codes.GetValue(i)));
    out.push_back(sizes.GetValue(i)->width);
    out.push_back(sizes.GetValue(i)->height);
  }
  return out;
}
// Each row gives five numbers, so 11 rows make 55. The name is expected to be empty and is left
// out of the numbers.
std::vector<long> TemplateTypes() {
  std::vector<long> out;
  for (short i = 1; i <= short(sDefaultImageTypeCount); ++i) {
    const STemplateImageType* t = sDefaultImageTypeItems.GetValue(i);
    EXPECT_EQ(t->name[0], 0) << "row " << i;
    for (UInt32 v : {t->flag, t->colorMode, t->resolution, t->listID, t->index}) out.push_back(long(v));
  }
  return out;
}
// The cells are read row by row, the same order in which the lists are flattened. A cell that does
// not start with a number makes stol throw, which fails the test.
std::vector<long> TableCells(const std::string& name) {
  std::vector<long> out;
  for (const auto& row : KoraReadTextTable("ItemTables.txt", name).rows)
    for (const auto& cell : row) out.push_back(std::stol(cell));
  return out;
}
// Multiplying the running sum by 131 makes the result depend on order, so swapped rows are noticed
// as well as changed ones. A single row of 0 gives 0 * 131 + 0 * 1009 + 7 = 7. The remainder keeps
// the sum below 2^32, so the next product fits in 64 bits.
UInt32 Checksum(const std::vector<long>& v) {
  UInt64 sum = 0;
  for (long x : v) sum = (sum * 131 + UInt64(x) * 1009 + 7) % (1ull << 32);
  return UInt32(sum);
}

TEST(ItemTables, HoldTheirRowsInOrder) {
  // The rows come from the compiled list and the text from its copy. The count and checksum stand
  // here as literals, so the same mistake in list and copy is still caught.
  struct Case {
    const char* name;
    std::vector<long> rows, text;
    size_t count;
    UInt32 checksum;
  };
  const Case cases[] = {
      {"sDefaultImageType", TemplateTypes(), TableCells("sDefaultImageType"), 11 * 5, 2220122756u},
      {"sColorModeTable", Values(sColorModeItems, sColorModeTableCount), KoraNumbers(KoraReadTextLine("ItemTables.txt", "sColorModeTable")), 5, 103193766u},
      {"sResolutionTablePlat", Values(sResolutionItemsPlat, sResolutionTablePlatCount), KoraNumbers(KoraReadTextLine("ItemTables.txt", "sResolutionTablePlat")), 8, 411796115u},
      {"sRemoveDustTable", Values(sRemoveDustItems, sRemoveDustTableCount), KoraNumbers(KoraReadTextLine("ItemTables.txt", "sRemoveDustTable")), 4, 33440522u},
      {"sSupportedSizeTable", Sizes(sSupportedSizeItems, sPaperSizeItems, sPaperSizeTableCount), TableCells("sSupportedSizeTable"), 8 * 3, 877975786u},
      {"sSupportedSizeTableJap", Sizes(sSupportedSizeItemsJap, sPaperSizeJapItems, sPaperSizeTableJapCount), TableCells("sSupportedSizeTableJap"), 13 * 3, 1383674606u},
      {"sUnitsTable", Values(sUnitsItems, sUnitsTableCount), KoraNumbers(KoraReadTextLine("ItemTables.txt", "sUnitsTable")), 3, 258275u},
      {"sImageSource", Values(sImageSourceItems, sImageSourceCount), KoraNumbers(KoraReadTextLine("ItemTables.txt", "sImageSource")), 1, 7u},
      {"sFilmTypeTable", Values(sFilmTypeItems, sFilmTypeTableCount), KoraNumbers(KoraReadTextLine("ItemTables.txt", "sFilmTypeTable")), 1, 7u},
      {"sVexaCTable", Values(sVexaCTableItems, sVexaCTableCount), KoraNumbers(KoraReadTextLine("ItemTables.txt", "sVexaCTable")), 4, 2560624926u},
      {"sVexaGTable", Values(sVexaGTableItems, sVexaGTableCount), KoraNumbers(KoraReadTextLine("ItemTables.txt", "sVexaGTable")), 4, 2560624926u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rows.size(), c.count);
    // The loop below indexes both by the same number, so unequal sizes must end the test here. The
    // count above is only expected, so its failure does not hide the cell comparison.
    ASSERT_EQ(c.text.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(c.rows[i], c.text[i]) << "cell " << i;
    EXPECT_EQ(Checksum(c.rows), c.checksum);
  }
  // The sizes were read with the paper list's count for both lists, which is right only while the
  // two counts agree.
  EXPECT_EQ(sSupportedSizeTableCount, sPaperSizeTableCount);
  EXPECT_EQ(sSupportedSizeTableJapCount, sPaperSizeTableJapCount);
}

TEST(ItemTables, TurnValuesIntoRowsAndBack) {
  // Goes from code to row in one list and from that row to its size in the other. An unknown code
  // gives row -1, for which GetValue returns null, and the result is an empty vector that matches
  // no size.
  auto size = [](const TItem<UInt32>& codes, const TItem<SDim32>& sizes, UInt32 code) {
    const SDim32* s = sizes.GetValue(codes.GetIndex(code));
    return s ? std::vector<long>{s->width, s->height} : std::vector<long>{};
  };
  EXPECT_EQ(sColorModeItems.GetIndex(kColorModeGray16), -1);  // grey 16-bit is not offered
  // The last of the five rows.
  EXPECT_EQ(sColorModeItems.GetIndex(kColorModeColor48), 5);
  EXPECT_EQ(sResolutionItemsPlat.GetIndex(1200), 8);
  // A resolution that is not in the list is reported as -1, not rounded to a neighbour such as
  // 1200.
  EXPECT_EQ(sResolutionItemsPlat.GetIndex(2400), -1);
  // Code 16 stands for 4800 by 7200 in one list and 4725 by 6993 in the other, so codes and sizes
  // must be taken from the same pair of lists.
  EXPECT_EQ(size(sSupportedSizeItems, sPaperSizeItems, 16), (std::vector<long>{4800, 7200}));
  EXPECT_EQ(size(sSupportedSizeItemsJap, sPaperSizeJapItems, 16), (std::vector<long>{4725, 6993}));
  // Code 0 has the same size in both lists.
  EXPECT_EQ(size(sSupportedSizeItems, sPaperSizeItems, 0), (std::vector<long>{10208, 14032}));
  EXPECT_EQ(size(sSupportedSizeItemsJap, sPaperSizeJapItems, 0), (std::vector<long>{10208, 14032}));
  EXPECT_EQ(size(sSupportedSizeItems, sPaperSizeItems, 3), (std::vector<long>{10208, 13200}));  // letter as hosts know it
  // Off is the last of four rows here and in the two lists below, so row 4 must not be read as the
  // strongest setting.
  EXPECT_EQ(*sRemoveDustItems.GetValue(4), kRemoveDustOff);
  EXPECT_EQ(*sVexaCTableItems.GetValue(4), kVexaCOff);
  EXPECT_EQ(*sVexaGTableItems.GetValue(4), kVexaGOff);
  EXPECT_EQ(sImageSourceItems.GetIndex(1), -1);  // no film row
  EXPECT_EQ(sImageSourceItems.GetIndex(0), 1);
  EXPECT_EQ(sFilmTypeItems.GetIndex(0), 1);
  // Outside the rows there is nothing.
  EXPECT_EQ(sColorModeItems.GetValue(0), nullptr);
  // One past the last row. With 0 and negative rows also giving null, a failed look-up can be
  // passed on to GetValue and tested once.
  EXPECT_EQ(sColorModeItems.GetValue(6), nullptr);
  EXPECT_EQ(sPaperSizeItems.GetValue(-1), nullptr);
  EXPECT_EQ(sVexaGTableItems.GetValue(5), nullptr);
}

TEST(ItemTables, EachMenuHasItsListsRows) {
  FSRef ref;
  // Starts as a number no open file has.
  ResFileRefNum res = -1;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_FRAMEWORK_RSRC), &ref, nullptr), noErr);
  // The empty fork name selects the data fork. An opened resource file becomes the current one,
  // which is where GetMenu then looks.
  ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &res), noErr);
  // Several menus share a list: three show the resolutions and two the colour modes. The rows of
  // 16024 and 16025 are given as a plain 4.
  const struct {
    SInt16 menu;
    UInt32 rows;
  } menus[] = {
      {16022, sColorModeTableCount}, {16023, sColorModeTableCount}, {16024, 4}, {16025, 4},
      {16030, sResolutionTablePlatCount}, {16002, sResolutionTablePlatCount}, {16012, sResolutionTablePlatCount},
      {16040, sSupportedSizeTableCount}, {16041, sSupportedSizeTableJapCount}, {16042, sUnitsTableCount},
      {16043, sRemoveDustTableCount}, {16044, sVexaCTableCount}, {16045, sVexaGTableCount},
  };
  for (const auto& m : menus) {
    MenuRef menu = GetMenu(m.menu);
    // The calls below need a menu, so a missing one ends the test, and the message names it.
    ASSERT_NE(menu, nullptr) << m.menu;
    // The ID stored inside the menu must agree with the resource's number.
    EXPECT_EQ(GetMenuID(menu), m.menu);
    // Menu items and list rows both count from 1, so equal counts let an item's number serve as a
    // row number. The order of the texts is not compared.
    EXPECT_EQ(CountMenuItems(menu), m.rows) << m.menu;
    for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
      Str255 text;
      GetMenuItemText(menu, i, text);
      // The length byte alone tells whether the item has a text.
      EXPECT_GT(text[0], 0) << m.menu << " item " << i;
      EXPECT_TRUE(IsMenuItemEnabled(menu, i));
    }
    // Each menu is released before the next is loaded and before the file is closed.
    DisposeMenu(menu);
  }
  CloseResFile(res);
}

}  // namespace
