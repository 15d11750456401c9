// The simple-mode item tree: the fixed tables, the tree the language string and the film
// adapter make of them, the searches, menus, orientation and flattening.
#include <memory>
#include <vector>

#include "CImageSourceItem.h"
#include "COutputSizeItem.h"
#include "CPurposeItem.h"
#include "CSimItemTree.h"
#include "Menus.h"
#include "SimItemDescTables.h"
#include "SimTestSupport.h"
#include "StSwapMode.h"
#include "UByteOrder.h"

namespace {

// An expected print size. The lists made of these stand in menu order, and the test splits each
// into an id list and a name list to compare.
struct Size {
  UInt32 id;
  const char* name;
};

// Sub-item lists count from 1, so the loop runs from 1 up to and including the count. A null item
// gives an empty list, so a failed lookup shows up as a mismatch, not a crash.
std::vector<UInt32> SubIDs(CSimItem* item) {
  std::vector<UInt32> ids;
  for (long i = 1; item && i <= item->GetSubItemCount(); ++i) ids.push_back((*item->GetSubItems())[i]->GetItemID());
  return ids;
}

// The one Str255 is overwritten on each pass, so every name goes into a string of its own before
// the next is fetched.
std::vector<std::string> SubNames(CSimItem* item) {
  std::vector<std::string> names;
  Str255 name;
  for (long i = 1; item && i <= item->GetSubItemCount(); ++i)
    names.push_back(SimText((*item->GetSubItems())[i]->GetItemName(name)));
  return names;
}

class SimItemTree : public SimFixture {};

// The loops run to the tables' own counts, so the expected arrays here need a row for each table
// row: six sources, five purposes, twelve sizes. Row order counts too, since rows are compared by
// position.
TEST(SimItemTables, RowsStandInTheirOrderWithThePaperSizesOfTheirPair) {
  // A cell holds either an integer or a double, and the reader must know which: purposes keep a
  // resolution in first.u, while sizes keep a width in first.d.
  static_assert(sizeof(UDataType) == 8, "value cells are 8 bytes");
  struct Row {
    UInt32 id;
    SInt32 nameIndex;
    UInt32 first, extra;
  };
  // The low bits of the last column name the purposes a source offers. 0xA3000003 has bits 1 and
  // 2, for 0xA3000001 and 0xA0000002; 0xA3000007 adds bit 4, for 0x23000004. The tree test finds
  // just these purposes under the sources.
  const Row sources[] = {{0x11000001, 1, 0x501, 0xA3000003}, {0x11000002, 2, 0x701, 0xA3000003},
                         {0x11000004, 3, 0x004, 0xA3000007}, {0x11000008, 4, 0x502, 0xA3000007},
                         {0x16000010, 5, 0x501, 0xA3000003}, {0x1A000020, 6, 0x501, 0xA3000003}};
  // The last column picks sizes the same way. 0x1F01 is 0x1 + 0x100 + 0x200 + 0x400 + 0x800 +
  // 0x1000, free crop and the five screen sizes; 0x37 is 1 + 2 + 4 + 0x10 + 0x20, the Japanese
  // list; 0x69 is 1 + 8 + 0x20 + 0x40, the standard one. Row 0xA0000002 is blank because its
  // resolution and sizes come from one of the two regional rows after it.
  const Row purposes[] = {{0xA3000001, 2, 150, 0x4B001F01}, {0xA0000002, 0, 0, 0}, {0xA1000002, 4, 300, 0x4B000037},
                          {0xA2000002, 4, 300, 0x4B000069}, {0x23000004, 5, 300, 0x4B000001}};
  for (long i = 0; i < kImageSourceItemDescCount; ++i) {
    EXPECT_EQ(sImageSourceItemDesc[i].id, sources[i].id);
    EXPECT_EQ(sImageSourceItemDesc[i].nameIndex, sources[i].nameIndex);
    EXPECT_EQ(sImageSourceItemDesc[i].first.u, sources[i].first);
    EXPECT_EQ(sImageSourceItemDesc[i].extra, sources[i].extra);
    // Rows carry no text: the Pascal length byte is 0, and nameIndex is what ties a row to its
    // name.
    EXPECT_EQ(sImageSourceItemDesc[i].name[0], 0);
  }
  for (long i = 0; i < kPurposeItemDescCount; ++i) {
    EXPECT_EQ(sPurposeItemDesc[i].id, purposes[i].id);
    EXPECT_EQ(sPurposeItemDesc[i].nameIndex, purposes[i].nameIndex);
    EXPECT_EQ(sPurposeItemDesc[i].first.u, purposes[i].first);
    EXPECT_EQ(sPurposeItemDesc[i].extra, purposes[i].extra);
  }
  struct SizeRow {
    UInt32 id;
    SInt32 nameIndex;
    double width, height;
    UInt32 unit;
  };
  // Paper sizes are in 1/1200 inch: 4 x 6 in is 4800 by 7200, and 127 x 89 mm is 6000 by 4205,
  // with millimetre sizes rounded up. Screen sizes are plain pixel counts with unit 5. Name index
  // 8 is skipped just as id bit 0x80 is.
  const SizeRow sizes[] = {
      {0x4B000001, 1, 0, 0, 0},          {0x41000002, 2, 6000, 4205, 1},   {0x41000004, 3, 8410, 6000, 1},
      {0x42000008, 4, 4800, 7200, 1},    {0x41000010, 5, 4725, 6993, 1},   {0x43000020, 6, 9922, 14032, 1},
      {0x42000040, 7, 10208, 13200, 1},  {0x43000100, 9, 640, 480, 5},     {0x43000200, 10, 800, 600, 5},
      {0x43000400, 11, 1024, 768, 5},    {0x43000800, 12, 1600, 1200, 5},  {0x43001000, 13, 2048, 1536, 5}};
  for (long i = 0; i < kOutputSizeItemDescCount; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(sOutputSizeItemDesc[i].id, sizes[i].id);
    EXPECT_EQ(sOutputSizeItemDesc[i].nameIndex, sizes[i].nameIndex);
    EXPECT_EQ(sOutputSizeItemDesc[i].first.d, sizes[i].width);
    EXPECT_EQ(sOutputSizeItemDesc[i].second.d, sizes[i].height);
    EXPECT_EQ(sOutputSizeItemDesc[i].third.u, sizes[i].unit);
    EXPECT_EQ(sOutputSizeItemDesc[i].extra, 0u);
  }
}

// The language picks the size list and the print unit separately: Deutsch shares the standard list
// with English but has unit 1, as Japanese does. The two film sources appear when the model takes
// an adapter and the scanner also reports one.
TEST_F(SimItemTree, TheLanguageStringAndTheFilmAdapterShapeTheTree) {
  const std::vector<Size> japanese = {{0x4B000001, "Free Crop"}, {0x41000002, "Photo 127 x 89 mm"},
                                      {0x41000004, "Photo 178 x 127 mm"}, {0x41000010, "Postcard"}, {0x43000020, "A4"}};
  const std::vector<Size> standard = {
      {0x4B000001, "Free Crop"}, {0x42000008, "Photo 4 x 6 in"}, {0x43000020, "A4"}, {0x42000040, "Letter"}};
  struct Case {
    const char* language;
    bool filmModel, filmUnit;
    const std::vector<Size>* print;
    UInt32 printUnit;
    size_t sources;
  };
  const Case cases[] = {
      {"Japanese", false, false, &japanese, 1, 4}, {"English", false, false, &standard, 0, 4},
      {"Deutsch", false, false, &standard, 1, 4},  {"Japanese", true, true, &japanese, 1, 6},
      {"English", true, true, &standard, 0, 6},    {"Deutsch", true, true, &standard, 1, 6},
      // the model may take an adapter but none is there, or the other way round
      {"English", true, false, &standard, 0, 4},   {"English", false, true, &standard, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " film model " << c.filmModel << " unit " << c.filmUnit);
    // The language and model must be in place before the tree is built, because CreateAll shapes
    // the items from them.
    Override(c.language, c.filmModel);
    SimTestScanner scanner(c.filmUnit);
    {
      // The inner scope destroys the tree while the scanner and the override file still exist, and
      // lets the check after it see the registry emptied.
      CSimItemTree tree(&scanner);
      tree.CreateAll();

      auto* print = dynamic_cast<CPurposeItem*>(CSimItem::FindItem(0xA0000002ul));
      ASSERT_NE(print, nullptr);
      EXPECT_TRUE(print->IsPrintItem());
      EXPECT_TRUE(print->IsSupportCustomMenu());
      EXPECT_EQ(print->GetResolution(), 300u);
      // The regional rows only lend their values: the purpose is registered as 0xA0000002, and
      // neither regional id can be found in the tree.
      EXPECT_EQ(CSimItem::FindItem(0xA1000002ul), nullptr);
      EXPECT_EQ(CSimItem::FindItem(0xA2000002ul), nullptr);
      std::vector<UInt32> ids;
      std::vector<std::string> names;
      for (const Size& s : *c.print) {
        ids.push_back(s.id);
        names.push_back(s.name);
      }
      EXPECT_EQ(SubIDs(print), ids);
      EXPECT_EQ(SubNames(print), names);
      Str255 name;
      EXPECT_EQ(SimText(print->GetItemName(name)), "Print");
      for (long i = 1; i <= print->GetSubItemCount(); ++i)
        EXPECT_EQ(static_cast<COutputSizeItem*>((*print->GetSubItems())[i])->GetUnits(), c.printUnit) << i;

      auto* screen = dynamic_cast<CPurposeItem*>(CSimItem::FindItem(0xA3000001ul));
      ASSERT_NE(screen, nullptr);
      EXPECT_TRUE(screen->IsScreenItem());
      EXPECT_EQ(screen->GetResolution(), 150u);
      EXPECT_EQ(SubIDs(screen),
                (std::vector<UInt32>{0x4B000001, 0x43000100, 0x43000200, 0x43000400, 0x43000800, 0x43001000}));
      EXPECT_EQ(static_cast<COutputSizeItem*>(screen->FindSubItem(0x43000400))->GetWidth(), 1024.0);
      // the one free-crop object takes the print purpose's unit under every purpose
      EXPECT_EQ(static_cast<COutputSizeItem*>(screen->FindSubItem(0x4B000001))->GetUnits(), c.printUnit);
      CSimItem* third = CSimItem::FindItem(0x23000004ul);
      ASSERT_NE(third, nullptr);
      EXPECT_FALSE(static_cast<CPurposeItem*>(third)->IsSupportCustomMenu());
      EXPECT_EQ(SubIDs(third), (std::vector<UInt32>{0x4B000001}));
      for (CSimItem* purpose : {static_cast<CSimItem*>(print), static_cast<CSimItem*>(screen), third}) {
        // GetIndex counts from 1 and answers 0 for an id that is not a sub-item. 0x11000001 is in
        // the registry, but as a source, so it has no index under a purpose.
        EXPECT_EQ(purpose->GetIndex(0x4B000001), 1);
        EXPECT_EQ(purpose->GetIndex(0x11000001), 0);
        EXPECT_EQ(purpose->FindSubItem(0x47002000), nullptr);
      }

      // The container gathers the matches as its sub-items. Bit 0x10000000 is set in the ids of
      // sources (0x11, 0x16, 0x1A) and clear in those of purposes (0xA0, 0xA3, 0x23) and sizes
      // (0x41 to 0x4B). The container itself does not count in the registry total checked below.
      CSimItem container;
      CSimItem::FindItemByCategory(0x10000000, &container);
      std::vector<UInt32> sources = {0x11000001, 0x11000002, 0x11000004, 0x11000008};
      if (c.sources == 6) sources.insert(sources.end(), {0x16000010, 0x1A000020});
      EXPECT_EQ(SubIDs(&container), sources);
      EXPECT_EQ(tree.FilmSourcesAvailable(), c.sources == 6);
      for (long i = 1; i <= container.GetSubItemCount(); ++i) {
        CSimItem* source = (*container.GetSubItems())[i];
        const bool third = source->GetItemID() == 0x11000004 || source->GetItemID() == 0x11000008;
        std::vector<UInt32> purposes = {0xA3000001, 0xA0000002};
        if (third) purposes.push_back(0x23000004);
        EXPECT_EQ(SubIDs(source), purposes) << std::hex << source->GetItemID();
      }
      auto* bw = static_cast<CImageSourceItem*>(CSimItem::FindItem(0x11000004ul));
      EXPECT_TRUE(bw->IsBW());
      EXPECT_FALSE(bw->IsGray());
      auto* document = static_cast<CImageSourceItem*>(CSimItem::FindItem(0x11000002ul));
      EXPECT_TRUE(document->IsUSM());
      EXPECT_TRUE(document->IsDescreen());
      EXPECT_TRUE(static_cast<CImageSourceItem*>(CSimItem::FindItem(0x11000008ul))->IsGray());
      EXPECT_EQ(SimText(document->GetItemName(name)), "Color Document");
      // registry order: twelve sizes, screen, print, third, then the sources
      ASSERT_EQ(CSimItem::sSimItems->GetCount(), ArrayIndexT(15 + c.sources));
      // With twelve sizes at 1 to 12, the purposes start at 13. The count is asserted first so
      // that these subscripts are in range.
      EXPECT_EQ((*CSimItem::sSimItems)[13]->GetItemID(), 0xA3000001u);
      EXPECT_EQ((*CSimItem::sSimItems)[14]->GetItemID(), 0xA0000002u);
      EXPECT_EQ((*CSimItem::sSimItems)[15]->GetItemID(), 0x23000004u);
    }
    EXPECT_EQ(CSimItem::sSimItems->GetCount(), 0) << "the tree releases its items";
    // The file is closed here because the next case opens its own. -1 is the Resource Manager's
    // value for no file, so the field does not go on naming a closed one.
    CloseResFile(mOverride);
    mOverride = -1;
  }
}

TEST_F(SimItemTree, SearchesAnswerNullAfterRelease) {
  CSimItem::Release();  // an empty registry
  // A null scanner is allowed and counts as having no film adapter.
  CSimItemTree tree(nullptr);
  tree.CreateAll();
  EXPECT_FALSE(tree.FilmSourcesAvailable());
  ASSERT_NE(CSimItem::FindItem(0x4B000001ul), nullptr);
  CSimItem* print = CSimItem::FindItem(0xA0000002ul);
  CSimItem::Release();
  EXPECT_EQ(CSimItem::sSimItems->GetCount(), 0);
  EXPECT_EQ(CSimItem::FindItem(0x4B000001ul), nullptr);
  EXPECT_EQ(CSimItem::FindItem(0x20000000, 0xFFFFFF, 2), nullptr);
  // With no match, the container's list is not even created, so GetSubItems is null. GetIndex and
  // FindSubItem have to answer 0 and null without it.
  CSimItem container;
  CSimItem::FindItemByCategory(0x70000000, &container);
  EXPECT_EQ(container.GetSubItems(), nullptr);
  EXPECT_EQ(container.GetIndex(0x4B000001), 0);
  EXPECT_EQ(container.FindSubItem(0x4B000001), nullptr);
  (void)print;
}

// Two pages alive: each tree keeps its own items, searches of one never reach the other's,
// and releasing one leaves the other's items (which menus hold by address) alive.
TEST_F(SimItemTree, TwoTreesKeepTheirItemsApart) {
  // Held by pointer so that the older tree can be destroyed while the newer one is still in use.
  auto first = std::make_unique<CSimItemTree>(nullptr);
  first->CreateAll();
  CSimItem* firstPrint = CSimItem::FindItem(0xA0000002ul);
  ASSERT_NE(firstPrint, nullptr);
  // Building a second tree makes its registry the current one, which is where the static searches
  // look. The same id now finds a different object.
  CSimItemTree second(nullptr);
  second.CreateAll();
  CSimItem* secondPrint = CSimItem::FindItem(0xA0000002ul);
  ASSERT_NE(secondPrint, nullptr);
  EXPECT_NE(secondPrint, firstPrint);
  // the second tree's purpose holds the second tree's sizes
  EXPECT_EQ(secondPrint->FindSubItem(0x4B000001), CSimItem::FindItem(0x4B000001ul));
  {
    // Makes the first tree's registry current for this block and puts the second's back at the
    // end, as the search after the block shows.
    StSimItemRegistry scope(first->GetRegistry());
    EXPECT_EQ(CSimItem::FindItem(0xA0000002ul), firstPrint);
    EXPECT_EQ(firstPrint->FindSubItem(0x4B000001), CSimItem::FindItem(0x4B000001ul));
  }
  EXPECT_EQ(CSimItem::FindItem(0xA0000002ul), secondPrint);
  const ArrayIndexT count = CSimItem::sSimItems->GetCount();
  first.reset();
  // Destroying a tree that is not current must leave the current registry pointer alone. This is
  // asserted because the lines after it read through that pointer.
  ASSERT_EQ(CSimItem::sSimItems, second.GetRegistry());
  EXPECT_EQ(CSimItem::sSimItems->GetCount(), count);
  Str255 name;
  EXPECT_EQ(SimText(secondPrint->GetItemName(name)), "Print");
  EXPECT_EQ(secondPrint->GetIndex(0x4B000001), 1);
}

TEST_F(SimItemTree, MenusShowTheSubItemsAsWrittenWithTheirAddresses) {
  MenuRef menu = NewMenu(300, KoraPString(""));
  // AppendMenu splits its text at a semicolon, so this adds two items. BuildMenu on an item
  // without sub-items must still clear them.
  AppendMenu(menu, KoraPString("Old;Older"));
  CSimItem empty;
  empty.BuildMenu(menu);
  EXPECT_EQ(CountMenuItems(menu), 0);

  // The characters ; ( ^ and / are commands to AppendMenu: next item, disabled, icon and command
  // key. A name passed to it directly would be split or greyed, so the checks below want two
  // items, the text unchanged and the item enabled. \011 is octal for the length 9.
  const unsigned char odd[] = "\011A;B(C^1/D";
  SSimItemDesc desc(0x47002000, 0, odd, 100.0, 200.0, UInt32(5), 0);
  auto* custom = new COutputSizeItem(desc);
  auto* free = new COutputSizeItem(SSimItemDesc(0x4B000001, 0, KoraPString("Free"), 0.0, 0.0, UInt32(0), 0));
  CSimItem parent;
  parent.AddSubItem(free);
  parent.AddSubItem(custom);
  AppendMenu(menu, KoraPString("Stale"));
  parent.BuildMenu(menu);
  ASSERT_EQ(CountMenuItems(menu), 2);
  Str255 text;
  GetMenuItemText(menu, 2, text);
  EXPECT_EQ(SimText(text), "A;B(C^1/D");
  EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
  // The menu item's reference constant holds the sub-item's address, so the item has to outlive
  // the menu or its next rebuild.
  URefCon ref = 0;
  ASSERT_EQ(GetMenuItemRefCon(menu, 2, &ref), noErr);
  EXPECT_EQ(reinterpret_cast<CSimItem*>(ref), custom);
  EXPECT_EQ(parent.GetIndex(0x47002000), 2);
  // Removing unlinks the item from its parent without deleting it, so the address the menu still
  // holds stays valid.
  parent.RemoveSubItem(custom);
  EXPECT_EQ(parent.GetIndex(0x47002000), 0);
  EXPECT_EQ(CSimItem::FindItem(0x47002000ul), custom) << "a removed sub-item stays registered";
  DisposeMenu(menu);
}

TEST_F(SimItemTree, FlatteningKeepsTheDescriptorsOrientation) {
  auto* size = new COutputSizeItem(SSimItemDesc(0x47004000, 0, KoraPString("Mine"), 6000.0, 4205.0, UInt32(1), 0));
  std::vector<UInt8> first(kSimItemDescSize), again(kSimItemDescSize);
  SSimItemDesc desc;
  // GetWidth follows the swap, but Flatten writes width and height as the descriptor gave them:
  // 6000 first, although the item now answers 4205.
  size->SwapWH();
  EXPECT_EQ(size->GetWidth(), 4205.0);
  size->Flatten(&desc);
  PutSimItemDesc(desc, first.data());
  // Two more swaps pass through the unswapped state and end swapped again. The bytes must come out
  // the same, so flattening neither depends on the swaps nor alters the item.
  size->SwapWH();
  size->SwapWH();
  size->Flatten(&desc);
  PutSimItemDesc(desc, again.data());
  EXPECT_EQ(first, again);
  // id, zero name index, name, 6000.0 and 4205.0 as big-endian doubles, unit 1
  const UInt8 head[] = {0x47, 0x00, 0x40, 0x00, 0, 0, 0, 0, 4, 'M', 'i', 'n', 'e'};
  EXPECT_TRUE(std::equal(head, head + sizeof head, first.begin()));
  // 6000 is 1.46484375 x 4096, so the exponent field is 1023 + 12 = 1035, or 0x40B, and the
  // fraction begins 0x77.
  const UInt8 width[] = {0x40, 0xB7, 0x70, 0, 0, 0, 0, 0};
  const UInt8 height[] = {0x40, 0xB0, 0x6D, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(width, width + 8, first.begin() + 72));
  EXPECT_TRUE(std::equal(height, height + 8, first.begin() + 80));
  EXPECT_EQ(UByteOrder::GetU32BE(first.data() + 88), 1u);
  // The name field is bytes 8 to 71: a length and 63 characters. Whatever "Mine" leaves over must
  // be zero, or equal items would not give equal bytes.
  for (size_t i = 13; i < 72; ++i) EXPECT_EQ(first[i], 0) << i;
  // The unit fills four bytes of its eight-byte cell. The rest of the cell and the final extra are
  // zero.
  for (size_t i = 92; i < 100; ++i) EXPECT_EQ(first[i], 0) << i;

  SSimItemDesc back;
  GetSimItemDesc(first.data(), back);
  COutputSizeItem copy(back);
  EXPECT_EQ(copy.GetWidth(), 6000.0);
  EXPECT_EQ(copy.GetHeight(), 4205.0);
  EXPECT_EQ(copy.GetUnits(), 1u);
  // The swap is not part of the flattened form, so an item made from it starts unswapped.
  EXPECT_FALSE(copy.GetSwapMode());
  EXPECT_TRUE(copy.IsCustomItem());
}

TEST_F(SimItemTree, SwapScopesHandTheItemBack) {
  { StSwapMode none(nullptr); }
  COutputSizeItem size(SSimItemDesc(0x41000002, 0, KoraPString("P"), 6000.0, 4205.0, UInt32(1), 0));
  {
    StSwapMode scope(&size);
    size.SwapWH();
    EXPECT_TRUE(size.GetSwapMode());
  }
  EXPECT_FALSE(size.GetSwapMode());
  EXPECT_EQ(size.GetWidth(), 6000.0);
  // Starting the second scope swapped tells restoring from resetting: the scope has to leave the
  // item as it found it, here still swapped.
  size.SwapWH();
  {
    StSwapMode scope(&size);  // swapped twice inside: nothing to hand back
    size.SwapWH();
    size.SwapWH();
  }
  EXPECT_TRUE(size.GetSwapMode());
  size.ResetSwapWH();
  EXPECT_FALSE(size.GetSwapMode());
  EXPECT_EQ(size.GetHeight(), 4205.0);
  // Unlike SwapWH, a second reset changes nothing.
  size.ResetSwapWH();
  EXPECT_EQ(size.GetHeight(), 4205.0);
}

TEST(SimItemDesc, LongNamesAreCutToTheFieldWithoutSplittingACharacter) {
  unsigned char name[80] = {70};
  for (int i = 1; i <= 70; ++i) name[i] = 'a';
  // The field holds a length byte and up to 63 characters.
  unsigned char field[64];
  SetSimItemDescName(field, name, false);
  EXPECT_EQ(field[0], 63);
  // 62 plain bytes, then two-byte characters: the cut at 63 would keep a lead byte alone
  for (int i = 63; i <= 70; i += 2) {
    name[i] = 0x82;
    name[i + 1] = 0xA0;
  }
  // Bytes 63 and 64 form one character. With the two-byte flag the cut moves back to 62; without
  // it byte 63, the lead byte 0x82, is kept alone.
  SetSimItemDescName(field, name, true);
  EXPECT_EQ(field[0], 62);
  SetSimItemDescName(field, name, false);
  EXPECT_EQ(field[0], 63);
  EXPECT_EQ(field[63], 0x82);
  // a name that fits is taken whole, two-byte or not
  const unsigned char fits[] = {4, 0x82, 0xA0, 0x82, 0xA2};
  SetSimItemDescName(field, fits, true);
  EXPECT_EQ(field[0], 4);
}

TEST_F(SimItemTree, ADescriptorCutsANameByTheDriversLanguage) {
  // 62 plain bytes and two two-byte characters make 66, so the cut at 63 falls between 0x82 and
  // 0xA0.
  unsigned char name[80] = {66};
  std::memset(name + 1, 'a', 62);
  name[63] = 0x82;
  name[64] = 0xA0;
  name[65] = 0x82;
  name[66] = 0xA0;
  Override("Japanese", false);
  EXPECT_EQ(SSimItemDesc(0x47002000, 0, name, 0.0, 0.0, UInt32(0), 0).name[0], 62);
  COutputSizeItem size(SSimItemDesc(0x47002000, 0, KoraPString("x"), 0.0, 0.0, UInt32(0), 0));
  size.SetItemName(name);
  SSimItemDesc flat;
  size.Flatten(&flat);
  EXPECT_EQ(flat.name[0], 62);
  CloseResFile(mOverride);
  Override("English", false);
  EXPECT_EQ(SSimItemDesc(0x47002000, 0, name, 0.0, 0.0, UInt32(0), 0).name[0], 63);
  // The name was not set again after the language changed, yet now 63 bytes come out. The item
  // keeps more than the Japanese cut left, and Flatten cuts by the language in force when it is
  // called.
  size.Flatten(&flat);
  EXPECT_EQ(flat.name[0], 63);
}

}  // namespace
