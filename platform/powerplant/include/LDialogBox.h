// The class library's dialog box: a window that listens to its default and cancel buttons.
// What a button broadcasts goes up the command chain as a command with the broadcast's
// parameter; Return and Enter click the default button, Escape and Command-period the cancel
// button, when they are enabled.
#pragma once
#include "LListener.h"
#include "LWindow.h"

class LDialogBox : public LWindow, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("dlog");

  LDialogBox(const SWindowInfo& info, LCommander* super) : LWindow(info, super) {}
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new LDialogBox(info, super); }

  // Links the layout's default and cancel buttons to the dialog.
  void FinishCreate() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  // The button that Return and Enter click, or that Escape and Command-period click (0: none).
  void SetDefaultButton(PaneIDT id);
  void SetCancelButton(PaneIDT id);
  PaneIDT GetDialogDefaultButton() const { return mDefault; }
  PaneIDT GetDialogCancelButton() const { return mCancel; }

 protected:
  Boolean HandleKeyPress(const EventRecord& event) override;

 private:
  // Clicks the enabled button of the id; false when there is none.
  bool ClickButton(PaneIDT id);
  void Link(PaneIDT id);

  PaneIDT mDefault = 0;
  PaneIDT mCancel = 0;
};
