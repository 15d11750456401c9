/*
 * A PowerPlant window that takes its close, zoom, drag, mouse and update events through Carbon
 * handlers before they reach the class library. Initialize makes two shared window groups, one for
 * regular and one for floating windows, and the constructor puts each new window in the one its
 * attributes call for. FinishCreate then installs the handlers on the window and on the controls
 * in its pane tree. Mouse events are first offered to the top commander's attachments, which can
 * stop them, and a modal window further forward blocks activation, closing and zooming.
 */
#include "CLFWindow.h"

#include "CarbonEvents.h"
#include "CocoaBridge.h"
#include "LControl.h"
#include "MoveWindowInsertInScreen.h"
#include "RaisedError.h"
#include "StCurResAndSetLFResFile.h"
#include "UDesktop.h"
#include "tpm.h"

bool CLFWindow::sClickInContent = false;
WindowGroupRef CLFWindow::sMainWindowGroup = nullptr;
WindowGroupRef CLFWindow::sFloatingWindowGroup = nullptr;

namespace {

WindowGroupAttributes AttributesOfClass(WindowClass windowClass) {
  WindowGroupAttributes attributes = 0;
  GetWindowGroupAttributes(GetWindowGroupOfClass(windowClass), &attributes);
  return attributes;
}

// Nulling the reference makes a second release harmless and lets the constructor's null tests tell
// that the group is gone.
void Release(WindowGroupRef& group) {
  if (group) ReleaseWindowGroup(group);
  group = nullptr;
}

// The alert, movable alert, modal and movable modal classes are numbered 1 to 4, so the range
// takes in all four, while a floating window, class 5, falls outside. A null window or a failed
// lookup counts as not modal.
bool IsModalClass(WindowRef window) {
  WindowClass c = 0;
  return window && GetWindowClass(window, &c) == noErr && c >= kAlertWindowClass && c <= kMovableModalWindowClass;
}

// Sets a flag for a scope and clears it on every exit: left set, the controller's idle pass
// would stop for good.
class StClickFlag {
 public:
  explicit StClickFlag(bool& flag, bool set = true) : mFlag(flag) { mFlag = set; }
  // Clears the flag instead of restoring its earlier value, so the end of an inner scope also
  // clears it for an outer one.
  ~StClickFlag() { mFlag = false; }
  StClickFlag(const StClickFlag&) = delete;
  StClickFlag& operator=(const StClickFlag&) = delete;

 private:
  bool& mFlag;
};

// Offers an event record to the top commander's attachments; true when they let it go on.
bool TopCommanderLetsGo(const EventRecord& record) {
  LCommander* top = LCommander::GetTopCommander();
  if (!top) return true;
  // Attachments get a writable pointer, so they work on a copy and the caller's record stays as it
  // was.
  EventRecord copy = record;
  return top->ExecuteAttachments(msg_Click, &copy);
}

}  // namespace

// Before Initialize or after Terminate the groups are null, and the window then stays in the group
// the system gave it.
CLFWindow::CLFWindow(const SWindowInfo& info, LCommander* super) : LWindow(info, super) {
  WindowRef mac = GetMacWindow();
  if (HasAttribute(windAttr_Floating) && sFloatingWindowGroup)
    SetWindowGroup(mac, sFloatingWindowGroup);
  else if (HasAttribute(windAttr_Regular) && sMainWindowGroup)
    SetWindowGroup(mac, sMainWindowGroup);
  ChangeWindowAttributes(mac, 0, kWindowCollapseBoxAttribute);
  SetWindowKind(mac, kWindowKind);
}

CLFWindow::~CLFWindow() {
  for (CLFControlHandler* h : mControlHandlers) delete h;
}

void CLFWindow::FinishCreate() {
  LWindow::FinishCreate();
  EventTargetRef target = GetWindowEventTarget(GetMacWindow());
  mCloseHandler.Install(target, kEventClassWindow, kEventWindowClickCloseRgn, this, &CLFWindow::ClickCloseRgn);
  mZoomHandler.Install(target, kEventClassWindow, kEventWindowClickZoomRgn, this, &CLFWindow::ClickZoomRgn);
  mDragHandler.Install(target, kEventClassWindow, kEventWindowClickDragRgn, this, &CLFWindow::ClickDragRgn);
  mMouseDownHandler.Install(target, kEventClassMouse, kEventMouseDown, this, &CLFWindow::HandleMouseDown);
  mMouseUpHandler.Install(target, kEventClassMouse, kEventMouseUp, this, &CLFWindow::HandleMouseUp);
  mUpdateHandler.Install(target, kEventClassWindow, kEventWindowUpdate, this, &CLFWindow::HandleUpdate);
  SetControlHandleres(this);
}

// Walks the pane tree depth first and adds a handler for each control backed by a Mac control. The
// list of subpanes is held in a local vector, so the recursion doesn't depend on the view's own
// list. The window owns the handlers and deletes them in its destructor.
void CLFWindow::SetControlHandleres(LPane* pane) {
  if (auto* view = dynamic_cast<LView*>(pane)) {
    std::vector<LPane*> subs = view->GetSubPanes();
    for (LPane* sub : subs) SetControlHandleres(sub);
  }
  auto* control = dynamic_cast<LControl*>(pane);
  ControlRef mac = control && control->GetControlImp() ? control->GetControlImp()->GetMacControl() : nullptr;
  if (mac) mControlHandlers.push_back(new CLFControlHandler(pane, mac));
}

void CLFWindow::Show() {
  // Only a hidden window is moved, and before it appears, so showing a visible one again leaves it
  // where the user put it.
  if (!IsVisible()) MoveWindowInsertInScreen(this, nullptr, nullptr, true);
  LWindow::Show();
}

void CLFWindow::ShowSelf() {
  LWindow::ShowSelf();
  RegisterCocoaWindow(GetMacWindow());
}

void CLFWindow::HideSelf() {
  LWindow::HideSelf();
  UnregisterCocoaWindow(GetMacWindow());
}

void CLFWindow::Activate() {
  StCurResAndSetLFResFile resources;
  const bool modalInFront = IsModalClass(FrontWindow());
  if (HasAttribute(windAttr_Regular) && (UDesktop::FetchTopModal() || modalInFront)) {
    // The system may have highlighted the window already, so that is undone here, and the
    // library's activation is skipped.
    if (IsWindowActive(GetMacWindow())) ActivateWindow(GetMacWindow(), false);
    return;
  }
  LWindow::Activate();
  if (!HasAttribute(windAttr_Floating)) return;
  WindowRef front = FrontWindow();
  // Activating a floating window also highlights the nearest visible regular window behind the
  // front one. With a floater in front, then hidden A, visible B and visible C, A is passed over,
  // B is activated and the loop stops before C.
  for (WindowRef w = front ? GetNextWindow(front) : nullptr; w; w = GetNextWindow(w)) {
    LWindow* object = LWindow::FetchWindowObject(w);
    if (!object || !IsWindowVisible(w) || !object->HasAttribute(windAttr_Regular)) continue;
    if (!IsWindowActive(w)) ActivateWindow(w, true);
    break;
  }
}

void CLFWindow::DeactivateSelf() {
  StCurResAndSetLFResFile resources;
  LWindow::DeactivateSelf();
}

void CLFWindow::Draw(RgnHandle region) {
  StCurResAndSetLFResFile resources;
  LWindow::Draw(region);
}

void CLFWindow::AdjustContentMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) {
  StCurResAndSetLFResFile resources;
  if (!IsWindowActive(GetMacWindow()) || !IsEnabled()) return;
  CatchEventError([&] { LWindow::AdjustContentMouse(portMouse, event, mouseRgn); });
}

void CLFWindow::ClickInContent(const EventRecord& event) {
  StCurResAndSetLFResFile resources;
  StClickFlag clicking(sClickInContent);
  // With no top commander the click is dropped here, whereas OfferMouseEvent lets the event go on.
  if (!LCommander::GetTopCommander()) return;
  CatchEventError([&] {
    if (TopCommanderLetsGo(event)) LWindow::ClickInContent(event);
  });
}

OSStatus CLFWindow::OfferMouseEvent(EventRef event) {
  StCurResAndSetLFResFile resources;
  EventRecord record;
  ConvertEventRefToEventRecord(event, &record);
  bool goesOn = true;
  // An event whose offer failed goes no further.
  if (!CatchEventError([&] { goesOn = !LCommander::GetTopCommander() || TopCommanderLetsGo(record); })) return noErr;
  // To Carbon, noErr means handled and ends the dispatch, while eventNotHandledErr passes the
  // event to the next handler. Attachments that refuse the click therefore give noErr.
  return goesOn ? OSStatus(eventNotHandledErr) : OSStatus(noErr);
}

OSStatus CLFWindow::HandleMouseDown(EventHandlerCallRef, EventRef event) { return OfferMouseEvent(event); }

OSStatus CLFWindow::HandleMouseUp(EventHandlerCallRef, EventRef event) { return OfferMouseEvent(event); }

// The class library draws the window on the update event; a drawing that fails there is shown
// here, while the driver's own redraws hear their errors themselves.
OSStatus CLFWindow::HandleUpdate(EventHandlerCallRef call, EventRef event) {
  // Stays noErr when the drawing fails before the assignment, so the update then counts as
  // handled.
  OSStatus result = noErr;
  CatchEventError([&] { result = CallNextEventHandler(call, event); });
  return result;
}

OSStatus CLFWindow::ClickCloseRgn(EventHandlerCallRef, EventRef event) {
  StCurResAndSetLFResFile resources;
  if (IsFrontModalWindow()) return noErr;
  // Only the event kind and the mouse location are filled in; the other fields stay zero.
  EventRecord record = {};
  record.what = mouseDown;
  GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof record.where, nullptr, &record.where);
  const bool quirk = tpm::IsPermitted(kAskHostResFileFirst, nullptr);
  auto close = [&] { ClickInGoAway(record); };  // may delete the window
  if (quirk) {
    // The flag is static, so clearing it remains valid even if closing has deleted this window.
    StClickFlag clicking(sClickInContent);
    CatchEventError(close);
  } else {
    CatchEventError(close);
  }
  // The close click ends here whatever happened. The window may be gone, so nothing after the
  // close may touch a member.
  return noErr;
}

OSStatus CLFWindow::ClickZoomRgn(EventHandlerCallRef call, EventRef event) {
  if (IsFrontModalWindow()) return noErr;
  OSStatus result = noErr;
  CatchEventError([&] { result = CallNextEventHandler(call, event); });
  return result;
}

OSStatus CLFWindow::ClickDragRgn(EventHandlerCallRef, EventRef) {
  // If the button is already up, noErr ends the event and no drag begins; otherwise the default
  // handler does the dragging.
  return StillDown() ? eventNotHandledErr : OSStatus(noErr);
}

void CLFWindow::SetModal() {
  WindowRef mac = GetMacWindow();
  SetWindowModality(mac, kWindowModalityAppModal, nullptr);
  SetWindowGroup(mac, GetWindowGroupOfClass(kMovableModalWindowClass));
  Select();
}

// Tells whether a modal window lies in front of this one, going from front to back. For the order
// M, this window, with M modal, the answer is true; asked of M itself it is false, because the
// identity test comes before the class test.
bool CLFWindow::IsFrontModalWindow() const {
  for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
    if (w == GetMacWindow()) return false;
    if (IsModalClass(w)) return true;
  }
  return false;
}

// Must run before the windows are built if they are to join these groups. Releasing first lets it
// be called again without leaking the earlier pair.
void CLFWindow::Initialize() {
  Release(sMainWindowGroup);
  Release(sFloatingWindowGroup);
  sClickInContent = false;
  CreateWindowGroup(AttributesOfClass(kDocumentWindowClass), &sMainWindowGroup);
  SetWindowGroupParent(sMainWindowGroup,
                       GetWindowGroupOfClass(IsCocoaClient() ? kFloatingWindowClass : kMovableModalWindowClass));
  CreateWindowGroup(AttributesOfClass(kFloatingWindowClass), &sFloatingWindowGroup);
  SetWindowGroupParent(sFloatingWindowGroup, GetWindowGroupOfClass(kMovableModalWindowClass));
  SendWindowGroupBehind(sMainWindowGroup, sFloatingWindowGroup);
}

void CLFWindow::Terminate() {
  sClickInContent = false;
  Release(sMainWindowGroup);
  Release(sFloatingWindowGroup);
}

void CLFWindow::ProcessEvent() {
  StCurResAndSetLFResFile resources;
  EventTargetRef target = GetEventDispatcherTarget();
  EventRef event = nullptr;
  // Takes at most one event of any kind and waits no longer than a millisecond for it. The event
  // is pulled off the queue, so it has to be released after dispatch.
  if (ReceiveNextEvent(0, nullptr, kEventDurationMillisecond, true, &event) != noErr || !event) return;
  SendEventToEventTarget(event, target);
  ReleaseEvent(event);
}

// Works on the first regular window in the list, visible or not. Resuming puts it back in the main
// group; suspending lends it to the system's document group, unless a visible window is already
// there.
void CLFWindow::SuspendResume(Boolean suspend) {
  LWindow* top = nullptr;
  for (WindowRef w = GetWindowList(); w && !top; w = GetNextWindow(w)) {
    LWindow* object = LWindow::FetchWindowObject(w);
    if (object && object->HasAttribute(windAttr_Regular)) top = object;
  }
  if (!top) return;
  if (!suspend) {
    SetWindowGroup(top->GetMacWindow(), sMainWindowGroup);
    return;
  }
  WindowGroupRef documents = GetWindowGroupOfClass(kDocumentWindowClass);
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && GetWindowGroup(w) == documents) return;
  SetWindowGroup(top->GetMacWindow(), documents);
}
