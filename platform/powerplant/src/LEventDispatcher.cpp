#include "LEventDispatcher.h"

#include "LWindow.h"

LEventDispatcher* LEventDispatcher::sCurrentDispatcher = nullptr;

LEventDispatcher::LEventDispatcher() : mSaveDispatcher(sCurrentDispatcher) { sCurrentDispatcher = this; }

LEventDispatcher::~LEventDispatcher() {
  if (sCurrentDispatcher == this) sCurrentDispatcher = mSaveDispatcher;
}

void LEventDispatcher::DispatchEvent(const EventRecord&) {}

// The window under the mouse sets the cursor for its content.
void LEventDispatcher::AdjustCursor(const EventRecord& event) {
  ++mCursorAdjusts;
  WindowRef hit = nullptr;
  if (FindWindow(event.where, &hit) != inContent) return;
  LWindow* window = LWindow::FetchWindowObject(hit);
  if (!window) return;
  Point port = event.where;
  window->GlobalToPortPoint(port);
  window->AdjustContentMouse(port, event, nullptr);
}
