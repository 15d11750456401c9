/*
 * Checks the update that fills HeapDensityW (256 bins) and HeapDensityW2 (65536 bins) from the
 * channel heaps, the inverse search through a base gamma table, and a line fit. The update works
 * on globals, so its tests create StWorkBuffers first, then fill the heaps, and for level 17 point
 * the pBaseGamma tables at their own data before the call. Results have to be read or copied
 * before the next update, which overwrites them. Simpler computations serve as the reference:
 * ScanInverseLevels for FindInverseLevels, and one grey update per channel for the colour one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "STADDensity.h"
#include "STADState.h"
#include "StadTestSupport.h"

namespace {

using Table = std::vector<uint16_t>;

// Fills 256-bin heaps with counts up to 5000 and 65536-bin heaps with counts up to 312 (5000 /
// 16). The two widths are drawn independently, so a narrow heap is not the sum of its wide one and
// their totals differ.
void FillHeaps(std::mt19937& rng, std::initializer_list<uint32_t*> narrow, std::initializer_list<uint32_t*> wide) {
  std::uniform_int_distribution<uint32_t> count(0, 5000);
  for (uint32_t* h : narrow)
    for (uint32_t i = 0; i < 256; ++i) h[i] = count(rng);
  for (uint32_t* h : wide)
    for (uint32_t i = 0; i < 65536; ++i) h[i] = count(rng) / 16;
}

TEST(DensityUpdate, AnyLevelBut17CopiesOrSumsTheHeaps) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  std::mt19937 rng(5);
  FillHeaps(rng, {HeapDensityM, HeapDensityR, HeapDensityG, HeapDensityB},
            {HeapDensityM2, HeapDensityR2, HeapDensityG2, HeapDensityB2});
  HeapDensityR2[9] = 0xFFFFFFFF;  // sums wrap
  // 16 and 18 sit on either side of the one level that remaps, and 0 and 255 are the ends of the
  // byte.
  for (uint8_t level : {0, 16, 18, 34, 51, 255}) {
    SCOPED_TRACE(int(level));
    UpdateHeapDensity_With2ndBase_MONO(level);
    EXPECT_TRUE(std::equal(HeapDensityM, HeapDensityM + 256, HeapDensityW));
    EXPECT_TRUE(std::equal(HeapDensityM2, HeapDensityM2 + 65536, HeapDensityW2));
    uint32_t sum = 0;
    for (int i = 0; i < 256; ++i) sum += HeapDensityM[i];
    EXPECT_EQ(SampleOfDensityW, sum);

    UpdateHeapDensity_With2ndBase_RGB(level);
    uint32_t sum2 = 0;
    for (uint32_t i = 0; i < 65536; ++i) {
      ASSERT_EQ(HeapDensityW2[i], HeapDensityR2[i] + HeapDensityG2[i] + HeapDensityB2[i]) << i;
      sum2 += HeapDensityW2[i];
    }
    EXPECT_EQ(HeapDensityW[17], HeapDensityR[17] + HeapDensityG[17] + HeapDensityB[17]);
    EXPECT_EQ(SampleOfDensityW2, sum2);
  }
}

TEST(DensityUpdate, AnIdentityTableAveragesNeighbouringBins) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  std::mt19937 rng(6);
  FillHeaps(rng, {HeapDensityM}, {HeapDensityM2});
  Table identity(65536);
  for (uint32_t i = 0; i < 65536; ++i) identity[i] = uint16_t(i);
  pBaseGammaM = identity.data();
  UpdateHeapDensity_With2ndBase_MONO(17);
  for (uint32_t i = 0; i < 255; ++i)
    EXPECT_EQ(HeapDensityW[i], (HeapDensityM[i] + HeapDensityM[i + 1]) / 2) << i;
  EXPECT_EQ(HeapDensityW[255], HeapDensityM[255]);
  for (uint32_t i : {0u, 1u, 1000u, 40000u, 65534u}) {
    // The expected count is read between two bins, just short of halfway, and truncated: bins of
    // 10 and 20 give 14.99, stored as 14. Taking f as p - i instead of writing 0.499 keeps the
    // rounding that a double suffers at large i.
    const double p = i + 0.499, f = p - i;
    EXPECT_EQ(HeapDensityW2[i], uint32_t((1 - f) * HeapDensityM2[i] + f * HeapDensityM2[i + 1])) << i;
  }
  EXPECT_EQ(HeapDensityW2[65535], HeapDensityM2[65535]);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < 65536; ++i) sum += HeapDensityW2[i];
  EXPECT_EQ(SampleOfDensityW2, sum);
}

TEST(DensityUpdate, FlatStretchesAndLevelsTheTableNeverReaches) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  for (uint32_t i = 0; i < 65536; ++i) HeapDensityM2[i] = i;  // the heap read at x + 0.499 gives x
  for (uint32_t i = 0; i < 256; ++i) HeapDensityM[i] = 1000 + i;
  // Rises from 1000 to 60000 with a flat stretch at 30000.
  Table g(65536);
  for (uint32_t j = 0; j < 65536; ++j) {
    // The first piece climbs 1.45 levels per entry and so skips some levels, entries 20000 to
    // 20999 all hold 30000, and the last piece climbs about 0.67 per entry and so repeats levels
    // up to 60000.
    double v = j < 20000 ? 1000 + j * (29000.0 / 20000) : j < 21000 ? 30000 : 30001 + (j - 21000) * (29999.0 / 44535);
    g[j] = uint16_t(std::min(v, 60000.0));
  }
  pBaseGammaM = g.data();
  UpdateHeapDensity_With2ndBase_MONO(17);
  EXPECT_EQ(HeapDensityW2[999], 0u);       // below the first entry
  EXPECT_EQ(HeapDensityW2[60001], 0u);     // above every entry
  EXPECT_EQ(HeapDensityW2[30000], 20499u);  // the middle of the stretch, 20499.5 + 0.499
  // Byte levels 0 and 255 lie outside the table's 1000 to 60000. Every bin of HeapDensityM holds
  // at least 1000 here, so a 0 can only mean that the level found no source.
  EXPECT_EQ(HeapDensityW[0], 0u);
  EXPECT_EQ(HeapDensityW[255], 0u);
  // The ramp's total, 2147450880; the product before halving is 4294901760, which still fits 32
  // unsigned bits.
  EXPECT_NE(SampleOfDensityW2, 65536u * 65535 / 2);  // a remap does not keep the count
}

TEST(DensityUpdate, ColourAddsEachChannelThroughItsOwnTable) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  std::mt19937 rng(8);
  FillHeaps(rng, {HeapDensityR, HeapDensityG, HeapDensityB}, {HeapDensityR2, HeapDensityG2, HeapDensityB2});
  Table tables[3] = {Table(65536), Table(65536), Table(65536)};
  for (uint32_t j = 0; j < 65536; ++j) {
    tables[0][j] = uint16_t(j);
    // Green covers only levels 2000 to 34767, so outside that range the sums come from the other
    // two channels alone.
    tables[1][j] = uint16_t(std::min(65535u, 2000 + j / 2));
    tables[2][j] = uint16_t(std::sqrt(j / 65535.0) * 65535);
  }
  pBaseGammaR = tables[0].data(), pBaseGammaG = tables[1].data(), pBaseGammaB = tables[2].data();
  UpdateHeapDensity_With2ndBase_RGB(17);
  // Copies, because the grey updates below write their results into the same two heaps.
  const std::vector<uint32_t> rgb8(HeapDensityW, HeapDensityW + 256), rgb16(HeapDensityW2, HeapDensityW2 + 65536);
  std::vector<uint32_t> sum8(256, 0), sum16(65536, 0);
  uint32_t* narrow[3] = {HeapDensityR, HeapDensityG, HeapDensityB};
  uint32_t* wide[3] = {HeapDensityR2, HeapDensityG2, HeapDensityB2};
  uint32_t* keepM = HeapDensityM;
  uint32_t* keepM2 = HeapDensityM2;
  for (int c = 0; c < 3; ++c) {
    // Passing each colour off as the grey channel gives its remap alone. Each result is already a
    // whole number before it is added, so the comparison also pins where the colour update rounds:
    // three shares of 1.6 must give 3, not the 4 of a truncated 4.8.
    HeapDensityM = narrow[c], HeapDensityM2 = wide[c], pBaseGammaM = tables[c].data();
    UpdateHeapDensity_With2ndBase_MONO(17);
    for (int i = 0; i < 256; ++i) sum8[i] += HeapDensityW[i];
    for (int i = 0; i < 65536; ++i) sum16[i] += HeapDensityW2[i];
  }
  // The globals get their own heaps back before the buffers object goes out of scope.
  HeapDensityM = keepM, HeapDensityM2 = keepM2;
  EXPECT_EQ(rgb8, sum8);
  EXPECT_EQ(rgb16, sum16);
}

// Tables of every shape the search may meet.
std::vector<std::pair<const char*, Table>> SearchTables() {
  std::mt19937 rng(11);
  std::vector<std::pair<const char*, Table>> out;
  Table t(65536);
  for (uint32_t j = 0; j < 65536; ++j) t[j] = uint16_t(j);
  out.push_back({"identity", t});
  for (uint32_t j = 0; j < 65536; ++j) t[j] = uint16_t(std::floor(65535 * std::pow(j / 65535.0, 1 / 1.8) + 0.5));
  out.push_back({"power curve", t});
  uint32_t v = 700;
  for (uint32_t j = 0; j < 65536; ++j) {  // rising with plateaus and jumps, never reaching the top
    // 40 draws in 100 hold the level, 55 raise it by 1 and 5 raise it by 0 to 8. That is about
    // 0.75 per entry, ending near 50000, and the limit of 64000 holds for any sequence.
    const uint32_t r = rng() % 100;
    if (r < 40) v += 0;
    else if (r < 95) v += 1;
    else v += rng() % 9;
    t[j] = uint16_t(std::min(v, 64000u));
  }
  out.push_back({"rising with plateaus", t});
  for (uint32_t j = 0; j < 65536; ++j) t[j] = uint16_t(rng());
  out.push_back({"random", t});
  for (uint32_t j = 0; j < 65536; ++j) t[j] = uint16_t(rng() % 64 + (j < 32768 ? j : 65535 - j));
  out.push_back({"rising then falling, noisy", t});
  for (uint32_t j = 0; j < 65536; ++j) t[j] = uint16_t(65535 - j);
  out.push_back({"falling", t});
  // Each block of 5000 entries begins with 2500 at a constant level, followed by spikes between 0
  // and 54000: entry 5100 holds 5000, while entry 2501 holds 2 * 9000 = 18000.
  for (uint32_t j = 0; j < 65536; ++j) t[j] = uint16_t(j % 5000 < 2500 ? (j / 5000) * 5000 : j % 7 * 9000);
  out.push_back({"steps and spikes", t});
  std::fill(t.begin(), t.end(), 30000);
  out.push_back({"flat", t});
  return out;
}

bool Same(const SInverseLevels& a, const SInverseLevels& b) {
  return a.j1 == b.j1 && a.j2 == b.j2 && a.j3 == b.j3 && a.j4 == b.j4;
}

TEST(DensityUpdate, TheFastSearchFindsWhatTheScanFinds) {
  std::vector<SInverseLevels> fast(65536), fast8(256);
  std::mt19937 rng(12);
  for (const auto& [what, g] : SearchTables()) {
    SCOPED_TRACE(what);
    FindInverseLevels(g.data(), 0, 1, 65536, fast.data());
    // Steps of 257 spread 256 targets over the whole range, 257 * 255 being 65535, so result i
    // answers target 257 * i.
    FindInverseLevels(g.data(), 0, 257, 256, fast8.data());
    // Every target where the scan is cheap (it stops at the first entry above the target),
    // and a spread of the others with the table's own values and their neighbours.
    std::vector<uint32_t> targets = {0, 1, 65534, 65535};
    for (int k = 0; k < 600; ++k) {
      targets.push_back(rng() % 65536);
      const uint32_t value = g[rng() % 65536];
      // The conditions keep targets within 0 to 65535, the indexes of the fast results; without
      // the first, 0 - 1 would wrap. A distance of 0 adds the value twice, which merely repeats a
      // check.
      for (uint32_t d : {0u, 1u}) {
        if (value >= d) targets.push_back(value - d);
        if (value + d < 65536) targets.push_back(value + d);
      }
    }
    // The first and the largest entry are where a target stops or starts having entries on both
    // sides, so both are tried with their neighbours.
    const uint32_t ends[] = {g[0], *std::max_element(g.begin(), g.end())};
    for (uint32_t e : ends)
      for (int d = -1; d <= 1; ++d)
        if (int(e) + d >= 0 && e + d < 65536) targets.push_back(e + d);
    // A target qualifies if one of the first 64 entries exceeds it. The identity table adds just 0
    // to 62 this way, the falling one nearly the whole range. Scanning every target in full could
    // take 65536 * 65536 reads per table.
    for (uint32_t t = 0; t < 65536; ++t)
      if (g[0] > t || std::find_if(g.begin(), g.begin() + 64, [t](uint16_t x) { return x > t; }) != g.begin() + 64)
        targets.push_back(t);
    SInverseLevels plain;
    for (uint32_t t : targets) {
      ScanInverseLevels(g.data(), t, &plain);
      ASSERT_TRUE(Same(plain, fast[t])) << "target " << t << ": scan " << plain.j1 << " " << plain.j2 << " "
                                        << plain.j3 << " " << plain.j4 << ", fast " << fast[t].j1 << " "
                                        << fast[t].j2 << " " << fast[t].j3 << " " << fast[t].j4;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      ScanInverseLevels(g.data(), 257 * i, &plain);
      ASSERT_TRUE(Same(plain, fast8[i])) << "8-bit target " << i;
    }
  }
}

TEST(LinearMatching, FitsALineOrLeavesTheOutputsAlone) {
  const double x[] = {0, 1, 2}, y[] = {1, 3, 5};
  double slope = 0, intercept = 0;
  EXPECT_EQ(LinearMatching(x, y, 3, &slope, &intercept), 1);
  EXPECT_DOUBLE_EQ(slope, 2);
  EXPECT_DOUBLE_EQ(intercept, 1);
  const double same[] = {4, 4, 4};
  struct Case {
    const char* what;
    const double* x;
    int n;
  };
  for (const Case& c : {Case{"no points", x, 0}, Case{"one point", x, 1}, Case{"all x equal", same, 3}}) {
    // 7 is neither the slope nor the intercept found above, so a write to either output shows. One
    // point, or points sharing one x, determine no finite slope, and the call must return 0.
    slope = intercept = 7;
    EXPECT_EQ(LinearMatching(c.x, y, c.n, &slope, &intercept), 0) << c.what;
    EXPECT_EQ(slope, 7) << c.what;
    EXPECT_EQ(intercept, 7) << c.what;
  }
}

}  // namespace
