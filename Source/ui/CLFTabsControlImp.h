// The implementation of the driver's tab control: it builds the strip of tabs from the
// control's 'tab#' resource, keeps the selection, answers the class library's tab control
// interface (value, maximum, data tags 'tabi', 'enab' and 'rect') and draws the panel.
//   'tab#': i16 version, i16 count, then per tab i16 icon suite id, pstr title, 6 reserved bytes
// Tab pane ids are "tb" and the tab's number ('tb1 ' to 'tb99'); the tabs are renumbered
// before a number would pass 99, so the ids of up to 99 tabs stay apart.
#pragma once
#include <vector>

#include "LGAControlImp.h"
#include "LListener.h"

class CLFTabsButton;
class CLFTabsButtonView;
class LView;

class CLFTabsControlImp : public LGAControlImp, public LListener {
 public:
  static constexpr SInt16 kLargeTabKind = 128;
  static constexpr OSErr kNoSuchTabErr = -30588;
  static constexpr ResIDT kNoIconID = 32767;

  explicit CLFTabsControlImp(LControl* pane);
  static LControlImp* Create(LControl* pane, UInt32) { return new CLFTabsControlImp(pane); }

  void Init(LControl* pane, LStream* stream) override;
  void Init(LControl* pane, SInt16 kind, ConstStr255Param title, ResIDT traits, SInt32 refCon) override;
  void SetValue(SInt32 value) override;
  void PostSetValue() override;
  void SetMaxValue(SInt32 value) override;
  SInt16 FindHotSpot(Point) const override { return 0; }
  void DrawSelf() override;
  void SetDataTag(SInt16 part, FourCharCode tag, Size size, void* data) override;
  void GetDataTag(SInt16 part, FourCharCode tag, Size size, void* data, Size* outSize) const override;
  void SetTextTraitsID(ResIDT id) override { mTextTraitsID = id; }
  ResIDT GetTextTraitsID() const override { return mTextTraitsID; }
  Boolean ApplyForeAndBackColors() const override;
  void GetForeAndBackColors(RGBColor* outFore, RGBColor* outBack) const override;

  virtual const std::vector<LPane*>& GetTabButtons() const;
  virtual SInt32 GetNextIndex() { return ++mIndexCounter; }
  virtual SInt32 GetCurrentIndex() const { return mIndexCounter; }
  virtual SInt16 GetCurrentTabIndex() const;
  virtual SInt16 GetTabIndex(ConstStr255Param title) const;
  virtual CLFTabsButton* GetTabButtonByIndex(SInt16 index) const;
  virtual CLFTabsButton* GetSelectedTabButton() const { return mSelectedTabButton; }
  virtual SInt16 CalcTabButtonWidth(ConstStr255Param title, bool hasIcon) const;
  virtual void CalcLocalTabPanelRect(Rect& outRect) const;
  virtual void CalcTabButtonClipping(Rect& outRect) const;
  virtual CLFTabsButtonView* GetTabButtonView() const { return mTabButtonView; }
  virtual void SetSelectedTabButton(CLFTabsButton* button, bool toggle, bool silent);
  virtual void SetSelectedTabButtonByIndex(SInt16 index, bool silent);
  virtual void ToggleTabButtonState(CLFTabsButton* button, bool on, bool silent);
  virtual void ClearIndexCounter() { mIndexCounter = 0; }
  virtual void AddTabButton(ConstStr255Param title, ResIDT iconID, bool selected);
  virtual void InsertTabButtonAt(ConstStr255Param title, ResIDT iconID, SInt16 index);
  virtual void RemoveTabButtonAt(SInt16 index);
  virtual CLFTabsButton* CreateTabButton(ConstStr255Param title, ResIDT iconID, PaneIDT id, SDimension16 size,
                                         SPoint32 location, bool selected);
  virtual SInt16 GetTabButtonCount() const { return SInt16(GetTabButtons().size()); }
  virtual SInt32 GetLastTabButtonLocation() const;
  virtual void DeleteAllTabButtons();
  virtual void LoadTabTitlesFromTabList(SInt32 listID, SInt16 selectIndex);
  void ListenToMessage(MessageT message, void* ioParam) override;
  virtual void ReadDataFromStream(LStream* stream);
  virtual void InitializeTab(UInt32 flags, const RGBColor& selected, const RGBColor& unselected,
                             const RGBColor& panel, UInt32 margin);
  virtual void DrawColorTabPanel(const RGBColor& colour, SInt16 mode);
  virtual void DrawNorthTabPanel(const RGBColor& colour, SInt16 mode);
  virtual void DrawEastTabPanel(const RGBColor& colour, SInt16 mode);
  virtual void BuildTabButtonView();
  virtual CLFTabsButton* FindTabButtonByTitle(ConstStr255Param title) const;
  virtual bool FindTabTitleByIndex(Str255 outTitle, SInt16 index) const;
  virtual SInt32 GetTabButtonID(PaneIDT& outID);
  virtual void RebuildButtonIdentifiers();

  bool IsEastTabs() const { return mTabFlags & 1; }
  bool WantsLargeTab() const { return mWantsLargeTab; }
  SInt16 TabHeight() const { return mWantsLargeTab ? 20 : 19; }

 private:
  // The tab control view that holds the control subpane and the strip.
  LView* GetControlView() const;
  // Renumbers the tabs when the next number would pass 99.
  void KeepIdentifiersApart();
  // Moves the tabs from an index on along the strip.
  void MoveTabsFrom(SInt16 index, SInt32 by, bool refresh);

  bool mWantsLargeTab = false;
  CLFTabsButton* mSelectedTabButton = nullptr;
  ResIDT mTextTraitsID = 0;
  CLFTabsButtonView* mTabButtonView = nullptr;
  SInt32 mTabListID = 0;
  SInt32 mIndexCounter = 0;
  UInt32 mTabFlags = 0;
  RGBColor mSelectedColor = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBColor mUnselectedColor = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBColor mPanelColor = {0xFFFF, 0xFFFF, 0xFFFF};
  UInt32 mTitleMargin = 0;
};
