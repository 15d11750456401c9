// A full preview of the whole glass at 75 dpi (638 x 877) through the preview thread, the real
// device plug-in and the simulated scanner, in a session driven in process, into a picture
// with the default tone curves that draws every group of lines as the thread hands it over.
// The USB access bundle in front of the simulator counts the bytes on the bus and the
// simulator's processor time, so the driver's share is the process's time less the
// simulator's. The same preview without a picture gives the framework's own share: the
// difference. The first preview calibrates and is not counted; best of three. The last case
// runs the preview as the user starts it, through the main window: the run started from the
// window, its idle poll, the progress window and the drawing of the window as the rows come,
// up to the end of the run.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchRoot.h"
#include "TimedUSBAccess.h"
#include "CCapMgr.h"
#include "CIop.h"
#include "CImage.h"
#include "CLumiformUI.h"
#include "CScanner.h"
#include "CThread.h"
#include "CoreFoundation/CoreFoundation.h"
#include "PrivateCaps.h"
#include "StCurResAndSetLFResFile.h"
#include "UImage.h"
#include "tpm.h"

namespace {

constexpr double kUSBBytesPerSecond = 40e6;
constexpr int kRuns = 3;
constexpr short kWidth = 638, kHeight = 877;

void SetText(char* field, const char* text) {
  const size_t n = std::strlen(text);
  std::memset(field, 0, sizeof(TW_STR32));
  field[0] = char(n);
  std::memcpy(field + 1, text, n);
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The picture of the preview, timing its own processing on the thread that calls it.
class TimedPicture : public CImage {
 public:
  TimedPicture() : CImage(Rect{0, 0, kHeight, kWidth}, 75, 8, 3, 0, 0, 0) {}
  long ImageProcessing(long first, long last, unsigned char firstGamma, unsigned char drawPartial) override {
    const double start = ThreadSeconds();
    const long result = CImage::ImageProcessing(first, last, firstGamma, drawPartial);
    seconds += ThreadSeconds() - start;
    return result;
  }
  double seconds = 0;
};

struct SRun {
  double driver = 0, process = 0, simulator = 0, bytes = 0, picture = 0;
  double poll = 0, drawing = 0;  // the window's idle poll and its drawing, on the main thread
  long passes = 0;
  bool ok = false;
};

SRun Preview(CIop* iop, bool withPicture, KoraBenchBusTotalsProc totals) {
  SRun r;
  CScanner* scanner = iop->GetScanner();
  std::unique_ptr<TimedPicture> picture;
  std::vector<unsigned short> tone(3 * 65536);
  if (withPicture) {
    picture.reset(new TimedPicture);
    UImage::GetDefaultToneCurve(tone.data(), tone.data() + 65536, tone.data() + 2 * 65536, nullptr);
    picture->SetToneCurve(tone.data(), tone.data() + 65536, tone.data() + 2 * 65536, false);
  }
  const TRect<double> area(0, 0, kWidth, kHeight);
  if (!iop->SetUIOffScanFlow(1) || iop->SetScanParameter(true, 75, &area) != 0) return r;
  scanner->SetPreviewImage(picture.get());
  KoraBenchBus bus0, bus1;
  totals(&bus0);
  const double start = KoraBenchProcessSeconds();
  scanner->Preview();
  while (scanner->GetPreviewThread()->GetState() != kStoppedThreadState) CThread::Yield(nullptr);
  r.process = KoraBenchProcessSeconds() - start;
  totals(&bus1);
  r.simulator = double(bus1.simNanos - bus0.simNanos) / 1e9;
  r.driver = r.process - r.simulator - double(bus1.waitNanos - bus0.waitNanos) / 1e9;
  r.bytes = double(bus1.bytes - bus0.bytes);
  r.picture = picture ? picture->seconds : 0;
  r.ok = scanner->GetScanError() == 0 && scanner->GetPreviewImage(static_cast<CImage**>(nullptr)) == kHeight;
  scanner->SetPreviewImage(nullptr);
  return r;
}

// The preview started from the main window and ended by its idle poll; the window is drawn
// each time the thread has handed over more rows, as its update events would.
SRun ThroughWindow(CIop* iop, KoraBenchBusTotalsProc totals) {
  SRun r;
  CLumiformUI* window = CLumiformUI::sMainUI;
  CScanner* scanner = iop->GetScanner();
  if (!window || !scanner) return r;
  // The framework's resources in front, as the controller's event and idle passes have them.
  StCurResAndSetLFResFile resources;
  CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, 0, -1);  // the whole glass
  window->SetPaperSize(false, false, true, false);
  KoraBenchBus bus0, bus1;
  totals(&bus0);
  const double start = KoraBenchProcessSeconds();
  window->OnPreview(false);
  const EventRecord idle = {};
  short shown = -1;
  while (window->IsIdling()) {
    CThread::Yield(nullptr);
    const short rows = scanner->GetPreviewImage(static_cast<CImage**>(nullptr));
    if (rows == shown && scanner->GetPreviewThread()->GetState() != kStoppedThreadState) continue;
    shown = rows;
    const double t0 = ThreadSeconds();
    window->SpendTime(idle);
    const double t1 = ThreadSeconds();
    window->UpdatePort();
    if (LWindow* progress = LWindow::FindWindowByID(209)) progress->UpdatePort();
    r.poll += t1 - t0;
    r.drawing += ThreadSeconds() - t1;
    ++r.passes;
  }
  r.process = KoraBenchProcessSeconds() - start;
  totals(&bus1);
  r.simulator = double(bus1.simNanos - bus0.simNanos) / 1e9;
  r.driver = r.process - r.simulator - double(bus1.waitNanos - bus0.waitNanos) / 1e9;
  r.bytes = double(bus1.bytes - bus0.bytes);
  CImage* image = window->GetImage(false);
  r.ok = scanner->GetScanError() == 0 && image && image->GetHeight() == kHeight && window->IsEnabled();
  return r;
}

}  // namespace

int main() {
  const std::string root =
      KoraBenchTimedRoot(KORA_BENCH_BUILD_ROOT, "kora-preview-bench", KORA_BENCH_USB_EXECUTABLE, KORA_BENCH_TIMED_USB);
  if (root.empty()) return 1;
  setenv("KORA_ROOT", root.c_str(), 1);
  void* bus = dlopen(KORA_BENCH_TIMED_USB, RTLD_NOW);
  auto totals = bus ? reinterpret_cast<KoraBenchBusTotalsProc>(dlsym(bus, "KoraBenchBusTotals")) : nullptr;
  if (!totals) {
    std::fprintf(stderr, "preview_bench: no counting USB access bundle\n");
    return 1;
  }
  CFBundleRef bundle = KoraBenchFrameworkBundle(root, KORA_BENCH_FRAMEWORK);

  TW_IDENTITY source{}, app{}, ds{};
  SetText(source.Manufacturer, "ORVIN");
  SetText(source.ProductFamily, "Lumiform");
  SetText(source.ProductName, "Vistrana Kora 60");
  source.Id = 3;
  ds.Id = 3;
  tpm::Open(source);
  TW_USERINTERFACE ui = {1, 1, nullptr};
  int result = 1;
  if (tpm::Dispatch(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, reinterpret_cast<char*>(&ds)) == TWRC_SUCCESS &&
      tpm::Dispatch(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, reinterpret_cast<char*>(&ui)) == TWRC_SUCCESS) {
    CIop* iop = CIop::GetIop();
    CCapMgr::SetCapValue(kCapColorMode, 3, -1);
    CCapMgr::SetCapValue(kCapColorSetting, 0, -1);
    SRun with, without;
    bool ok = Preview(iop, true, totals).ok;  // calibrates
    for (int i = 0; ok && i < kRuns; ++i) {
      const SRun a = Preview(iop, true, totals), b = Preview(iop, false, totals);
      ok = a.ok && b.ok;
      if (!with.ok || a.driver < with.driver) with = a;
      if (!without.ok || b.driver < without.driver) without = b;
    }
    if (ok) {
      const double usb = with.bytes / kUSBBytesPerSecond, share = with.driver - without.driver;
      std::printf("preview of the whole glass at 75 dpi (%d x %d): %.2f MB over the bus\n", kWidth, kHeight,
                  with.bytes / 1e6);
      std::printf("USB 2.0 at 40 MB/s carries them in %.3f s\n", usb);
      std::printf("driver processor time %.3f s (process %.3f s, simulator %.3f s; best of %d)\n", with.driver,
                  with.process, with.simulator, kRuns);
      std::printf("ratio driver / USB = %.3f\n", with.driver / usb);
      std::printf("framework's share (with a picture %.3f s less without one %.3f s) = %.3f s, ratio %.3f "
                  "(goal <= 0.1)\n",
                  with.driver, without.driver, share, share / usb);
      std::printf("the picture's own processing during the preview: %.3f s, ratio %.3f\n", with.picture,
                  with.picture / usb);
      SRun window;
      for (int i = 0; ok && i < kRuns; ++i) {
        const SRun w = ThroughWindow(iop, totals);
        ok = w.ok;
        if (!window.ok || w.driver < window.driver) window = w;
      }
      if (ok) {
        const double wusb = window.bytes / kUSBBytesPerSecond, wshare = window.driver - without.driver;
        std::printf("through the main window: %.2f MB over the bus, USB 2.0 %.3f s\n", window.bytes / 1e6, wusb);
        std::printf("driver processor time %.3f s (process %.3f s, simulator %.3f s; best of %d), ratio %.3f\n",
                    window.driver, window.process, window.simulator, kRuns, window.driver / wusb);
        std::printf("framework's share (through the window %.3f s less without a picture %.3f s) = %.3f s, "
                    "ratio %.3f (goal <= 0.1)\n",
                    window.driver, without.driver, wshare, wshare / wusb);
        std::printf("of which the idle poll %.3f s (ratio %.3f) and the drawing of the windows %.3f s (ratio %.3f), "
                    "%ld passes\n",
                    window.poll, window.poll / wusb, window.drawing, window.drawing / wusb, window.passes);
        result = 0;
      } else {
        std::fprintf(stderr, "preview_bench: a preview through the main window failed\n");
      }
    } else {
      std::fprintf(stderr, "preview_bench: a preview failed\n");
    }
    ui.ShowUI = 0;
    tpm::Dispatch(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, reinterpret_cast<char*>(&ui));
    tpm::Dispatch(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
  }
  tpm::Close();
  if (bundle) CFRelease(bundle);
  std::filesystem::remove_all(root);
  return result;
}
