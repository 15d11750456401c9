#include "LMenuBar.h"

#include "Menus.h"

LMenuBar* LMenuBar::sMenuBar = nullptr;

LMenuBar::LMenuBar() { sMenuBar = this; }

LMenuBar::~LMenuBar() {
  if (sMenuBar == this) sMenuBar = nullptr;
}

// Items carry no commands of their own here: a menu choice stands for its command.
CommandT LMenuBar::FindKeyCommand(const EventRecord& event, SInt32& outMenuChoice) const {
  outMenuChoice = SInt32(MenuEvent(&event));
  return CommandT(outMenuChoice);
}
