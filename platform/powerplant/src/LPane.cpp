/*
 * Provides the common behaviour of panes: frame, visibility, enabling, activity, text and drawing.
 * Questions that depend on the surroundings climb through mSuperView, so a pane counts as visible,
 * enabled or active only if its superviews agree. The frame is held in the superview's image
 * coordinates and converted to port coordinates for drawing and hit testing. Draw checks
 * visibility, DrawPane sets the clip and runs attachments, and DrawSelf paints. Changes of state
 * end in Refresh, which invalidates the revealed area.
 */
#include "LPane.h"

#include <algorithm>
#include <cstring>

#include "LStream.h"
#include "MacWindows.h"

namespace {

// Rectangles that do not meet give an empty result, not an inverted one: 0 to 10 and 20 to 30 give
// left 20 and right 10, so right is raised to 20.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r = {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

}  // namespace

LPane::LPane(PaneIDT id, const Rect& frame) : mPaneID(id), mFrame(frame) {}

LPane::LPane(const SPaneInfo& info)
    : mPaneID(info.paneID), mFrame(info.frame), mUserCon(info.userCon), mBindings(info.bindings),
      mVisible(info.visible), mEnabled(info.enabled) {}

LPane::LPane(LStream* stream) : mPaneID(0), mFrame() {
  UInt32 id = 0;
  UInt8 visible = 1, enabled = 1;
  *stream >> id >> mFrame >> visible >> enabled >> mBindings >> mUserCon;
  mPaneID = PaneIDT(id);
  mVisible = visible != 0;
  mEnabled = enabled != 0;
}

LPane::~LPane() {
  // The superview must not keep a pointer to a pane that is gone.
  if (mSuperView) mSuperView->RemoveSubPane(this);
}

void LPane::CalcPortFrameRect(Rect& out) const {
  out = mFrame;
  if (!mSuperView) return;
  Point origin;
  // Asks where the image's origin lies in the port: if that is h = -30, a frame left of 10 becomes
  // -20.
  mSuperView->ImageToPortPoint(0, 0, origin);
  out = {SInt16(mFrame.top + origin.v), SInt16(mFrame.left + origin.h), SInt16(mFrame.bottom + origin.v),
         SInt16(mFrame.right + origin.h)};
}

// Cuts the frame by each superview's revealed area up to the top, so a pane scrolled out of sight
// comes out empty.
void LPane::CalcRevealedRect(Rect& out) const {
  CalcPortFrameRect(out);
  if (!mSuperView) return;
  Rect outer;
  mSuperView->CalcRevealedRect(outer);
  out = Intersect(out, outer);
}

void LPane::ResizeFrameTo(SInt16 width, SInt16 height, Boolean refresh) {
  mFrame.right = SInt16(mFrame.left + width);
  mFrame.bottom = SInt16(mFrame.top + height);
  if (refresh) Refresh();
}

void LPane::MoveBy(SInt32 dh, SInt32 dv, Boolean refresh) {
  mFrame = {SInt16(mFrame.top + dv), SInt16(mFrame.left + dh), SInt16(mFrame.bottom + dv), SInt16(mFrame.right + dh)};
  if (refresh) Refresh();
}

Boolean LPane::PointIsInFrame(SInt32 h, SInt32 v) const {
  Rect f;
  CalcPortFrameRect(f);
  // The right and bottom edges are outside, so a point on the border of two adjoining panes
  // belongs to one of them.
  return h >= f.left && h < f.right && v >= f.top && v < f.bottom;
}

// Hands the request up through the superviews; a pane without one sets black on white.
void LPane::ApplyForeAndBackColors() const {
  if (mSuperView) {
    mSuperView->ApplyForeAndBackColors();
    return;
  }
  const RGBColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
}

void LPane::GlobalToPortPoint(Point& io) const {
  Rect content = {};
  // If the window's bounds cannot be had, the point stays as it was.
  if (GetWindowBounds(GetMacWindow(), kWindowContentRgn, &content) != noErr) return;
  io.h = SInt16(io.h - content.left);
  io.v = SInt16(io.v - content.top);
}

void LPane::PortToGlobalPoint(Point& io) const {
  Rect content = {};
  if (GetWindowBounds(GetMacWindow(), kWindowContentRgn, &content) != noErr) return;
  io.h = SInt16(io.h + content.left);
  io.v = SInt16(io.v + content.top);
}

void LPane::SetDescriptor(ConstStr255Param text) {
  mText[0] = 0;
  // One more byte than the length is copied, for the length byte itself. Null leaves the text
  // empty.
  if (text) std::memcpy(mText, text, size_t(text[0]) + 1);
  Refresh();
}

StringPtr LPane::GetDescriptor(Str255 out) const {
  std::memcpy(out, mText, size_t(mText[0]) + 1);
  return out;
}

void LPane::Show() {
  if (mVisible) return;
  mVisible = true;
  // ShowSelf waits for the superviews too: inside a hidden view the flag is set, but nothing has
  // appeared yet.
  if (IsVisible()) ShowSelf();
  Refresh();
}

void LPane::Hide() {
  if (!mVisible) return;
  const bool wasVisible = IsVisible();
  // Must come before the flag is cleared, because Refresh invalidates nothing for an invisible
  // pane and the old image would stay on screen.
  Refresh();
  mVisible = false;
  if (wasVisible) HideSelf();
}

bool LPane::IsVisible() const { return mVisible && (!mSuperView || mSuperView->SubPanesShow()); }

void LPane::Enable() {
  if (mEnabled) return;
  mEnabled = true;
  EnableSelf();
  Refresh();
}

void LPane::Disable() {
  if (!mEnabled) return;
  mEnabled = false;
  DisableSelf();
  Refresh();
}

bool LPane::IsEnabled() const { return mEnabled && (!mSuperView || mSuperView->IsEnabled()); }

void LPane::Activate() {
  mActive = true;
  ActivateSelf();
  Refresh();
}

void LPane::Deactivate() {
  mActive = false;
  DeactivateSelf();
  Refresh();
}

bool LPane::IsActive() const { return mActive && (!mSuperView || mSuperView->IsActive()); }

void LPane::Refresh() {
  // Counts requests, including those that invalidate nothing.
  ++mRefreshes;
  if (!mSuperView || !IsVisible()) return;
  Rect f;
  CalcRevealedRect(f);
  mSuperView->InvalPortRect(&f);
}

Boolean LPane::FocusDraw(LPane*) {
  if (mSuperView) return mSuperView->FocusDraw(this);
  // A pane without a superview ends the climb and clips drawing to its own revealed area.
  Rect revealed;
  CalcRevealedRect(revealed);
  ClipRect(&revealed);
  return true;
}

void LPane::Draw(RgnHandle) {
  if (IsVisible()) DrawPane();
}

void LPane::DrawPane() {
  Rect frame;
  CalcPortFrameRect(frame);
  if (frame.right <= frame.left || frame.bottom <= frame.top) return;
  Rect savedClip;
  // Focusing changes the port's clip, so the old one is saved here and put back for whatever is
  // drawn next.
  GetClipRect(&savedClip);
  FocusDraw();
  // An attachment can suppress DrawSelf by making this call return false.
  if (ExecuteAttachments(msg_DrawOrPrint, &frame)) DrawSelf();
  ClipRect(&savedClip);
}

void LPane::Click(SMouseDownEvent& event) {
  if (IsEnabled()) ClickSelf(event);
}

// Leaves the old superview before joining the new one, so the pane is not listed in both. Null
// just takes it out.
void LPane::PutInside(LView* view) {
  if (mSuperView) mSuperView->RemoveSubPane(this);
  if (view) view->AddSubPane(this);
}

OpaqueWindowPtr* LPane::GetMacWindow() const { return mSuperView ? mSuperView->GetMacWindow() : nullptr; }

SInt16 LPane::sClickCount = 1;

void LPane::ResizeFrameBy(SInt16 widthDelta, SInt16 heightDelta, Boolean refresh) {
  ResizeFrameTo(SInt16(mFrame.right - mFrame.left + widthDelta), SInt16(mFrame.bottom - mFrame.top + heightDelta),
                refresh);
}

// Exposed means visible and not wholly clipped away by superviews; windows lying on top are not
// considered. With alwaysFocus the port is focused even when the answer is false.
Boolean LPane::FocusExposed(Boolean alwaysFocus) {
  Rect revealed;
  CalcRevealedRect(revealed);
  const bool exposed = IsVisible() && revealed.right > revealed.left && revealed.bottom > revealed.top;
  if (exposed || alwaysFocus) FocusDraw();
  return exposed;
}

void LPane::AdjustMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) {
  AdjustMouseSelf(portMouse, event, mouseRgn);
}

// InitCursor brings back the arrow, so a cursor set by another pane does not linger over this one.
void LPane::AdjustMouseSelf(Point, const EventRecord&, RgnHandle) { InitCursor(); }
