// The deskew and trimming of one photo (MC_AdjustImage with the shipped multi-crop parameter
// file, white-frame pass allowed): a 3 x 4 inch photo turned by 7 degrees, drawn by the
// photo-glass generator at 300 and at 600 dpi as the scanner hands it over (24 bits through its
// 1.8 gamma), its quadrilateral the generator's corners in 75-dpi work pixels. Beside it, on
// the same pixels, OpenCV's warpAffine (bilinear) of the same quadrilateral into the same
// upright size, followed by a copy of the same crop our trimming chose. One thread. The summary
// gives milliseconds a photo and our ratio to OpenCV's time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "Files.h"
#include "MC_AdjustImage.h"
#include "MC_Param.h"
#include "PhotoGlass.h"
#include "kNewPtr.h"

namespace {

struct Photo {
  UInt32 dpi = 0;
  std::vector<UInt8> scanned;
  MC_IMAGE_INFO info{};
  MC_PICTURE_INFO quad{};
  int rotatedWidth = 0, rotatedHeight = 0;  // before trimming, margin included
  cv::Rect crop;                            // what the trimming kept of it
};

Photo Make(UInt32 dpi) {
  PhotoGlassSpec s;
  s.dpi = dpi, s.width = 4.5, s.height = 5.5;
  GlassPhoto p;
  p.centreX = 2.25, p.centreY = 2.75, p.angle = 7, p.seed = 23;
  s.photos = {p};
  const PhotoGlass g = MakePhotoGlass(s);
  Photo ph;
  ph.dpi = dpi;
  ph.scanned = ThroughGamma(g.rgb, 1.8);
  ph.info.width = uint16_t(g.width), ph.info.height = uint16_t(g.height);
  ph.info.xResolution = ph.info.yResolution = uint16_t(dpi);
  ph.info.rowBytes = uint16_t(g.width * 3), ph.info.bitsPerPixel = 24;
  const double toWork = 75.0 / dpi;
  for (int i = 0; i < 4; ++i)
    ph.quad.corner[i] = {int(std::lround(g.photos[0].corner[i][0] * toWork)), int(std::lround(g.photos[0].corner[i][1] * toWork))};
  // The sizes our deskew gives, for the peer to produce the same.
  MC_IMAGE_INFO rotated{};
  Pixel24* block = nullptr;
  Rotate<Pixel24>(&ph.info, reinterpret_cast<Pixel24*>(ph.scanned.data()), &rotated, &block, &ph.quad, MC_POINT{5, 5});
  ph.rotatedWidth = rotated.width, ph.rotatedHeight = rotated.height;
  MC_IMAGE_INFO trimmed = rotated;
  Pixel24* kept = block;
  Trimming<Pixel24>(&trimmed, &kept, &param, 1);
  // The crop is centred as the trimming leaves it on an upright photo.
  ph.crop = cv::Rect((rotated.width - trimmed.width) / 2, (rotated.height - trimmed.height) / 2, trimmed.width,
                     trimmed.height);
  kDisposePtr(reinterpret_cast<char*>(kept));
  return ph;
}

const Photo& At300() {
  static const Photo p = Make(300);
  return p;
}
const Photo& At600() {
  static const Photo p = Make(600);
  return p;
}

void Ours(benchmark::State& state, const Photo& (*photo)()) {
  const Photo& p = photo();
  for (auto _ : state) {
    MC_IMAGE_INFO info = p.info, dst{};
    MC_PICTURE_INFO quad = p.quad;
    void* block = nullptr;
    benchmark::DoNotOptimize(MC_AdjustImage(&info, const_cast<UInt8*>(p.scanned.data()), &quad, &dst, &block, 1));
    kDisposePtr(static_cast<char*>(block));
  }
}

void OpenCV(benchmark::State& state, const Photo& (*photo)()) {
  const Photo& p = photo();
  cv::Mat src(p.info.height, p.info.width, CV_8UC3, const_cast<UInt8*>(p.scanned.data()));
  const double s = p.dpi / 75.0, m = 5;
  // The first, second and fourth corners onto the upright image with its margin.
  const cv::Point2f from[3] = {{float(p.quad.corner[0].x * s), float(p.quad.corner[0].y * s)},
                               {float(p.quad.corner[1].x * s), float(p.quad.corner[1].y * s)},
                               {float(p.quad.corner[3].x * s), float(p.quad.corner[3].y * s)}};
  const cv::Point2f to[3] = {{float(m), float(m)},
                             {float(p.rotatedWidth - m), float(m)},
                             {float(m), float(p.rotatedHeight - m)}};
  const cv::Mat affine = cv::getAffineTransform(from, to);
  for (auto _ : state) {
    cv::Mat upright;
    cv::warpAffine(src, upright, affine, cv::Size(p.rotatedWidth, p.rotatedHeight), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar(128, 128, 128));
    cv::Mat cropped = upright(p.crop).clone();
    benchmark::DoNotOptimize(cropped.data);
  }
}

class Summary : public KoraTimeReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nDeskew and trimming, milliseconds a photo (goal for kora at 300 dpi: under 50)\n");
    std::printf("%-8s %8s %8s %7s\n", "photo", "kora", "opencv", "ratio");
    for (const char* name : {"300 dpi", "600 dpi"}) {
      const double ours = Time(std::string(name) + "/kora"), theirs = Time(std::string(name) + "/opencv");
      std::printf("%-8s %8.2f %8.2f %7.2f\n", name, ours, theirs, theirs > 0 ? ours / theirs : 0);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  FSSpec spec{};
  KoraSpecOfPath(KORA_BENCH_MULTICROP_FILE, &spec);
  if (MC_Initialize(&spec) != 0) std::fprintf(stderr, "cannot read %s\n", KORA_BENCH_MULTICROP_FILE);
  cv::setNumThreads(1);
  benchmark::RegisterBenchmark("300 dpi/kora", Ours, At300)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("300 dpi/opencv", OpenCV, At300)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("600 dpi/kora", Ours, At600)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("600 dpi/opencv", OpenCV, At600)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  return 0;
}
