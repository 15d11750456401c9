// CSpline: control points to a tone lookup table.
//
//   CalculateGraph      256 entries of 0..255
//   CalculateGraph16    65536 entries of 0..65535
//
// The usable points (output not negative) are sorted by input. Three or more get a natural
// cubic spline (zero curvature at both ends), evaluated by a binary search for the interval;
// one or two get Newton's divided differences, which is a constant or the line through them.
// Between the first and the last point each entry is the curve's value, truncated and clamped
// to the table's range; before the first point the table holds the first output, from the
// last point on the last output. The 16-bit form scales inputs and outputs by 257 first, so
// level L of a point lands at entry 257 L.
//
// Points may come from a file: inputs outside 0..255 only move where the curve starts and
// ends, never the table's bounds; of two points with one input the first is kept (the second
// would make an interval of width zero); with no usable point the table is the identity.
#include "CSpline.h"

namespace {

template <typename T, long M, typename Eval>
void FillTable(T* table, long n, double* x, double* y, Eval eval) {
  if (n <= 0) {
    for (long t = 0; t <= M; ++t) table[t] = T(t);
    return;
  }
  auto held = [](long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; };
  // The ends are compared as doubles first: a point far outside must not overflow a long.
  auto entry = [&](double v) { return v <= 0 ? 0L : v >= double(M + 1) ? M + 1 : long(v); };
  long a = entry(x[0]);
  long b = entry(x[n - 1]);
  T first = T(held(long(y[0]), 0, M));
  T last = T(held(long(y[n - 1]), 0, M));
  for (long t = 0; t < a; ++t) table[t] = first;
  for (long t = b; t <= M; ++t) table[t] = last;
  for (long t = a; t < b; ++t) table[t] = T(held(eval(double(t)), 0, M));
}

}  // namespace

void CSpline::CalculateGraph(unsigned char* table, Point* points, int count) {
  mTable = table;
  mPoints = points;
  mCount = count;
  double x[kMaxPoints], y[kMaxPoints], c[kMaxPoints];
  long n = SortXYTable(x, y);
  if (n > 2)
    CalcSplineGraph(n, x, y, c);
  else
    CalcNewtonGraph(n, x, y, c);
}

void CSpline::CalculateGraph16(unsigned short* table, Point* points, int count) {
  mTable16 = table;
  mPoints = points;
  mCount = count;
  double x[kMaxPoints], y[kMaxPoints], c[kMaxPoints];
  long n = SortXYTable(x, y);
  for (long i = 0; i < n; ++i) {
    x[i] = 256 * x[i] + x[i];
    y[i] = 256 * y[i] + y[i];
  }
  if (n > 2)
    CalcSplineGraph16(n, x, y, c);
  else
    CalcNewtonGraph16(n, x, y, c);
}

long CSpline::SortXYTable(double* x, double* y) {
  int count = mPoints ? (mCount < 0 ? 0 : mCount > kMaxPoints ? kMaxPoints : mCount) : 0;
  bool taken[kMaxPoints] = {};
  long n = 0;
  for (int round = 0; round < count; ++round) {
    int pick = -1;
    int lowest = 9999;
    for (int i = 0; i < count; ++i) {
      if (!taken[i] && mPoints[i].h < lowest) {
        lowest = mPoints[i].h;
        pick = i;
      }
    }
    if (pick < 0) break;
    taken[pick] = true;
    const Point& p = mPoints[pick];
    if (p.v < 0) continue;
    if (n > 0 && x[n - 1] == double(p.h)) continue;
    x[n] = p.h;
    y[n] = p.v;
    ++n;
  }
  return n;
}

void CSpline::MakeSplineTable(long n, double* x, double* y, double* z) {
  double h[kMaxPoints], d[kMaxPoints];
  z[0] = 0;
  z[n - 1] = 0;
  for (long i = 0; i < n - 1; ++i) {
    h[i] = x[i + 1] - x[i];
    d[i + 1] = (y[i + 1] - y[i]) / h[i];
  }
  z[1] = d[2] - d[1] - h[0] * z[0];
  d[1] = 2 * (x[2] - x[0]);
  for (long i = 1; i < n - 2; ++i) {
    double t = h[i] / d[i];
    z[i + 1] = d[i + 2] - d[i + 1] - z[i] * t;
    d[i + 1] = 2 * (x[i + 2] - x[i]) - h[i] * t;
  }
  z[n - 2] = z[n - 2] - h[n - 2] * z[n - 1];
  for (long i = n - 2; i >= 1; --i) z[i] = (z[i] - h[i] * z[i + 1]) / d[i];
}

long CSpline::GetSpline(long n, double t, double* x, double* y, double* z) {
  long i = 0, j = n - 1;
  while (i < j) {
    long k = (i + j) / 2;
    if (x[k] < t)
      i = k + 1;
    else
      j = k;
  }
  if (i > 0) --i;
  double h = x[i + 1] - x[i];
  double d = t - x[i];
  return long((((z[i + 1] - z[i]) * d / h + 3 * z[i]) * d +
               ((y[i + 1] - y[i]) / h - (2 * z[i] + z[i + 1]) * h)) * d + y[i]);
}

void CSpline::MakeNewtonTable(long n, double* x, double* y, double* c) {
  double w[kMaxPoints];
  for (long i = 0; i < n; ++i) {
    w[i] = y[i];
    for (long j = i - 1; j >= 0; --j) w[j] = (w[j + 1] - w[j]) / (x[i] - x[j]);
    c[i] = w[0];
  }
}

long CSpline::GetNewton(long n, double t, double* x, double* c) {
  double p = c[n - 1];
  for (long i = n - 2; i >= 0; --i) p = c[i] + (t - x[i]) * p;
  return long(p);
}

void CSpline::CalcSplineGraph(long n, double* x, double* y, double* z) {
  MakeSplineTable(n, x, y, z);
  FillTable<unsigned char, 255>(mTable, n, x, y, [&](double t) { return GetSpline(n, t, x, y, z); });
}

void CSpline::CalcNewtonGraph(long n, double* x, double* y, double* c) {
  MakeNewtonTable(n, x, y, c);
  FillTable<unsigned char, 255>(mTable, n, x, y, [&](double t) { return GetNewton(n, t, x, c); });
}

void CSpline::CalcSplineGraph16(long n, double* x, double* y, double* z) {
  MakeSplineTable(n, x, y, z);
  FillTable<unsigned short, 65535>(mTable16, n, x, y, [&](double t) { return GetSpline(n, t, x, y, z); });
}

void CSpline::CalcNewtonGraph16(long n, double* x, double* y, double* c) {
  MakeNewtonTable(n, x, y, c);
  FillTable<unsigned short, 65535>(mTable16, n, x, y, [&](double t) { return GetNewton(n, t, x, c); });
}
