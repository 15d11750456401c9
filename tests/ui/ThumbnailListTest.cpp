// The thumbnail list: the cells of its grid, where a picture and its check box go, the
// numbering over joined lists, and the focus and broadcasts of clicks and double clicks.
#include <memory>
#include <string>
#include <vector>

#include "CImage.h"
#include "CImageView.h"
#include "CThumbnailListView.h"
#include "KoraClock.h"
#include "LStdControls.h"
#include "UImage.h"
#include "UITestSupport.h"

namespace {

// The order is top, left, bottom, right, as in a Rect's initialiser, so "100 26 194 214" reads as
// 94 high and 188 wide.
std::string Str(const Rect& r) {
  return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " +
         std::to_string(r.right);
}

TEST(ThumbnailCells, FourWideToFiveHighWithinTheFramesShare) {
  // Each case first divides the frame by the grid: 300 x 120 in three columns gives a share of 100
  // x 120. Its height is above its width, so 1.25 x 100 = 125 is tried, held to 120, and the width
  // becomes 0.8 x 120 = 96.
  const struct {
    SInt32 rows, columns;
    SInt16 width, height;  // of the frame
    SInt16 cellWidth, cellHeight;
  } cases[] = {
      {1, 1, 400, 300, 240, 300},  // height at most width: width = 0.8 x height
      {1, 1, 200, 400, 200, 250},  // otherwise height = 1.25 x width
      {2, 2, 300, 500, 150, 187},  // 1.25 x 150 cut
      {1, 3, 300, 120, 96, 120},   // 1.25 x 100 is above the 120 there is: held to it
      {2, 1, 100, 100, 40, 50},
  };
  for (const auto& c : cases) {
    // The size goes in as the whole frame and comes back as one cell, so it is built afresh for
    // each case.
    SDimension16 size = {c.width, c.height};
    CThumbnailListView::CalcBestThumbnailViewFrameSize(c.rows, c.columns, size);
    EXPECT_EQ(size.width, c.cellWidth) << c.rows << "x" << c.columns << " in " << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.cellHeight) << c.rows << "x" << c.columns << " in " << c.width << "x" << c.height;
  }
}

TEST(ThumbnailCells, InsetsShrinkAsTheGridGrows) {
  // The counts sit on both sides of each step: 1 to 2, 4 to 5 and 6 to 7. The vertical inset is
  // one less than the horizontal one throughout.
  const struct {
    SInt32 cells;
    SInt16 h, v;
  } cases[] = {{1, 25, 24}, {2, 15, 14}, {4, 15, 14}, {5, 12, 11}, {6, 12, 11}, {7, 10, 9}, {12, 10, 9}};
  for (const auto& c : cases) {
    SInt16 h = 0, v = 0;
    CThumbnailListView::GetInsets(c.cells, h, v);
    EXPECT_EQ(h, c.h) << c.cells;
    EXPECT_EQ(v, c.v) << c.cells;
  }
}

class ThumbnailList : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    OpenFrameworkResources(mFramework);
    // These switches are static and outlive a test, so each test starts from the same setting.
    CThumbnailListView::sFocusOffMode = false;
    CThumbnailListView::sCheckButtonOffMode = false;
    // Ticks move only when a test advances them, so whether two clicks make a double click doesn't
    // depend on the machine's speed.
    KoraClockUseVirtual(true);
    KoraClockSetTicks(10000);
    mWindow = new LWindow(300, kDocumentWindowClass, Rect{100, 100, 420, 600}, nullptr, nullptr);
    mWindow->Show();
  }
  void TearDown() override {
    // The lists' shared state is cleaned up while the window and its panes still stand; the
    // resource file closes only after the window is gone.
    CThumbnailListView::Cleanup(true);
    delete mWindow;
    KoraClockUseVirtual(false);
    CloseResFile(mFramework);
    UIFixture::TearDown();
  }
  // A joined list takes part in the shared numbering, count and focus. The window gets the list as
  // a subpane, and mHeard records its broadcasts in order.
  CThumbnailListView* NewList(const Rect& frame, SInt32 rows, SInt32 columns, SInt16 first, bool join = true) {
    SPaneInfo pane;
    pane.paneID = FOUR_CHAR("Thmb");
    pane.frame = frame;
    auto* list = new CThumbnailListView(pane, SViewInfo{}, rows, columns, first, join, true);
    mWindow->AddSubPane(list);
    list->AddListener(&mHeard);
    return list;
  }
  // A grey picture of the size, turned by the rotation.
  static CImage* Picture(SInt16 width, SInt16 height, long rotation = 0) {
    auto* image = new CImage(Rect{0, 0, height, width}, 75, 8, 3, rotation, 0, 0);
    std::vector<UInt8> rows(size_t(width) * height * 3, 0x80);
    // Three bytes a pixel and no padding: a row is exactly width x 3 bytes, which must agree with
    // the buffer above.
    SImageParam band = {24, UInt32(width), UInt32(height), UInt32(width * 3), rows.data()};
    // The pixels enter the image through Rotate even when it isn't turned; one band starting at
    // row 0 covers the full height.
    image->Rotate(&band, 0, UInt32(height));
    return image;
  }
  // A pane's frame in its list's coordinates.
  static Rect InList(const CThumbnailListView* list, const LPane* pane) {
    // Both frames are taken in port coordinates and the list's corner is subtracted, so expected
    // values hold wherever the list lies in the window.
    Rect f, l;
    pane->CalcPortFrameRect(f);
    list->CalcPortFrameRect(l);
    return {SInt16(f.top - l.top), SInt16(f.left - l.left), SInt16(f.bottom - l.top), SInt16(f.right - l.left)};
  }
  void ClickList(const CThumbnailListView* list, SInt16 h, SInt16 v) {
    Rect l;
    list->CalcPortFrameRect(l);
    // A Point holds v before h, the reverse of this method's arguments.
    Point p = {SInt16(l.top + v), SInt16(l.left + h)};
    mWindow->PortToGlobalPoint(p);
    KoraPostMouseClick(p);
    // The posted click is handled here, before the method returns, so a test can check its effects
    // at once.
    RunCurrentEventLoop(0);
  }

  LWindow* mWindow = nullptr;
  Heard mHeard;
  ResFileRefNum mFramework = -1;
};

TEST_F(ThumbnailList, APictureFitsItsCellAboveItsCheckBox) {
  CThumbnailListView* list = NewList({0, 0, 300, 240}, 1, 1, 1);
  ASSERT_EQ(list->AddThumbnail(Picture(100, 50), false), 1);
  const SThumbnail* t = list->GetThumbnailInfo(1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Str(t->cell), "0 0 300 240");
  // Room 188 x 247 inside the insets 25 and 24: the picture grows to 188 x 94, centred.
  EXPECT_EQ(Str(InList(list, t->view)), "100 26 194 214");
  // The picture's room ends at 24 + 247 = 271, and the check box starts one pixel below it.
  EXPECT_EQ(Str(InList(list, t->check)), "272 111 290 149");
  EXPECT_TRUE(t->check->IsVisible());
  // A Pascal string: the length is in byte 0 and the text follows it.
  Str255 title;
  t->check->GetDescriptor(title);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "1");

  // A quarter-turned picture fits with its sides swapped.
  CThumbnailListView* turned = NewList({0, 250, 300, 490}, 1, 1, 1, false);
  // The test keeps this picture itself, and the list is deleted before the picture goes out of
  // scope.
  std::unique_ptr<CImage> upright(Picture(100, 50, 1));
  turned->AddThumbnail(upright.get(), false);
  // 50 x 100 once turned, it fills the height of 247 and is 123 wide, half of that cut. The left
  // edge is 26 + (188 - 123) / 2, cut to 58.
  EXPECT_EQ(Str(InList(turned, turned->GetThumbnailInfo(1)->view)), "24 58 271 181");
  delete turned;
}

TEST_F(ThumbnailList, JoinedListsNumberTheirThumbnailsInOneSequence) {
  CThumbnailListView* a = NewList({0, 0, 150, 240}, 1, 2, 0);
  CThumbnailListView* b = NewList({160, 0, 310, 240}, 2, 1, 0);
  // The index counts from 1 within a list, while the number runs on through the joined lists.
  // Cells have their numbers before they hold pictures.
  EXPECT_EQ(a->GetThumbnailInfo(1)->number, 1);
  EXPECT_EQ(a->GetThumbnailInfo(2)->number, 2);
  EXPECT_EQ(b->GetThumbnailInfo(1)->number, 3);
  EXPECT_EQ(b->GetThumbnailInfo(2)->number, 4);
  EXPECT_EQ(CThumbnailListView::GetCurrentListView(), b);

  // A null picture is refused with 0 and uses up no cell: the next one still gets index 1.
  EXPECT_EQ(a->AddThumbnail(nullptr, false), 0);
  EXPECT_EQ(a->AddThumbnail(Picture(40, 30), false), 1);
  CImage* second = Picture(40, 30);
  EXPECT_EQ(a->AddThumbnail(second, false), 2);
  EXPECT_TRUE(a->IsFull());
  // A full list refuses the picture, so the test must free it.
  std::unique_ptr<CImage> extra(Picture(40, 30));
  EXPECT_EQ(a->AddThumbnail(extra.get(), false), 0);
  b->AddThumbnail(Picture(40, 30), false);
  EXPECT_EQ(CThumbnailListView::GetImageCount(), 3);
  EXPECT_EQ(CThumbnailListView::GetIndThumbnail(2)->image, second);

  // The check boxes by number, and the pictures they choose.
  CThumbnailListView::SetSelect(3, true);
  // Number 3 is the first cell of the second list, as the first list has two.
  EXPECT_TRUE(CThumbnailListView::IsSelect(3));
  EXPECT_FALSE(CThumbnailListView::IsSelectAll());
  TArray<CImage*> checked;
  CThumbnailListView::GetAllImage(checked, true);
  ASSERT_EQ(checked.GetCount(), 1);
  EXPECT_EQ(checked[1], b->GetThumbnailInfo(1)->image);
  CThumbnailListView::SetSelectAll(true);
  EXPECT_TRUE(CThumbnailListView::IsSelectAll());

  // One focus over all joined lists.
  CThumbnailListView::SetFocus(1);
  CThumbnailListView::SetFocus(3);
  // Index 1 is number 1 in the first list and number 3 in the second, so the focus has moved from
  // one list to the other.
  EXPECT_FALSE(a->IsFocus(1));
  EXPECT_TRUE(b->IsFocus(1));
  EXPECT_EQ(CThumbnailListView::GetFocus(), 3);
  EXPECT_EQ(CImageView::GetFocusImageView(), b->GetThumbnailInfo(1)->view);
}

TEST_F(ThumbnailList, AClickFocusesAndADoubleClickIsTold) {
  CThumbnailListView* list = NewList({0, 0, 300, 480}, 1, 2, 1);
  list->AddThumbnail(Picture(100, 50), false);
  list->AddThumbnail(Picture(100, 50), false);
  KoraClockAdvanceTicks(100);
  // In the second frame, above its picture.
  ClickList(list, 360, 10);
  EXPECT_TRUE(list->IsFocus(2));
  EXPECT_FALSE(list->IsFocus(1));
  EXPECT_EQ(mHeard.messages, (std::vector<MessageT>{CThumbnailListView::msg_FocusClicked,
                                                    CThumbnailListView::msg_FocusChanged}));
  mHeard.messages.clear();
  // No ticks have passed since the last click, so this one completes a double click. The two focus
  // messages come again, although the frame already has the focus, and the double click is told
  // last.
  ClickList(list, 360, 10);
  EXPECT_EQ(mHeard.messages, (std::vector<MessageT>{CThumbnailListView::msg_FocusClicked,
                                                    CThumbnailListView::msg_FocusChanged,
                                                    CThumbnailListView::msg_DoubleClicked}));
  // Outside every frame: nothing.
  mHeard.messages.clear();
  // Time passes so that the next click can't pair with the one before.
  KoraClockAdvanceTicks(100);
  ClickList(list, 1, 1);
  EXPECT_TRUE(mHeard.messages.empty());
  // A check box takes its own click.
  const Rect box = InList(list, list->GetThumbnailInfo(1)->check);
  ClickList(list, SInt16(box.left + 5), SInt16(box.top + 5));
  EXPECT_TRUE(list->GetCheck(1));
  EXPECT_TRUE(mHeard.messages.empty());
}

TEST_F(ThumbnailList, FramesInTheirColours) {
  CThumbnailListView* list = NewList({0, 0, 150, 240}, 1, 2, 1);
  list->AddThumbnail(Picture(60, 40), false);
  list->AddThumbnail(Picture(40, 60), false);
  list->Focus(2);
  // The window is drawn before its offscreen pixels are compared, and only the list's own
  // rectangle is.
  mWindow->UpdatePort();
  Rect all;
  list->CalcPortFrameRect(all);
  ExpectGolden(mWindow->GetOffscreen(), all, "thumbnails-focus");
}

}  // namespace
