#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "STADCurvePrimitives.h"
#include "ToneTables.h"

namespace {

const SToneTableShape kWords = {2, 65535, 65536};
const SToneTableShape kBytes = {1, 255, 256};

// A photo-like set of points: power fill from 8000 to 58000, knees up to 62000 and down to 3000.
const STonePoints kPoints = {62000, 61000, 56000, 58000, 8000, 12000, 6000, 3000};
const SKneeShape kKnee = {1.0 / 10000, {1000, 0, 0, 1000, 0, 0}};

TEST(CurvePrimitives, LineAndPowerBetweenTheirLimits) {
  GuardedTable t(kWords);
  CalculateLineFuncTable(kWords, 0xC000, 0x4000, t.Data());
  EXPECT_EQ(t[0x8000], 32767u);
  for (uint32_t i : {0u, 0x2000u, 0x4000u}) EXPECT_EQ(t[i], 0u) << i;
  for (uint32_t i : {0xC000u, 0xE000u, 0xFFFFu}) EXPECT_EQ(t[i], 65535u) << i;
  EXPECT_TRUE(t.GuardsIntact());

  // A byte table counts the limits by their high bytes.
  GuardedTable b(kBytes);
  CalculateLineFuncTable(kBytes, 192 * 256 + 255, 64 * 256 + 255, b.Data());
  EXPECT_EQ(b[64], 0u);
  EXPECT_EQ(b[65], 255u / 128);
  EXPECT_EQ(b[191], 255u * 127 / 128);
  EXPECT_EQ(b[192], 255u);

  // Equal limits make a step, for the line and for the power curve.
  for (bool power : {false, true}) {
    SCOPED_TRACE(power);
    GuardedTable s(kWords);
    power ? CalculatePowerFuncTable(2.2, kWords, 30000, 30000, s.Data())
          : CalculateLineFuncTable(kWords, 30000, 30000, s.Data());
    EXPECT_EQ(s[30000], 0u);
    EXPECT_EQ(s[30001], 65535u);
  }

  GuardedTable p(kWords);
  CalculatePowerFuncTable(2.0, kWords, 0xC000, 0x4000, p.Data());
  EXPECT_EQ(p[0x8000], uint32_t(0.25 * 65535));
  EXPECT_EQ(p[0xC000], 65535u);
  EXPECT_EQ(p[0x4000], 0u);
}

TEST(CurvePrimitives, ThePowerCurveThroughAnIdentityBaseIsThePlainOne) {
  const std::vector<uint16_t> identity = IdentityBase();
  for (double gamma : {0.45, 1.0, 2.2}) {
    SCOPED_TRACE(gamma);
    GuardedTable plain(kWords), based(kWords);
    CalculatePowerFuncTable(gamma, kWords, 50000, 9000, plain.Data());
    CalculatePowerFuncTable2(gamma, kWords, 50000, 9000, identity.data(), based.Data());
    EXPECT_TRUE(plain.Equals(based));
  }
  // Through a base table the limits and every level are the base table's outputs.
  std::vector<uint16_t> doubled(65536);
  for (uint32_t i = 0; i < 65536; ++i) doubled[i] = uint16_t(std::min<uint32_t>(65535, 2 * i));
  GuardedTable t(kWords);
  CalculatePowerFuncTable2(1.0, kWords, 20000, 10000, doubled.data(), t.Data());
  EXPECT_EQ(t[10000], 0u);
  EXPECT_EQ(t[15000], 32767u);
  EXPECT_EQ(t[20000], 65535u);
}

TEST(CurvePrimitives, TheHyperbolaBranches) {
  for (double a : {0.01, 1.0, 30.0})
    for (double b : {0.5, 1.3, 250.0})
      for (double x : {-40.0, -1.0, 0.0, 0.7, 40.0}) {
        SCOPED_TRACE(testing::Message() << a << " " << b << " " << x);
        for (double y : {FuncHyperbora1(a, b, x), FuncHyperbora2(a, b, x)})
          EXPECT_NEAR(y * (y - b * x), a * b, 1e-6 * a * b * (1 + x * x));
        EXPECT_GT(FuncHyperbora1(a, b, x + 0.1), FuncHyperbora1(a, b, x));
        EXPECT_GT(FuncHyperbora2(a, b, x + 0.1), FuncHyperbora2(a, b, x));
      }
  // The rising branch lies above 0, the other below; at x = 0 both are sqrt(a b) from it.
  EXPECT_NEAR(FuncHyperbora1(2, 8, 0), 4, 1e-12);
  EXPECT_NEAR(FuncHyperbora2(2, 8, 0), -4, 1e-12);
  EXPECT_NEAR(FuncHyperbora1(0.01, 2, -1000), 0, 1e-4);
  EXPECT_NEAR(FuncHyperbora2(0.01, 2, 1000), 0, 1e-4);
}

// The knees of both forms join the filled curve at the connection points and run into full
// range at the catchlight and into 0 at the solid point, rising all the way.
TEST(CurvePrimitives, KneesBendBothEndsIntoTheExtremes) {
  const std::vector<uint16_t> identity = IdentityBase();
  for (int form : {1, 2}) {
    SCOPED_TRACE(form);
    GuardedTable t(kWords);
    if (form == 1) {
      CalculatePowerFuncTable(1.0, kWords, kPoints.midtoneMax, kPoints.midtoneMin, t.Data());
    } else {
      CalculatePowerFuncTable2(1.0, kWords, kPoints.midtoneMax, kPoints.midtoneMin, identity.data(), t.Data());
    }
    const GuardedTable filled = t;
    form == 1 ? CalculateHyperboraFuncTable(1.0, kWords, kPoints, kKnee, t.Data())
              : CalculateHyperboraFuncTable2(1.0, kWords, kPoints, kKnee, identity.data(), t.Data());
    EXPECT_TRUE(t.GuardsIntact());
    EXPECT_TRUE(t.Rising());
    // Outside solid .. catchlight the filled curve stays.
    for (uint32_t i = 0; i <= kPoints.solid; ++i) ASSERT_EQ(t[i], filled[i]) << i;
    for (uint32_t i = kPoints.catchlight; i < 65536; ++i) ASSERT_EQ(t[i], filled[i]) << i;
    // The knees start on the curve and end next to the extremes, with no step at the joins.
    EXPECT_NEAR(double(t[kPoints.highlightMin]), filled[kPoints.highlightMin], 2);
    EXPECT_NEAR(double(t[kPoints.shadowMax]), filled[kPoints.shadowMax], 2);
    EXPECT_GE(t[kPoints.catchlight - 1], 65535u - 40);
    EXPECT_LE(t[kPoints.solid + 1], 40u);
    // And they bend: above the line near the top, below it near the bottom.
    EXPECT_LT(t[kPoints.midtoneMax], 65535u);
    EXPECT_GT(t[kPoints.midtoneMin], 0u);
    uint32_t biggestStep = 0;
    for (uint32_t i = kPoints.solid; i < kPoints.catchlight; ++i) biggestStep = std::max(biggestStep, t[i + 1] - t[i]);
    EXPECT_LE(biggestStep, 3u);
  }
  // The first form starts along the tangent of the curve (with gamma 1 the line's slope) and
  // the second carries its gamma and base table without using them.
  GuardedTable line(kWords);
  CalculatePowerFuncTable(1.0, kWords, kPoints.midtoneMax, kPoints.midtoneMin, line.Data());
  GuardedTable knee = line;
  CalculateHyperboraFuncTable(1.0, kWords, kPoints, kKnee, knee.Data());
  const double slope = 65535.0 / (kPoints.midtoneMax - kPoints.midtoneMin);
  EXPECT_NEAR(double(knee[kPoints.highlightMin + 200]) - knee[kPoints.highlightMin], 200 * slope, 200 * slope * 0.1);
  EXPECT_NEAR(double(knee[kPoints.shadowMax]) - knee[kPoints.shadowMax - 200], 200 * slope, 200 * slope * 0.1);
  GuardedTable a = line, b = line;
  std::vector<uint16_t> other(65536, 7);
  CalculateHyperboraFuncTable2(1.0, kWords, kPoints, kKnee, identity.data(), a.Data());
  CalculateHyperboraFuncTable2(2.6, kWords, kPoints, kKnee, other.data(), b.Data());
  EXPECT_TRUE(a.Equals(b));
}

TEST(CurvePrimitives, KneesStayOffWhereTheirCrossingLeavesNoRoom) {
  // A catchlight at the upper crossing and a solid point at the lower one bend nothing.
  STonePoints p = kPoints;
  p.catchlight = p.midtoneMax;
  p.solid = p.midtoneMin;
  for (int form : {1, 2}) {
    SCOPED_TRACE(form);
    GuardedTable t(kWords);
    CalculateLineFuncTable(kWords, p.midtoneMax, p.midtoneMin, t.Data());
    const GuardedTable line = t;
    STonePoints q = p;
    if (form == 2) q.catchlight = uint16_t(p.midtoneMax + 1), q.solid = uint16_t(p.midtoneMin - 1);
    form == 1 ? CalculateHyperboraFuncTable(1.0, kWords, q, kKnee, t.Data())
              : CalculateHyperboraFuncTable2(1.0, kWords, q, kKnee, nullptr, t.Data());
    EXPECT_TRUE(t.Equals(line));
  }
}

// Tables of other sizes sample the same curves at their entries' levels: byte tables of more
// than 256 entries rise over their whole length, word tables of fewer than 65536 entries are
// never written beyond their end.
TEST(CurvePrimitives, EveryTableSizeSamplesTheSameCurve) {
  const std::vector<uint16_t> identity = IdentityBase();
  auto draw = [&](int shape, const SToneTableShape& s, void* t) {
    switch (shape) {
      case 0: CalculateLineFuncTable(s, 50000, 9000, t); break;
      case 1: CalculatePowerFuncTable(0.6, s, 50000, 9000, t); break;
      case 2:
        CalculatePowerFuncTable(1.4, s, kPoints.midtoneMax, kPoints.midtoneMin, t);
        CalculateHyperboraFuncTable(1.4, s, kPoints, kKnee, t);
        break;
      default:
        CalculatePowerFuncTable2(1.4, s, kPoints.midtoneMax, kPoints.midtoneMin, identity.data(), t);
        CalculateHyperboraFuncTable2(1.4, s, kPoints, kKnee, identity.data(), t);
        break;
    }
  };
  for (int shape = 0; shape < 4; ++shape) {
    SCOPED_TRACE(shape);
    for (const SToneTableShape& full : {kBytes, kWords}) {
      GuardedTable reference(full);
      draw(shape, full, reference.Data());
      for (uint32_t entries : {256u, 4096u, 16384u, 65536u}) {
        if (entries == full.tableSize) continue;
        SCOPED_TRACE(testing::Message() << full.unitSize << " bytes x " << entries);
        const SToneTableShape s = {full.unitSize, full.unitRange, entries};
        GuardedTable t(s);
        draw(shape, s, t.Data());
        EXPECT_TRUE(t.GuardsIntact());
        EXPECT_TRUE(t.Rising());
        EXPECT_EQ(t[0], reference[0]);
        EXPECT_EQ(t[entries - 1], full.unitRange);
        // Each entry holds the curve at its level; the base table steps by 65535 / (entries
        // - 1) and the knees join the curve at the nearest entry, which moves them slightly.
        const double slope = 65535.0 / (kPoints.midtoneMax - kPoints.midtoneMin);
        const double tolerance = shape == 3                      ? full.unitRange / 64.0
                                 : shape == 2 && !full.Bytes() ? 2 * slope * 65536 / entries
                                                               : 0;
        for (uint32_t i = 0; i < entries; ++i) {
          const double level = s.Level(i);
          if (level != std::floor(level)) continue;
          ASSERT_NEAR(double(t[i]), reference[uint32_t(level)], tolerance) << i;
        }
      }
    }
  }
}

}  // namespace
