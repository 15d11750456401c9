// An A4 colour scan at 300 dpi, without filters and with them, against the time USB 2.0
// (40 MB/s) needs to carry the bytes the scan moves over the bus.
//
// The scan runs end to end: the built bundles in a temporary copy of the build's system root,
// the data source manager stand-in, the simulated scanner behind a USB access bundle that
// counts the bytes it carries and the processor time spent inside it. For each case: the wall
// time from MSG_ENABLEDS to the end of the transfer; the driver's processor time (all threads,
// less the simulator's); and both for the part after the driver's last call to the device (the
// spooled scan processed in bands, filters included, and handed over). The simulator charges
// each transfer its simulated bus time, so the wall time up to the last call is about the bus
// time by construction: what the filters add shows in the part after it. The first scan
// calibrates and is not measured; the best of the next runs of each case is reported.
#include <dlfcn.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchRoot.h"
#include "ScanHost.h"

namespace fs = std::filesystem;

namespace {

constexpr double kUSBBytesPerSecond = 40e6;
constexpr UInt16 kCapRemoveDustOnPaper = 0x8416;
constexpr UInt16 kCapDescreen = 0x8417;
constexpr UInt16 kCapUnsharpMask = 0x8418;

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Case {
  const char* name;
  int runs;
  std::function<bool(e2e::Host&)> filters;
};

struct Figures {
  double wall = -1, driver = 0, afterWall = 0, afterDriver = 0, bytes = 0;
  uint32_t width = 0, height = 0;
};

// One scan of the case; false when it fails.
bool Scan(const Case& c, KoraBenchTotalsProc totals, Figures* f) {
  e2e::Host host;
  bool ok = host.IsOpen() && host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB) == e2e::S &&
            host.Set(ICAP_BITDEPTH, TWTY_UINT16, 8) == e2e::S && host.SetFix32(ICAP_XRESOLUTION, 300) == e2e::S &&
            host.SetFix32(ICAP_YRESOLUTION, 300) == e2e::S && host.SetFrame(0, 0, 210 / 25.4, 297 / 25.4) == e2e::S &&
            c.filters(host);
  UInt64 nanos0 = 0, bytes0 = 0, nanos1 = 0, bytes1 = 0, lastNanos = 0;
  double lastProcess = 0, lastWall = 0;
  totals(&nanos0, &bytes0, &lastProcess, &lastNanos, &lastWall);
  const double start = KoraBenchProcessSeconds(), startWall = WallSeconds();
  TW_UINT16 rc = 0;
  host.Enable(&rc);
  e2e::Image image;
  ok = ok && rc == e2e::S && host.Transfer(image);
  const double end = KoraBenchProcessSeconds(), endWall = WallSeconds();
  totals(&nanos1, &bytes1, &lastProcess, &lastNanos, &lastWall);
  if (!ok) return false;
  const double sim = double(nanos1 - nanos0) / 1e9;
  f->wall = endWall - startWall;
  f->driver = end - start - sim;
  f->afterWall = endWall - lastWall;
  f->afterDriver = (end - lastProcess) - double(nanos1 - lastNanos) / 1e9;
  f->bytes = double(bytes1 - bytes0);
  f->width = image.Width();
  f->height = image.Height();
  return true;
}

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
  auto on = [](e2e::Host& h, UInt16 id, TW_UINT16 type, TW_UINT32 v) { return h.Set(id, type, v) == e2e::S; };
  // Descreen and dust removal exclude each other on paper, so each goes with the unsharp mask.
  // The grain filter has no case: nothing hands its capability's level to the scan yet.
  const Case cases[] = {
      {"no filters", 3, [&](e2e::Host& h) { return on(h, kCapUnsharpMask, TWTY_BOOL, 0); }},
      {"descreen and unsharp mask", 2,
       [&](e2e::Host& h) { return on(h, kCapDescreen, TWTY_BOOL, 1) && on(h, kCapUnsharpMask, TWTY_BOOL, 1); }},
      {"dust removal and unsharp mask", 2,
       [&](e2e::Host& h) {
         return on(h, kCapRemoveDustOnPaper, TWTY_UINT16, 2) && on(h, kCapUnsharpMask, TWTY_BOOL, 1);
       }},
  };

  Figures calibration;
  if (!Scan(cases[0], totals, &calibration)) {
    std::fprintf(stderr, "scan_bench: the scan failed\n");
    return 1;
  }
  std::printf("A4 colour scan at 300 dpi: %u x %u pixels, %.1f MB over the bus, which USB 2.0 at 40 MB/s carries "
              "in %.3f s\n",
              calibration.width, calibration.height, calibration.bytes / 1e6, calibration.bytes / kUSBBytesPerSecond);
  std::printf("%-30s %8s %8s %8s %10s %10s %8s\n", "case", "wall s", "bus s", "ratio", "after s", "after cpu",
              "driver");
  for (const Case& c : cases) {
    Figures best;
    for (int run = 0; run < c.runs; ++run) {
      Figures f;
      if (!Scan(c, totals, &f)) {
        std::fprintf(stderr, "scan_bench: the scan with %s failed\n", c.name);
        return 1;
      }
      if (best.wall < 0 || f.wall < best.wall) best = f;
    }
    const double usb = best.bytes / kUSBBytesPerSecond;
    std::printf("%-30s %8.3f %8.3f %8.2f %10.3f %10.3f %8.3f\n", c.name, best.wall, usb, best.wall / usb,
                best.afterWall, best.afterDriver, best.driver);
  }
  std::printf("wall: MSG_ENABLEDS to the end of the transfer; after: from the driver's last call to the device "
              "(wall, driver processor time); driver: all its processor time less the simulator's; best of the runs\n");
  fs::remove_all(root);
  return 0;
}
