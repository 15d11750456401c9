/*
 * Turns button messages and keys into dialog commands. The dialog listens to its default and
 * cancel buttons and passes their messages to ProcessCommand. Return, Enter, Escape and
 * Command-period simulate a click on the matching button, so keyboard and mouse share one path.
 */
#include "LDialogBox.h"

#include "LControl.h"

namespace {

constexpr char kReturn = 0x0D, kEnter = 0x03, kEscape = 0x1B;
constexpr UInt32 kEscapeKeyCode = 0x35;

}  // namespace

void LDialogBox::FinishCreate() {
  LWindow::FinishCreate();
  // Setting the IDs already held looks the buttons up again, now that the base class has finished
  // creating the window.
  SetDefaultButton(GetDefaultButton());
  SetCancelButton(GetCancelButton());
}

void LDialogBox::Link(PaneIDT id) {
  // Without the HasListener test, setting the same ID twice could register the dialog twice for
  // one button.
  if (auto* button = dynamic_cast<LControl*>(FindPaneByID(id)); button && !button->HasListener(this))
    button->AddListener(this);
}

void LDialogBox::SetDefaultButton(PaneIDT id) {
  mDefault = id;
  Link(id);
}

void LDialogBox::SetCancelButton(PaneIDT id) {
  mCancel = id;
  Link(id);
}

void LDialogBox::ListenToMessage(MessageT message, void* ioParam) { ProcessCommand(CommandT(message), ioParam); }

bool LDialogBox::ClickButton(PaneIDT id) {
  auto* button = id ? dynamic_cast<LControl*>(FindPaneByID(id)) : nullptr;
  // False lets the key travel on to the window, so a disabled or hidden button does not swallow
  // it.
  if (!button || !button->IsEnabled() || !button->IsVisible()) return false;
  button->SimulateHotSpotClick(1);
  return true;
}

Boolean LDialogBox::HandleKeyPress(const EventRecord& event) {
  const char c = char(event.message & 0xFF);
  const UInt32 code = (event.message >> 8) & 0xFF;
  if ((c == kReturn || c == kEnter) && ClickButton(mDefault)) return true;
  const bool escape = c == kEscape || code == kEscapeKeyCode || ((event.modifiers & cmdKey) && c == '.');
  if (escape && ClickButton(mCancel)) return true;
  return LWindow::HandleKeyPress(event);
}
