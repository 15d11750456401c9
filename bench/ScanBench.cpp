// What a scan costs the processor, against what its data needs: A4 colour pages through the
// whole driver at 75 to 600 dpi, the driver's processor time beside the time USB 2.0 (40 MB/s)
// needs for the bytes the scan moves over the bus, its wall time beside the larger of that and
// the carriage's travel over the page, and the driver's peak resident memory.
//
// The scan runs end to end: the built bundles in a temporary copy of the build's system root,
// the data source manager stand-in, the simulated scanner behind a USB access bundle that
// counts the bytes it carries and the processor time spent inside it. The driver's time is
// the process's processor time (all threads) over the scan, less the simulator's; the part
// after the driver's last call to the device (the spooled scan processed in bands and handed
// over) is shown apart. The first scan of a case may calibrate and is not measured; the best
// of the next ones is. Processor times, not wall times, carry the ratios that the machine's
// other work would blur. The whole glass goes once through the multiple-document mode and once
// as an ordinary scan, and their driver times are compared.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>

#include "BenchRoot.h"
#include "KoraSim.h"
#include "ScanHost.h"
#include "TimedUSBAccess.h"

namespace fs = std::filesystem;

namespace {

constexpr double kUSBBytesPerSecond = 40e6;
constexpr UInt16 kCapUnsharpMask = 0x8418;
constexpr int kRuns = 2;

constexpr UInt16 kCapRemoveDustOnPaper = 0x8416;
constexpr UInt16 kCapDescreen = 0x8417;

struct Case {
  const char* name;
  double dpi;
  TW_UINT16 bitsPerSample;
  double heightMm;
  UInt16 filter = 0;  // a filter's capability with its item type and value, 0 for none
  TW_UINT16 filterType = 0;
  TW_UINT32 filterValue = 0;
  bool unsharp = false;
  bool glass = false;  // the whole glass, not an A4 frame
  bool multi = false;  // through the multiple-document mode
  bool oneThread = false;  // the driver pinned to one thread (KORA_THREADS=1)
};

// The half page shows the peak memory does not grow with the page. Descreen and dust removal
// exclude each other on paper, so each goes with the unsharp mask in a case of its own.
const Case kCases[] = {
    {"A4 24-bit 75 dpi", 75, 8, 297},    {"A4 24-bit 150 dpi", 150, 8, 297}, {"A4 24-bit 300 dpi", 300, 8, 297},
    {"A4 24-bit 600 dpi", 600, 8, 297},  {"A4 48-bit 300 dpi", 300, 16, 297},
    {"half A4 24-bit 300 dpi", 300, 8, 148.5},
    {"descreen+unsharp 300dpi", 300, 8, 297, kCapDescreen, TWTY_BOOL, 1, true},
    {"dust+unsharp 300 dpi", 300, 8, 297, kCapRemoveDustOnPaper, TWTY_UINT16, 2, true},
    // The same two on one thread, beside the team of the machine's threads above.
    {"A4 300 dpi, 1 thread", 300, 8, 297, 0, 0, 0, false, false, false, true},
    {"dust+unsharp 300, 1 thr", 300, 8, 297, kCapRemoveDustOnPaper, TWTY_UINT16, 2, true, false, false, true},
    // The multiple-document road for a host without the user interface (the glass scanned into
    // a file, copied on the multi-crop thread into another, handed over from that) beside an
    // ordinary scan of the same glass.
    {"glass 24-bit 150 dpi", 150, 8, 0, 0, 0, 0, false, true, false},
    {"multi glass 24-bit 150", 150, 8, 0, 0, 0, 0, false, true, true},
};
constexpr UInt16 kCapMultiScan = 0x8414;
// The bed the multiple-document mode scans, in inches.
constexpr double kGlassWidth = 8.5, kGlassHeight = 11.69;

struct Figures {
  double driver = -1, process = 0, sim = 0, waits = 0, after = 0, afterWall = 0, wall = 0, bytes = 0, travel = 0,
         peakMB = 0;
  double transfers = 0;
  uint32_t width = 0, height = 0;
};

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The process's resident set, now or at its peak since the last reset, in kB.
long StatusKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long kb = 0;
    if (key == field && status >> kb) return kb;
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The time the sensor took for the page: the scan of the most lines since the log was cleared.
double TravelSeconds() {
  double longest = 0;
  for (const KoraSim::ScanRecord& r : KoraSim::Scans())
    longest = std::max(longest, double(r.lines) * r.microsPerLine / 1e6);
  return longest;
}

bool Measure(const Case& c, KoraBenchBusTotalsProc totals, Figures* best) {
  for (int run = 0; run <= kRuns; ++run) {
    e2e::Host host;
    bool ok = host.IsOpen() && host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB) == e2e::S &&
              host.Set(ICAP_BITDEPTH, TWTY_UINT16, c.bitsPerSample) == e2e::S &&
              host.SetFix32(ICAP_XRESOLUTION, c.dpi) == e2e::S && host.SetFix32(ICAP_YRESOLUTION, c.dpi) == e2e::S &&
              host.Set(kCapUnsharpMask, TWTY_BOOL, c.unsharp ? 1 : 0) == e2e::S &&
              (c.filter == 0 || host.Set(c.filter, c.filterType, c.filterValue) == e2e::S) &&
              (c.glass ? host.SetFrame(0, 0, kGlassWidth, kGlassHeight)
                       : host.SetFrame(0, 0, 210 / 25.4, c.heightMm / 25.4)) == e2e::S &&
              (!c.multi || host.Set(kCapMultiScan, TWTY_BOOL, 1) == e2e::S);
    KoraBenchBus bus0, bus1;
    KoraSim::ClearLog();
    totals(&bus0);
    // What stays between scans (the simulator's glass, the code) is not the scan's.
    malloc_trim(0);
    const long base = StatusKB("VmRSS:");
    ResetPeak();
    const double start = KoraBenchProcessSeconds(), wallStart = WallSeconds();
    TW_UINT16 rc = 0;
    host.Enable(&rc);
    e2e::Image image;
    ok = ok && rc == e2e::S && host.Transfer(image);
    const double wallEnd = WallSeconds(), wall = wallEnd - wallStart;
    const double process = KoraBenchProcessSeconds() - start;
    const double end = start + process;
    totals(&bus1);
    if (!ok) return false;
    if (run == 0) continue;
    Figures f;
    f.process = process;
    f.sim = double(bus1.simNanos - bus0.simNanos) / 1e9;
    f.waits = double(bus1.waitNanos - bus0.waitNanos) / 1e9;
    f.transfers = double(bus1.transfers - bus0.transfers);
    f.driver = process - f.sim - f.waits;
    // What the driver did once it was done with the device.
    f.after = (end - bus1.lastCallProcess) - double(bus1.simNanos - bus1.lastCallSimNanos) / 1e9;
    f.afterWall = wallEnd - bus1.lastCallWall;
    f.wall = wall;
    f.bytes = double(bus1.bytes - bus0.bytes);
    f.travel = TravelSeconds();
    // The host's image is the host's, not the driver's.
    f.peakMB = (double(StatusKB("VmHWM:") - base) * 1024 - double(image.pixels.size())) / 1e6;
    f.width = image.Width(), f.height = image.Height();
    if (best->driver < 0 || f.driver < best->driver) *best = f;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root =
      KoraBenchTimedRoot(KORA_BENCH_BUILD_ROOT, "kora-scan-bench", KORA_BENCH_USB_EXECUTABLE, KORA_BENCH_TIMED_USB);
  if (root.empty()) return 1;
  setenv("KORA_ROOT", root.c_str(), 1);
  void* bus = dlopen(KORA_BENCH_TIMED_USB, RTLD_NOW);
  auto totals = bus ? reinterpret_cast<KoraBenchBusTotalsProc>(dlsym(bus, "KoraBenchBusTotals")) : nullptr;
  if (!totals) {
    std::fprintf(stderr, "scan_bench: no counting USB access bundle\n");
    return 1;
  }

  std::printf("A4 colour scans, without filters unless named, best of %d runs a case; processor times in seconds\n", kRuns);
  std::printf("%-23s %9s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s %7s %7s %7s %7s %7s %6s\n", "case", "pixels", "MB",
              "xfers", "bus", "travel", "wall", "driver", "waits", "after", "aftwal", "sim", "drv/bus", "+waits", "aft/bus",
              "aftw/bs", "wall/", "peak");
  std::printf("%-23s %9s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s %7s %7s %7s %7s %7s %6s\n", "", "", "", "k", "s", "s",
              "s", "s", "s", "s", "s", "s", "<=0.1", "/bus", "", "<=0.05", "<=1.2", "MB");
  double glassDriver = -1, multiDriver = -1;
  for (const Case& c : kCases) {
    if (argc > 1 && argv[1][0] != '-' && !std::strstr(c.name, argv[1])) continue;
    // Each case in a process of its own, so no case's memory is another's peak.
    Figures f;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      if (c.oneThread) setenv("KORA_THREADS", "1", 1);
      const bool ok = Measure(c, totals, &f);
      _exit(ok && write(pipeEnds[1], &f, sizeof f) == ssize_t(sizeof f) ? 0 : 1);
    }
    close(pipeEnds[1]);
    const bool ok = child > 0 && read(pipeEnds[0], &f, sizeof f) == ssize_t(sizeof f);
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (!ok || status != 0) {
      std::fprintf(stderr, "scan_bench: the scan %s failed\n", c.name);
      fs::remove_all(root);
      return 1;
    }
    const double usb = f.bytes / kUSBBytesPerSecond;
    char pixels[32];
    std::snprintf(pixels, sizeof pixels, "%ux%u", f.width, f.height);
    std::printf(
        "%-23s %9s %6.1f %6.1f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %7.3f %7.3f %7.3f %7.3f %7.2f %6.1f\n",
        c.name, pixels, f.bytes / 1e6, f.transfers / 1e3, usb, f.travel, f.wall, f.driver, f.waits, f.after,
        f.afterWall, f.sim, f.driver / usb, (f.driver + f.waits) / usb, f.after / usb, f.afterWall / usb,
        f.wall / std::max(usb, f.travel), f.peakMB);
    std::fflush(stdout);
    if (c.glass) (c.multi ? multiDriver : glassDriver) = f.driver;
  }
  if (glassDriver > 0 && multiDriver > 0)
    std::printf("multiple-document road over the ordinary scan of the glass, driver time: %.2f (goal <= 1.3)\n",
                multiDriver / glassDriver);
  fs::remove_all(root);
  std::printf(
      "bus: USB 2.0 time of the bytes at 40 MB/s; travel: the sensor's time for the page's lines; xfers: transfers\n"
      "driver: the process less the simulator and less the waits on the bus (the kernel's time putting the thread\n"
      "to sleep for each transfer and waking it); after: the driver's processor time after its last call to the\n"
      "device (every thread); aftwal: the wall time from that call to the end of the transfer (the goal with the\n"
      "team of threads: aftw/bs); wall/: wall\n"
      "time over the larger of bus and travel; peak: the process's peak resident memory over the scan above its\n"
      "resident set at the start, less the host's image\n");
  return 0;
}
