/*
 * Asks a yes-or-no question unless its stored flag says it is silenced, and stores the flag anew
 * when the answer is yes. IsAlertCheck reads the flag that SetAlertCheck writes, and gives an
 * alert id without one its default. ResourceMessage finds dialog 304 by its id, so DialogAlert
 * calls it only once that dialog exists.
 */
#include "DialogAlert.h"

#include "CCommonRoutine.h"
#include "LControl.h"
#include "LWindow.h"
#include "StBundleRes.h"
#include "StDialogHandler.h"
#include "UResourceMgr.h"

namespace {

constexpr PaneIDT kCheckPane = FOUR_CHAR("Chek");
constexpr PaneIDT kTextPane = FOUR_CHAR("reTe");
constexpr MessageT kCheckMessage = FOUR_CHAR("Chek");
constexpr MessageT kYesMessage = FOUR_CHAR("Yes ");
constexpr MessageT kNoMessage = FOUR_CHAR(" No ");
constexpr short kTextDialog = 304;
constexpr short kSilentByDefault = 16000;

}  // namespace

short DialogAlert(short alertId, short dialogId, unsigned char* text) {
  if (IsAlertCheck(alertId) == 0) {
    SetAlertCheck(0, alertId);
    return kAlertYes;
  }
  StCurResFile resources(StBundleRes::GetBundleRes());
  StDialogHandler handler(dialogId, nullptr);
  LWindow* dialog = handler.GetDialog();
  if (!dialog) return kAlertNo;  // a question that cannot be put is not answered yes
  dialog->Show();
  dialog->Select();
  // The box starts unticked to match show = 1. From then on each kCheckMessage flips show: one
  // click gives 0, a second 1 again.
  if (LPane* box = dialog->FindPaneByID(kCheckPane)) box->SetValue(0);
  if (dialogId == kTextDialog && text) ResourceMessage(text);
  unsigned char show = 1;
  for (;;) {
    MessageT hit = handler.DoDialog();
    if (hit == kCheckMessage) {
      show = show ? 0 : 1;
    } else if (hit == kYesMessage) {
      // Saved only with a yes: a silenced question answers yes, so a box ticked before a no is
      // dropped.
      SetAlertCheck(show, alertId);
      return kAlertYes;
    } else if (hit == kNoMessage) {
      return kAlertNo;
    }
  }
}

unsigned char IsAlertCheck(short alertId) {
  FSSpec spec;
  unsigned char flag = 0;
  if (GetPrefFileSpec(spec, false) == noErr && GetResource(spec, kAlertCheckType, alertId, &flag, 1)) return flag;
  // The default is written back so that the next call can find a stored flag.
  flag = alertId == kSilentByDefault ? 0 : 1;
  SetAlertCheck(flag, alertId);
  return flag;
}

void SetAlertCheck(unsigned char show, short alertId) {
  FSSpec spec;
  if (GetPrefFileSpec(spec, true) != noErr) return;
  SetResource(spec, kAlertCheckType, alertId, &show, 1);
}

void ResourceMessage(unsigned char* text) {
  LWindow* dialog = LWindow::FindWindowByID(kTextDialog);
  LPane* pane = dialog ? dialog->FindPaneByID(kTextPane) : nullptr;
  if (!pane) return;
  pane->SetDescriptor(text);
  pane->Refresh();
}
