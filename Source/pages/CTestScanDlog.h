// The scanner's self test: Start runs it and shows the outcome in the message line; Close
// closes the dialog, and after a failed test the driver with it.
#pragma once
#include "CWindowCloser.h"
#include "LBroadcaster.h"
#include "LDialogBox.h"

class CScanner;

class CTestScanDlog : public LDialogBox, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("tsSn");
  static constexpr ResIDT kLayoutID = 205;
  static constexpr ResIDT kListenerLinks = 205;

  CTestScanDlog(const SWindowInfo& info, LCommander* super) : LDialogBox(info, super) {}
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CTestScanDlog(info, super); }

  // Creates and shows the dialog with the listener on its broadcaster; null when it cannot be
  // made.
  static CTestScanDlog* OpenTestScanDlog(LListener* listener);

  void FinishCreate() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  // The close command (Command-W) is the Close button's.
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void ClickInContent(const EventRecord& event) override;

  // The caption names the product of the scanner identity in use.
  virtual void SetUpTestScanDlg();
  void DoTestScanStart();
  void DoTestScanQuit();

 private:
  // Hidden at once; the dialog goes at the next idle pass, after the button that closed it
  // has finished.
  void CloseLater();

  CScanner* mScanner = nullptr;
  CWindowCloser mCloser{this};
};
