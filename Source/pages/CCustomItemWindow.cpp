/*
 * Runs the dialog that edits a purpose's custom output sizes, working on the copies held in
 * mItems. Setup fills the copies, the list and the units popup, and needs the panes that
 * FinishCreate has looked up. After that, ListenToMessage hands control, list and field messages
 * to the handlers. mWidth and mHeight hold the lengths being edited; the fields show them rounded
 * in the popup's unit, and Savearia stores the lengths, not the text. List rows and mItems share
 * the same 1-based numbers, so both must change together.
 */
#include "CCustomItemWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CBalloon.h"
#include "CLFEditText.h"
#include "COutputSizeItem.h"
#include "CPurposeItem.h"
#include "CScanner.h"
#include "CSimpleList.h"
#include "LPopupButton.h"
#include "LocalizedNumber.h"
#include "Menus.h"
#include "Resources.h"
#include "SBalloonTip.h"
#include "StStopListener.h"
#include "TextUtils.h"
#include "UDesktop.h"
#include "UKeyFilters.h"
#include "UReanimator.h"
#include "USimLanguage.h"
#include "UUI.h"
#include "UUIKeyFilters.h"

namespace {

constexpr PaneIDT kName = FOUR_CHAR("Taru");
constexpr PaneIDT kWidth = FOUR_CHAR("Haba");
constexpr PaneIDT kHeight = FOUR_CHAR("Taka");
constexpr PaneIDT kUnits = FOUR_CHAR("Cont");
constexpr PaneIDT kList = FOUR_CHAR("Seru");
constexpr PaneIDT kSave = FOUR_CHAR("Hozo");
constexpr PaneIDT kDelete = FOUR_CHAR("Saku");
constexpr PaneIDT kAdd = FOUR_CHAR("Tuka");
constexpr PaneIDT kClose = FOUR_CHAR("Toji");
constexpr MessageT kMsgName = FOUR_CHAR("TARU");
constexpr MessageT kMsgWidth = FOUR_CHAR("HABA");
constexpr MessageT kMsgHeight = FOUR_CHAR("TAKA");
constexpr MessageT kMsgUnits = FOUR_CHAR("CONT");
constexpr MessageT kMsgSave = FOUR_CHAR("HOZO");
constexpr MessageT kMsgDelete = FOUR_CHAR("SAKU");
constexpr MessageT kMsgAdd = FOUR_CHAR("TUKA");
constexpr MessageT kMsgClose = FOUR_CHAR("TOJI");

constexpr ResIDT kControlList = 138;
constexpr ResIDT kPrintUnitsMenu = 17003;
constexpr ResIDT kScreenUnitsMenu = 17004;
constexpr short kTipsList = 16110;
constexpr short kBaseNameList = 17084;
constexpr EDefaultResMode kScreenResMode = EDefaultResMode(19);

// The ten ids of custom sizes, in the order they are handed out.
constexpr UInt32 kCustomIDs[CCustomItemWindow::kMaxSizes] = {0x47002000, 0x47004000, 0x47008000, 0x47010000,
                                                             0x47020000, 0x47040000, 0x47080000, 0x47100000,
                                                             0x47200000, 0x47400000};

// Built on first use. The constructor adds each window and the destructor removes it, so
// DeleteWindowsOf finds the live ones here.
std::vector<CCustomItemWindow*>& OpenWindows() {
  static std::vector<CCustomItemWindow*> windows;
  return windows;
}

short Decimals(unsigned long unit) { return unit == kUnitPixels ? 0 : 2; }

// Both flags are true, so case and accents count: "Card" and "card" are two different names.
bool SameText(ConstStr255Param a, ConstStr255Param b) { return EqualString(a, b, true, true); }

// A crop-size row's width or height in pixels at the resolution.
double CropPixels(ECropMode mode, bool width, double resolution) {
  // A row with a resolution is rescaled: 2400 at 1200 per inch becomes 600 pixels at 300. A row
  // with resolution 0 is taken as pixels already, which also keeps the division from meeting a
  // zero.
  const SCropSize row = CScanner::GetCropSize(mode);
  const double pixels = width ? double(row.width) : double(row.height);
  return row.resolution ? pixels * resolution / double(row.resolution) : pixels;
}

}  // namespace

CCustomItemWindow::CCustomItemWindow(const SWindowInfo& info, LCommander* super) : CLFWindow(info, super) {
  OpenWindows().push_back(this);
}

// The working copies are deleted with the window, and mData.items points at mItems itself, so a
// receiver of msg_Result must be done with that array before the window goes.
CCustomItemWindow::~CCustomItemWindow() {
  auto& open = OpenWindows();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  CloseBalloonHelp(mBalloon);
  for (ArrayIndexT i = mItems.GetCount(); i >= 1; --i) delete mItems[i];
}

void CCustomItemWindow::DeleteWindowsOf(const TArray<CSimItem*>* registry) {
  // Walks a copy, because each delete erases the window from OpenWindows and would upset a loop
  // over the original.
  const std::vector<CCustomItemWindow*> open = OpenWindows();
  for (CCustomItemWindow* window : open)
    if (window->mPurpose && window->mPurpose->GetRegistry() == registry) delete window;
}

void CCustomItemWindow::FinishCreate() {
  CLFWindow::FinishCreate();
  mList = dynamic_cast<CSimpleList*>(FindPaneByID(kList));
  if (mList) mList->AddListener(this);
  UReanimator::LinkListenerToControls(this, this, kControlList);
  mNameField = dynamic_cast<CLFEditText*>(FindPaneByID(kName));
  mWidthField = dynamic_cast<CLFEditText*>(FindPaneByID(kWidth));
  mHeightField = dynamic_cast<CLFEditText*>(FindPaneByID(kHeight));
  for (CLFEditText* field : {mNameField, mWidthField, mHeightField})
    if (field) field->AddListener(this);
}

// Every conversion between pixels and physical units in this dialog goes through this resolution,
// so the limits and both lengths are on one scale. Without a purpose it is 300.
unsigned long CCustomItemWindow::GetItemSrcResolution() const {
  if (mPurpose && mPurpose->IsScreenItem()) return static_cast<unsigned long>(CScanner::GetDPI(kScreenResMode, 0));
  return mPurpose ? mPurpose->GetResolution() : 300;
}

unsigned long CCustomItemWindow::GetDefaultUnits() const {
  const bool print = mPurpose && mPurpose->IsPrintItem();
  if (USimLanguage::Get() == USimLanguage::kEnglish) return print ? kUnitInches : kUnitPixels;
  return print ? kUnitCentimetres : kUnitPixels;
}

// Only a print item has a choice: index 1 is centimetres and any other index inches. For other
// purposes the answer is pixels, whatever the index.
unsigned long CCustomItemWindow::GetIndexToUnits(long index) const {
  if (!mPurpose || !mPurpose->IsPrintItem()) return kUnitPixels;
  return index == 1 ? kUnitCentimetres : kUnitInches;
}

// Pixels and centimetres both give 1, as each is the first unit of its own menu. The index turns
// back into the same unit only while the menu fits the kind of purpose.
long CCustomItemWindow::GetUnitsToIndex(unsigned long unit) {
  return unit == kUnitCentimetres || unit == kUnitPixels ? 1 : 2;
}

unsigned long CCustomItemWindow::PopupUnit() const { return GetIndexToUnits(UUI::GetValue(const_cast<CCustomItemWindow*>(this), kUnits)); }

// Appends to mItems and to the list without clearing them, so it expects a fresh window whose
// FinishCreate has run.
void CCustomItemWindow::Setup(CPurposeItem* purpose) {
  mPurpose = purpose;
  if (auto* popup = dynamic_cast<LPopupButton*>(FindPaneByID(kUnits))) {
    if (MenuRef menu = GetMenu(purpose && purpose->IsPrintItem() ? kPrintUnitsMenu : kScreenUnitsMenu))
      popup->SetMacMenuH(menu, true);
    // Comes after the menu is set, so that the control's range fits the new menu.
    popup->SetMenuMinMax();
  }
  if (purpose && purpose->GetSubItems()) {
    // The copies belong to the purpose's tree, as its own sizes do.
    StSimItemRegistry scope(purpose->GetRegistry());
    TArray<CSimItem*>& subs = *purpose->GetSubItems();
    for (ArrayIndexT i = 1; i <= subs.GetCount(); ++i) {
      auto* size = dynamic_cast<COutputSizeItem*>(subs[i]);
      // Only custom sizes are copied. The purpose's other sizes stay where they are, and Savearia
      // looks there to keep their names from being used again.
      if (!size || !size->IsCustomItem()) continue;
      Str255 name;
      // The copy keeps the id of its original, and with it the place that id takes among
      // kCustomIDs.
      const SSimItemDesc desc(size->GetItemID(), 0, size->GetItemName(name), size->GetWidth(), size->GetHeight(),
                              UInt32(size->GetUnits()), 0);
      auto* copy = new COutputSizeItem(desc);
      mItems.AddItem(copy);
      // The row goes in after row count - 1: the third copy is added after row 2 and becomes row
      // 3, matching mItems[3].
      if (mList) mList->InsertCell(UInt32(mItems.GetCount() - 1), copy->GetItemName(name), long(desc.id), false);
    }
  }
  if (mList) mList->AdjustCellSize();
  mData.lastID = 0;
  mData.items = &mItems;

  // One filter serves both print units, since inches and centimetres both take decimals. It
  // therefore need not change when the popup does.
  const bool decimal = GetDefaultUnits() != kUnitPixels;
  for (CLFEditText* field : {mWidthField, mHeightField}) {
    if (!field) continue;
    if (decimal)
      field->SetKeyFilter(&UUIKeyFilters::DecimalField);
    else
      field->SetKeyFilter(LEditText::keyFilter_Integer);
  }
  ResetItemScreen();
  UUI::Disable(this, kSave);

  if (!mBalloon) {
    static const PaneIDT kPanes[] = {kName, kWidth, kHeight, kUnits, kList, kSave, kDelete, kAdd, kClose};
    SBalloonTip tips[9];
    // Tip i + 1 of the string list belongs to pane i, so the order of kPanes must follow the order
    // of the strings.
    for (short i = 0; i < 9; ++i) tips[i] = {UInt32(kPanes[i]), kTipsList, SInt16(i + 1)};
    mBalloon = SetBalloonHelp(this, tips, 9, nullptr);
  }
}

// Row 0, which stands for no selection, gives null like a row past the end.
COutputSizeItem* CCustomItemWindow::SizeAt(UInt32 row) const {
  if (row < 1 || long(row) > mItems.GetCount()) return nullptr;
  return mItems[ArrayIndexT(row)];
}

UInt32 CCustomItemWindow::SelectedRow() const { return mList ? mList->GetFirstSelectedCell().row : 0; }

// Supplies the starting width and height of a new entry. Free-crop items are passed over.
COutputSizeItem* CCustomItemWindow::FirstFixedSize() const {
  if (!mPurpose || !mPurpose->GetSubItems()) return nullptr;
  TArray<CSimItem*>& subs = *mPurpose->GetSubItems();
  for (ArrayIndexT i = 1; i <= subs.GetCount(); ++i) {
    auto* size = dynamic_cast<COutputSizeItem*>(subs[i]);
    if (size && !size->IsFreeCropItem()) return size;
  }
  return nullptr;
}

// Both callers stop the listener first; otherwise the selection message would run FlungB in the
// middle of their work.
void CCustomItemWindow::SelectRow(UInt32 row) {
  if (!mList) return;
  mList->UnselectAllCells();
  mList->SelectCell(STableCell(row, 1));
  mList->ScrollCellIntoFrame(STableCell(row, 1));
}

void CCustomItemWindow::ShowSize(const unsigned char* name, const unsigned char* widthText,
                                 const unsigned char* heightText, unsigned long unit) {
  UUI::SetDescriptor(this, kName, name, false);
  UUI::SetDescriptor(this, kWidth, widthText, false);
  UUI::SetDescriptor(this, kHeight, heightText, false);
  UUI::SetValue(this, kUnits, GetUnitsToIndex(unit));
}

// Puts the dialog in its resting state. With room left, that is a new entry under an unused name
// with no row selected; with ten sizes, it is the last row shown, with Delete on and Add off.
void CCustomItemWindow::ResetItemScreen() {
  StStopListener deaf(this);
  Str255 name, widthText, heightText, shownName;
  unsigned long unit = 0;
  if (mItems.GetCount() < kMaxSizes) {
    GetDefaultName(name);
    if (mList) mList->UnselectAllCells();
    // The size's own name lands in shownName and is dropped, for the new entry takes the default
    // name. If the purpose has no suitable size and no row is selected, this fails and only the
    // name is set.
    if (GetSelectedCellData(shownName, widthText, heightText, &unit, &mWidth, &mHeight, FirstFixedSize()))
      ShowSize(name, widthText, heightText, unit);
    else
      UUI::SetDescriptor(this, kName, name, false);
    UUI::Enable(this, kAdd);
    UUI::Disable(this, kDelete);
  } else {
    SelectRow(kMaxSizes);
    if (GetSelectedCellData(name, widthText, heightText, &unit, &mWidth, &mHeight, nullptr))
      ShowSize(name, widthText, heightText, unit);
    UUI::Disable(this, kAdd);
    UUI::Enable(this, kDelete);
  }
}

// Tries the base name, then base-2, base-3 and so on: with "Size" and "Size-2" taken, the result
// is "Size-3". ResetItemScreen calls it with at most nine sizes, so one of the ten candidates is
// free.
void CCustomItemWindow::GetDefaultName(unsigned char* name) const {
  GetIndString(name, kBaseNameList, 1);
  if (mItems.GetCount() == 0) return;
  Str255 base, candidate, other;
  std::memcpy(base, name, size_t(name[0]) + 1);
  for (int n = 1; n <= kMaxSizes; ++n) {
    std::memcpy(candidate, base, size_t(base[0]) + 1);
    if (n > 1) {
      char suffix[8];
      const int length = std::snprintf(suffix, sizeof suffix, "-%d", n);
      // A Pascal string holds at most 255 bytes, so a suffix that would not fit is cut.
      const int room = std::min(length, 255 - candidate[0]);
      std::memcpy(candidate + 1 + candidate[0], suffix, size_t(room));
      candidate[0] = UInt8(candidate[0] + room);
    }
    bool taken = false;
    for (ArrayIndexT i = 1; i <= mItems.GetCount() && !taken; ++i) taken = SameText(mItems[i]->GetItemName(other), candidate);
    if (!taken) {
      std::memcpy(name, candidate, size_t(candidate[0]) + 1);
      return;
    }
  }
}

void CCustomItemWindow::CCustomValue(const CImageValue& length, double& number, short& decimals, unsigned long unit) {
  switch (unit) {
    case kUnitCentimetres:
      number = length.GetCm(-1, 0);
      decimals = 2;
      break;
    case kUnitInches:
      number = length.GetIn(-1, 0);
      decimals = 2;
      break;
    case kUnitPixels:
      number = length.GetPx(-1, 0);
      decimals = 0;
      break;
    // An unknown unit leaves number and decimals as the caller set them; the callers here start
    // both at 0.
    default: return;
  }
  CImageValue::RoundValue(number, decimals);
}

// Only the text is rounded; the length keeps its full precision.
void CCustomItemWindow::SetValueToEditText(CLFEditText* field, const CImageValue& length, unsigned long unit) {
  if (!field) return;
  double number = 0;
  short decimals = 0;
  CCustomValue(length, number, decimals, unit);
  Str255 text;
  DoubleToStr(number, text, decimals);
  field->SetDescriptor(text);
}

bool CCustomItemWindow::GetSelectedCellData(unsigned char* name, unsigned char* widthText, unsigned char* heightText,
                                            unsigned long* unit, CImageValue* width, CImageValue* height,
                                            COutputSizeItem* size) {
  // Noted before size is replaced by the selected row's, because the result at the end depends on
  // which of the two was used.
  const bool given = size != nullptr;
  if (!size) size = SizeAt(SelectedRow());
  if (!size) return false;
  size->GetItemName(name);
  *unit = size->GetUnits();
  const double resolution = double(GetItemSrcResolution());
  double w = size->GetWidth(), h = size->GetHeight();
  // Inch and centimetre sizes are both stored in 1/1200 inch: 4800 is 4 inches, or 1200 pixels at
  // 300. Pixel sizes are stored as they are. Savearia does the reverse.
  if (*unit != kUnitPixels) {
    w = w * resolution / 1200.0;
    h = h * resolution / 1200.0;
  }
  CImageValue lengths[2];
  CImageValue::MakeValue(w, resolution, kUnitPixels, lengths[0]);
  CImageValue::MakeValue(h, resolution, kUnitPixels, lengths[1]);
  unsigned char* texts[2] = {widthText, heightText};
  for (int i = 0; i < 2; ++i) {
    double number = 0;
    short decimals = 0;
    CCustomValue(lengths[i], number, decimals, *unit);
    DoubleToStr(number, texts[i], decimals);
  }
  if (width) *width = lengths[0];
  if (height) *height = lengths[1];
  return given || (mList && mList->IsValidCell(mList->GetFirstSelectedCell()));
}

// Answers a change of selection. A selected row is shown with Delete on and Add off, until
// CheckRegisterEntry finds that the entry differs from it; no selection goes back to a new entry.
void CCustomItemWindow::FlungB() {
  Str255 name, widthText, heightText;
  unsigned long unit = 0;
  if (SelectedRow() && GetSelectedCellData(name, widthText, heightText, &unit, &mWidth, &mHeight, nullptr)) {
    StStopListener deaf(this);
    ShowSize(name, widthText, heightText, unit);
    UUI::Enable(this, kDelete);
    UUI::Disable(this, kAdd);
  } else {
    ResetItemScreen();
  }
  Refresh();
}

// Returns true when the length can stand. Otherwise it fills error with both limits for the
// message, pulls the length to the nearer one and returns false.
bool CCustomItemWindow::CheckOutputLimitsValue(CImageValue& length, unsigned long unit, bool isWidth,
                                               SCropErrorParam& error) const {
  const double resolution = double(GetItemSrcResolution());
  const double smallest = CropPixels(kCropModeSmall, isWidth, resolution);
  const double largest = CropPixels(kCropModeMax, isWidth, resolution);
  const double pixels = length.GetPx(-1, 0);
  error = {0, 0, 0};
  const bool tooSmall = pixels < smallest, tooLarge = pixels > largest;
  if (!tooSmall && !tooLarge) return true;
  CImageValue low, high;
  CImageValue::MakeValue(smallest, resolution, kUnitPixels, low);
  CImageValue::MakeValue(largest, resolution, kUnitPixels, high);
  const short decimals = Decimals(unit);
  error.first = low.GetValue(unit, decimals, 0);
  error.second = high.GetValue(unit, decimals, 0);
  error.unit = uint32_t(unit);
  // A centimetre value shown as the smallest limit is that limit.
  const bool accepted = tooSmall && unit == kUnitCentimetres && length.GetCm(2, 0) == low.GetCm(2, 0);
  // An accepted value is pulled to the limit too. With a least size of 110 pixels at 300, the
  // limit shows as 0.93 cm; typing 0.93 gives about 109.8 pixels, which is too small yet reads the
  // same, so it becomes 110 without a message.
  length = tooSmall ? low : high;
  if (accepted) error = {0, 0, 0};
  return accepted;
}

// The longer side sets the limit: a wide size is held to the A4 row's width over the least height,
// a tall one to the A4 row's height over the least width. Zero or negative lengths fail before any
// division.
bool CCustomItemWindow::CheckRatioLimitsValue(const CImageValue& width, const CImageValue& height) const {
  const double resolution = double(GetItemSrcResolution());
  const double w = width.GetPx(-1, 0), h = height.GetPx(-1, 0);
  if (w <= 0 || h <= 0) return false;
  if (w >= h)
    return w / h <= CropPixels(kCropModeA4, true, resolution) / CropPixels(kCropModeMin, false, resolution);
  return h / w <= CropPixels(kCropModeA4, false, resolution) / CropPixels(kCropModeMin, true, resolution);
}

void CCustomItemWindow::OnConfirmDescriptor(SConfParam* param) {
  if (!param || !param->field) return;
  CLFEditText* field = param->field;
  const PaneIDT id = field->GetPaneID();
  if (id == kName) {
    field->SelectAll();
    return;
  }
  // An untouched field is not read back, since its text is rounded: 1000 pixels at 300 show as
  // 3.33 inches, and reading that again would give 999.
  if ((id != kWidth && id != kHeight) || !field->IsDirty()) return;
  const unsigned long unit = PopupUnit();
  Str255 text;
  field->GetDescriptor(text);
  double number = StrToDouble(text, 1);
  CImageValue::OmitValue(number, Decimals(unit));
  CImageValue& length = id == kWidth ? mWidth : mHeight;
  CImageValue::MakeValue(number, double(GetItemSrcResolution()), unit, length);
  SCropErrorParam error;
  const bool accepted = CheckOutputLimitsValue(length, unit, id == kWidth, error);
  if (!accepted) ShowMessage(-20062, &error, 0);
  {
    StStopListener deaf(this);
    SetValueToEditText(field, length, unit);
  }
  if (!accepted) {
    field->SelectAll();
    Refresh();
  }
  // True only when the value was pulled to a limit. The early returns above leave the flag as the
  // sender set it.
  param->handled = !accepted;
}

void CCustomItemWindow::AdjustTitleString(unsigned char* name) {
  const bool twoByte = USimLanguage::IsJapanese();
  std::vector<UInt8> text(name + 1, name + 1 + name[0]);
  // Repeats until a pass removes nothing, because the two kinds of space can be mixed. The bytes
  // 20 81 40 41 lose the 20 in the first pass and the 81 40 in the second, leaving 41. A name of
  // spaces alone ends up empty.
  for (bool changed = true; changed;) {
    const size_t before = text.size();
    if (twoByte) {
      if (text.size() >= 2 && text[0] == 0x81 && text[1] == 0x40) text.erase(text.begin(), text.begin() + 2);
      if (text.size() >= 2 && text[text.size() - 2] == 0x81 && text.back() == 0x40) text.resize(text.size() - 2);
    }
    if (!text.empty() && text.front() == 0x20) text.erase(text.begin());
    if (!text.empty() && text.back() == 0x20) text.pop_back();
    changed = text.size() != before;
  }
  name[0] = UInt8(std::min<size_t>(text.size(), 255));
  if (name[0]) std::memcpy(name + 1, text.data(), name[0]);
}

// Add needs all three texts and, with a row selected, some difference from that row. This can turn
// Add on even with ten sizes, which is what lets a full list still have a size replaced.
void CCustomItemWindow::CheckRegisterEntry() {
  Str255 name, widthText, heightText;
  UUI::GetDescriptor(this, kName, name);
  AdjustTitleString(name);
  UUI::GetDescriptor(this, kWidth, widthText);
  UUI::GetDescriptor(this, kHeight, heightText);
  const unsigned long unit = PopupUnit();
  bool enable = name[0] && widthText[0] && heightText[0];
  if (enable && SelectedRow()) {
    Str255 rowName, rowWidth, rowHeight;
    unsigned long rowUnit = 0;
    if (GetSelectedCellData(rowName, rowWidth, rowHeight, &rowUnit, nullptr, nullptr, nullptr))
      enable = !(SameText(name, rowName) && SameText(widthText, rowWidth) && SameText(heightText, rowHeight) &&
                 unit == rowUnit);
  }
  UUI::Enable(this, kAdd, enable);
}

void CCustomItemWindow::UnitsControl(long index) {
  {
    StStopListener deaf(this);
    UUI::SetValue(this, kUnits, index);
    const unsigned long unit = PopupUnit();
    // Both texts are made anew from the stored lengths, so switching units loses nothing: 1000
    // pixels at 300 show as 3.33 inches, then as 8.47 cm, where converting the text 3.33 would
    // give 8.46.
    SetValueToEditText(mWidthField, mWidth, unit);
    SetValueToEditText(mHeightField, mHeight, unit);
  }
  CheckRegisterEntry();
}

void CCustomItemWindow::AddB() {
  // The proportion is checked only here, as it needs both lengths; confirming a field checks that
  // one length against its own limits.
  if (!CheckRatioLimitsValue(mWidth, mHeight)) {
    ShowMessage(-20060, nullptr, 0);
    UUI::SwitchTarget(this, kWidth);
    return;
  }
  Savearia();
  // Save is offered even when the entry was refused.
  UUI::Enable(this, kSave);
}

// Settles the name first, then stores. A name of one of the purpose's other sizes is refused, a
// name in the working list asks to replace that size, and a new name needs a free id. A refusal
// changes no size, moves the keys to the list and returns false.
bool CCustomItemWindow::Savearia() {
  Str255 typed;
  UUI::GetDescriptor(this, kName, typed);
  AdjustTitleString(typed);
  // Checked as it will be stored: cut to a descriptor's name.
  unsigned char name[64];
  SetSimItemDescName(name, typed, USimLanguage::IsJapanese());

  Str255 other;
  UInt32 id = 0;
  bool replacing = false;
  bool refused = false;
  if (mPurpose && mPurpose->GetSubItems()) {
    TArray<CSimItem*>& subs = *mPurpose->GetSubItems();
    for (ArrayIndexT i = 1; i <= subs.GetCount() && !refused; ++i) {
      auto* size = dynamic_cast<COutputSizeItem*>(subs[i]);
      // The purpose's custom sizes are skipped, since the working copies stand in for them and may
      // have been changed or deleted here.
      if (!size || size->IsCustomItem() || !SameText(size->GetItemName(other), name)) continue;
      ShowMessage(-20056, other, 0);
      refused = true;
    }
  }
  for (ArrayIndexT i = 1; i <= mItems.GetCount() && !refused && !replacing; ++i) {
    if (!SameText(mItems[i]->GetItemName(other), name)) continue;
    if (ShowMessage(-20055, other, 0)) {
      replacing = true;
      id = mItems[i]->GetItemID();
    } else {
      refused = true;
    }
  }
  if (!refused && !replacing) {
    // Takes the first id no copy uses, so the id of a deleted size is handed out again. If none is
    // free, id stays 0, which means the list is full.
    for (UInt32 candidate : kCustomIDs) {
      bool used = false;
      for (ArrayIndexT i = 1; i <= mItems.GetCount() && !used; ++i) used = mItems[i]->GetItemID() == candidate;
      if (!used) {
        id = candidate;
        break;
      }
    }
    if (!id) {
      ShowMessage(-20054, nullptr, 0);
      StStopListener deaf(this);
      SelectRow(kMaxSizes);
      refused = true;
    }
  }
  if (refused) {
    if (mList) LCommander::SwitchTarget(mList);
    return false;
  }

  const unsigned long unit = PopupUnit();
  const bool pixels = unit == kUnitPixels;
  // Pixels are stored whole, other units in 1/1200 inch: 10 cm is about 3.937 inches and is stored
  // as about 4724.4. The unit is kept beside them so that the size is shown again as it was
  // entered.
  const SSimItemDesc desc(id, 0, name, pixels ? std::round(mWidth.GetPx(-1, 0)) : mWidth.GetIn(-1, 0) * 1200.0,
                          pixels ? std::round(mHeight.GetPx(-1, 0)) : mHeight.GetIn(-1, 0) * 1200.0, UInt32(unit),
                          0);
  if (replacing) {
    // The size keeps its id, name and row, so the list needs no change.
    for (ArrayIndexT i = 1; i <= mItems.GetCount(); ++i) {
      if (mItems[i]->GetItemID() != id) continue;
      mItems[i]->SetWidth(desc.first.d);
      mItems[i]->SetHeight(desc.second.d);
      mItems[i]->SetUnits(unit);
    }
  } else {
    StSimItemRegistry scope(mPurpose ? mPurpose->GetRegistry() : nullptr);
    auto* size = new COutputSizeItem(desc);
    mItems.AddItem(size);
    if (mList) {
      mList->InsertCell(UInt32(mItems.GetCount() - 1), size->GetItemName(other), long(id), true);
      mList->AdjustCellSize();
    }
  }
  UUI::Disable(this, kDelete);
  mData.lastID = id;
  // Must follow the change to mItems, because the default name and the state of the buttons depend
  // on the sizes now held.
  ResetItemScreen();
  UUI::SwitchTarget(this, kName);
  UUI::SelectAllText(this, kName);
  return true;
}

void CCustomItemWindow::DeleteB() {
  const UInt32 row = SelectedRow();
  COutputSizeItem* size = SizeAt(row);
  if (!size) return;
  Str255 name;
  size->GetItemName(name);
  if (!ShowMessage(-20061, name, 0)) {
    if (mList) LCommander::SwitchTarget(mList);
    return;
  }
  // Leaves the array before it is deleted, so that mItems holds no pointer to a dead size.
  mItems.Remove(size);
  delete size;
  UUI::Enable(this, kSave);
  {
    // Removing the row can change the selection, and FlungB must not run until ResetItemScreen
    // puts the dialog in order.
    StStopListener deaf(this);
    if (mList) {
      mList->RemoveRows(1, row, true);
      mList->AdjustCellSize();
    }
  }
  ResetItemScreen();
  UUI::SwitchTarget(this, kName);
}

void CCustomItemWindow::SaveB() {
  mData.saved = 1;
  Hide();
  // Sent before the close command, while the window and the sizes the record points to still
  // exist.
  BroadcastMessage(msg_Result, &mData);
  ProcessCommand(cmd_Close);
}

void CCustomItemWindow::CloseB() {
  // The record goes out here too, with the edited copies still in items, so a receiver must look
  // at saved before using them.
  mData.saved = 0;
  Hide();
  BroadcastMessage(msg_Result, &mData);
  ProcessCommand(cmd_Close);
}

Boolean CCustomItemWindow::ObeyCommand(CommandT command, void* param) {
  if (command != cmd_Close) return CLFWindow::ObeyCommand(command, param);
  // SaveB and CloseB have already hidden the window and sent the result. A close command from
  // elsewhere comes straight here, and no msg_Result is sent.
  Hide();
  Deactivate();
  // The window now in front takes the keys again.
  UDesktop::Activate();
  mCloser.StartRepeating();
  return true;
}

void CCustomItemWindow::ListenToMessage(MessageT message, void* param) {
  switch (message) {
    case kMsgSave: SaveB(); break;
    case kMsgClose: CloseB(); break;
    case kMsgAdd: AddB(); break;
    case kMsgDelete: DeleteB(); break;
    case kMsgUnits:
      // The parameter carries the popup's new index; without one the message is ignored.
      if (param) UnitsControl(*static_cast<SInt32*>(param));
      break;
    case kMsgSimpleListSelection: FlungB(); break;
    case CLFEditText::msg_Confirm: OnConfirmDescriptor(static_cast<SConfParam*>(param)); break;
    case kMsgName:
    case kMsgWidth:
    case kMsgHeight: CheckRegisterEntry(); break;
    default: break;
  }
}

// While this window is in front, Return and Enter stand for Save, and Escape and Command-period
// for Close. Other keys go on to the base class.
Boolean CCustomItemWindow::HandleKeyPress(const EventRecord& event) {
  const char c = char(event.message & 0xFF);
  const UInt32 code = (event.message >> 8) & 0xFF;
  if (UUI::FrontWindow() == GetMacWindow()) {
    PaneIDT button = 0;
    if (c == 13 || c == 3) button = kSave;
    if (c == 27 || code == 0x35 || ((event.modifiers & cmdKey) && c == '.')) button = kClose;
    if (button) {
      auto* control = dynamic_cast<LControl*>(FindPaneByID(button));
      // Goes through the button, so the key follows the same path as a click and a disabled Save
      // does nothing. The key is used up either way.
      if (control && control->IsEnabled() && control->IsVisible()) control->SimulateHotSpotClick(1);
      return true;
    }
  }
  return CLFWindow::HandleKeyPress(event);
}
