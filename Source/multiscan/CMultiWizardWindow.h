// The multiple-photo wizard (layout 201): the user picks the kind of photos on the glass, one of
// three resolutions and descreening, then Start hands the run to the multiple-document mode,
// which is the window's super commander. The choice goes to the main window as 'MlWi' when the
// wizard hides; the wizard closes after a run that went through and comes back after a cancel.
#pragma once
#include "CLFWindow.h"
#include "CMessageHandler.h"
#include "CWindowCloser.h"
#include "LBroadcaster.h"
#include "LListener.h"
#include "SBalloonTip.h"
#include "SMultiWizardData.h"
#include "TItem.h"

class CBalloon;
class CScanner;

class CMultiWizardWindow : public CLFWindow, public LBroadcaster, public LListener, public CMessageHandler {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("mulW");
  static constexpr ResIDT kLayoutID = 201;
  static constexpr MessageT msg_Choice = FOUR_CHAR("MlWi");
  // Posted by Start to every handler, so that the run begins outside the button's click.
  static constexpr long kMsgStartRun = 3101;

  CMultiWizardWindow(const SWindowInfo& info, LCommander* super);
  ~CMultiWizardWindow() override;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CMultiWizardWindow(info, super); }

  // The window base's finishing, then the wizard's own.
  void FinishCreate() override;
  void FinishCreateSelf() override;
  Boolean HandleKeyPress(const EventRecord& event) override;
  // The close command (Command-W) leaves as the Leave button does: the main window comes back.
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  void HandleMessage(long message, unsigned long p1, unsigned long p2) override;

  void InitializeSetting();
  void OnMultiImageSource(short index);
  void OnMultiResolution(PaneIDT button);
  void OnMultiDescreen(bool on);
  void OnMultiStart();
  void OnMultiExit();
  void DoReflectOnUI();

  const SMultiWizardData& GetChoice() const { return mData; }

  // The image sources of the popup: light path and colour mode of each item.
  static const TItem<UInt32> sMultiImageSource;
  static const TItem<UInt32> sMultiColorModeTable;
  static const SBalloonTip sBalloonMulti[7];

 private:
  bool IsFilm() const;

  CBalloon* mBalloon = nullptr;
  CScanner* mScanner = nullptr;
  SMultiWizardData mData = {0, 0, {0, 0, 0}};
  CWindowCloser mCloser{this};
};
