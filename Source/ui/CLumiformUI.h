// The main window, as far as the driver controller needs it: a driver window whose Scan button
// asks the host for a transfer and whose close box closes the user interface. The preview,
// crop frames, rulers and settings pages come with the main window proper; until then a scan
// takes the capability values as they stand, with the default (identity) tone. The messages
// of its controls go up the command chain as commands.
#pragma once
#include "CLFWindow.h"
#include "LListener.h"

class CLumiformUI : public CLFWindow, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("lfUI");

  using CLFWindow::CLFWindow;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CLumiformUI(info, super); }

  // The window listens to its controls, whose messages go up the command chain.
  void FinishCreate() override;

  // The user closed the window: the controller is told to close the session (command 4).
  void AttemptClose() override;
  // Scan: the scan's flow and tone go to the controller before the host is told.
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  short PrepareScan();
};
