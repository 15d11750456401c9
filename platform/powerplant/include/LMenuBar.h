// The class library's menu bar, over the Menu Manager's table of command keys. One is current
// while it lives; a program without menus has none.
#pragma once
#include "Events.h"
#include "PP_Types.h"

class LMenuBar {
 public:
  LMenuBar();
  ~LMenuBar();
  LMenuBar(const LMenuBar&) = delete;
  LMenuBar& operator=(const LMenuBar&) = delete;

  static LMenuBar* GetCurrentMenuBar() { return sMenuBar; }
  // The command of the key's menu item, 0 when the key is no menu key equivalent; the menu
  // choice ((menu id << 16) | item) goes to outMenuChoice.
  CommandT FindKeyCommand(const EventRecord& event, SInt32& outMenuChoice) const;

 private:
  static LMenuBar* sMenuBar;
};
