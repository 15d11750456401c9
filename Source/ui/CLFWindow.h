// The base of every driver window. It puts the window into one of the driver's two window
// groups, which lie above the host's document windows (the driver's regular windows behind its
// floating ones), marks it with the driver's window kind, keeps a regular window inactive
// while a modal window is in front, and shows a window inside the main screen. ProcessEvent
// pumps one event for the controller's waiting loops. The messages of its buttons go up the
// command chain as commands.
#pragma once
#include "LListener.h"
#include "LWindow.h"

class CLFWindow : public LWindow, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("LFwn");
  static constexpr SInt16 kWindowKind = 19999;  // of every driver window

  CLFWindow(const SWindowInfo& info, LCommander* super);
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CLFWindow(info, super); }

  void Show() override;
  void Activate() override;
  void FinishCreate() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // The window groups: made at enable, released at disable.
  static void Initialize();
  static void Terminate();
  // Takes at most one pending event, waiting at most 1 ms, and dispatches it with the
  // framework's resources current.
  static void ProcessEvent();
  // True while a driver window is handling a click in its content.
  static bool IsClickContent() { return sClickContent; }
  static WindowGroupRef GetMainWindowGroup() { return sMainWindowGroup; }
  static WindowGroupRef GetFloatingWindowGroup() { return sFloatingWindowGroup; }

 private:
  static bool sClickContent;
  static WindowGroupRef sMainWindowGroup;
  static WindowGroupRef sFloatingWindowGroup;
};
