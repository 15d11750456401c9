/*
 * Holds the radio group view, little arrows, slider and multi-panel view. The first passes its
 * controls to a group and repeats the group's message; the arrows and slider turn mouse positions
 * into SetValue calls. The panel view builds each panel from its layout when first shown, keeping
 * mPanels and mLayouts the same length, with panel numbers from 1 and a current panel of 0 meaning
 * none.
 */
#include "LStdControls.h"

#include "LStream.h"
#include "LWindow.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"

void LRadioGroupView::AddRadiosOf(LView* view) {
  for (LPane* p : view->GetSubPanes()) {
    // Controls are tested first, so a control that is also a view is added and not searched. Any
    // LControl counts, not just radio buttons.
    if (auto* radio = dynamic_cast<LControl*>(p)) {
      mGroup.AddRadio(this, radio);
    } else if (auto* sub = dynamic_cast<LView*>(p)) {
      AddRadiosOf(sub);
    }
  }
}

// The group tells the pane id of the button turned on.
void LRadioGroupView::ListenToMessage(MessageT message, void*) { BroadcastMessage(message, this); }

SInt16 LLittleArrows::FindHotSpot(Point where) const {
  if (!PointIsInFrame(where.h, where.v)) return 0;
  Rect f;
  CalcPortFrameRect(f);
  // In a frame from 10 to 30, v 19 gives the upper half, 1, and v 20 the lower, 2; 0 is a miss.
  return where.v < (f.top + f.bottom) / 2 ? 1 : 2;
}

void LLittleArrows::HotSpotAction(SInt16 hotSpot, Boolean inside, Boolean) {
  mPushed = inside;
  const SInt16 half = inside ? hotSpot : SInt16(0);
  // Redraws only when the pressed half changes, not on every call while the mouse is held.
  if (half != mPressedHalf) {
    mPressedHalf = half;
    Refresh();
  }
  if (!inside) return;
  const SInt32 next = mValue + (hotSpot == 1 ? 1 : -1);
  // A step past either limit is dropped, leaving the value as it is.
  if (next >= mMinValue && next <= mMaxValue) SetValue(next);
}

void LLittleArrows::DrawSelf() {
  StColorPenState pen;
  Rect f;
  CalcPortFrameRect(f);
  ThemeDrawState state = ThemeState(mPressedHalf != 0);
  if (state == kThemeStatePressed && mPressedHalf == 2) state = kThemeStatePressedDown;
  ThemeButtonDrawInfo info = {state, kThemeButtonOff, kThemeAdornmentNone};
  DrawThemeButton(&f, kThemeIncDecButton, &info, nullptr, nullptr, nullptr, 0);
}

Boolean LSlider::TrackHotSpot(SInt16, Point where, SInt16) {
  mPushed = true;
  FollowMouse(where);
  while (StillDown()) {
    Point mouse;
    GetMouse(&mouse);
    GlobalToPortPoint(mouse);
    FollowMouse(mouse);
  }
  Point up;
  GetMouse(&up);
  GlobalToPortPoint(up);
  // The mouse may have moved after the last pass of the loop, so the value is settled from the
  // position after release.
  FollowMouse(up);
  mPushed = false;
  Refresh();
  return false;  // the value told its listeners as it moved
}

void LSlider::FollowMouse(Point where) {
  // The thumb's centre goes where the mouse is.
  const ThemeTrackDrawInfo info = TrackInfo();
  SInt32 value = mValue;
  // The point is measured against the same track that DrawSelf draws; on an error the value stays
  // unchanged.
  if (KoraThemeSliderValueAt(&info, where, &value) == noErr) SetValue(value);
}

ThemeTrackDrawInfo LSlider::TrackInfo() const {
  ThemeTrackDrawInfo info = ThemeTrack(kThemeSlider);
  info.attributes |= kThemeTrackShowThumb;
  info.trackInfo.slider.pressState = mPushed ? kThemeThumbPressed : 0;
  return info;
}

void LSlider::DrawSelf() {
  const ThemeTrackDrawInfo info = TrackInfo();
  DrawThemeTrack(&info, nullptr, nullptr, 0);
}

LMultiPanelView::LMultiPanelView(LStream* stream) : LView(stream) {
  UInt16 count = 0;
  *stream >> count;
  for (UInt16 i = 0; i < count; ++i) {
    SInt16 id = 0;
    *stream >> id;
    mLayouts.push_back(id);
  }
  *stream >> mFirst;
  // The switcher's id is optional and comes last, so the stream's end decides whether it is read.
  if (!stream->AtEnd()) {
    UInt32 switcher = 0;
    *stream >> switcher;
    mSwitcher = PaneIDT(switcher);
  }
  mPanels.assign(mLayouts.size(), nullptr);
}

void LMultiPanelView::FinishCreateSelf() {
  mFinished = true;
  if (!mSwitcher) return;
  LView* top = this;
  while (top->GetSuperView()) top = top->GetSuperView();
  if (auto* switcher = dynamic_cast<LBroadcaster*>(top->FindPaneByID(mSwitcher))) switcher->AddListener(this);
}

bool LMultiPanelView::SwitchToPanel(UInt16 index, Boolean refresh) {
  if (index < 1 || index > mLayouts.size()) return false;
  if (index == mCurrent) return true;
  // A reference to the slot, so what is built below is stored in mPanels and reused at the next
  // switch.
  LView*& panel = mPanels[index - 1];
  if (!panel) {
    panel = new LView(PaneIDT(0), Rect{0, 0, SInt16(mFrame.bottom - mFrame.top), SInt16(mFrame.right - mFrame.left)});
    AddSubPane(panel);
    LWindow::AddLayoutObjects(mLayouts[index - 1], panel);
    const auto& made = panel->GetSubPanes();
    // A layout that made exactly one view needs no holder: that view is detached, the holder
    // deleted, and the view becomes the panel itself.
    if (auto* page = made.size() == 1 ? dynamic_cast<LView*>(made[0]) : nullptr) {
      panel->RemoveSubPane(page);
      delete panel;
      panel = page;
      AddSubPane(panel);
    }
    // Until FinishCreateSelf has run on this view, a new panel is not finished here.
    if (mFinished) panel->FinishCreate();
  }
  if (LView* shown = GetPanel(mCurrent)) shown->Hide();
  panel->Show();
  mCurrent = index;
  if (refresh) Refresh();
  return true;
}

void LMultiPanelView::CreateFirstPanel() {
  if (!mCurrent) SwitchToPanel(mFirst, false);
}

void LMultiPanelView::ListenToMessage(MessageT, void* ioParam) {
  if (auto* value = static_cast<SInt32*>(ioParam); value && *value > 0) SwitchToPanel(UInt16(*value));
}

void LMultiPanelView::AddPanel(LView* panel, UInt16 index) {
  if (!panel) return;
  if (index < 1 || index > mPanels.size() + 1) index = UInt16(mPanels.size() + 1);
  mPanels.insert(mPanels.begin() + (index - 1), panel);
  // The 0 only keeps the layouts in step with the panels; the slot already has its view.
  mLayouts.insert(mLayouts.begin() + (index - 1), 0);
  // With panel 2 showing, an insert at 1 makes it number 3, the same view still showing.
  if (mCurrent >= index) ++mCurrent;
  AddSubPane(panel);
  panel->Hide();
}

LView* LMultiPanelView::RemovePanel(UInt16 index) {
  if (index < 1 || index > mPanels.size()) return nullptr;
  LView* panel = mPanels[index - 1];
  mPanels.erase(mPanels.begin() + (index - 1));
  mLayouts.erase(mLayouts.begin() + (index - 1));
  if (panel) RemoveSubPane(panel);
  if (mCurrent == index) {
    // Cleared first, so that SwitchToPanel(1) doesn't take the removed panel's number for a panel
    // already showing.
    mCurrent = 0;
    if (!mPanels.empty()) SwitchToPanel(1, false);
  } else if (mCurrent > index) {
    --mCurrent;
  }
  // The view is handed back, not deleted; null can also mean the panel was never built.
  return panel;
}
