// The whole layout analysis of the generator's pages through `QBX4b_doBlockSelection` with the
// framework's parameters (reset, 128 units of work memory, a 1 MB result buffer), one analysis
// a run, beside Leptonica's page segmentation (`pixGetRegionsBinary`: halftone, text-line and
// text-block masks) of the same bits in the same run; one thread, the best of several runs.
// Then the arena's peak use at each end of the framework's 8 MB on each page, and the least
// work memory each page needs (halving on the caller-memory entry in units of 64 KB). Last, the
// real typeset pages of the layout tests (tests/layout/real), one-bit at 300 dpi, read through
// Leptonica outside the timing: both analyses on each page, the best of five, and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "QBX4b.h"
#include "TestPage.h"

namespace {

constexpr int kFrameworkUnits = 128;  // 8 MB in units of 64 KB

enum class Sheet { Combined, Dense, Glass };

const TestPage& Page(Sheet sheet) {
  static TestPage combined = MakeTestPage(TestPageKind::Combined, TestPaper::A4, 300);
  static TestPage dense = MakeTestPage(TestPageKind::Dense, TestPaper::A4, 300);
  static TestPage glass = MakeTestPage(TestPageKind::Combined, TestPaper::Glass, 75);
  return sheet == Sheet::Dense ? dense : sheet == Sheet::Glass ? glass : combined;
}

const char* Name(Sheet sheet) { return sheet == Sheet::Dense ? "dense" : sheet == Sheet::Glass ? "glass 75 dpi" : "combined"; }

BSImage Image(const TestPage& p) { return BSImage{p.bits.data(), p.rowBytes, p.width, p.height, p.dpi, 1}; }

void Analyse(benchmark::State& state, Sheet sheet) {
  const TestPage& page = Page(sheet);
  BSImage image = Image(page);
  std::vector<uint8_t> out(1 << 20);
  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, kFrameworkUnits);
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

void Leptonica(benchmark::State& state, Sheet sheet) {
  PIX* pix = LeptonicaPage(Page(sheet));  // made outside the timing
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

// Our records of one analysis by type, as "type:count" words.
std::string RecordsByType(const TestPage& page) {
  BSImage image = Image(page);
  std::vector<uint8_t> out(1 << 20);
  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, kFrameworkUnits);
  if (QBX4b_doBlockSelection(&image, nullptr, out.data(), int32_t(out.size()), 0) != kBSOk) return "failed";
  auto u16 = [&](size_t at) { return unsigned(out[at] | out[at + 1] << 8); };
  std::map<unsigned, int> count;
  for (unsigned i = 0, n = u16(kBSHeaderCount); i < n; ++i) ++count[u16(kBSHeaderBytes + kBSEntryBytes * i + kBSEntryType)];
  std::string words;
  for (const auto& [type, n] : count) words += " " + std::to_string(type) + ":" + std::to_string(n);
  return words;
}

// Leptonica's three masks of the page, as the connected pieces (8-connected) of each.
std::string LeptonicaMasks(const TestPage& page) {
  PIX* pix = LeptonicaPage(page);
  PIX *halftone = nullptr, *lines = nullptr, *blocks = nullptr;
  std::string words = "failed";
  if (pixGetRegionsBinary(pix, &halftone, &lines, &blocks, nullptr) == 0) {
    auto pieces = [](PIX* m) {
      l_int32 n = 0;
      if (m) pixCountConnComp(m, 8, &n);
      return std::to_string(n);
    };
    words = "halftone " + pieces(halftone) + ", text lines " + pieces(lines) + ", text blocks " + pieces(blocks);
  }
  pixDestroy(&halftone);
  pixDestroy(&lines);
  pixDestroy(&blocks);
  pixDestroy(&pix);
  return words;
}

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Keeps the best time of each case, for the table printed at the end.
class BestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "best")
        mBest[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  double Time(const std::string& name) const {
    auto it = mBest.find(name);
    return it == mBest.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> mBest;
};

// The arena's peak use at its two ends: the caller's memory is filled with a pattern, and
// after one analysis the untouched stretch between the ends is what neither end reached.
void PeakUse(const TestPage& page, size_t* low, size_t* high) {
  BSImage image = Image(page);
  std::vector<uint8_t> out(1 << 20);
  std::vector<uint64_t> work(size_t(kFrameworkUnits) * 65536 / 8, 0xA5C3A5C3A5C3A5C3ull);
  *low = *high = 0;
  if (QBX4b_doBlockSelection_ExtMem(&image, nullptr, out.data(), int32_t(out.size()), 0, work.data(), kFrameworkUnits) != kBSOk)
    return;
  size_t bestStart = 0, bestLength = 0;
  for (size_t i = 0; i < work.size();) {
    if (work[i] != 0xA5C3A5C3A5C3A5C3ull) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < work.size() && work[j] == 0xA5C3A5C3A5C3A5C3ull) ++j;
    if (j - i > bestLength) bestStart = i, bestLength = j - i;
    i = j;
  }
  *low = bestStart * 8;
  *high = (work.size() - bestStart - bestLength) * 8;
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


// The real pages, as the library reads them: Leptonica's 1-bit PIX already holds a set bit
// for black, the leftmost pixel in each word's top bit.
struct RealPage {
  std::string name;
  int width = 0, height = 0, rowBytes = 0, dpi = 0;
  std::vector<uint8_t> bits;
  PIX* pix = nullptr;
};

std::vector<RealPage>& RealPages() {
  static std::vector<RealPage> pages = [] {
    std::vector<RealPage> v;
    std::vector<std::string> names;
    if (DIR* d = opendir(KORA_REAL_PAGES_DIR)) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) names.push_back(n.substr(0, n.size() - 4));
      }
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    setMsgSeverity(L_SEVERITY_NONE);
    for (const std::string& n : names) {
      PIX* pix = pixRead((std::string(KORA_REAL_PAGES_DIR) + "/" + n + ".png").c_str());
      if (!pix || pixGetDepth(pix) != 1) {
        pixDestroy(&pix);
        continue;
      }
      RealPage p;
      p.name = n;
      p.pix = pix;
      p.width = pixGetWidth(pix);
      p.height = pixGetHeight(pix);
      p.rowBytes = (p.width + 7) / 8;
      p.dpi = pixGetXRes(pix) ? pixGetXRes(pix) : 300;
      p.bits.assign(size_t(p.rowBytes) * p.height, 0);
      const l_uint32* data = pixGetData(pix);
      const int wpl = pixGetWpl(pix);
      for (int y = 0; y < p.height; ++y)
        for (int i = 0; i < p.rowBytes; ++i)
          p.bits[size_t(y) * p.rowBytes + i] = uint8_t(data[size_t(y) * wpl + i / 4] >> (24 - 8 * (i % 4)));
      v.push_back(std::move(p));
    }
    return v;
  }();
  return pages;
}

bool AnalyseReal(const RealPage& p, std::vector<uint8_t>* out) {
  BSImage image{p.bits.data(), p.rowBytes, p.width, p.height, p.dpi, 1};
  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, kFrameworkUnits);
  return QBX4b_doBlockSelection(&image, nullptr, out->data(), int32_t(out->size()), 0) == kBSOk;
}

bool SegmentReal(const RealPage& p) {
  PIX *halftone = nullptr, *lines = nullptr, *blocks = nullptr;
  bool ok = pixGetRegionsBinary(p.pix, &halftone, &lines, &blocks, nullptr) == 0;
  pixDestroy(&halftone);
  pixDestroy(&lines);
  pixDestroy(&blocks);
  return ok;
}

void KoraReal(benchmark::State& state) {
  std::vector<uint8_t> out(1 << 20);
  for (auto _ : state)
    for (const RealPage& p : RealPages())
      if (!AnalyseReal(p, &out)) state.SkipWithError("analysis failed");
}

void LeptonicaReal(benchmark::State& state) {
  for (auto _ : state)
    for (const RealPage& p : RealPages())
      if (!SegmentReal(p)) state.SkipWithError("segmentation failed");
}

// The best of five single runs of f, in milliseconds.
template <typename F>
double BestOfFive(F f) {
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void PrintRealPages() {
  std::vector<uint8_t> out(1 << 20);
  double ours = 0, peer = 0, worst = 0;
  std::string worstName;
  std::printf("\nreal pages, best of 5, one thread   kora     leptonica   kora / leptonica\n");
  for (const RealPage& p : RealPages()) {
    double k = BestOfFive([&] { AnalyseReal(p, &out); }), l = BestOfFive([&] { SegmentReal(p); });
    std::printf("%-24s %8.2f ms %8.2f ms   %.2f\n", p.name.c_str(), k, l, l > 0 ? k / l : 0.0);
    ours += k;
    peer += l;
    if (l > 0 && k / l > worst) worst = k / l, worstName = p.name;
  }
  if (RealPages().empty()) return;
  std::printf("%-24s %8.2f ms %8.2f ms   %.2f (worst page %s: %.2f)\n", "all real pages", ours, peer,
              peer > 0 ? ours / peer : 0.0, worstName.c_str(), worst);
}

void Register() {
  for (Sheet sheet : {Sheet::Combined, Sheet::Dense, Sheet::Glass}) {
    std::string name = sheet == Sheet::Dense ? "dense" : sheet == Sheet::Glass ? "glass" : "combined";
    benchmark::RegisterBenchmark(("kora/" + name).c_str(), Analyse, sheet)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ComputeStatistics("best", Best)
        ->ReportAggregatesOnly(true);
    if (sheet == Sheet::Glass) continue;  // the glass page has no peer
    benchmark::RegisterBenchmark(("leptonica/" + name).c_str(), Leptonica, sheet)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ComputeStatistics("best", Best)
        ->ReportAggregatesOnly(true);
  }
  if (RealPages().empty()) return;
  benchmark::RegisterBenchmark("kora/real pages", KoraReal)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ComputeStatistics("best", Best)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("leptonica/real pages", LeptonicaReal)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ComputeStatistics("best", Best)
      ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Register();
  BestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nbest of 7, one thread        kora     leptonica   kora / leptonica\n");
  for (const char* name : {"combined", "dense"}) {
    double ours = reporter.Time(std::string("kora/") + name), peer = reporter.Time(std::string("leptonica/") + name);
    std::printf("%-24s %8.2f ms %8.2f ms   %.2f\n", name, ours, peer, peer > 0 ? ours / peer : 0.0);
  }
  std::printf("%-24s %8.2f ms   (no peer)\n", "glass 75 dpi", reporter.Time("kora/glass"));
  double ours = reporter.Time("kora/real pages"), peer = reporter.Time("leptonica/real pages");
  if (ours > 0) std::printf("%-24s %8.2f ms %8.2f ms   %.2f\n", "all real pages", ours, peer, peer > 0 ? ours / peer : 0.0);
  for (Sheet sheet : {Sheet::Combined, Sheet::Dense})
    std::printf("%s page: our records by type%s; leptonica's masks: %s\n", Name(sheet),
                RecordsByType(Page(sheet)).c_str(), LeptonicaMasks(Page(sheet)).c_str());
  for (Sheet sheet : {Sheet::Combined, Sheet::Dense, Sheet::Glass}) {
    size_t low = 0, high = 0;
    PeakUse(Page(sheet), &low, &high);
    int units = LeastUnits(Page(sheet));
    std::printf("work memory, %s page: peak %zu KB low end, %zu KB high end of %d KB; least %s%d KB\n", Name(sheet),
                low / 1024, high / 1024, kFrameworkUnits * 64, units == 16 ? "at most " : "", 64 * units);
  }
  PrintRealPages();
  for (RealPage& p : RealPages()) pixDestroy(&p.pix);
  return 0;
}
