/*
 * Holds an ordered list of sub panes and passes drawing, clicks, mouse moves, activation and
 * resizing on to them. List order is also stacking order: drawing runs forward and hit testing
 * backward, so the last pane is in front. A scroll position links image coordinates to port
 * coordinates, and invalidation climbs through the superviews until a class overrides it.
 */
#include "LView.h"

#include <algorithm>

#include "LStream.h"

LView::LView(LStream* stream) : LPane(stream) {
  *stream >> mImageSize.width >> mImageSize.height >> mScrollUnit.h >> mScrollUnit.v;
}

LView::~LView() {
  // The list is emptied and each back pointer cleared before a pane is deleted, so its destructor
  // can't reach this dying view through mSuperView.
  std::vector<LPane*> subs;
  subs.swap(mSubPanes);
  for (LPane* p : subs) {
    p->mSuperView = nullptr;
    delete p;
  }
}

void LView::AddSubPane(LPane* pane) {
  if (!pane) return;
  // Leaving the old superview first keeps a pane in one list only; adding it again to the same
  // view moves it to the front.
  if (pane->mSuperView) pane->mSuperView->RemoveSubPane(pane);
  pane->mSuperView = this;
  mSubPanes.push_back(pane);
}

void LView::RemoveSubPane(LPane* pane) {
  mSubPanes.erase(std::remove(mSubPanes.begin(), mSubPanes.end(), pane), mSubPanes.end());
  if (pane && pane->mSuperView == this) pane->mSuperView = nullptr;
}

LPane* LView::FindPaneByID(PaneIDT id) {
  if (id == mPaneID) return this;
  for (LPane* p : mSubPanes)
    if (LPane* found = p->FindPaneByID(id)) return found;
  return nullptr;
}

void LView::MoveSubPaneTo(LPane* pane, size_t index) {
  auto it = std::find(mSubPanes.begin(), mSubPanes.end(), pane);
  if (it == mSubPanes.end()) return;
  mSubPanes.erase(it);
  // The index counts after the removal: moving A to 1 in A, B, C gives B, A, C. Too large an index
  // means the end.
  mSubPanes.insert(mSubPanes.begin() + long(std::min(index, mSubPanes.size())), pane);
}

LPane* LView::FindSubPaneHitBy(SInt32 h, SInt32 v) const {
  for (auto it = mSubPanes.rbegin(); it != mSubPanes.rend(); ++it)
    if ((*it)->IsVisible() && (*it)->PointIsInFrame(h, v)) return *it;
  return nullptr;
}

LPane* LView::FindDeepSubPaneContaining(SInt32 h, SInt32 v) {
  LPane* hit = FindSubPaneHitBy(h, v);
  if (!hit) return this;
  if (auto* view = dynamic_cast<LView*>(hit)) return view->FindDeepSubPaneContaining(h, v);
  return hit;
}

void LView::Draw(RgnHandle region) {
  if (!SubPanesShow()) return;
  DrawPane();
  // Walking a copy keeps the loop valid if a pane changes the list while drawing.
  std::vector<LPane*> subs = mSubPanes;
  for (LPane* p : subs) p->Draw(region);
}

void LView::Click(SMouseDownEvent& event) {
  LPane* hit = FindSubPaneHitBy(event.wherePort.h, event.wherePort.v);
  // A disabled pane still swallows the click; it does not fall through to this view.
  if (hit && hit->IsEnabled())
    hit->Click(event);
  else if (!hit)
    LPane::Click(event);
}

void LView::Show() {
  LPane::Show();
}

void LView::Hide() {
  LPane::Hide();
}

void LView::Activate() {
  LPane::Activate();
  std::vector<LPane*> subs = mSubPanes;
  for (LPane* p : subs) p->Activate();
}

void LView::Deactivate() {
  LPane::Deactivate();
  std::vector<LPane*> subs = mSubPanes;
  for (LPane* p : subs) p->Deactivate();
}

void LView::ResizeImageTo(SInt32 width, SInt32 height, Boolean refresh) {
  mImageSize = {width, height};
  if (mReconcileOverhang) ReconcileFrameAndImage(false);
  if (refresh) Refresh();
}

void LView::ScrollImageBy(SInt32 dh, SInt32 dv, Boolean refresh) {
  mScrollPos.h += dh;
  mScrollPos.v += dv;
  if (refresh && (dh || dv)) Refresh();
}

Boolean LView::ScrollPinnedImageBy(SInt32 dh, SInt32 dv, Boolean refresh) {
  const SInt32 width = mFrame.right - mFrame.left, height = mFrame.bottom - mFrame.top;
  // An image 500 wide in a frame of 200 scrolls from 0 to 300, so 250 plus 100 stops at 300. An
  // image smaller than its frame stays at 0.
  const SInt32 maxH = std::max<SInt32>(0, mImageSize.width - width), maxV = std::max<SInt32>(0, mImageSize.height - height);
  const SInt32 h = std::clamp<SInt32>(mScrollPos.h + dh, 0, maxH), v = std::clamp<SInt32>(mScrollPos.v + dv, 0, maxV);
  if (h == mScrollPos.h && v == mScrollPos.v) return false;
  ScrollImageBy(h - mScrollPos.h, v - mScrollPos.v, refresh);
  return true;
}

void LView::ImageToPortPoint(SInt32 h, SInt32 v, Point& out) const {
  Rect f;
  CalcPortFrameRect(f);
  out.h = SInt16(f.left + h - mScrollPos.h);
  out.v = SInt16(f.top + v - mScrollPos.v);
}

void LView::PortToImagePoint(Point port, SPoint32& out) const {
  Point origin;
  // Taking the port position of image point 0,0 makes this the exact inverse of ImageToPortPoint.
  ImageToPortPoint(0, 0, origin);
  out = {port.h - origin.h, port.v - origin.v};
}

Boolean LView::FocusDraw(LPane*) {
  Rect revealed;
  CalcRevealedRect(revealed);
  ClipRect(&revealed);
  return true;
}

void LView::InvalPortRect(const Rect* rect) {
  if (mSuperView) mSuperView->InvalPortRect(rect);
}

LView::LView(const SPaneInfo& pane, const SViewInfo& view)
    : LPane(pane), mImageSize(view.imageSize), mScrollPos(view.scrollPos), mScrollUnit(view.scrollUnit),
      mReconcileOverhang(view.reconcileOverhang != 0) {}

void LView::ReconcileFrameAndImage(Boolean refresh) {
  const SInt32 width = mFrame.right - mFrame.left, height = mFrame.bottom - mFrame.top;
  SInt32 h = mScrollPos.h, v = mScrollPos.v;
  // With an image of 500 and a frame of 200, position 350 would show 50 empty pixels, so it goes
  // back to 300.
  if (h + width > mImageSize.width) h = std::max<SInt32>(0, mImageSize.width - width);
  if (v + height > mImageSize.height) v = std::max<SInt32>(0, mImageSize.height - height);
  if (h != mScrollPos.h || v != mScrollPos.v) ScrollImageBy(h - mScrollPos.h, v - mScrollPos.v, refresh);
}

void LView::ResizeFrameBy(SInt16 widthDelta, SInt16 heightDelta, Boolean refresh) {
  LPane::ResizeFrameBy(widthDelta, heightDelta, refresh);
  if (mReconcileOverhang) ReconcileFrameAndImage(refresh);
}

void LView::AdjustMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) {
  LPane* hit = FindSubPaneHitBy(portMouse.h, portMouse.v);
  if (hit)
    hit->AdjustMouse(portMouse, event, mouseRgn);
  else
    AdjustMouseSelf(portMouse, event, mouseRgn);
}

void LView::FinishCreate() {
  std::vector<LPane*> subs = mSubPanes;
  for (LPane* p : subs) p->FinishCreate();
  LPane::FinishCreate();
}

void LView::ResizeFrameTo(SInt16 width, SInt16 height, Boolean refresh) {
  // The deltas must be taken before the base class changes the frame.
  const SInt16 dw = SInt16(width - (mFrame.right - mFrame.left)), dh = SInt16(height - (mFrame.bottom - mFrame.top));
  LPane::ResizeFrameTo(width, height, refresh);
  if (!dw && !dh) return;
  constexpr UInt8 kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;
  for (LPane* sub : mSubPanes) {
    const UInt8 b = sub->GetFrameBinding();
    // Bound on both sides, a pane grows; bound only right or bottom, it moves; otherwise it stays.
    // Widening from 200 to 260 adds 60 to the width or to the position, never both.
    const SInt16 growW = (b & kLeft) && (b & kRight) ? dw : 0, growH = (b & kTop) && (b & kBottom) ? dh : 0;
    const SInt32 moveH = !(b & kLeft) && (b & kRight) ? dw : 0, moveV = !(b & kTop) && (b & kBottom) ? dh : 0;
    // Through the delta, as a bound pane adapts, so a pane that lays out its image on a resize
    // sees it.
    if (growW || growH) sub->ResizeFrameBy(growW, growH, refresh);
    if (moveH || moveV) sub->MoveBy(moveH, moveV, refresh);
  }
}
