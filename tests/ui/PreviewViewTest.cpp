// The preview view on a test window: its geometry between frame units and view pixels, zoom,
// crops set and dragged, point picking, the crop frame's drag rules, several crops with their
// focus, limits and ants, the rulers' faces read back from the window's pixels, and pictures
// of it for a person to look at.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "Appearance.h"
#include "CImage.h"
#include "CImageScroller.h"
#include "CImageView.h"
#include "CMultiPolyTracker.h"
#include "CMultiRectTracker.h"
#include "CRuler.h"
#include "KoraClock.h"
#include "UIWindows.h"
#include "UITestSupport.h"
#include "UDrawingState.h"
#include "UTextTraits.h"

namespace {

// Takes references so that a Rect written out in the call can be compared; EqualRect itself wants
// addresses.
bool Same(const Rect& a, const Rect& b) { return EqualRect(&a, &b); }

// A 600 by 400 unit preview area on a 300 by 200 pixel view: two units a pixel.
const TRect<double> kFrame(0, 0, 600, 400);

// What the view told, with the data of each message.
class Recorder : public LListener {
 public:
  // One message as it arrived. The fields that its kind does not fill stay zero, and null tells a
  // message sent without data from one whose data happens to be zero.
  struct Heard {
    MessageT message;
    bool null;
    TRect<double> rect;
    Point point;
    double ratio;
  };
  // The message decides what the untyped data points to, so a message has to be listed under its
  // right type before its data is read. The values are copied here, which lets a test look at them
  // after the broadcast is over. Messages in none of the lists, such as msg_NoRemoveCrop, leave
  // just their number and the null flag.
  void ListenToMessage(MessageT message, void* data) override {
    Heard h = {message, data == nullptr, {}, {0, 0}, 0};
    if (data && (message == msg_CropChanged || message == msg_CropChanging || message == msg_PointSelect))
      h.rect = *static_cast<TRect<double>*>(data);
    if (data && (message == msg_PointColor || message == msg_TrackInView || message == msg_DoubleClick))
      h.point = *static_cast<Point*>(data);
    if (data && message == msg_Zoom) h.ratio = *static_cast<double*>(data);
    // The data is two shorts, horizontal first, while a Point holds its vertical part first; hence
    // the swapped indexes.
    if (data && message == msg_ScrollImageView)
      h.point = {static_cast<SInt16*>(data)[1], static_cast<SInt16*>(data)[0]};
    heard.push_back(h);
  }
  long Count(MessageT message) const {
    long n = 0;
    for (const Heard& h : heard) n += h.message == message;
    return n;
  }
  // Searches from the newest entry back and gives null if the message was not heard. The pointer
  // goes into the vector, so it must not be kept across anything that may broadcast again.
  const Heard* Last(MessageT message) const {
    for (auto it = heard.rbegin(); it != heard.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }
  std::vector<Heard> heard;
};

// A picture of the glass without the image pipeline: a grey ramp with a red block in its
// top-left corner, in the offscreen the view copies from.
class MarkedPicture : public CImage {
 public:
  // Writes the pixels straight into a 32-bit offscreen. For 300 by 200 the red block covers x
  // below 37 and y below 25, and the ramp reaches 96 + 128 * 498 / 500 = 223 at the far corner. No
  // ramp pixel is pure red, so a red one proves that the marked corner is there.
  MarkedPicture(SInt16 width, SInt16 height) : CImage(Rect{0, 0, height, width}, 75, 8, 3, 0, 0, 0) {
    const Rect bounds = {0, 0, height, width};
    mOffscreen = new LGWorld(bounds, 32);
    PixMapHandle pm = GetGWorldPixMap(mOffscreen->GetMacGWorld());
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
    // Rows are stepped by the pixmap's own row length, which may be more than width * 4.
    const long rowBytes = GetPixRowBytes(pm);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        UInt8* p = base + y * rowBytes + x * 4;
        const bool mark = x < width / 8 && y < height / 8;
        const UInt8 grey = UInt8(96 + 128 * (x + y) / (width + height));
        // Byte 0 of a 32-bit pixel carries no colour; red, green and blue follow in bytes 1 to 3.
        p[1] = mark ? 255 : grey;
        p[2] = mark ? 0 : grey;
        p[3] = mark ? 0 : UInt8(grey / 2 + 64);
      }
  }
};

// Drives the view as a user would: Open builds the window and starts the recording, Drag and
// ClickAt feed the mouse through the event loop, and the tests then read the recorded messages,
// the trackers' rectangles or the window's pixels. Positions handed to the helpers are view
// pixels; crops are in frame units, twice as large.
class PreviewView : public UIFixture {
 protected:
  // Registration and the framework's resources come before Open, because the layout's panes are
  // created by class there.
  void SetUp() override {
    UIFixture::SetUp();
    OpenFrameworkResources(mFramework);
    URegistrar::RegisterClass(CImageScroller::class_ID, &CImageScroller::Create);
    URegistrar::RegisterClass(CImageView::class_ID, &CImageView::Create);
    KoraSetModifiers(0);
  }
  // The modifiers, the mouse path and the clock are shared by the whole process, so they are put
  // back even for tests that did not change them. The window goes before the picture, because its
  // view still refers to it.
  void TearDown() override {
    KoraSetModifiers(0);
    KoraSetMousePath(nullptr, nullptr, 0);
    delete mWindow;
    delete mPicture;
    KoraClockUseVirtual(false);
    if (mFramework != -1) CloseResFile(mFramework);
    UIFixture::TearDown();
  }

  // Returns null on failure instead of asserting, since a fatal assertion cannot be used in a
  // function that returns a value; callers assert on the result.
  CImageView* Open(ResIDT layout = 1300) {
    mWindow = LWindow::CreateWindow(layout, &mTop);
    EXPECT_NE(mWindow, nullptr);
    if (!mWindow) return nullptr;
    mWindow->Show();
    mWindow->Select();
    mView = dynamic_cast<CImageView*>(mWindow->FindPaneByID(FOUR_CHAR("ImgV")));
    EXPECT_NE(mView, nullptr);
    if (!mView) return nullptr;
    mView->SetImageFrame(kFrame);
    // Listening starts after the frame is set, so messages from the setup do not enter the counts.
    mView->AddListener(&mHeard);
    return mView;
  }

  // A view pixel as a port or a global point.
  Point Port(SInt16 h, SInt16 v) const {
    Point p;
    mView->ImageToPortPoint(h, v, p);
    return p;
  }
  // The mouse calls want global points, the view's AdjustMouse and the trackers want port points.
  Point Global(SInt16 h, SInt16 v) const {
    Point p = Port(h, v);
    mView->PortToGlobalPoint(p);
    return p;
  }

  // The button goes down at the first view pixel, the mouse follows the others and the
  // button goes up at the last.
  void Drag(const std::vector<Point>& viewPath, UInt32 modifiers = 0) {
    // The path must have at least one point. It is complete before the mouse-down is posted,
    // because RunCurrentEventLoop handles the press and the whole tracking before it returns. The
    // last entry has the button up, which ends the tracking; without it the drag would have no
    // release.
    std::vector<Point> path;
    std::vector<Boolean> down;
    for (const Point& p : viewPath) {
      path.push_back(Global(p.h, p.v));
      down.push_back(true);
    }
    down.back() = false;
    // The modifiers go into the global state as well as the posted event, so code that asks either
    // one sees the same keys.
    KoraSetModifiers(modifiers);
    KoraSetMousePath(path.data(), down.data(), long(path.size()));
    KoraSetMouse(path.front(), true);
    KoraPostMouseButton(kEventMouseDown, path.front(), modifiers);
    RunCurrentEventLoop(0);
    KoraSetMouse(path.back(), false);
    KoraSetModifiers(0);
  }
  // Goes through the midpoint and then names the end twice, once with the button still down and
  // once as the release. From (50, 80) to (40, 80) the mouse is held at 50, 45 and 40 and let go
  // at 40. The braces hold vertical before horizontal, as Point does.
  void DragFrom(SInt16 h1, SInt16 v1, SInt16 h2, SInt16 v2, UInt32 modifiers = 0) {
    Drag({{v1, h1}, {SInt16((v1 + v2) / 2), SInt16((h1 + h2) / 2)}, {v2, h2}, {v2, h2}}, modifiers);
  }
  // Two equal points: the press and a release that did not move.
  void ClickAt(SInt16 h, SInt16 v, UInt32 modifiers = 0) { Drag({{v, h}, {v, h}}, modifiers); }

  Rect Selection(CRectTracker* t) const {
    Rect r;
    t->GetSelRect(r);
    return r;
  }

  // Which pixels of a port rectangle of the window are black, row by row.
  std::vector<bool> Black(const Rect& r) {
    // The window is updated first, so that the pixels show the latest state and not the one before
    // the last refresh request. Only exact 0, 0, 0 counts as black; dark greys do not.
    mWindow->UpdatePort();
    std::vector<UInt8> rgb = CropRGB(mWindow->GetOffscreen(), r);
    std::vector<bool> out;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) out.push_back(rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0);
    return out;
  }
  long BlackIn(const Rect& r) {
    long n = 0;
    for (bool b : Black(r)) n += b;
    return n;
  }

  void WriteShot(const std::string& name) {
    // The environment variable overrides the folder built in at compile time, and the folder is
    // made if it is not there. Nothing is compared; the pictures are for looking at.
    const char* dir = std::getenv("KORA_UI_SHOTS");
    const std::string folder = dir ? dir : KORA_UI_SHOTS_DIR;
    std::filesystem::create_directories(folder);
    mWindow->UpdatePort();
    EXPECT_TRUE(WriteWindowShot(mWindow->GetMacWindow(), folder + "/" + name + ".png"));
  }

  // The top commander is a member so that it outlives the window, which TearDown deletes. mPicture
  // stays null unless a test makes one, and the fixture then owns it.
  TopCommander mTop;
  LWindow* mWindow = nullptr;
  CImageView* mView = nullptr;
  MarkedPicture* mPicture = nullptr;
  Recorder mHeard;
  ResFileRefNum mFramework = -1;
};

// ---- geometry -------------------------------------------------------------------------------

TEST_F(PreviewView, ThePicturesMarkedCornerLandsInTheScreenCornerOfEachOrientation) {
  ASSERT_NE(Open(), nullptr);
  // Rotation turns clockwise; a mirrored picture is turned after it was mirrored.
  const struct {
    long rotate;
    bool mirror;
    bool top, left;
  } cases[] = {{0, false, true, true},  {1, false, true, false}, {2, false, false, false}, {3, false, false, true},
               {0, true, true, false},  {1, true, false, false}, {2, true, false, true},   {3, true, true, true}};
  for (const auto& c : cases) {
    mView->SetRotate(c.rotate);
    mView->SetMirror(c.mirror);
    Rect r;
    // The crop sits at the picture's own top left, and the view corner it touches shows the
    // orientation. With rotation 1 and mirror, mirroring takes it to the top right and the
    // clockwise turn on to the bottom right, so its bottom is 200 and its right 300.
    mView->CalcSelRect(TRect<double>(0, 0, 60, 40), r);
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotate << " mirror " << c.mirror);
    EXPECT_EQ(c.top ? r.top : r.bottom, c.top ? 0 : 200);
    EXPECT_EQ(c.left ? r.left : r.right, c.left ? 0 : 300);
    EXPECT_FALSE(EmptyRect(&r));
  }
}

TEST_F(PreviewView, DraggingOneDisplayedEdgeChangesOnlyItsEdgeOfThePicture) {
  ASSERT_NE(Open(), nullptr);
  // The fractions matter: 100.25 units is pixel 50.125, so an edge converted to pixels and back
  // would return as 100. The exact comparisons below therefore fail if an unmoved edge is
  // recomputed.
  const TRect<double> crop(100.25, 60.5, 300.75, 250.125);
  enum { kTop, kLeft, kBottom, kRight };
  // The picture's edge that the displayed top edge is, by rotation and mirror.
  const struct {
    long rotate;
    bool mirror;
    int edge;
  } cases[] = {{0, false, kTop}, {1, false, kLeft}, {2, false, kBottom}, {3, false, kRight},
               {0, true, kTop},  {1, true, kRight}, {2, true, kBottom},  {3, true, kLeft}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotate << " mirror " << c.mirror);
    mView->SetRotate(c.rotate);
    mView->SetMirror(c.mirror);
    Rect before;
    mView->CalcSelRect(crop, before);
    Rect after = before;
    // Just the top moves. CalcCropRect compares the new rectangle with the old one to find the
    // moved edges, and takes the other edges from the crop it is given to update.
    after.top = SInt16(after.top + 6);
    TRect<double> moved = crop;
    mView->CalcCropRect(after, moved, &before);
    // The order matches the enum above, so that the case's edge can serve as the index.
    const double was[4] = {crop.top, crop.left, crop.bottom, crop.right};
    const double now[4] = {moved.top, moved.left, moved.bottom, moved.right};
    for (int e = 0; e < 4; ++e) {
      if (e == c.edge)
        EXPECT_NE(now[e], was[e]) << "edge " << e;
      else
        EXPECT_EQ(now[e], was[e]) << "edge " << e;
    }
  }
}

TEST_F(PreviewView, AMovedCropKeepsItsSizeOnScreenAndInFrameUnits) {
  ASSERT_NE(Open(), nullptr);
  // The width of 150.6 units is 75.3 pixels. Rounding the two edges separately would give 51 to
  // 126, 75 pixels, unmoved, but 51 to 127, 76 pixels, after a shift of 1.5; the shifts below
  // would show such a change of size.
  const TRect<double> crop(101.3, 40.7, 251.9, 190.2);
  for (long rotate : {0L, 1L}) {
    mView->SetRotate(rotate);
    Rect first;
    mView->CalcSelRect(crop, first);
    for (double d : {0.3, 0.7, 1.1, 1.5, 13.9, 27.45}) {
      TRect<double> shifted = crop;
      shifted.OffsetRect(d, d / 3);
      Rect r;
      mView->CalcSelRect(shifted, r);
      EXPECT_EQ(r.right - r.left, first.right - first.left) << d;
      EXPECT_EQ(r.bottom - r.top, first.bottom - first.top) << d;
    }
    // A rectangle moved as a whole has to return with the crop's exact size, not with the rounded
    // 75 pixels turned back into 150 units.
    Rect moved = first;
    OffsetRect(&moved, 7, 5);
    TRect<double> back = crop;
    mView->CalcCropRect(moved, back, &first);
    EXPECT_EQ(back.right - back.left, crop.right - crop.left);
    EXPECT_EQ(back.bottom - back.top, crop.bottom - crop.top);
  }
}

TEST_F(PreviewView, ACropDraggedPastTheBottomMovesUpKeepingItsHeight) {
  ASSERT_NE(Open(), nullptr);
  // The height is 99.75. Moving down 80 pixels adds 160 units and would put the bottom at 511.25,
  // so the crop is set back to end at 400 and its top lands on 300.25.
  const TRect<double> crop(100, 251.5, 300, 351.25);
  Rect before;
  mView->CalcSelRect(crop, before);
  Rect after = before;
  OffsetRect(&after, 0, 80);
  TRect<double> moved = crop;
  mView->CalcCropRect(after, moved, &before);
  EXPECT_EQ(moved.bottom, kFrame.bottom);
  EXPECT_EQ(moved.bottom - moved.top, crop.bottom - crop.top);
  EXPECT_EQ(moved.left, crop.left);
}

// ---- the view -------------------------------------------------------------------------------

TEST_F(PreviewView, AZoomStepRecentresTheClickedPointAndStopsAtItsLimits) {
  ASSERT_NE(Open(), nullptr);
  auto* scroller = dynamic_cast<CImageScroller*>(mWindow->FindPaneByID(FOUR_CHAR("ImgS")));
  ASSERT_NE(scroller, nullptr);
  EXPECT_FALSE(scroller->GetScrollBarsShown());
  mView->SetViewState(kViewStateZoom);
  const EventRecord none = {};
  // At the smallest step, Option (zoom out) can go no further.
  KoraSetModifiers(optionKey);
  // AdjustMouse sets the cursor from the zoom step and the modifiers: 16004 when the step asked
  // for is not available, 16002 when zooming in is.
  mView->AdjustMouse(Port(10, 10), none, nullptr);
  EXPECT_EQ(KoraCursorID(), 16004);
  mView->ExecZoom(false);
  KoraSetModifiers(0);
  EXPECT_EQ(mHeard.Count(msg_Zoom), 0);
  mView->AdjustMouse(Port(10, 10), none, nullptr);
  EXPECT_EQ(KoraCursorID(), 16002);

  // At 1.5 the picture is 450 wide and the bars leave 285 of the view. Centring 300 needs a scroll
  // of 300 - 142 = 158, within the largest one of 450 - 285 = 165. The point's height of 75 lies
  // above the view's middle, so the vertical scroll is held at 0.
  ClickAt(200, 50);
  ASSERT_EQ(mHeard.Count(msg_Zoom), 1);
  EXPECT_EQ(mHeard.Last(msg_Zoom)->ratio, 1.5);
  EXPECT_TRUE(scroller->GetScrollBarsShown());
  SDimension32 image;
  SPoint32 at;
  mView->GetImageSize(image);
  mView->GetScrollPosition(at);
  EXPECT_EQ(image.width, 450);  // 1.5 times the unzoomed picture
  EXPECT_EQ(image.height, 300);
  EXPECT_EQ(mView->GetFrame().right - mView->GetFrame().left, 285);
  // The clicked point (300, 75 at the new ratio) comes to the middle where the picture allows.
  EXPECT_EQ(at.h, 300 - 285 / 2);
  EXPECT_EQ(at.v, 0);

  // The click made step 1, and three more reach step 4, the last; a further call must change
  // nothing and stay silent.
  for (int i = 0; i < 3; ++i) mView->ExecZoom(true);
  EXPECT_EQ(mView->GetZoomIndex(), 4);
  const long heard = mHeard.Count(msg_Zoom);
  mView->ExecZoom(true);
  EXPECT_EQ(mHeard.Count(msg_Zoom), heard);
  mView->AdjustMouse(Port(10, 10), none, nullptr);
  EXPECT_EQ(KoraCursorID(), 16004);

  mView->ResetZoom(true);
  EXPECT_EQ(mHeard.Last(msg_Zoom)->ratio, 1.0);
  EXPECT_FALSE(scroller->GetScrollBarsShown());
  mView->GetImageSize(image);
  EXPECT_EQ(image.width, 300);
}

TEST_F(PreviewView, AViewOf47PixelsZoomsWithoutScrollBars) {
  ASSERT_NE(Open(1301), nullptr);
  auto* scroller = dynamic_cast<CImageScroller*>(mWindow->FindPaneByID(FOUR_CHAR("ImgS")));
  ASSERT_NE(scroller, nullptr);
  // A copy, since GetFrame gives a reference that would follow a later change of the frame.
  const Rect frame = mView->GetFrame();
  EXPECT_EQ(frame.bottom - frame.top, 47);
  // The zoom itself still takes place and is told; what stays away on so small a view is the pair
  // of bars, so the frame keeps its size.
  mView->ExecZoom(true);
  EXPECT_EQ(mView->GetZoomIndex(), 1);
  EXPECT_EQ(mHeard.Count(msg_Zoom), 1);
  EXPECT_FALSE(scroller->GetScrollBarsShown());
  EXPECT_TRUE(EqualRect(&frame, &mView->GetFrame()));
}

TEST_F(PreviewView, TheSameCropSetTwiceIsToldOnceUnlessInvalidated) {
  ASSERT_NE(Open(), nullptr);
  const TRect<double> crop(100, 80, 300, 240);
  mView->SetCropRect(crop, true);
  mView->SetCropRect(crop, true);
  EXPECT_EQ(mHeard.Count(msg_CropChanged), 1);
  // Equal crops are skipped by comparison with the last one; invalidating makes the next one count
  // as new even with the same numbers.
  mView->InvalidateCrop();
  mView->SetCropRect(crop, true);
  EXPECT_EQ(mHeard.Count(msg_CropChanged), 2);
  EXPECT_EQ(mHeard.Last(msg_CropChanged)->rect, crop);
  // Frame units halve into pixels, and Rect lists top, left, bottom, right: (100, 80)-(300, 240)
  // becomes {40, 50, 120, 150}.
  EXPECT_TRUE(Same(Selection(mView->GetCropTracker()), Rect{40, 50, 120, 150}));
}

TEST_F(PreviewView, AClickInAPointStatePicksTheOnePixelPoint) {
  ASSERT_NE(Open(), nullptr);
  mView->SetViewState(kViewStateBlack);
  const EventRecord none = {};
  mView->AdjustMouse(Port(30, 40), none, nullptr);
  EXPECT_EQ(KoraCursorID(), 16010);
  ClickAt(30, 40);
  const Recorder::Heard* picked = mHeard.Last(msg_PointSelect);
  ASSERT_NE(picked, nullptr);
  // Pixel (30, 40) is (60, 80) in frame units. A point is sent as a rectangle without size, with
  // left equal to right and top equal to bottom.
  EXPECT_EQ(picked->rect, TRect<double>(60, 80, 60, 80));
  EXPECT_EQ(CImageView::GetPointedImageView(), mView);
  // Leaving the point tools tells that no point is under the pointer.
  mView->SetViewState(kViewStateCrop);
  ASSERT_NE(mHeard.Last(msg_PointColor), nullptr);
  EXPECT_TRUE(mHeard.Last(msg_PointColor)->null);
}

TEST_F(PreviewView, TheDeleteKeyRemovesFocusedCropsAndTellsWhenNoneIsLeft) {
  ASSERT_NE(Open(), nullptr);
  mView->SetMultiCropMode(true, false);
  TArray<Rect> rects;
  // In pixels the crops span 20 to 100 down, the first 20 to 100 across and the second 150 to 250,
  // so the clicks at (60, 60) and (200, 60) fall inside one each.
  rects.AddItem({40, 40, 200, 200});
  rects.AddItem({40, 300, 200, 500});
  mView->SetCropTARect(rects, true);
  ASSERT_EQ(mView->GetCrops().GetCount(), 2);
  const EventRecord del = {keyDown, 8, 0, {0, 0}, 0};
  // The counts are taken after the crops are set, so that messages from setting them do not
  // matter.
  const long refreshes = mView->GetRefreshCount(), told = mHeard.Count(msg_CropChanged);
  EXPECT_TRUE(mView->ProcessKeyPress(del));
  EXPECT_EQ(mView->GetCrops().GetCount(), 2);  // no crop had the focus
  EXPECT_EQ(mHeard.Count(msg_CropChanged), told + 1);
  // The key with no focused crop still refreshes the view and tells an empty rectangle, though
  // both crops stay. Listeners must not read that message as the loss of the last crop;
  // msg_EmptyMultiCrop says that.
  EXPECT_TRUE(mHeard.Last(msg_CropChanged)->rect.IsEmpty());
  EXPECT_GT(mView->GetRefreshCount(), refreshes);
  EXPECT_EQ(mHeard.Count(msg_EmptyMultiCrop), 0);

  ClickAt(60, 60);  // inside the first crop
  // The list of crops counts from 1.
  EXPECT_TRUE(mView->GetCrops()[1]->tracker->IsFocus());
  mView->ProcessKeyPress(del);
  ASSERT_EQ(mView->GetCrops().GetCount(), 1);
  EXPECT_EQ(mHeard.Count(msg_EmptyMultiCrop), 0);
  ClickAt(200, 60);
  mView->ProcessKeyPress(del);
  EXPECT_EQ(mView->GetCrops().GetCount(), 0);
  EXPECT_EQ(mHeard.Count(msg_EmptyMultiCrop), 1);
}

TEST_F(PreviewView, MovingAZoomedPictureScrollsItAndTellsTheAmounts) {
  ASSERT_NE(Open(), nullptr);
  // Unzoomed the picture fills the view exactly and could not scroll. One step makes it 450 by
  // 300, and the start at 0, 0 gives the drag known room.
  mView->ExecZoom(true);
  mView->ScrollImageTo(0, 0, false);
  mView->SetViewState(kViewStateMove);
  const EventRecord none = {};
  mView->AdjustMouse(Port(100, 100), none, nullptr);
  EXPECT_EQ(KoraCursorID(), 16001);
  // The points are vertical first: the pointer goes from (100, 100) to (80, 90) and (60, 80), and
  // the scroll grows by 20 across and 10 down at both moves. The repeated last point is the
  // release and scrolls nothing.
  Drag({{100, 100}, {90, 80}, {80, 60}, {80, 60}});
  SPoint32 at;
  mView->GetScrollPosition(at);
  EXPECT_EQ(at.h, 40);
  EXPECT_EQ(at.v, 20);
  EXPECT_EQ(mHeard.Count(msg_ScrollImageView), 2);  // one pinned scroll a move of the mouse
  EXPECT_EQ(mHeard.Last(msg_ScrollImageView)->point.h, 20);
  EXPECT_EQ(mHeard.Last(msg_ScrollImageView)->point.v, 10);
  EXPECT_GE(mHeard.Count(msg_TrackInView), 3);
}

TEST_F(PreviewView, PointPickingFollowsThePointerInFrameUnits) {
  ASSERT_NE(Open(), nullptr);
  mView->SetViewState(kViewStateGray);
  EventRecord idle = {};
  idle.where = Global(25, 10);
  // Idle time alone drives the picking, with no click, using the event's global position: pixel
  // (25, 10) is told as (50, 20).
  mView->SpendTime(idle);
  ASSERT_NE(mHeard.Last(msg_PointColor), nullptr);
  EXPECT_FALSE(mHeard.Last(msg_PointColor)->null);
  EXPECT_EQ(mHeard.Last(msg_PointColor)->point.h, 50);
  EXPECT_EQ(mHeard.Last(msg_PointColor)->point.v, 20);
  EXPECT_EQ(CImageView::GetPointedImageView(), mView);
  idle.where = Global(-10, 10);  // off the view
  mView->SpendTime(idle);
  // Leaving the view is told by a message without data, and the view that was shared as the
  // pointed one is withdrawn too.
  EXPECT_TRUE(mHeard.Last(msg_PointColor)->null);
  EXPECT_EQ(CImageView::GetPointedImageView(), nullptr);
}

TEST_F(PreviewView, ACropSizeKeepsTheCornerOppositeTheLastDrag) {
  ASSERT_NE(Open(), nullptr);
  mView->SetCropRect(TRect<double>(100, 80, 300, 240), true);
  // The drag makes the crop (80, 80)-(300, 240) and leaves the left edge as the last one moved.
  // The new size is therefore laid out from the top right corner: left is 300 - 150 = 150, bottom
  // is 80 + 100 = 180.
  DragFrom(50, 80, 40, 80);  // the left edge, 10 pixels out
  mView->SetCropSize(150, 100, true);
  // The top right corner stays where it was; the size is exact in frame units.
  EXPECT_EQ(mHeard.Last(msg_CropChanged)->rect, TRect<double>(150, 80, 300, 180));
  EXPECT_TRUE(Same(Selection(mView->GetCropTracker()), Rect{40, 75, 90, 150}));
}

// ---- the crop frame -------------------------------------------------------------------------

TEST_F(PreviewView, AnEdgeDraggedPastTheOppositeEdgeLeavesTwoPixels) {
  ASSERT_NE(Open(), nullptr);
  const struct {
    SInt16 h1, v1, h2, v2;
    Rect expected;
  } cases[] = {{50, 80, 200, 80, {40, 148, 120, 150}},   // left edge past the right
               {150, 80, 0, 80, {40, 50, 120, 52}},      // right past the left
               {100, 40, 100, 190, {118, 50, 120, 150}},  // top past the bottom
               {100, 120, 100, 0, {40, 50, 42, 150}}};    // bottom past the top
  for (const auto& c : cases) {
    // Every case starts over from pixels (50, 40)-(150, 120), as the drag before left a frame just
    // two pixels thick. The edge that was not dragged holds still: the left one pulled to 200
    // stops at 150 - 2 = 148.
    mView->SetCropRect(TRect<double>(100, 80, 300, 240), true);
    DragFrom(c.h1, c.v1, c.h2, c.v2);
    const Rect got = Selection(mView->GetCropTracker());
    EXPECT_TRUE(EqualRect(&got, &c.expected))
        << c.h1 << "," << c.v1 << ": " << got.left << " " << got.top << " " << got.right << " " << got.bottom;
  }
}

TEST_F(PreviewView, AClickWithoutMovingKeepsTheFrameOnItAndRemovesItOutsideInRemovalMode) {
  ASSERT_NE(Open(), nullptr);
  const TRect<double> crop(100, 80, 300, 240);
  mView->SetCropRect(crop, true);
  // A click on the frame itself, at its middle.
  ClickAt(100, 80);
  TRect<double> now;
  mView->GetCropRect(now);
  EXPECT_EQ(now, crop);
  mView->SetRemovalCropMode(false);
  ClickAt(250, 180);
  mView->GetCropRect(now);
  EXPECT_EQ(now, crop);
  ASSERT_EQ(mHeard.Count(msg_NoRemoveCrop), 1);  // only while removal is off
  // The refusal comes with data and is the last thing told, so no crop change follows it.
  EXPECT_FALSE(mHeard.heard.back().null);
  mView->SetRemovalCropMode(true);
  ClickAt(250, 180);
  mView->GetCropRect(now);
  // The same click now removes the crop, and listeners learn of it through an empty rectangle.
  EXPECT_TRUE(now.IsEmpty());
  EXPECT_TRUE(mHeard.Last(msg_CropChanged)->rect.IsEmpty());
}

TEST_F(PreviewView, ANewFrameWithAnAspectRoundsOnlyDownRight) {
  ASSERT_NE(Open(), nullptr);
  mView->SetDimensionsRatio(0.5, 0.5);
  // The width is 101 in all four directions, so the height should be 50.5 by the ratio. Drags to
  // the right and to the upper left give 51, the one to the lower left gives 50; the 60 pixels of
  // vertical travel do not count.
  const struct {
    SInt16 h, v;
    SInt16 height;
  } cases[] = {{251, 160, 51}, {251, 40, 51}, {49, 40, 51}, {49, 160, 50}};
  for (const auto& c : cases) {
    // Without this the next drag would start inside the frame left by the last and move it instead
    // of drawing a new one.
    mView->SetCropRect(TRect<double>(), true);
    DragFrom(150, 100, c.h, c.v);
    const Rect got = Selection(mView->GetCropTracker());
    EXPECT_EQ(got.right - got.left, 101) << c.h << "," << c.v;
    EXPECT_EQ(got.bottom - got.top, c.height) << c.h << "," << c.v;
  }
}

TEST_F(PreviewView, AFrameMovedAgainstThePicturesEdgeStopsWithoutResizing) {
  ASSERT_NE(Open(), nullptr);
  mView->SetCropRect(TRect<double>(100, 80, 300, 240), true);
  // The drag asks for 140 left and 220 down, which would put the frame at -90 and past 200. It
  // stops at the left and bottom edges with its 100 by 80 pixels intact.
  DragFrom(100, 80, -40, 300);
  const Rect got = Selection(mView->GetCropTracker());
  EXPECT_TRUE(Same(got, Rect{120, 0, 200, 100}));
  TRect<double> crop;
  mView->GetCropRect(crop);
  EXPECT_EQ(crop, TRect<double>(0, 240, 200, 400));
}

// The callback's reports of one drag: the rectangle, or none.
struct Reports {
  std::vector<bool> withRect;
  std::vector<Rect> rects;
  // Static, because the tracker takes a plain function and hands the data pointer back. A null
  // rectangle is still a report and gets its entry in withRect, so rects can be the shorter list.
  static void Hear(const Rect* r, void* data) {
    auto* self = static_cast<Reports*>(data);
    self->withRect.push_back(r != nullptr);
    if (r) self->rects.push_back(*r);
  }
};

TEST_F(PreviewView, TheCallbackHearsTheSelectionFirstThenNothingUntilTheFrameChanges) {
  ASSERT_NE(Open(), nullptr);
  CRectTracker tracker(mView);
  const Rect sel = {40, 50, 120, 150};
  // A tracker made directly on the view, apart from the view's own crop, so that the callback can
  // be watched.
  tracker.SetSelRect(&sel, false);
  // Runs one drag and returns its reports. The points are vertical first and in view pixels; the
  // last one is the release and gets no report. Five points thus give four reports.
  auto track = [&](Point start, std::vector<Point> path) {
    std::vector<Point> global;
    std::vector<Boolean> down(path.size(), true);
    down.back() = false;
    for (Point p : path) global.push_back(Global(p.h, p.v));
    KoraSetMousePath(global.data(), down.data(), long(global.size()));
    Reports r;
    tracker.AdjustCursor(Port(start.h, start.v));
    tracker.DoTrack(Port(start.h, start.v), 0, Reports::Hear, &r, false);
    return r;
  };
  // The right edge: the selection, nothing while it stays, the new frame, nothing.
  Reports edge = track({80, 150}, {{80, 150}, {80, 150}, {80, 170}, {80, 170}, {80, 170}});
  EXPECT_EQ(edge.withRect, (std::vector<bool>{true, false, true, false}));
  ASSERT_EQ(edge.rects.size(), 2u);
  EXPECT_TRUE(EqualRect(&edge.rects[0], &sel));
  EXPECT_EQ(edge.rects[1].right, 170);
  // A move reports nothing on every pass.
  Reports move = track({80, 100}, {{80, 100}, {90, 110}, {90, 120}, {90, 120}});
  EXPECT_EQ(move.withRect, (std::vector<bool>{false, false, false}));
  // The edge drag before left the frame's left at 50, and this move goes from 100 to 120 across,
  // so it ends at 70.
  EXPECT_EQ(Selection(&tracker).left, 50 + 20);
}

// An attachment that refuses the tracking message.
class TrackVeto : public LAttachment {
 public:
  // The false is the attachment's answer to whether the host should go on, so the tracker must
  // drop the drag after ExecuteSelf has run.
  TrackVeto() : LAttachment(msg_TrackerTrack, false) {}
  int seen = 0;

 protected:
  void ExecuteSelf(MessageT, void*) override { ++seen; }
};

TEST_F(PreviewView, AVetoedDragOnlyClearsTheAspect) {
  ASSERT_NE(Open(), nullptr);
  CRectTracker tracker(mView);
  const Rect sel = {40, 50, 120, 150};
  tracker.SetSelRect(&sel, false);
  TrackVeto veto;
  tracker.AddAttachment(&veto, nullptr, false);
  const Point path[] = {Global(100, 80), Global(20, 20)};
  const Boolean down[] = {true, false};
  KoraSetMousePath(path, down, 2);
  Reports r;
  tracker.AdjustCursor(Port(100, 80));
  // An aspect of 0.5 is passed in so that the zero read afterwards shows it was cleared and not
  // merely left alone.
  tracker.DoTrack(Port(100, 80), 0.5, Reports::Hear, &r, true);
  EXPECT_EQ(veto.seen, 1);
  EXPECT_TRUE(r.withRect.empty());
  EXPECT_TRUE(Same(Selection(&tracker), sel));
  EXPECT_EQ(tracker.GetAspect(), 0);
  EXPECT_EQ(KoraMousePathLeft(), 2);  // the mouse was never followed
  // The attachment is destroyed before the tracker, as it was declared later, and the tracker does
  // not own it; taken off here, it leaves no stale pointer behind.
  tracker.RemoveAttachment(&veto);
}

// ---- several crops --------------------------------------------------------------------------

TEST_F(PreviewView, OnOverlappingHandlesTheLaterCropWinsOnlyWhenThePointIsInsideIt) {
  ASSERT_NE(Open(), nullptr);
  CMultiRectTracker first(mView), later(mView);
  // The gap is two pixels: the first ends at 150 and the later begins at 152. At 150 both handles
  // are hit but the point is outside the later crop, so the first keeps it; at 152 the point is
  // inside the later, which wins.
  const Rect a = {50, 50, 150, 150}, b = {50, 152, 150, 250};
  first.SetSelRect(&a, false);
  later.SetSelRect(&b, false);
  // The trackers are found through the view they were made for; neither was added to its list of
  // crops.
  EXPECT_EQ(CMultiRectTracker::FindTracker(mView, Port(150, 100)), &first);  // both right and left handles
  EXPECT_EQ(CMultiRectTracker::FindTracker(mView, Port(152, 100)), &later);  // and inside the later
  EXPECT_EQ(CMultiRectTracker::FindTracker(mView, Port(48, 48)), &first);    // the corner handle, outside
  EXPECT_EQ(CMultiRectTracker::FindTracker(mView, Port(100, 100)), &first);  // inside only
  EXPECT_EQ(CMultiRectTracker::FindTracker(mView, Port(100, 180)), nullptr);
}

TEST_F(PreviewView, ACropMovedTowardItsNeighbourStopsAtIt) {
  ASSERT_NE(Open(), nullptr);
  mView->SetMultiCropMode(true, false);
  TArray<Rect> rects;
  rects.AddItem({40, 40, 200, 200});   // pixels 20 .. 100
  rects.AddItem({40, 240, 200, 400});  // pixels 120 .. 200
  mView->SetCropTARect(rects, true);
  // The drag asks for 120 pixels, but the crop's right edge at 100 meets the neighbour at 120, so
  // it moves by 20 and ends at 40 to 120, or 80 to 240 in frame units.
  DragFrom(60, 60, 180, 60);
  EXPECT_TRUE(Same(Selection(mView->GetCrops()[1]->tracker), Rect{20, 40, 100, 120}));
  EXPECT_EQ(mHeard.Last(msg_CropChanged)->rect, TRect<double>(80, 40, 240, 200));
  // Diagonal neighbours do not limit it.
  DragFrom(80, 60, 80, 150);
  EXPECT_EQ(Selection(mView->GetCrops()[1]->tracker).bottom, 190);
}

TEST(Crops, IsValidCropDropsContainersEqualsAndSlimOverlaps) {
  // The slim one is 400 by 90 and meets the square in a 50 by 50 patch. The pair is tried in both
  // orders: the slim one is refused each time, so the place in the list does not decide.
  const Rect slim = {0, 0, 90, 400}, square = {40, 350, 140, 450};
  const Rect big = {0, 0, 200, 200}, small = {50, 50, 100, 100}, apart = {300, 300, 340, 340};
  const struct {
    std::vector<Rect> rects;
    std::vector<bool> valid;
  } cases[] = {{{square, square}, {false, false}},
               {{slim, square}, {false, true}},
               {{square, slim}, {true, false}},
               {{big, small}, {false, true}},
               {{small, apart}, {true, true}}};
  for (const auto& c : cases) {
    TArray<Rect> list;
    for (const Rect& r : c.rects) list.AddItem(r);
    // Crop indexes start at 1, the expected values at 0.
    for (short i = 1; i <= list.GetCount(); ++i)
      EXPECT_EQ(bool(CMultiRectTracker::IsValidCrop(list, i)), c.valid[size_t(i - 1)]) << i;
  }
}

TEST_F(PreviewView, ShiftClickTogglesOneCropsFocusAndKeepsTheOthers) {
  ASSERT_NE(Open(), nullptr);
  mView->SetMultiCropMode(true, false);
  // In pixels: 10 to 50 both ways, then 100 to 150 across beside it, then 100 to 150 down below
  // it. (250, 180) lies in none of them.
  TArray<Rect> rects;
  rects.AddItem({20, 20, 100, 100});
  rects.AddItem({20, 200, 100, 300});
  rects.AddItem({200, 20, 300, 100});
  mView->SetCropTARect(rects, true);
  // Read anew on every call, one flag a crop in list order, so a wrong change to a crop that was
  // not clicked shows up as well.
  auto focus = [&] {
    std::vector<bool> f;
    for (ArrayIndexT i = 1; i <= mView->GetCrops().GetCount(); ++i) f.push_back(mView->GetCrops()[i]->tracker->IsFocus());
    return f;
  };
  ClickAt(30, 30);
  EXPECT_EQ(focus(), (std::vector<bool>{true, false, false}));
  ClickAt(120, 30, shiftKey);
  EXPECT_EQ(focus(), (std::vector<bool>{true, true, false}));
  ClickAt(30, 30, shiftKey);
  EXPECT_EQ(focus(), (std::vector<bool>{false, true, false}));
  ClickAt(250, 180, shiftKey);  // the empty picture
  EXPECT_EQ(focus(), (std::vector<bool>{false, true, false}));
  ClickAt(250, 180);
  EXPECT_EQ(focus(), (std::vector<bool>{false, false, false}));
}

TEST_F(PreviewView, TheAntsStepOncePerSixTicksOnlyWhileTheViewIsTheTarget) {
  ASSERT_NE(Open(), nullptr);
  KoraClockUseVirtual(true);
  // The virtual clock stands still between the calls, which makes the sixth tick exact; TearDown
  // gives the real clock back.
  KoraClockSetTicks(1000);
  CMultiRectTracker focused(mView, mView), idle(mView, mView);
  const Rect a = {20, 20, 60, 60}, b = {20, 100, 60, 140};
  focused.SetSelRect(&a, false);
  idle.SetSelRect(&b, false);
  focused.SetFocus(true);
  LCommander::SwitchTarget(mView);
  const EventRecord e = {};
  // The first idle call steps at once, without waiting for six ticks. The next step is due at tick
  // 1006: five more ticks leave phase 1, the sixth makes it 2.
  LPeriodical::DevoteTimeToIdlers(e);
  EXPECT_EQ(focused.GetPhase(), 1);
  EXPECT_EQ(focused.GetTrackerPatID(), 16001);
  KoraClockAdvanceTicks(5);
  LPeriodical::DevoteTimeToIdlers(e);
  EXPECT_EQ(focused.GetPhase(), 1);
  KoraClockAdvanceTicks(1);
  LPeriodical::DevoteTimeToIdlers(e);
  EXPECT_EQ(focused.GetPhase(), 2);
  for (int i = 0; i < 2; ++i) {
    KoraClockAdvanceTicks(6);
    LPeriodical::DevoteTimeToIdlers(e);
  }
  EXPECT_EQ(focused.GetPhase(), 0);  // four phases, round again
  // The focus alone is not enough: with the window as target, 60 ticks, time for ten steps, change
  // nothing.
  LCommander::SwitchTarget(mWindow);
  KoraClockAdvanceTicks(60);
  LPeriodical::DevoteTimeToIdlers(e);
  EXPECT_EQ(focused.GetPhase(), 0);
  EXPECT_EQ(idle.GetPhase(), 0);
  focused.SetFocus(false);
}

// ---- polygons -------------------------------------------------------------------------------

TEST_F(PreviewView, OnATurnedAndMirroredDisplayThePolygonLiesOnItsPhoto) {
  ASSERT_NE(Open(), nullptr);
  mView->SetRotate(1);
  mView->SetMirror(true);
  mView->SetMultiCropMode(true, false);
  SPoly photo;
  // The bounds enclose the corners: 80 is the fourth corner's left, 50 the first one's top, 300
  // the second's right and the third's bottom.
  photo.bounds = TRect<double>(80, 50, 300, 300);
  photo.corners[0] = TPoint<double>(100, 50);
  photo.corners[1] = TPoint<double>(300, 80);
  photo.corners[2] = TPoint<double>(280, 300);
  photo.corners[3] = TPoint<double>(80, 270);
  TArray<SPoly> polys;
  polys.AddItem(photo);
  mView->SetPolyCrop(polys, true);
  ASSERT_EQ(mView->GetCrops().GetCount(), 1);
  auto* tracker = dynamic_cast<CMultiPolyTracker*>(mView->GetCrops()[1]->tracker);
  ASSERT_NE(tracker, nullptr);
  // Each corner where a point-sized crop at it is shown.
  for (int i = 0; i < 4; ++i) {
    Rect at;
    // A rectangle without size goes through the same rotation and mirroring as a crop, so its
    // place on screen is where the corner has to be.
    mView->CalcSelRect(TRect<double>(photo.corners[i].h, photo.corners[i].v, photo.corners[i].h, photo.corners[i].v), at);
    EXPECT_EQ(tracker->GetCorner(i).h, at.left) << i;
    EXPECT_EQ(tracker->GetCorner(i).v, at.top) << i;
  }
  // So the outline stays inside the displayed bounding rectangle.
  Rect bounds, outline;
  mView->CalcSelRect(photo.bounds, bounds);
  // The caller makes and frees the region; GetCropRegion fills it.
  RgnHandle region = NewRgn();
  tracker->GetCropRegion(region);
  GetRegionBounds(region, &outline);
  DisposeRgn(region);
  Rect both;
  // The union equals the bounds exactly when the outline does not stick out of them on any side.
  UnionRect(&bounds, &outline, &both);
  EXPECT_TRUE(EqualRect(&both, &bounds));

  // A click inside makes it the current crop; its size cannot be set, its rectangle can.
  const EventRecord none = {};
  const Point inside = Port(SInt16((bounds.left + bounds.right) / 2), SInt16((bounds.top + bounds.bottom) / 2));
  mView->AdjustMouse(inside, none, nullptr);
  EXPECT_EQ(KoraThemeCursor(), kThemePointingHandCursor);
  ClickAt(SInt16((bounds.left + bounds.right) / 2), SInt16((bounds.top + bounds.bottom) / 2));
  EXPECT_EQ(mView->GetCurrentTracker(), tracker);
  EXPECT_TRUE(tracker->IsFocus());
  const long told = mHeard.Count(msg_CropChanged);
  // A polygon has no size to set, so the call must pass without telling a change.
  mView->SetCropSize(20, 20, true);
  EXPECT_EQ(mHeard.Count(msg_CropChanged), told);
  TArray<SPoly> back;
  mView->GetPolyCrop(back);
  ASSERT_EQ(back.GetCount(), 1);
  // Read back in the picture's own units: the rotation and mirroring of the display leave the
  // stored corners alone.
  EXPECT_EQ(back[1].corners[2].h, 280);
  EXPECT_EQ(back[1].bounds, photo.bounds);
}

TEST_F(PreviewView, ARectangleCropGivesItsCornersAsAPolygon) {
  ASSERT_NE(Open(), nullptr);
  mView->SetMultiCropMode(true, false);
  TArray<Rect> rects;
  rects.AddItem({40, 300, 200, 500});
  rects.AddItem({20, 20, 100, 100});
  mView->SetCropTARect(rects, true);
  SPoly nearest;
  // The corners come back through the pointer to the bounds, so what is passed here has to be the
  // bounds inside a whole SPoly.
  mView->GetNearestCrop(&nearest.bounds);
  EXPECT_EQ(nearest.bounds, TRect<double>(20, 20, 100, 100));
  // The corners run from the top left down to the bottom left, then to the bottom right and up to
  // the top right.
  const TPoint<double> expected[4] = {{20, 20}, {20, 100}, {100, 100}, {100, 20}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(nearest.corners[i].h, expected[i].h) << i;
    EXPECT_EQ(nearest.corners[i].v, expected[i].v) << i;
  }
  // An index from 1: the second crop, at (20, 20), beats the first, which starts at (300, 40).
  EXPECT_EQ(mView->FindNearestCropIndex(), 2);
}

// ---- rulers ---------------------------------------------------------------------------------

class Rulers : public PreviewView {
 protected:
  // Both kinds start at 21, where the view's own pixels start, so an offset along the ruler equals
  // a view pixel. AdjustRuler comes last because it has to see the unit, the dpi, the zoom and the
  // resolution together. The tests delete their rulers themselves, before TearDown deletes the
  // window.
  CRuler* Add(ERulerType type, SInt16 length, ERulerUnits unit, double dpi, short resolution = 0) {
    SPaneInfo pane;
    pane.frame = type == kRulerHorizontal ? Rect{2, 21, 18, SInt16(21 + length)} : Rect{21, 2, SInt16(21 + length), 18};
    auto* ruler = new CRuler(pane, SViewInfo{}, mView, type);
    ruler->PutInside(mWindow);
    ruler->FinishCreate();
    ruler->SetUnit(unit);
    ruler->SetViewDPI(dpi);
    ruler->SetZoom(1.0);
    ruler->SetResolution(resolution);
    ruler->AdjustRuler(true);
    return ruler;
  }
  // How many pixels of the mark at one position across the ruler are black: a mark of k
  // units is 2k long on these 16-pixel rulers.
  long MarkLength(CRuler* ruler, SInt16 at) {
    // Takes a strip one pixel wide across the ruler's full depth. Text crossing that strip would
    // be counted too, so the positions tested are those of marks and not of labels.
    Rect f;
    ruler->CalcPortFrameRect(f);
    const Rect strip = ruler->GetType() == kRulerHorizontal
                           ? Rect{f.top, SInt16(f.left + at), f.bottom, SInt16(f.left + at + 1)}
                           : Rect{SInt16(f.top + at), f.left, SInt16(f.top + at + 1), f.right};
    return BlackIn(strip);
  }
  // The black pixels of a horizontal ruler's label that ends at h, against the text drawn
  // alone with the label traits, over the rows its grey box clears.
  bool LabelReads(CRuler* ruler, SInt16 h, const char* text) {
    Str255 s;
    // A Pascal string: the length goes into the first byte, the characters follow without an end
    // mark.
    s[0] = UInt8(std::strlen(text));
    std::memcpy(s + 1, text, s[0]);
    LGWorld reference({0, 0, 8, 64}, 32);
    SInt16 w = 0;
    {
      // The block ends the port saver, so the drawing port is back before the window is updated
      // and read. The traits are set before StringWidth, which measures with the port's current
      // font.
      StGrafPortSaver port(reference.GetMacGWorld());
      const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF}, black = {0, 0, 0};
      RGBForeColor(&white);
      const Rect all = {0, 0, 8, 64};
      PaintRect(&all);
      UTextTraits::SetPortTextTraits(16007);
      RGBForeColor(&black);
      w = StringWidth(s);
      MoveTo(1, 7);
      DrawString(s);
    }
    Rect f;
    ruler->CalcPortFrameRect(f);
    // The label ends just left of h and has one empty column before it, like the reference, whose
    // text starts at 1. Comparing w + 1 columns thus also catches a label shifted by a pixel.
    const std::vector<bool> shown = Black({f.top, SInt16(f.left + h - w - 1), SInt16(f.top + 8), SInt16(f.left + h)});
    std::vector<UInt8> rgb = CropRGB(&reference, {0, 0, 8, SInt16(w + 1)});
    std::vector<bool> expected;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) expected.push_back(rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0);
    // The count keeps two blank areas from passing as a match.
    return shown == expected && std::count(expected.begin(), expected.end(), true) > 0;
  }
};

TEST_F(Rulers, AtHalfAPixelASixteenthOnlyEvenInchesHaveMarksAndLabels) {
  ASSERT_NE(Open(), nullptr);
  // At 8 dpi an inch is 8 pixels, so position 16 is 2 inches and 32 is 4. Labels end one pixel
  // before their mark, at 15 and 31.
  CRuler* ruler = Add(kRulerHorizontal, 300, kRulerInches, 8);  // a sixteenth is half a pixel
  EXPECT_EQ(MarkLength(ruler, 8), 0);  // 1 inch
  EXPECT_EQ(MarkLength(ruler, 16), 16);
  EXPECT_EQ(MarkLength(ruler, 24), 0);
  EXPECT_EQ(MarkLength(ruler, 32), 16);
  EXPECT_EQ(MarkLength(ruler, 4), 0);  // no half inches at this scale
  EXPECT_TRUE(LabelReads(ruler, 15, "2"));
  EXPECT_TRUE(LabelReads(ruler, 31, "4"));
  Rect f;
  ruler->CalcPortFrameRect(f);
  // Looks over the rows and columns where the first inch's label would stand.
  EXPECT_EQ(BlackIn({f.top, SInt16(f.left + 1), SInt16(f.top + 9), SInt16(f.left + 8)}), 0);  // no "1"
  delete ruler;
}

TEST_F(Rulers, LongCentimetreRulersLabelEveryAthCentimetreAndShareTheSpacing) {
  ASSERT_NE(Open(), nullptr);
  // A millimetre a pixel: 15 centimetres along the left side label every 2nd centimetre.
  CRuler* left = Add(kRulerVertical, 150, kRulerCentimeters, 25.4);
  mWindow->UpdatePort();
  EXPECT_EQ(CRuler::sLabelAdjust, 2);
  EXPECT_EQ(MarkLength(left, 10), 10);  // half of 2 cm: 5 units
  EXPECT_EQ(MarkLength(left, 5), 6);    // a quarter: 3 units
  // 35 centimetres along the top need every 4th; both rulers end with that spacing.
  CRuler* top = Add(kRulerHorizontal, 350, kRulerCentimeters, 25.4);
  // The spacing is one static value for both rulers, so the left one is worked out again once the
  // longer top one exists, and the window is updated twice before the pixels are read. With 4
  // centimetres a step is 40 pixels, its half 20 and its quarter 10, on both rulers.
  left->AdjustRuler(true);
  mWindow->UpdatePort();
  mWindow->UpdatePort();
  EXPECT_EQ(CRuler::sLabelAdjust, 4);
  EXPECT_EQ(MarkLength(top, 40), 16);
  EXPECT_EQ(MarkLength(top, 20), 10);
  EXPECT_EQ(MarkLength(top, 10), 6);
  EXPECT_EQ(MarkLength(left, 20), 10);
  EXPECT_EQ(MarkLength(left, 10), 6);
  EXPECT_TRUE(LabelReads(top, 39, "4"));
  EXPECT_TRUE(LabelReads(top, 79, "8"));
  Rect f;
  top->CalcPortFrameRect(f);
  EXPECT_EQ(BlackIn({f.top, SInt16(f.left + 12), SInt16(f.top + 9), SInt16(f.left + 19)}), 0);  // no "2"
  delete top;
  delete left;
}

TEST_F(Rulers, APixelRulerAboveTheLargestResolutionCountsAtItsOwn) {
  ASSERT_NE(Open(), nullptr);
  CRuler* fine = Add(kRulerHorizontal, 300, kRulerPixels, 75, 2400);
  // Drawn as at 1200 dpi: a label every 120 steps of ten pixels, one inch of 75 screen pixels.
  EXPECT_TRUE(LabelReads(fine, 74, "2400"));
  EXPECT_TRUE(LabelReads(fine, 149, "4800"));
  delete fine;
  // At 75 dpi on both sides a picture pixel is a screen pixel, so the label 100 stands at 100.
  CRuler* coarse = Add(kRulerHorizontal, 300, kRulerPixels, 75, 75);
  EXPECT_TRUE(LabelReads(coarse, 99, "100"));
  EXPECT_TRUE(LabelReads(coarse, 199, "200"));
  delete coarse;
}

TEST_F(Rulers, ThePointerLineFollowsTheViewOnlyWhileTheRulerIsActive) {
  ASSERT_NE(Open(), nullptr);
  CRuler* ruler = Add(kRulerHorizontal, 300, kRulerInches, 8);
  Rect f;
  ruler->CalcPortFrameRect(f);
  const Rect column = {f.top, SInt16(f.left + 101), f.bottom, SInt16(f.left + 102)};
  mWindow->UpdatePort();
  // The column without the line serves as the reference, so whatever marks it holds do not disturb
  // the comparisons.
  const std::vector<UInt8> plain = CropRGB(mWindow->GetOffscreen(), column);
  ruler->SetMousePosition(Port(101, 50));
  // The view and the ruler start at the same window column, so view pixel 101 is ruler position
  // 101.
  EXPECT_EQ(ruler->GetMark(), 101);
  mWindow->UpdatePort();
  EXPECT_NE(CropRGB(mWindow->GetOffscreen(), column), plain);
  // Over the ruler itself the line goes.
  ruler->SetMousePosition({SInt16(f.top + 4), SInt16(f.left + 50)});
  EXPECT_EQ(ruler->GetMark(), -1);
  mWindow->UpdatePort();
  EXPECT_EQ(CropRGB(mWindow->GetOffscreen(), column), plain);
  // An inactive ruler draws none and forgets it.
  ruler->SetMousePosition(Port(101, 50));
  mWindow->Deactivate();
  mWindow->UpdatePort();
  EXPECT_EQ(CropRGB(mWindow->GetOffscreen(), column), plain);
  EXPECT_EQ(ruler->GetMark(), -1);
  delete ruler;
}

// ---- pictures -------------------------------------------------------------------------------

TEST_F(Rulers, PicturesOfTheViewWithItsCropsAndRulers) {
  ASSERT_NE(Open(), nullptr);
  // Kept in the fixture, which deletes it after the window, so the view can draw from it until the
  // end.
  mPicture = new MarkedPicture(300, 200);
  mView->SetImage(mPicture);
  mView->SetCropRect(TRect<double>(100, 80, 400, 300), true);
  WriteShot("preview-single-crop");
  // The view keeps the picture's marked corner at its top left.
  const Rect corner = {21, 21, 22, 22};
  // WriteShot has just updated the window, so its pixels can be read directly. Port pixel (21, 21)
  // is the view's first, well clear of the crop, which starts at view pixel (50, 40).
  EXPECT_EQ(CropRGB(mWindow->GetOffscreen(), corner), (std::vector<UInt8>{255, 0, 0}));

  mView->SetMultiCropMode(true, false);
  TArray<Rect> rects;
  rects.AddItem({20, 20, 140, 180});
  rects.AddItem({60, 260, 220, 560});
  rects.AddItem({220, 60, 380, 240});
  mView->SetCropTARect(rects, true);
  // The two clicks give the first and second crops the focus and leave the third without, so the
  // picture shows both looks.
  ClickAt(30, 30);
  ClickAt(140, 50, shiftKey);
  WriteShot("preview-several-crops");

  mView->SetMultiCropMode(false, false);
  mView->SetCropRect(TRect<double>(100, 80, 400, 300), true);
  CRuler* top = Add(kRulerHorizontal, 300, kRulerInches, 75);
  CRuler* left = Add(kRulerVertical, 200, kRulerCentimeters, 75);
  // Both rulers get the same point; each takes the part along its own direction for its line.
  top->SetMousePosition(Port(150, 100));
  left->SetMousePosition(Port(150, 100));
  WriteShot("preview-rulers");
  delete top;
  delete left;
}

}  // namespace
