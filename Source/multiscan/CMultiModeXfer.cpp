// The answers the multiple-document mode gives to the controller's and the scan thread's
// hooks while a run is on: how the host's image-information, transfer and pending-transfer
// requests move the run from one document to the next, and what each band gets.
#include "CCapMgr.h"
#include "CIop.h"
#include "CMultiMode.h"
#include "CScanThread.h"
#include "CScanner.h"
#include "PrivateCaps.h"
#include "tpm.h"

namespace {

constexpr CommandT kCmdScan = FOUR_CHAR("Scan");

SInt32 XferCount() { return SInt32(CCapMgr::GetCapValue(CAP_XFERCOUNT, -1)); }
UInt16 Remaining(UInt32 count, UInt32 current) { return UInt16(current <= count ? count - current + 1 : 0); }

}  // namespace

void CMultiMode::MultiScanStart() {
  if (DoneMultiMode(kMultiTransferred)) {
    AllResetMultiMode();
    GetSavedCapabilities();
    GotoScan(1);
  } else if (Cap(kCapUIOff) && IsAllResetMultiMode()) {
    DoMultipleMode(kMultiStartScan, nullptr);
  } else if (DoneMultiMode(kMultiReserved)) {
    GotoScan(1);
  }
}

void CMultiMode::DoScanInitialize(UInt8* flag) {
  if (IsScanning())
    MultiCreateProgress();
  else
    ResetScanSize();
  if (flag) *flag = !IsScanning();
}

bool CMultiMode::MultiGetPendingXfer(UInt16* count) {
  SetMultiMode(kMultiTransferred, true);
  PutSavedCapabilities();
  mDeskewedReady = 0;
  CIop* iop = CIop::GetIop();
  const bool cancelled = iop && iop->IsScanCancel();
  const bool more = mCurrentNum < GetMaxBlockNum() && !cancelled;
  ++mCurrentNum;
  if (more) {
    if (count) *count = Remaining(GetMaxBlockNum(), mCurrentNum);
    return false;
  }
  if (cancelled && IsRequireCloseDriver()) MultiExitDriver();
  CCapMgr::SetCapValue(kCapMultiScan, 0, -1);
  mCropScan = 0;
  FreeBuffer();
  return true;
}

bool CMultiMode::MultiGetPendingGet(UInt16* count) {
  if (count) *count = Remaining(GetMaxBlockNum(), mCurrentNum);
  return false;
}

void CMultiMode::MultiGetPendingReset() {
  PutSavedCapabilities();
  CCapMgr::SetCapValue(kCapMultiScan, 0, -1);
  mCropScan = 0;
  FreeBuffer();
  mDeskewedReady = 0;
}

bool CMultiMode::IsCloseProgress() const {
  if (Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE) return IsTransferImage() || IsMultiPreScanning();
  return IsTransferImage();
}

void CMultiMode::DoEventAction(EventRecord* event) {
  if (!event || !IsApplyProcessCommand()) return;
  const UInt32 count = mCurrentNum ? mCurrentNum : 1;
  if (DoneMultiMode(kMultiTransferred) || (Cap(kCapUIOff) && !DoneMultiMode(kMultiByHost)) ||
      DoneMultiMode(kMultiReserved)) {
    CCapMgr::SetCapValue(CAP_XFERCOUNT, count, -1);
    ProcessCommand(kCmdScan, nullptr);
  }
}

bool CMultiMode::IsApplyProcessCommand() const {
  const SInt32 announced = XferCount();
  if (announced < 1) return true;
  return mCurrentNum != 0 && SInt32(mCurrentNum) != announced && !tpm::IsPermitted(kAskNotAdobeNorImageCapture, nullptr);
}

// The glass is scanned raw: its bands are only scaled; a document gets the whole processing.
void CMultiMode::IsImageProcessing(SScanAttachRecord* param) {
  if (!param) return;
  if (IsScanning())
    param->lines |= kBandScale;
  else
    param->lines &= ~0xFFu;
}
