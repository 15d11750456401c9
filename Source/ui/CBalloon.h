// Balloon help of one window: an attachment of the top commander that watches the mouse on
// every idle pass and shows the help tag of the pane it rests on, after a second, through the
// system's help tags. The user's help-tag setting is left as it was: a tag is closed by
// switching tags off and back.
#pragma once
#include "CBalloonHandler.h"
#include "LAttachment.h"
#include "LWindow.h"
#include "SBalloonTip.h"
#include "TArray.h"

class LPane;

class CBalloon : public LAttachment {
 public:
  // The idle pass's message, with an event record.
  static constexpr MessageT kMessageEvent = 810;
  static constexpr UInt32 kDelayTicks = 60;

  CBalloon(LWindow* window, const SBalloonTip* tips, short count, CBalloonHandler* handler);
  ~CBalloon() override;

  // The window of every living balloon.
  static TArray<LWindow*> sTargetWindows;

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  // The pane whose id has a tip, from the pane up through its superviews; null when none.
  LPane* FindTip(LPane* pane, SBalloonTip& tip) const;
  void Show(LPane* pane, const SBalloonTip& tip);
  static void CloseTag();

  LWindow* mWindow;
  TArray<SBalloonTip> mTips;
  SInt32 mShownPane = -1;
  SInt16 mShownList = 0;
  SInt16 mShownIndex = 0;
  Boolean mFound = false;
  Boolean mWaiting = false;
  UInt32 mWaitingPane = 0;
  UInt32 mWaitingSince = 0;
  CBalloonHandler* mHandler;
};

// One balloon for the window over a copy of the tips, owned by the top commander; the
// caller keeps the pointer only to close it. Null without a top commander.
CBalloon* SetBalloonHelp(LWindow* window, const SBalloonTip* tips, short count, CBalloonHandler* handler);
// Takes the balloon from the top commander and deletes it (any tag on show closes).
void CloseBalloonHelp(CBalloon* balloon);
