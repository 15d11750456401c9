// What an owner of a tip table answers when its texts depend on its state. Every default
// keeps the table's text.
#pragma once
#include "SBalloonTip.h"

class CBalloonHandler {
 public:
  virtual ~CBalloonHandler() = default;
  // The tip holds the pane and zeroes; false: the handler wrote the list and index to show.
  virtual Boolean GetBalloonStrByPaneID(SBalloonTip*) { return true; }
  // The tip holds the pane and the text on show; false: the text changed, show it again.
  virtual Boolean GetBalloonConfirmStrByPaneID(SBalloonTip*) { return true; }
  virtual Boolean GetIgnoreBalloonByPaneID(long) { return true; }
};
