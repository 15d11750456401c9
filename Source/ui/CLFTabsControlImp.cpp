/*
 * Keeps the tabs of a tab control as buttons in a strip, follows which one is selected, and paints
 * the panel behind them. Init builds the strip; InitializeTab then stores flags, colours and
 * margin and loads the tabs, in that order because each tab takes these values when it is made. A
 * picked tab reports to ListenToMessage, which switches the old one off and gives the control the
 * new index. Indexes count from 1 in strip order, with 0 for no tab. Sizes and places are worked
 * out along the strip first and turned for east tabs when a button is created.
 */
#include "CLFTabsControlImp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Appearance.h"
#include "CLFTabsButton.h"
#include "CLFTabsButtonView.h"
#include "CoreFoundation/CFString.h"
#include "LDataStream.h"
#include "LTabsControl.h"
#include "MacMemory.h"
#include "Resources.h"
#include "UDrawingState.h"
#include "UException.h"
#include "UGAColorRamp.h"
#include "UGraphicUtils.h"
#include "ULFDrawingUtils.h"
#include "UTextTraits.h"

namespace {

// The length byte is compared as well, so titles of different length differ at the first byte and
// equal lengths are compared in full.
bool SameTitle(ConstStr255Param a, ConstStr255Param b) { return std::memcmp(a, b, size_t(a[0]) + 1) == 0; }

// A tab's margins, its ends and its icon fit a 16-bit width; a layout's larger margin is
// held to that.
constexpr UInt32 kMostTitleMargin = (0x7FFF - 24 - 20) / 2;

bool HasIcon(ResIDT iconID) { return iconID != 0 && iconID != CLFTabsControlImp::kNoIconID; }

SInt16 PartHeight(ETabsParts part) { return ULFDrawingUtils::sPartsPlace[part].height; }
SInt16 PartWidth(ETabsParts part) { return ULFDrawingUtils::sPartsPlace[part].width; }

}  // namespace

CLFTabsControlImp::CLFTabsControlImp(LControl* pane) : LGAControlImp(pane) {}

void CLFTabsControlImp::Init(LControl* pane, LStream* stream) { LGAControlImp::Init(pane, stream); }

void CLFTabsControlImp::Init(LControl* pane, SInt16 kind, ConstStr255Param title, ResIDT traits, SInt32 refCon) {
  ULFDrawingUtils::Initialize();
  LGAControlImp::Init(pane, kind, title, traits, refCon);
  mTextTraitsID = traits;
  mWantsLargeTab = kind == kLargeTabKind;
  // The value still is the tab list's resource ID here. PostSetValue later replaces it with the
  // tab index, so it must be kept now.
  mTabListID = pane->GetValue();
  BuildTabButtonView();
}

LView* CLFTabsControlImp::GetControlView() const { return mControlPane ? mControlPane->GetSuperView() : nullptr; }

// Lays the strip across the top at the control's full width, since the flags are not known yet;
// InitializeTab moves it for east tabs. Without a view around the control there is no strip, and
// the other methods must cope with that.
void CLFTabsControlImp::BuildTabButtonView() {
  LView* control = GetControlView();
  if (!control) return;
  const Rect& f = control->GetFrame();
  SPaneInfo info;
  info.paneID = CLFTabsButtonView::kPaneID;
  info.frame = {0, 0, TabHeight(), SInt16(f.right - f.left)};
  info.bindings = 1 | 4;
  mTabButtonView = new CLFTabsButtonView(info);
  mTabButtonView->PutInside(control);
}

// Reads on from where the base class stopped in the stream, so it must run after the base
// constructor and take the fields in this order.
void CLFTabsControlImp::ReadDataFromStream(LStream* stream) {
  UInt32 flags = 0, margin = 0;
  RGBColor selected, unselected, panel;
  *stream >> flags >> selected.red >> selected.green >> selected.blue >> unselected.red >> unselected.green >>
      unselected.blue >> panel.red >> panel.green >> panel.blue >> margin;
  InitializeTab(flags, selected, unselected, panel, margin);
}

void CLFTabsControlImp::InitializeTab(UInt32 flags, const RGBColor& selected, const RGBColor& unselected,
                                      const RGBColor& panel, UInt32 margin) {
  mTabFlags = flags;
  mSelectedColor = selected;
  mUnselectedColor = unselected;
  mPanelColor = panel;
  // The limit is (32767 - 44) / 2 = 16361. Two such margins with 24 for the ends and 20 for the
  // icon make 32766, which leaves the sum within 16 bits before the text is added.
  mTitleMargin = std::min(margin, kMostTitleMargin);
  if (IsEastTabs() && mTabButtonView && GetControlView()) {
    const Rect& f = GetControlView()->GetFrame();
    const Rect& v = mTabButtonView->GetFrame();
    // Copied before the resize, because v refers to the frame that is about to change. In a
    // control 300 wide and 200 high, a strip 22 high becomes 24 wide and 180 high and moves 276 to
    // the right, so that it ends at 300. The 2 extra pixels give the shadows room.
    const SInt16 h = SInt16(v.bottom - v.top);
    mTabButtonView->ResizeFrameTo(SInt16(h + 2), SInt16(f.bottom - f.top - 20), false);
    mTabButtonView->MoveBy(f.right - f.left - h - 2, 0, false);
    mTabButtonView->SetFrameBinding(2 | 4 | 8);
  }
  // Comes last, because the tabs take over the colours and margin set above and are placed in the
  // strip's final direction.
  LoadTabTitlesFromTabList(mTabListID, 1);
}

void CLFTabsControlImp::LoadTabTitlesFromTabList(SInt32 listID, SInt16 selectIndex) {
  Handle list = GetResource(FOUR_CHAR("tab#"), ResID(listID));
  if (!list) return;  // a control without tabs: the window adds them
  const SInt32 size = SInt32(GetHandleSize(list));
  // Version and count take 4 bytes, so anything shorter holds no list.
  if (size <= 3) {
    ReleaseResource(list);
    return;
  }
  LDataStream in(*list, size);
  ReleaseResource(list);
  SInt16 version = 0, count = 0;
  in >> version >> count;
  for (SInt16 i = 0; i < count; ++i) {
    SInt16 iconID = 0;
    Str255 title;
    in >> iconID;
    in.ReadPString(title);
    // Passes over the 6 bytes that follow each title, to stand at the next entry's icon ID.
    in.SetMarker(6, streamFrom_Marker);
    AddTabButton(title, iconID, false);
  }
  // The range is set after the tabs are made. Should the new maximum come back to SetMaxValue
  // here, it finds that many tabs already and adds none.
  if (count > 0) {
    mControlPane->SetMinValue(1);
    mControlPane->SetMaxValue(count);
  }
  if (selectIndex > 0) SetSelectedTabButtonByIndex(selectIndex, true);
}

// The static empty list gives the returned reference something lasting to refer to when there is
// no strip.
const std::vector<LPane*>& CLFTabsControlImp::GetTabButtons() const {
  static const std::vector<LPane*> kNone;
  return mTabButtonView ? mTabButtonView->GetSubPanes() : kNone;
}

// With nothing selected the search looks for null, finds no such pane and gives 0.
SInt16 CLFTabsControlImp::GetCurrentTabIndex() const {
  const auto& tabs = GetTabButtons();
  auto it = std::find(tabs.begin(), tabs.end(), static_cast<LPane*>(mSelectedTabButton));
  return it == tabs.end() ? 0 : SInt16(it - tabs.begin() + 1);
}

CLFTabsButton* CLFTabsControlImp::GetTabButtonByIndex(SInt16 index) const {
  const auto& tabs = GetTabButtons();
  if (index < 1 || size_t(index) > tabs.size()) return nullptr;
  return dynamic_cast<CLFTabsButton*>(tabs[size_t(index - 1)]);
}

// The first match wins when titles repeat. The 0 for no match becomes null in
// FindTabButtonByTitle, as index 0 names no tab.
SInt16 CLFTabsControlImp::GetTabIndex(ConstStr255Param title) const {
  const auto& tabs = GetTabButtons();
  for (size_t i = 0; i < tabs.size(); ++i) {
    Str255 t;
    tabs[i]->GetDescriptor(t);
    if (SameTitle(t, title)) return SInt16(i + 1);
  }
  return 0;
}

CLFTabsButton* CLFTabsControlImp::FindTabButtonByTitle(ConstStr255Param title) const {
  return GetTabButtonByIndex(GetTabIndex(title));
}

bool CLFTabsControlImp::FindTabTitleByIndex(Str255 outTitle, SInt16 index) const {
  CLFTabsButton* tab = GetTabButtonByIndex(index);
  if (!tab) return false;
  tab->GetDescriptor(outTitle);
  return true;
}

// Gives the tab's length along the strip, which is its height when the tabs stand east. Text 50
// wide with a margin of 4 and an icon needs 50 + 8 + 24 + 20 = 102. The port's text width stands
// in when the theme cannot measure the text; the sum is made in 32 bits and held to 32767.
SInt16 CLFTabsControlImp::CalcTabButtonWidth(ConstStr255Param title, bool hasIcon) const {
  SInt16 width = 0;
  CFStringRef text = CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman);
  Point bounds = {0, 0};
  SInt16 baseline = 0;
  if (text && GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, false, &bounds, &baseline) == noErr) {
    width = bounds.h;
  } else {
    StTextState saved;
    UTextTraits::SetPortTextTraits(mTextTraitsID);
    width = StringWidth(title);
  }
  if (text) CFRelease(text);
  const SInt32 wide = SInt32(width) + 2 * SInt32(mTitleMargin) + 24 + (hasIcon ? 20 : 0);
  return SInt16(std::min<SInt32>(wide, 0x7FFF));
}

// Takes the strip off one side and leaves 2 pixels right and below for the shadow lines. A frame
// of 300 by 200 with tabs 22 high gives a panel from 22 to 198 down and 0 to 298 across; with east
// tabs it is 0 to 198 down and 0 to 276 across.
void CLFTabsControlImp::CalcLocalTabPanelRect(Rect& outRect) const {
  mControlPane->CalcLocalFrameRect(outRect);
  if (IsEastTabs())
    outRect.right = SInt16(outRect.right - TabHeight());
  else
    outRect.top = SInt16(outRect.top + TabHeight());
  outRect.right = SInt16(outRect.right - 2);
  outRect.bottom = SInt16(outRect.bottom - 2);
}

void CLFTabsControlImp::CalcTabButtonClipping(Rect& outRect) const {
  CalcLocalTabPanelRect(outRect);
  outRect.bottom = SInt16(outRect.top + 3);
  outRect.right = SInt16(outRect.left + GetLastTabButtonLocation() - 6);
}

// Gives the far end of the last tab, which is where the next one starts; 0 for an empty strip puts
// the first tab at its beginning.
SInt32 CLFTabsControlImp::GetLastTabButtonLocation() const {
  const auto& tabs = GetTabButtons();
  if (tabs.empty()) return 0;
  const Rect& f = tabs.back()->GetFrame();
  return IsEastTabs() ? f.bottom : f.right;
}

// Toggle is false when the button has already changed its own value, as after a click. The pointer
// is set before the new button is switched on, so a broadcast from that button finds the selection
// up to date. Choosing the selected tab again does nothing.
void CLFTabsControlImp::SetSelectedTabButton(CLFTabsButton* button, bool toggle, bool silent) {
  if (button == mSelectedTabButton) return;
  if (mSelectedTabButton && toggle) ToggleTabButtonState(mSelectedTabButton, false, silent);
  mSelectedTabButton = button;
  if (toggle && button) ToggleTabButtonState(button, true, silent);
}

void CLFTabsControlImp::SetSelectedTabButtonByIndex(SInt16 index, bool silent) {
  if (GetTabButtonCount() == 0 || index > GetTabButtonCount()) return;
  if (CLFTabsButton* tab = GetTabButtonByIndex(index)) SetSelectedTabButton(tab, true, silent);
}

void CLFTabsControlImp::ToggleTabButtonState(CLFTabsButton* button, bool on, bool silent) {
  if (!button || button->IsSelected() == on) return;
  // Silence is got by taking the value message away for the time of the change. It must be put
  // back at once, because the message also identifies the tab to ListenToMessage.
  const MessageT message = button->GetValueMessage();
  if (silent) button->SetValueMessage(msg_Nothing);
  button->SetValue(on ? 1 : 0);
  if (silent) button->SetValueMessage(message);
  button->Refresh();
}

// The first test ends the circle that starts in ListenToMessage: the selection is already changed
// there before the control's value is set. A change made from here is silent, so the buttons do
// not report it as a pick.
void CLFTabsControlImp::SetValue(SInt32 value) {
  if (GetCurrentTabIndex() == value) return;
  SetSelectedTabButtonByIndex(SInt16(value), true);
}

// The qualified call goes past the control's own SetValue, so noting the index does not start
// another selection.
void CLFTabsControlImp::PostSetValue() { mControlPane->LPane::SetValue(GetCurrentTabIndex()); }

// The maximum is the number of tabs. Going from 3 to 5 adds two untitled tabs without icons; going
// from 3 to 1 removes the third and then the second. The local count ends both loops even if no
// tab could be made.
void CLFTabsControlImp::SetMaxValue(SInt32 value) {
  SInt32 n = GetTabButtonCount();
  const Str255 empty = {0};
  for (; n < value; ++n) AddTabButton(empty, kNoIconID, false);
  for (; n > value && n > 0; --n) RemoveTabButtonAt(SInt16(n));
}

// Builds the ID from 't', 'b' and the first two digits of the next number: 7 gives 'tb7 ' and 12
// gives 'tb12'. A third digit would be lost, so 100 would get the same ID as 10. Each call uses up
// a number.
SInt32 CLFTabsControlImp::GetTabButtonID(PaneIDT& outID) {
  const SInt32 n = GetNextIndex();
  char digits[12];
  std::snprintf(digits, sizeof digits, "%ld", long(n));
  const char c3 = digits[1] ? digits[1] : ' ';
  outID = PaneIDT(UInt32(UInt8('t')) << 24 | UInt32(UInt8('b')) << 16 | UInt32(UInt8(digits[0])) << 8 | UInt8(c3));
  return n;
}

// Numbers the tabs afresh in strip order. A tab may get another ID than it had, so an ID must not
// be kept across the adding of tabs.
void CLFTabsControlImp::RebuildButtonIdentifiers() {
  ClearIndexCounter();
  for (LPane* pane : GetTabButtons()) {
    PaneIDT id = 0;
    GetTabButtonID(id);
    pane->SetPaneID(id);
    // The listener finds a picked tab by its value message: both change together.
    if (auto* tab = dynamic_cast<CLFTabsButton*>(pane)) tab->SetValueMessage(id);
  }
}

void CLFTabsControlImp::KeepIdentifiersApart() {
  // Numbers of removed tabs are not used again, so the counter can reach 99 with few tabs left.
  // Renumbering closes the gaps before a three-digit number is handed out.
  if (GetCurrentIndex() >= 99) RebuildButtonIdentifiers();
}

void CLFTabsControlImp::AddTabButton(ConstStr255Param title, ResIDT iconID, bool selected) {
  // Must come before the new ID is taken, since renumbering changes the counter.
  KeepIdentifiersApart();
  PaneIDT id = 0;
  GetTabButtonID(id);
  const SInt32 position = GetLastTabButtonLocation();
  const SDimension16 size = {CalcTabButtonWidth(title, HasIcon(iconID)), TabHeight()};
  CreateTabButton(title, iconID, id, size, {position, 0}, selected);
}

// Takes size and location as for a strip lying flat. Returns null without a strip; otherwise the
// tab is placed in the strip and reports to this object.
CLFTabsButton* CLFTabsControlImp::CreateTabButton(ConstStr255Param title, ResIDT iconID, PaneIDT id,
                                                  SDimension16 size, SPoint32 location, bool selected) {
  if (!mTabButtonView) return nullptr;
  if (IsEastTabs()) {
    // A tab 80 long and 22 high at 120 along the strip becomes 22 wide and 80 high, 120 down. Both
    // are copies, so the caller's values stay unturned.
    std::swap(size.width, size.height);
    std::swap(location.h, location.v);
  }
  SPaneInfo pane;
  pane.paneID = id;
  pane.frame = {SInt16(location.v), SInt16(location.h), SInt16(location.v + size.height),
                SInt16(location.h + size.width)};
  SControlInfo control;
  // The same ID serves as value message, because ListenToMessage looks the tab up by the message
  // it receives.
  control.valueMessage = id;
  control.value = selected ? 1 : 0;
  control.maxValue = 1;
  auto* tab = new CLFTabsButton(pane, control, title, true, mTextTraitsID, HasIcon(iconID) ? iconID : 0,
                                mWantsLargeTab, IsEastTabs(), mTitleMargin);
  tab->SetTabsColor(mSelectedColor, mUnselectedColor);
  tab->PutInside(mTabButtonView);
  tab->AddListener(this);
  // The new button already has value 1, so this just switches the former tab off and moves the
  // pointer.
  if (selected) SetSelectedTabButton(tab, true, true);
  return tab;
}

// Moves the tabs from this index to the end along the strip; a negative distance closes a gap. An
// index one past the last tab moves nothing, which lets callers pass the follower of the last tab.
void CLFTabsControlImp::MoveTabsFrom(SInt16 index, SInt32 by, bool refresh) {
  const auto tabs = GetTabButtons();
  for (size_t i = size_t(index - 1); i < tabs.size(); ++i)
    tabs[i]->MoveBy(IsEastTabs() ? 0 : by, IsEastTabs() ? by : 0, refresh);
}

// Puts a tab before the one now at the index, or at the end when the index is past the last tab.
// An index below 1 is ignored.
void CLFTabsControlImp::InsertTabButtonAt(ConstStr255Param title, ResIDT iconID, SInt16 index) {
  const SInt16 n = GetTabButtonCount();
  const SInt32 k = GetCurrentIndex() + 1;
  if (index < 1) return;
  if (index <= n) {
    CLFTabsButton* displaced = GetTabButtonByIndex(index);
    const bool wasSelected = displaced == mSelectedTabButton;
    // A copy, as the displaced tab moves away later while its old place is still needed for the
    // new one.
    const Rect at = displaced->GetFrame();
    KeepIdentifiersApart();
    PaneIDT id = 0;
    GetTabButtonID(id);
    const SDimension16 size = {CalcTabButtonWidth(title, HasIcon(iconID)), TabHeight()};
    CLFTabsButton* tab = CreateTabButton(title, iconID, id, size, {IsEastTabs() ? at.top : at.left, 0}, false);
    // The new tab joined at the end of the list, so it is moved to its place before the tabs
    // behind it are shifted. The width is still the unturned one and so is the length along the
    // strip in both directions.
    mTabButtonView->MoveSubPaneTo(tab, size_t(index - 1));
    MoveTabsFrom(SInt16(index + 1), size.width, true);
    // The selection stays with the place, not with the tab: inserting at 2 while tab 2 is selected
    // selects the new tab and switches off the old one, now third.
    if (wasSelected) SetSelectedTabButtonByIndex(index, true);
  } else {
    AddTabButton(title, iconID, false);
  }
  if (k > 99) RebuildButtonIdentifiers();
  mTabButtonView->Refresh();
}

void CLFTabsControlImp::RemoveTabButtonAt(SInt16 index) {
  CLFTabsButton* tab = GetTabButtonByIndex(index);
  if (!tab) return;
  const bool wasSelected = tab == mSelectedTabButton;
  const Rect& f = tab->GetFrame();
  // Must be worked out before the delete, since f refers to the tab's own frame.
  const SInt32 width = IsEastTabs() ? f.bottom - f.top : f.right - f.left;
  tab->Refresh();
  tab->Hide();
  mTabButtonView->RemoveSubPane(tab);
  delete tab;
  // The followers have moved up by one in the list, so the first to shift now has the removed
  // tab's index.
  MoveTabsFrom(index, -width, true);
  if (wasSelected) {
    // Cleared first, or the selection below would switch off a deleted button. Removing the last
    // of three selects the second; removing the second selects the former third. This selection is
    // not silent, so it comes back through ListenToMessage and updates the control's value. With
    // no tab left nothing is selected.
    mSelectedTabButton = nullptr;
    SetSelectedTabButtonByIndex(std::min(index, GetTabButtonCount()), false);
  }
  mTabButtonView->Refresh();
}

void CLFTabsControlImp::DeleteAllTabButtons() {
  if (mTabButtonView) {
    // A copy of the list, because a deleted pane leaves its superview and would change the list
    // during the loop.
    const auto tabs = GetTabButtons();
    for (LPane* tab : tabs) delete tab;
    mSelectedTabButton = nullptr;  // it went with the others
    if (LView* control = GetControlView()) control->Refresh();
  }
  ClearIndexCounter();
}

// Handles a button's report that its value has become 1; the 0 of a button switched off is
// ignored. The former tab is switched off silently, the picked one is noted without a toggle as it
// is already on, and then the control's value is set, so whoever hears of that change sees the new
// selection.
void CLFTabsControlImp::ListenToMessage(MessageT message, void* ioParam) {
  if (!ioParam || *static_cast<SInt32*>(ioParam) != 1) return;
  LView* control = GetControlView();
  if (!control) return;
  auto* tab = dynamic_cast<CLFTabsButton*>(control->FindPaneByID(PaneIDT(message)));
  if (!tab) return;
  if (mSelectedTabButton && mSelectedTabButton != tab) ToggleTabButtonState(mSelectedTabButton, false, true);
  SetSelectedTabButton(tab, false, true);
  control->SetValue(GetCurrentTabIndex());
}

// The part is the tab's index. For the two tags handled here, a missing tab, null data or too
// small a size leaves things unchanged; other tags go to the base class.
void CLFTabsControlImp::SetDataTag(SInt16 part, FourCharCode tag, Size size, void* data) {
  if (tag == LTabsControl::kEnabledTag) {
    CLFTabsButton* tab = GetTabButtonByIndex(part);
    if (!tab || !data || size < 1) return;
    if (*static_cast<const UInt8*>(data))
      tab->Enable();
    else
      tab->Disable();
    return;
  }
  if (tag == LTabsControl::kTabInfoTag) {
    CLFTabsButton* tab = GetTabButtonByIndex(part);
    if (!tab || !data || size < Size(sizeof(ControlTabInfoRec))) return;
    const auto* info = static_cast<const ControlTabInfoRec*>(data);
    Str255 old;
    tab->GetDescriptor(old);
    if (!SameTitle(old, info->name)) {
      // Margins and ends cancel out in the difference. If the text grows from 40 to 55, the
      // followers move by 15 and the tab grows by 15; a shorter title gives a negative distance.
      const SInt32 d = CalcTabButtonWidth(info->name, tab->HasIconSuite()) - CalcTabButtonWidth(old, tab->HasIconSuite());
      MoveTabsFrom(SInt16(part + 1), d, false);
      const Rect& f = tab->GetFrame();
      if (IsEastTabs())
        tab->ResizeFrameTo(SInt16(f.right - f.left), SInt16(f.bottom - f.top + d), false);
      else
        tab->ResizeFrameTo(SInt16(f.right - f.left + d), SInt16(f.bottom - f.top), false);
    }
    tab->SetDescriptor(info->name);
    tab->SetIconResourceID(HasIcon(info->iconSuiteID) ? info->iconSuiteID : 0);
    return;
  }
  LGAControlImp::SetDataTag(part, tag, size, data);
}

// A missing tab raises an error for the tab info but just returns for the enabled state. On such a
// return neither the data nor the size is written, so a caller cannot take them as filled in.
void CLFTabsControlImp::GetDataTag(SInt16 part, FourCharCode tag, Size size, void* data, Size* outSize) const {
  if (tag == LTabsControl::kEnabledTag) {
    CLFTabsButton* tab = GetTabButtonByIndex(part);
    if (!tab || !data || size < 1) return;
    *static_cast<UInt8*>(data) = tab->GetEnabledState();
    // The state written can be 0, 1 or 2, while SetDataTag takes any value but 0 as enabled.
    if (outSize) *outSize = 1;
    return;
  }
  if (tag == LTabsControl::kTabInfoTag) {
    CLFTabsButton* tab = GetTabButtonByIndex(part);
    if (!tab) Throw_(kNoSuchTabErr);
    if (!data || size < Size(sizeof(ControlTabInfoRec))) return;
    auto* info = static_cast<ControlTabInfoRec*>(data);
    info->version = 0;
    info->iconSuiteID = tab->GetIconResourceID();
    tab->GetDescriptor(info->name);
    if (outSize) *outSize = sizeof(ControlTabInfoRec);
    return;
  }
  if (tag == LTabsControl::kContentRectTag) {
    if (!data || size < Size(sizeof(Rect))) return;
    Rect r;
    CalcLocalTabPanelRect(r);
    // The same inset as the inner rectangle in DrawSelf; the two must change together, or contents
    // would overlap the panel's edge.
    if (IsEastTabs()) {
      r.left = SInt16(r.left + PartWidth(kPanelTLCorner));
      r.right = SInt16(r.right - PartWidth(kPanelTRCorner));
    } else {
      r.top = SInt16(r.top + PartHeight(kPanelTLCorner));
      r.bottom = SInt16(r.bottom - PartHeight(kPanelBLCorner));
    }
    std::memcpy(data, &r, sizeof r);
    if (outSize) *outSize = sizeof r;
    return;
  }
  LGAControlImp::GetDataTag(part, tag, size, data, outSize);
}

Boolean CLFTabsControlImp::ApplyForeAndBackColors() const {
  RGBColor fore, back;
  GetForeAndBackColors(&fore, &back);
  RGBForeColor(&fore);
  RGBBackColor(&back);
  Pattern white;
  // Erasing uses the back pattern, and a white one gives the plain back colour.
  BackPat(GetQDGlobalsWhite(&white));
  return true;
}

void CLFTabsControlImp::GetForeAndBackColors(RGBColor* outFore, RGBColor* outBack) const {
  if (outFore) *outFore = {0, 0, 0};
  if (outBack) *outBack = mPanelColor;
}

// ---- drawing

namespace {

const BitMap* PortBits() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port ? GetPortBitMapForCopyBits(port) : nullptr;
}

RGBColor HalfwayToRamp1(const RGBColor& c) {
  const RGBColor g = UGAColorRamp::GetColor(1);
  return {UInt16((c.red + g.red) / 2), UInt16((c.green + g.green) / 2), UInt16((c.blue + g.blue) / 2)};
}

Rect Moved(const Rect& r, SInt16 dh, SInt16 dv) {
  return {SInt16(r.top + dv), SInt16(r.left + dh), SInt16(r.bottom + dv), SInt16(r.right + dh)};
}

// A line of the panel's shadow: ramp 11, then ramp 12 beside it.
void BlendShadowLine(const Rect& line, SInt16 dh, SInt16 dv) {
  UGraphicUtils::BlendGraphic(line, UGAColorRamp::GetColor(11));
  UGraphicUtils::BlendGraphic(Moved(line, dh, dv), UGAColorRamp::GetColor(12));
}

// A corner part, with its shadow widened by (dh, dv) when the control is live.
void DrawCorner(ETabsParts corner, ETabsParts shadow, bool shadowed, Rect r, SInt16 dh, SInt16 dv,
                const RGBColor& colour, SInt16 mode) {
  if (!shadowed) {
    ULFDrawingUtils::DrawParts(corner, colour, PortBits(), r, mode, nullptr);
    return;
  }
  r.right = SInt16(r.right + dh);
  r.bottom = SInt16(r.bottom + dv);
  ULFDrawingUtils::DrawPartsWithShadow(corner, shadow, colour, PortBits(), r, mode);
}

}  // namespace

// Paints in three steps, each with its own clip: the surroundings, the panel's edge with its
// shadow, and the inside.
void CLFTabsControlImp::DrawSelf() {
  StColorPenState pen;
  PenNormal();
  const bool east = IsEastTabs();
  Rect p;
  CalcLocalTabPanelRect(p);
  Rect inner = p;
  if (east) {
    inner.left = SInt16(inner.left + PartWidth(kPanelTLCorner));
    inner.right = SInt16(inner.right - PartWidth(kPanelTRCorner));
  } else {
    inner.top = SInt16(inner.top + PartHeight(kPanelTLCorner));
    inner.bottom = SInt16(inner.bottom - PartHeight(kPanelBLCorner));
  }
  Rect frame;
  mControlPane->CalcLocalFrameRect(frame);
  // Scope objects, so memory running out part-way frees the regions and puts the clip back.
  StClipRegionSaver clipSaver;
  RgnHandle saved = clipSaver.Saved();
  StRegion clip, cut;
  // Around the panel: the colours of the view that holds the control.
  RectRgn(clip, &frame);
  // The inside and the strip are cut out of the first erase, since the inside is erased at the end
  // and the strip paints its own background.
  RectRgn(cut, &inner);
  DiffRgn(clip, cut, clip);
  if (mTabButtonView) {
    Rect strip;
    mTabButtonView->CalcPortFrameRect(strip);
    RectRgn(cut, &strip);
    DiffRgn(clip, cut, clip);
    // Keeps the new clip within the one that was in force, so nothing outside it is painted.
    SectRgn(clip, saved, clip);
    SetClip(clip);
    mTabButtonView->ApplyForeAndBackColors();
  } else {
    SectRgn(clip, saved, clip);
    SetClip(clip);
  }
  EraseRect(&frame);
  SetClip(saved);

  if (!mControlPane->IsEnabled() || !mControlPane->IsActive()) {
    // A disabled or inactive control gets the paler edge and no shadow lines.
    DrawColorTabPanel(HalfwayToRamp1(mSelectedColor), srcCopy);
  } else {
    DrawColorTabPanel(mSelectedColor, srcCopy);
    PenNormal();
    SInt16 top = SInt16(p.top + PartHeight(kPanelTRCorner));
    // With tabs to the right, the line begins under the last one. If that ends at 120, one row is
    // blended at 120 and the line starts at 121. Without tabs it starts at the panel's top.
    if (east) {
      top = p.top;
      if (!GetTabButtons().empty()) {
        Rect last;
        GetTabButtons().back()->CalcPortFrameRect(last);
        UGraphicUtils::BlendGraphic({last.bottom, last.left, SInt16(last.bottom + 1), SInt16(last.left + 2)},
                                    UGAColorRamp::GetColor(11));
        top = SInt16(last.bottom + 1);
      }
    }
    // Fills the two columns that CalcLocalTabPanelRect leaves free on the right, down to the
    // corner part, which brings its own shadow.
    BlendShadowLine({top, p.right, SInt16(p.bottom - PartHeight(kPanelBRCorner)), SInt16(p.right + 1)}, 1, 0);
    if (!(mTabFlags & 2))
      BlendShadowLine({p.bottom, SInt16(p.left + PartWidth(kPanelBLCorner)), SInt16(p.bottom + 1),
                       SInt16(p.right - PartWidth(kPanelBRCorner))},
                      0, 1);
  }

  // Inside: the panel colour, under the panes the control holds besides its own.
  PenNormal();
  // Starts again from the clip in force on entry, as the first step narrowed it.
  CopyRgn(saved, clip);
  if (LView* control = GetControlView())
    for (LPane* pane : control->GetSubPanes()) {
      if (pane == mControlPane || !pane->IsVisible()) continue;
      auto* other = dynamic_cast<LControl*>(pane);
      ControlRef system = other && other->GetControlImp() ? other->GetControlImp()->GetMacControl() : nullptr;
      // A control without a system control is not cut out, so the panel colour is painted beneath
      // it.
      if (other && !system) continue;
      if (system) {
        // A system control may cover an area other than its pane's frame, so its own structure
        // region is cut out.
        GetControlRegion(system, kControlStructureMetaPart, cut);
      } else {
        Rect f;
        pane->CalcPortFrameRect(f);
        RectRgn(cut, &f);
      }
      DiffRgn(clip, cut, clip);
    }
  SetClip(clip);
  Pattern white;
  BackPat(GetQDGlobalsWhite(&white));
  RGBBackColor(&mPanelColor);
  EraseRect(&inner);
}

void CLFTabsControlImp::DrawColorTabPanel(const RGBColor& colour, SInt16 mode) {
  if (IsEastTabs())
    DrawEastTabPanel(colour, mode);
  else
    DrawNorthTabPanel(colour, mode);
}

// Paints the bands above and below the inside, then the corners. Each corner width also serves as
// height and for the opposite side, so the parts must be square and match in pairs.
void CLFTabsControlImp::DrawNorthTabPanel(const RGBColor& colour, SInt16 mode) {
  Rect p;
  CalcLocalTabPanelRect(p);
  const SInt16 a = PartWidth(kPanelTLCorner), b = PartWidth(kPanelBLCorner);
  const bool shadowed = mControlPane->IsEnabled() && mControlPane->IsActive();
  const bool noTabs = GetTabButtons().empty();
  RGBForeColor(&colour);
  // With tabs the band begins at the very left, so the corner under the first tab is square.
  // Without them it leaves that space for the rounded corner drawn below.
  const Rect top = {p.top, SInt16(noTabs ? p.left + a : p.left), SInt16(p.top + a), SInt16(p.right - a)};
  PaintRect(&top);
  const Rect bottom = {SInt16(p.bottom - b), SInt16(p.left + b), p.bottom, SInt16(p.right - b)};
  PaintRect(&bottom);
  if (noTabs)
    ULFDrawingUtils::DrawParts(kPanelTLCorner, colour, PortBits(), {p.top, p.left, SInt16(p.top + a), SInt16(p.left + a)},
                               mode, nullptr);
  // The 2 extra pixels match the shadow's room beside the panel; this corner widens to the right,
  // the bottom left one downwards, and the bottom right one both ways.
  DrawCorner(kPanelTRCorner, kPanelTRShadow, shadowed, {p.top, SInt16(p.right - a), SInt16(p.top + a), p.right}, 2, 0,
             colour, mode);
  DrawCorner(kPanelBRCorner, kPanelBRShadow, shadowed, {SInt16(p.bottom - b), SInt16(p.right - b), p.bottom, p.right},
             2, 2, colour, mode);
  DrawCorner(kPanelBLCorner, kPanelBLShadow, shadowed, {SInt16(p.bottom - b), p.left, p.bottom, SInt16(p.left + b)}, 0,
             2, colour, mode);
}

// Turns the north layout: the bands stand left and right of the inside. The right one starts at
// the panel's top, so the top right corner is square where the tabs adjoin.
void CLFTabsControlImp::DrawEastTabPanel(const RGBColor& colour, SInt16 mode) {
  Rect p;
  CalcLocalTabPanelRect(p);
  const SInt16 a = PartWidth(kPanelTLCorner), b = PartWidth(kPanelBLCorner);
  const bool shadowed = mControlPane->IsEnabled() && mControlPane->IsActive();
  RGBForeColor(&colour);
  const Rect right = {p.top, SInt16(p.right - a), SInt16(p.bottom - a), p.right};
  PaintRect(&right);
  const Rect left = {SInt16(p.top + b), p.left, SInt16(p.bottom - b), SInt16(p.left + b)};
  PaintRect(&left);
  // Drawn without a shadow part, since the shadow falls to the right and below.
  ULFDrawingUtils::DrawParts(kPanelTLCorner, colour, PortBits(), {p.top, p.left, SInt16(p.top + b), SInt16(p.left + b)},
                             mode, nullptr);
  DrawCorner(kPanelBRCorner, kPanelBRShadow, shadowed, {SInt16(p.bottom - a), SInt16(p.right - a), p.bottom, p.right},
             2, 2, colour, mode);
  DrawCorner(kPanelBLCorner, kPanelBLShadow, shadowed, {SInt16(p.bottom - b), p.left, p.bottom, SInt16(p.left + b)}, 0,
             2, colour, mode);
}
