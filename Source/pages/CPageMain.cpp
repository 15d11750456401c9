/*
 * Keeps colour mode, paper size, resolution, units, crop size and output scale in step between the
 * page's controls, the scanner capabilities and the loaded images. Control messages enter through
 * ListenToMessage, and each handler writes the capability first, sets its control with broadcasts
 * stopped, and then redraws the sizes derived from it. The capabilities are the shared state:
 * handlers read the old value from them and refused entries are restored from them. Lengths are
 * taken from the crop in the image view, so a change of resolution alters the pixel count and not
 * the length. A new resolution also moves the largest allowed scale, which is why OnResolution
 * ends in SetScaleMax.
 */
#include "CPageMain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CCapMgr.h"
#include "CCapRange.h"
#include "CImage.h"
#include "CImageValue.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLFEditText.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "CPageHalftone.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CScanner.h"
#include "ItemTables.h"
#include "LControl.h"
#include "LEditText.h"
#include "LPopupButton.h"
#include "LocalizedNumber.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "ShowMessage.h"
#include "StDisableRefresh.h"
#include "StHideItem.h"
#include "StStopBroadcaster.h"
#include "StStopListener.h"
#include "StTargetImage.h"
#include "UIcons.h"
#include "UImage.h"
#include "UReanimator.h"
#include "USimLanguage.h"
#include "UTwHelper.h"
#include "UUI.h"
#include "UUIKeyFilters.h"
#include "ValueHelpers.h"

// Starts null, and several handlers still write their capabilities without it; code that reaches
// the window, its images or its status line has to test it first.
CLumiformUI* CPageMain::sMainUI = nullptr;

namespace {
// Modes 2 and 5 have no row here, so DoApllyColorMenu must move the capability off them before it
// looks up a row. The order has to match the rows of the standard menus.
constexpr EColorMode sStdColorModeTable[] = {EColorMode(0), EColorMode(1), EColorMode(3), EColorMode(4)};
// Handed to the table beside the array, so it has to change whenever a mode is added or removed.
constexpr UInt32 sStdColorModeTableCount = 4;

constexpr UInt32 kCapAutoTone = 0x8010, kCapSixteenBit = 0x8025, kCapKeptResolution = 0x8030;

constexpr PaneIDT kColorMode = FOUR_CHAR("aCMd"), kPaperSize = FOUR_CHAR("aPSz"), kResolution = FOUR_CHAR("aRes"),
                  kCustomRes = FOUR_CHAR("aCRs"), kUnit = FOUR_CHAR("aUnt"), kScale = FOUR_CHAR("aSca"),
                  kScaleArrows = FOUR_CHAR("arSc"), kInWidth = FOUR_CHAR("aWid"), kInHeight = FOUR_CHAR("aHei"),
                  kOutWidth = FOUR_CHAR("aWiS"), kOutHeight = FOUR_CHAR("aHeS");

constexpr short kResolutionError = -20009, kSizeError = -20011, kScaleError = -20012, kPaperQuestion = -20016,
                kMultiCropResolutionError = -20026;
constexpr short kResolutionNameList = 17008, kByteNameList = 17019, kUnitNameList = 17085;
constexpr long kScaleChanged = 1010, kFilterChanged = 1103;

const PaneIDT kMainIcons[][2] = {{FOUR_CHAR("KPro"), 20003}, {FOUR_CHAR("Cha1"), 20000}, {FOUR_CHAR("Cha2"), 20000}};

// A mode's kind: 0 black and white, 1 grey, 2 colour.
int Kind(unsigned long mode) { return mode == 0 ? 0 : mode <= 2 ? 1 : 2; }

unsigned long CapInt(UInt32 id) { return CCapMgr::GetCapValue(id, 5); }

// In TWAIN a light path of 0 is reflected light and 1 is transmitted light.
bool Reflective() { return Cap(ICAP_LIGHTPATH) == 0; }

// While this is false, OnColorMode and OnResolution do not take their "nothing changed" exits, so
// the first pass fills every control, and refused entries raise no message.
bool Shown() { return CIop::IsPastSetUp(); }

// A window that is not shown yet is drawn whole when it is shown.
void Redraw(LView* page) {
  if (Shown()) UUI::UpdatePort(page);
}

// Both axes get the same value, and the rest of the page relies on that by reading back the X
// resolution alone.
void SetResolution(unsigned long dpi) {
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, dpi, 5);
  CCapMgr::SetCapValue(ICAP_YRESOLUTION, dpi, 5);
}

// A Pascal string holds its length in byte 0 and has no terminator: "300" becomes 3, '3', '0',
// '0'. One byte can count no further than 255, so longer text is cut there.
void ToPascal(const std::string& text, Str255 out) {
  const size_t n = text.size() < 255 ? text.size() : 255;
  out[0] = UInt8(n);
  std::memcpy(out + 1, text.data(), n);
}

std::string FromPascal(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

std::string ListText(short list, short item) {
  Str255 s = {0};
  GetIndString(s, list, item);
  return FromPascal(s);
}

std::string Number(double value, short decimals) {
  Str255 s;
  DoubleToStr(value, s, decimals);
  return FromPascal(s);
}

void SetText(LView* view, PaneIDT id, const std::string& text) {
  Str255 s;
  ToPascal(text, s);
  UUI::SetDescriptor(view, id, s, true);
}

// The length byte starts at 0, so a descriptor that is not filled in reads as empty text, which
// std::atol later turns into 0.
std::string GetText(LView* view, PaneIDT id) {
  Str255 s = {0};
  UUI::GetDescriptor(view, id, s);
  return FromPascal(s);
}

// The broadcaster is stopped only for this scope, so showing a value that is already stored does
// not return through ListenToMessage as a new choice. A pane that is missing or is no LControl is
// passed over.
void SetValueQuietly(LView* view, PaneIDT id, long value) {
  LPane* pane = view->FindPaneByID(id);
  auto* control = dynamic_cast<LControl*>(pane);
  if (!control) return;
  StStopBroadcaster quiet(control);
  control->SetValue(SInt32(value));
}

void SetMenu(LView* view, PaneIDT id, short menuID) {
  auto* popup = dynamic_cast<LPopupButton*>(view->FindPaneByID(id));
  if (!popup) return;
  StStopBroadcaster quiet(popup);
  if (MenuRef menu = GetMenu(menuID)) popup->SetMacMenuH(menu, true);
}

// Null without a main window, and callers also have to allow for a view that holds no image.
CImageView* MainView() { return CPageMain::sMainUI ? CPageMain::sMainUI->GetImageView(false) : nullptr; }
bool MultiCrop() {
  CImageView* view = MainView();
  return view && view->GetMultiCropMode();
}
}  // namespace

const TItem<EColorMode> CPageMain::sStdColorModeItems(sStdColorModeTable, sStdColorModeTableCount);

// The language is asked once, here, and fixes the paper tables. The mode and resolution tables are
// only starting values: SetColorMenu and SetResolutionItems exchange them later.
CPageMain::CPageMain(LStream* stream)
    : LView(stream),
      mColorModeItems(&sColorModeItems),
      mResolutionItems(&sResolutionItemsPlat),
      mPaperSizeItems(USimLanguage::IsJapanese() ? &sPaperSizeJapItems : &sPaperSizeItems),
      mSupportedSizeItems(USimLanguage::IsJapanese() ? &sSupportedSizeItemsJap : &sSupportedSizeItems) {}

// The inherited step runs first, and the controls already exist inside the page by then, so they
// can be linked. The image view belongs to the main window, so sMainUI has to be set before the
// page is created or the crop messages from that view are not linked here.
void CPageMain::FinishCreateSelf() {
  LView::FinishCreateSelf();
  UReanimator::LinkListenerToControls(this, this, kListenerLinks);
  if (sMainUI) UUI::AddListener(sMainUI, FOUR_CHAR("ImgV"), this);
  for (const auto& icon : kMainIcons) UIcons::SetIcon(this, long(icon[0]), long(icon[1]));
}

void CPageMain::ListenToMessage(MessageT message, void* ioParam) {
  // A control's value message carries its new value; the others records of their own.
  const auto value = [ioParam] { return UUI::MessageValue(ioParam); };
  // The value is read only inside the cases that carry one. Read ahead of the switch, an
  // SConfParam or a crop rectangle would be taken for a control value.
  switch (message) {
    case FOUR_CHAR("ArrS"): OnScaleArrow(value(), true); break;
    case CLFEditText::msg_Confirm: OnConfirmDescriptor(static_cast<SConfParam*>(ioParam)); break;
    case FOUR_CHAR("CrMd"): OnColorMode(value(), 1); break;
    case FOUR_CHAR("PSiz"): OnPaperSize(value(), 1, 1, 1); break;
    case FOUR_CHAR("Reso"): OnResolution(value(), 1); break;
    case FOUR_CHAR("RsMc"): OnResetMultipleCrop(); break;
    case FOUR_CHAR("Unit"): OnUnits(value()); break;
    case FOUR_CHAR("mEMC"): OnEndMultiCrop(); break;
    case FOUR_CHAR("mCCd"):
      if (ioParam) OnCropChanged(*static_cast<TRect<double>*>(ioParam));
      break;
    case FOUR_CHAR("mCCi"):
      if (ioParam) OnCropChanging(*static_cast<TRect<double>*>(ioParam));
      break;
    case FOUR_CHAR("MuCp"): OnMultipleCrop(); break;
    case FOUR_CHAR("Prop"): OnKeepProportions(value(), 1); break;
    default: break;
  }
}

// The edit handlers return 1 when they refuse the text, so handled becomes true for a refusal and
// false for an accepted entry.
void CPageMain::OnConfirmDescriptor(SConfParam* param) {
  if (!param || !param->field) return;
  switch (param->field->GetPaneID()) {
    case kCustomRes: param->handled = OnResolutionEdit(param->byUser) != 0; break;
    case kScale: param->handled = OnScaleEdit(param->byUser, 1) != 0; break;
    case kInWidth:
    case kInHeight: param->handled = OnImageSizeEdit(long(param->field->GetPaneID()), param->byUser) != 0; break;
    case kOutWidth:
    case kOutHeight: param->handled = OnPrintSizeEdit(long(param->field->GetPaneID()), param->byUser) != 0; break;
    default: break;
  }
}

// Each handler is fed the row of the value already in its capability, so the controls are filled
// without changing the settings. The paper row equals the current one, so no question is asked,
// and OnColorMode gets fromUser 0 so that it does not exchange the resolution. A resolution
// outside the list goes in as row 0, which keeps the capability as it is.
void CPageMain::Initialize() {
  if (Reflective()) OnPaperSize(mSupportedSizeItems->GetIndex(UInt32(Cap(ICAP_SUPPORTEDSIZES))), 1, 0, 0);
  OnColorMode(mColorModeItems->GetIndex(EColorMode(Cap(kCapColorMode))), 0);
  const short row = mResolutionItems->GetIndex(UInt32(CapInt(ICAP_XRESOLUTION)));
  OnResolution(row < 0 ? 0 : row, 1);
  OnUnits(sUnitsItems.GetIndex(UInt32(Cap(kCapUnits))));
  OnScaleArrow(long(Cap(kCapScale)), true);
}

// Brings back the resolution held in kCapKeptResolution. If it has no row, it must be written to
// the capability beforehand, because OnResolution with row 0 takes whatever dpi stands there.
void CPageMain::EnterAdvanceMode() {
  if (!Shown() || !Reflective()) return;
  const unsigned long kept = Cap(kCapKeptResolution);
  short row = mResolutionItems->GetIndex(UInt32(kept));
  if (row < 0) {
    SetResolution(kept);
    row = 0;
  }
  OnResolution(row, 1);
}

// Returns false when the user declines the change of paper. OnPaperSize reports nothing itself, so
// the refusal is found by reading the capability again. Multiple crop is reset only after that, so
// a refusal leaves the crops alone.
bool CPageMain::LeaveAdvanceMode() {
  if (Cap(ICAP_SUPPORTEDSIZES) != 0) {
    if (Reflective()) {
      OnPaperSize(mSupportedSizeItems->GetIndex(0), 1, 1, 1);
      if (Cap(ICAP_SUPPORTEDSIZES) != 0) return false;
    } else {
      CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, 0, -1);
    }
  }
  if (MultiCrop()) {
    StDisableUpdate hold(sMainUI);
    OnResetMultipleCrop();
  }
  return true;
}

// The crop is in preview pixels, so dividing by the preview dpi gives inches: 600 pixels at 75 dpi
// are 8 inches, or 2400 pixels when scanning at 300. Without a crop the whole preview area is
// measured.
void CPageMain::GetImageValue(CImageValue& width, CImageValue& height, long) {
  TRect<double> crop;
  if (CImageView* view = MainView()) view->GetCropRect(crop);
  if (crop.IsEmpty() && sMainUI) crop = *sMainUI->GetPreviewScanRect();
  const double dpi = sMainUI ? double(sMainUI->GetPreviewDPI()) : 75.0;
  const double res = double(CapInt(ICAP_XRESOLUTION));
  width = CImageValue(crop.Width() / dpi, res, kUnitInches);
  height = CImageValue(crop.Height() / dpi, res, kUnitInches);
}

// The output size is read from the crop itself.
void CPageMain::SetImageValue(const CImageValue&, const CImageValue&, long) {}

// Changes the mode and all that hangs on it: colour setting, threshold, loaded images and, for a
// user's change, resolution. An index without a row in the current table changes nothing.
void CPageMain::OnColorMode(long index, unsigned char fromUser) {
  StStopListener deaf(this);
  const unsigned long old = Cap(kCapColorMode);
  const EColorMode* picked = mColorModeItems->GetValue(short(index));
  if (!picked) return;
  const unsigned long mode = *picked;
  if (Shown()) {
    // The colour setting is parked in kCapTempColorSetting on leaving colour and fetched from
    // there on return. Grey takes its own stored setting when entered from black and white, or
    // from colour under reflected light. Black and white gets 0.
    const int from = Kind(old), to = Kind(mode);
    if (from == 2 && to != 2) {
      CCapMgr::SetCapValue(kCapTempColorSetting, Cap(kCapColorSetting), -1);
      CCapMgr::SetCapValue(kCapColorSetting, to == 1 && Reflective() ? Cap(kCapGrayColorSetting) : 0, -1);
    } else if (from != 2 && to == 2) {
      CCapMgr::SetCapValue(kCapColorSetting, Cap(kCapTempColorSetting), -1);
    } else if (from != 2 && to != 2) {
      CCapMgr::SetCapValue(kCapColorSetting, to == 1 && from == 0 ? Cap(kCapGrayColorSetting) : 0, -1);
    }
    // Ends here only once the page is shown; during set-up the same mode runs on, so that the
    // popup and status line are filled.
    if (old == mode) return;
  }
  CCapMgr::SetCapValue(kCapColorMode, mode, -1);
  SetValueQuietly(this, kColorMode, index);
  StatusColorMode();

  CPageTone* tone = sMainUI ? sMainUI->GetPageTone() : nullptr;
  CPageHalftone* threshold = sMainUI ? sMainUI->GetPageHalftone() : nullptr;
  // Moving between modes of one kind, such as 3 and 4, skips this: the images need no conversion
  // and the threshold keeps its value.
  if (Kind(old) != Kind(mode) && sMainUI) {
    StDisableUpdateControls quiet(sMainUI);
    // Has to be read after the exchange above, since this is the setting every image is given
    // below.
    const auto setting = EColorSetting(Cap(kCapColorSetting));
    const unsigned long t = CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, 5);
    CCapMgr::SetCapValue(ICAP_THRESHOLD, t, 5);
    if (CMessageSender* sender = CMessageSender::GetCurrentSender()) sender->RemoveMessage(kFilterChanged, 0);
    if (CImage* preview = sMainUI->GetImage(false)) {
      CScanner* scanner = sMainUI->GetScanner();
      // Images are counted from 1 up to and including the count, and an index may yield no image.
      for (long i = 1; i <= sMainUI->GetImageCount(); ++i) {
        CImage* image = sMainUI->GetIndImage(i);
        CImageView* view = sMainUI->GetIndImageView(i);
        if (!image) continue;
        StDisableRefresh hold(image);
        StTargetImage target(tone, image, view);
        // Conversion comes first, so that the colour setting, automatic tone and threshold that
        // follow work on an image already in the new mode.
        image->ConvertColor(EColorMode(mode), false);
        image->SetColorSetting(setting, false, scanner ? scanner->GetCMProf(EProfileType(0), 0) : nullptr,
                               scanner ? scanner->GetCMProf(EProfileType(1), 0) : nullptr);
        if (tone) tone->CheckAutoTone(0, 0, image, view);
        sMainUI->ExecAutoToneAdjust(image, view, true, true);
        if (mode == 0) {
          // The page's SetThreshold only shows the number, so the image has to be given the same
          // value separately.
          if (threshold) threshold->SetThreshold(t);
          image->SetThreshold(t, false);
        }
      }
      preview->ImageProcessing(0, long(preview->GetHeight()), 1, 1);
    } else {
      if (tone) tone->OnAllReset();
      if (mode == 0 && threshold) threshold->SetThreshold(t);
    }
    sMainUI->RefreshImage(nullptr);
  }

  // Only a user's step into or out of black and white exchanges the resolution. Going in stores
  // the present dpi and takes the scanner's default; coming out restores it. Colour at 300 dpi
  // therefore returns to 300 after a spell in black and white.
  if (fromUser && (old == 0) != (mode == 0)) {
    unsigned long r;
    if (mode == 0) {
      CCapMgr::SetCapValue(kCapKeptResolution, CapInt(ICAP_XRESOLUTION), -1);
      r = static_cast<unsigned long>(CScanner::GetDPI(EDefaultResMode(1), 0));
    } else {
      r = Cap(kCapKeptResolution);
    }
    short row = mResolutionItems->GetIndex(UInt32(r));
    if (row < 0) {
      SetResolution(r);
      row = 0;
    }
    // With control updates disabled, DrawCropSize inside OnResolution returns at once, so the
    // sizes are drawn at the end of this method, after the guard is gone.
    StDisableUpdateControls quiet(sMainUI);
    OnResolution(row, 1);
  }

  if (tone) tone->UpdateHistogram(false);
  if (sMainUI) {
    StDisableUpdate hold(sMainUI);
    sMainUI->UpdateControls();
  }
  CImageValue w, h;
  GetImageValue(w, h, 0);
  DrawCropSize(w, h);
  Redraw(this);
}

// A row number means something only for the matching table and menu, so both are exchanged
// together. The popup's row and the capability are left to the caller.
void CPageMain::SetColorMenu(bool standard) {
  const bool contact = CScanner::GetDeviceType(EDeviceType(1)) == 0;
  mColorModeItems = standard ? &sStdColorModeItems : &sColorModeItems;
  SetMenu(this, kColorMode,
          standard ? (contact ? MENU_StdColorModeForCIS : MENU_StdColorModeForCCD)
                   : (contact ? MENU_ColorModeForCIS : MENU_ColorModeForCCD));
}

// Standard modes are offered when kCapSixteenBit is 0 or multiple crop is on. The replacements 5
// to 3 and 2 to 1 stay within one kind, so the capability can be written directly, without
// OnColorMode converting the images. With apply 0 only the menu changes.
void CPageMain::DoApllyColorMenu(unsigned char apply) {
  if (Reflective()) {
    LPane* pane = FindPaneByID(kColorMode);
    StHideItem hidden(pane);
    const bool standard = Cap(kCapSixteenBit) == 0 || MultiCrop();
    SetColorMenu(standard);
    if (apply) {
      // A mode the new menu has no row for becomes its nearest neighbour there.
      if (standard && Cap(kCapColorMode) == 5) CCapMgr::SetCapValue(kCapColorMode, 3, -1);
      if (!standard && Cap(kCapColorMode) == 2) CCapMgr::SetCapValue(kCapColorMode, 1, -1);
      SetValueQuietly(this, kColorMode, mColorModeItems->GetIndex(EColorMode(Cap(kCapColorMode))));
    }
  }
  StatusColorMode();
}

void CPageMain::AdjustColorMode() { OnColorMode(mColorModeItems->GetIndex(EColorMode(Cap(kCapColorMode))), 0); }

// The mode's name is read from the popup of the page in use, so the popup must already show the
// new row when this is called.
void CPageMain::StatusColorMode() {
  if (!sMainUI) return;
  StHideItem text(sMainUI, FOUR_CHAR("stCM"));
  StHideItem icon(sMainUI, FOUR_CHAR("stCI"));
  const int kind = Kind(Cap(kCapColorMode));
  UIcons::SetIcon(sMainUI, FOUR_CHAR("stCI"), short(kind == 0 ? 20206 : kind == 1 ? 20205 : 20200));
  Str255 name = {0};
  if (sMainUI->IsAdvancedMode())
    UUI::GetMenuInfoText(this, kColorMode, name, 0);
  else if (CPageSimple* simple = sMainUI->GetPageSimple())
    UUI::GetMenuInfoText(simple, FOUR_CHAR("sIms"), name, 0);
  UUI::SetDescriptor(sMainUI, FOUR_CHAR("stCM"), name, true);
}

// Stores the paper code and, with apply set, passes the change to the main window. The current row
// must be read before the capability is written, because both the question and the last argument
// of SetPaperSize compare against it.
void CPageMain::OnPaperSize(long index, unsigned char apply, unsigned char resetTone, unsigned char clearCrop) {
  const short cur = mSupportedSizeItems->GetIndex(UInt32(Cap(ICAP_SUPPORTEDSIZES)));
  const UInt32* code = mSupportedSizeItems->GetValue(short(index));
  if (!code) return;
  {
    StStopListener deaf(this);
    // Any answer but 1 puts the popup back by calling this method with the current row. That call
    // cannot ask again, since its index equals cur, and apply 0 keeps it from SetPaperSize.
    if (index != cur && sMainUI && sMainUI->GetImage(false) && ShowMessage(kPaperQuestion, nullptr, 0) != 1) {
      OnPaperSize(cur, 0, 1, 1);
      return;
    }
  }
  {
    StDisableUpdate hold(sMainUI);
    StStopListener deaf(this);
    CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, *code, -1);
    StHideItem hidden(this, kPaperSize);
    SetValueQuietly(this, kPaperSize, index);
  }
  if (!sMainUI) return;
  if (apply) sMainUI->SetPaperSize(resetTone, resetTone, clearCrop, apply && resetTone && clearCrop && index != cur);
  sMainUI->UpdateControls();
}

// The unit is stored before the sizes are drawn because DrawCropSize reads it from the capability.
// Pixel fields then accept whole numbers only, while inches and centimetres need the decimal
// filter.
void CPageMain::OnUnits(long index) {
  StStopListener deaf(this);
  const UInt32* unit = sUnitsItems.GetValue(short(index));
  if (!unit) return;
  CCapMgr::SetCapValue(kCapUnits, *unit, -1);
  SetValueQuietly(this, kUnit, index);
  if (sMainUI) sMainUI->AdjustRulers(true);
  CImageValue w, h;
  GetImageValue(w, h, 0);
  DrawCropSize(w, h);
  for (PaneIDT id : {kInWidth, kInHeight, kOutWidth, kOutHeight}) {
    auto* field = dynamic_cast<LEditText*>(FindPaneByID(id));
    if (!field) continue;
    if (*unit == kUnitPixels) field->SetKeyFilter(LEditText::keyFilter_Integer);
    else field->SetKeyFilter(&UUIKeyFilters::DecimalField);
  }
}

// Black and white and any colour setting other than 0 rule automatic tone out, as does an active
// kCapVexaC where that is available. Multiple crop offers it even when kCapAutoTone is 0.
bool CPageMain::AutoToneAvailable(CImage*) {
  const bool offered = Cap(kCapAutoTone) != 0 || MultiCrop();
  const bool restoring = sMainUI && sMainUI->IsAvailableVexaC() && Cap(kCapVexaC) != 0;
  return Cap(kCapColorMode) != 0 && Cap(kCapColorSetting) == 0 && offered && !restoring;
}

// True when there is no single crop to measure or the controls are held. With a light path of 1 an
// image is needed; otherwise the size is shown without one. DrawCropSize relies on this test for a
// non-null sMainUI.
bool CPageMain::IgnoreDrawCropSize() {
  CImageView* view = MainView();
  if (!sMainUI || !view || view->GetMultiCropMode()) return true;
  const bool something = view->GetImage() || sMainUI->GetImage(false) || Cap(ICAP_LIGHTPATH) != 1;
  return !something || sMainUI->IsDisableUpdateControls();
}

// Index 0 means "use the dpi already in the capability". If that dpi has a row, the popup moves to
// it: after 300 is typed, it shows the row of 300. A dpi without a row leaves the popup on row 0.
void CPageMain::OnResolution(long index, unsigned char) {
  StStopListener deaf(this);
  CImageView* view = MainView();
  const double d = view && view->GetImage() ? double(view->GetImage()->GetResolution())
                   : sMainUI                ? double(sMainUI->GetPreviewDPI())
                                            : 75.0;
  CImageValue w, h;
  // Must be measured before the crop is touched; these lengths are what the new crop and the new
  // pixel counts are built from.
  GetImageValue(w, h, 0);
  unsigned long res = CapInt(ICAP_XRESOLUTION);
  const short cur = mResolutionItems->GetIndex(UInt32(res));
  // The same row can mean another dpi once SetResolutionItems has exchanged the list, so the flag
  // overrules this exit. A dpi without a row gives cur below 0, which never equals index 0.
  if (Shown() && !mResolutionListChanged && index == cur) return;
  mResolutionListChanged = 0;
  if (index == 0) {
    index = cur < 0 ? 0 : cur;
  } else if (const UInt32* dpi = mResolutionItems->GetValue(short(index))) {
    res = *dpi;
    SetResolution(res);
  }
  {
    StHideItem hidden(this, kResolution);
    if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(kResolution))) {
      StStopBroadcaster quiet(popup);
      // Row 0 is within reach only while the dpi has no row of its own. The minimum is set first,
      // since the control holds its value within its limits and would not accept 0 above a minimum
      // of 1.
      popup->SetMinValue(index != 0 ? 1 : 0);
      popup->SetValue(SInt32(index));
    }
  }
  SetText(this, kCustomRes, std::to_string(res));
  if (sMainUI) {
    SetText(sMainUI, FOUR_CHAR("stRs"), std::to_string(res) + " " + ListText(kResolutionNameList, 1));
    sMainUI->AdjustRulers(true);
    sMainUI->UpdateControls();
  }

  // The crop keeps its length on the glass, held inside the largest area and above the
  // smallest crop at the image's resolution.
  double maxW = 0, maxH = 0;
  TRect<double> area;
  GetMaxAreaSize(EColorMode(Cap(kCapColorMode)), static_cast<unsigned long>(d), &maxW, &maxH, &area, nullptr);
  long minDPI = 300;
  // Unless the main window supplies others, the smallest crop is 48 pixels at 300 dpi, or 0.16
  // inch; in a 75 dpi preview that is 12 pixels.
  SDimension32 minSize = {48, 48};
  if (sMainUI) sMainUI->GetMinCropSize(minDPI, minSize);
  const double minW = ConvertRes_<double>(double(minSize.width), double(minDPI), d);
  const double minH = ConvertRes_<double>(double(minSize.height), double(minDPI), d);
  TRect<double> crop;
  if (view) view->GetCropRect(crop);
  // An absent crop stays absent; raising it to the minimum would create one the user never drew.
  if (crop.Width() < DBL_EPSILON || crop.Height() < DBL_EPSILON) {
    crop = TRect<double>();
  } else {
    // A dpi of 0 would shrink the crop to a point, so about 66.7 is used instead. The lengths are
    // in centimetres: 10.16 / 2.54 is 4 inches, or 300 pixels at 75 dpi.
    const double at = d == 0 ? 3200.0 / 48.0 : d;
    crop.right = crop.left + w.GetCm(-1, 0) / 2.54 * at;
    crop.bottom = crop.top + h.GetCm(-1, 0) / 2.54 * at;
    const TRect<double> inside = crop.SectRect(area);
    if (!inside.IsEmpty()) crop = inside;
    // The minimum is applied after the clipping and so has the last word; left and top stay put
    // while right and bottom move.
    crop.right = crop.left + std::max(minW, crop.Width());
    crop.bottom = crop.top + std::max(minH, crop.Height());
  }
  if (view) {
    // The guard at the top silences this page alone; stopping the view keeps its other listeners
    // from taking this for a crop drawn by the user.
    StStopBroadcaster quiet(view);
    view->SetCropRect(crop, true);
  }

  // The pixels follow the new resolution; the length stays.
  w.SetPx(w.GetCm(-1, 0) / 2.54 * double(res), -1);
  h.SetPx(h.GetCm(-1, 0) / 2.54 * double(res), -1);
  // The same clipping is repeated in output pixels. With an area 2550 pixels wide and a crop of
  // 2600 from its left edge, the width becomes 2550. A crop lying wholly outside falls back to the
  // minimum size.
  if (!area.IsEmpty()) {
    TRect<double> areaAt, cropAt;
    GetContrastBounds<double>(long(d), area, long(res), areaAt);
    GetContrastBounds<double>(long(d), crop, long(res), cropAt);
    if (cropAt.IsEmpty()) cropAt = areaAt;
    cropAt.right = cropAt.left + w.GetPx(-1, 0);
    cropAt.bottom = cropAt.top + h.GetPx(-1, 0);
    const TRect<double> shown = areaAt.SectRect(cropAt);
    if (!shown.IsEmpty()) {
      w.SetPx(shown.Width(), -1);
      h.SetPx(shown.Height(), -1);
    }
    const double minWAt = ConvertRes_<double>(double(minSize.width), double(minDPI), double(res));
    const double minHAt = ConvertRes_<double>(double(minSize.height), double(minDPI), double(res));
    w.SetPx(std::max(minWAt, shown.IsEmpty() ? 0.0 : shown.Width()), -1);
    h.SetPx(std::max(minHAt, shown.IsEmpty() ? 0.0 : shown.Height()), -1);
  }
  SetImageValue(w, h, 0);
  DrawCropSize(w, h);
  SetScaleMax();
}

// A limit of -1 means that the scanner's own list decides; multiple crop sets an upper bound
// instead. Text that is no number becomes 0. A refused entry leaves the capability alone and the
// field gets the stored dpi again.
unsigned char CPageMain::OnResolutionEdit(unsigned char showError) {
  const long r = std::atol(GetText(this, kCustomRes).c_str());
  long limit = -1;
  if (MultiCrop()) {
    if (Reflective()) {
      auto* popup = dynamic_cast<LPopupButton*>(FindPaneByID(kResolution));
      const bool capped = popup && GetMenuID(popup->GetMacMenuH()) == 16012;
      limit = capped ? CScanner::GetDPI(EDefaultResMode(2), 0) : 600;
    } else {
      limit = CScanner::GetDPI(EDefaultResMode(7), 0);
    }
  }
  if (IsValidResolution(r, limit)) {
    SetResolution(static_cast<unsigned long>(r));
    OnResolution(0, 0);
    return 0;
  }
  if (showError && Shown()) ShowResolutionError(limit < 0 ? nullptr : &limit);
  SetText(this, kCustomRes, std::to_string(CapInt(ICAP_XRESOLUTION)));
  return 1;
}

// The list must be ascending. Between its first two entries any dpi is valid; above that only the
// entries themselves are. With 50, 600, 1200, 2400 the values 350 and 1200 pass, while 900 is
// refused. When max is given, only the first entry and max count.
bool CPageMain::IsValidResolution(long dpi, long max) {
  long count = 0;
  const SInt32* list = CScanner::GetDPIList(EDefaultResMode(17), count);
  if (!list || count <= 0) return false;
  if (max != -1) return list[0] <= dpi && dpi <= max;
  if (dpi < list[0] || dpi > list[count - 1]) return false;
  for (long i = 1; i + 1 < count; ++i)
    if (dpi > list[i] && dpi < list[i + 1]) return false;
  return true;
}

void CPageMain::ShowResolutionError(const long* max) {
  long count = 0;
  const SInt32* list = CScanner::GetDPIList(EDefaultResMode(17), count);
  if (!list || count <= 0) return;
  SResParam param = {};
  uint32_t values[10] = {};
  if (max) {
    values[0] = uint32_t(list[0]);
    values[1] = uint32_t(*max);
    param.count = 2;
  } else {
    // The message takes at most the ten values the array holds, so a longer list is cut.
    for (long i = 0; i < count && i < 10; ++i) values[i] = uint32_t(list[i]);
    param.count = uint32_t(count < 10 ? count : 10);
  }
  param.values = values;
  ShowMessage(max ? kMultiCropResolutionError : kResolutionError, &param, 0);
}

// The flag makes the next OnResolution run in full even if the row number is unchanged. Only the
// pointer is kept, so the table must outlive its use here.
void CPageMain::SetResolutionItems(const TItem<UInt32>* items) {
  mResolutionItems = items;
  mResolutionListChanged = 1;
}

// The pane's user constant holds the last percentage beside the text. Passing 0 shows that number
// again: after 150, a call with 0 writes "150".
void CPageMain::UpdateScaleValue(long percent) {
  LPane* field = FindPaneByID(kScale);
  if (!field) return;
  if (percent == 0) percent = long(field->GetUserCon());
  SetText(this, kScale, std::to_string(percent));
  field->SetUserCon(SInt32(percent));
}

// While the sizes are not being drawn, the stored number is used instead of the text in the field.
long CPageMain::GetScaleValue() {
  if (!IgnoreDrawCropSize()) return std::atol(GetText(this, kScale).c_str());
  LPane* field = FindPaneByID(kScale);
  return field ? long(field->GetUserCon()) : 0;
}

// The percentage goes into both the text and the user constant, so OnScaleEdit reads the same
// number whichever one GetScaleValue picks. No error is shown; a value out of range falls back to
// the capability's.
void CPageMain::OnScaleArrow(long percent, bool keepTarget) {
  StStopListener deaf(this);
  {
    StHideItem hidden(this, kScale);
    UpdateScaleValue(percent);
  }
  auto* field = dynamic_cast<CLFEditText*>(FindPaneByID(kScale));
  if (field && field->IsEnabled() && (field->IsOnDuty() || keepTarget)) UUI::SwitchTarget(this, kScale);
  OnScaleEdit(0, keepTarget);
  Redraw(this);
}

unsigned char CPageMain::OnScaleEdit(unsigned char showError, unsigned char selectAll) {
  StStopListener deaf(this);
  // A negative entry turns into a very large unsigned number and is refused by the upper limit.
  const unsigned long v = static_cast<unsigned long>(GetScaleValue());
  if (v == Cap(kCapScale)) showError = 0;
  auto* range = dynamic_cast<CCapRange*>(CCapMgr::GetCapMgr() ? CCapMgr::GetCapMgr()->GetCapability(kCapScale, false)
                                                                 : nullptr);
  const unsigned long lo = range ? UInt32(range->GetMinValue()) : 25, hi = range ? UInt32(range->GetMaxValue()) : 400;
  if (v < lo || v > hi) {
    if (showError && Shown()) {
      UInt32 packed = MakeUInt32_(UInt16(lo), UInt16(hi));
      ShowMessage(kScaleError, &packed, 0);
    }
    UpdateScaleValue(long(Cap(kCapScale)));
    return 1;
  }
  CCapMgr::SetCapValue(kCapScale, v, -1);
  bool changed = false;
  if (sMainUI) {
    CImage* preview = sMainUI->GetImage(false);
    // Compared before SetScale, since afterwards the preview would always equal v and the change
    // would go unannounced.
    changed = preview && preview->GetScale() != v;
    if (sMainUI->IsSimpleMode()) {
      if (preview) preview->SetScale(v);
    } else {
      for (long i = 1; i <= sMainUI->GetImageCount(); ++i)
        if (CImage* image = sMainUI->GetIndImage(i)) image->SetScale(v);
    }
  }
  {
    StHideItem hidden(this, kScaleArrows);
    SetValueQuietly(this, kScaleArrows, long(v));
  }
  UpdateScaleValue(long(v));
  CImageValue w, h;
  GetImageValue(w, h, 0);
  DrawCropSize(w, h);
  if (selectAll) UUI::SelectAllText(this, kScale);
  if (changed && Shown())
    if (CMessageSender* sender = CMessageSender::GetCurrentSender()) sender->SendMessage(nullptr, kScaleChanged, v, 0);
  return 0;
}

// Works the scale out from a typed output size. Returns 1 when the size is refused, after drawing
// the real sizes over the text.
unsigned char CPageMain::OnPrintSizeEdit(long paneId, unsigned char showError) {
  const unsigned long unit = Cap(kCapUnits);
  const short decimals = unit == kUnitPixels ? 0 : 2;
  CImageValue w, h;
  GetImageValue(w, h, 0);
  auto redraw = [&] { DrawCropSize(w, h); };
  CImageView* view = MainView();
  CImageValue sw = w, sh = h;
  // On an odd rotation DrawCropSize shows width and height exchanged, so the typed field has to be
  // matched with the exchanged pair. The originals stay as they are, because DrawCropSize does its
  // own exchange.
  if (view && (view->GetRotate() & 1)) Swap_(sw, sh);
  const bool width = paneId == long(kOutWidth);
  const double in = (width ? sw : sh).GetValue(unit, -1, false);
  Str255 typed = {0};
  UUI::GetDescriptor(this, PaneIDT(paneId), typed);
  const double e = StrToDouble(typed, 1);
  double ow = 0, oh = 0;
  CImage* image = view ? view->GetImage() : nullptr;
  CLumiformUI::CalcPrintSize(sw, sh, unit, ow, oh, image ? image->GetScale() : 0);
  CImageValue::OmitValue(ow, decimals);
  CImageValue::OmitValue(oh, decimals);
  // Both outputs are first cut to the decimals on display, so confirming an untouched field does
  // not recalculate the scale and shift it through rounding.
  if ((width ? ow : oh) == e) {
    redraw();
    return 0;
  }
  auto* range = dynamic_cast<CCapRange*>(CCapMgr::GetCapMgr() ? CCapMgr::GetCapMgr()->GetCapability(kCapScale, false)
                                                                 : nullptr);
  const double lo = range ? double(UInt32(range->GetMinValue())) : 25, hi = range ? double(UInt32(range->GetMaxValue())) : 400;
  // With no crop there is no input length to scale from: the entry is refused, never divided by.
  Rect crop = {0, 0, 0, 0};
  if (view) view->GetCropRect(crop);
  const bool cropped = view && !TRect<double>(crop).IsEmpty();
  // The limits come from unsigned numbers or the defaults, so -1 is always below the lower one and
  // leads to the refusal.
  const double p = cropped && in > 0 ? 100.0 * e / in : -1;
  if (p < lo || p > hi) {
    if (showError && Shown()) ShowMessage(kSizeError, nullptr, 0);
    redraw();
    return 1;
  }
  redraw();
  // Adding 0.005 before the multiplication rounds to the nearest percent: 6.11 inches typed for a
  // 4 inch crop is 152.75 percent and gives 153.
  double scale = std::floor(100.0 * (e / in + 0.005));
  scale = scale < lo ? lo : scale > hi ? hi : scale;
  UpdateScaleValue(long(scale));
  OnScaleEdit(0, 1);
  return 0;
}

// Above the scanner's limit the scale is simply set to 100. Otherwise the arrows and the
// capability both get the new maximum before any scale is lowered, because OnScaleEdit checks
// against it: with a maximum of 200, an image at 300 is brought to 200.
void CPageMain::SetScaleMax() {
  const long res = long(CapInt(ICAP_XRESOLUTION));
  if (res > CScanner::GetDPI(EDefaultResMode(6), 0)) {
    OnScaleArrow(100, true);
    return;
  }
  const unsigned long max = CLumiformUI::CalculateScaleMax(res);
  {
    StHideItem hidden(this, kScaleArrows);
    auto* arrows = dynamic_cast<LControl*>(FindPaneByID(kScaleArrows));
    auto* range = dynamic_cast<CCapRange*>(CCapMgr::GetCapMgr() ? CCapMgr::GetCapMgr()->GetCapability(kCapScale, false)
                                                                   : nullptr);
    if ((arrows && UInt32(arrows->GetMaxValue()) != max) || (range && UInt32(range->GetMaxValue()) != max)) {
      if (arrows) arrows->SetMaxValue(SInt32(max));
      if (range) range->SetMaxValue(max);
    }
  }
  if (!sMainUI) return;
  if (!sMainUI->GetImage(false) && Reflective() && Cap(kCapScale) > max) OnScaleArrow(long(max), false);
  for (long i = 1; i <= sMainUI->GetImageCount(); ++i)
    if (CImage* image = sMainUI->GetIndImage(i))
      if (image->GetScale() > max) OnScaleArrow(long(max), false);
}

// Writes 100 straight to the capability and the preview, bypassing OnScaleEdit, so no range check
// is made and no message is sent.
void CPageMain::ScaleAdjust() {
  CCapMgr::SetCapValue(kCapScale, 100, -1);
  if (sMainUI)
    if (CImage* preview = sMainUI->GetImage(false)) preview->SetScale(100);
  SetValueQuietly(this, kScaleArrows, 100);
}

void CPageMain::DrawCropSize(const CImageValue& width, const CImageValue& height) {
  if (IgnoreDrawCropSize()) return;
  StHideItem vertical(sMainUI, FOUR_CHAR("stVt"));
  StHideItem horizontal(sMainUI, FOUR_CHAR("stHz"));
  const unsigned long unit = Cap(kCapUnits);
  const short decimals = unit == kUnitPixels ? 0 : 2;
  double w = width.GetValue(unit, -1, false), h = height.GetValue(unit, -1, false);
  double ow = 0, oh = 0;
  CLumiformUI::CalcPrintSize(width, height, unit, ow, oh, 0);
  CImageView* view = MainView();
  // The exchange comes after CalcPrintSize, which works on the unrotated sizes; input and output
  // must be turned together to keep the fields in pairs.
  if (view && (view->GetRotate() & 1)) {
    std::swap(w, h);
    std::swap(ow, oh);
  }
  SetText(this, kInWidth, Number(w, decimals));
  SetText(this, kInHeight, Number(h, decimals));
  SetText(this, kOutWidth, Number(ow, decimals));
  SetText(this, kOutHeight, Number(oh, decimals));
  const std::string name = ListText(kUnitNameList, short(unit == kUnitInches ? 1 : unit == kUnitCentimetres ? 2 : 3));
  SetText(sMainUI, FOUR_CHAR("stHz"), Number(ow, decimals) + " " + name);
  SetText(sMainUI, FOUR_CHAR("stVt"), Number(oh, decimals) + " " + name);
  StatusNum(width, height);
}

void CPageMain::DrawCropSize(double width, double height) {
  CImageValue w, h;
  CalcCropSize(width, height, &w, &h, nullptr);
  DrawCropSize(w, h);
}

// Picks the largest unit that gives at least 1, with powers of 1024: 3,145,728 bytes become 3 with
// item 2. Very small sizes are shown as 0.01 so that they do not round to zero. It writes to
// sMainUI untested, relying on DrawCropSize having checked it.
void CPageMain::StatusNum(const CImageValue& width, const CImageValue& height) {
  const uint64_t b = GetCurrentImageSize(width, height, 0);
  double number;
  short item;
  if (b >= (uint64_t(1) << 30)) {
    number = double(b) / double(uint64_t(1) << 30);
    item = 3;
  } else if (b >= (uint64_t(1) << 20)) {
    number = double(b) / double(uint64_t(1) << 20);
    item = 2;
  } else {
    number = double(b) / 1024.0;
    if (number < 0.01) number = 0.01;
    item = 1;
  }
  Str255 text;
  DoubleToStr(number, text, 2);
  CutZero(text);
  StHideItem hidden(sMainUI, FOUR_CHAR("stIS"));
  SetText(sMainUI, FOUR_CHAR("stIS"), FromPascal(text) + " " + ListText(kByteNameList, item));
}

uint64_t CPageMain::GetCurrentImageSize(const CImageValue& width, const CImageValue& height, unsigned long scale) {
  double ow = 0, oh = 0;
  CLumiformUI::CalcPrintSize(width, height, kUnitPixels, ow, oh, scale);
  // Fractions of a pixel are dropped, and sizes that are not positive become 0, since converting a
  // negative double to an unsigned integer is undefined.
  const uint64_t w = ow > 0 ? uint64_t(ow) : 0, h = oh > 0 ? uint64_t(oh) : 0;
  switch (Cap(kCapColorMode)) {
    // Black and white packs eight pixels into a byte and fills each row up to a whole byte: 2550
    // pixels take 319 bytes, so 3300 rows need 1,052,700. The other modes use 1, 2, 6 or, by
    // default, 3 bytes a pixel.
    case 0: return (w + 7) / 8 * h;
    case 1: return w * h;
    case 2: return 2 * w * h;
    case 5: return 6 * w * h;
    default: return 3 * w * h;
  }
}
