// The scan request of the main window and the gamma tables a preview or a scan downloads.
#include "CCapMgr.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CPageTone.h"
#include "CScanFlow.h"
#include "PrivateCaps.h"
#include "SToneInfo.h"
#include "ShowMessage.h"
#include "UTwHelper.h"

void CLumiformUI::OnScan() {
  if (SetScanGamma(false) != noErr) return;
  ProcessCommand(FOUR_CHAR("Scan"));
}

short CLumiformUI::SetScanGamma(bool preview) {
  CIop* iop = CIop::GetIop();
  CScanFlow* flow = CScanFlow::GetScanFlow();
  short err = kErrNoScanFlow;
  if (iop && flow) {
    const uint32_t mode = uint32_t(Cap(kCapColorMode));
    const uint32_t film = CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) == TWLP_TRANSMISSIVE ? 1 : 0;
    // Grey and black and white under matching take the rows of no matching, as the image does.
    const uint32_t kind = (preview ? kFlowPreview : kFlowScan) + FlowColorSetting(uint32_t(Cap(kCapColorSetting)), mode);
    const SFlowHeader key = {kind, preview ? 0u : film, FlowMaskOfColorMode(mode)};
    if (flow->Change(key)) {
      // Null tables stand for the identity curve.
      GammaInfo gamma = {};
      if (mPageTone) mPageTone->GetMonitorGamma(gamma.monitorGamma);
      else GetInfoToMonitorGamma(gamma.monitorGamma, nullptr);
      err = iop->SetDownloadGammaAndMasking(gamma);
    }
  }
  if (err != noErr) ShowMessage(err, nullptr, false);
  return err;
}

void CLumiformUI::GetInfoToMonitorGamma(double* out, const SToneInfo* info) {
  SToneInfo fallback;
  if (!info) {
    // The tone page's default record, which takes no state of a page.
    UToneInfo::Default(fallback, uint32_t(Cap(kCapColorMode)));
    info = &fallback;
  }
  // The record's doubles lie off their alignment: read them by value.
  for (int c = 0; c < kToneChannels; ++c) out[c] = info->gamma[c];
}
