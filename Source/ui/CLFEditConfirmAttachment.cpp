/*
 * Turns a mouse-down in an active window into a confirmation of the target field, and tells
 * through the execute-host flag whether the host may still handle that click.
 */
#include "CLFEditConfirmAttachment.h"

#include "CLFEditText.h"
#include "LWindow.h"

void CLFEditConfirmAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  // Set before the tests, so that each early return leaves the click to the host.
  SetExecuteHost(true);
  if (message != msg_Click || !ioParam) return;
  const EventRecord& event = *static_cast<const EventRecord*>(ioParam);
  if (event.what != mouseDown) return;
  WindowRef macWindow = nullptr;
  FindWindow(event.where, &macWindow);
  LWindow* window = macWindow ? LWindow::FetchWindowObject(macWindow) : nullptr;
  if (!window || !window->IsActive()) return;
  Point where = event.where;
  window->GlobalToPortPoint(where);
  Rect frame;
  window->CalcPortFrameRect(frame);
  if (where.h < frame.left || where.h >= frame.right || where.v < frame.top || where.v >= frame.bottom) return;
  LPane* clicked = window->FindDeepSubPaneContaining(where.h, where.v);
  auto* field = dynamic_cast<CLFEditText*>(LCommander::GetTarget());
  if (!field || clicked == field || !field->IsDirty()) return;
  SetExecuteHost(!field->Confirm(true));
}
