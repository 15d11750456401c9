// The about window (layout 204): the scanner's name and the version of the device layer. A
// small stand-alone commander with an event loop step of its own. Nothing in the driver opens
// it.
//
// While it lives it is the top of the command chain; it gives that place back to the commander
// it took it from when it goes, so that the driver's controller is not pushed aside for good.
#pragma once
#include "LCommander.h"
#include "LEventDispatcher.h"

class AboutDlg : public LCommander, public LEventDispatcher {
 public:
  static constexpr ResIDT kLayoutID = 204;
  static constexpr PaneIDT kDeviceName = FOUR_CHAR("devN");
  static constexpr PaneIDT kLLDVersion = FOUR_CHAR("vLLD");
  static constexpr CommandT kCloseCommand = -1000;

  AboutDlg();
  ~AboutDlg() override;

  // Window 204 with the names filled in, shown.
  static void CreateAboutDialog();
  static void SetDeviceName();
  // Appends the device layer's version to the caption of 'vLLD', or hides it when the device
  // layer cannot tell.
  static void DrowLLDVersion();
  static void DeleteAboutDialog();

  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  Boolean AllowSubRemoval(LCommander* sub) override;
  // One step of an event loop on the given event (a null event is idle time).
  void ProcessNextEvent(EventRecord& event);
  void Initialize();
  bool IsOpen() const { return mOpen != 0; }

 private:
  UInt8 mOpen = 1;
  LCommander* mFormerTop;
};
