// A progress window with a bar ('pPrg') and a percent text ('pPrc') for the time of a scope.
#pragma once
#include "ShowDlog.h"

class StProgDiolog : public ShowDlog {
 public:
  // With a pane id and a title, the pane is hidden, the title set and the window shown.
  StProgDiolog(short layoutID, short* outError, PaneIDT hiddenPaneID, ConstStringPtr title, bool showNow);
  ~StProgDiolog() override = default;

  // Takes one event, then shows done of total in the progress window; a total of 0 shows 0 %.
  // The first showing of 100 % stays half a second.
  virtual void SetProgress(long done, unsigned long total);
  virtual void UpdatePort();

  static constexpr ResIDT kProgressWindowID = 209;
};
