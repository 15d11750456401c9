// Dust removal (photo variant, radius 2.5 and 8) and the grain filter (weighted mean of radius
// 8, median of radius 16) on strips of a 600 dpi page, 4960 x 1024 pixels at 48 bits per pixel
// (the inputs of BenchPages.h: smooth shading, scanned photographs, the same with grain and
// dust at two strengths), sent as the scan thread sends them: dust removal in bands of 128
// lines, the grain filter line by line. Beside them, on the same pixels, OpenCV's medianBlur
// (16-bit only up to a 5 x 5 window, so the larger windows run on the 8-bit high bytes).
// Everything runs on one thread but the team cases; figures are megapixels a second, and the
// summary gives our ratio to each peer and the worst over the inputs. Before anything is
// timed, every fast output (and the team's) is compared with the plain kernels' on every input.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "BenchPages.h"
#include "BenchSummary.h"
#include "FilterTeam.h"
#include "ParamFileWriter.h"
#include "Prim2.h"
#include "VexaG.h"

namespace {

using BenchPages::kLines;
using BenchPages::kWidth;
constexpr uint32_t kBand = 128;
constexpr uint32_t kDpi = 600;
constexpr size_t kRowBytes = size_t(kWidth) * 6;
const char kModel[] = "RT-51300K       ";

const cv::Mat& Page8(const std::string& input) {
  static std::map<std::string, cv::Mat> pages;
  cv::Mat& page8 = pages[input];
  if (page8.empty()) {
    cv::Mat page16(int(kLines), int(kWidth), CV_16UC3, const_cast<uint16_t*>(BenchPages::Page48(input).data()));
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

size_t OutputBytes() { return size_t(kLines + 64) * kRowBytes; }

std::vector<uint8_t>& Output() {
  static std::vector<uint8_t> out(OutputBytes(), 1);
  return out;
}

void Finish(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kLines); }

// The whole strip through dust removal into out; threads: 1, or 0 for a team of the machine's,
// lent for each band as the band object lends it. False when the filter refuses.
bool DustPass(const uint8_t* page, uint16_t level, unsigned threads, uint8_t* out) {
  std::vector<uint8_t>& param = ParamFile();
  uint32_t extra = 0;
  if (Prim2BandHeight(&extra, kDpi, kDpi, level, 0x3000, kModel, param.data(), uint32_t(param.size()))) return false;
  static std::vector<uint8_t> band;
  band.resize(size_t(kBand + extra) * kRowBytes);
  size_t written = 0;
  for (uint32_t y = 0; y < kLines; y += kBand) {
    const uint16_t flags = uint16_t((y == 0 ? 1 : 0) | (y + kBand >= kLines ? 2 : 0));
    tagPRIM2_IMAGE_INFO src = {kWidth, uint32_t(kRowBytes), kBand, 0, 0xFFFFFFFF, kDpi, kDpi, 48, flags}, dst = {};
    StFilterTeam team(threads);
    if (Prim2Execute(&dst, band.data(), &src, const_cast<uint8_t*>(page + y * kRowBytes), level, 0x3000, kModel,
                     param.data(), uint32_t(param.size())))
      return false;
    std::memcpy(out + written, band.data(), dst.lines * kRowBytes);
    written += dst.lines * kRowBytes;
  }
  return true;
}

// The whole strip through the grain filter into out, line by line, a team lent for each band
// of 128 lines.
bool GrainPass(const uint8_t* page, unsigned threads, uint8_t* out) {
  std::vector<uint8_t>& param = ParamFile();
  const uint16_t selector[3] = {0, 0, 0x3000};
  const tagVEXAG_IMAGE_INFO image = {kWidth, kLines, kDpi, kDpi, 3, 16};
  tagVEXAG_LINE_INFO line = {};
  if (VexaGInit(param.data(), uint32_t(param.size()), kModel, selector, &image, 0, &line)) return false;
  uint32_t sent = 0, received = 0;
  std::unique_ptr<StFilterTeam> team;
  bool ok = true;
  for (uint32_t calls = 0; received < kLines && ok; ++calls) {
    if (calls % kBand == 0) {
      team.reset();
      team = std::make_unique<StFilterTeam>(threads);
    }
    if (line.inputLine) std::memcpy(line.inputLine, page + size_t(sent++) * kRowBytes, kRowBytes);
    line.outputLine = out + size_t(received) * kRowBytes;
    ok = VexaGLine(&line) == 0;
    received += line.outputReady;
  }
  team.reset();
  VexaGEnd();
  return ok;
}

void Dust(benchmark::State& state, const std::string& input, uint16_t level, unsigned threads) {
  const uint8_t* page = BenchPages::Bytes48(input);
  for (auto _ : state) {
    if (!DustPass(page, level, threads, Output().data())) {
      state.SkipWithError("dust removal refused the strip");
      return;
    }
    benchmark::DoNotOptimize(Output()[0]);
  }
  Finish(state);
}

void Grain(benchmark::State& state, const std::string& input, unsigned threads) {
  const uint8_t* page = BenchPages::Bytes48(input);
  for (auto _ : state) {
    if (!GrainPass(page, threads, Output().data())) {
      state.SkipWithError("the grain filter refused the strip");
      return;
    }
    benchmark::DoNotOptimize(Output()[0]);
  }
  Finish(state);
}

// The fast kernels, alone and with a team, against the plain ones on every input.
void CheckFastIsPlain() {
  std::vector<uint8_t> plain(OutputBytes()), fast(OutputBytes());
  for (const std::string& input : BenchPages::Names(false)) {
    const uint8_t* page = BenchPages::Bytes48(input);
    for (uint16_t level : {0, 1}) {
      const std::string what = "dust removal level " + std::to_string(level) + " on " + input;
      Prim2UseKernels(kPrim2PlainKernels);
      const bool refused = !DustPass(page, level, 1, plain.data());
      if (refused) BenchPages::Fail(what + ": refused");
      // The baseline build of the sorting kernels serves processors without AVX2.
      Prim2UseKernels(kPrim2BaselineKernels);
      if (!DustPass(page, level, 1, fast.data())) BenchPages::Fail(what + ": refused");
      BenchPages::CheckSame(what + ", the baseline kernels", fast, plain);
      Prim2UseKernels(kPrim2BestKernels);
      for (unsigned threads : {1u, 0u}) {
        if (!DustPass(page, level, threads, fast.data())) BenchPages::Fail(what + ": refused");
        BenchPages::CheckSame(what + (threads ? "" : ", a team"), fast, plain);
      }
    }
    const std::string what = "grain filter on " + input;
    VexaGUsePlainKernels(true);
    const bool refused = !GrainPass(page, 1, plain.data());
    VexaGUsePlainKernels(false);
    if (refused) BenchPages::Fail(what + ": refused");
    for (unsigned threads : {1u, 0u}) {
      if (!GrainPass(page, threads, fast.data())) BenchPages::Fail(what + ": refused");
      BenchPages::CheckSame(what + (threads ? "" : ", a team"), fast, plain);
    }
  }
}

enum Peer { kMedian, kBox, kGauss };

void OpenCV(benchmark::State& state, const std::string& input, Peer peer, int radius) {
  cv::Mat page16(int(kLines), int(kWidth), CV_16UC3, const_cast<uint16_t*>(BenchPages::Page48(input).data()));
  const int size = 2 * radius + 1;
  // medianBlur takes 16-bit samples only for windows up to 5 x 5.
  const bool narrow = peer == kMedian && size > 5;
  const cv::Mat& src = narrow ? Page8(input) : page16;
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
  for (const std::string& in : BenchPages::Names(false)) {
    add("dust_photo_r2.5/" + in + "/kora", [in](benchmark::State& s) { Dust(s, in, 0, 1); });
    add("dust_photo_r2.5/" + in + "/opencv_median5", [in](benchmark::State& s) { OpenCV(s, in, kMedian, 2); });
    add("dust_photo_r8/" + in + "/kora", [in](benchmark::State& s) { Dust(s, in, 1, 1); });
    add("dust_photo_r8/" + in + "/opencv_median17_8bit", [in](benchmark::State& s) { OpenCV(s, in, kMedian, 8); });
    add("grain_mean8_median16/" + in + "/kora", [in](benchmark::State& s) { Grain(s, in, 1); });
    add("grain_mean8_median16/" + in + "/opencv_median33_8bit", [in](benchmark::State& s) { OpenCV(s, in, kMedian, 16); });
  }
  // Measured apart: a team of the machine's threads, the lines of a band (dust removal) or the
  // pixels of a line (the grain filter) cut among them, against the same one-thread peers.
  for (const std::string in : {"photo", "grain_heavy"}) {
    add("dust_photo_r2.5_team/" + in + "/kora", [in](benchmark::State& s) { Dust(s, in, 0, 0); });
    add("dust_photo_r2.5_team/" + in + "/opencv_median5", [in](benchmark::State& s) { OpenCV(s, in, kMedian, 2); });
    add("grain_mean8_median16_team/" + in + "/kora", [in](benchmark::State& s) { Grain(s, in, 0); });
    add("grain_mean8_median16_team/" + in + "/opencv_median33_8bit",
        [in](benchmark::State& s) { OpenCV(s, in, kMedian, 16); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  cv::setNumThreads(1);
  benchmark::Initialize(&argc, argv);
  CheckFastIsPlain();
  Register();
  KoraWorstReporter reporter("megapixels a second, 4960 x 1024 at 48 bits, one thread but the team cases");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
