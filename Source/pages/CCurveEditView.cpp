// Levels map onto the interior (the frame inset by 2, W x H pixels) rounding toward zero:
// x = W h / 255 and y = H - v H / 256 - 1, so output 0 lies on the bottom row and neither 255
// is reachable by the mouse. A point whose output is negative is marked for removal: the
// spline leaves it out, its handle falls below the interior, and the end of the drag deletes
// it. Only the horizontal distance decides which point a press grabs.
#include "CCurveEditView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Events.h"
#include "UCurvePlot.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "StOffscreen.h"

namespace {

constexpr SInt16 kMarked = -100;  // the output of a point dragged away
constexpr int kNear = 3;          // pixels, exclusive
constexpr UInt8 kControlKeyCode = 0x3B;
const RGBColor kCurveColours[4] = {{0, 0, 0}, {65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}};

bool ValidChannel(short channel) { return channel >= 0 && channel < 4; }

void ForeIn(const RGBColor& c) { RGBForeColor(&c); }

// The key map is copied to bytes so that a key code can index it whatever the map's element type:
// code 0x3B (59) is bit 3 of byte 7.
bool ControlKeyDown() {
  KeyMap keys;
  GetKeys(keys);
  UInt8 bytes[16];
  std::memcpy(bytes, keys, sizeof bytes);
  return bytes[kControlKeyCode >> 3] >> (kControlKeyCode & 7) & 1;
}

bool SamePoint(const Point& a, const Point& b) { return a.h == b.h && a.v == b.v; }

}  // namespace

CCurveEditView::CCurveEditView(LStream* stream) : LView(stream) {}

// Each channel starts as the straight line between its two end points, with its tables already
// computed.
void CCurveEditView::FinishCreateSelf() {
  for (short c = 0; c < 4; ++c) {
    Reset(c);
    AddPoint(c, Point{0, 0});
    AddPoint(c, Point{255, 255});
    GenerateCurve(c, true);
  }
  mActiveChannel = 0;
}

void CCurveEditView::Reset(short channel) {
  if (ValidChannel(channel)) mCounts[channel] = 0;
}

// Keeps the points sorted by input level. A point for a full channel is dropped without notice;
// the overload below reports that as index -1.
void CCurveEditView::AddPoint(short channel, const Point& point) {
  if (!ValidChannel(channel) || mCounts[channel] >= kMaxPoints) return;
  mPoints[channel][mCounts[channel]++] = point;
  std::qsort(mPoints[channel], size_t(mCounts[channel]), sizeof(Point), ComparePoints);
}

void CCurveEditView::AddPoint(short channel, const Point& point, short* index) {
  // Room is checked before the insertion, because a point that takes the last slot succeeds and
  // yet leaves the channel full.
  const bool room = ValidChannel(channel) && mCounts[channel] < kMaxPoints;
  AddPoint(channel, point);
  if (!index) return;
  *index = -1;
  if (!room) return;
  // Sorting may have put the point anywhere, so it is looked up by value; among equal points the
  // first is reported.
  for (short i = 0; i < mCounts[channel]; ++i)
    if (SamePoint(mPoints[channel][i], point)) {
      *index = i;
      return;
    }
}

void CCurveEditView::DeletePoint(short channel, short index) {
  if (!ValidChannel(channel) || index < 0 || index >= mCounts[channel]) return;
  std::memmove(&mPoints[channel][index], &mPoints[channel][index + 1],
               sizeof(Point) * size_t(mCounts[channel] - index - 1));
  --mCounts[channel];
}

// Does not sort again, so the index of a dragged point stays valid during the drag. EndTrack
// restores the order.
void CCurveEditView::ChangePoint(short channel, short index, const Point& point) {
  if (!ValidChannel(channel) || index < 0 || index >= mCounts[channel]) return;
  mPoints[channel][index] = point;
}

// Replaces the points only: the tables keep the old curve until GenerateCurve is called. A null
// array empties the channel, and points beyond kMaxPoints are dropped.
void CCurveEditView::SetPoints(short channel, const Point* points, short count) {
  if (!ValidChannel(channel)) return;
  mCounts[channel] = 0;
  for (short i = 0; points && i < count; ++i) AddPoint(channel, points[i]);
}

// Hands out the view's own array, not a copy, so its contents change with later edits.
short CCurveEditView::GetPoints(short channel, const Point** points) const {
  if (!ValidChannel(channel)) {
    if (points) *points = nullptr;
    return 0;
  }
  if (points) *points = mPoints[channel];
  return mCounts[channel];
}

// Computes the 8-bit and 16-bit tables from the same points, so the two stay in step.
void CCurveEditView::GenerateCurve(short channel, bool redraw) {
  if (!ValidChannel(channel)) return;
  mSpline.CalculateGraph(mTables[channel], mPoints[channel], mCounts[channel]);
  mSpline.CalculateGraph16(mTables16[channel], mPoints[channel], mCounts[channel]);
  if (redraw) DrawNow();
}

// Works on the caller's points and table with a spline of its own, leaving the view's channels
// untouched.
void CCurveEditView::GenerateCurve16(unsigned short* table, Point* points, long count) {
  CSpline spline;
  spline.CalculateGraph16(table, points, int(count));
}

void CCurveEditView::SetActiveChannel(short channel) {
  if (ValidChannel(channel)) mActiveChannel = channel;
}

unsigned char* CCurveEditView::GetGraphData(short channel) {
  return ValidChannel(channel) ? mTables[channel] : nullptr;
}

unsigned short* CCurveEditView::GetGraphData16(short channel) {
  return ValidChannel(channel) ? mTables16[channel] : nullptr;
}

void CCurveEditView::DeselectHandle() {
  if (mSelected == -1) return;
  mSelected = -1;
  DrawNow();
}

int CCurveEditView::ComparePoints(const void* a, const void* b) {
  return static_cast<const Point*>(a)->h - static_cast<const Point*>(b)->h;
}

// Relative to the frame's top left corner, with right and bottom exclusive: a frame of 260 x 260
// gives 2 to 258, so W = H = 256.
Rect CCurveEditView::LocalInterior() const {
  Rect f;
  CalcLocalFrameRect(f);
  return {2, 2, SInt16(f.bottom - f.top - 2), SInt16(f.right - f.left - 2)};
}

// The result counts from the interior's corner, so callers add 2 to get back to the frame. With W
// = H = 256, level (h 128, v 128) gives pixel (h 128, v 127), and a marked output of -100 gives v
// 355, far below the interior.
Point CCurveEditView::LPtoDP(const Point& level) const {
  const Rect in = LocalInterior();
  const int W = in.right - in.left, H = in.bottom - in.top;
  if (W <= 0 || H <= 0) return {0, 0};
  return {SInt16(H - level.v * H / 256 - 1), SInt16(W * level.h / 255)};
}

// Inverse of LPtoDP up to rounding. With W = H = 128, pixel (h 10, v 10) gives input 19 and output
// 234; going back, v is 10 again but h is 9.
Point CCurveEditView::DPtoLP(const Point& pixel) const {
  const Rect in = LocalInterior();
  const int W = in.right - in.left, H = in.bottom - in.top;
  // An interior without area would divide by zero below.
  if (W <= 0 || H <= 0) return {0, 0};
  return {SInt16(((H - pixel.v) * 256 - 256) / H), SInt16(pixel.h * 255 / W)};
}

// Takes the first point in range, not the closest: with handles at 10 and 12, a press at 12 yields
// the one at 10.
bool CCurveEditView::IsNearCurvePoint(const Point& pixel, short* index) const {
  *index = -1;
  for (short i = 0; i < mCounts[mActiveChannel]; ++i) {
    if (std::abs(LPtoDP(mPoints[mActiveChannel][i]).h - pixel.h) < kNear) {
      *index = i;
      return true;
    }
  }
  return false;
}

void CCurveEditView::AdjustMouseSelf(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) {
  Rect f;
  CalcLocalFrameRect(f);
  const Point p = {SInt16(portMouse.v - f.top - 2), SInt16(portMouse.h - f.left - 2)};
  const Rect in = LocalInterior();
  short index;
  if (PtInRect(p, &in) && IsNearCurvePoint(p, &index)) {
    if (CursHandle cursor = GetCursor(kPointCursor)) {
      SetCursor(*cursor);
      return;
    }
  }
  LView::AdjustMouseSelf(portMouse, event, mouseRgn);
}

void CCurveEditView::ClickSelf(const SMouseDownEvent& event) {
  Rect f;
  CalcLocalFrameRect(f);
  auto toLocal = [&](Point port) { return Point{SInt16(port.v - f.top), SInt16(port.h - f.left)}; };
  Point last = toLocal(event.whereLocal);
  const Rect in = LocalInterior();
  if (!PtInRect(last, &in)) return;
  if (ControlKeyDown()) {
    ControlClick(last);
    return;
  }
  StartTrack(last);
  while (StillDown()) {
    Point mouse;
    GetMouse(&mouse);
    GlobalToPortPoint(mouse);
    const Point now = toLocal(mouse);
    // Skips the spline and the redraw while the button is held without movement.
    if (SamePoint(now, last)) continue;
    ContinueTrack(now);
    last = now;
  }
  EndTrack();
}

void CCurveEditView::ControlClick(const Point& local) {
  short index;
  const Point p = {SInt16(local.v - 2), SInt16(local.h - 2)};
  // The first and last points cannot be deleted this way, so a curve keeps at least two.
  if (!IsNearCurvePoint(p, &index) || index == 0 || index == mCounts[mActiveChannel] - 1) return;
  DeletePoint(mActiveChannel, index);
  if (mSelected >= mCounts[mActiveChannel]) mSelected = -1;
  GenerateCurve(mActiveChannel, true);
  BroadcastMessage(msg_CurveChanging);
  DrawNow();
  BroadcastMessage(msg_CurveChanged, mTables[mActiveChannel]);
}

// A press near a point moves that point to the mouse at once, height included; elsewhere it adds a
// new one. In a full channel nothing is selected, and ContinueTrack then ignores the drag.
void CCurveEditView::StartTrack(const Point& local) {
  const Point p = {SInt16(local.v - 2), SInt16(local.h - 2)};
  short index;
  if (IsNearCurvePoint(p, &index)) {
    mSelected = index;
    ChangePoint(mActiveChannel, index, DPtoLP(p));
    GenerateCurve(mActiveChannel, true);
  } else {
    AddPoint(mActiveChannel, DPtoLP(p), &mSelected);
  }
  if (mSelected < 0) return;
  GenerateCurve(mActiveChannel, true);
  BroadcastMessage(msg_CurveChanging);
}

void CCurveEditView::ContinueTrack(const Point& local) {
  const short c = mActiveChannel;
  if (mSelected < 0 || mSelected >= mCounts[c]) return;
  const Rect in = LocalInterior();
  Point m = local;
  const bool inside = PtInRect(m, &in);
  if (!inside) {
    // Right and bottom are exclusive, hence the -1: the clamped point is the last pixel inside.
    m.h = SInt16(std::clamp<int>(m.h, in.left, in.right - 1));
    m.v = SInt16(std::clamp<int>(m.v, in.top, in.bottom - 1));
  }
  Point level = DPtoLP(Point{SInt16(m.v - 2), SInt16(m.h - 2)});
  const short count = mCounts[c];
  // With three or more points, leaving the interior or meeting another point's input level marks
  // the dragged one. The mark is not final: the next move to a free place inside gives it a normal
  // output again.
  if (count >= 3) {
    bool meets = !inside;
    for (short i = 0; i < count && !meets; ++i) meets = i != mSelected && mPoints[c][i].h == level.h;
    if (meets) level.v = kMarked;
  } else if (mSelected == 0) {
    // The only two points are never marked, just kept at least one input level apart: with the
    // other at 255, this one stops at 254.
    level.h = SInt16(std::min<int>(level.h, mPoints[c][count - 1].h - 1));
  } else {
    level.h = SInt16(std::max<int>(level.h, mPoints[c][0].h + 1));
  }
  ChangePoint(c, mSelected, level);
  GenerateCurve(c, true);
}

void CCurveEditView::EndTrack() {
  const short c = mActiveChannel;
  if (mSelected >= 0 && mSelected < mCounts[c] && mPoints[c][mSelected].v < 0) {
    DeletePoint(c, mSelected);
    mSelected = -1;
    // No redraw here, since DrawNow follows below.
    GenerateCurve(c, false);
  }
  // Sorting can change the selected point's index, so its value is kept to find it again.
  const Point kept = mSelected >= 0 ? mPoints[c][mSelected] : Point{0, 0};
  std::qsort(mPoints[c], size_t(mCounts[c]), sizeof(Point), ComparePoints);
  if (mSelected >= 0)
    for (short i = 0; i < mCounts[c]; ++i)
      if (SamePoint(mPoints[c][i], kept)) {
        mSelected = i;
        break;
      }
  DrawNow();
  BroadcastMessage(msg_CurveChanged, mTables[c]);
}

void CCurveEditView::DrawNow() {
  if (FocusDraw()) Draw(nullptr);
}

void CCurveEditView::ActivateSelf() {
  // The border looks active only when the view is both active and enabled, so a change of one
  // state needs a redraw only while the other holds. The next three methods follow the same rule.
  if (IsEnabled()) Refresh();
}

void CCurveEditView::DeactivateSelf() {
  if (IsEnabled()) Refresh();
}

void CCurveEditView::EnableSelf() {
  if (IsActive()) Refresh();
}

void CCurveEditView::DisableSelf() {
  if (IsActive()) Refresh();
}

void CCurveEditView::PaintCurve(short channel, const RGBColor& colour) {
  Rect f;
  CalcLocalFrameRect(f);
  const Rect in = LocalInterior();
  const int W = in.right - in.left, H = in.bottom - in.top;
  const UInt8* table = mTables[channel];
  Point points[256];
  // The mapping of LPtoDP, shifted by the frame's origin and the inset of 2, so that the curve
  // runs through its handles.
  for (int i = 0; i < 256; ++i)
    points[i] = {SInt16(f.top + 2 + H - table[i] * H / 256 - 1), SInt16(f.left + 2 + W * i / 255)};
  UCurvePlot::PlotCurve(points, W <= 255 && H <= 255, colour);
}

void CCurveEditView::DrawHandles(const Rect& f) {
  const Rect inner = {SInt16(f.top + 1), SInt16(f.left + 1), SInt16(f.bottom - 1), SInt16(f.right - 1)};
  const RGBColor black = UGAColorRamp::GetColor(13), white = UGAColorRamp::GetColor(0);
  const short c = mActiveChannel;
  for (short i = 0; i < mCounts[c]; ++i) {
    const Point px = LPtoDP(mPoints[c][i]);
    const Point centre = {SInt16(f.top + px.v + 2), SInt16(f.left + px.h + 2)};
    // Tested against the frame inset by 1, not 2, because input 255 lies one pixel right of the
    // interior and still needs its handle. Marked points fall outside and get none.
    if (!PtInRect(centre, &inner)) continue;
    Rect square = {SInt16(centre.v - 2), SInt16(centre.h - 2), SInt16(centre.v + 3), SInt16(centre.h + 3)};
    // Shifts a handle at the edge back inside whole: in a frame 260 wide at 0, input 255 has its
    // centre at 258 and its square at 256 to 261, which moves left by 2 to end at 259.
    const SInt16 dh = SInt16(square.left < inner.left ? inner.left - square.left
                             : square.right > inner.right ? inner.right - square.right : 0);
    const SInt16 dv = SInt16(square.top < inner.top ? inner.top - square.top
                             : square.bottom > inner.bottom ? inner.bottom - square.bottom : 0);
    OffsetRect(&square, dh, dv);
    ForeIn(black);
    if (i == mSelected) {
      PaintRect(&square);
      continue;
    }
    ForeIn(white);
    PaintRect(&square);
    ForeIn(black);
    FrameRect(&square);
    SetCPixel(SInt16(square.left + 2), SInt16(square.top + 2), &black);
  }
}

void CCurveEditView::DrawSelf() {
  Rect f;
  CalcLocalFrameRect(f);
  // The inset of 2 on each side would leave no interior to draw in.
  if (f.right - f.left <= 4 || f.bottom - f.top <= 4) return;
  StOffscreen offscreen(f, 0, nullptr, nullptr, nullptr, srcCopy);
  StColorPenState pen;
  StColorPenState::Normalize();

  UCurvePlot::DrawBorder(f, IsActive() && IsEnabled(), GetSuperView(), UGAColorRamp::GetColor(13),
                         UGAColorRamp::GetColor(10));
  Rect r = f;
  InsetRect(&r, 2, 2);
  ForeIn(UGAColorRamp::GetColor(0));
  PaintRect(&r);

  ForeIn(UGAColorRamp::GetColor(4));
  UCurvePlot::DrawGrid(r);

  if (mActiveChannel == 0) {
    PaintCurve(0, kCurveColours[0]);
  } else {
    // The active channel is painted after the other two so that its curve lies on top where they
    // cross.
    for (short c = 1; c <= 3; ++c)
      if (c != mActiveChannel) PaintCurve(c, kCurveColours[c]);
    PaintCurve(mActiveChannel, kCurveColours[mActiveChannel]);
  }
  DrawHandles(f);
}
