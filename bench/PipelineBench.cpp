// The scan's processing after the device, in process: an A4 page at 300 dpi in 24-bit colour
// (2480 x 3507, the photographs scanned through the simulator of BenchPages.h, halved and laid
// down the page) sent band by band through the band object as the scan thread sends it:
// degamma to 16 bits, the software colour masking, the automatic-tone and user curves and back
// to 8 bits in one pass over the rows, then dust removal and the unsharp mask when asked, each band's rows appended to one
// page as the FIFO takes them. Once with a team of the machine's threads lent for the page, as
// the scan thread lends it, once on one thread; the team's page is held to the one thread's.
//
// The figure is the wall time of the page's processing beside the time USB 2.0 (40 MB/s) needs
// for the page's bytes: the goal with the team is at most 0.05 of it without filters and 0.5
// with dust removal and the unsharp mask. Best of three runs a case, the cases interleaved.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchPages.h"
#include "BenchFramework.h"
#include "FImage.h"
#include "FilterTeam.h"
#include "UImage.h"

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3507, kRowBytes = kWidth * 3;
constexpr uint32_t kBandLines = 64;  // what the scan thread takes for these rows
constexpr double kBusBytesPerSecond = 40e6;
constexpr int kRuns = 3;
const char kProduct[] = "RT-51300K       ";

// The scanned photographs at 300 dpi: every second pixel of every second line of the strip,
// its lines again and again down the page.
std::vector<uint8_t> Page() {
  const std::vector<uint16_t>& strip = BenchPages::Page48("photo");
  std::vector<uint8_t> page(size_t(kRowBytes) * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y) {
    const uint32_t sy = (2 * y) % BenchPages::kLines;
    for (uint32_t x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c)
        page[size_t(y) * kRowBytes + x * 3 + c] = uint8_t(strip[(size_t(sy) * BenchPages::kWidth + 2 * x) * 3 + c] >> 8);
  }
  return page;
}

struct Stages {
  const char* name;
  bool filters;  // dust removal and the unsharp mask
};

// A gamma curve over 16 bits, for the tone steps.
std::vector<unsigned short> Curve(double gamma) {
  std::vector<unsigned short> curve(65536);
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = uint16_t(65535.0 * std::pow(i / 65535.0, gamma));
  return curve;
}

// The page through the stages; its finished rows, and the wall time in *seconds.
std::vector<uint8_t> Process(const std::vector<uint8_t>& page, const Stages& stages, unsigned threads,
                             double* seconds) {
  static const std::vector<unsigned short> tone = Curve(0.9), automatic = Curve(1.1);
  const SMasking masking{9, {{9400, -900, -300, 240, -120, 60, 40, -30, 20},
                             {-600, 9100, -300, 80, 160, -80, -20, 60, 0},
                             {-200, -800, 9200, 0, 120, -240, 50, 0, -30}}};
  const unsigned short* degamma = UImage::GetDefDegammaCurve16();
  // As the scan thread asks for them with colour setting 0: automatic-tone and user curves.
  SRowSteps steps;
  for (int c = 0; c < 3; ++c) {
    steps.degamma[c] = degamma;
    steps.curves[c] = tone.data();
    steps.first[c] = automatic.data();
  }
  steps.masking = &masking;
  steps.tone = steps.narrow = true;
  std::vector<uint8_t> out;
  out.reserve(page.size());
  const uint32_t bands = (kHeight + kBandLines - 1) / kBandLines;
  const auto start = std::chrono::steady_clock::now();
  {
    StFilterTeam team(threads);
    FImage band;
    for (uint32_t i = 0; i < bands; ++i) {
      const uint32_t first = i * kBandLines, rows = std::min(kBandLines, kHeight - first);
      bool ok = band.SetFImage(kWidth, rows, kRowBytes, 24, page.data() + size_t(first) * kRowBytes, 300, 300) == 0 &&
                band.DoRowSteps(steps) == 0;
      if (stages.filters) ok = ok && band.DoPrim2(kProduct, bands, i, 0, 0) == 0;
      if (i == 0) {
        band.BeginImageProcessing(kProduct, 0, 0, 0, kHeight);
        if (stages.filters) ok = ok && band.InitAdvUSM(0) == 0;
      }
      ok = ok && band.ImageProcessing(bands, i) == 0;
      if (!ok) BenchPages::Fail(std::string("the band object refused a band of ") + stages.name);
      out.insert(out.end(), band.GetImage(), band.GetImage() + size_t(band.GetHeight()) * band.GetRowBytes());
    }
    band.EndImageProcessing();
  }
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

void Measure(const std::vector<uint8_t>& page) {
  const Stages cases[] = {{"no filters", false}, {"dust removal and unsharp mask", true}};
  const double bus = double(page.size()) / kBusBytesPerSecond;
  std::printf("pipeline_bench: A4 at 300 dpi in 24-bit colour, %u x %u, %.1f MB (bus %.3f s); best of %d\n",
              kWidth, kHeight, page.size() / 1e6, bus, kRuns);
  std::printf("%-32s %10s %10s %10s %10s %8s\n", "case", "team s", "1 thread s", "team/bus", "1 thr/bus", "speed-up");
  for (const Stages& stages : cases) {
    double team = 1e300, single = 1e300, s = 0;
    std::vector<uint8_t> one, many;
    for (int run = 0; run < kRuns; ++run) {
      one = Process(page, stages, 1, &s);
      single = std::min(single, s);
      many = Process(page, stages, 0, &s);
      team = std::min(team, s);
    }
    BenchPages::CheckSame(std::string(stages.name) + ", a team of " + std::to_string(StFilterTeam::Wanted()) +
                              " threads against one",
                          many, one);
    const double goal = stages.filters ? 0.5 : 0.05;
    std::printf("%-32s %10.3f %10.3f %10.3f %10.3f %8.2f   (goal team/bus <= %.2f)\n", stages.name, team, single,
                team / bus, single / bus, single / team, goal);
  }
}

}  // namespace

// A mirrored root serves the shipped parameter file, as the band object reads it.
int main() {
  return KoraBenchWithController(KORA_BENCH_BUILD_ROOT, "kora-pipeline-bench", KORA_BENCH_FRAMEWORK,
                                 [](const std::string&, CIop&) {
                                   Measure(Page());
                                   return 0;
                                 });
}
