// Dust removal (photo variant, radius 2.5 and 8) and the grain filter (weighted mean of radius
// 8, median of radius 16) on a strip of a 600 dpi A4 page, 4960 x 1024 pixels at 48 bits per
// pixel, sent as the scan thread sends it: dust removal in bands of 128 lines, the grain filter
// line by line. Beside them, on the same pixels, OpenCV's medianBlur (16-bit only up to a 5 x 5
// window, so the larger windows run on the 8-bit high bytes) and its box and Gaussian blurs of
// the same radius. Everything runs on one thread; figures are megapixels a second, and the
// summary gives our ratio to each peer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "FilterTeam.h"
#include "ParamFileWriter.h"
#include "Prim2.h"
#include "VexaG.h"

namespace {

constexpr uint32_t kWidth = 4960;
constexpr uint32_t kLines = 1024;
constexpr uint32_t kBand = 128;
constexpr uint32_t kDpi = 600;
constexpr size_t kRowBytes = size_t(kWidth) * 6;
const char kModel[] = "RT-51300K       ";

// A scanned photo: smooth shading, fine grain, and a dust speck every few hundred pixels.
const std::vector<uint16_t>& Page() {
  static std::vector<uint16_t> page;
  if (!page.empty()) return page;
  page.resize(size_t(kWidth) * kLines * 3);
  uint32_t noise = 2024;
  for (uint32_t y = 0; y < kLines; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const bool speck = (x * 7 + y * 13) % 389 == 0;
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        uint32_t v = 12000 + x * 30000 / kWidth + y * 15000 / kLines + c * 4000 + (noise >> 21);
        if (speck) v = 2000;
        page[(size_t(y) * kWidth + x) * 3 + c] = uint16_t(v);
      }
    }
  }
  return page;
}

const cv::Mat& Page8() {
  static cv::Mat page8;
  if (page8.empty()) {
    cv::Mat page16(int(kLines), int(kWidth), CV_16UC3, const_cast<uint16_t*>(Page().data()));
    page16.convertTo(page8, CV_8UC3, 1.0 / 256.0);
  }
  return page8;
}

// The two filters' blocks: photo sets of radius 2.5 (level 0) and 8 (level 1) at 600 dpi, and a
// grain set of mean radius 8 and median radius 16, half of each.
std::vector<uint8_t>& ParamFile() {
  static std::vector<uint8_t> file;
  if (!file.empty()) return file;
  CByteWriter dust(false);
  dust.U32(1);
  dust.Zeros(12);
  dust.U16(kDpi);
  dust.Zeros(14);
  dust.U32(1);
  dust.Zeros(12);
  dust.U16(0x3000);
  dust.U8(1);
  dust.Zeros(13);
  dust.U32(2);
  dust.U8(10);
  dust.U8(10);
  dust.Zeros(10);
  for (uint16_t radius10 : {25, 80}) {
    dust.U16(kDpi);
    dust.U8(radius10 == 25 ? 0 : 1);
    dust.Zeros(13);
    const uint8_t set[] = {1, uint8_t(radius10 == 25 ? 3 : 9), 120, 0, 32, 55, 32, 32};
    dust.Bytes(set, sizeof set);
    dust.U16(radius10);
    dust.U8(20);
    dust.Zeros(5);
  }
  dust.U32(0);
  dust.Zeros(12);

  CByteWriter grain(false);
  grain.U32(0);
  grain.Zeros(12);
  grain.U32(0);
  grain.Zeros(12);
  grain.U32(1);
  grain.Zeros(12);
  for (uint16_t v : {1000, 850, 400, 50, 0}) grain.U16(v);
  grain.Zeros(6);
  for (uint16_t v : {0, 30, 70, 150, 1000}) grain.U16(v);
  grain.Zeros(6);
  grain.U32(1);
  grain.Zeros(12);
  const uint8_t key[] = {0, 0, 0, 0};
  grain.Bytes(key, 4);
  grain.U32(9600);
  grain.U8(0);
  grain.Zeros(7);
  grain.U8(1);
  grain.U8(8);
  grain.U16(80);
  grain.U32(0);
  grain.U16(160);
  grain.U8(1);
  grain.U8(2);
  grain.Zeros(4);

  file = WriteParamFile(0x00010000, {{0x10400, {{"RT-51300K", 0, 0, FrameSubBlock("PTPPSB", 0x00020001, dust.Bytes())}}},
                                     {0x10a00, {{"RT-51300K", 0, 0, FrameSubBlock("VGPPSB", 0x00010001, grain.Bytes())}}}});
  return file;
}

std::vector<uint8_t>& Output() {
  static std::vector<uint8_t> out(size_t(kLines + 64) * kRowBytes, 1);
  return out;
}

void Finish(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kLines); }

// threads: 1, or 0 for a team of the machine's, lent for each band as the band object lends it.
void Dust(benchmark::State& state, uint16_t level, bool plain = false, unsigned threads = 1) {
  Prim2UsePlainKernels(plain);
  std::vector<uint8_t>& param = ParamFile();
  const uint8_t* page = reinterpret_cast<const uint8_t*>(Page().data());
  uint32_t extra = 0;
  if (Prim2BandHeight(&extra, kDpi, kDpi, level, 0x3000, kModel, param.data(), uint32_t(param.size()))) {
    state.SkipWithError("Prim2BandHeight failed");
    return;
  }
  std::vector<uint8_t> band(size_t(kBand + extra) * kRowBytes);
  uint8_t* out = Output().data();
  for (auto _ : state) {
    size_t written = 0;
    for (uint32_t y = 0; y < kLines; y += kBand) {
      const uint16_t flags = uint16_t((y == 0 ? 1 : 0) | (y + kBand >= kLines ? 2 : 0));
      tagPRIM2_IMAGE_INFO src = {kWidth, uint32_t(kRowBytes), kBand, 0, 0xFFFFFFFF, kDpi, kDpi, 48, flags}, dst = {};
      StFilterTeam team(threads);
      if (Prim2Execute(&dst, band.data(), &src, const_cast<uint8_t*>(page + y * kRowBytes), level, 0x3000, kModel,
                       param.data(), uint32_t(param.size()))) {
        state.SkipWithError("Prim2Execute failed");
        return;
      }
      std::memcpy(out + written, band.data(), dst.lines * kRowBytes);
      written += dst.lines * kRowBytes;
    }
    benchmark::DoNotOptimize(out[0]);
  }
  Prim2UsePlainKernels(false);
  Finish(state);
}

// plain: the kernels that define the output; threads: 1, or 0 for a team of the machine's,
// lent for each band of lines as the band object lends it.
void Grain(benchmark::State& state, bool plain, unsigned threads) {
  VexaGUsePlainKernels(plain);
  std::vector<uint8_t>& param = ParamFile();
  const uint8_t* page = reinterpret_cast<const uint8_t*>(Page().data());
  uint8_t* out = Output().data();
  const uint16_t selector[3] = {0, 0, 0x3000};
  const tagVEXAG_IMAGE_INFO image = {kWidth, kLines, kDpi, kDpi, 3, 16};
  for (auto _ : state) {
    tagVEXAG_LINE_INFO line = {};
    if (VexaGInit(param.data(), uint32_t(param.size()), kModel, selector, &image, 0, &line)) {
      state.SkipWithError("VexaGInit failed");
      return;
    }
    uint32_t sent = 0, received = 0;
    std::unique_ptr<StFilterTeam> team;
    for (uint32_t calls = 0; received < kLines; ++calls) {
      if (calls % kBand == 0) {
        team.reset();
        team = std::make_unique<StFilterTeam>(threads);
      }
      if (line.inputLine) std::memcpy(line.inputLine, page + size_t(sent++) * kRowBytes, kRowBytes);
      line.outputLine = out + size_t(received) * kRowBytes;
      if (VexaGLine(&line)) {
        state.SkipWithError("VexaGLine failed");
        break;
      }
      received += line.outputReady;
    }
    team.reset();
    VexaGEnd();
    benchmark::DoNotOptimize(out[0]);
  }
  VexaGUsePlainKernels(false);
  Finish(state);
}

enum Peer { kMedian, kBox, kGauss };

void OpenCV(benchmark::State& state, Peer peer, int radius) {
  cv::Mat page16(int(kLines), int(kWidth), CV_16UC3, const_cast<uint16_t*>(Page().data()));
  const int size = 2 * radius + 1;
  // medianBlur takes 16-bit samples only for windows up to 5 x 5.
  const bool narrow = peer == kMedian && size > 5;
  const cv::Mat& src = narrow ? Page8() : page16;
  cv::Mat dst(src.size(), src.type(), Output().data());
  for (auto _ : state) {
    if (peer == kMedian)
      cv::medianBlur(src, dst, size);
    else if (peer == kBox)
      cv::blur(src, dst, cv::Size(size, size));
    else
      cv::GaussianBlur(src, dst, cv::Size(size, size), 0);
    benchmark::DoNotOptimize(dst.data[0]);
  }
  Finish(state);
}

void Register() {
  auto add = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  add("dust_photo_r2.5/kora", [](benchmark::State& s) { Dust(s, 0); });
  add("dust_photo_r2.5/kora_plain", [](benchmark::State& s) { Dust(s, 0, true); });
  add("dust_photo_r2.5/opencv_median5", [](benchmark::State& s) { OpenCV(s, kMedian, 2); });
  add("dust_photo_r2.5/opencv_box5", [](benchmark::State& s) { OpenCV(s, kBox, 2); });
  add("dust_photo_r2.5/opencv_gauss5", [](benchmark::State& s) { OpenCV(s, kGauss, 2); });
  add("dust_photo_r8/kora", [](benchmark::State& s) { Dust(s, 1); });
  add("dust_photo_r8/kora_plain", [](benchmark::State& s) { Dust(s, 1, true); });
  add("dust_photo_r8/opencv_median17_8bit", [](benchmark::State& s) { OpenCV(s, kMedian, 8); });
  add("dust_photo_r8/opencv_box17", [](benchmark::State& s) { OpenCV(s, kBox, 8); });
  add("dust_photo_r8/opencv_gauss17", [](benchmark::State& s) { OpenCV(s, kGauss, 8); });
  add("grain_mean8_median16/kora", [](benchmark::State& s) { Grain(s, false, 1); });
  add("grain_mean8_median16/kora_plain", [](benchmark::State& s) { Grain(s, true, 1); });
  add("grain_mean8_median16/opencv_median33_8bit", [](benchmark::State& s) { OpenCV(s, kMedian, 16); });
  add("grain_mean8_median16/opencv_box17", [](benchmark::State& s) { OpenCV(s, kBox, 8); });
  add("grain_mean8_median16/opencv_gauss17", [](benchmark::State& s) { OpenCV(s, kGauss, 8); });
  // Measured apart: a team of the machine's threads, the lines of a band (dust removal) or the
  // pixels of a line (the grain filter) cut among them.
  add("dust_photo_r2.5_threads/kora", [](benchmark::State& s) { Dust(s, 0, false, 0); });
  add("dust_photo_r2.5_threads/opencv_median5", [](benchmark::State& s) { OpenCV(s, kMedian, 2); });
  add("grain_mean8_median16_threads/kora", [](benchmark::State& s) { Grain(s, false, 0); });
  add("grain_mean8_median16_threads/opencv_median33_8bit", [](benchmark::State& s) { OpenCV(s, kMedian, 16); });
}

}  // namespace

int main(int argc, char** argv) {
  cv::setNumThreads(1);
  Register();
  benchmark::Initialize(&argc, argv);
  KoraSummaryReporter reporter("megapixels a second, 4960 x 1024 at 48 bits, one thread");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
