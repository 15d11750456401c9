// The progress of a run. The mode shows the driver's own progress window for the whole run,
// even to a host that asked for none, and tells what is being done in its text pane: the scan
// of the glass or crops, then which document of how many goes to the host.
#include "AlertText.h"
#include "CCapMgr.h"
#include "CIop.h"
#include "CMultiMode.h"
#include "CScanner.h"
#include "LWindow.h"
#include "Resources.h"

namespace {
constexpr short kProgressTextList = 17050;
constexpr short kGlassScanItem = 1;
constexpr short kDocumentItem = 2;
constexpr short kCropItem = 3;
constexpr PaneIDT kPaneMultiText = FOUR_CHAR("MuTx");
}  // namespace

void CMultiMode::MultiCreateProgress() {
  if (mProgressForced) return;
  mSavedIndicators = UInt16(CCapMgr::GetCapValue(CAP_INDICATORS, -1));
  mProgressForced = 1;
  CCapMgr::SetCapValue(CAP_INDICATORS, 1, -1);
  mLastProgress = UInt32(-1);
}

void CMultiMode::MultiCloseProgress() {
  if (!mProgressForced) return;
  CCapMgr::SetCapValue(CAP_INDICATORS, mSavedIndicators, -1);
  mProgressForced = 0;
  mSavedIndicators = 0;
}

void CMultiMode::MultiSetProgress(uint32_t done, uint32_t total, int32_t start, int32_t end) {
  const uint32_t from = start == -1 ? 0 : uint32_t(start);
  const uint32_t span = end == -1 ? 50 : uint32_t(int64_t(end) - start);
  // Nothing to count yet: the start stands.
  const uint32_t percent = total ? uint32_t(uint64_t(done) * span / total) + from : from;
  if (percent != mLastProgress) {
    CIop* iop = CIop::GetIop();
    CScanner* scanner = mScanner ? mScanner : iop ? iop->GetScanner() : nullptr;
    if (scanner) scanner->SetStartPercentVal(percent);
    if (iop) iop->SetProgress(0);
  }
  mLastProgress = percent;
}

void CMultiMode::InitializeProgressWindow() {
  LWindow* window = LWindow::FindWindowByID(kMultiProgressWindowID);
  if (!window) return;
  LPane* pane = window->FindPaneByID(kPaneMultiText);
  if (!pane) return;
  Str255 text;
  GetProgressText(text);
  pane->SetDescriptor(text);
  pane->Refresh();
}

void CMultiMode::GetProgressText(uint8_t* text) {
  const long long count = GetMaxBlockNum(), current = mCurrentNum;
  if (IsMultiPreScanning()) {
    GetIndString(text, kProgressTextList, kGlassScanItem);
    return;
  }
  // The texts are resources: their numbers go into the placeholders, never through printf.
  if (mCropScan) {
    GetIndString(text, kProgressTextList, kCropItem);
    FormatAlertText(text, {SAlertArg::Integer(current), SAlertArg::Integer(count)});
    return;
  }
  GetIndString(text, kProgressTextList, kDocumentItem);
  FormatAlertText(text, {SAlertArg::Integer(count), SAlertArg::Integer(current), SAlertArg::Integer(count)});
}
