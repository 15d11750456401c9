#include "CLumiformUI.h"

#include "CBalloon.h"
#include "CCapMgr.h"
#include "CIop.h"
#include "CScanFlow.h"
#include "LControl.h"
#include "ShowMessage.h"
#include "sBalloon.h"

namespace {
constexpr CommandT kCmdClose = 4;
constexpr CommandT kCmdScan = FOUR_CHAR("Scan");
constexpr UInt32 kCapColorMode = 0x8001;
}  // namespace

namespace {

void ListenToControls(LView* view, LListener* listener) {
  for (LPane* p : view->GetSubPanes()) {
    if (auto* control = dynamic_cast<LControl*>(p)) control->AddListener(listener);
    if (auto* sub = dynamic_cast<LView*>(p)) ListenToControls(sub, listener);
  }
}

}  // namespace

CLumiformUI::~CLumiformUI() { CloseBalloonHelp(mBalloon); }

void CLumiformUI::FinishCreate() {
  CLFWindow::FinishCreate();
  ListenToControls(this, this);
  mBalloon = SetBalloonHelp(this, sBalloon, kBalloonCount, nullptr);
}

void CLumiformUI::UpdatePort() {
  if (mDisableUpdate.Get() > 0) return;
  CLFWindow::UpdatePort();
}

void CLumiformUI::UpdateControls() {
  if (IsDisableUpdateControls()) return;
}

void CLumiformUI::AttemptClose() {
  CIop::SetUICloseFlag(1);
  ProcessCommand(kCmdClose);
}

void CLumiformUI::ListenToMessage(MessageT message, void* ioParam) {
  if (message == kCmdScan) {
    short err = PrepareScan();
    if (err != noErr) {
      ShowMessage(err, nullptr, false);
      return;
    }
  }
  ProcessCommand(message, ioParam);
}

short CLumiformUI::PrepareScan() {
  CIop* iop = CIop::GetIop();
  CScanFlow* flow = CScanFlow::GetScanFlow();
  if (!iop || !flow) return kErrNoScanFlow;
  const uint32_t film = CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) == TWLP_TRANSMISSIVE ? 1 : 0;
  const SFlowHeader key = {kFlowScan, film, FlowMaskOfColorMode(uint32_t(CCapMgr::GetCapValue(kCapColorMode, -1)))};
  if (!flow->Change(key)) return kErrNoScanFlow;
  // Null tables stand for the identity curve; the monitor gammas are the default tone record's.
  GammaInfo gamma = {};
  const double monitor[4] = {1.8, 1.0, 1.0, 1.0};
  for (int i = 0; i < 4; ++i) gamma.monitorGamma[i] = monitor[i];
  return iop->SetDownloadGammaAndMasking(gamma);
}
