// The spline's tables, each case checked in both table sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CSpline.h"

namespace {

struct Pt {
  int h, v;  // input, output
};

std::vector<Point> Points(const std::vector<Pt>& pts) {
  std::vector<Point> out;
  for (const Pt& p : pts) out.push_back(Point{SInt16(p.v), SInt16(p.h)});
  return out;
}

// A table of either size read back in levels of its own range.
struct Table {
  bool wide;
  std::vector<long> e;
  long M() const { return wide ? 65535 : 255; }
};

Table Compute(bool wide, const std::vector<Pt>& pts) {
  std::vector<Point> p = Points(pts);
  CSpline spline;
  Table t{wide, {}};
  // Exactly sized, so a write past the end shows under the address sanitizer.
  if (wide) {
    std::vector<unsigned short> tab(65536, 0xBEEF);
    spline.CalculateGraph16(tab.data(), p.empty() ? nullptr : p.data(), int(p.size()));
    t.e.assign(tab.begin(), tab.end());
  } else {
    std::vector<unsigned char> tab(256, 0xEE);
    spline.CalculateGraph(tab.data(), p.empty() ? nullptr : p.data(), int(p.size()));
    t.e.assign(tab.begin(), tab.end());
  }
  return t;
}

// Textbook natural cubic spline (second derivatives from the tridiagonal system, solved by
// elimination), at the scale of the table.
std::function<double(double)> ReferenceSpline(bool wide, std::vector<Pt> pts) {
  double s = wide ? 257 : 1;
  size_t n = pts.size();
  std::vector<double> x(n), y(n), h(n), m(n, 0.0);
  for (size_t i = 0; i < n; ++i) x[i] = pts[i].h * s, y[i] = pts[i].v * s;
  for (size_t i = 0; i + 1 < n; ++i) h[i] = x[i + 1] - x[i];
  std::vector<double> diag(n), rhs(n);
  for (size_t i = 1; i + 1 < n; ++i) {
    diag[i] = 2 * (h[i - 1] + h[i]);
    rhs[i] = 6 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
  }
  for (size_t i = 2; i + 1 < n; ++i) {
    double f = h[i - 1] / diag[i - 1];
    diag[i] -= f * h[i - 1];
    rhs[i] -= f * rhs[i - 1];
  }
  for (size_t i = n - 2; i >= 1; --i) m[i] = (rhs[i] - h[i] * m[i + 1]) / diag[i];
  return [=](double t) {
    size_t i = 0;
    while (i + 2 < n && t >= x[i + 1]) ++i;
    double a = x[i + 1] - t, b = t - x[i], hi = h[i];
    return m[i] * a * a * a / (6 * hi) + m[i + 1] * b * b * b / (6 * hi) + (y[i] / hi - m[i] * hi / 6) * a +
           (y[i + 1] / hi - m[i + 1] * hi / 6) * b;
  };
}

class Spline : public ::testing::TestWithParam<bool> {
 protected:
  bool wide() const { return GetParam(); }
  long S() const { return wide() ? 257 : 1; }
  // Every entry against an expected curve, truncated and clamped; within one level where the
  // expected value sits on an integer and rounding may fall either way.
  void ExpectCurve(const Table& t, const std::function<double(double)>& f, long from, long to) {
    for (long i = from; i <= to; ++i) {
      double v = std::fmin(std::fmax(f(double(i)), 0.0), double(t.M()));
      ASSERT_NEAR(double(t.e[i]), std::trunc(v), 1.0) << "entry " << i;
    }
  }
  void ExpectFlat(const Table& t, long from, long to, long value) {
    for (long i = from; i <= to; ++i) ASSERT_EQ(t.e[i], value) << "entry " << i;
  }
};

TEST_P(Spline, TheEndPointsAloneGiveTheIdentity) {
  Table t = Compute(wide(), {{0, 0}, {255, 255}});
  for (long i = 0; i <= t.M(); ++i) ASSERT_EQ(t.e[i], i);
}

TEST_P(Spline, OnePointIsAConstant) {
  Table t = Compute(wide(), {{100, 77}});
  ExpectFlat(t, 0, t.M(), 77 * S());
}

TEST_P(Spline, TwoPointsAreALineFlatOutside) {
  Table t = Compute(wide(), {{50, 20}, {200, 220}});
  ExpectFlat(t, 0, 50 * S() - 1, 20 * S());
  ExpectCurve(t, [&](double i) { return 20.0 * S() + (i - 50.0 * S()) * 200.0 / 150.0; }, 50 * S(), 200 * S() - 1);
  ExpectFlat(t, 200 * S(), t.M(), 220 * S());
  // A point marked by a negative output is left out, wherever it stands.
  EXPECT_EQ(Compute(wide(), {{120, -1}, {50, 20}, {200, 220}}).e, t.e);
}

TEST_P(Spline, ThreeOrMorePointsFollowTheNaturalSpline) {
  std::vector<Pt> pts{{0, 10}, {40, 90}, {90, 70}, {140, 180}, {200, 150}, {230, 240}, {255, 250}};
  Table t = Compute(wide(), pts);
  ExpectCurve(t, ReferenceSpline(wide(), pts), 0, t.M());
  // The order of the list does not matter.
  EXPECT_EQ(Compute(wide(), {{140, 180}, {255, 250}, {0, 10}, {200, 150}, {90, 70}, {230, 240}, {40, 90}}).e, t.e);
  // Each point sits at its own entry: the ends exactly, the inner ones within the rounding of
  // the interval's far end.
  EXPECT_EQ(t.e[0], 10 * S());
  EXPECT_EQ(t.e[255 * S()], 250 * S());
  for (const Pt& p : pts) EXPECT_NEAR(double(t.e[p.h * S()]), double(p.v * S()), 1.0) << "point at " << p.h;
}

TEST_P(Spline, FifteenPointsAreAllUsed) {
  std::vector<Pt> pts;
  for (int i = 0; i < 15; ++i) pts.push_back({i * 18, int(127 + 120 * std::sin(i * 0.7))});
  Table t = Compute(wide(), pts);
  ExpectCurve(t, ReferenceSpline(wide(), pts), 0, 252 * S());
  ExpectFlat(t, 252 * S(), t.M(), pts.back().v * S());
}

TEST_P(Spline, OvershootIsClampedToTheRange) {
  std::vector<Pt> pts{{0, 0}, {20, 250}, {30, 5}, {40, 255}, {50, 0}, {255, 255}};
  Table t = Compute(wide(), pts);
  auto ref = ReferenceSpline(wide(), pts);
  bool high = false, low = false;
  for (long i = 0; i <= t.M(); ++i) high |= ref(double(i)) > t.M(), low |= ref(double(i)) < 0;
  ASSERT_TRUE(high && low) << "the case must overshoot both ways";
  ExpectCurve(t, ref, 0, t.M());
}

// Points a tone file may carry: the table's bounds hold whatever the points say.
TEST_P(Spline, PointsOutsideTheLevelsStayInsideTheTable) {
  // An input beyond the last level: the line runs on to the table's end.
  Table far = Compute(wide(), {{0, 0}, {300, 255}});
  ExpectCurve(far, [&](double i) { return i * 255.0 / 300.0; }, 0, far.M());
  EXPECT_EQ(far.e[far.M()], wide() ? 55704 : 216);
  // An input below the first level: the line starts inside it.
  Table before = Compute(wide(), {{-5, 0}, {255, 255}});
  ExpectCurve(before, [&](double i) { return (i + 5.0 * S()) * 255.0 / 260.0; }, 0, before.M() - 1);
  EXPECT_EQ(before.e[0], wide() ? 1260 : 4);
  // An output beyond the last level: the flat end is held to the range.
  Table high = Compute(wide(), {{0, 0}, {100, 300}});
  ExpectFlat(high, 100 * S(), high.M(), high.M());
  // Three points all outside on both sides, through the spline.
  Table wild = Compute(wide(), {{-300, 0}, {128, 128}, {600, 255}});
  ExpectCurve(wild, ReferenceSpline(wide(), {{-300, 0}, {128, 128}, {600, 255}}), 0, wild.M());
}

TEST_P(Spline, OfTwoPointsAtOneInputTheFirstIsKept) {
  Table t = Compute(wide(), {{0, 0}, {100, 50}, {100, 200}, {255, 255}});
  EXPECT_EQ(t.e, Compute(wide(), {{0, 0}, {100, 50}, {255, 255}}).e);
  // Two at one input only: the first one's constant.
  EXPECT_EQ(Compute(wide(), {{60, 90}, {60, 10}}).e, Compute(wide(), {{60, 90}}).e);
}

TEST_P(Spline, NoUsablePointGivesTheIdentity) {
  for (const auto& pts : {std::vector<Pt>{}, std::vector<Pt>{{10, -1}, {200, -5}}}) {
    Table t = Compute(wide(), pts);
    for (long i = 0; i <= t.M(); ++i) ASSERT_EQ(t.e[i], i);
  }
}

INSTANTIATE_TEST_SUITE_P(BothTables, Spline, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return std::string(i.param ? "Bits16" : "Bits8"); });

}  // namespace
