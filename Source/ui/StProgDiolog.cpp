/*
 * Shows progress as a bar and a percent text, forcing an update of the window only when the text
 * changes.
 */
#include "StProgDiolog.h"

#include <cstdio>
#include <cstring>

#include "CIop.h"
#include "UUI.h"

namespace {

constexpr PaneIDT kBar = FOUR_CHAR("pPrg");
constexpr PaneIDT kPercent = FOUR_CHAR("pPrc");
constexpr UInt32 kFullStay = 30;  // ticks

}  // namespace

StProgDiolog::StProgDiolog(short layoutID, short* outError, PaneIDT hiddenPaneID, ConstStringPtr title, bool showNow)
    : ShowDlog(layoutID, outError, showNow) {
  if (!mWindow || !hiddenPaneID || !title) return;
  UUI::Hide(mWindow, hiddenPaneID);
  SetWTitle(mWindow->GetMacWindow(), title);
  mWindow->Show();
  mWindow->Activate();
  UUI::UpdatePort(mWindow);
}

void StProgDiolog::SetProgress(long done, unsigned long total) {
  if (CIop* iop = CIop::GetIop()) iop->GetWaitNextevent();
  // Whole percent, rounded down: 2 of 3 gives 200 / 3, shown as 66%.
  const unsigned long percent = total ? static_cast<unsigned long>(done) * 100 / total : 0;
  // Looked up after the event has been taken, so a window closed in the meantime is not used.
  LWindow* window = LWindow::FindWindowByID(kProgressWindowID);
  if (!window) return;
  UUI::SetValue(window, kBar, long(percent));
  LPane* text = window->FindPaneByID(kPercent);
  if (!text) return;
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%lu%%", percent);
  Str255 wanted, now;
  wanted[0] = UInt8(n);
  std::memcpy(wanted + 1, digits, size_t(n));
  text->GetDescriptor(now);
  // Equal text ends the call here, so a repeated 100% does not wait again below.
  if (now[0] == wanted[0] && std::memcmp(now + 1, wanted + 1, now[0]) == 0) return;
  text->SetDescriptor(wanted);
  text->Refresh();
  UUI::UpdatePort(window);
  if (percent > 99) Delay(kFullStay, nullptr);
}

void StProgDiolog::UpdatePort() {
  if (mWindow) UUI::UpdatePort(mWindow);
}
