/*
 * Routes a Carbon control's draw event to its pane's Draw, leaving some cases to the system:
 * nested draws, popup menus, and tabs being tracked in windows whose user constant is 0. Two flags
 * carry state between events: mInDraw marks a draw begun here, mTrackingTabs a tab click in
 * progress. Returning eventNotHandledErr passes the event on.
 */
#include "CLFControlHandler.h"

#include "LMenuController.h"
#include "LWindow.h"
#include "StCurResAndSetLFResFile.h"
#include "UDrawingState.h"

CLFControlHandler::CLFControlHandler(LPane* pane, ControlRef control) : mPane(pane) {
  if (!control) return;
  EventTargetRef target = GetControlEventTarget(control);
  mDrawHandler.Install(target, kEventClassControl, kEventControlDraw, this, &CLFControlHandler::ControlDraw);
  ControlKind kind = {};
  if (GetControlKind(control, &kind) == noErr && kind.kind == kControlKindTabs)
    mTrackHandler.Install(target, kEventClassControl, kEventControlTrack, this, &CLFControlHandler::HandleTrackTabs);
}

OSStatus CLFControlHandler::ControlDraw(EventHandlerCallRef call, EventRef event) {
  // A draw event sent while the pane is drawing must go to the system, or the two could call each
  // other without end.
  if (mInDraw || !mPane) return eventNotHandledErr;
  StCurResAndSetLFResFile resources;
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  LView* super = mPane->GetSuperView();
  if (!super || !control) return eventNotHandledErr;
  Rect revealed;
  super->GetRevealedRect(revealed);
  StClipRgnState clip(revealed);
  if (auto* menuController = dynamic_cast<LMenuController*>(mPane)) {
    MenuRef own = menuController->GetMacMenuH();
    MenuRef shown = GetControlPopupMenuHandle(control);
    if (own == shown) return eventNotHandledErr;
    // The system draws the popup, with the menu the pane works.
    SetControlPopupMenuHandle(control, own);
    // Calling the next handler here, instead of returning, lets the control's former menu be put
    // back after the draw.
    OSStatus result = CallNextEventHandler(call, event);
    SetControlPopupMenuHandle(control, shown);
    return result;
  }
  ControlKind kind = {};
  if (GetControlKind(control, &kind) == noErr && kind.kind == kControlKindTabs) {
    LWindow* window = LWindow::FetchWindowObject(GetControlOwner(control));
    if (window && window->GetUserCon() == 0 && mTrackingTabs) return eventNotHandledErr;
  }
  mInDraw = true;
  try {
    mPane->Draw(nullptr);
  } catch (...) {
    // Left set, the flag would turn away every later draw.
    mInDraw = false;
    throw;
  }
  mInDraw = false;
  return noErr;
}

OSStatus CLFControlHandler::HandleTrackTabs(EventHandlerCallRef call, EventRef event) {
  // Tracking runs inside the next handler, so draws sent meanwhile see the flag.
  mTrackingTabs = true;
  OSStatus result = CallNextEventHandler(call, event);
  mTrackingTabs = false;
  return result;
}
