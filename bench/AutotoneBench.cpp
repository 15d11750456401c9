// The tone engine's density update at level 17, the dominant cost of an automatic tone call:
// the measured heaps of a 16-bit RGB prescan re-expressed through the second base gamma (the
// shipped tables: a power curve with exponent 1/1.8 over 16 bits). Beside it, on the same
// tables, the plain inverse scan that defines the update's results (one scan of the table from
// index 0 for each of the 3 x (65536 + 256) targets), and the plain copy of any other level.
// One thread; figures are milliseconds a call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "AdaptiveGamma.h"
#include "STADDensity.h"
#include "STADHeap.h"
#include "STADState.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;

// The engine's work buffers with the heaps of a prescan of smooth shading and fine noise, and
// the second base gamma in its buffer.
struct SPrescan {
  SPrescan() {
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
    allocate_ImageProcessingBufferStrage(&info, &pBaseGammaBuffer, &HeapDensityR, &HeapDensityG, &HeapDensityB,
                                         &HeapDensityM, &HeapDensityW, &HeapDensityR2, &HeapDensityG2, &HeapDensityB2,
                                         &HeapDensityM2, &HeapDensityW2, &LogHeap, &HeapEdgeRx, &HeapEdgeGx,
                                         &HeapEdgeBx, &HeapEdgeRy, &HeapEdgeGy, &HeapEdgeBy, &HeapEdgeMx, &HeapEdgeMy);
    std::vector<uint8_t> pixels(size_t(info.BytesPerLine) * kHeight);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          noise = noise * 1664525u + 1013904223u;
          const uint32_t shade = (x * 40503u / kWidth + y * 20011u / kHeight + c * 9000u) & 0xFFFF;
          const uint32_t v = ((shade * 3 + (noise >> 16)) / 4) & 0xFFFF;
          uint8_t* p = &pixels[size_t(y) * info.BytesPerLine + (size_t(x) * 3 + c) * 2];
          p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
        }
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
};

void Prepare() { static SPrescan prescan; }

void BM_kora_UpdateLevel17(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    UpdateHeapDensity_With2ndBase_RGB(17);
    benchmark::DoNotOptimize(SampleOfDensityW2);
  }
}

void BM_plain_InverseScan(benchmark::State& state) {
  Prepare();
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
  Prepare();
  for (auto _ : state) {
    UpdateHeapDensity_With2ndBase_RGB(51);
    benchmark::DoNotOptimize(SampleOfDensityW2);
  }
}

}  // namespace

BENCHMARK(BM_kora_UpdateLevel17)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_InverseScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_kora_UpdateCopy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
