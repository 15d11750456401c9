#include "UUI.h"

#include "LWindow.h"

WindowRef UUI::FrontWindow() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    WindowClass windowClass = 0;
    if (!IsWindowVisible(w) || GetWindowClass(w, &windowClass) != noErr) continue;
    if (windowClass < 7) return w;
  }
  return nullptr;
}

void UUI::UpdatePort(LPane* pane) {
  while (pane && pane->GetSuperView()) pane = pane->GetSuperView();
  if (auto* window = dynamic_cast<LWindow*>(pane)) window->UpdatePort();
}
