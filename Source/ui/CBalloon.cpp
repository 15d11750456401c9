/*
 * Runs a small state machine on the idle event: the pane under the mouse is matched to a tip, the
 * tip waits in the mWaiting fields, then Show puts up the tag and records it in the mShown fields.
 * Those fields tell a tip already shown from one still due. The list of target windows is shared
 * by the balloons, so that one does not close a tag while another's window is active.
 */
#include "CBalloon.h"

#include "Events.h"
#include "LCommander.h"
#include "LPane.h"
#include "LView.h"
#include "MacHelp.h"
#include "Processes.h"

TArray<LWindow*> CBalloon::sTargetWindows;

namespace {

// A failing process call counts as not in front, which keeps tags from being shown.
bool DriverInFront() {
  ProcessSerialNumber current, front;
  Boolean same = false;
  return GetCurrentProcess(&current) == noErr && GetFrontProcess(&front) == noErr &&
         SameProcess(&current, &front, &same) == noErr && same;
}

bool AnyTargetActive() {
  for (ArrayIndexT i = 1; i <= CBalloon::sTargetWindows.GetCount(); ++i)
    if (CBalloon::sTargetWindows[i] && CBalloon::sTargetWindows[i]->IsActive()) return true;
  return false;
}

}  // namespace

CBalloon::CBalloon(LWindow* window, const SBalloonTip* tips, short count, CBalloonHandler* handler)
    : LAttachment(msg_AnyMessage, true), mWindow(window), mHandler(handler) {
  for (short i = 0; tips && i < count; ++i) mTips.AddItem(tips[i]);
  sTargetWindows.AddItem(window);
}

CBalloon::~CBalloon() {
  if (mShownPane != -1) CloseTag();
  sTargetWindows.Remove(mWindow);
}

void CBalloon::CloseTag() {
  const Boolean on = HMAreHelpTagsDisplayed();
  HMSetHelpTagsDisplayed(false);
  HMSetHelpTagsDisplayed(on);
}

// The innermost pane with a tip wins, and for a repeated pane id the first table entry.
LPane* CBalloon::FindTip(LPane* pane, SBalloonTip& tip) const {
  for (LPane* p = pane; p; p = p->GetSuperView()) {
    for (ArrayIndexT i = 1; i <= mTips.GetCount(); ++i) {
      if (mTips[i].pane != UInt32(p->GetPaneID())) continue;
      tip = mTips[i];
      return p;
    }
  }
  return nullptr;
}

void CBalloon::Show(LPane* pane, const SBalloonTip& tip) {
  SBalloonTip text = {tip.pane, 0, 0};
  if (!mHandler || mHandler->GetBalloonStrByPaneID(&text)) text = tip;
  Rect frame;
  pane->CalcPortFrameRect(frame);
  Point topLeft = {frame.top, frame.left}, botRight = {frame.bottom, frame.right};
  pane->PortToGlobalPoint(topLeft);
  pane->PortToGlobalPoint(botRight);
  HMHelpContentRec content = {};
  content.version = kMacHelpVersion;
  content.absHotRect = Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
  content.tagSide = kHMDefaultSide;
  // Both the minimum and the maximum content get the same text, so the expanded tag reads like the
  // short one.
  for (int i : {kHMMinimumContentIndex, kHMMaximumContentIndex}) {
    content.content[i].contentType = kHMStringResContentType;
    content.content[i].u.tagStringRes = HMStringResType{text.list, text.index};
  }
  CloseTag();
  if (HMDisplayTag(&content) != noErr) return;  // still due: the wait starts again
  mShownPane = SInt32(text.pane);
  mShownList = text.list;
  mShownIndex = text.index;
}

void CBalloon::ExecuteSelf(MessageT message, void* ioParam) {
  SetExecuteHost(true);
  const bool front = DriverInFront();
  const bool tagsOn = HMAreHelpTagsDisplayed();
  if (tagsOn && !AnyTargetActive()) CloseTag();
  if (!tagsOn || message != kMessageEvent || !front || !mWindow || !mWindow->IsActive() || !ioParam) return;

  const EventRecord* event = static_cast<const EventRecord*>(ioParam);
  // A click or activation closes the tag but leaves mShownPane set, so the same tip does not pop
  // up again while the mouse stays on its pane, unless the handler reports a changed text.
  const bool downOrActivate = event->what == mouseDown || event->what == activateEvt;
  mFound = false;
  bool disabled = false;
  if (!downOrActivate) {
    mWindow->FocusDraw();
    Point where = event->where;
    mWindow->GlobalToPortPoint(where);
    LPane* hit = mWindow->FindDeepSubPaneContaining(where.h, where.v);
    if (hit && !hit->IsEnabled()) {
      disabled = true;
      CloseTag();
    } else if (hit) {
      SBalloonTip tip;
      if (LPane* pane = FindTip(hit, tip)) {
        mFound = true;
        bool due = SInt32(tip.pane) != mShownPane;
        if (!due && (mShownList != 0 || mShownIndex != 0) && mHandler) {
          SBalloonTip shown = {tip.pane, mShownList, mShownIndex};
          due = !mHandler->GetBalloonConfirmStrByPaneID(&shown);
        }
        if (due) {
          // Unsigned ticks keep the difference right across a wrap. A wait begun at 1000 is still
          // short at 1059 and shows at 1060; moving to a pane with another tip starts it over.
          const UInt32 now = TickCount();
          if (!mWaiting) {
            mWaiting = true;
            mWaitingPane = tip.pane;
            mWaitingSince = now;
          } else if (mWaitingPane != tip.pane) {
            mWaitingPane = tip.pane;
            mWaitingSince = now;
          } else if (now - mWaitingSince >= kDelayTicks) {
            mWaiting = false;
            Show(pane, tip);
          }
        }
      }
    }
  }
  if (!mFound || disabled) {
    CloseTag();
    if (!downOrActivate) {
      // Forgetting the pane makes its tip due again when the mouse comes back.
      mShownPane = -1;
      mShownList = 0;
    }
    mWaiting = false;
  }
}

CBalloon* SetBalloonHelp(LWindow* window, const SBalloonTip* tips, short count, CBalloonHandler* handler) {
  LCommander* top = LCommander::GetTopCommander();
  if (!top) return nullptr;
  CBalloon* balloon = new CBalloon(window, tips, count, handler);
  top->AddAttachment(balloon, nullptr, true);
  return balloon;
}

void CloseBalloonHelp(CBalloon* balloon) {
  if (!balloon) return;
  // Detached first, so that the commander does not keep a pointer to a deleted attachment.
  if (LAttachable* host = balloon->GetOwnerHost()) host->RemoveAttachment(balloon);
  delete balloon;
}
