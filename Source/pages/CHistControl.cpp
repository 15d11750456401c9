// Markers travel between 7 pixels from either edge: level v sits at (W - 14) v / 256 + 7.
// A press takes the marker drawn on top (highlight, then midtone, then shadow) by its icon's
// shape; the drag keeps shadow <= highlight - 10 and the midtone 5 inside both.
#include "CHistControl.h"

#include "CIconDB.h"
#include "MacMemory.h"
#include "StOffscreen.h"
#include "UDrawingState.h"
#include "UException.h"

namespace {

// The least distance a drag leaves between the ends. It is twice kMidtoneGap, so the midtone still
// fits at the closest: shadow 100 and highlight 110 leave it exactly 105.
constexpr int kEndGap = 10;     // shadow to highlight
constexpr int kMidtoneGap = 5;  // midtone to either end
constexpr OSErr kOutOfMemory = -108;

}  // namespace

CHistControl::CHistControl(LStream* stream) : LView(stream) {}

void CHistControl::FinishCreateSelf() {
  // The order here fixes the index into mIcons, which StartTrack and DrawSelf rely on: 0 shadow, 1
  // midtone, 2 highlight.
  const long ids[3] = {kShadowIcon, kMidtoneIcon, kHighlightIcon};
  CIconDB* db = CIconDB::GetIconDB();
  for (int i = 0; i < 3; ++i) {
    mIcons[i] = db ? db->GetIcon(ids[i]) : nullptr;
    if (!mIcons[i]) {
      // An icon can be missing with no memory error set, and Throw_ given 0 would pass as success;
      // the fallback code makes sure creation stops.
      const OSErr err = MemError();
      Throw_(err ? err : kOutOfMemory);
    }
  }
}

short CHistControl::Width() const {
  Rect f;
  CalcLocalFrameRect(f);
  return short(f.right - f.left);
}

unsigned char CHistControl::DPtoLP(short x) const {
  const int span = Width() - 14;
  // A frame of 14 pixels or less has no travel, and the division below would be by zero or a
  // negative number.
  if (span <= 0) return 0;
  // With a width of 270 the span is 256, one level a pixel: x = 107 gives 100. At x = 263 the
  // result is 256, which the next line brings down to 255.
  const int level = (int(x) - 7) * 256 / span;
  return UInt8(level < 0 ? 0 : level > 255 ? 255 : level);
}

// The division truncates, so a narrow control does not give every level back: at width 142, level
// 101 sits at 57, and 57 reads as 100.
short CHistControl::DPtoLP(unsigned char level) const {
  return short((Width() - 14) * int(level) / 256 + 7);
}

void CHistControl::GetHandleRect(Rect& out, unsigned char level) const {
  Rect f;
  CalcLocalFrameRect(f);
  const short x = DPtoLP(level);
  out = {0, SInt16(x - 7), SInt16(f.bottom - f.top), SInt16(x + 8)};
}

// The 16-pixel square in port coordinates, used both for plotting and for hit testing, so a press
// matches what is seen. GetHandleRect leaves the frame's origin out instead.
Rect CHistControl::IconSquare(unsigned char level) const {
  Rect f;
  CalcLocalFrameRect(f);
  const short x = SInt16(f.left + DPtoLP(level));
  return {f.top, SInt16(x - 7), SInt16(f.top + 16), SInt16(x + 9)};
}

// The ratio is the whole span over the part below the midtone: shadow 0, midtone 100 and highlight
// 200 give 2. CarryMidtone divides by it later.
void CHistControl::SetMidtone(unsigned char level, unsigned char update) {
  mMidtone = level;
  // A midtone at or below the shadow has no place in the span, nor has any in a span of no
  // width (a tone file's black point on its white): the last ratio stays. A ratio of 0 would
  // carry the midtone to infinity once the ends part.
  if (update && mMidtone > mShadow && mHighlight != mShadow)
    mRatio = double(mHighlight - mShadow) / double(mMidtone - mShadow);
  Refresh();
}

// With update the midtone moves first, so its 'Mich' goes out before ContinueTrack sends 'Shch'.
void CHistControl::SetShadow(unsigned char level, unsigned char update) {
  mShadow = level;
  if (update) CarryMidtone();
  Refresh();
}

void CHistControl::SetHighlight(unsigned char level, unsigned char update) {
  mHighlight = level;
  if (update) CarryMidtone();
  Refresh();
}

// Puts the midtone back at its ratio and leaves mRatio alone, so repeated drag steps add no
// rounding drift. With ratio 2, shadow 50 and highlight 250 the midtone becomes 150.
void CHistControl::CarryMidtone() {
  int m = mShadow;
  if (mHighlight != mShadow) m = mShadow + int((mHighlight - mShadow) / mRatio + 0.5);
  m &= 0xFF;
  if (m < mShadow + kMidtoneGap)
    m = mShadow + kMidtoneGap;
  else if (m > mHighlight - kMidtoneGap)
    m = mHighlight - kMidtoneGap;
  mMidtone = UInt8(m);
  BroadcastMessage(msg_MidtoneChanged, &mMidtone);
}

void CHistControl::StartTrack(const Point& local) {
  mPress = local;
  mTracked = kNone;
  Rect f;
  CalcLocalFrameRect(f);
  const Point port = {SInt16(local.v + f.top), SInt16(local.h + f.left)};
  const struct {
    SInt32 marker;
    unsigned char level;
    IconRef icon;
  } order[3] = {{kHighlight, mHighlight, mIcons[2]}, {kMidtone, mMidtone, mIcons[1]}, {kShadow, mShadow, mIcons[0]}};
  // The reverse of the drawing order in DrawSelf; change the two together, or a press on
  // overlapping markers takes the hidden one.
  for (const auto& m : order) {
    const Rect square = IconSquare(m.level);
    if (m.icon && PtInIconRef(&port, &square, kAlignNone, kIconServicesNormalUsageFlag, m.icon)) {
      mTracked = m.marker;
      return;
    }
  }
}

void CHistControl::ContinueTrack(const Point& local) {
  const int v = DPtoLP(local.h);
  switch (mTracked) {
    case kMidtone: {
      int m = v;
      if (m < mShadow + kMidtoneGap)
        m = mShadow + kMidtoneGap;
      else if (m > mHighlight - kMidtoneGap)
        m = mHighlight - kMidtoneGap;
      SetMidtone(UInt8(m), true);
      BroadcastMessage(msg_MidtoneChanged, &mMidtone);
      break;
    }
    case kHighlight:
      // The end stops at the gap rather than pushing the shadow: with the shadow at 100, a mouse
      // at level 90 gives 110.
      SetHighlight(UInt8(mShadow + kEndGap > v ? mShadow + kEndGap : v), true);
      BroadcastMessage(msg_HighlightChanged, &mHighlight);
      break;
    case kShadow:
      SetShadow(UInt8(mHighlight - kEndGap < v ? mHighlight - kEndGap : v), true);
      BroadcastMessage(msg_ShadowChanged, &mShadow);
      break;
    default:
      return;
  }
  // Refresh only marks the area for a later update event, and none is handled while ClickSelf
  // loops, so the marker is drawn here at once.
  if (FocusDraw()) Draw(nullptr);
}

void CHistControl::EndTrack(const Point& local) {
  if (local.h != mPress.h) BroadcastMessage(msg_TrackEnded);
}

void CHistControl::ClickSelf(const SMouseDownEvent& event) {
  Rect f;
  CalcLocalFrameRect(f);
  auto toLocal = [&](Point port) { return Point{SInt16(port.v - f.top), SInt16(port.h - f.left)}; };
  Point last = toLocal(event.whereLocal);
  StartTrack(last);
  if (mTracked == kNone) return;
  while (StillDown()) {
    Point mouse;
    GetMouse(&mouse);
    GlobalToPortPoint(mouse);
    const Point now = toLocal(mouse);
    // A mouse held still causes no redraw and no broadcast.
    if (now.h == last.h && now.v == last.v) continue;
    ContinueTrack(now);
    last = now;
  }
  EndTrack(last);
  // Cleared only after EndTrack, so a listener to 'Hsch' can still ask GetTrackedMarker which
  // marker moved.
  mTracked = kNone;
}

void CHistControl::DrawSelf() {
  Rect f;
  CalcLocalFrameRect(f);
  if (f.right <= f.left || f.bottom <= f.top) return;
  StColorPenState pen;
  if (LView* super = GetSuperView()) super->ApplyForeAndBackColors();
  StOffscreen offscreen(f, 0, nullptr, nullptr, nullptr, srcCopy);  // erased in those colours
  const IconTransformType look = IsEnabled() && IsActive() ? kTransformNone : kTransformDisabled;
  const unsigned char levels[3] = {mShadow, mMidtone, mHighlight};
  for (int i = 0; i < 3; ++i) {
    if (!mIcons[i]) continue;
    const Rect square = IconSquare(levels[i]);
    PlotIconRef(&square, kAlignNone, look, kIconServicesNormalUsageFlag, mIcons[i]);
  }
}
