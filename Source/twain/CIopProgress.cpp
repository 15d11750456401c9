// Progress of a memory transfer. When the host switched the driver's indicators off
// (CAP_INDICATORS 0) all progress goes to the host's progress callback as {percent, 100}
// through notify code 'PROG': {0, 100} when the transfer starts, then after every step.
// Otherwise the driver shows its progress window (layout 200 unless an attachment names
// another): made hidden at the first step and shown at once or when the scanner reports real
// work, its bar 'Prog' and caption 'Perc' set after every step, closed at the end. At the end
// of a good image the end-of-scan sound plays to its end while events keep flowing.
//
// The percentage counts the rows handed over on top of the scanner object's start percent,
// the share of the work already done before the first row (calibration, spooling, storing a
// turned image).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "CCapMgr.h"
#include "CIop.h"
#include "CLFWindow.h"
#include "CScanner.h"
#include "CSoundThread.h"
#include "CThread.h"
#include "LControl.h"
#include "PrivateCaps.h"
#include "UDesktop.h"
#include "UDrawingState.h"
#include "UException.h"
#include "UUI.h"

namespace {

constexpr unsigned long kNotifyProgress = FOUR_CHAR("PROG");
constexpr long kMessageProgressWindowID = 10008;
constexpr long kMessageProgressWindowCreated = 10009;
constexpr SInt16 kProgressWindowID = 200;
constexpr PaneIDT kPaneProgress = FOUR_CHAR("Prog");
constexpr PaneIDT kPanePercent = FOUR_CHAR("Perc");
constexpr UInt32 kLingerTicks = 30;
constexpr long kSoundTicks = 300;

bool HostShowsProgress() { return CCapMgr::GetCapValue(CAP_INDICATORS, -1) == 0; }

void* WindowIDData(SInt16 id) { return reinterpret_cast<void*>(intptr_t(id)); }
SInt16 WindowIDOf(void* data) { return SInt16(reinterpret_cast<intptr_t>(data) & 0xFFFF); }

// Brings the progress window up over the main window, drawn at once.
void ShowProgress(LWindow* progress, LWindow* main) {
  if (main) {
    main->Select();
    if (main->IsVisible()) UUI::UpdatePort(main);
  }
  progress->Select();
  progress->Show();
  StGrafPortSaver port(GetWindowPort(progress->GetMacWindow()));
  progress->Activate();
  progress->UpdatePort();
}

}  // namespace

SInt16 CIop::GetProgressWindowID() {
  unsigned char record[16] = {};
  if (ExecuteAttachments(kMessageProgressWindowID, record)) return kProgressWindowID;
  SInt16 id;
  std::memcpy(&id, record, sizeof id);
  return id;
}

void CIop::CreateProgressWindow(bool showNow) {
  if (HostShowsProgress()) {
    // The rows of this transfer start from nothing; the scan adds its own share as it goes.
    if (mScanner) mScanner->SetStartPercentVal(0);
    UInt32 report[2] = {0, 100};
    Notify(kNotifyProgress, report);
    return;
  }
  const SInt16 id = GetProgressWindowID();
  if (LWindow::FindWindowByID(id)) return;  // a second transfer goes on in the open window
  UDesktop::Deactivate();
  LWindow* window = LWindow::CreateWindow(id, this);
  if (!window) return;
  SetWindowKind(window->GetMacWindow(), CLFWindow::kWindowKind);
  if (auto* bar = dynamic_cast<LControl*>(window->FindPaneByID(kPaneProgress))) {
    bar->SetMaxValue(100);
    bar->SetMinValue(0);
    bar->SetValue(0);
  }
  if (mScanner) mScanner->SetStartPercentVal(0);
  ExecuteAttachments(kMessageProgressWindowCreated, nullptr);
  LWindow* main = LWindow::FindWindowByID(GetMainUIWindowID());
  if (!showNow) {
    if (mScanner) mScanner->SetScanCallbackProc(ShowProgressFunc, WindowIDData(id));
  } else {
    ShowProgress(window, main);
  }
  if (!CCapMgr::GetCapValue(kCapUIOff, -1) && main && main->IsVisible()) UUI::UpdatePort(main);
}

void CIop::ShowProgressFunc(short code, void* data, unsigned char*) {
  LWindow* window = LWindow::FindWindowByID(WindowIDOf(data));
  if (!window || code <= 1 || window->IsVisible()) return;
  ShowProgress(window, sIop ? LWindow::FindWindowByID(sIop->GetMainUIWindowID()) : nullptr);
}

void CIop::SetProgress(unsigned long rows) {
  const unsigned long start = mScanner ? mScanner->GetStartPercentVal() : 0;
  const unsigned long length = GetMaxScanLength();
  unsigned long percent = start;
  // An empty frame has nothing to count: the start share stands.
  if (length && start < 100) percent = (unsigned long long)rows * (100 - start) / length + start;
  if (HostShowsProgress()) {
    UInt32 report[2] = {UInt32(percent), 100};
    Notify(kNotifyProgress, report);
    return;
  }
  StGrafPortSaver port;
  if (LWindow* window = LWindow::FindWindowByID(GetProgressWindowID())) {
    StGrafPortSaver inWindow(GetWindowPort(window->GetMacWindow()));
    if (LPane* bar = window->FindPaneByID(kPaneProgress)) bar->SetValue(SInt32(percent));
    if (LPane* caption = window->FindPaneByID(kPanePercent)) {
      char digits[16];
      int n = std::snprintf(digits, sizeof digits, "%lu%%", percent > 100 ? 100ul : percent);
      Str255 text = {UInt8(n)}, shown;
      std::memcpy(text + 1, digits, size_t(n));
      caption->GetDescriptor(shown);
      if (std::memcmp(text, shown, size_t(n) + 1) != 0) {
        caption->SetDescriptor(text);
        caption->Refresh();
        window->UpdatePort();
      }
    }
  }
  if (percent > 99) Delay(kLingerTicks, nullptr);  // the full bar stays a moment
  CLFWindow::ProcessEvent();
}

void CIop::CloseProgressWindow() {
  if (LWindow* window = LWindow::FindWindowByID(GetProgressWindowID())) {
    UDesktop::Activate();
    window->DoClose();
  }
  LWindow* main = LWindow::FindWindowByID(GetMainUIWindowID());
  if (main && main->IsVisible()) UUI::UpdatePort(main);
}

short CIop::PlaySound(const FSSpec& spec) {
  CSoundThread* sound;
  try {
    sound = new CSoundThread(spec, kSoundTicks);
  } catch (const LException& e) {
    return short(e.GetErrorCode());
  }
  sound->Resume();
  while (sound->GetState() != kStoppedThreadState) {
    CLFWindow::ProcessEvent();
    CThread::Yield(nullptr);
  }
  sound->DeleteThread();
  return noErr;
}
