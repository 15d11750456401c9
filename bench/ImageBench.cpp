// The preview image's processing: the whole glass at 75 dpi (638 x 877) and 150 dpi
// (1276 x 1754), 8-bit RGB rows of a synthetic photograph, colour mode 3, colour setting 0
// with the shipped database: degamma to 16 bits, software masking, tone curves over the
// second base gamma, 16 to 8 bits and drawing into the offscreen, then the scaled CopyBits of
// the offscreen into a pane 348 rows high, as the preview view draws it.
//
// Peer, same rows, one thread: OpenCV's cv::LUT with the equivalent 8-bit table per channel
// (degamma, base gamma and tone curves composed; no masking), then cv::resize (INTER_AREA) to
// the same pane. Best of seven runs; the ratio is the peer's time over ours.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "BenchFramework.h"
#include "CIop.h"
#include "CImage.h"
#include "CoreFoundation/CoreFoundation.h"
#include "LGWorld.h"
#include "StBundleRes.h"

namespace {

constexpr short kPaneHeight = 348;
constexpr int kRuns = 7;

std::vector<unsigned char> Photograph(int width, int height) {
  std::vector<unsigned char> rows(size_t(width) * height * 3);
  uint32_t noise = 17;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double u = double(x) / width, v = double(y) / height;
        const double shade = 0.5 + 0.3 * std::sin(6 * u + c) * std::cos(4 * v - c);
        const double blob = std::exp(-((u - 0.4) * (u - 0.4) + (v - 0.6) * (v - 0.6)) * 18) * 0.35;
        noise = noise * 1664525u + 1013904223u;
        const double value = 255 * (shade + blob) + double(noise >> 28) - 8;
        rows[(size_t(y) * width + x) * 3 + c] = static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
      }
  return rows;
}

template <class F>
double BestMs(F run) {
  double best = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, ms);
  }
  return best;
}

void Measure(const char* name, short width, short height) {
  const std::vector<unsigned char> rows = Photograph(width, height);
  std::unique_ptr<CImage> image(new CImage(Rect{0, 0, height, width}, 75, 8, 3, 0, 0, 0));
  image->SetRawData(0, height, const_cast<unsigned char*>(rows.data()));
  std::vector<unsigned short> tone(3 * 65536);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<unsigned short>(i % 65536);
  image->SetToneCurve(tone.data(), tone.data() + 65536, tone.data() + 2 * 65536, false);
  image->ApplySTADGamma(0, 0);
  unsigned short* base[3] = {};
  image->Get2ndBaseGamma(&base[0], &base[1], &base[2]);
  if (!base[0]) std::fprintf(stderr, "no second base gamma in the database: the run is shorter than the scan's\n");

  const short paneWidth = short(long(width) * kPaneHeight / height);
  const Rect pane{0, 0, kPaneHeight, paneWidth};
  LGWorld view(pane, 32);
  const Rect source{0, 0, height, width};
  const double ours = BestMs([&] {
    image->ImageProcessing(0, height, 1, 1);
    CopyBits(GetPortBitMapForCopyBits(image->GetImage()->GetMacGWorld()), GetPortBitMapForCopyBits(view.GetMacGWorld()),
             &source, &pane, srcCopy, nullptr);
  });

  // The same tables composed into one 8-bit table a channel.
  const unsigned short* degamma = UImage::GetDefDegammaCurve16();
  cv::Mat lut(1, 256, CV_8UC3);
  for (int v = 0; v < 256; ++v)
    for (int c = 0; c < 3; ++c) {
      const unsigned short d = degamma[v];
      const unsigned short b = base[c] ? base[c][d] : d;
      lut.at<cv::Vec3b>(0, v)[c] = static_cast<unsigned char>(tone[size_t(c) * 65536 + b] >> 8);
    }
  const cv::Mat input(height, width, CV_8UC3, const_cast<unsigned char*>(rows.data()));
  cv::Mat mapped, shown;
  const double peer = BestMs([&] {
    cv::LUT(input, lut, mapped);
    cv::resize(mapped, shown, cv::Size(paneWidth, kPaneHeight), 0, 0, cv::INTER_AREA);
  });
  std::printf("%-28s kora %8.2f ms   opencv %8.2f ms   ratio (opencv / kora) %.3f\n", name, ours, peer, peer / ours);
}

}  // namespace

// A mirrored root serves the shipped files; the image files go to a folder of their own in it.
int main() {
  return KoraBenchWithController(KORA_BENCH_BUILD_ROOT, "kora-image-bench", KORA_BENCH_FRAMEWORK,
                                 [](const std::string& root, CIop& controller) {
    controller.BuildScannerParam();
    const std::string folder = root + "/cache";
    short vRefNum = 0;
    SInt32 dirID = 0;
    if (::mkdir(folder.c_str(), 0755) != 0 || KoraDirIDOfPath(folder.c_str(), &vRefNum, &dirID) != noErr) return 1;
    CImage::InitializeImageCache(vRefNum, dirID);
    cv::setNumThreads(1);
    std::printf("image_bench: a preview image processed and shown in a pane %d rows high (best of %d)\n", kPaneHeight,
                kRuns);
    Measure("glass at 75 dpi (638 x 877)", 638, 877);
    Measure("glass at 150 dpi (1276 x 1754)", 1276, 1754);
    CImage::ReleaseImageCache();
    return 0;
  });
}
