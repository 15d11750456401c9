// More of the class library's standard controls, drawn by the theme: radio buttons and the
// group that keeps one of them on, little arrows, a slider, and a view of panels that shows one
// at a time.
#pragma once
#include <vector>

#include "LControl.h"
#include "LListener.h"
#include "LRadioGroup.h"

// On when clicked (drawn as the theme's round radio button); its group turns the others off.
class LRadioButton : public LCheckBox {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("rdbt");
  // Layout data after the control's: pstr title.
  explicit LRadioButton(LStream* stream) : LCheckBox(stream) {}

 protected:
  void HotSpotResult(SInt16) override { SetValue(1); }
  ThemeButtonKind ButtonKind() const override { return kThemeRadioButton; }
};

// Keeps one of the radio buttons (or other controls) inside it on, as a radio group of them,
// and broadcasts the pane id of the one turned on.
class LRadioGroupView : public LView, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("rgpv");
  explicit LRadioGroupView(LStream* stream) : LView(stream) { mGroup.AddListener(this); }
  void ListenToMessage(MessageT message, void* ioParam) override;
  // Links the buttons inside (after the layout put them there).
  void AddRadiosOf(LView* view);
  PaneIDT GetCurrentRadioID() const { return mGroup.GetCurrentRadioID(); }
  void SetCurrentRadioID(PaneIDT id) { mGroup.SetCurrentRadioID(id); }

 private:
  LRadioGroup mGroup;
};

// Two hot spots: 1 the upper arrow adds one, 2 the lower takes one, within the limits, once
// when pressed and again on every poll the mouse stays inside. The half held down shows
// pressed.
class LLittleArrows : public LControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("larr");
  using LControl::LControl;
  explicit LLittleArrows(LStream* stream) : LControl(stream) {}
  // The half shown pressed: 1 the upper, 2 the lower, 0 none.
  SInt16 GetPressedHalf() const { return mPressedHalf; }

 protected:
  SInt16 FindHotSpot(Point where) const override;
  Boolean PointInHotSpot(Point where, SInt16 hotSpot) const override { return FindHotSpot(where) == hotSpot; }
  void HotSpotAction(SInt16 hotSpot, Boolean inside, Boolean wasInside) override;
  void DrawSelf() override;

 private:
  SInt16 mPressedHalf = 0;
};

// The theme's slider: the thumb's centre follows the mouse along the frame, from the minimum
// at the left to the maximum.
class LSlider : public LControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("slid");
  using LControl::LControl;
  explicit LSlider(LStream* stream) : LControl(stream) {}

 protected:
  Boolean PointInHotSpot(Point, SInt16) const override { return true; }
  Boolean TrackHotSpot(SInt16 hotSpot, Point where, SInt16 modifiers) override;
  void DrawSelf() override;

 private:
  void FollowMouse(Point where);
  ThemeTrackDrawInfo TrackInfo() const;
};

// Panels, each made from a layout the first time it is shown; one shows at a time. Listening
// to a control, it shows the panel of the control's value. A panel layout that holds a single
// view (a page of its own class) gives that view as the panel. The layout may name the control
// (a tab control) whose value switches the panels: the view listens to it once the window is
// built, before the window's own listeners hear it.
class LMultiPanelView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("mpvw");
  // Layout data after the view's: u16 panel count, i16 layout id of each, u16 first panel,
  // and optionally u32 the pane id of the control that switches the panels.
  explicit LMultiPanelView(LStream* stream);
  PaneIDT GetSwitcherID() const { return mSwitcher; }
  UInt16 GetPanelCount() const { return UInt16(mLayouts.size()); }
  UInt16 GetCurrentIndex() const { return mCurrent; }
  LView* GetPanel(UInt16 index) const { return index >= 1 && index <= mPanels.size() ? mPanels[index - 1] : nullptr; }
  // Shows panel index (from 1), making it when needed; false for an index out of range.
  bool SwitchToPanel(UInt16 index, Boolean refresh = true);
  // Shows the first panel, once the view is in its window.
  void CreateFirstPanel();
  // Puts a made view in as panel index (from 1; the last when beyond), hidden unless it is
  // the current panel's place.
  void AddPanel(LView* panel, UInt16 index);
  // Takes panel index out and hands it back, not deleted (null out of range); the current
  // panel becomes the first when it was the one taken out.
  LView* RemovePanel(UInt16 index);
  void ListenToMessage(MessageT message, void* ioParam) override;
  // Panels made after the window was built are finished when made.
  void FinishCreateSelf() override;

 private:
  std::vector<ResIDT> mLayouts;
  std::vector<LView*> mPanels;
  UInt16 mCurrent = 0;
  UInt16 mFirst = 1;
  bool mFinished = false;
  PaneIDT mSwitcher = 0;
};
