/*
 * Walks the window list from front to back to switch windows on and off or find the frontmost of a
 * kind. Mac windows without an LWindow are passed over.
 */
#include "UDesktop.h"

#include "LWindow.h"

void UDesktop::Deactivate() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    if (LWindow* object = LWindow::FetchWindowObject(w)) object->Deactivate();
}

void UDesktop::Activate() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    LWindow* object = LWindow::FetchWindowObject(w);
    // Only the first visible window that isn't modal is activated; the windows behind it stay as
    // they are.
    if (!object || !object->IsVisible() || object->HasAttribute(windAttr_Modal)) continue;
    object->Activate();
    return;
  }
}

LWindow* UDesktop::FetchTopModal() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    LWindow* object = LWindow::FetchWindowObject(w);
    if (object && IsWindowVisible(w) && object->HasAttribute(windAttr_Modal)) return object;
  }
  return nullptr;
}

LWindow* UDesktop::FetchTopRegular() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    LWindow* object = LWindow::FetchWindowObject(w);
    if (object && IsWindowVisible(w) && object->HasAttribute(windAttr_Regular)) return object;
  }
  return nullptr;
}
