// The descreen filter and the advanced unsharp mask on strips of a 600 dpi colour page (4960 x
// 1024, the inputs of BenchPages.h: smooth shading, scanned photographs, the same with grain
// and dust at two strengths, and the photographs as a halftoned print), beside OpenCV on the
// same rows, everything on one thread but the team cases (a team of the machine's threads lent
// for the strip, as the scan thread lends its team for the scan).
//
//   descreen 1x1, 2x2, 4x4 at 24 and 48 bits: MoireExecute over bands of 128 lines, as the
//     band object calls it, against cv::resize with INTER_AREA (not at 1x1) and cv::blur
//     (5 x 5 at 1x1, 3 x 3 on the reduced image);
//   unsharp mask at 48 bits, smoothing and sharpening both on with radius 16: bands of 24 lines
//     a call as the band object gives them at 600 dpi (the preview's one line a call is held
//     to the same output), against cv::GaussianBlur (33 x 33) and cv::addWeighted.
// Figures are source megapixels a second; the summary gives our ratio to OpenCV and the worst
// over the inputs. Before anything is timed, every fast output, on one thread and on a team, is
// compared with the plain kernels' on every input.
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
#include "AusmPrivate.h"
#include "BenchPages.h"
#include "BenchSummary.h"
#include "AusmTestSupport.h"
#include "FilterTeam.h"
#include "Moire.h"

namespace {

using BenchPages::kWidth;
constexpr uint32_t kHeight = BenchPages::kLines;
constexpr uint32_t kBand = 128;
// The band object's bands of a 600 dpi 48-bit scan: 512 KB of rows, in sixteens, at least 24.
constexpr uint32_t kUnsharpBand = 24;
const char kModel[] = "RT-51300K       ";

size_t SampleBytes(int bpp) { return bpp == 48 ? 2 : 1; }
size_t RowBytes(int bpp) { return size_t(kWidth) * 3 * SampleBytes(bpp); }

const unsigned char* Page(const std::string& input, int bpp) {
  return bpp == 48 ? BenchPages::Bytes48(input) : BenchPages::Page24(input).data();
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

// The whole strip through the descreen filter into dst, on a team of the given threads (0: the
// machine's); the number of rows it wrote, or -1.
long DescreenPass(const unsigned char* src, int bpp, uint16_t factor, unsigned char* dst, unsigned threads = 1) {
  StFilterTeam team(threads);
  const size_t srcRow = RowBytes(bpp), dstRow = srcRow / factor;
  size_t out = 0;
  for (uint32_t y = 0; y < kHeight; y += kBand) {
    const uint32_t lines = std::min(kBand, kHeight - y);
    tagMOIRE_IMAGE_INFO s{3, uint16_t(bpp / 3), kWidth, uint32_t(srcRow), lines, 600, 600, 1}, d = s;
    if (MoireExecute(&d, dst + out * dstRow, &s, src + y * srcRow, factor, factor, y == 0, y + lines == kHeight,
                     kModel))
      return -1;
    out += d.lines;
  }
  return long(out);
}

size_t DescreenBytes(int bpp, uint16_t factor) { return RowBytes(bpp) / factor * (kHeight / factor + 40); }

void KoraDescreen(benchmark::State& state, const std::string& input, int bpp, uint16_t factor,
                  unsigned threads = 1) {
  const unsigned char* src = Page(input, bpp);
  unsigned char* dst = Destination(DescreenBytes(bpp, factor));
  for (auto _ : state) {
    if (DescreenPass(src, bpp, factor, dst, threads) < 0) {
      state.SkipWithError("MoireExecute refused the strip");
      return;
    }
    benchmark::DoNotOptimize(dst[0]);
  }
  Finish(state);
}

void OpenCVDescreen(benchmark::State& state, const std::string& input, int bpp, int factor) {
  const int type = bpp == 48 ? CV_16UC3 : CV_8UC3;
  cv::Mat src(int(kHeight), int(kWidth), type, const_cast<unsigned char*>(Page(input, bpp)));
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

// The whole strip through the unsharp mask into dst, bands of the given lines a call, on a team
// of the given threads (0: the machine's); false when the filter refuses.
bool UnsharpPass(const unsigned char* src, uint32_t band, unsigned char* dst, unsigned threads = 1) {
  StFilterTeam team(threads);
  const size_t row = RowBytes(48);
  static std::vector<unsigned char> in, out;
  in.resize(row * band);
  out.resize(row * band);
  AusmTest::Bytes param = UnsharpParameters();
  const tagAUSM_PARAM request{0, 0, 0, 0, 0, 1};
  tagAUSM_IMAGE_INFO desc{kWidth, uint32_t(row), kHeight, 600, 600, 3, 16};
  if (AusmInit(param.data(), uint32_t(param.size()), kModel, &request, &desc, &desc)) return false;
  uint32_t fed = 0, done = 0;
  while (done < kHeight) {
    const uint32_t lines = std::min(band, kHeight - fed);
    std::memcpy(in.data(), src + fed * row, lines * row);  // the caller's input line
    desc.lines = lines;
    if (AusmExec(in.data(), uint32_t(std::max(lines, 1u) * row), &desc, out.data(), uint32_t(band * row), &desc)) {
      AusmEnd();
      return false;
    }
    std::memcpy(dst + done * row, out.data(), desc.lines * row);
    fed += lines;
    done += desc.lines;
  }
  AusmEnd();
  return true;
}

void KoraUnsharp(benchmark::State& state, const std::string& input, uint32_t band, unsigned threads = 1) {
  const unsigned char* src = Page(input, 48);
  unsigned char* dst = Destination(RowBytes(48) * kHeight);
  for (auto _ : state) {
    if (!UnsharpPass(src, band, dst, threads)) {
      state.SkipWithError("the unsharp mask refused the strip");
      return;
    }
    benchmark::DoNotOptimize(dst[0]);
  }
  Finish(state);
}

// The fast kernels, on one thread and on a team, against the plain ones on every input.
void CheckFastIsPlain() {
  for (const std::string& input : BenchPages::Names(true)) {
    for (int bpp : {24, 48})
      for (uint16_t f : {1, 2, 4}) {
        std::vector<unsigned char> plain(DescreenBytes(bpp, f)), fast(plain.size()), team(plain.size());
        const std::string what = "descreen " + std::to_string(f) + "x" + std::to_string(f) + " at " +
                                 std::to_string(bpp) + " bits on " + input;
        MoireUsePlainKernels(true);
        const long rows = DescreenPass(Page(input, bpp), bpp, f, plain.data());
        MoireUsePlainKernels(false);
        if (rows < 0 || DescreenPass(Page(input, bpp), bpp, f, fast.data()) != rows ||
            DescreenPass(Page(input, bpp), bpp, f, team.data(), 0) != rows)
          BenchPages::Fail(what + ": refused");
        BenchPages::CheckSame(what, fast, plain);
        BenchPages::CheckSame(what + ", a team", team, plain);
      }
    std::vector<unsigned char> plain(RowBytes(48) * kHeight), fast(plain.size()), lines(plain.size()),
        team(plain.size());
    Ausm::AusmUsePlainKernels(true);
    const bool refused = !UnsharpPass(Page(input, 48), 1, plain.data());
    Ausm::AusmUsePlainKernels(false);
    if (refused || !UnsharpPass(Page(input, 48), kUnsharpBand, fast.data()) ||
        !UnsharpPass(Page(input, 48), 1, lines.data()) || !UnsharpPass(Page(input, 48), kUnsharpBand, team.data(), 0))
      BenchPages::Fail("unsharp mask: refused");
    BenchPages::CheckSame("unsharp mask in bands on " + input, fast, plain);
    BenchPages::CheckSame("unsharp mask in bands on a team on " + input, team, plain);
    BenchPages::CheckSame("unsharp mask line by line on " + input, lines, plain);
  }
}

void OpenCVUnsharp(benchmark::State& state, const std::string& input) {
  cv::Mat src(int(kHeight), int(kWidth), CV_16UC3, const_cast<unsigned char*>(Page(input, 48)));
  cv::Mat blurred(src.size(), CV_16UC3), dst(src.size(), CV_16UC3, Destination(RowBytes(48) * kHeight));
  for (auto _ : state) {
    cv::GaussianBlur(src, blurred, cv::Size(33, 33), 0);
    cv::addWeighted(src, 1.5, blurred, -0.5, 0, dst);
    benchmark::DoNotOptimize(dst.data[0]);
  }
  Finish(state);
}

void Register() {
  auto add = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  for (const std::string& in : BenchPages::Names(true)) {
    for (int bpp : {24, 48})
      for (uint16_t f : {1, 2, 4}) {
        const std::string key = "descreen_" + std::to_string(f) + "x" + std::to_string(f) + "_" + std::to_string(bpp) +
                                "bit/" + in;
        add(key + "/kora", [in, bpp, f](benchmark::State& s) { KoraDescreen(s, in, bpp, f); });
        add(key + "/opencv", [in, bpp, f](benchmark::State& s) { OpenCVDescreen(s, in, bpp, f); });
      }
    add("unsharp_r16_48bit/" + in + "/kora", [in](benchmark::State& s) { KoraUnsharp(s, in, kUnsharpBand); });
    add("unsharp_r16_48bit/" + in + "/opencv", [in](benchmark::State& s) { OpenCVUnsharp(s, in); });
    // Measured apart: a team of the machine's threads against the peer on one.
    add("descreen_2x2_48bit_team/" + in + "/kora", [in](benchmark::State& s) { KoraDescreen(s, in, 48, 2, 0); });
    add("descreen_2x2_48bit_team/" + in + "/opencv", [in](benchmark::State& s) { OpenCVDescreen(s, in, 48, 2); });
    add("unsharp_r16_48bit_team/" + in + "/kora", [in](benchmark::State& s) { KoraUnsharp(s, in, kUnsharpBand, 0); });
    add("unsharp_r16_48bit_team/" + in + "/opencv", [in](benchmark::State& s) { OpenCVUnsharp(s, in); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  cv::setNumThreads(1);
  benchmark::Initialize(&argc, argv);
  CheckFastIsPlain();
  Register();
  KoraWorstReporter reporter("source megapixels a second, 4960 x 1024, one thread but the team cases");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
