// The curve spline's 16-bit table from 15 points (65536 entries) beside the GNU Scientific
// Library's natural cubic spline evaluating the same 65536 inputs from the same points, and
// one drag step of the curve editor (both tables of one channel) beside a 60 Hz frame. Figures
// are table entries a second.
#include <benchmark/benchmark.h>
#include <gsl/gsl_interp.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchSummary.h"
#include "CSpline.h"

namespace {

// Fifteen points across the levels, outputs rising and falling so the spline overshoots.
std::vector<Point> Points() {
  std::vector<Point> p;
  for (int i = 0; i < 15; ++i)
    p.push_back(Point{SInt16(127 + 120 * std::sin(i * 0.7)), SInt16(i == 14 ? 255 : i * 18)});
  return p;
}

void BM_Table16_Kora(benchmark::State& state) {
  std::vector<Point> points = Points();
  std::vector<unsigned short> table(65536);
  CSpline spline;
  for (auto _ : state) {
    spline.CalculateGraph16(table.data(), points.data(), int(points.size()));
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * 65536);
}

void BM_Table16_Gsl(benchmark::State& state) {
  std::vector<Point> points = Points();
  std::vector<double> x, y;
  for (const Point& p : points) x.push_back(257.0 * p.h), y.push_back(257.0 * p.v);
  std::vector<unsigned short> table(65536);
  const size_t n = x.size();
  for (auto _ : state) {
    gsl_interp* interp = gsl_interp_alloc(gsl_interp_cspline, n);
    gsl_interp_accel* acc = gsl_interp_accel_alloc();
    gsl_interp_init(interp, x.data(), y.data(), n);
    for (long t = 0; t < 65536; ++t) {
      const double u = std::fmin(std::fmax(double(t), x[0]), x[n - 1]);
      const double v = gsl_interp_eval(interp, x.data(), y.data(), u, acc);
      table[size_t(t)] = (unsigned short)(v < 0 ? 0 : v > 65535 ? 65535 : v);
    }
    gsl_interp_accel_free(acc);
    gsl_interp_free(interp);
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * 65536);
}

// What the editor computes at each mouse step of a drag: both tables of the active channel.
void BM_DragStep_Kora(benchmark::State& state) {
  std::vector<Point> points = Points();
  std::vector<unsigned char> table8(256);
  std::vector<unsigned short> table16(65536);
  CSpline spline;
  for (auto _ : state) {
    spline.CalculateGraph(table8.data(), points.data(), int(points.size()));
    spline.CalculateGraph16(table16.data(), points.data(), int(points.size()));
    benchmark::DoNotOptimize(table16.data());
  }
  state.SetItemsProcessed(state.iterations() * (65536 + 256));
}

BENCHMARK(BM_Table16_Kora)->Name("table16/kora")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Table16_Gsl)->Name("table16/gsl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep_Kora)->Name("drag-step/kora")->Unit(benchmark::kMicrosecond);

class SplineReporter : public KoraSummaryReporter {
 public:
  SplineReporter() : KoraSummaryReporter("million table entries a second, one thread") {}
  void ReportRuns(const std::vector<Run>& runs) override {
    KoraSummaryReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_name.function_name == "drag-step/kora" && !run.error_occurred &&
          (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
        mDragMs = run.GetAdjustedRealTime() / 1000.0;
  }
  void Finalize() override {
    KoraSummaryReporter::Finalize();
    std::printf("drag step %.3f ms beside a 60 Hz frame of 16.7 ms (%.1f %% of it)\n", mDragMs, 100 * mDragMs / 16.7);
  }

 private:
  double mDragMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SplineReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
