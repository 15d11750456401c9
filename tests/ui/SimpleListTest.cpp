// The simple list of a test layout: its cells, its column width, its arrow keys, what it
// tells its listeners and the tab selection.
#include <cstring>
#include <string>
#include <vector>

#include "LListener.h"
#include "UITestSupport.h"

namespace {

class SimpleList : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    mWindow = LWindow::CreateWindow(1000, &mTop);
    ASSERT_NE(mWindow, nullptr);
    mList = dynamic_cast<CSimpleList*>(mWindow->FindPaneByID(FOUR_CHAR("List")));
    ASSERT_NE(mList, nullptr);
    mList->AddListener(&mHeard);
  }
  void TearDown() override {
    delete mWindow;
    UIFixture::TearDown();
  }
  void Add(const std::string& text, long value) {
    Str255 p;
    p[0] = UInt8(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    UInt32 rows = 0, cols = 0;
    mList->GetTableSize(rows, cols);
    mList->InsertCell(rows, p, value, false);
  }
  bool Key(UInt8 c) {
    EventRecord key = {};
    key.what = keyDown;
    key.message = c;
    return mList->ProcessKeyPress(key);
  }

  TopCommander mTop;
  LWindow* mWindow = nullptr;
  CSimpleList* mList = nullptr;
  Heard mHeard;
};

TEST_F(SimpleList, KeepsLongTextsAndTheirValues) {
  const std::string longest(255, 'x');
  Add("short", 7);
  Add(longest, -123456789);
  STableItem item;
  mList->GetItem(STableCell(2, 1), item);
  EXPECT_EQ(item.text[0], 255);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(item.text + 1), 255), longest);
  EXPECT_EQ(item.value, -123456789);
  long value = 0;
  mList->GetItemData(STableCell(1, 1), &value);
  EXPECT_EQ(value, 7);
  unsigned char text[256];
  mList->GetItemStr(STableCell(1, 1), text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "short");
}

TEST_F(SimpleList, WidensItsColumnOnlyForATextWiderThanTheFrame) {
  Add("short", 1);  // 30 pixels in the built-in font, the frame is 100
  mList->AdjustCellSize();
  EXPECT_EQ(mList->GetColWidth(1), 100);
  Add("a text rather wider than the list", 2);  // 33 characters: 198 pixels
  mList->AdjustCellSize();
  EXPECT_EQ(mList->GetColWidth(1), 198 + 8);
  SDimension32 image;
  mList->GetImageSize(image);
  EXPECT_EQ(image.width, 206);
  mList->SetColWidth(40, 1, 1);  // never narrower than the frame
  EXPECT_EQ(mList->GetColWidth(1), 100);
}

TEST_F(SimpleList, ArrowKeysMoveTheSelectionAndScroll) {
  // The frame shows 4 rows of 16; the list has 6 rows and is 140 wide (the frame 100).
  for (int i = 1; i <= 6; ++i) Add("row " + std::to_string(i), i);
  mList->SetColWidth(140, 1, 1);
  struct {
    const char* what;
    UInt32 selected;  // before the key, 0 none
    SInt32 scrollH;   // before the key
    UInt8 key;
    UInt32 wantSelected;
    SInt32 wantScrollH;
    SInt32 wantScrollV;
  } cases[] = {
      {"down moves one row", 2, 0, 31, 3, 0, 0},
      {"down on the last row keeps it, scrolled in", 6, 0, 31, 6, 0, 32},
      {"up on the first row keeps it", 1, 0, 30, 1, 0, 0},
      {"no selection selects row 1", 0, 0, 31, 1, 0, 0},
      {"right scrolls by the unit", 3, 0, 29, 3, 8, 0},
      {"right stops at the right end", 3, 36, 29, 3, 40, 0},
      {"left stops at the left end", 3, 4, 28, 3, 0, 0},
  };
  for (auto& c : cases) {
    mList->UnselectAllCells();
    mList->ScrollImageTo(c.scrollH, 0, false);
    if (c.selected) mList->SelectCell(STableCell(c.selected, 1));
    EXPECT_TRUE(Key(c.key)) << c.what;
    EXPECT_EQ(mList->GetFirstSelectedCell().row, c.wantSelected) << c.what;
    SPoint32 at;
    mList->GetScrollPosition(at);
    EXPECT_EQ(at.h, c.wantScrollH) << c.what;
    EXPECT_EQ(at.v, c.wantScrollV) << c.what;
  }
  EXPECT_FALSE(Key('a'));  // other keys go on up the chain, and nothing above takes them
}

TEST_F(SimpleList, AnEmptyListConsumesArrowsAndANarrowOneDoesNotScroll) {
  EXPECT_TRUE(Key(31));
  EXPECT_EQ(mList->GetFirstSelectedCell().row, 0u);
  Add("one", 1);  // one column as wide as the frame: left and right have nowhere to go
  mList->SelectCell(STableCell(1, 1));
  for (UInt8 key : {UInt8(28), UInt8(29)}) {
    EXPECT_TRUE(Key(key));
    SPoint32 at;
    mList->GetScrollPosition(at);
    EXPECT_EQ(at.h, 0);
  }
}

TEST_F(SimpleList, TellsOfSelectionAndTargetAndSkipsTabWhileHidden) {
  Add("one", 1);
  Add("two", 2);
  mList->SelectCell(STableCell(2, 1));
  mList->SelectCell(STableCell(2, 1));  // no change: no message
  ASSERT_EQ(mHeard.messages, std::vector<MessageT>{kMsgSimpleListSelection});
  mWindow->Show();
  mWindow->Select();
  ClickPane(mWindow, FOUR_CHAR("List"), 20, 4);  // row 1
  EXPECT_EQ(LCommander::GetTarget(), mList);
  EXPECT_EQ(mList->GetFirstSelectedCell().row, 1u);
  EXPECT_EQ(mHeard.messages,
            (std::vector<MessageT>{kMsgSimpleListSelection, kMsgSimpleListTarget, kMsgSimpleListSelection}));
  EXPECT_TRUE(mList->ObeyCommand(msg_TabSelect, nullptr));
  mList->Hide();
  EXPECT_FALSE(mList->ObeyCommand(msg_TabSelect, nullptr));
}

}  // namespace
