// Progress of a memory transfer. When the host switched the driver's indicators off
// (CAP_INDICATORS 0) all progress goes to the host's progress callback as {percent, 100}
// through notify code 'PROG': {0, 100} when the transfer starts, then after every step.
// Otherwise the driver shows its own progress window; that window, and the end-of-scan
// sound, come with the driver's windows: here they are marked places that do nothing yet.
//
// The percentage counts the rows handed over on top of the scanner object's start percent,
// the share of the work already done before the first row (calibration, spooling, storing a
// turned image).
#include <cstring>

#include "CCapMgr.h"
#include "CIop.h"
#include "CScanner.h"

namespace {

constexpr unsigned long kNotifyProgress = FOUR_CHAR("PROG");
constexpr long kMessageProgressWindowID = 10008;
constexpr SInt16 kProgressWindowID = 200;

bool HostShowsProgress() { return CCapMgr::GetCapValue(CAP_INDICATORS, -1) == 0; }

}  // namespace

SInt16 CIop::GetProgressWindowID() {
  unsigned char record[16] = {};
  if (ExecuteAttachments(kMessageProgressWindowID, record)) return kProgressWindowID;
  SInt16 id;
  std::memcpy(&id, record, sizeof id);
  return id;
}

void CIop::CreateProgressWindow(bool showNow) {
  // The rows of this transfer start from nothing; the scan adds its own share as it goes.
  if (mScanner) mScanner->SetStartPercentVal(0);
  if (HostShowsProgress()) {
    UInt32 report[2] = {0, 100};
    Notify(kNotifyProgress, report);
    return;
  }
  // The progress window (layout GetProgressWindowID(), shown now or when the scanner reports
  // work through ShowProgressFunc) opens here once the driver's windows exist.
  (void)showNow;
}

void CIop::ShowProgressFunc(short, void*, unsigned char*) {
  // Shows the hidden progress window once the scanner reports real work; no window yet.
}

void CIop::SetProgress(unsigned long rows) {
  const unsigned long start = mScanner ? mScanner->GetStartPercentVal() : 0;
  const unsigned long length = GetMaxScanLength();
  unsigned long percent = start;
  if (length && start < 100) percent = (unsigned long long)rows * (100 - start) / length + start;
  if (HostShowsProgress()) {
    UInt32 report[2] = {UInt32(percent), 100};
    Notify(kNotifyProgress, report);
    return;
  }
  // The progress window's bar and caption take the percentage here once the window exists.
}

void CIop::CloseProgressWindow() {
  // Closes the progress window and redraws the main window once they exist.
}

short CIop::PlaySound(const FSSpec&) {
  // Plays the end-of-scan sound to its end once the sound playback exists.
  return noErr;
}
