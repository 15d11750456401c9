// The small dialog of a running preview: a bar, the percentage under it and a cancel button,
// built from layout 209. The main window creates, feeds and closes it and handles the cancel
// button's message; the dialog only turns a progress value into the bar and the text.
#pragma once
#include "LDialogBox.h"

class CpreProgDiolog : public LDialogBox {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("Pred");
  static constexpr ResIDT kLayoutID = 209;
  static constexpr PaneIDT kProgressBar = FOUR_CHAR("pPrg");
  static constexpr PaneIDT kPercentText = FOUR_CHAR("pPrc");
  static constexpr PaneIDT kCancelButton = FOUR_CHAR("PCaB");

  CpreProgDiolog(const SWindowInfo& info, LCommander* super) : LDialogBox(info, super) {}
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CpreProgDiolog(info, super); }

  // The bar runs from 0 to 100 and starts at 0.
  void FinishCreate() override;
  // In percent mode the bar shows value of max in percent, else value itself with max as the
  // bar's new maximum (when not 0). A new text is drawn at once; at a full bar the dialog then
  // holds still for half a second so the user sees it.
  void SetProgress(SInt32 value, UInt32 max, Boolean percent);
  void ClickInContent(const EventRecord& event) override;
};
