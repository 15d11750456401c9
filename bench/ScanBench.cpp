// The driver's processor time for an A4 colour scan at 300 dpi without filters, against the
// time USB 2.0 (40 MB/s) needs to carry the bytes the scan moves over the bus.
//
// The scan runs end to end: the built bundles in a temporary copy of the build's system root,
// the data source manager stand-in, the simulated scanner behind a USB access bundle that
// counts the bytes it carries and the processor time spent inside it. The driver's time is
// the process's processor time (all threads) over the scan, less the simulator's; the part
// after the driver's last call to the device (the spooled scan processed in bands and handed
// over) is shown apart. The first scan calibrates and is not measured; the next ones are.
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchRoot.h"
#include "ScanHost.h"

namespace fs = std::filesystem;

namespace {

constexpr double kUSBBytesPerSecond = 40e6;
constexpr UInt16 kCapUnsharpMask = 0x8418;
constexpr int kRuns = 3;

}  // namespace

int main() {
  const std::string root =
      KoraBenchTimedRoot(KORA_BENCH_BUILD_ROOT, "kora-scan-bench", KORA_BENCH_USB_EXECUTABLE, KORA_BENCH_TIMED_USB);
  if (root.empty()) return 1;
  setenv("KORA_ROOT", root.c_str(), 1);
  void* bus = dlopen(KORA_BENCH_TIMED_USB, RTLD_NOW);
  KoraBenchTotalsProc totals = bus ? reinterpret_cast<KoraBenchTotalsProc>(dlsym(bus, "KoraBenchBusTotals")) : nullptr;
  if (!totals) {
    std::fprintf(stderr, "scan_bench: no counting USB access bundle\n");
    return 1;
  }

  double best = -1, bestProcess = 0, bestSim = 0, bestBytes = 0, bestAfter = 0;
  uint32_t width = 0, height = 0;
  for (int run = 0; run <= kRuns; ++run) {
    e2e::Host host;
    bool ok = host.IsOpen() && host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB) == e2e::S &&
              host.Set(ICAP_BITDEPTH, TWTY_UINT16, 8) == e2e::S && host.SetFix32(ICAP_XRESOLUTION, 300) == e2e::S &&
              host.SetFix32(ICAP_YRESOLUTION, 300) == e2e::S && host.Set(kCapUnsharpMask, TWTY_BOOL, 0) == e2e::S &&
              host.SetFrame(0, 0, 210 / 25.4, 297 / 25.4) == e2e::S;
    UInt64 nanos0 = 0, bytes0 = 0, nanos1 = 0, bytes1 = 0, lastNanos = 0;
    double lastProcess = 0;
    totals(&nanos0, &bytes0, &lastProcess, &lastNanos);
    const double start = KoraBenchProcessSeconds();
    TW_UINT16 rc = 0;
    host.Enable(&rc);
    e2e::Image image;
    ok = ok && rc == e2e::S && host.Transfer(image);
    const double process = KoraBenchProcessSeconds() - start;
    const double end = start + process;
    totals(&nanos1, &bytes1, &lastProcess, &lastNanos);
    if (!ok) {
      std::fprintf(stderr, "scan_bench: the scan failed\n");
      return 1;
    }
    if (run == 0) continue;  // calibration
    const double sim = double(nanos1 - nanos0) / 1e9, driver = process - sim;
    // What the driver did once it was done with the device.
    const double after = (end - lastProcess) - double(nanos1 - lastNanos) / 1e9;
    if (best < 0 || driver < best) {
      best = driver, bestProcess = process, bestSim = sim, bestBytes = double(bytes1 - bytes0), bestAfter = after;
      width = image.Width(), height = image.Height();
    }
  }
  fs::remove_all(root);

  const double usb = bestBytes / kUSBBytesPerSecond;
  std::printf("A4 colour scan at 300 dpi, no filters: %u x %u pixels, %.1f MB over the bus\n", width, height,
              bestBytes / 1e6);
  std::printf("USB 2.0 at 40 MB/s carries them in %.3f s\n", usb);
  std::printf("driver processor time %.3f s (process %.3f s, simulator %.3f s; best of %d)\n", best, bestProcess,
              bestSim, kRuns);
  std::printf("ratio driver / USB = %.3f (goal <= 0.1)\n", best / usb);
  std::printf("after the last call to the device (bands, FIFO, transfer): %.3f s, ratio %.3f\n",
              bestAfter, bestAfter / usb);
  return 0;
}
