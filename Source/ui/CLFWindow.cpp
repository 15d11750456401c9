#include "CLFWindow.h"

#include "CarbonEvents.h"
#include "CocoaBridge.h"
#include "LControl.h"
#include "MoveWindowInsertInScreen.h"
#include "StCurResAndSetLFResFile.h"

bool CLFWindow::sClickContent = false;
WindowGroupRef CLFWindow::sMainWindowGroup = nullptr;
WindowGroupRef CLFWindow::sFloatingWindowGroup = nullptr;

namespace {

WindowGroupAttributes AttributesOfClass(WindowClass windowClass) {
  WindowGroupAttributes attributes = 0;
  GetWindowGroupAttributes(GetWindowGroupOfClass(windowClass), &attributes);
  return attributes;
}

void Release(WindowGroupRef& group) {
  if (group) ReleaseWindowGroup(group);
  group = nullptr;
}

}  // namespace

CLFWindow::CLFWindow(const SWindowInfo& info, LCommander* super) : LWindow(info, super) {
  WindowRef mac = GetMacWindow();
  if (HasAttribute(windAttr_Floating) && sFloatingWindowGroup)
    SetWindowGroup(mac, sFloatingWindowGroup);
  else if (HasAttribute(windAttr_Regular) && sMainWindowGroup)
    SetWindowGroup(mac, sMainWindowGroup);
  ChangeWindowAttributes(mac, 0, kWindowCollapseBoxAttribute);
  SetWindowKind(mac, kWindowKind);
}

namespace {

void ListenToControls(LView* view, LListener* listener) {
  for (LPane* p : view->GetSubPanes()) {
    if (auto* control = dynamic_cast<LControl*>(p)) control->AddListener(listener);
    if (auto* sub = dynamic_cast<LView*>(p)) ListenToControls(sub, listener);
  }
}

}  // namespace

void CLFWindow::FinishCreate() { ListenToControls(this, this); }

void CLFWindow::ListenToMessage(MessageT message, void* ioParam) { ProcessCommand(message, ioParam); }

void CLFWindow::Show() {
  if (!IsVisible()) MoveWindowInsertInScreen(this, nullptr, nullptr, true);
  LWindow::Show();
}

void CLFWindow::Activate() {
  WindowClass frontClass = 0;
  bool modalInFront = GetWindowClass(FrontWindow(), &frontClass) == noErr && frontClass >= kAlertWindowClass &&
                      frontClass <= kMovableModalWindowClass && FrontWindow() != GetMacWindow();
  if (HasAttribute(windAttr_Regular) && modalInFront) {
    if (IsActive()) ActivateWindow(GetMacWindow(), false);
    return;
  }
  LWindow::Activate();
}

void CLFWindow::Initialize() {
  Release(sMainWindowGroup);
  Release(sFloatingWindowGroup);
  sClickContent = false;
  CreateWindowGroup(AttributesOfClass(kDocumentWindowClass), &sMainWindowGroup);
  SetWindowGroupParent(sMainWindowGroup,
                       GetWindowGroupOfClass(IsCocoaClient() ? kFloatingWindowClass : kMovableModalWindowClass));
  CreateWindowGroup(AttributesOfClass(kFloatingWindowClass), &sFloatingWindowGroup);
  SetWindowGroupParent(sFloatingWindowGroup, GetWindowGroupOfClass(kMovableModalWindowClass));
  SendWindowGroupBehind(sMainWindowGroup, sFloatingWindowGroup);
}

void CLFWindow::Terminate() {
  sClickContent = false;
  Release(sMainWindowGroup);
  Release(sFloatingWindowGroup);
}

void CLFWindow::ProcessEvent() {
  StCurResAndSetLFResFile resources;
  EventRef event = nullptr;
  if (ReceiveNextEvent(0, nullptr, kEventDurationMillisecond, true, &event) != noErr || !event) return;
  SendEventToEventTarget(event, GetEventDispatcherTarget());
  ReleaseEvent(event);
}
