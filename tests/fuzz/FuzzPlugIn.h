// The device plug-in's own code on the simulated scanner, for the calibration cache target and
// the writer of its seeds: a fresh root, the plug-in found and started as the framework starts
// it, and the scans through which the target reads the cache files.
#pragma once
#include <cstddef>
#include <cstdio>
#include <vector>

#include "DriverEntries.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "ScanExpectation.h"
#include "ScanParameter.h"
#include "TestRoot.h"

namespace fuzz_plugin {

using Scan = glass::Request;

// Requests of each kind the framework sends, a few lines long: colour, deep colour, grey from
// colour, line art, deep grey, and the resolutions whose shading is balanced with the black
// offsets.
constexpr Scan kScans[] = {
    {"colour", 300, 300, 0, 0, 1200, 40, 4, 24},        {"deep colour", 600, 600, 0, 0, 600, 20, 4, 48},
    {"grey from colour", 75, 75, 0, 0, 1200, 160, 2, 8}, {"line art", 150, 150, 0, 0, 1200, 80, 0, 1},
    {"1200", 1200, 1200, 0, 0, 320, 10, 4, 24},          {"1200 x 2400", 1200, 2400, 0, 0, 320, 10, 4, 24},
    {"deep grey", 1200, 600, 0, 0, 320, 20, 2, 16},      {"600 x 300", 600, 300, 0, 0, 600, 40, 4, 24}};
constexpr size_t kScanCount = sizeof kScans / sizeof kScans[0];

// Once for the process: false when the plug-in does not start.
inline bool Started() {
  static int state = 0;
  if (state) return state > 0;
  static KoraTestRoot root(false);
  KoraClockUseVirtual(true);
  KoraClockSetAutoAdvance(50);
  KoraSim::Reset();
  char bundle[] = KORA_USB_ACCESS_BUNDLE;
  state = FindScannerEx(bundle) == 1 && InitializeDriver() == 1 && InitializeScanner() == 1 ? 1 : -1;
  if (state < 0) std::fprintf(stderr, "the plug-in could not be started on the simulated scanner\n");
  return state > 0;
}

// The scan set, started, read whole and stopped; false when the plug-in refused a step.
inline bool ScanOnce(const Scan& scan) {
  SCANPARAMETER p = glass::Record(scan);
  tagDataStatus lines{};
  bool ok = SetScanParameter(&p) == 1 && GetDataStatus(&lines) == 1 && StartScan() == 1;
  if (ok) {
    std::vector<UInt8> image(lines.dwTotalBytes);
    ok = ReadScan(nullptr, image.data(), UInt32(image.size())) == 1;
  }
  StopScan();
  UInt8 status = 0;
  GetScannerStatus(&status);  // handed out, as the framework takes it
  return ok;
}

}  // namespace fuzz_plugin
