// The block selection of a document page on the 75-dpi work copy of a generated glass with one
// photo over a block of text (638 x 877 pixels, 24 bits, through the scanner's 1.8 gamma): the
// whole step, its binarisation and its call of the layout analysis library timed apart. Beside
// it, on the same pixels, the OpenCV contour crop finder of the photo search's benchmark. One
// thread. The summary gives milliseconds a run, the ratio of the whole step to OpenCV's time, and
// whether each found the photo's box within one pixel.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRoot.h"
#include "BenchSummary.h"
#include "CBlockSelection.h"
#include "ContourCropFinder.h"
#include "Files.h"
#include "PhotoGlass.h"
#include "Resources.h"
#include "TextUtils.h"
#include "kNewPtr.h"

struct CBlockSelectionTestAccess {
  static void Prepare(CBlockSelection& s, const SBlockSelectionParam& p) {
    s.mColorMode = p.colorMode, s.mWidth = p.width, s.mHeight = p.height, s.mResolution = p.resolution;
    s.mThreshold = p.threshold;
    if (!s.mBits) s.mBits = reinterpret_cast<unsigned char*>(kNewPtr(long(size_t(p.height) * ((p.width + 7) / 8))));
  }
  static short Binarise(CBlockSelection& s, const SBlockSelectionParam& p) {
    return s.GetBinalizeImage(p.pixels, p.bytesPerSample, p.distinction, p.gammaApplied);
  }
  static short Analyse(CBlockSelection& s) { return s.Execute(); }
};

namespace {

constexpr UInt32 kDpi = 75;
constexpr int kLidThreshold = 235;
constexpr double kNoiseArea = 400;

struct Page {
  PhotoGlass truth;
  std::vector<UInt8> scanned;
  SBlockSelectionParam param{};
};

const Page& PhotoAndText() {
  static const Page page = [] {
    Page p;
    p.truth = MakePhotoGlass(PhotoAndTextGlass(kDpi));
    p.scanned = ThroughGamma(p.truth.rgb, 1.8);
    p.param.colorMode = 3, p.param.resolution = kDpi, p.param.width = p.truth.width, p.param.height = p.truth.height;
    p.param.pixels = const_cast<UInt8*>(p.scanned.data()), p.param.bytesPerSample = 1, p.param.threshold = 128;
    return p;
  }();
  return page;
}

// The photo's box on the glass in pixels: left, top, right, bottom edges.
void PhotoBox(double box[4]) {
  const PhotoTruth& t = PhotoAndText().truth.photos[0];
  box[0] = box[1] = 1e9, box[2] = box[3] = -1e9;
  for (const auto& c : t.corner)
    box[0] = std::min(box[0], c[0]), box[1] = std::min(box[1], c[1]), box[2] = std::max(box[2], c[0]),
    box[3] = std::max(box[3], c[1]);
}

bool Near(const double box[4], double l, double t, double r, double b) {
  return std::fabs(box[0] - l) <= 1 && std::fabs(box[1] - t) <= 1 && std::fabs(box[2] - r) <= 1 &&
         std::fabs(box[3] - b) <= 1;
}

void Whole(benchmark::State& state) {
  for (auto _ : state) {
    CBlockSelection s(3, false);
    benchmark::DoNotOptimize(s.ExecuteBlockSelection(PhotoAndText().param));
  }
}

void Binarisation(benchmark::State& state) {
  CBlockSelection s(3, false);
  CBlockSelectionTestAccess::Prepare(s, PhotoAndText().param);
  for (auto _ : state) benchmark::DoNotOptimize(CBlockSelectionTestAccess::Binarise(s, PhotoAndText().param));
}

void Library(benchmark::State& state) {
  CBlockSelection s(3, false);
  CBlockSelectionTestAccess::Prepare(s, PhotoAndText().param);
  CBlockSelectionTestAccess::Binarise(s, PhotoAndText().param);
  for (auto _ : state) benchmark::DoNotOptimize(CBlockSelectionTestAccess::Analyse(s));
}

void OpenCV(benchmark::State& state) {
  const Page& p = PhotoAndText();
  for (auto _ : state)
    benchmark::DoNotOptimize(ContourCropFinder(p.scanned.data(), int(p.truth.width), int(p.truth.height),
                                               kLidThreshold, kNoiseArea));
}

class Summary : public KoraTimeReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    double box[4];
    PhotoBox(box);
    CBlockSelection s(3, false);
    Rect found{};
    const short err = s.ExecuteBlockSelection(PhotoAndText().param);
    s.GetBlockArea(&found);
    const bool ours = err == 0 && Near(box, found.left, found.top, found.right + 1, found.bottom + 1);
    bool theirs = false;
    const Page& p = PhotoAndText();
    for (const ContourQuad& q : ContourCropFinder(p.scanned.data(), int(p.truth.width), int(p.truth.height),
                                                  kLidThreshold, kNoiseArea)) {
      double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
      for (const cv::Point2d& c : q) l = std::min(l, c.x), t = std::min(t, c.y), r = std::max(r, c.x), b = std::max(b, c.y);
      theirs = theirs || Near(box, l, t, r, b);
    }
    const double whole = Time("photo and text/kora"), opencv = Time("photo and text/opencv");
    std::printf("\nBlock selection of a 638 x 877 page, milliseconds a run (goal for kora: under 100)\n");
    std::printf("%-10s %12s %10s %8s %7s   photo's box within 1 pixel\n", "kora", "binarisation", "library",
                "opencv", "ratio");
    std::printf("%-10.2f %12.2f %10.2f %8.2f %7.2f   kora %s, opencv %s\n", whole,
                Time("photo and text/kora binarisation"), Time("photo and text/kora library"), opencv,
                opencv > 0 ? whole / opencv : 0, ours ? "yes" : "no", theirs ? "yes" : "no");
  }
};

// A root of the run's own whose Preferences folder (the driver folder without a controller)
// holds the shipped binarisation file, with the framework's resources open for its name.
bool MakeRoot() {
  namespace fs = std::filesystem;
  const std::string root = KoraBenchMirrorRoot(KORA_BENCH_BUILD_ROOT, "kora-block-bench");
  if (root.empty()) return false;
  ::setenv("KORA_ROOT", root.c_str(), 1);
  const std::string rsrc = root + "/Library/Frameworks/Telvane.framework/Contents/Resources/Telvane.rsrc";
  FSRef ref;
  ResFileRefNum refNum = -1;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(rsrc.c_str()), &ref, nullptr) != noErr ||
      FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum) != noErr)
    return false;
  Str255 name{};
  GetIndString(name, 16200, 5);
  const std::string file(reinterpret_cast<const char*>(name + 1), name[0]);
  std::error_code ec;
  fs::copy_file(root + "/Library/Preferences/Kora 60/" + file, root + "/Library/Preferences/" + file, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (!MakeRoot()) {
    std::fprintf(stderr, "cannot lay out the bench's root\n");
    return 1;
  }
  cv::setNumThreads(1);
  benchmark::RegisterBenchmark("photo and text/kora", Whole)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("photo and text/kora binarisation", Binarisation)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("photo and text/kora library", Library)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("photo and text/opencv", OpenCV)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  return 0;
}
