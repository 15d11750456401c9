/*
 * Draws the theme's separator across the pane, in its active or inactive state, skipping an empty
 * frame.
 */
#include "LSeparatorLine.h"

#include "Appearance.h"
#include "UDrawingState.h"

void LSeparatorLine::DrawSelf() {
  Rect frame;
  CalcPortFrameRect(frame);
  if (frame.right <= frame.left || frame.bottom <= frame.top) return;
  StColorPenState pen;
  DrawThemeSeparator(&frame, IsActive() ? kThemeStateActive : kThemeStateInactive);
}
