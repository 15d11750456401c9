/*
 * Reads and changes panes by id through Find, which answers null for a null view or an id that is
 * not there; the methods then do nothing or give an empty answer. A dynamic_cast of that null is
 * null as well, so the methods for one kind of pane need no separate test. The menu methods work
 * on the Mac menu behind an LMenuController. UpdatePort climbs from a pane to its window.
 */
#include "UUI.h"

#include <cstdio>
#include <cstring>

#include "CLFEditText.h"
#include "LBroadcaster.h"
#include "LCommander.h"
#include "LMenuController.h"
#include "LWindow.h"

LPane* UUI::Find(LView* view, PaneIDT id) {
  LPane* pane = view ? view->FindPaneByID(id) : nullptr;
#ifndef NDEBUG
  if (!pane)
    std::fprintf(stderr, "UUI: no pane '%c%c%c%c'\n", char(UInt32(id) >> 24), char(UInt32(id) >> 16), char(UInt32(id) >> 8),
                 char(id));
#endif
  return pane;
}

void UUI::Enable(LView* view, PaneIDT id) {
  if (LPane* pane = Find(view, id)) pane->Enable();
}

void UUI::Enable(LView* view, PaneIDT id, unsigned long enable) {
  if (enable)
    Enable(view, id);
  else
    Disable(view, id);
}

void UUI::Disable(LView* view, PaneIDT id) {
  LPane* pane = Find(view, id);
  if (!pane) return;
  // Done before the pane is disabled, so that typing does not keep going to a disabled field.
  DisableTarget(pane);
  pane->Disable();
}

void UUI::DisableTarget(LPane* pane) {
  if (!pane) return;
  if (auto* commander = dynamic_cast<LCommander*>(pane); commander && commander->GetOnDuty() != triState_Off) {
    LCommander* super = commander->GetSuperCommander();
    // On duty means in the active chain of command now; latent means remembered for when its super
    // commander returns to duty.
    if (commander->GetOnDuty() == triState_On)
      LCommander::SwitchTarget(super);
    else if (super && super->GetLatentSub() == commander)
      super->SetLatentSub(nullptr);  // the window comes back with its super commander on duty
  }
  // Sub panes are searched even when the pane itself is no commander, since a field deep inside
  // may hold the target.
  if (auto* view = dynamic_cast<LView*>(pane))
    for (LPane* sub : view->GetSubPanes()) DisableTarget(sub);
}

void UUI::Show(LView* view, PaneIDT id) {
  if (LPane* pane = Find(view, id)) pane->Show();
}

void UUI::Hide(LView* view, PaneIDT id) {
  if (LPane* pane = Find(view, id)) pane->Hide();
}

void UUI::SetValue(LView* view, PaneIDT id, long value) {
  if (LPane* pane = Find(view, id)) pane->SetValue(SInt32(value));
}

long UUI::GetValue(LView* view, PaneIDT id) {
  LPane* pane = Find(view, id);
  return pane ? pane->GetValue() : 0;
}

void UUI::SetDescriptor(LView* view, PaneIDT id, ConstStr255Param text, bool onlyIfChanged) {
  LPane* pane = Find(view, id);
  if (!pane || !text) return;
  if (onlyIfChanged) {
    Str255 now;
    pane->GetDescriptor(now);
    // The lengths are compared first, so memcmp reads only bytes that both strings have.
    if (now[0] == text[0] && std::memcmp(now + 1, text + 1, now[0]) == 0) return;
  }
  pane->SetDescriptor(text);
}

void UUI::GetDescriptor(LView* view, PaneIDT id, StringPtr out) {
  if (!out) return;
  // Emptied first, so a missing pane leaves a valid empty string.
  out[0] = 0;
  if (LPane* pane = Find(view, id)) pane->GetDescriptor(out);
}

bool UUI::IsActive(LView* view, PaneIDT id) {
  LPane* pane = Find(view, id);
  return pane && pane->IsActive();
}

void UUI::AddListener(LView* view, PaneIDT id, LListener* listener) {
  if (auto* broadcaster = dynamic_cast<LBroadcaster*>(Find(view, id))) broadcaster->AddListener(listener);
}

void UUI::SwitchTarget(LView* view, PaneIDT id) {
  if (auto* commander = dynamic_cast<LCommander*>(Find(view, id))) LCommander::SwitchTarget(commander);
}

void UUI::SelectAllText(LView* view, PaneIDT id) {
  if (auto* field = dynamic_cast<CLFEditText*>(Find(view, id))) field->SelectAll();
}

long UUI::GetMenuItemRefCon(LPane* pane, short item) {
  auto* controller = dynamic_cast<LMenuController*>(pane);
  if (!controller || !controller->GetMacMenuH()) return 0;
  UInt32 refCon = 0;
  // The leading colons reach the toolbox call; without them the name would find this class's own
  // method. An error answers 0, as does an item whose number is 0.
  if (::GetMenuItemRefCon(controller->GetMacMenuH(), UInt16(item), &refCon) != noErr) return 0;
  return long(refCon);
}

void UUI::SetMenuItemText(LPane* pane, short item, ConstStr255Param text, bool onlyIfChanged) {
  auto* controller = dynamic_cast<LMenuController*>(pane);
  if (!controller || !controller->GetMacMenuH() || !text) return;
  if (onlyIfChanged) {
    Str255 now;
    ::GetMenuItemText(controller->GetMacMenuH(), UInt16(item), now);
    if (now[0] == text[0] && std::memcmp(now + 1, text + 1, now[0]) == 0) return;
  }
  ::SetMenuItemText(controller->GetMacMenuH(), UInt16(item), text);
}

void UUI::GetMenuInfoText(LView* view, PaneIDT id, StringPtr out, short item) {
  if (!out) return;
  out[0] = 0;
  auto* controller = dynamic_cast<LMenuController*>(Find(view, id));
  if (!controller || !controller->GetMacMenuH()) return;
  if (item == 0) item = controller->GetCurrentMenuItem();
  ::GetMenuItemText(controller->GetMacMenuH(), UInt16(item), out);
}

void UUI::UpdatePort(LPane* pane) {
  while (pane && pane->GetSuperView()) pane = pane->GetSuperView();
  // The climb ends at the topmost view; when that is no window, nothing is drawn.
  auto* window = dynamic_cast<LWindow*>(pane);
  if (!window) return;
  // The redraw goes into the window's buffer, so the flush has to come after it to reach the
  // screen at once.
  window->UpdatePort();
  QDFlushPortBuffer(GetWindowPort(window->GetMacWindow()), nullptr);
}

void UUI::UpdateLFWindow() {
  // A redraw may not change the list, but take each next window before drawing anyway.
  for (WindowRef w = GetWindowList(); w;) {
    WindowRef next = GetNextWindow(w);
    // Windows made outside the class library have no object and are passed over.
    if (LWindow* object = LWindow::FetchWindowObject(w)) UpdatePort(object);
    w = next;
  }
}

WindowRef UUI::FrontWindow() {
  // The window list runs front to back, so the first match is the frontmost.
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    WindowClass windowClass = 0;
    if (!IsWindowVisible(w) || GetWindowClass(w, &windowClass) != noErr) continue;
    // The document class is 6 and the desktop's is 7, so the desktop is already skipped.
    if (windowClass < 7) return w;
  }
  return nullptr;
}
