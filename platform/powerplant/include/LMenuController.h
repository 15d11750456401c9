// A pane that works a popup menu of its own (mixed into popup controls); the menu may be owned.
#pragma once
#include "Menus.h"

class LMenuController {
 public:
  virtual ~LMenuController() {
    if (mOwnsMenu && mMenu) DisposeMenu(mMenu);
  }
  MenuRef GetMacMenuH() const { return mMenu; }
  // Replaces the menu, disposing of the one it owned.
  virtual void SetMacMenuH(MenuRef menu, bool owns = false) {
    if (mOwnsMenu && mMenu && mMenu != menu) DisposeMenu(mMenu);
    mMenu = menu;
    mOwnsMenu = owns;
  }
  // The item on show (0 when none).
  virtual SInt16 GetCurrentMenuItem() const { return 0; }

 protected:
  MenuRef mMenu = nullptr;
  bool mOwnsMenu = false;
};
