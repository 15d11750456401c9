/*
 * Routes Toolbox events to the objects that handle them: keys go to the target commander, clicks
 * and updates to the LWindow found for the Mac window. Dispatchers nest, since each one makes
 * itself current on construction and remembers the one before it. Cursor adjustment and idle time
 * have their own entry points beside DispatchEvent.
 */
#include "LEventDispatcher.h"

#include "LPeriodical.h"
#include "LWindow.h"

LEventDispatcher* LEventDispatcher::sCurrentDispatcher = nullptr;

LEventDispatcher::LEventDispatcher() : mSaveDispatcher(sCurrentDispatcher) { sCurrentDispatcher = this; }

LEventDispatcher::~LEventDispatcher() {
  // A dispatcher that is no longer current leaves the pointer alone, so nested ones should go in
  // reverse order of creation.
  if (sCurrentDispatcher == this) sCurrentDispatcher = mSaveDispatcher;
}

void LEventDispatcher::DispatchEvent(const EventRecord& event) {
  switch (event.what) {
    case keyDown:
    case autoKey:
      if (LCommander* target = LCommander::GetTarget()) target->ProcessKeyPress(event);
      break;
    case mouseDown: {
      WindowRef hit = nullptr;
      const WindowPartCode part = FindWindow(event.where, &hit);
      LWindow* window = hit ? LWindow::FetchWindowObject(hit) : nullptr;
      if (!window) break;
      if (part == inContent)
        window->ClickInContent(event);
      else if (part == inGoAway)
        window->ClickInGoAway(event);  // may delete the window
      break;
    }
    case updateEvt:
      if (LWindow* window = LWindow::FetchWindowObject(KoraWindowOfMessage(event.message))) {
        // BeginUpdate limits drawing to the area that needs it and clears that area; without the
        // pair the same update event would keep coming back.
        BeginUpdate(window->GetMacWindow());
        window->UpdatePort();
        EndUpdate(window->GetMacWindow());
      }
      break;
    default: break;
  }
}

// The window under the mouse sets the cursor for its content.
void LEventDispatcher::AdjustCursor(const EventRecord& event) {
  ++mCursorAdjusts;
  WindowRef hit = nullptr;
  if (FindWindow(event.where, &hit) != inContent) return;
  LWindow* window = LWindow::FetchWindowObject(hit);
  if (!window) return;
  // The conversion changes the point in place, so it works on a copy and the event keeps its
  // global coordinates.
  Point port = event.where;
  window->GlobalToPortPoint(port);
  window->AdjustContentMouse(port, event, nullptr);
}

void LEventDispatcher::UseIdleTime(const EventRecord& event) { LPeriodical::DevoteTimeToIdlers(event); }
