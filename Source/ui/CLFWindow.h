// The base of every driver window. It puts the window into one of the driver's two window
// groups, which lie above the host's document windows (the driver's regular windows behind its
// floating ones), marks it with the driver's window kind, keeps a regular window inactive
// while a modal window is in front, and shows a window inside the main screen. Every click
// and raw mouse event goes to the top commander's attachments first (message 810), so the
// controller can veto it. The framework's resources are current in every handler. System
// controls of the window are drawn by the class library (CLFControlHandler). ProcessEvent
// pumps one event for the controller's waiting loops.
#pragma once
#include <vector>

#include "CLFControlHandler.h"
#include "LWindow.h"
#include "StCurResAndSetLFResFile.h"
#include "TEventHandler.h"

class CLFWindow : public LWindow {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("LFwn");
  static constexpr SInt16 kWindowKind = 19999;  // of every driver window

  CLFWindow(const SWindowInfo& info, LCommander* super);
  ~CLFWindow() override;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CLFWindow(info, super); }
  // Makes a layout of the driver's own resources: the window as a T, with the kind of the
  // driver's windows, or null (nothing left made) when the layout makes another class.
  template <class T>
  static T* CreateDriverWindow(ResIDT layout, LCommander* super = nullptr) {
    LWindow* made = nullptr;
    {
      StCurResAndSetLFResFile resources;
      made = LWindow::CreateWindow(layout, super);
    }
    T* window = dynamic_cast<T*>(made);
    if (!window) {
      delete made;
      return nullptr;
    }
    SetWindowKind(window->GetMacWindow(), kWindowKind);
    return window;
  }

  void FinishCreate() override;
  void Show() override;
  void Activate() override;
  void Draw(RgnHandle region = nullptr) override;
  void AdjustContentMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) override;
  void ClickInContent(const EventRecord& event) override;

  // Application-modal, in the system's movable-modal group, in front.
  void SetModal();
  // True when a window of an alert or modal class lies in front of this one.
  bool IsFrontModalWindow() const;
  // Gives every system control below the pane a draw handler.
  void SetControlHandleres(LPane* pane);
  size_t GetControlHandlerCount() const { return mControlHandlers.size(); }

  // The window groups: made at enable, released at disable and before new ones are made.
  static void Initialize();
  static void Terminate();
  // Takes at most one pending event, waiting at most 1 ms, and dispatches it with the
  // framework's resources current.
  static void ProcessEvent();
  // True while a driver window is handling a click in its content (or, for the host that
  // needs it, in its close box).
  static bool IsClickContent() { return sClickInContent; }
  // Moves the top regular window out of the driver's group while the host is in front.
  static void SuspendResume(Boolean suspend);
  static WindowGroupRef GetMainWindowGroup() { return sMainWindowGroup; }
  static WindowGroupRef GetFloatingWindowGroup() { return sFloatingWindowGroup; }

 protected:
  void ShowSelf() override;
  void HideSelf() override;
  void DeactivateSelf() override;

 private:
  OSStatus ClickCloseRgn(EventHandlerCallRef call, EventRef event);
  OSStatus ClickZoomRgn(EventHandlerCallRef call, EventRef event);
  OSStatus ClickDragRgn(EventHandlerCallRef call, EventRef event);
  OSStatus HandleMouseDown(EventHandlerCallRef call, EventRef event);
  OSStatus HandleMouseUp(EventHandlerCallRef call, EventRef event);
  OSStatus HandleUpdate(EventHandlerCallRef call, EventRef event);
  OSStatus OfferMouseEvent(EventRef event);

  TEventHandler<CLFWindow> mCloseHandler;
  TEventHandler<CLFWindow> mZoomHandler;
  TEventHandler<CLFWindow> mDragHandler;
  TEventHandler<CLFWindow> mMouseDownHandler;
  TEventHandler<CLFWindow> mMouseUpHandler;
  TEventHandler<CLFWindow> mUpdateHandler;
  std::vector<CLFControlHandler*> mControlHandlers;

  static bool sClickInContent;
  static WindowGroupRef sMainWindowGroup;
  static WindowGroupRef sFloatingWindowGroup;
};
