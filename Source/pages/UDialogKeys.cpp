/*
 * Maps a key event to one of two pane ids and simulates a click on that control.
 */
#include "UDialogKeys.h"

#include "LControl.h"
#include "UUI.h"

namespace {
constexpr SInt16 kButtonPart = 10;
constexpr UInt32 kEscapeKeyCode = 0x35;
}  // namespace

bool UDialogKeys::ClickButtonForKey(LWindow* window, const EventRecord& event, PaneIDT ok, PaneIDT cancel) {
  if (!window || UUI::FrontWindow() != window->GetMacWindow()) return false;
  const char c = char(event.message & 0xFF);
  const UInt32 code = (event.message >> 8) & 0xFF;
  PaneIDT button = 0;
  // 13 is Return and 3 is Enter.
  if (c == 13 || c == 3) button = ok;
  else if (c == 27 || code == kEscapeKeyCode || ((event.modifiers & cmdKey) && c == '.')) button = cancel;
  // Zero means no key matched; a pane that is no LControl counts as missing.
  auto* control = button ? dynamic_cast<LControl*>(window->FindPaneByID(button)) : nullptr;
  if (!control) return false;
  control->SimulateHotSpotClick(kButtonPart);
  return true;
}
