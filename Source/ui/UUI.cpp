#include "UUI.h"

WindowRef UUI::FrontWindow() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    WindowClass windowClass = 0;
    if (!IsWindowVisible(w) || GetWindowClass(w, &windowClass) != noErr) continue;
    if (windowClass < 7) return w;
  }
  return nullptr;
}
