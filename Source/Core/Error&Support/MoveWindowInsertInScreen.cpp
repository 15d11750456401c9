/*
 * Clamps a window's corner to the main screen and reports where it landed.
 */
#include "MoveWindowInsertInScreen.h"

#include "LWindow.h"

void MoveWindowInsertInScreen(LWindow* window, short* h, short* v, unsigned char move) {
  if (!window) return;
  WindowRef mac = window->GetMacWindow();
  Rect area, content, title;
  if (GetAvailableWindowPositioningBounds(GetMainDevice(), &area) != noErr ||
      GetWindowBounds(mac, kWindowContentRgn, &content) != noErr ||
      GetWindowBounds(mac, kWindowTitleBarRgn, &title) != noErr)
    return;
  // The corner is that of the content, so the title bar's height is kept free above it.
  area.top = SInt16(area.top + (title.bottom - title.top));
  SInt16 x = content.left, y = content.top;
  if (h && v && *h && *v) {
    x = *h;
    y = *v;
  }
  const SInt16 width = SInt16(content.right - content.left), height = SInt16(content.bottom - content.top);
  // Right and bottom are tested first so that left and top win: a window 1200 wide in an area from
  // 0 to 1000 goes to -200, then back to 0.
  if (x + width > area.right) x = SInt16(area.right - width);
  if (x < area.left) x = area.left;
  if (y + height > area.bottom) y = SInt16(area.bottom - height);
  if (y < area.top) y = area.top;
  if (move) MoveWindow(mac, x, y, false);
  if (h) *h = x;
  if (v) *v = y;
}
