// The whole layout analysis of the generator's A4 pages at 300 dpi, with the framework's
// parameters (defaults, 8 MB of work memory, a 1 MB result buffer), one analysis a run, beside
// Leptonica's page segmentation (`pixGetRegionsBinary`: halftone, text-line and text-block
// masks) of the same bits in the same run; and the least work memory each page needs, found
// by halving on the caller-memory entry in units of 64 KB (the arena's both ends together).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <leptonica/allheaders.h>

#include "QBX4b.h"
#include "TestPage.h"

namespace {

const TestPage& Page(TestPageKind kind) {
  static TestPage combined = MakeTestPage(TestPageKind::Combined, TestPaper::A4, 300);
  static TestPage dense = MakeTestPage(TestPageKind::Dense, TestPaper::A4, 300);
  return kind == TestPageKind::Dense ? dense : combined;
}

BSImage Image(const TestPage& p) { return BSImage{p.bits.data(), p.rowBytes, p.width, p.height, p.dpi, 1}; }

void Analyse(benchmark::State& state, TestPageKind kind) {
  const TestPage& page = Page(kind);
  BSImage image = Image(page);
  std::vector<uint8_t> out(1 << 20);
  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, 128);
  for (auto _ : state)
    if (QBX4b_doBlockSelection(&image, nullptr, out.data(), int32_t(out.size()), 0) != kBSOk)
      state.SkipWithError("analysis failed");
  state.SetItemsProcessed(int64_t(state.iterations()) * page.width * page.height);
}

// The page as Leptonica's 1-bit image: 32-bit words, the leftmost pixel in the top bit, set is
// black, as the page's own rows.
PIX* LeptonicaPage(const TestPage& page) {
  PIX* pix = pixCreate(page.width, page.height, 1);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.bits.data() + size_t(y) * page.rowBytes;
    l_uint32* line = data + size_t(y) * wpl;
    for (int i = 0; i < page.rowBytes; ++i) line[i / 4] |= l_uint32(row[i]) << (24 - 8 * (i % 4));
  }
  pixSetResolution(pix, page.dpi, page.dpi);
  return pix;
}

void Leptonica(benchmark::State& state, TestPageKind kind) {
  PIX* pix = LeptonicaPage(Page(kind));
  setMsgSeverity(L_SEVERITY_NONE);
  for (auto _ : state) {
    PIX *halftone = nullptr, *lines = nullptr, *blocks = nullptr;
    if (pixGetRegionsBinary(pix, &halftone, &lines, &blocks, nullptr) != 0) state.SkipWithError("segmentation failed");
    pixDestroy(&halftone);
    pixDestroy(&lines);
    pixDestroy(&blocks);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * pixGetWidth(pix) * pixGetHeight(pix));
  pixDestroy(&pix);
}

// The least units of 64 KB with which the page is analysed.
int LeastUnits(const TestPage& page) {
  BSImage image = Image(page);
  std::vector<uint8_t> out(1 << 20);
  std::vector<uint64_t> work(1024 * 65536 / 8);
  int lo = 16, hi = 1024;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (QBX4b_doBlockSelection_ExtMem(&image, nullptr, out.data(), int32_t(out.size()), 0, work.data(), mid) == kBSOk)
      hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

}  // namespace

BENCHMARK_CAPTURE(Analyse, combined, TestPageKind::Combined)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Analyse, dense, TestPageKind::Dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Leptonica, combined, TestPageKind::Combined)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Leptonica, dense, TestPageKind::Dense)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (TestPageKind kind : {TestPageKind::Combined, TestPageKind::Dense}) {
    int units = LeastUnits(Page(kind));
    std::printf("layout work memory, %s page: %s%d KB\n", kind == TestPageKind::Dense ? "dense" : "combined",
                units == 16 ? "at most " : "", 64 * units);
  }
  return 0;
}
