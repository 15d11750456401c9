/*
 * Lays out, draws and handles clicks for a grid of picture slots, and runs operations across the
 * lists that share the class list. SetBounds sizes the slot array and has the cells computed;
 * AddThumbnail then fills the first empty slot with an image view and a check box, which
 * FitThumbnail places inside the cell. A click passes from Click to ClickSelf, which finds the
 * slot, moves the focus and broadcasts the result. DrawSelf paints only the background and the
 * frames, since pictures and check boxes are subpanes that draw themselves. The static operations
 * walk a copy of the class list and address slots by number rather than by place.
 */
#include "CThumbnailListView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CImage.h"
#include "CImageView.h"
#include "LStdControls.h"
#include "UGAColorRamp.h"
#include "ULFDrawingUtils.h"

// Holds the joined lists in joining order; the constructor adds a list and the destructor takes it
// out. The pointers own nothing by themselves, but Cleanup deletes the lists through them.
TArray<CThumbnailListView*> CThumbnailListView::sThumbnailListViews;
Boolean CThumbnailListView::sFocusOffMode = false;
Boolean CThumbnailListView::sCheckButtonOffMode = false;
Boolean CThumbnailListView::sClickInView = false;
const RGBColor CThumbnailListView::sFrameColor = {0xDDDD, 0xDDDD, 0xDDDD};
const RGBColor CThumbnailListView::sFocusColor = {0, 0, 0xFFFF};

namespace {

constexpr UInt8 kBackgroundRamp = 5;
constexpr UInt8 kShadowRamp = 9;
// The frame lies this far inside its cell, with room for its shadow at the right and bottom.
constexpr SInt16 kFrameInset = 3;
constexpr SInt16 kShadow = 2;
// Room under the picture for the check box.
constexpr SInt16 kCheckRoom = 29;
constexpr SInt16 kCheckFromBottom = 28;

// Takes the width of a part as its side; callers use it for both directions, so the corner parts
// are treated as squares.
SInt16 PartSize(ETabsParts part) {
  Rect r;
  ULFDrawingUtils::GetPartsRect(part, r);
  return SInt16(r.right - r.left);
}

const BitMap* PortBits() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return GetPortBitMapForCopyBits(port);
}

// A copy of the class list, to walk while lists may come and go.
std::vector<CThumbnailListView*> Joined() {
  std::vector<CThumbnailListView*> lists;
  for (ArrayIndexT i = 1; i <= CThumbnailListView::sThumbnailListViews.GetCount(); ++i)
    lists.push_back(CThumbnailListView::sThumbnailListViews[i]);
  return lists;
}

// Left and top edges are inside, right and bottom edges outside, as QuickDraw counts the pixels of
// a rectangle.
bool Holds(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

Rect Moved(Rect r, Point by) {
  r = {SInt16(r.top + by.v), SInt16(r.left + by.h), SInt16(r.bottom + by.v), SInt16(r.right + by.h)};
  return r;
}

// The right and bottom give up the inset and the shadow together: a cell of 120 by 150 at (0, 0)
// has its frame from 3 to 115 across and from 3 to 145 down, and the shadow takes the next 2
// pixels.
Rect FrameOf(const Rect& cell) {
  return {SInt16(cell.top + kFrameInset), SInt16(cell.left + kFrameInset), SInt16(cell.bottom - kFrameInset - kShadow),
          SInt16(cell.right - kFrameInset - kShadow)};
}

}  // namespace

CThumbnailListView::CThumbnailListView(const SPaneInfo& pane, const SViewInfo& view, SInt32 rows, SInt32 columns,
                                       SInt16 firstNumber, bool join, bool focusAndCheck)
    : LView(pane, view) {
  // Both switches belong to the class, so they apply to lists made earlier and later too; nothing
  // in this constructor turns them back on.
  if (!focusAndCheck) {
    sFocusOffMode = true;
    sCheckButtonOffMode = true;
  }
  // Counts slots, not pictures, so empty places keep their numbers: joined lists of 4 and 6 slots
  // make this one start at 11.
  if (firstNumber == 0) {
    SInt32 slots = 0;
    for (CThumbnailListView* list : Joined()) slots += list->mThumbnails.GetCount();
    firstNumber = SInt16(slots + 1);
  }
  mNextNumber = firstNumber;
  if (join) {
    sThumbnailListViews.AddItem(this);
    mJoined = true;
  }
  SetBounds(rows, columns, false);
}

// The pictures are not deleted here; only Cleanup does that, when asked. Leaving the class list is
// what keeps the static operations from reaching a dead list.
CThumbnailListView::~CThumbnailListView() {
  if (mFrameRegion) DisposeRgn(mFrameRegion);
  if (mJoined) sThumbnailListViews.Remove(this);
}

// Grows or shrinks at the end of the array, so the slots that stay keep their pictures and
// numbers. Going from 6 slots numbered 1 to 6 down to 4 drops 6 and then 5 and leaves mNextNumber
// at 5, so growing again continues without a gap. A dropped slot loses its view and check box, but
// its picture is left undeleted. Negative rows or columns count as 0. Growing may move the array,
// so pointers to slots should not be kept across this call.
void CThumbnailListView::SetBounds(SInt32 rows, SInt32 columns, bool refresh) {
  const SInt32 wanted = std::max<SInt32>(0, rows) * std::max<SInt32>(0, columns);
  mRows = std::max<SInt32>(0, rows);
  mColumns = std::max<SInt32>(0, columns);
  while (mThumbnails.GetCount() < wanted) {
    SThumbnail slot = {};
    slot.number = mNextNumber++;
    mThumbnails.AddItem(slot);
  }
  while (mThumbnails.GetCount() > wanted) {
    SThumbnail& last = mThumbnails[mThumbnails.GetCount()];
    if (last.image) --mFilled;
    delete last.view;
    delete last.check;
    mNextNumber = last.number;
    mThumbnails.RemoveItemsAt(1, mThumbnails.GetCount());
  }
  // The cells must be known first, because FitThumbnail places the panes from them.
  CalcCells();
  for (SInt32 i = 1; i <= mThumbnails.GetCount(); ++i)
    if (mThumbnails[i].image) FitThumbnail(mThumbnails[i]);
  if (refresh) Refresh();
}

// On entry ioSize is the whole frame, on return one cell. A frame of 400 by 300 with 2 rows and 3
// columns gives a share of 133 by 150; the height is the larger, so it is recomputed as 166, which
// exceeds 150, and the cell ends as 120 by 150.
void CThumbnailListView::CalcBestThumbnailViewFrameSize(SInt32 rows, SInt32 columns, SDimension16& ioSize) {
  if (rows <= 0 || columns <= 0) {
    ioSize = {0, 0};
    return;
  }
  const SInt32 available = ioSize.height / rows;
  SInt32 width = ioSize.width / columns;
  SInt32 height = available;
  if (height <= width)
    width = SInt32(0.8 * height);
  else
    height = SInt32(1.25 * width);
  // Reached when the share is only a little taller than wide: 5 to 4 on its width would then
  // overrun the row, so the height decides instead.
  if (height > available) {
    height = available;
    width = SInt32(0.8 * height);
  }
  ioSize = {SInt16(width), SInt16(height)};
}

// The last branch is for 5 or 6 cells; the test for more than 6 comes before it.
void CThumbnailListView::GetInsets(SInt32 cells, SInt16& horizontal, SInt16& vertical) {
  if (cells < 2) {
    horizontal = 25, vertical = 24;
  } else if (cells < 5) {
    horizontal = 15, vertical = 14;
  } else if (cells > 6) {
    horizontal = 10, vertical = 9;
  } else {
    horizontal = 12, vertical = 11;
  }
}

// Uses the frame as it is now, so a list whose frame changes size needs SetBounds again to refit
// its grid. For 400 by 300 with 2 rows and 3 columns the cells are 120 by 150, left is 20 and top
// is 0; slot 5 falls in row 1, column 1 (from 0) and starts at 140 across, 150 down. With no
// columns there are no slots, so the division is not reached.
void CThumbnailListView::CalcCells() {
  SDimension16 cell = {SInt16(mFrame.right - mFrame.left), SInt16(mFrame.bottom - mFrame.top)};
  CalcBestThumbnailViewFrameSize(mRows, mColumns, cell);
  const SInt16 left = SInt16((mFrame.right - mFrame.left - cell.width * mColumns) / 2);
  const SInt16 top = SInt16((mFrame.bottom - mFrame.top - cell.height * mRows) / 2);
  for (SInt32 i = 1; i <= mThumbnails.GetCount(); ++i) {
    const SInt32 row = (i - 1) / mColumns, column = (i - 1) % mColumns;
    Rect& r = mThumbnails[i].cell;
    r.left = SInt16(left + column * cell.width);
    r.top = SInt16(top + row * cell.height);
    r.right = SInt16(r.left + cell.width);
    r.bottom = SInt16(r.top + cell.height);
  }
}

// Needs a slot with a picture and a view. With 6 cells of 120 by 150 the insets are 12 and 11,
// leaving room for 94 by 110; a picture of 940 by 1000 gets the scale 0.1, the smaller of the two
// ratios, and lies as 94 by 100 at 13 across and 16 down in its cell.
void CThumbnailListView::FitThumbnail(SThumbnail& slot) {
  SInt16 h = 0, v = 0;
  GetInsets(mRows * mColumns, h, v);
  const Rect& cell = slot.cell;
  const SInt32 roomWidth = cell.right - cell.left - 2 * h - 2;
  const SInt32 roomHeight = cell.bottom - cell.top - v - kCheckRoom;
  const Rect& bounds = slot.image->GetBounds();
  double width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  // For these two rotations the sides change places, so the fit must use the picture as it will be
  // shown.
  if (slot.image->GetRotate() == 1 || slot.image->GetRotate() == 3) std::swap(width, height);
  SInt16 fitWidth = 0, fitHeight = 0;
  // An empty picture or a cell too small for its insets leaves the fit at 0 by 0, which also
  // avoids dividing by zero.
  if (width > 0 && height > 0 && roomWidth > 0 && roomHeight > 0) {
    const double scale = std::min(roomWidth / width, roomHeight / height);
    fitWidth = SInt16(width * scale);
    fitHeight = SInt16(height * scale);
  }
  const SInt16 left = SInt16(cell.left + h + 1 + (roomWidth - fitWidth) / 2);
  const SInt16 top = SInt16(cell.top + v + (roomHeight - fitHeight) / 2);
  PlaceSubPane(slot.view, {top, left, SInt16(top + fitHeight), SInt16(left + fitWidth)});
  if (slot.check) {
    const SInt16 boxLeft = SInt16(cell.left + (cell.right - cell.left - kCheckHeight) / 2);
    // The box spans from 28 to 10 pixels above the cell's bottom. The picture ends at least 29
    // above it and the frame 5 above it, so the box sits between the two.
    const SInt16 boxTop = SInt16(cell.bottom - kCheckFromBottom);
    PlaceSubPane(slot.check, {boxTop, boxLeft, SInt16(boxTop + kCheckHeight), SInt16(boxLeft + kCheckWidth)});
  }
}

Point CThumbnailListView::Origin() const {
  Point origin;
  ImageToPortPoint(0, 0, origin);
  return origin;
}

// The pane's present frame comes in port coordinates while r is in the list's, so the origin is
// added before the two are compared. Both changes are taken from the one measurement made at the
// start.
void CThumbnailListView::PlaceSubPane(LPane* pane, const Rect& r) {
  Rect now;
  pane->CalcPortFrameRect(now);
  const Point origin = Origin();
  // By the change, which an image view follows with its picture's size.
  pane->ResizeFrameBy(SInt16(r.right - r.left - (now.right - now.left)), SInt16(r.bottom - r.top - (now.bottom - now.top)),
                      false);
  pane->MoveBy(r.left + origin.h - now.left, r.top + origin.v - now.top, false);
}

// The slot keeps the pointer to the picture, so the picture must outlive the slot's use of it. The
// result is the count of filled slots, not the place or number of the new one.
SInt32 CThumbnailListView::AddThumbnail(CImage* image, bool refresh) {
  if (!image || IsFull()) return 0;
  SInt32 index = 1;
  while (index <= mThumbnails.GetCount() && mThumbnails[index].image) ++index;
  if (index > mThumbnails.GetCount()) return 0;
  SThumbnail& slot = mThumbnails[index];
  SPaneInfo pane;
  pane.paneID = 0;
  // Starts empty at the cell's corner; FitThumbnail gives it its real size once the picture and
  // its rotation are set.
  pane.frame = {slot.cell.top, slot.cell.left, slot.cell.top, slot.cell.left};
  SViewInfo viewInfo = {};
  slot.view = new CImageView(pane, viewInfo);
  AddSubPane(slot.view);
  slot.image = image;
  slot.view->SetImage(image);
  slot.view->SetRotate(long(image->GetRotate()));
  slot.view->SetMirror(image->GetMirror());
  TRect<double> frame;
  frame = image->GetBounds();
  slot.view->SetImageFrame(frame);
  slot.view->SetRemovalCropMode(false);
  Str255 title;
  // Writes the digits after the length byte and stores snprintf's count there, making a Pascal
  // string.
  title[0] = UInt8(std::snprintf(reinterpret_cast<char*>(title + 1), 254, "%d", int(slot.number)));
  SPaneInfo box;
  box.paneID = PaneIDT(slot.number);
  box.frame = {0, 0, kCheckHeight, kCheckWidth};
  // Created hidden and shown only after FitThumbnail has placed it. When check boxes are off it
  // stays hidden but still exists, so GetCheck and SetCheck keep working on its value.
  box.visible = false;
  slot.check = new LCheckBox(box, SControlInfo{0, 0, 0, 1});
  slot.check->SetDescriptor(title);
  AddSubPane(slot.check);
  ++mFilled;
  FitThumbnail(slot);
  if (!sCheckButtonOffMode) slot.check->Show();
  if (refresh) Refresh();
  return mFilled;
}

const SThumbnail* CThumbnailListView::GetThumbnailInfo(SInt32 index) const {
  return ValidIndex(index) ? &mThumbnails[index] : nullptr;
}

bool CThumbnailListView::GetCheck(SInt32 index) const {
  return ValidIndex(index) && mThumbnails[index].check && mThumbnails[index].check->GetValue() != 0;
}

void CThumbnailListView::SetCheck(SInt32 index, bool on) {
  if (ValidIndex(index) && mThumbnails[index].check) mThumbnails[index].check->SetValue(on ? 1 : 0);
}

void CThumbnailListView::SetCheckAll(bool on) {
  for (SInt32 i = 1; i <= mThumbnails.GetCount(); ++i) SetCheck(i, on);
}

bool CThumbnailListView::IsFocus(SInt32 index) const { return ValidIndex(index) && mThumbnails[index].focus != 0; }

SInt32 CThumbnailListView::FindFocus() const {
  for (SInt32 i = 1; i <= mThumbnails.GetCount(); ++i)
    if (mThumbnails[i].focus) return i;
  return 0;
}

// Takes the focus from every slot of this list, then gives it to the slot.
void CThumbnailListView::FocusSlot(SInt32 index) {
  for (SInt32 i = 1; i <= mThumbnails.GetCount(); ++i) {
    if (i == index || !mThumbnails[i].focus) continue;
    mThumbnails[i].focus = 0;
    Refresh();
  }
  // An index of 0 therefore only clears the focus, which SetFocus relies on for the other lists;
  // an empty slot cannot take it either.
  if (!ValidIndex(index) || !mThumbnails[index].image) return;
  SThumbnail& slot = mThumbnails[index];
  if (slot.focus) return;
  slot.focus = 1;
  CImageView::SetFocusImageView(slot.view);
  Refresh();
  // During a click ClickSelf sends this message itself, so sending it here too would announce the
  // change twice.
  if (!sClickInView) BroadcastMessage(msg_FocusChanged, &slot);
}

void CThumbnailListView::Focus(SInt32 index) { FocusSlot(index); }

// ---- clicks

SInt32 CThumbnailListView::FindThumbnailAt(Point local) {
  for (SInt32 i = 1; i <= mThumbnails.GetCount(); ++i) {
    const SThumbnail& slot = mThumbnails[i];
    if (!slot.image) continue;
    // A point on a visible check box does not count as a hit on its thumbnail. The box is known in
    // port coordinates, so the origin is subtracted to compare it with the local point.
    if (!sCheckButtonOffMode && slot.check && slot.check->IsVisible()) {
      Rect box;
      slot.check->CalcPortFrameRect(box);
      const Point origin = Origin();
      if (Holds(Moved(box, {SInt16(-origin.v), SInt16(-origin.h)}), local)) continue;
    }
    // Tests the region rather than the cell, so the gaps between frames and the cut-off corners
    // miss. The region is a copy and must be disposed of each time.
    RgnHandle frame = NewFrameRegion(slot.cell);
    const bool inside = PtInRgn(local, frame);
    DisposeRgn(frame);
    if (inside) return i;
  }
  return 0;
}

// LView::Click would hand the click to whichever subpane lies under it, including an image view.
// Calling LPane::Click skips that step, so a click on a picture arrives at ClickSelf.
void CThumbnailListView::Click(SMouseDownEvent& event) {
  LPane* hit = FindSubPaneHitBy(event.wherePort.h, event.wherePort.v);
  if (!sCheckButtonOffMode && hit && dynamic_cast<LCheckBox*>(hit)) {
    LView::Click(event);
    return;
  }
  LPane::Click(event);
}

void CThumbnailListView::ClickSelf(const SMouseDownEvent& event) {
  const Point origin = Origin();
  const Point local = {SInt16(event.wherePort.v - origin.v), SInt16(event.wherePort.h - origin.h)};
  const SInt32 index = FindThumbnailAt(local);
  if (index == 0) return;
  SThumbnail& slot = mThumbnails[index];
  mClickView = slot.view;
  // Keeps FocusSlot silent while the focus moves. The messages then go out below in a fixed order,
  // clicked before changed, and both are sent even when the thumbnail already had the focus.
  sClickInView = true;
  if (!slot.focus) {
    if (mJoined)
      SetFocus(slot.number);
    else
      Focus(index);
  }
  sClickInView = false;
  BroadcastMessage(msg_FocusClicked, &slot);
  BroadcastMessage(msg_FocusChanged, &slot);
  if (GetClickCount() > 1) BroadcastMessage(msg_DoubleClicked, nullptr);
}

// ---- drawing

RgnHandle CThumbnailListView::NewFrameRegion(const Rect& cell) {
  const SDimension16 size = {SInt16(cell.right - cell.left), SInt16(cell.bottom - cell.top)};
  if (!mFrameRegion || size.width != mFrameRegionSize.width || size.height != mFrameRegionSize.height) {
    if (!mFrameRegion) mFrameRegion = NewRgn();
    ULFDrawingUtils::Initialize();
    const Rect f = FrameOf({0, 0, size.height, size.width});
    RectRgn(mFrameRegion, &f);
    RgnHandle cut = NewRgn();
    const struct {
      ETabsParts part;
      SInt16 top, left;
    } corners[] = {{kPanelTLCorner, f.top, f.left},
                   {kPanelTRCorner, f.top, SInt16(f.right - PartSize(kPanelTRCorner))},
                   {kPanelBLCorner, SInt16(f.bottom - PartSize(kPanelBLCorner)), f.left},
                   {kPanelBRCorner, SInt16(f.bottom - PartSize(kPanelBRCorner)), SInt16(f.right - PartSize(kPanelBRCorner))}};
    for (const auto& c : corners) {
      const SInt16 n = PartSize(c.part);
      const Rect square = {c.top, c.left, SInt16(c.top + n), SInt16(c.left + n)};
      RectRgn(cut, &square);
      // Each corner's full square is removed before the part's mask is added back; a union alone
      // would leave the corner square.
      DiffRgn(mFrameRegion, cut, mFrameRegion);
      RgnHandle mask = ULFDrawingUtils::BuildPartsMask(c.part);
      OffsetRgn(mask, c.left, c.top);
      UnionRgn(mFrameRegion, mask, mFrameRegion);
      DisposeRgn(mask);
    }
    DisposeRgn(cut);
    mFrameRegionSize = size;
  }
  RgnHandle out = NewRgn();
  CopyRgn(mFrameRegion, out);
  OffsetRgn(out, cell.left, cell.top);
  return out;
}

// Two overlapping bars form a cross that leaves out the four corner squares, which the corner
// parts then fill. The shadow strips stop short of the corners too: the rectangles of the right
// and bottom parts are widened by kShadow to carry the shadow round.
void CThumbnailListView::DrawFrame(const SThumbnail& slot, const Rect& portCell) {
  const RGBColor& colour = slot.focus && !sFocusOffMode ? sFocusColor : sFrameColor;
  const Rect f = FrameOf(portCell);
  const SInt16 n = PartSize(kPanelTLCorner);
  RGBForeColor(&colour);
  const Rect across = {f.top, SInt16(f.left + n), f.bottom, SInt16(f.right - n)};
  const Rect down = {SInt16(f.top + n), f.left, SInt16(f.bottom - n), f.right};
  PaintRect(&across);
  PaintRect(&down);
  const RGBColor shadow = UGAColorRamp::GetColor(kShadowRamp);
  RGBForeColor(&shadow);
  const Rect right = {SInt16(f.top + n), f.right, SInt16(f.bottom - n), SInt16(f.right + kShadow)};
  const Rect bottom = {f.bottom, SInt16(f.left + n), SInt16(f.bottom + kShadow), SInt16(f.right - n)};
  PaintRect(&right);
  PaintRect(&bottom);
  const BitMap* bits = PortBits();
  ULFDrawingUtils::DrawPartsWithShadow(kPanelTLCorner, kPanelTLShadow, colour, bits,
                                       {f.top, f.left, SInt16(f.top + n), SInt16(f.left + n)}, srcCopy);
  ULFDrawingUtils::DrawPartsWithShadow(kPanelTRCorner, kPanelTRShadow, colour, bits,
                                       {f.top, SInt16(f.right - n), SInt16(f.top + n), SInt16(f.right + kShadow)}, srcCopy);
  ULFDrawingUtils::DrawPartsWithShadow(kPanelBLCorner, kPanelBLShadow, colour, bits,
                                       {SInt16(f.bottom - n), f.left, SInt16(f.bottom + kShadow), SInt16(f.left + n)}, srcCopy);
  ULFDrawingUtils::DrawPartsWithShadow(
      kPanelBRCorner, kPanelBRShadow, colour, bits,
      {SInt16(f.bottom - n), SInt16(f.right - n), SInt16(f.bottom + kShadow), SInt16(f.right + kShadow)}, srcCopy);
}

// Changes the pen, the fore colour and the clip of the port, and puts all three back before
// returning. Empty slots get no frame and show as background.
void CThumbnailListView::DrawSelf() {
  Rect port;
  CalcPortFrameRect(port);
  const Point origin = Origin();
  ULFDrawingUtils::Initialize();
  PenState pen;
  GetPenState(&pen);
  RGBColor fore;
  GetForeColor(&fore);
  PenNormal();
  // Round the frames: the background of the list.
  RgnHandle saved = NewRgn();
  GetClip(saved);
  RgnHandle outside = NewRgn();
  RectRgn(outside, &port);
  for (SInt32 i = 1; i <= mThumbnails.GetCount(); ++i) {
    if (!mThumbnails[i].image) continue;
    RgnHandle frame = NewFrameRegion(Moved(mThumbnails[i].cell, origin));
    DiffRgn(outside, frame, outside);
    DisposeRgn(frame);
  }
  // Keeps the background within the clip that was already set, so nothing beyond it is painted.
  SectRgn(outside, saved, outside);
  SetClip(outside);
  const RGBColor background = UGAColorRamp::GetColor(kBackgroundRamp);
  RGBForeColor(&background);
  PaintRect(&port);
  // The frames lie exactly where the reduced clip forbids drawing, so the saved clip must return
  // before they are painted. Their shadows lie on the background and so have to come after it.
  SetClip(saved);
  for (SInt32 i = 1; i <= mThumbnails.GetCount(); ++i) {
    const SThumbnail& slot = mThumbnails[i];
    if (!slot.image) continue;
    DrawFrame(slot, Moved(slot.cell, origin));
  }
  DisposeRgn(outside);
  DisposeRgn(saved);
  RGBForeColor(&fore);
  SetPenState(&pen);
}

// ---- the joined lists

SInt32 CThumbnailListView::GetImageCount() {
  SInt32 n = 0;
  for (CThumbnailListView* list : Joined()) n += list->mFilled;
  return n;
}

// Finds empty slots as well, so callers check the picture, view or check box before using it. If
// an explicit first number makes two lists overlap, the list that joined first wins. The pointer
// leads into the list's array and holds only until that array changes.
SThumbnail* CThumbnailListView::GetIndThumbnail(SInt16 number, CThumbnailListView** outList) {
  for (CThumbnailListView* list : Joined())
    for (SInt32 i = 1; i <= list->mThumbnails.GetCount(); ++i)
      if (list->mThumbnails[i].number == number) {
        if (outList) *outList = list;
        return &list->mThumbnails[i];
      }
  if (outList) *outList = nullptr;
  return nullptr;
}

bool CThumbnailListView::IsSelect(SInt16 number) {
  SThumbnail* t = GetIndThumbnail(number);
  return t && t->check && t->check->GetValue() != 0;
}

void CThumbnailListView::SetSelect(SInt16 number, bool on) {
  if (SThumbnail* t = GetIndThumbnail(number); t && t->check) t->check->SetValue(on ? 1 : 0);
}

void CThumbnailListView::SetSelectAll(bool on) {
  for (CThumbnailListView* list : Joined()) list->SetCheckAll(on);
}

// Empty slots are passed over, so with no pictures at all the answer is true.
bool CThumbnailListView::IsSelectAll() {
  for (CThumbnailListView* list : Joined())
    for (SInt32 i = 1; i <= list->mThumbnails.GetCount(); ++i)
      if (list->mThumbnails[i].image && !list->GetCheck(i)) return false;
  return true;
}

SInt16 CThumbnailListView::GetFocus() {
  SThumbnail* t = GetFocusedThumbnail();
  return t ? t->number : 0;
}

void CThumbnailListView::SetFocus(SInt16 number) {
  CThumbnailListView* owner = nullptr;
  SThumbnail* t = GetIndThumbnail(number, &owner);
  // The other lists lose the focus first, so when the owner broadcasts no second thumbnail has it.
  // An unknown number has no owner and clears the focus everywhere.
  for (CThumbnailListView* list : Joined())
    if (list != owner) list->FocusSlot(0);
  // Turns the pointer back into a 1-based place, relying on the slots lying side by side in
  // memory: the fourth slot is 3 past the first, giving 4.
  if (owner) owner->FocusSlot(SInt32(t - &owner->mThumbnails[1]) + 1);
}

SThumbnail* CThumbnailListView::GetFocusedThumbnail() {
  for (CThumbnailListView* list : Joined())
    if (SInt32 i = list->FindFocus()) return &list->mThumbnails[i];
  return nullptr;
}

void CThumbnailListView::UpdateFocusedThumbnail() {
  if (SThumbnail* t = GetFocusedThumbnail(); t && t->view) t->view->Refresh();
}

void CThumbnailListView::UpdateAllThumbnail() {
  for (CThumbnailListView* list : Joined()) list->Refresh();
}

// The list that joined last, or null when none is joined.
CThumbnailListView* CThumbnailListView::GetCurrentListView() {
  const SInt32 n = sThumbnailListViews.GetCount();
  return n ? sThumbnailListViews[n] : nullptr;
}

void CThumbnailListView::SetImageValue(SInt16 number, const CImageValue& width, const CImageValue& height) {
  SThumbnail* t = number == 0 ? GetFocusedThumbnail() : GetIndThumbnail(number);
  if (!t) return;
  t->width = width;
  t->height = height;
}

// When no thumbnail matches, both results stay as the caller passed them, so they should be set
// beforehand.
void CThumbnailListView::GetImageValue(SInt16 number, CImageValue& width, CImageValue& height) {
  SThumbnail* t = number == 0 ? GetFocusedThumbnail() : GetIndThumbnail(number);
  if (!t) return;
  width = t->width;
  height = t->height;
}

// Appends to images without emptying it, in joining order and then by place. The crop is stored in
// each picture even when it is unchecked and so not collected.
void CThumbnailListView::GetAllImage(TArray<CImage*>& images, bool onlyChecked) {
  for (CThumbnailListView* list : Joined())
    for (SInt32 i = 1; i <= list->mThumbnails.GetCount(); ++i) {
      SThumbnail& slot = list->mThumbnails[i];
      if (!slot.image) continue;
      TRect<double> crop;
      slot.view->GetCropRect(crop);
      slot.image->SetSelectInfo(crop);
      if (!onlyChecked || list->GetCheck(i)) images.AddItem(slot.image);
    }
}

// Lists that never joined are not touched. Without deleteImages the pictures survive, and freeing
// them is left to the caller.
void CThumbnailListView::Cleanup(bool deleteImages) {
  if (deleteImages) {
    for (CThumbnailListView* list : Joined())
      for (SInt32 i = 1; i <= list->mThumbnails.GetCount(); ++i) {
        SThumbnail& slot = list->mThumbnails[i];
        if (!slot.image) continue;
        slot.view->SetImage(nullptr);  // the view forgets the picture before it goes
        delete slot.image;
        slot.image = nullptr;
      }
  }
  while (sThumbnailListViews.GetCount() > 0) delete sThumbnailListViews[1];
}
