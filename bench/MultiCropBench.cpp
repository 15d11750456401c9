// The photo search (MC_SearchOnImage with the shipped multi-crop parameter file) on glasses from
// the photo-glass generator at 75 dpi as the scanner hands them over (24 bits, through its 1.8
// gamma): the shipped glass of three photos and a glass of ten. Beside it, on the same pixels,
// a contour crop finder built on OpenCV: grey, threshold against the lid, morphological close,
// external contours, their minimum-area rectangles and box points. One thread. The summary gives
// milliseconds a search, our ratio to OpenCV's time, and whether each finder put every corner
// of every photo within 2 work pixels of the truth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <set>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "ContourCropFinder.h"
#include "Files.h"
#include "MC_Param.h"
#include "MC_Search.h"
#include "PhotoGlass.h"

namespace {

constexpr UInt32 kDpi = 75;
constexpr double kTolerance = 2.0;
constexpr int kLidThreshold = 235;  // the lid scans at about 247

struct Glass {
  PhotoGlass truth;
  std::vector<UInt8> scanned;
  MC_IMAGE_INFO info{};
};

Glass Make(const PhotoGlassSpec& spec) {
  Glass g;
  g.truth = MakePhotoGlass(spec);
  g.scanned = ThroughGamma(g.truth.rgb, 1.8);
  g.info.width = uint16_t(g.truth.width), g.info.height = uint16_t(g.truth.height);
  g.info.xResolution = g.info.yResolution = uint16_t(kDpi);
  g.info.rowBytes = uint16_t(g.truth.width * 3), g.info.bitsPerPixel = 24;
  return g;
}

PhotoGlassSpec TenPhotos() {
  PhotoGlassSpec s;
  s.dpi = kDpi;
  const double angles[10] = {0, 5, -8, 12, -3, 9, -15, 2, 7, -6};
  for (int i = 0; i < 10; ++i) {
    GlassPhoto p;
    p.width = 2.0, p.height = 1.6, p.angle = angles[i], p.seed = UInt32(50 + i);
    p.centreX = 1.5 + 2.75 * (i % 3), p.centreY = 1.4 + 2.8 * (i / 3);
    s.photos.push_back(p);
  }
  return s;
}

const Glass& ShippedGlass() {
  static const Glass g = Make(ShippedPhotoGlass(kDpi));
  return g;
}
const Glass& TenPhotoGlass() {
  static const Glass g = Make(TenPhotos());
  return g;
}

using Quad = ContourQuad;

std::vector<Quad> Ours(const Glass& g) {
  MC_SEARCH_RESULT result{};
  MC_IMAGE_INFO info = g.info;
  std::vector<Quad> out;
  if (MC_SearchOnImage(&info, const_cast<UInt8*>(g.scanned.data()), &result) != 0) return out;
  for (int i = 1; i < result.count; ++i) {
    Quad q;
    for (const MC_POINT& c : result.info[i].corner) q.emplace_back(c.x, c.y);
    out.push_back(q);
  }
  return out;
}

std::vector<Quad> OpenCV(const Glass& g) {
  return ContourCropFinder(g.scanned.data(), int(g.truth.width), int(g.truth.height), kLidThreshold, param.NoiseS);
}

// Whether every photo has a quadrilateral whose corners each lie within the tolerance of one
// of its corners (in any order: OpenCV's boxes start anywhere).
bool WithinTolerance(const Glass& g, const std::vector<Quad>& found) {
  if (found.size() != g.truth.photos.size()) return false;
  for (const PhotoTruth& t : g.truth.photos) {
    bool matched = false;
    for (const Quad& q : found) {
      int near = 0;
      for (const auto& c : t.corner)
        for (const cv::Point2d& p : q)
          if (std::fabs(p.x - c[0]) <= kTolerance && std::fabs(p.y - c[1]) <= kTolerance) {
            ++near;
            break;
          }
      matched = matched || near == 4;
    }
    if (!matched) return false;
  }
  return true;
}

void LoadParam() {
  FSSpec spec{};
  KoraSpecOfPath(KORA_BENCH_MULTICROP_FILE, &spec);
  if (MC_Initialize(&spec) != 0) std::fprintf(stderr, "cannot read %s\n", KORA_BENCH_MULTICROP_FILE);
}

template <std::vector<Quad> (*Finder)(const Glass&)>
void Search(benchmark::State& state, const Glass& (*glass)()) {
  const Glass& g = glass();
  for (auto _ : state) benchmark::DoNotOptimize(Finder(g));
}

class Summary : public KoraTimeReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nPhoto search, milliseconds a search (goal for kora: under 50)\n");
    std::printf("%-14s %8s %8s %7s   corners within %.0f work pixels\n", "glass", "kora", "opencv", "ratio", kTolerance);
    const struct {
      const char* name;
      const Glass& (*glass)();
    } glasses[] = {{"three photos", ShippedGlass}, {"ten photos", TenPhotoGlass}};
    for (const auto& g : glasses) {
      const double ours = Time(std::string(g.name) + "/kora"), theirs = Time(std::string(g.name) + "/opencv");
      std::printf("%-14s %8.2f %8.2f %7.2f   kora %s, opencv %s\n", g.name, ours, theirs, theirs > 0 ? ours / theirs : 0,
                  WithinTolerance(g.glass(), Ours(g.glass())) ? "yes" : "no",
                  WithinTolerance(g.glass(), OpenCV(g.glass())) ? "yes" : "no");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  LoadParam();
  cv::setNumThreads(1);
  benchmark::RegisterBenchmark("three photos/kora", Search<Ours>, ShippedGlass)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("three photos/opencv", Search<OpenCV>, ShippedGlass)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ten photos/kora", Search<Ours>, TenPhotoGlass)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ten photos/opencv", Search<OpenCV>, TenPhotoGlass)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  return 0;
}
