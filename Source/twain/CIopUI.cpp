// The controller's user interface inside the host: opening, showing and closing the main
// window in the driver's window group, which events of the host's loop belong to the driver,
// the Carbon handlers on the application, and the idle timer that keeps the driver's windows,
// idlers, repeaters and workers going and delivers the deferred close request.
#include <vector>

#include "CCapMgr.h"
#include "CLFWindow.h"
#include "CScanner.h"
#include "CThread.h"
#include "CIop.h"
#include "Gestalt.h"
#include "LPeriodical.h"
#include "LWindow.h"
#include "MacMemory.h"
#include "Menus.h"
#include "PrivateCaps.h"
#include "Processes.h"
#include "RaisedError.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "UCarbonEvents.h"
#include "UDrawingState.h"
#include "UException.h"
#include "UUI.h"
#include "tpm.h"

LCommander* CIop::sTempTarget = nullptr;

namespace {

constexpr unsigned long kNotifyEvent = FOUR_CHAR("DEVT");
constexpr CommandT kCmdScan = FOUR_CHAR("Scan");
constexpr long kMessageFatal = 1800;
constexpr Size kUIMemoryProbe = 0x100000;
constexpr EventTimerInterval kIdleInterval = 0.001;
constexpr EventMask kAllButHighLevel = 0xFBFF;
constexpr SInt32 kOldestFrontProcessSystem = 0x1040;

short XferCount() { return SInt16(CCapMgr::GetCapValue(CAP_XFERCOUNT, -1)); }

ExceptionCode MemoryError() {
  OSErr err = MemError();
  return err != noErr ? err : memFullErr;
}

// A window of the driver's: one with a class-library window object.
bool IsDriverWindow(WindowRef window) { return window && LWindow::FetchWindowObject(window); }

WindowClass ClassOf(WindowRef window) {
  WindowClass windowClass = 0;
  GetWindowClass(window, &windowClass);
  return windowClass;
}

// Parts of a host window where a click would bring that window forward.
bool RaisesWindow(WindowPartCode part) {
  switch (part) {
    case inContent:
    case inDrag:
    case inGrow:
    case inGoAway:
    case inZoomIn:
    case inZoomOut:
    case inProxyIcon:
    case inToolbarButton: return true;
    default: return false;
  }
}

bool ThisProcessInFront() {
  ProcessSerialNumber front, current;
  Boolean same = true;
  if (GetFrontProcess(&front) == noErr && GetCurrentProcess(&current) == noErr) SameProcess(&front, &current, &same);
  return same;
}

}  // namespace

// ---- opening, showing and closing

bool CIop::OpenUserInterface() {
  CreateAppModalWindowGroup();
  StGrafPortSaver port;
  try {
    Handle probe = NewHandle(kUIMemoryProbe);
    if (!probe) Throw_(MemoryError());
    DisposeHandle(probe);
    LWindow* main = LWindow::CreateWindow(GetMainUIWindowID(), this);
    if (!main) Throw_(memFullErr);
    SetWindowKind(main->GetMacWindow(), CLFWindow::kWindowKind);
    main->Select();
    main->Show();
    main->Activate();
    mProgramState = kProgramUIShown;
    return true;
  } catch (...) {
    ShowMessage(memFullErr, nullptr, false);
    return false;
  }
}

void CIop::CreateAppModalWindowGroup() {
  DisposeAppModalWindowGroup();
  WindowGroupAttributes attributes = 0;
  GetWindowGroupAttributes(GetWindowGroupOfClass(kMovableModalWindowClass), &attributes);
  if (CreateWindowGroup(attributes, &mWindowGroup) != noErr) return;
  SetWindowGroupParent(mWindowGroup, GetWindowGroupOfClass(kDocumentWindowClass));
  // The host's own movable-modal windows go below the driver's, keeping their order.
  std::vector<WindowRef> hostModal;
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && ClassOf(w) == kMovableModalWindowClass && !IsDriverWindow(w)) hostModal.push_back(w);
  for (auto it = hostModal.rbegin(); it != hostModal.rend(); ++it) SetWindowGroup(*it, mWindowGroup);
}

void CIop::DisposeAppModalWindowGroup() {
  if (mWindowGroup) ReleaseWindowGroup(mWindowGroup);
  mWindowGroup = nullptr;
}

short CIop::ShowUserInterface() {
  StGrafPortSaver port;
  LWindow* main = LWindow::FindWindowByID(GetMainUIWindowID());
  if (main && GetWindowKind(main->GetMacWindow()) == CLFWindow::kWindowKind) {
    main->Select();
    main->Show();
  }
  short result = main && UUI::FrontWindow() == main->GetMacWindow() ? noErr : -23;
  mProgramState = result == noErr ? kProgramUIShown : kProgramUIClosed;
  return result;
}

void CIop::CloseUserInterface() {
  mProgramState = kProgramUIClosed;
  ScanThreadClosed();
  CloseLFWindow();
  DisposeAppModalWindowGroup();
  if (!tpm::IsPermitted(kAskAdobeWindows, nullptr)) return;
  // These hosts do not bring their own windows back by themselves.
  if (WindowRef document = GetFrontWindowOfClass(kDocumentWindowClass, true)) {
    SelectWindow(document);
    ActivateWindow(document, true);
  }
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    Rect bounds;
    if (!IsWindowVisible(w) || GetWindowBounds(w, kWindowStructureRgn, &bounds) != noErr) continue;
    if (bounds.right > bounds.left && bounds.bottom > bounds.top) InvalWindowRect(w, &bounds);
  }
}

void CIop::CloseLFWindow() {
  sTempTarget = nullptr;  // a field to restore goes with its window
  WindowRef w = GetWindowList();
  while (w) {
    WindowRef next = GetNextWindow(w);
    if (LWindow* object = LWindow::FetchWindowObject(w)) object->DoClose();
    w = next;
  }
}

void CIop::ScanThreadClosed() {
  if (!mScanner) return;
  if (mScanner->GetScanError() != 0) {
    mScanner->WaitThreadClosed(false);
    return;
  }
  mScanner->SetScanError(userCanceledErr);
  mScanner->WaitThreadClosed(false);
  mScanner->ClearScanError();
}

// ---- events the host passes in

bool CIop::IsDsEvent(EventRecord* event) {
  if (!event || event->what >= 16) return false;
  switch (event->what) {
    case mouseDown:
    case mouseUp: {
      WindowRef window = nullptr;
      WindowPartCode part = FindWindow(event->where, &window);
      if (IsDriverWindow(window)) return true;
      // A click that would raise a host window above the driver's front window is swallowed.
      WindowRef front = FrontWindow();
      if (!window || !RaisesWindow(part) || window == front || !IsDriverWindow(front)) return false;
      event->what = nullEvent;
      return true;
    }
    case keyDown:
    case keyUp:
    case autoKey: return MenuEvent(event) == 0;  // menu keys are the host's
    case updateEvt:
    case activateEvt: {
      WindowRef window = KoraWindowOfMessage(event->message);
      if (IsDriverWindow(window)) return true;
      if (!window || !tpm::IsPermitted(kAskAdobeWindows, nullptr)) return false;
      BeginUpdate(window);
      EndUpdate(window);
      return true;
    }
    case osEvt: return true;
    default: return false;
  }
}

void CIop::ProcessNextEvent(EventRecord*) {}

void CIop::GetWaitNextevent() {
  EventRecord event;
  if (WaitNextEvent(kAllButHighLevel, &event, 0, nullptr)) DispatchEvent(event);
  if (!IsDsEvent(&event)) Notify(kNotifyEvent, &event);
}

void CIop::ProcessNextSelfEvent(EventRecord* event) {
  if (!event || !IsRealUIOffScanMode() || XferCount() >= 1) return;
  CCapMgr::SetCapValue(CAP_XFERCOUNT, 1, -1);
  ProcessCommand(kCmdScan);
}

// ---- Carbon handlers on the application

void CIop::InstallEventHandlers() {
  EventTargetRef app = GetApplicationEventTarget();
  mMouseMovedHandler.Install(app, kEventClassMouse, kEventMouseMoved, UCarbonEvents::DoMouseMoved, nullptr);
  mKeyDownHandler.Install(app, kEventClassKeyboard, kEventRawKeyDown, this, &CIop::DoKeyDown);
  mKeyRepeatHandler.Install(app, kEventClassKeyboard, kEventRawKeyRepeat, this, &CIop::DoKeyDown);
  mDeactivateHandler.Install(app, kEventClassApplication, kEventAppDeactivated, this, &CIop::DoSuspend);
  mActivateHandler.Install(app, kEventClassApplication, kEventAppActivated, this, &CIop::DoResume);
  mIdleTask.Install(GetCurrentEventLoop(), kIdleInterval, kIdleInterval, this, &CIop::IdleEntry);
}

void CIop::RemoveEventHandlers() {
  mMouseMovedHandler.Remove();
  mKeyDownHandler.Remove();
  mKeyRepeatHandler.Remove();
  mDeactivateHandler.Remove();
  mActivateHandler.Remove();
  mIdleTask.Remove();
}

OSStatus CIop::DoSuspend(EventHandlerCallRef call, EventRef event) {
  OSStatus result = CallNextEventHandler(call, event);
  CatchEventError([] {
    auto* field = dynamic_cast<LEditText*>(LCommander::GetTarget());
    sTempTarget = field && field->IsOnDuty() ? field : nullptr;
    HiliteMenu(0);
    LCommander::SwitchTarget(nullptr);
  });
  return result;
}

OSStatus CIop::DoResume(EventHandlerCallRef call, EventRef event) {
  OSStatus result = CallNextEventHandler(call, event);
  CatchEventError([] {
    if (!LCommander::GetTarget()) {
      LWindow* modal = nullptr;
      for (WindowRef w = GetWindowList(); w && !modal; w = GetNextWindow(w)) {
        LWindow* object = LWindow::FetchWindowObject(w);
        if (object && object->HasAttribute(windAttr_Modal)) modal = object;
      }
      if (!modal) {
        if (LCommander* top = LCommander::GetTopCommander()) top->RestoreTarget();
      } else if (modal->IsActive()) {
        modal->RestoreTarget();
      }
    }
    SInt32 system = 0;
    if (Gestalt(FOUR_CHAR("sysv"), &system) == noErr && system < kOldestFrontProcessSystem && !ThisProcessInFront()) {
      ProcessSerialNumber current;
      if (GetCurrentProcess(&current) == noErr) SetFrontProcess(&current);
    }
    if (sTempTarget) LCommander::SwitchTarget(sTempTarget);
  });
  return result;
}

OSStatus CIop::DoKeyDown(EventHandlerCallRef call, EventRef event) {
  char character = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
  // A tab always goes to the driver's fields first; other keys to the host's window first.
  if (character != '\t' && CallNextEventHandler(call, event) == noErr) return noErr;
  StCurResAndSetLFResFile resources;
  EventRecord record;
  ConvertEventRefToEventRecord(event, &record);
  record.what = keyDown;
  LCommander* target = LCommander::GetTarget();
  bool taken = false;
  // A key whose work failed was the driver's all the same.
  if (!CatchEventError([&] { taken = target && target->ProcessKeyPress(record); })) return noErr;
  return taken ? OSStatus(noErr) : eventNotHandledErr;
}

// ---- the idle timer

// The timer's pass is an event of the host's loop; the multiple-document mode's direct calls
// of Idle hear its errors themselves.
void CIop::IdleEntry(LTimerTask* task) {
  CatchEventError([&] { Idle(task); });
}

void CIop::Idle(LTimerTask*) {
  if (IsLFAlertVisible() || CLFWindow::IsClickContent()) return;
  WindowClass frontClass = ClassOf(FrontWindow());
  if (frontClass == kAlertWindowClass || frontClass == kModalWindowClass) return;
  if (tpm::IsPermitted(kAskHostResFileFirst, nullptr) && CurResFile() == StBundleRes::GetBundleRes() &&
      tpm::GetAppResRefNum() != -1)
    UseResFile(tpm::GetAppResRefNum());
  StCurResAndSetLFResFile resources;
  CThread::SetMainThreadID();

  if (mXferEnded && !sExitDriverFlag) {
    mXferEnded = 0;
    bool close = CCapMgr::GetCapValue(kCapAutoQuit, -1) || (CCapMgr::GetCapValue(kCapUIOff, -1) && XferCount() == 0);
    if (!tpm::IsPermitted(kAskInsertResMapBelowApp, nullptr) && close) {
      sExitDriverFlag = 1;
    } else if (LWindow* main = LWindow::FindWindowByID(GetMainUIWindowID())) {
      main->Select();
      if (!main->IsVisible()) main->Show();
      if (!main->IsEnabled()) main->Enable();
      // In front again after the progress window: drawn active, with its controls as they are.
      main->Activate();
      if (tpm::IsPermitted(kAskHostResFileFirst, nullptr)) {
        for (WindowRef w = GetNextWindow(main->GetMacWindow()); w; w = GetNextWindow(w)) {
          if (ClassOf(w) != kDocumentWindowClass) continue;
          ActivateWindow(w, true);
          ActivateWindow(w, false);
          break;
        }
      }
      CCapMgr::SetCapValue(CAP_XFERCOUNT, UInt32(-1), -1);
    }
  }

  EventRecord event = {};
  event.when = TickCount();
  GetGlobalMouse(&event.where);
  event.modifiers = EventModifiers(GetCurrentKeyModifiers());
  if (IsOnDuty()) AdjustCursor(event);
  if (ExecuteAttachments(810, &event) &&
      (GetNumEventsInQueue(GetCurrentEventQueue()) == 0 || tpm::IsPermitted(kAskHostResFileFirst, nullptr)))
    LPeriodical::DevoteTimeToIdlers(event);
  LPeriodical::DevoteTimeToRepeaters(event);
  CThread::Yield(nullptr);
  if (sExitDriverFlag) {
    // Once the host has been asked to close, asking again on every pass would flood it; while
    // a transfer or a multiple send runs nothing is posted, so the request is repeated.
    if (!mCloseRequestPosted) {
      bool posts = !mXferActive && !sIsMultiSendMode;
      ExitDriver();
      mCloseRequestPosted = posts;
    }
  } else if (ExecuteAttachments(10010, &event)) {
    ProcessNextSelfEvent(&event);
  }

  if (!tpm::IsPermitted(kAskAdobeWindows, nullptr) || ThisProcessInFront()) return;
  LWindow* main = LWindow::FindWindowByID(GetMainUIWindowID());
  if (main && main->IsVisible() && !IsDriverWindow(GetFrontWindowOfClass(kDocumentWindowClass, true))) main->Select();
}

void CIop::HandleMessage(long message, unsigned long p1, unsigned long p2) {
  if (message != kMessageFatal) return;
  short code = SInt16(p1 & 0xFFFF);
  if (p2 != 0xFFFFFFFFul) {
    ShowMessage(code, &p2, false);
    return;
  }
  ShowMessage(code, nullptr, false);
  if (mScanner && mScanner->GetScanError() == 0) mScanner->SetScanError(code);
  SetExitDriverFlag(0);
}
