// The main window's information tool: which rows describe the coming scan and what they say.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "CCapMgr.h"
#include "CDefaultCommandKeyAttachment.h"
#include "CInfoWindow.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CPageSimple.h"
#include "CScanner.h"
#include "EColorMode.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "UUI.h"

namespace {

constexpr SInt16 kInfoLabels = 17060, kFilmLabels = 17061, kColourSettingTexts = 17011, kOnOffTexts = 17012;
constexpr SInt16 kWindowStrings = 17001, kResolutionUnit = 17008;
constexpr SInt16 kSimpleColourText = 17;
// The two top bits carry separators and the lower 30 bits carry items, so one word holds both;
// kAllItems has neither separator set.
constexpr unsigned long kSeparatorBefore = 0x80000000ul, kSeparatorAfter = 0x40000000ul, kAllItems = 0x3FFFFFFFul;
constexpr unsigned long kLastItem = 1024;
constexpr UInt32 kCapThumbnail = 0x806D;
constexpr MessageT kMessageKeyPress = 814;
constexpr char kVersion[] = "7.7.2";

// At most 63 characters go into a row's field.
void CopyField(Str63 out, const unsigned char* text, size_t length) {
  // Str63 takes 64 bytes with its length byte, so a text of 80 characters is cut to 63. An empty
  // text just gets the length 0.
  const size_t n = std::min<size_t>(length, sizeof(Str63) - 1);
  out[0] = static_cast<unsigned char>(n);
  if (n) std::memcpy(out + 1, text, n);
}

// Appends rows to an array it holds by reference, so the array must outlive it. The label comes
// from a string list by index; the value is given as bytes, as a Pascal string or as a C string.
class SInfoRows {
 public:
  explicit SInfoRows(TArray<SItemInfo>& items) : mItems(items) {}
  void Add(SInt16 list, SInt16 index, const unsigned char* value, size_t length) {
    SItemInfo row{};
    Str255 label;
    GetIndString(label, list, index);
    CopyField(row.label, label + 1, label[0]);
    CopyField(row.value, value, length);
    mItems.AddItem(row);
  }
  void Add(SInt16 index, ConstStr255Param value) { Add(kInfoLabels, index, value + 1, value[0]); }
  void Add(SInt16 index, const char* value) {
    Add(kInfoLabels, index, reinterpret_cast<const unsigned char*>(value), std::strlen(value));
  }
  // The label is the Pascal string "(-", the Menu Manager's notation for a dividing line; the
  // value stays empty because the row is zeroed.
  void Separator() {
    SItemInfo row{};
    row.label[0] = 2;
    row.label[1] = '(';
    row.label[2] = '-';
    mItems.AddItem(row);
  }

 private:
  TArray<SItemInfo>& mItems;
};

std::string Text(LView* view, PaneIDT pane) {
  Str255 text;
  UUI::GetDescriptor(view, pane, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}
std::string MenuText(LView* view, PaneIDT pane, short item = 0) {
  Str255 text;
  UUI::GetMenuInfoText(view, pane, text, item);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}
std::string ListText(SInt16 list, SInt16 index) {
  Str255 text;
  GetIndString(text, list, index);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}
std::string OnOff(bool on) { return ListText(kOnOffTexts, on ? 1 : 2); }

}  // namespace

void CLumiformUI::OnSetInfoTool() {
  LWindow* made = LWindow::CreateWindow(GetInfoWindowID(), nullptr);
  auto* window = dynamic_cast<CInfoWindow*>(made);
  // The cast fails both when no window was made and when it is of another class. Deleting made
  // covers both, since deleting null does nothing.
  if (!window) {
    delete made;
    return;
  }
  SetWindowKind(window->GetMacWindow(), CLFWindow::kWindowKind);
  window->SetModal();
  window->AddAttachment(new CDefaultCommandKeyAttachment(kMessageKeyPress, true), nullptr, true);
  TArray<SItemInfo> items;
  GetInfoData(items);
  // The rows are collected and set before Show, so the window does not appear empty.
  window->SetupInfo(items);
  window->CenterOnMainScreen();
  window->Show();
  // In front and modal, it takes the keys (Command-W among them).
  window->Activate();
}

// Builds the list in two parts: the items 1 to 1024, which CheckAdditionalItem accepts and
// SetInfoItemList writes, then the image correction rows, which film scans do not get.
void CLumiformUI::GetInfoData(TArray<SItemInfo>& items) {
  items.RemoveAllItemsAfter(0);
  unsigned long flags = 0;
  // Each item is one bit, so the shift makes eleven passes from 1 to 1024. CheckAdditionalItem
  // sets flags anew in each pass, so nothing carries over from the item before.
  for (unsigned long item = 1; item <= kLastItem; item <<= 1)
    if (CheckAdditionalItem(flags, item)) SetInfoItemList(flags, item, items);

  if (Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE) return;
  SInfoRows rows(items);
  const unsigned long mode = Cap(kCapColorMode);
  const bool colour = mode != kColorModeBW;
  const bool fixedRatio = IsSimpleMode() && mPageSimple && mPageSimple->IsRatioFixedMode();
  const unsigned char descreen = Cap(kCapDescreen) != 0;
  if (CIop::IsValidDescreen(descreen, true)) rows.Add(15, OnOff(descreen).c_str());
  if (colour) rows.Add(16, OnOff(Cap(kCapUnsharpMask) != 0).c_str());
  // Level 3 stands for no dust removal, so dust is 1 for the other levels.
  const unsigned char dust = Cap(kCapRemoveDust) != 3;
  if (CIop::IsValidRemoveDust(dust, descreen, true, true)) {
    // The row can be valid while the level is not: with a fixed ratio the check is repeated with
    // its last argument false, and if it then fails, the row shows level 3 whatever the capability
    // holds.
    const unsigned long level = CIop::IsValidRemoveDust(dust, descreen, true, !fixedRatio) ? Cap(kCapRemoveDust) : 3;
    static const unsigned long kLevels[] = {0, 1, 2, 3};
    // Menu items count from 1, so level 2, found at index 2, is item 3.
    const short position = short(std::find(kLevels, kLevels + 4, level) - kLevels + 1);
    rows.Add(17, MenuText(this, FOUR_CHAR("aReD"), position).c_str());
  }
  if (IsAvailableVexaC()) rows.Add(18, MenuText(this, FOUR_CHAR("aFaC")).c_str());
  if (colour) rows.Add(19, MenuText(this, FOUR_CHAR("aGrC")).c_str());
  rows.Separator();
  const unsigned long setting = Cap(kCapColorSetting);
  // Setting 0 takes text 1 and setting 1 takes text 2; every other value takes text 3.
  rows.Add(20, ListText(kColourSettingTexts, setting == 0 ? 1 : setting == 1 ? 2 : 3).c_str());
  if (CScanner::GetDeviceType(EDeviceType(5))) {
    rows.Separator();
    // Just the low byte of the capability is tested; higher bits do not make it read as on.
    rows.Add(22, OnOff((Cap(kCapSilentMode) & 0xFF) != 0).c_str());
  }
}

// Starts from all items, then clears the bit of an item that is not to be shown or adds the
// separator that goes before it. Returns true when there is something to draw, be it the item or a
// separator alone.
Boolean CLumiformUI::CheckAdditionalItem(unsigned long& flags, unsigned long item) {
  flags = kAllItems;
  const bool film = Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE;
  const bool multiple = mImageView && mImageView->GetMultiCropMode();
  // Sizes are left out for several crops in a reflective scan, where no single size applies, and
  // for film without an image.
  const bool sized = !(multiple && !film) && !(film && !GetImage(false));
  const bool fixedRatio = IsSimpleMode() && mPageSimple && mPageSimple->IsRatioFixedMode();
  bool shown = true;
  unsigned long separator = 0;
  switch (item) {
    case 4:
    case 8: separator = kSeparatorBefore; break;
    case 32:
      shown = !film;
      separator = kSeparatorBefore;
      break;
    case 64:
      // Item 32 needs a reflective scan and item 64 needs film, so at most one of the two size
      // rows appears.
      shown = film && Cap(kCapThumbnail) == 0 && CScanner::GetDeviceType(EDeviceType(3)) == 0;
      separator = kSeparatorBefore;
      break;
    case 128: shown = sized; break;
    case 256:
      shown = sized;
      separator = kSeparatorBefore;
      break;
    case 512: shown = sized && !fixedRatio; break;
    case kLastItem:
      shown = sized;
      // The colour rows that follow are set off even when the data size is not shown.
      if (Cap(kCapColorMode) != kColorModeBW) flags |= kSeparatorAfter;
      break;
    default: break;
  }
  // A hidden item loses its leading separator too, but a trailing one set above stays. For item
  // 1024 hidden in a colour mode, flags keeps 0x40000000, so the call still returns true and the
  // separator alone is drawn.
  if (!shown) flags &= ~item;
  else flags |= separator;
  return (flags & item) != 0 || (flags & (kSeparatorBefore | kSeparatorAfter)) != 0;
}

// Expects flags as CheckAdditionalItem left them for this same item. That method sets the trailing
// bit for item 1024 alone and the leading bit for others, so the two do not meet.
void CLumiformUI::SetInfoItemList(unsigned long& flags, unsigned long item, TArray<SItemInfo>& items) {
  SInfoRows rows(items);
  const bool before = (flags & kSeparatorBefore) && !(flags & kSeparatorAfter);
  const bool after = (flags & kSeparatorAfter) && !(flags & kSeparatorBefore);
  if (before) rows.Separator();
  if (flags & item) {
    const std::string unit = MenuText(this, FOUR_CHAR("aUnt"));
    auto withUnit = [&](PaneIDT pane) { return Text(this, pane) + " " + unit; };
    switch (item) {
      case 1: rows.Add(1, kVersion); break;
      case 2: {
        // Both buffers start zeroed, so without a scanner the rows show empty values instead of
        // stray memory.
        unsigned char first[256] = {}, second[256] = {};
        if (mScanner) mScanner->GetDriverInfo(first, second);
        rows.Add(2, reinterpret_cast<const char*>(first));
        rows.Add(3, reinterpret_cast<const char*>(second));
        break;
      }
      case 4: rows.Add(4, MenuText(this, IsSimpleMode() ? FOUR_CHAR("sIms") : FOUR_CHAR("aIms")).c_str()); break;
      case 8: {
        const unsigned long mode = Cap(kCapColorMode);
        const bool colour = mode == kColorModeColor || mode == 4 || mode == kColorModeColor48;
        // Simple mode shows one fixed text for the colour modes; in all other cases the text of
        // the mode menu is used.
        rows.Add(5, (IsSimpleMode() && colour ? ListText(kWindowStrings, kSimpleColourText)
                                              : MenuText(this, FOUR_CHAR("aCMd")))
                        .c_str());
        break;
      }
      case 16: rows.Add(6, (Text(this, FOUR_CHAR("aCRs")) + " " + ListText(kResolutionUnit, 1)).c_str()); break;
      case 32: rows.Add(7, MenuText(this, FOUR_CHAR("aPSz")).c_str()); break;
      case 64: {
        const std::string size = MenuText(this, FOUR_CHAR("aFSz"));
        // This label comes from the film list instead of the usual one, and the size is passed
        // with its length.
        rows.Add(kFilmLabels, 7, reinterpret_cast<const unsigned char*>(size.data()), size.size());
        break;
      }
      case 128:
        rows.Add(8, withUnit(FOUR_CHAR("aWid")).c_str());
        rows.Add(9, withUnit(FOUR_CHAR("aHei")).c_str());
        break;
      case 256:
        rows.Add(11, "");
        rows.Add(12, withUnit(FOUR_CHAR("aWiS")).c_str());
        rows.Add(13, withUnit(FOUR_CHAR("aHeS")).c_str());
        break;
      case 512: rows.Add(14, (Text(this, FOUR_CHAR("aSca")) + " %").c_str()); break;
      case kLastItem: rows.Add(10, Text(this, FOUR_CHAR("stIS")).c_str()); break;
      default: break;
    }
  }
  if (after) rows.Separator();
}
