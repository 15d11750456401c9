// Small window utilities of the user interface.
#pragma once
#include "MacWindows.h"

class LPane;

class UUI {
 public:
  UUI() = delete;
  // The frontmost visible window of the alert, modal, floating or document classes (below 7),
  // skipping the others; null when there is none.
  static WindowRef FrontWindow();
  // Redraws at once the window that holds the pane.
  static void UpdatePort(LPane* pane);
};
