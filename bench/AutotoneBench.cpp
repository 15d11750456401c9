// The tone engine's density update at level 17, the dominant cost of an automatic tone call:
// the measured heaps of a 16-bit RGB prescan re-expressed through the second base gamma (the
// shipped tables: a power curve with exponent 1/1.8 over 16 bits). Beside it, on the same
// tables, the plain inverse scan that defines the update's results (one scan of the table from
// index 0 for each of the 3 x (65536 + 256) targets), and the plain copy of any other level.
// Then the whole call on the photo path: AdaptiveGammaGenerate recognising a 16-bit RGB prescan
// as a photo and making its three version 1.1 curves through the shipped parameter file, with
// the photo's update level set to 17 (and at the shipped level, for scale).
// One thread; figures are milliseconds a call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "AdaptiveGamma.h"
#include "STADDensity.h"
#include "STADHeap.h"
#include "STADParam.h"
#include "STADState.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;

tagSTAD_IMAGE_INFO PrescanInfo() {
  tagSTAD_IMAGE_INFO info{};
  info.DevTypeOption = 0x1080;
  info.SamplesPerPixel = 3;
  info.BitsPerSample = 16;
  info.SampleByteOrder = 1;
  info.ColorOrder = 1;
  info.ImageWidth = info.AreaWidth = kWidth;
  info.BytesPerLine = kWidth * 6;
  info.ImageLength = info.AreaLength = kHeight;
  info.XResolution = info.YResolution = 75;
  info.GammaInputBits = info.GammaOutputBits = 16;
  return info;
}

// A photograph: smooth shading over the frame, a light and a dark soft shape, fine noise;
// 16-bit samples low byte first.
std::vector<uint8_t> PrescanPixels(const tagSTAD_IMAGE_INFO& info) {
  std::vector<uint8_t> pixels(size_t(info.BytesPerLine) * kHeight);
  uint32_t noise = 12345;
  const double scale[3] = {1.05, 1.0, 0.85}, lift[3] = {0, 0, 0.05};
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double u = double(x) / kWidth, v = double(y) / kHeight;
      const double d1 = (u - 0.3) * (u - 0.3) + (v - 0.4) * (v - 0.4);
      const double d2 = (u - 0.7) * (u - 0.7) + (v - 0.7) * (v - 0.7);
      const double shade = 0.15 + 0.6 * u * (1 - 0.4 * v) + 0.15 * std::sin(6 * v + 2 * u) +
                           0.25 * std::exp(-d1 * 18) - 0.2 * std::exp(-d2 * 25);
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        const double s = shade * scale[c] + lift[c] + 0.02 * ((noise >> 16) / 32767.5 - 1);
        const uint32_t q = uint32_t(std::lround(std::fmin(1, std::fmax(0, s)) * 65535));
        uint8_t* p = &pixels[size_t(y) * info.BytesPerLine + (size_t(x) * 3 + c) * 2];
        p[0] = uint8_t(q), p[1] = uint8_t(q >> 8);
      }
    }
  return pixels;
}

// The engine's work buffers with the heaps of the prescan, and the second base gamma in its
// buffer, for one benchmark: a whole tone call in between allocates and gives back the same
// buffers, so none outlives its own benchmark.
struct SPrescan {
  SPrescan() {
    const tagSTAD_IMAGE_INFO info = PrescanInfo();
    allocate_ImageProcessingBufferStrage(&info, &pBaseGammaBuffer, &HeapDensityR, &HeapDensityG, &HeapDensityB,
                                         &HeapDensityM, &HeapDensityW, &HeapDensityR2, &HeapDensityG2, &HeapDensityB2,
                                         &HeapDensityM2, &HeapDensityW2, &LogHeap, &HeapEdgeRx, &HeapEdgeGx,
                                         &HeapEdgeBx, &HeapEdgeRy, &HeapEdgeGy, &HeapEdgeBy, &HeapEdgeMx, &HeapEdgeMy);
    const std::vector<uint8_t> pixels = PrescanPixels(info);
    AdaptiveGammaCountHeap_RGB_Upper48bit(&info, pixels.data());
    uint16_t* g = reinterpret_cast<uint16_t*>(pBaseGammaBuffer);
    for (uint32_t i = 0; i < 65536; ++i)
      g[i] = uint16_t(std::floor(65535 * std::pow(i / 65535.0, 1 / 1.8) + 0.5));
    for (int c = 1; c < 3; ++c)
      for (uint32_t i = 0; i < 65536; ++i) g[65536 * c + i] = g[i];
    pBaseGammaR = pBaseGammaM = g;
    pBaseGammaG = g + 65536;
    pBaseGammaB = g + 2 * 65536;
  }
  ~SPrescan() {
    release_ImageProcessingBufferStrage(pBaseGammaBuffer, HeapDensityR, HeapDensityG, HeapDensityB, HeapDensityM,
                                        HeapDensityW, HeapDensityR2, HeapDensityG2, HeapDensityB2, HeapDensityM2,
                                        HeapDensityW2, LogHeap, HeapEdgeRx, HeapEdgeGx, HeapEdgeBx, HeapEdgeRy,
                                        HeapEdgeGy, HeapEdgeBy, HeapEdgeMx, HeapEdgeMy);
    for (uint32_t** heap : {&HeapDensityR, &HeapDensityG, &HeapDensityB, &HeapDensityM, &HeapDensityW,
                            &HeapDensityR2, &HeapDensityG2, &HeapDensityB2, &HeapDensityM2, &HeapDensityW2,
                            &HeapEdgeRx, &HeapEdgeGx, &HeapEdgeBx, &HeapEdgeRy, &HeapEdgeGy, &HeapEdgeBy,
                            &HeapEdgeMx, &HeapEdgeMy})
      *heap = nullptr;
    pBaseGammaBuffer = nullptr;
    LogHeap = nullptr;
    pBaseGammaR = pBaseGammaG = pBaseGammaB = pBaseGammaM = nullptr;
  }
  SPrescan(const SPrescan&) = delete;
  SPrescan& operator=(const SPrescan&) = delete;
};

void BM_kora_UpdateLevel17(benchmark::State& state) {
  const SPrescan prescan;
  for (auto _ : state) {
    UpdateHeapDensity_With2ndBase_RGB(17);
    benchmark::DoNotOptimize(SampleOfDensityW2);
  }
}

void BM_plain_InverseScan(benchmark::State& state) {
  const SPrescan prescan;
  const uint16_t* tables[3] = {pBaseGammaR, pBaseGammaG, pBaseGammaB};
  SInverseLevels s;
  for (auto _ : state) {
    for (const uint16_t* g : tables) {
      for (uint32_t t = 0; t < 65536; ++t) {
        ScanInverseLevels(g, t, &s);
        benchmark::DoNotOptimize(s);
      }
      for (uint32_t i = 0; i < 256; ++i) {
        ScanInverseLevels(g, 257 * i, &s);
        benchmark::DoNotOptimize(s);
      }
    }
  }
}

void BM_kora_UpdateCopy(benchmark::State& state) {
  const SPrescan prescan;
  for (auto _ : state) {
    UpdateHeapDensity_With2ndBase_RGB(51);
    benchmark::DoNotOptimize(SampleOfDensityW2);
  }
}

// The shipped parameter file with the photo's update level set; the model the build ships.
constexpr char kModel[] = "RT-51300K       ";

std::vector<uint8_t> ParameterFile(int photoLevel) {
  std::ifstream in(KORA_BENCH_PARAM_FILE, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (photoLevel < 0) return file;
  for (uint16_t option : {0x1080, 0x1000}) {
    uint32_t stampAt = 0, size = 0, offset = 0;
    if (SeekImageProcessingSubParameterBlock(kSTADParamBlock, kModel, option, uint32_t(file.size()), file.data(),
                                             &stampAt, &size, &offset) == 0)
      file[offset + 72] = uint8_t(photoLevel);  // the first update level: photo
  }
  return file;
}

// One automatic tone call of the image model on the prescan: recognition, then the photo curves.
void GeneratePhoto(benchmark::State& state, int photoLevel) {
  const std::vector<uint8_t> file = ParameterFile(photoLevel);
  const tagSTAD_IMAGE_INFO info = PrescanInfo();
  const std::vector<uint8_t> pixels = PrescanPixels(info);
  std::vector<uint16_t> tables(3 * 65536);
  const uint8_t request = 0;
  tagSTAD_GAMMA_INFO result{};
  auto call = [&] {
    return AdaptiveGammaGenerate(&request, kModel, &info, pixels.data(), &result, tables.data(),
                                 uint32_t(file.size()), file.data());
  };
  if (call() != 0 || (result.GammaCode & 0xFF00) != 0x3100) {
    state.SkipWithError("the prescan does not take the version 1.1 photo path");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(call());
    benchmark::DoNotOptimize(tables.data());
  }
}

void BM_kora_GeneratePhotoLevel17(benchmark::State& state) { GeneratePhoto(state, 17); }
void BM_kora_GeneratePhotoShipped(benchmark::State& state) { GeneratePhoto(state, -1); }

}  // namespace

BENCHMARK(BM_kora_UpdateLevel17)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_InverseScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_kora_UpdateCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kora_GeneratePhotoLevel17)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kora_GeneratePhotoShipped)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
