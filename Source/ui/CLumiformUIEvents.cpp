// The main window's broadcasts, keyboard commands, commands and close box.
#include "CCapMgr.h"
#include "CIop.h"
#include "CLFEditText.h"
#include "CLumiformUI.h"
#include "CPageTone.h"
#include "CRuler.h"
#include "CScanner.h"
#include "LControl.h"
#include "MacWindows.h"
#include "SMultiWizardData.h"

namespace {

constexpr CommandT kCmdCloseUI = 10;
constexpr MessageT kMsgAdvancedTab = 2000;
constexpr SInt16 kHotSpot = 10;
constexpr UInt32 kCharCodeMask = 0xFF;

// The layout in which the data of the mSIV message is read; the order of the two fields has to
// match what the sender passes.
struct SScrollAmount {
  SInt16 horizontal;
  SInt16 vertical;
};

// A missing parameter counts as off.
bool IsOn(void* ioParam) { return ioParam && *static_cast<SInt32*>(ioParam) != 0; }

bool IsEscapeKey(const EventRecord& event) { return (event.message & kCharCodeMask) == 0x1B; }
bool IsCmdPeriod(const EventRecord& event) { return (event.modifiers & cmdKey) && (event.message & kCharCodeMask) == '.'; }

// Goes through a simulated click, so a key takes the same path as the mouse. A pane that does not
// exist is passed over.
void ClickPane(LView* view, PaneIDT id) {
  if (LPane* pane = view->FindPaneByID(id)) pane->SimulateHotSpotClick(kHotSpot);
}

}  // namespace

// The message decides which type ioParam is cast to, so a new case must agree with its sender on
// that type. Cases that read data through the pointer do nothing when it is null.
void CLumiformUI::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case kMsgAdvancedTab:
      if (mPageTone) mPageTone->CheckHistogram();
      UpdateControls();
      return;
    case FOUR_CHAR("AuCr"): OnAutoCropTool(); return;
    case FOUR_CHAR("Cler"): OnClear(); return;
    case FOUR_CHAR("Mirr"): OnMirrorTool(); return;
    case FOUR_CHAR("MlWi"):
      if (ioParam) OnApplyMultiWizard(*static_cast<SMultiWizardData*>(ioParam));
      return;
    case FOUR_CHAR("Mode"): OnPanelMode(); return;
    case FOUR_CHAR("NePo"): OnNegaPosiTool(); return;
    case FOUR_CHAR("PCaB"): DoCancel(); return;
    case FOUR_CHAR("PrvB"): OnPreview(false); return;
    case FOUR_CHAR("Scan"): OnScan(); return;
    case FOUR_CHAR("ZomB"): OnZoomPreview(); return;
    case FOUR_CHAR("mCCd"):
      if (ioParam) OnCropChanged(*static_cast<TRect<double>*>(ioParam));
      return;
    case FOUR_CHAR("mCCi"):
      if (ioParam) OnCropChanging(*static_cast<TRect<double>*>(ioParam));
      return;
    case FOUR_CHAR("mSIV"): {
      if (!ioParam) return;
      const auto* amount = static_cast<SScrollAmount*>(ioParam);
      // Each ruler follows its own axis alone; the other amount is passed as 0.
      if (mVRuler) mVRuler->ScrollImageBy(0, amount->vertical, true);
      if (mHRuler) mHRuler->ScrollImageBy(amount->horizontal, 0, true);
      return;
    }
    case FOUR_CHAR("mTIV"):
      if (!ioParam) return;
      for (CRuler* ruler : {mVRuler, mHRuler})
        if (ruler) ruler->SetMousePosition(*static_cast<Point*>(ioParam));
      return;
    case FOUR_CHAR("mZom"): {
      AdjustRulers(true);
      LPane* move = FindPaneByID(FOUR_CHAR("tMvI"));
      if (!move || !mImageView) return;
      // At a ratio of 1.0 there is nothing to move, so the move tool is available just while the
      // image is enlarged.
      if (mImageView->GetZoomRatio() == 1.0) move->Disable();
      else move->Enable();
      return;
    }
    case FOUR_CHAR("t 90"): OnRotateTool(true); return;
    case FOUR_CHAR("t270"): OnRotateTool(false); return;
    case FOUR_CHAR("tCrp"):
      // Being switched off changes nothing here: the view state is set by the tool that goes on.
      // The ruler tool below differs and acts on both values.
      if (IsOn(ioParam)) SetViewState(kViewStateCrop);
      return;
    case FOUR_CHAR("tIfo"): OnSetInfoTool(); return;
    case FOUR_CHAR("tMvI"):
      if (IsOn(ioParam)) SetViewState(kViewStateMove);
      return;
    case FOUR_CHAR("tRlr"): OnRulerTool(IsOn(ioParam)); return;
    case FOUR_CHAR("tZom"):
      if (IsOn(ioParam)) SetViewState(kViewStateZoom);
      return;
    default: return;
  }
}

// Returns true for a key handled here and hands the others to the base window. Escape and
// Command-period click the preview button during a prescan; the remaining shortcuts need the
// Command key and this window in front.
Boolean CLumiformUI::HandleKeyPress(const EventRecord& event) {
  const bool front = FetchWindowObject(FrontWindow()) == this;
  const bool scanning = mScanner && mScanner->IsScanMode();
  if (IsEscapeKey(event) || IsCmdPeriod(event)) {
    if (front && scanning && mScanner->IsPreScan()) {
      ClickPane(this, FOUR_CHAR("PrvB"));
      return true;
    }
    return CLFWindow::HandleKeyPress(event);
  }
  if ((event.modifiers & cmdKey) && front) {
    const char key = char(event.message & kCharCodeMask);
    switch (key) {
      case '+':
      case '-': {
        LPane* zoom = FindPaneByID(FOUR_CHAR("tZom"));
        if (!scanning && zoom && zoom->IsEnabled() && mImageView) {
          mImageView->ExecZoom(key == '+');
          LPane* move = FindPaneByID(FOUR_CHAR("tMvI"));
          // Back at 1.0 the move tool gets disabled by the mZom message, so if it was the chosen
          // tool the crop tool takes over.
          if (mImageView->GetZoomRatio() == 1.0 && move && move->GetValue()) SetViewState(kViewStateCrop);
        }
        // Unlike the cases below, this one does not return, so the key also reaches the base
        // window.
        break;
      }
      case '1':
        if (scanning) break;
        // A value still being typed is confirmed before the click, so the preview does not start
        // with the old one.
        CheckEditText();
        ClickPane(this, IsSimpleMode() ? FOUR_CHAR("Prev") : FOUR_CHAR("PrvB"));
        return true;
      case '2':
        if (scanning) break;
        CheckEditText();
        ClickPane(this, IsSimpleMode() ? FOUR_CHAR("SScn") : FOUR_CHAR("Scan"));
        return true;
      case 'W':
      case 'w':
        if (scanning) break;
        CheckEditText();
        // The order matters: pending text is confirmed first, then the settings are saved, and
        // then the close is sent. After cmd_Close no member is used, just the static flag, so the
        // window need not outlive the command.
        SaveSettingUIFile(true);
        ProcessCommand(cmd_Close);
        CIop::SetUICloseFlag(true);
        return true;
      default: break;
    }
  }
  return CLFWindow::HandleKeyPress(event);
}

// The close goes up as the request to close the user interface first; the controller takes
// both commands as that one request, so a request it took is not made twice to the host.
Boolean CLumiformUI::ObeyCommand(CommandT command, void* ioParam) {
  if (command != cmd_Close) return CLFWindow::ObeyCommand(command, ioParam);
  if (CLFWindow::ObeyCommand(kCmdCloseUI, nullptr)) return true;
  return CLFWindow::ObeyCommand(cmd_Close, ioParam);
}

// Does nothing during a scan or when the mouse is released outside the close box, for which
// TrackGoAway returns false. Otherwise it takes the same steps as Command-W.
void CLumiformUI::ClickInGoAway(const EventRecord& event) {
  if (mScanner && mScanner->IsScanMode()) return;
  if (!TrackGoAway(GetMacWindow(), event.where)) return;
  CheckEditText();
  SaveSettingUIFile(true);
  ProcessCommand(cmd_Close);
  CIop::SetUICloseFlag(true);
}

// The cast gives null when the keyboard target is absent or is no edit field. A field that was not
// changed is left alone.
void CLumiformUI::CheckEditText() {
  auto* field = dynamic_cast<CLFEditText*>(LCommander::GetTarget());
  if (field && field->IsDirty()) field->Confirm(false);
}
