// One tab of the driver's tab control: value 1 when selected, its value message its pane id.
// It is hit only inside its shape (rounded ends), draws itself pushed while the mouse holds
// it, and turns its title a quarter turn when it stands right of the panel.
#pragma once
#include "LControl.h"
#include "LGAIconSuiteMixin.h"
#include "LGATitleMixin.h"

class LView;

class CLFTabsButton : public LControl, public LGATitleMixin, public LGAIconSuiteMixin {
 public:
  CLFTabsButton();
  CLFTabsButton(const CLFTabsButton& other);
  CLFTabsButton(const SPaneInfo& paneInfo, const SControlInfo& controlInfo, ConstStr255Param title, bool hiliteTitle,
                ResIDT textTraitsID, ResIDT iconSuiteID, bool wantsLargeTab, bool eastTab, UInt32 titleMargin);
  CLFTabsButton& operator=(const CLFTabsButton&) = delete;

  void SetValue(SInt32 value) override;
  StringPtr GetDescriptor(Str255 out) const override;
  void SetDescriptor(ConstStr255Param title) override;
  Boolean PointIsInFrame(SInt32 h, SInt32 v) const override;

  virtual void CalcTitleRect(Rect& outRect) const;
  virtual Boolean CalcLocalIconRect(Rect& outRect) const;
  // New regions, the caller's; small tabs are plain rectangles.
  virtual RgnHandle CalcTabButtonRegion() const;
  virtual RgnHandle CalcSmallTabButtonRegion() const;
  virtual RgnHandle CalcLargeTabButtonRegion() const;
  virtual void SetPushedState(bool pushed);
  virtual void DrawTabButtonTitle();
  virtual void DrawIconSuite();
  virtual void DrawTabButtonNormalColor() {}
  virtual void DrawTabButtonOnColor() {}
  virtual void DrawTabButtonDimmedColor() {}
  virtual void DrawTabButtonHilitedColor() {}
  virtual void DrawSmallTabLeftSlope() {}
  virtual void DrawSmallTabRightSlope() {}
  virtual void DrawLargeTabTLSlope(const RGBColor& colour, SInt16 mode);
  virtual void DrawLargeTabBRSlope(const RGBColor& colour, SInt16 mode);
  virtual void CalcIconLocation(Point& outWhere) const;
  virtual void CalcIconSuiteSize();

  bool IsSelected() const { return GetValue() > 0; }
  bool IsPushed() const { return mPushed; }
  bool WantsLargeTab() const { return mWantsLargeTab; }
  bool IsEastTab() const { return mEastTab; }
  bool HasIconSuite() const { return mIconSuiteH != nullptr; }
  void SetTabsColor(const RGBColor& selected, const RGBColor& unselected);
  void CalcTabButtonRect(Rect& outRect) const;
  void CalcLargeTabButtonRect(Rect& outRect) const;
  void CalcSmallTabButtonRect(Rect& outRect) const;
  // 0 disabled, 1 enabled inside a disabled view, 2 enabled.
  UInt8 GetEnabledState() const { return !mEnabled ? 0 : IsEnabled() ? 2 : 1; }
  LView* GetTabsPanelSuperView() const;
  // The colour the tab is filled with now: selected or not, pushed, dimmed.
  RGBColor CalcFillColor() const;

 protected:
  void ActivateSelf() override;
  void DeactivateSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;
  void HotSpotAction(SInt16 hotSpot, Boolean inside, Boolean wasInside) override;
  void DoneTracking(SInt16 hotSpot, Boolean inside) override;
  void DrawSelf() override;

  // A new icon transform, redrawn, when the condition holds.
  void Retransform(bool when, IconTransformType transform);

  RGBColor mSelectedColor = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBColor mUnselectedColor = {0xFFFF, 0xFFFF, 0xFFFF};
  bool mEastTab = false;
  UInt32 mTitleMargin = 0;
  bool mPushed = false;
  bool mWantsLargeTab = false;
};
