// The resampler on a 600 dpi A4 colour page (4960 x 7016: smooth shading with fine noise, and
// the photographs scanned through the simulator of BenchPages.h laid down the page), reduced to
// 300 dpi and enlarged to 1200 dpi at 24 and 48 bits per pixel, beside OpenCV's cv::resize (INTER_AREA to reduce,
// INTER_LINEAR to enlarge) and libvips (shrink and reduce to reduce, resize with the linear
// kernel to enlarge) on the same rows. Everything runs on one thread and writes a whole
// destination image. Figures are source megapixels a second; the summary at the end gives
// our ratio to each peer and the worst over the two pages. Before anything is timed, the fast
// kernels' output is held to the plain kernels' on both pages, by a hash of every row.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "BenchPages.h"
#include "BenchSummary.h"
#include "kImg_Zoom.h"
#include "kImg_ZoomFast.h"

namespace {

constexpr uint32_t kPageWidth = 4960;
constexpr uint32_t kPageHeight = 7016;

enum Op { kReduce, kEnlarge };

uint32_t DstWidth(Op op) { return op == kReduce ? kPageWidth / 2 : kPageWidth * 2; }
uint32_t DstHeight(Op op) { return op == kReduce ? kPageHeight / 2 : kPageHeight * 2; }
size_t SampleBytes(int bpp) { return bpp == 48 ? 2 : 1; }

// The scanned photographs' strip laid down the page again and again.
std::vector<unsigned char> PhotoPage(int bpp) {
  const std::vector<uint16_t>& strip = BenchPages::Page48("photo");
  std::vector<unsigned char> page(size_t(kPageWidth) * kPageHeight * 3 * SampleBytes(bpp));
  const size_t stripSamples = strip.size();
  for (size_t i = 0, n = size_t(kPageWidth) * kPageHeight * 3; i < n; ++i) {
    const uint16_t v = strip[i % stripSamples];
    if (bpp == 48)
      reinterpret_cast<uint16_t*>(page.data())[i] = v;
    else
      page[i] = uint8_t(v >> 8);
  }
  return page;
}

// A page with smooth shading and fine detail, so no path can profit from flat areas; or the
// photographs.
const std::vector<unsigned char>& Page(const std::string& input, int bpp) {
  static std::map<std::string, std::vector<unsigned char>> pages;
  auto& page = pages[input + std::to_string(bpp)];
  if (!page.empty()) return page;
  if (input == "photo") return page = PhotoPage(bpp);
  const size_t samples = size_t(kPageWidth) * kPageHeight * 3;
  page.resize(samples * SampleBytes(bpp));
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < kPageHeight; ++y) {
    for (uint32_t x = 0; x < kPageWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        const uint32_t shade = (x * 40503u / kPageWidth + y * 20011u / kPageHeight + c * 9000u) & 0xFFFF;
        const uint32_t v = ((shade * 3 + (noise >> 16)) / 4) & 0xFFFF;
        const size_t i = (size_t(y) * kPageWidth + x) * 3 + c;
        if (bpp == 48)
          reinterpret_cast<uint16_t*>(page.data())[i] = uint16_t(v);
        else
          page[i] = uint8_t(v >> 8);
      }
    }
  }
  return page;
}

// One destination buffer for every run, touched once so no run pays for its page faults.
unsigned char* Destination(Op op, int bpp) {
  static std::vector<unsigned char> dst;
  const size_t bytes = size_t(DstWidth(op)) * DstHeight(op) * 3 * SampleBytes(bpp);
  if (dst.size() < bytes) dst.assign(bytes, 1);
  return dst.data();
}

void Finish(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kPageWidth * kPageHeight);
}

// The page through the resampler once, each row hashed as it comes: what the check compares.
uint64_t KoraHash(const std::string& input, Op op, int bpp) {
  const unsigned char* src = Page(input, bpp).data();
  const size_t srcRow = size_t(kPageWidth) * 3 * SampleBytes(bpp);
  const size_t dstRow = size_t(DstWidth(op)) * 3 * SampleBytes(bpp);
  std::vector<unsigned char> row(dstRow);
  uint64_t hash = 14695981039346656037ull;
  uint32_t rows = 0;
  kZoomInfo* z = nullptr;
  if (kImg_ZoomOpen(&z, DstWidth(op), DstHeight(op), kPageWidth, kPageHeight, bpp)) BenchPages::Fail("open refused");
  for (uint32_t y = 0; y < kPageHeight; ++y) {
    long ready = 0;
    kImg_ZoomSend(z, const_cast<unsigned char*>(src + y * srcRow), &ready);
    while (ready > 0) {
      kImg_ZoomRead(z, row.data(), &ready);
      ++rows;
      for (unsigned char b : row) hash = (hash ^ b) * 1099511628211ull;
    }
  }
  kImg_ZoomClose(&z);
  return rows == DstHeight(op) ? hash : 0;
}

void CheckFastIsPlain() {
  for (const std::string input : {"noise", "photo"})
    for (int bpp : {24, 48})
      for (Op op : {kReduce, kEnlarge}) {
        const std::string what = std::string(op == kReduce ? "reduction" : "enlargement") + " at " +
                                 std::to_string(bpp) + " bits of the " + input + " page";
        kImg_ZoomUseKernels(kZoomPlainKernels);
        const uint64_t plain = KoraHash(input, op, bpp);
        kImg_ZoomUseKernels(kZoomBestKernels);
        const uint64_t fast = KoraHash(input, op, bpp);
        if (plain == 0 || fast != plain) {
          std::fprintf(stderr, "FAST AND PLAIN DIFFER: %s\n", what.c_str());
          std::exit(3);
        }
        std::printf("same output: %s\n", what.c_str());
      }
}

void Kora(benchmark::State& state, const std::string& input, Op op, int bpp) {
  const unsigned char* src = Page(input, bpp).data();
  unsigned char* dst = Destination(op, bpp);
  const size_t srcRow = size_t(kPageWidth) * 3 * SampleBytes(bpp);
  const size_t dstRow = size_t(DstWidth(op)) * 3 * SampleBytes(bpp);
  for (auto _ : state) {
    kZoomInfo* z = nullptr;
    if (kImg_ZoomOpen(&z, DstWidth(op), DstHeight(op), kPageWidth, kPageHeight, bpp)) {
      state.SkipWithError("kImg_ZoomOpen failed");
      return;
    }
    size_t out = 0;
    for (uint32_t y = 0; y < kPageHeight; ++y) {
      long ready = 0;
      kImg_ZoomSend(z, const_cast<unsigned char*>(src + y * srcRow), &ready);
      while (ready > 0) kImg_ZoomRead(z, dst + dstRow * out++, &ready);
    }
    kImg_ZoomClose(&z);
    benchmark::DoNotOptimize(dst[0]);
  }
  Finish(state);
}

void OpenCV(benchmark::State& state, const std::string& input, Op op, int bpp) {
  const int type = bpp == 48 ? CV_16UC3 : CV_8UC3;
  cv::Mat src(int(kPageHeight), int(kPageWidth), type, const_cast<unsigned char*>(Page(input, bpp).data()));
  cv::Mat dst(int(DstHeight(op)), int(DstWidth(op)), type, Destination(op, bpp));
  const int interpolation = op == kReduce ? cv::INTER_AREA : cv::INTER_LINEAR;
  for (auto _ : state) {
    cv::resize(src, dst, dst.size(), 0, 0, interpolation);
    benchmark::DoNotOptimize(dst.data[0]);
  }
  Finish(state);
}

enum VipsOp { kVipsShrink, kVipsReduce, kVipsResize };

void Vips(benchmark::State& state, const std::string& input, VipsOp vop, int bpp) {
  const Op op = vop == kVipsResize ? kEnlarge : kReduce;
  const VipsBandFormat format = bpp == 48 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
  const auto& page = Page(input, bpp);
  unsigned char* dstData = Destination(op, bpp);
  const size_t dstBytes = size_t(DstWidth(op)) * DstHeight(op) * 3 * SampleBytes(bpp);
  for (auto _ : state) {
    VipsImage* in = vips_image_new_from_memory(page.data(), page.size(), int(kPageWidth),
                                               int(kPageHeight), 3, format);
    VipsImage* out = nullptr;
    int err = 0;
    if (vop == kVipsShrink)
      err = vips_shrink(in, &out, 2.0, 2.0, nullptr);
    else if (vop == kVipsReduce)
      err = vips_reduce(in, &out, 2.0, 2.0, "kernel", VIPS_KERNEL_LINEAR, nullptr);
    else
      err = vips_resize(in, &out, 2.0, "kernel", VIPS_KERNEL_LINEAR, nullptr);
    VipsImage* dst = err ? nullptr
                         : vips_image_new_from_memory(dstData, dstBytes, out->Xsize, out->Ysize, 3, format);
    if (!err) err = vips_image_write(out, dst);
    if (dst) g_object_unref(dst);
    if (out) g_object_unref(out);
    g_object_unref(in);
    if (err) {
      state.SkipWithError(vips_error_buffer());
      vips_error_clear();
      return;
    }
    benchmark::DoNotOptimize(dstData[0]);
  }
  Finish(state);
}

void Register() {
  auto add = [&](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  for (const std::string in : {"noise", "photo"})
    for (int bpp : {24, 48}) {
      const std::string depth = "_" + std::to_string(bpp) + "bit/" + in;
      add("reduce_300dpi" + depth + "/kora", [in, bpp](benchmark::State& s) { Kora(s, in, kReduce, bpp); });
      add("reduce_300dpi" + depth + "/opencv_area", [in, bpp](benchmark::State& s) { OpenCV(s, in, kReduce, bpp); });
      add("reduce_300dpi" + depth + "/vips_shrink", [in, bpp](benchmark::State& s) { Vips(s, in, kVipsShrink, bpp); });
      add("reduce_300dpi" + depth + "/vips_reduce", [in, bpp](benchmark::State& s) { Vips(s, in, kVipsReduce, bpp); });
      add("enlarge_1200dpi" + depth + "/kora", [in, bpp](benchmark::State& s) { Kora(s, in, kEnlarge, bpp); });
      add("enlarge_1200dpi" + depth + "/opencv_linear",
          [in, bpp](benchmark::State& s) { OpenCV(s, in, kEnlarge, bpp); });
      add("enlarge_1200dpi" + depth + "/vips_resize",
          [in, bpp](benchmark::State& s) { Vips(s, in, kVipsResize, bpp); });
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0])) return 1;
  vips_concurrency_set(1);
  vips_cache_set_max(0);
  cv::setNumThreads(1);
  benchmark::Initialize(&argc, argv);
  CheckFastIsPlain();
  Register();
  KoraWorstReporter reporter("source megapixels a second, one thread");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  vips_shutdown();
  return 0;
}
