// The custom output sizes in the settings file's resource fork ('Cust' 0 for the print purposes,
// 1 for the screen purposes), read as the simple page reads them while it builds its item tree
// when the user interface opens, then used as the user uses them: in simple mode a print and a
// screen purpose chosen, each of its custom sizes chosen from the output-size menu, and the
// custom-size dialog opened on it with every row of its list selected. (The purposes of a kind
// each read the same resource into sizes of their own; one of each kind uses what was read, and
// the fixed sizes, which the file does not touch, are left alone: every choice redraws the
// main window.)
// Input: the size of resource 0 (two bytes), resource 0, then resource 1; an empty resource is
// left out of the file.
#include <cstdint>
#include <cstring>

#include "CCommonRoutine.h"
#include "CCustomItemWindow.h"
#include "CLumiformUI.h"
#include "COutputSizeItem.h"
#include "CPageSimple.h"
#include "CSimItem.h"
#include "CSimpleList.h"
#include "FuzzInput.h"
#include "FuzzSession.h"
#include "LPopupButton.h"
#include "LWindow.h"
#include "Menus.h"
#include "Resources.h"
#include "StCurResAndSetLFResFile.h"
#include "UResourceMgr.h"
#include "UUI.h"

namespace {

constexpr ResType kCustom = FOUR_CHAR("Cust");
constexpr PaneIDT kPurposes = FOUR_CHAR("sPps"), kSizes = FOUR_CHAR("sOsz");
constexpr UInt32 kPrintPurpose = 0xA0000002, kScreenPurpose = 0xA3000001;

void AddResource(ResID id, const uint8_t* bytes, size_t size) {
  if (!size) return;
  Handle h = NewHandle(Size(size));
  std::memcpy(*h, bytes, size);
  ::AddResource(h, kCustom, id, reinterpret_cast<ConstStr255Param>("\0"));
}

// A settings file whose resource fork holds the two resources and nothing else.
bool WriteSettingsFile(const uint8_t* print, size_t printSize, const uint8_t* screen, size_t screenSize) {
  FSSpec spec{};
  {
    StCurResAndSetLFResFile resources;
    if (GetPrefFileSpec(spec, 0) != noErr && spec.name[0] == 0) return false;
  }
  StCurResFile saved;
  FSpDelete(&spec);
  FSpCreateResFile(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smSystemScript);
  const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
  if (fork == -1) return false;
  AddResource(0, print, printSize);
  AddResource(1, screen, screenSize);
  CloseResFile(fork);
  return true;
}

// The host takes the user interface down and shows it again: the page builds its tree anew.
bool Reopen(FuzzSession& session) {
  TW_USERINTERFACE ui = {1, 0, nullptr};
  session.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  return session.Shown() && CLumiformUI::sMainUI && CLumiformUI::sMainUI->GetPageSimple();
}

short Items(LPopupButton* popup) { return popup && popup->GetMacMenuH() ? CountMenuItems(popup->GetMacMenuH()) : 0; }

CSimItem* ItemOf(LPopupButton* popup, SInt32 entry) {
  return reinterpret_cast<CSimItem*>(UUI::GetMenuItemRefCon(popup, SInt16(entry)));
}

// The popup's entry of the purpose, chosen as the user chooses it; false when it has none.
bool ChoosePurpose(LPopupButton* purposes, UInt32 id) {
  for (SInt32 p = 1; p <= Items(purposes); ++p) {
    CSimItem* item = ItemOf(purposes, p);
    if (!item || item->GetItemID() != id) continue;
    purposes->SetValue(p);  // the popup tells the page
    return true;
  }
  return false;
}

// The dialog of the purpose chosen, every row of its list selected in turn, then gone.
void UseDialog(CPageSimple* page) {
  page->HandleMessage(CPageSimple::kMsgCustomSize, 0, 0);  // as the queue delivers it
  auto* dialog = dynamic_cast<CCustomItemWindow*>(LWindow::FindWindowByID(CCustomItemWindow::kLayoutID));
  if (!dialog) return;
  if (auto* list = dynamic_cast<CSimpleList*>(dialog->FindPaneByID(FOUR_CHAR("Seru")))) {
    UInt32 rows = 0, columns = 0;
    list->GetTableSize(rows, columns);
    for (UInt32 row = 1; row <= rows; ++row) {
      list->UnselectAllCells();
      list->SelectCell(STableCell(row, 1));
    }
  }
  delete dialog;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  FuzzInput in(data, size);
  const size_t printSize = std::min<size_t>(in.U16(), in.Left());
  const uint8_t* print = data + (size - in.Left());
  if (!WriteSettingsFile(print, printSize, print + printSize, in.Left() - printSize) || !Reopen(session)) return 0;

  CLumiformUI* window = CLumiformUI::sMainUI;
  StCurResAndSetLFResFile resources;  // as inside the window's handlers
  if (window->IsAdvancedMode()) window->SimpleMode();
  CPageSimple* page = window->GetPageSimple();
  auto* purposes = dynamic_cast<LPopupButton*>(page->FindPaneByID(kPurposes));
  auto* sizes = dynamic_cast<LPopupButton*>(page->FindPaneByID(kSizes));
  for (UInt32 id : {kPrintPurpose, kScreenPurpose}) {
    if (!ChoosePurpose(purposes, id)) continue;
    for (SInt32 s = 1; s <= Items(sizes); ++s) {
      auto* size = dynamic_cast<COutputSizeItem*>(ItemOf(sizes, s));
      if (size && size->IsCustomItem()) sizes->SetValue(s);
    }
    UseDialog(page);
  }
  return 0;
}
