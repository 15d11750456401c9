// A pane that works a popup menu of its own (mixed into popup controls).
#pragma once
#include "Menus.h"

class LMenuController {
 public:
  virtual ~LMenuController() = default;
  MenuRef GetMacMenuH() const { return mMenu; }
  void SetMacMenuH(MenuRef menu) { mMenu = menu; }

 protected:
  MenuRef mMenu = nullptr;
};
