/*
 * Erases its pane with a theme brush when told to draw, using one brush while the pane is active
 * and another while it is not.
 */
#include "LWindowThemeAttachment.h"

#include "LPane.h"
#include "LStream.h"
#include "UDrawingState.h"

LWindowThemeAttachment::LWindowThemeAttachment(ThemeBrush active, ThemeBrush inactive)
    : LAttachment(msg_DrawOrPrint), mActive(active), mInactive(inactive) {}

LWindowThemeAttachment::LWindowThemeAttachment(LStream* stream)
    : LAttachment(msg_DrawOrPrint), mActive(kThemeBrushWhite), mInactive(kThemeBrushWhite) {
  *stream >> mActive >> mInactive;
}

void LWindowThemeAttachment::ExecuteSelf(MessageT, void* ioParam) {
  const auto* frame = static_cast<const Rect*>(ioParam);
  auto* pane = dynamic_cast<LPane*>(GetOwnerHost());
  // The message parameter is the frame to fill; without it, or on a host that is not a pane,
  // nothing is drawn.
  if (!frame || !pane) return;
  StColorPenState pen;
  if (SetThemeBackground(pane->IsActive() ? mActive : mInactive, 32, true) != noErr) return;
  EraseRect(frame);
}
