// The descreen filter and the advanced unsharp mask on a 600 dpi A4 colour scan of a printed
// page (4960 x 7016: a four-pixel halftone screen per colour at its own angle over smooth
// tones, with sensor noise), beside OpenCV on the same rows, everything on one thread.
//
//   descreen 1x1, 2x2, 4x4 at 24 and 48 bits: MoireExecute over bands of 128 lines, as the
//     band object calls it, against cv::resize with INTER_AREA (not at 1x1) and cv::blur
//     (5 x 5 at 1x1, 3 x 3 on the reduced image);
//   unsharp mask at 48 bits, smoothing and sharpening both on with radius 16: one line a call
//     as both callers drive it, and bands of 256 lines to show the cost of the calls, against
//     cv::GaussianBlur (33 x 33) and cv::addWeighted.
// Figures are source megapixels a second; the summary gives our ratio to OpenCV.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "Ausm.h"
#include "AusmTestSupport.h"
#include "Moire.h"

namespace {

constexpr uint32_t kWidth = 4960;
constexpr uint32_t kHeight = 7016;
constexpr uint32_t kBand = 128;
const char kModel[] = "RT-51300K       ";

size_t SampleBytes(int bpp) { return bpp == 48 ? 2 : 1; }
size_t RowBytes(int bpp) { return size_t(kWidth) * 3 * SampleBytes(bpp); }

// Ink dots on a rotated four-pixel grid, their size following a smooth tone, for each of
// three colours at 15, 45 and 75 degrees: the moire the filter is made for.
const std::vector<unsigned char>& Page(int bpp) {
  static std::map<int, std::vector<unsigned char>> pages;
  auto& page = pages[bpp];
  if (!page.empty()) return page;
  page.resize(RowBytes(bpp) * kHeight);
  const double angle[3] = {0.2618, 0.7854, 1.309};
  std::vector<double> across(size_t(kWidth) * 3), down(size_t(kHeight) * 3);
  for (uint32_t x = 0; x < kWidth; ++x)
    for (int c = 0; c < 3; ++c) across[x * 3 + c] = std::sin(x / 700.0 + c);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (int c = 0; c < 3; ++c) down[y * 3 + c] = std::cos(y / 900.0 - c);
  uint32_t noise = 99;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        const double tone = 0.5 + 0.45 * across[x * 3 + c] * down[y * 3 + c];
        const double ca = std::cos(angle[c]), sa = std::sin(angle[c]);
        const double u = (x * ca + y * sa) / 4.0, v = (y * ca - x * sa) / 4.0;
        const double du = u - std::floor(u) - 0.5, dv = v - std::floor(v) - 0.5;
        const bool ink = du * du + dv * dv < tone * 0.3;
        noise = noise * 1664525u + 1013904223u;
        const uint32_t level = (ink ? 9000 : 58000) + (noise >> 20);
        const size_t i = (size_t(y) * kWidth + x) * 3 + c;
        if (bpp == 48)
          reinterpret_cast<uint16_t*>(page.data())[i] = uint16_t(level);
        else
          page[i] = uint8_t(level >> 8);
      }
  return page;
}

// One destination for every run, touched once so no run pays for its page faults.
unsigned char* Destination(size_t bytes) {
  static std::vector<unsigned char> dst;
  if (dst.size() < bytes) dst.assign(bytes, 1);
  return dst.data();
}

void Finish(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void KoraDescreen(benchmark::State& state, int bpp, uint16_t factor) {
  const unsigned char* src = Page(bpp).data();
  const size_t srcRow = RowBytes(bpp);
  const size_t dstRow = srcRow / factor;
  unsigned char* dst = Destination(dstRow * (kHeight / factor + 40));
  for (auto _ : state) {
    size_t out = 0;
    for (uint32_t y = 0; y < kHeight; y += kBand) {
      const uint32_t lines = std::min(kBand, kHeight - y);
      tagMOIRE_IMAGE_INFO s{3, uint16_t(bpp / 3), kWidth, uint32_t(srcRow), lines, 600, 600, 1}, d = s;
      const uint16_t err = MoireExecute(&d, dst + out * dstRow, &s, src + y * srcRow, factor, factor, y == 0,
                                        y + lines == kHeight, kModel);
      if (err) {
        state.SkipWithError(("MoireExecute " + std::to_string(err)).c_str());
        return;
      }
      out += d.lines;
    }
    benchmark::DoNotOptimize(dst[0]);
  }
  Finish(state);
}

void OpenCVDescreen(benchmark::State& state, int bpp, int factor) {
  const int type = bpp == 48 ? CV_16UC3 : CV_8UC3;
  cv::Mat src(int(kHeight), int(kWidth), type, const_cast<unsigned char*>(Page(bpp).data()));
  const cv::Size size(int(kWidth) / factor, int(kHeight) / factor);
  cv::Mat reduced(size, type), dst(size, type, Destination(RowBytes(bpp) / factor * size.height));
  for (auto _ : state) {
    if (factor == 1) {
      cv::blur(src, dst, cv::Size(5, 5));
    } else {
      cv::resize(src, reduced, size, 0, 0, cv::INTER_AREA);
      cv::blur(reduced, dst, cv::Size(3, 3));
    }
    benchmark::DoNotOptimize(dst.data[0]);
  }
  Finish(state);
}

// Both stages with radius 16: the eight-point ring smooths, the disc and the ring sharpen.
const AusmTest::Bytes& UnsharpParameters() {
  static AusmTest::Bytes file;
  if (!file.empty()) return file;
  AusmTest::AusmFile desc;
  desc.sets[0].seepOn = 1;
  desc.sets[0].seepRadius = 160;
  desc.sets[0].ausmRadius = 160;
  desc.sets[0].mode = 0;
  file = desc.File();
  return file;
}

void KoraUnsharp(benchmark::State& state, uint32_t band) {
  const unsigned char* src = Page(48).data();
  const size_t row = RowBytes(48);
  unsigned char* dst = Destination(row * kHeight);
  std::vector<unsigned char> in(row * band), out(row * band);
  AusmTest::Bytes param = UnsharpParameters();
  const tagAUSM_PARAM request{0, 0, 0, 0, 0, 1};
  for (auto _ : state) {
    tagAUSM_IMAGE_INFO desc{kWidth, uint32_t(row), kHeight, 600, 600, 3, 16};
    if (uint16_t err = AusmInit(param.data(), uint32_t(param.size()), kModel, &request, &desc, &desc)) {
      state.SkipWithError(("AusmInit " + std::to_string(err)).c_str());
      return;
    }
    uint32_t fed = 0, done = 0;
    while (done < kHeight) {
      const uint32_t lines = std::min(band, kHeight - fed);
      std::memcpy(in.data(), src + fed * row, lines * row);  // the caller's input line
      desc.lines = lines;
      const uint16_t err = AusmExec(in.data(), uint32_t(std::max(lines, 1u) * row), &desc, out.data(),
                                    uint32_t(band * row), &desc);
      if (err) {
        state.SkipWithError(("AusmExec " + std::to_string(err)).c_str());
        AusmEnd();
        return;
      }
      std::memcpy(dst + done * row, out.data(), desc.lines * row);
      fed += lines;
      done += desc.lines;
    }
    AusmEnd();
    benchmark::DoNotOptimize(dst[0]);
  }
  Finish(state);
}

void OpenCVUnsharp(benchmark::State& state) {
  cv::Mat src(int(kHeight), int(kWidth), CV_16UC3, const_cast<unsigned char*>(Page(48).data()));
  cv::Mat blurred(src.size(), CV_16UC3), dst(src.size(), CV_16UC3, Destination(RowBytes(48) * kHeight));
  for (auto _ : state) {
    cv::GaussianBlur(src, blurred, cv::Size(33, 33), 0);
    cv::addWeighted(src, 1.5, blurred, -0.5, 0, dst);
    benchmark::DoNotOptimize(dst.data[0]);
  }
  Finish(state);
}

// Prints the runs as usual, then one line a case with our figure and our ratio to OpenCV.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (run.error_occurred || rate == run.counters.end()) continue;
      // With repetitions, the median of each case stands for it.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      const size_t slash = name.rfind('/');
      mRates[name.substr(0, slash)][name.substr(slash + 1)] = rate->second.value / 1e6;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nsource megapixels a second, one thread\n%-28s %10s %10s %8s\n", "case", "kora", "opencv", "ratio");
    for (const auto& [key, rates] : mRates) {
      const auto peer = rates.find("opencv");
      for (const auto& [who, rate] : rates) {
        if (who == "opencv") continue;
        const std::string label = key + (who == "kora" ? "" : " (" + who + ")");
        if (peer == rates.end())
          std::printf("%-28s %10.1f\n", label.c_str(), rate);
        else
          std::printf("%-28s %10.1f %10.1f %8.2f\n", label.c_str(), rate, peer->second, rate / peer->second);
      }
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> mRates;
};

void Register() {
  auto add = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  for (int bpp : {24, 48})
    for (uint16_t f : {1, 2, 4}) {
      const std::string key = "descreen_" + std::to_string(f) + "x" + std::to_string(f) + "/" + std::to_string(bpp) + "bit";
      add(key + "/kora", [bpp, f](benchmark::State& s) { KoraDescreen(s, bpp, f); });
      add(key + "/opencv", [bpp, f](benchmark::State& s) { OpenCVDescreen(s, bpp, f); });
    }
  add("unsharp_r16/48bit/kora", [](benchmark::State& s) { KoraUnsharp(s, 1); });
  add("unsharp_r16/48bit/kora_bands256", [](benchmark::State& s) { KoraUnsharp(s, 256); });
  add("unsharp_r16/48bit/opencv", [](benchmark::State& s) { OpenCVUnsharp(s); });
}

}  // namespace

int main(int argc, char** argv) {
  cv::setNumThreads(1);
  Register();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
