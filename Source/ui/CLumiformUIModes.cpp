// Simple and advanced modes, the tone and threshold pages, the enable masks and the resets.
#include <cmath>

#include "CCapMgr.h"
#include "CImage.h"
#include "CImageValue.h"
#include "CIop.h"
#include "CLFEditText.h"
#include "CLumiformUI.h"
#include "CPreviewFrame.h"
#include "CPageDev.h"
#include "CPageHalftone.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CScanner.h"
#include "ItemTables.h"
#include "StHideItem.h"
#include "StStopListener.h"
#include "UUI.h"
#include "LControl.h"
#include "LStdControls.h"
#include "LTabsControl.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "TextUtils.h"
#include "ShowMessage.h"
#include "StDisableRefresh.h"
#include "StTargetImage.h"
#include "UTwHelper.h"

namespace {

constexpr SInt16 kWindowStrings = 17001, kTabTitles = 17002;
constexpr SInt16 kAdvancedTitle = 11, kSimpleTitle = 12, kZoomTitle = 9, kUnzoomTitle = 10;
constexpr SInt16 kToneTitle = 1, kThresholdTitle = 2;
constexpr PaneIDT kAdvancedPanels = 2001;
constexpr UInt32 kCapAutoTone = 0x8010, kCapBookResolution = 0x8030;
constexpr short kAskClear = -20032;

// Which panes each bit of the five masks enables.
struct SMaskPane {
  // Counts from 1, so UpdateControlSelf takes one off to index its array of masks.
  int mask;
  unsigned long bit;
  // Unused places are 0 and are skipped when the table is applied.
  PaneIDT panes[4];
};
// A pane is enabled when any bit of its row is set in the mask, so 0xE0 for Stol means at least
// one of Mirr, t 90 and t270 is available. A bit without a row here has no effect.
const SMaskPane kMaskPanes[] = {
    {1, 0x1, {FOUR_CHAR("Imge")}},
    {1, 0x2, {FOUR_CHAR("Cler")}},
    {1, 0x4, {FOUR_CHAR("ZomB")}},
    {2, 0x1, {FOUR_CHAR("MuCp")}},
    {2, 0x2, {FOUR_CHAR("RsMc")}},
    {2, 0x4, {FOUR_CHAR("aUnt")}},
    {2, 0x8, {FOUR_CHAR("KPro")}},
    {2, 0x10, {FOUR_CHAR("aWid"), FOUR_CHAR("aHei")}},
    {2, 0x20, {FOUR_CHAR("vScl")}},
    {2, 0x80, {FOUR_CHAR("aTiW")}},
    {2, 0x100, {FOUR_CHAR("aTiH")}},
    {2, 0x200, {FOUR_CHAR("aTiP")}},
    {2, 0x400, {FOUR_CHAR("aPrW")}},
    {2, 0x800, {FOUR_CHAR("aPrT")}},
    {2, 0x1000, {FOUR_CHAR("aPrS")}},
    {2, 0x2000, {FOUR_CHAR("aPer")}},
    {2, 0x10000, {FOUR_CHAR("aMul")}},
    {2, 0x20000, {FOUR_CHAR("aTiU")}},
    {2, 0x40000, {FOUR_CHAR("aTsL")}},
    {3, 0x1, {FOUR_CHAR("LFad")}},
    {3, 0x2, {FOUR_CHAR("LGra")}},
    {3, 0x8, {FOUR_CHAR("aReD"), FOUR_CHAR("aRDT")}},
    {3, 0x20, {FOUR_CHAR("aFil")}},
    {3, 0x40, {FOUR_CHAR("aFDe")}},
    {3, 0x80, {FOUR_CHAR("aFUn")}},
    {4, 0x1, {FOUR_CHAR("TnAu")}},
    {4, 0x2, {FOUR_CHAR("Autn")}},
    {4, 0x4, {FOUR_CHAR("TnAr")}},
    {4, 0x8, {FOUR_CHAR("TnAb")}},
    {4, 0x10, {FOUR_CHAR("TnBB"), FOUR_CHAR("TnBM"), FOUR_CHAR("TnBW")}},
    {5, 0x1, {FOUR_CHAR("tCrp")}},
    {5, 0x2, {FOUR_CHAR("tMvI")}},
    {5, 0x4, {FOUR_CHAR("tZom")}},
    {5, 0x8, {FOUR_CHAR("AuCr"), FOUR_CHAR("SAuC")}},
    {5, 0x10, {FOUR_CHAR("NePo")}},
    {5, 0x20, {FOUR_CHAR("Mirr")}},
    {5, 0x40, {FOUR_CHAR("t 90")}},
    {5, 0x80, {FOUR_CHAR("t270")}},
    {5, 0xE0, {FOUR_CHAR("Stol")}},
    {5, 0x100, {FOUR_CHAR("tRlr")}},
};

unsigned long CapU32(UInt32 id) { return CCapMgr::GetCapValue(id, TWTY_UINT32); }

void EnablePane(LView* view, PaneIDT id, bool on) {
  if (on) UUI::Enable(view, id);
  else UUI::Disable(view, id);
}

void SetPaneValue(LView* view, PaneIDT id, SInt32 value) { UUI::SetValue(view, id, value); }

void ShowPane(LView* view, PaneIDT id, bool show) {
  if (show) UUI::Show(view, id);
  else UUI::Hide(view, id);
}

// The window's and the pages' listeners hear nothing of what the window sets itself.
class StStopPageListeners {
 public:
  StStopPageListeners(LListener* window, LListener* simple, LListener* main, LListener* dev, LListener* tone)
      : mWindow(window), mSimple(simple), mMain(main), mDev(dev), mTone(tone) {}

 private:
  StStopListener mWindow, mSimple, mMain, mDev, mTone;
};

// Tabs are told apart by their titles, since the tone and threshold pages take turns in the same
// place. The comparison respects case and diacritical marks.
bool TabHasTitle(LTabsControl* tabs, SInt16 tab, const Str255 title) {
  ControlTabInfoRec info = {};
  tabs->GetDataTag(tab, LTabsControl::kTabInfoTag, sizeof info, &info);
  return EqualString(info.name, title, true, true);
}

// The edit field that holds the keyboard, null when the target is no such field.
CLFEditText* TargetField() { return dynamic_cast<CLFEditText*>(LCommander::GetTarget()); }

// Hiding or rebuilding the tabs can take the keyboard away from a field, so the caller notes the
// field beforehand and gives it back here, unless it has been disabled since.
void RestoreTargetField(CLFEditText* field, bool refresh) {
  if (!field || !field->IsEnabled()) return;
  LCommander::SwitchTarget(field);
  if (refresh) field->Refresh();
}

// The control lays its tabs out again.
void ResetTabBounds(LTabsControl* tabs) {
  // The size is noted first, because shrinking to 0 by 0 would lose it.
  const Rect frame = tabs->GetFrame();
  tabs->ResizeFrameTo(0, 0, false);
  tabs->ResizeFrameTo(SInt16(frame.right - frame.left), SInt16(frame.bottom - frame.top), false);
}

}  // namespace

// The default arrives as the raw 32-bit word of a fixed-point number. It is converted and its
// fraction dropped, so 127.5 would give 127.
unsigned long CLumiformUI::DefaultThreshold() {
  const UInt32 word = UInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, -1));
  return static_cast<unsigned long>(std::trunc(UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(word))));
}

// The title is more than a label: OnPanelMode reads the current mode back from it, so it must
// change with each switch of mode.
void CLumiformUI::SetModeTitle(short index) {
  Str255 title;
  GetIndString(title, kWindowStrings, index);
  if (LPane* mode = FindPaneByID(FOUR_CHAR("Mode"))) {
    mode->SetDescriptor(title);
    mode->Refresh();
  }
}

// The button shows the title of the mode in force, so the advanced title leads to simple mode and
// anything else to advanced mode. Size and colour status are drawn again even if the switch was
// refused.
void CLumiformUI::OnPanelMode() {
  Str255 title, advanced;
  FindPaneByID(FOUR_CHAR("Mode"))->GetDescriptor(title);
  GetIndString(advanced, kWindowStrings, kAdvancedTitle);
  if (EqualString(title, advanced, true, true)) SimpleMode();
  else AdvancedMode();
  if (!mPageMain) return;
  CImageValue width, height;
  mPageMain->GetImageValue(width, height, 0);
  mPageMain->DrawCropSize(width, height);
  mPageMain->StatusColorMode();
}

// The main page may refuse to be left, and then neither panes nor title change. On success the
// panes are switched before the simple page is entered, all while updates are held.
void CLumiformUI::SimpleMode() {
  if (!LeaveAdvanceMode()) return;
  SimpleModeSelf();
  StDisableUpdate hold(this);
  if (mPageSimple) mPageSimple->EnterSimpleMode(true);
  SetModeTitle(kSimpleTitle);
  UpdateControls();
  mSimpleTabs->Show();
}

// Returns whether the main page agrees to be left; having no main page counts as agreement.
// Capabilities and scale are touched only once the set-up is past. The scale replaces just the low
// half of mSavedScales: 0x00C80000 with a scale of 100 becomes 0x00C80064.
Boolean CLumiformUI::LeaveAdvanceMode() {
  const bool open = CIop::IsPastSetUp();
  if (open) {
    DoResetToolbar();
    // A reflective scan that is not black and white also keeps its resolution in a capability of
    // its own.
    if (Cap(ICAP_LIGHTPATH) == TWLP_REFLECTIVE && Cap(kCapColorMode) != kColorModeBW)
      CCapMgr::SetCapValue(kCapBookResolution, CapU32(ICAP_XRESOLUTION), -1);
  }
  const bool agreed = !mPageMain || mPageMain->LeaveAdvanceMode();
  // The advanced scale goes into the half the switch puts aside; the whole word would leave
  // simple mode a scale of 0.
  if (open && agreed) mSavedScales = (mSavedScales & 0xFFFF0000u) | (UInt32(Cap(kCapScale)) & 0xFFFFu);
  return agreed;
}

// Puts the frame's top 5 pixels below the pane and keeps its bottom edge in place. With the pane
// ending at 60 and the frame starting at 50, d is 15: the frame loses 15 in height and moves down
// by 15.
void CLumiformUI::PlacePreviewFrameBelow(PaneIDT pane, bool refresh) {
  Rect above, frame;
  FindPaneByID(pane)->CalcPortFrameRect(above);
  mPreviewFrame->CalcPortFrameRect(frame);
  const SInt16 d = SInt16(above.bottom + 5 - frame.top);
  mPreviewFrame->ResizeFrameBy(0, SInt16(-d), false);
  mPreviewFrame->MoveBy(0, d, refresh);
}

// Does the visible part of the switch, without asking the pages. The steps that change scale or
// proportions wait until the set-up is past.
void CLumiformUI::SimpleModeSelf() {
  StDisableUpdate hold(this);
  const bool open = CIop::IsPastSetUp();
  if (open) {
    // KPro stays hidden just for this block, while its value is cleared.
    StHideItem hide(this, FOUR_CHAR("KPro"));
    if (mPageMain) UUI::SetValue(mPageMain, FOUR_CHAR("KPro"), 0);
  }
  PlacePreviewFrameBelow(FOUR_CHAR("SToo"), true);
  if (CScanner::GetDeviceType(EDeviceType(2))) {
    ShowPane(this, FOUR_CHAR("STTh"), true);
    ShowPane(this, FOUR_CHAR("TThu"), false);
  }
  for (PaneIDT id : {FOUR_CHAR("PrvB"), FOUR_CHAR("Cler"), FOUR_CHAR("Scan"), FOUR_CHAR("ZomB"), FOUR_CHAR("Tool")}) ShowPane(this, id, false);
  ShowPane(this, FOUR_CHAR("SToo"), true);
  mAdvancedTabs->Hide();
  FindPaneByID(kAdvancedPanels)->Hide();
  // Set before ChangeScale and OnZoomPreview, so that a test of mAdvancedMode during those calls
  // already finds simple mode.
  mAdvancedMode = 0;
  if (open) ChangeScale();
  // The zoom button has just been hidden, so a zoomed preview is brought back here instead of
  // being left without a way out.
  if (mZoomIn) OnZoomPreview();
  if (mRulersShown) SetPaneValue(this, FOUR_CHAR("tRlr"), 0);
  CalcFrameRect(false);
  mPreviewFrame->Refresh();
}

void CLumiformUI::AdvancedMode() {
  bool setDefaultCrop = false;
  if (!LeaveSimpleMode(&setDefaultCrop)) return;
  AdvancedModeSelf();
  // SetDefaultCrop branches on mAdvancedMode, so it must follow AdvancedModeSelf; called earlier,
  // it would set the crop of the simple page instead.
  if (setDefaultCrop) SetDefaultCrop(false);
  if (mPageMain) {
    mPageMain->EnterAdvanceMode();
    mPageMain->StatusColorMode();
  }
  SetModeTitle(kAdvancedTitle);
  UpdateControls();
}

// Without a simple page the mode can be left at once, and setDefaultCrop keeps the value the
// caller gave it.
Boolean CLumiformUI::LeaveSimpleMode(bool* setDefaultCrop) {
  if (CIop::IsPastSetUp()) DoRevivalToolbar();
  return !mPageSimple || mPageSimple->LeaveSimpleMode(setDefaultCrop);
}

// The counterpart of SimpleModeSelf: it shows the panes hidden there and hides those shown there.
// The frame is placed below Tool, whose lower edge sets the frame's new top.
void CLumiformUI::AdvancedModeSelf() {
  if (CScanner::GetDeviceType(EDeviceType(2))) {
    ShowPane(this, FOUR_CHAR("STTh"), false);
    ShowPane(this, FOUR_CHAR("TThu"), true);
  }
  for (PaneIDT id : {FOUR_CHAR("Tool"), FOUR_CHAR("PrvB"), FOUR_CHAR("Cler"), FOUR_CHAR("Scan"), FOUR_CHAR("ZomB")}) ShowPane(this, id, true);
  ShowPane(this, FOUR_CHAR("SToo"), false);
  mSimpleTabs->Hide();
  mAdvancedTabs->Show();
  FindPaneByID(kAdvancedPanels)->Show();
  mAdvancedMode = 1;
  if (mPageTone) mPageTone->UpdateHistogram(false);
  PlacePreviewFrameBelow(FOUR_CHAR("Tool"), false);
  CalcFrameRect(false);
  AdjustRulers(false);
  if (CIop::IsPastSetUp()) ChangeScale();
  mPreviewFrame->Refresh();
}

void CLumiformUI::DoResetToolbar() {
  if (mImageView) mImageView->ResetZoom(true);
  SetViewState(kViewStateCrop);
  // The image and the capability are both set back, so that the preview and the coming scan agree.
  if (CImage* image = mImageView ? mImageView->GetImage() : nullptr) image->NegaPosiImage(false, false);
  CCapMgr::SetCapValue(kCapNegaPosi, 0, -1);
  // Remembers whether the rulers were on, because SimpleModeSelf switches them off later in the
  // same change of mode.
  mSavedRulers = mRulersShown;
}

// Finds the tab by its title, closes the gap and drops the last tab. If the page is not there
// nothing changes, so it can be called on every update.
void CLumiformUI::RemoveTonePage(bool threshold) {
  Str255 title;
  GetIndString(title, kTabTitles, threshold ? kThresholdTitle : kToneTitle);
  // Taken before the tabs are hidden, since hiding them can move the keyboard target elsewhere.
  CLFEditText* field = TargetField();
  SInt16 found = 0;
  for (SInt16 tab = 1; tab <= mAdvancedTabs->GetMaxValue() && !found; ++tab)
    if (TabHasTitle(mAdvancedTabs, tab, title)) found = tab;
  if (found) {
    const bool visible = mAdvancedTabs->IsVisible();
    if (visible) mAdvancedTabs->Hide();
    const SInt16 last = SInt16(mAdvancedTabs->GetMaxValue());
    // Each later tab moves one place down: with four tabs and the page at 3, the data of tab 4
    // goes to 3 and the maximum becomes 3. The maximum drops after the loop, because the last tab
    // must still exist to be read.
    for (SInt16 tab = found; tab < last; ++tab) {
      ControlTabInfoRec info = {};
      mAdvancedTabs->GetDataTag(SInt16(tab + 1), LTabsControl::kTabInfoTag, sizeof info, &info);
      mAdvancedTabs->SetDataTag(tab, LTabsControl::kTabInfoTag, sizeof info, &info);
    }
    mAdvancedTabs->SetMaxValue(last - 1);
    if (visible) mAdvancedTabs->Show();
    // The panel is removed from the fixed place 3, where InsertTonePage puts it, so the tab must
    // stand there as well.
    static_cast<LMultiPanelView*>(FindPaneByID(kAdvancedPanels))->RemovePanel(3);
    ResetTabBounds(mAdvancedTabs);
  }
  RestoreTargetField(field, false);
}

// Puts the tone or threshold page in third place and moves later tabs up by one. Nothing happens
// if the page was never made or already stands there, which lets UpdateControlSelf call this each
// time.
void CLumiformUI::InsertTonePage(bool threshold) {
  Str255 title;
  GetIndString(title, kTabTitles, threshold ? kThresholdTitle : kToneTitle);
  // The count is tested first, so that tab 3 is read only when it exists.
  if (mAdvancedTabs->GetMaxValue() > 2 && TabHasTitle(mAdvancedTabs, 3, title)) return;
  LView* page = threshold ? static_cast<LView*>(mPageHalftone) : static_cast<LView*>(mPageTone);
  if (!page) return;
  CLFEditText* field = TargetField();
  const bool visible = mAdvancedTabs->IsVisible();
  if (visible) mAdvancedTabs->Hide();
  const SInt16 last = SInt16(mAdvancedTabs->GetMaxValue());
  // The maximum rises before the copying, because the tab after the last one must exist to receive
  // data.
  mAdvancedTabs->SetMaxValue(last + 1);
  // Runs from the end: with four tabs, 4 goes to 5 and then 3 to 4. In ascending order tab 3 would
  // overwrite tab 4 before it was moved. With two tabs the loop does not run.
  for (SInt16 tab = last; tab >= 3; --tab) {
    ControlTabInfoRec info = {};
    mAdvancedTabs->GetDataTag(tab, LTabsControl::kTabInfoTag, sizeof info, &info);
    mAdvancedTabs->SetDataTag(SInt16(tab + 1), LTabsControl::kTabInfoTag, sizeof info, &info);
  }
  ControlTabInfoRec fresh = {};
  // The extra byte is the length byte at the start of the Pascal string.
  BlockMoveData(title, fresh.name, title[0] + 1);
  mAdvancedTabs->SetDataTag(3, LTabsControl::kTabInfoTag, sizeof fresh, &fresh);
  if (visible) mAdvancedTabs->Show();
  static_cast<LMultiPanelView*>(FindPaneByID(kAdvancedPanels))->AddPanel(page, 3);
  ResetTabBounds(mAdvancedTabs);
  RestoreTargetField(field, true);
}

// Works in two steps: GetAvailableTools decides what is possible and UpdateControlSelf applies it.
// The masks must start at 0, because the first step only adds bits.
void CLumiformUI::UpdateControls() {
  unsigned long m1 = 0, m2 = 0, m3 = 0, m4 = 0, m5 = 0;
  GetAvailableTools(&m1, &m2, &m3, &m4, &m5);
  UpdateControlSelf(&m1, &m2, &m3, &m4, &m5);
}

// Adds to the five masks the bits that kMaskPanes maps to panes, from the preview, the crop mode,
// the zoom and the capabilities. It also sets the values of the descreen and dust panes, with
// listeners stopped so that this starts no action.
void CLumiformUI::GetAvailableTools(unsigned long* m1, unsigned long* m2, unsigned long* m3, unsigned long* m4,
                                    unsigned long* m5) {
  StStopPageListeners quiet(this, mPageSimple, mPageMain, mPageDev, mPageTone);
  const bool p = mPreviewImage != nullptr;
  const bool m = mImageView && mImageView->GetMultiCropMode();
  const bool z = mZoomIn == 1;
  const auto mode = EColorMode(Cap(kCapColorMode));
  const bool c = mode != kColorModeBW;
  const bool s16 = Is16bitMode(mode);
  const bool ig = IgnoreSizeUpdate();
  Rect crop = {};
  if (mImageView) mImageView->GetCropRect(crop);
  const double zoom = mImageView ? mImageView->GetZoomRatio() : 1.0;

  // Imge is off in one case alone: film without a preview while mEmptyZoom is not set.
  if (!(!p && Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE && !mEmptyZoom)) *m1 |= 0x1;
  if (p) *m1 |= 0x2;
  // While zoomed in the button stays on, as it is the way back; otherwise it needs a preview with
  // a crop that is not empty. Multiple-crop mode rules it out either way.
  if (!m && (mZoomIn != 0 || (p && !TRect<double>(crop).IsEmpty()))) *m1 |= 0x4;

  // MuCp and RsMc differ in the test of m alone, so they are not enabled together.
  if (p && !s16 && !z && !m) *m2 |= 0x1;
  if (p && !s16 && !z && m) *m2 |= 0x2;
  if (!m && !ig) *m2 |= 0x4 | 0x10 | 0x20000;
  if (!m) *m2 |= 0x8;
  if (long(CapU32(ICAP_XRESOLUTION)) <= CScanner::GetDPI(EDefaultResMode(6), 0) && !m && !ig) *m2 |= 0x20;
  // These sizes are blocked just when there is both a preview and multiple-crop mode; without a
  // preview they stay on.
  if (!(p && m)) *m2 |= 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x40000;
  if (p && !s16 && !z) *m2 |= 0x10000;

  const bool descreen = CIop::IsValidDescreen(UInt8(Cap(kCapDescreen)), false);
  if (IsAvailableVexaC()) *m3 |= 0x1;
  if (c) *m3 |= 0x2 | 0x20 | 0x80;
  if (CIop::IsValidRemoveDust(Cap(kCapRemoveDust) != kRemoveDustOff, descreen, true, true)) *m3 |= 0x8;
  if (CIop::IsValidDescreen(UInt8(Cap(kCapDescreen)), true)) *m3 |= 0x40;

  // Includes the test for a preview, which is what allows the lines below to use mPreviewImage
  // without checking it.
  const bool autoTone = c && p && !(IsAvailableVexaC() && Cap(kCapVexaC) != 0) && Cap(kCapColorSetting) != 2;
  if (autoTone) *m4 |= 0x2;
  if (autoTone && mPreviewImage->IsStadMode()) *m4 |= 0x4;
  if (autoTone && mPreviewImage->IsStadAvailable()) *m4 |= 0x8;
  if (p) *m4 |= 0x10;

  if (!(p && m)) *m5 |= 0x1 | 0x100;
  if (p && !m) *m5 |= 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80;
  if (p && !m && zoom != 1.0) *m5 |= 0x2;

  SetPaneValue(this, FOUR_CHAR("aFDe"), descreen ? 1 : 0);
  const bool dust = CIop::IsValidRemoveDust(Cap(kCapRemoveDust) != kRemoveDustOff, descreen, true, true);
  // A level that is not valid now is shown as off, while the capability keeps its value and the
  // menu can show it again later.
  const ERemoveDust level = dust ? ERemoveDust(Cap(kCapRemoveDust)) : kRemoveDustOff;
  SetPaneValue(this, FOUR_CHAR("aReD"), sRemoveDustItems.GetIndex(level));
}

// Applies the masks to the panes and brings titles, rulers and the third tab into line with the
// state. It does nothing while mUpdateControlsCount is above 0.
void CLumiformUI::UpdateControlSelf(unsigned long* m1, unsigned long* m2, unsigned long* m3, unsigned long* m4,
                                    unsigned long* m5) {
  if (mUpdateControlsCount.Get() > 0) return;
  StStopPageListeners quiet(this, mPageSimple, mPageMain, mPageDev, mPageTone);
  const bool crop = IsAvailableCropMode();
  EnablePane(this, FOUR_CHAR("sOsz"), crop);
  EnablePane(this, FOUR_CHAR("sAsp"), crop && mPageSimple && mPageSimple->IsAvailAspectRatio());
  const unsigned long* masks[] = {m1, m2, m3, m4, m5};
  for (const SMaskPane& row : kMaskPanes)
    for (PaneIDT id : row.panes)
      if (id) EnablePane(this, id, (*masks[row.mask - 1] & row.bit) != 0);

  if (LPane* zoom = FindPaneByID(FOUR_CHAR("ZomB"))) {
    // The button is hidden while its title changes and shown again only if it was visible, so that
    // simple mode, which hides it, does not get it back.
    const bool shown = zoom->IsVisible();
    zoom->Hide();
    Str255 title;
    GetIndString(title, kWindowStrings, mZoomIn ? kUnzoomTitle : kZoomTitle);
    zoom->SetDescriptor(title);
    if (shown) zoom->Show();
    zoom->Refresh();
  }
  const bool p = mPreviewImage != nullptr;
  const bool m = mImageView && mImageView->GetMultiCropMode();
  if (p && m) {
    // The window's listener is stopped here, so setting the value alone would not reach
    // OnRulerTool; it is called directly.
    SetPaneValue(this, FOUR_CHAR("tRlr"), 0);
    OnRulerTool(false);
  }
  if (mPageMain) mPageMain->UpdateScaleValue(0);
  const auto mode = EColorMode(Cap(kCapColorMode));
  const bool c = mode != kColorModeBW;
  SetPaneValue(this, FOUR_CHAR("aFUn"), Cap(kCapUnsharpMask) != 0 && c ? 1 : 0);
  EnablePane(this, FOUR_CHAR("CaES"), CScanner::GetDeviceType(EDeviceType(1)) != 0);
  // The pages' channel panes ChNa and TnCn are hidden for grey modes and shown for the others.
  const bool grey = IsGrayMode(mode);
  for (PaneIDT id : {FOUR_CHAR("ChNa"), FOUR_CHAR("TnCn")}) {
    LPane* pane = mPageTone ? mPageTone->FindPaneByID(id) : nullptr;
    if (pane) grey ? pane->Hide() : pane->Show();
  }
  // Colour and grey modes use the tone page, black and white the threshold page. The unwanted page
  // is removed before the other is inserted, since both use place 3. Multiple-crop mode leaves
  // neither, and colour setting 1 also drops the tone page.
  if (c) {
    RemoveTonePage(true);
    if (Cap(kCapColorSetting) == 1 || m) RemoveTonePage(false);
    else InsertTonePage(false);
  } else {
    RemoveTonePage(false);
    if (m) RemoveTonePage(true);
    else InsertTonePage(true);
  }
  // If the mask says the correction is not available, the menu shows the entry for 0 without
  // changing the capability.
  SetPaneValue(this, FOUR_CHAR("aFaC"), sVexaCTableItems.GetIndex((*m3 & 0x1) ? EVexaC(Cap(kCapVexaC)) : EVexaC(0)));
  SetPaneValue(this, FOUR_CHAR("aGrC"), sVexaGTableItems.GetIndex((*m3 & 0x2) ? EVexaG(Cap(kCapVexaG)) : EVexaG(0)));
}

Boolean CLumiformUI::IsAvailableVexaC() {
  return mPreviewImage && IsColorMode(EColorMode(Cap(kCapColorMode))) &&
         !(mImageView && mImageView->GetMultiCropMode()) && Cap(kCapColorSetting) != 1;
}

Boolean CLumiformUI::IsResetTonetab() { return Cap(kCapAutoTone) != 0 || Cap(kCapColorSetting) == 2; }

// Reaches the simple page only from advanced mode; in simple mode it returns false and changes
// nothing.
Boolean CLumiformUI::ResetOutputSizeItem(bool item, bool crop) {
  if (!mAdvancedMode || !mPageSimple) return false;
  return mPageSimple->ResetOutputSizeItem(item, crop);
}

void CLumiformUI::OnClear() {
  if (ShowMessage(kAskClear, nullptr, false) == 0) return;
  // The preview goes first, because DoReset resets the preview area only when no preview image is
  // left.
  DeletePreview();
  if (mPageMain) mPageMain->OnScaleArrow(100, true);
  DoReset(true, true);
  ResetOutputSizeItem(true, true);
  UpdateControls();
}

// Sets zoom, inversion, mirroring and orientation back in the capabilities and in each image. tone
// adds the tone settings, and threshold adds the threshold capability and its page.
void CLumiformUI::DoReset(bool tone, bool threshold) {
  if (mImageView) {
    mImageView->ResetZoom(true);
    if (Cap(ICAP_LIGHTPATH) != TWLP_TRANSMISSIVE) mImageView->SetRemovalCropMode(true);
  }
  mZoomIn = 0;
  if (!mPreviewImage) ResetPreviewArea(tone, threshold, true);
  CCapMgr::SetCapValue(kCapNegaPosi, 0, -1);
  CCapMgr::SetCapValue(kCapMirror, 0, -1);
  CCapMgr::SetCapValue(ICAP_ORIENTATION, 0, -1);
  const unsigned long thr = DefaultThreshold();
  if (threshold) {
    CCapMgr::SetCapValue(ICAP_THRESHOLD, thr, TWTY_UINT32);
    if (mPageHalftone) mPageHalftone->SetThreshold(thr);
  }
  if (mPageMain) SetPaneValue(mPageMain, FOUR_CHAR("KPro"), 0);
  SetViewState(kViewStateCrop);
  mKeptCrop = TRect<double>();
  for (long i = 1; i <= GetImageCount(); ++i) {
    CImageView* view = GetIndImageView(i);
    CImage* image = view ? view->GetImage() : nullptr;
    if (!image) continue;
    // An image that already has its defaults is not touched, which spares processing it. A
    // differing threshold counts only when its reset was asked for.
    const bool reset = image->GetRotate() != image->GetDefaultRotate() || image->GetNegaPosi() || image->GetMirror() ||
                       (threshold && image->GetThreshold() != thr);
    if (reset) {
      StDisableRefresh hold(image);
      image->NegaPosiImage(false, false);
      image->RotateImage(long(image->GetDefaultRotate()), false);
      long rotation = long(image->GetDefaultRotate());
      image->MirrorImage(false, false, &rotation);
      image->SetThreshold(thr, false);
      view->SetMirror(false);
      view->SetRotate(long(image->GetDefaultRotate()));
    }
    if (tone && mPageTone) {
      StDisableRefresh hold(image);
      // The tone page works on this image and view until the block ends, so that the reset reaches
      // each image in turn and not just the current one.
      StTargetImage target(mPageTone, image, view);
      mPageTone->OnAllReset();
    }
    // The steps above hold back drawing, so one processing of the full height covers both the
    // geometry and the tone reset.
    if (reset || tone) image->ImageProcessing(0, image->GetBounds().bottom - image->GetBounds().top, true, true);
  }
  CalcFrameRect(false);
  AdjustRulers(false);
  mPreviewFrame->Refresh();
}

void CLumiformUI::GetNormalDefaultCrop(TRect<double>& crop) { crop = TRect<double>(); }

// In advanced mode every view gets the normal default crop, if cropping is available at all. In
// simple mode the simple page works out its own crop.
void CLumiformUI::SetDefaultCrop(bool redraw) {
  if (mAdvancedMode) {
    if (!IsAvailableCropMode()) return;
    for (long i = 1; i <= GetImageViewCount(); ++i) {
      CImageView* view = GetIndImageView(i);
      if (!view) continue;
      TRect<double> crop;
      GetNormalDefaultCrop(crop);
      view->SetCropRect(crop, true);
      if (redraw) view->Refresh();
    }
    return;
  }
  if (mPageSimple) mPageSimple->SetSimpleDefaultCrop(redraw, nullptr, nullptr);
}
