/*
 * Passes messages on to the host, except a Command-W that has sent cmd_Close to the front window;
 * a front window of another kind or without a close box leaves the key to the host.
 */
#include "CDefaultCommandKeyAttachment.h"

#include "CLFWindow.h"
#include "UUI.h"

void CDefaultCommandKeyAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  SetExecuteHost(true);
  if (message != msg_KeyPress || !ioParam) return;
  const EventRecord& event = *static_cast<const EventRecord*>(ioParam);
  const UInt8 c = UInt8(event.message & 0xFF);
  if (!(event.modifiers & cmdKey) || (c != 'W' && c != 'w')) return;
  WindowRef front = UUI::FrontWindow();
  LWindow* window = front ? LWindow::FetchWindowObject(front) : nullptr;
  if (!window || GetWindowKind(front) != CLFWindow::kWindowKind || !window->HasAttribute(windAttr_CloseBox)) return;
  window->ProcessCommand(cmd_Close);
  SetExecuteHost(false);
}
