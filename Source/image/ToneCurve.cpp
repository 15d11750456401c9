// Tone-curve engine.
//
// Entry points:
//   MakeToneCurve            the whole curve of a tagMAKETONEPARAM, for red, green and blue
//   MakeBrightnessCurve, MakeContrastCurve, MakeBalanceCurve, MakeGammaCurve,
//   MakeBlackMidWhiteCurve   single effects applied in place to a curve of doubles
//   MakeBlackWhiteCurve      a fresh piecewise-linear curve
//   Calc_Tone_Table_Gamma    an integer table through a set of points (linear or spline)
//   maketable_Gamma, spline_Gamma   the natural cubic spline under it
//
// A curve is held as n doubles, entry i starting at i, and each effect maps every value in
// place, so effects compose in a fixed order: brightness and contrast (the channel's, then
// the master's), balance, the custom curves, gamma, then black, middle and white. Only the
// last step truncates, into 32-bit words. Gammas above 1 may bend the dark end of the curve
// along a spline through the database's bending points, which joins the plain gamma curve at
// the bending limit. The working curves and the spline's table and scratch arrays are module
// statics, so the engine takes no memory and serves one caller at a time.
#include "ToneCurve.h"

#include <algorithm>
#include <cmath>

#include "MacTypes.h"

namespace {

constexpr unsigned long kMaxEntries = 65536;

double sCurves[3][kMaxEntries];
uint32_t sSplineTable[kMaxEntries];
double sSplineH[256];  // interval widths
double sSplineD[256];  // slopes, then the eliminated diagonal

// Index of a curve value into a table of n entries.
unsigned long IndexOf(double x, unsigned long n) {
  if (!(x > 0)) return 0;
  unsigned long i = static_cast<unsigned long>(x);
  return i < n ? i : n - 1;
}

void BrightnessAndContrast(double* curve, unsigned char b, unsigned char c, unsigned long n) {
  if (b == 128 && c == 128) return;
  if (b == 128) {
    MakeContrastCurve(curve, c, n);
  } else if (c == 128) {
    MakeBrightnessCurve(curve, b, n);
  } else if (c < 128) {
    MakeContrastCurve(curve, c, n);
    MakeBrightnessCurve(curve, b, n);
  } else {
    MakeBrightnessCurve(curve, b, n);
    MakeContrastCurve(curve, c, n);
  }
}

bool NeutralPoints(const tagMAKETONEPARAM& p, int ch) {
  const uint32_t last = p.entries - 1;
  return p.black[ch] == 0 && p.white[ch] == last && p.middle[ch] == (p.white[ch] + 1) / 2;
}

}  // namespace

void MakeBrightnessCurve(double* curve, unsigned char b, unsigned long n) {
  const double nd = double(n);
  const double last = double(n - 1);
  const double half = double(n / 2);
  if (b < 128) {
    const double k = double(b) * b * nd;
    const double bend = 256.0 * (int(b) - 128);
    const double shift = (int(b) - 128) * nd / 256.0;
    for (unsigned long i = 0; i < n; ++i) {
      const double x = curve[i];
      curve[i] = x < half ? k * x / (16384.0 * nd + bend * x) : x + shift;
    }
    return;
  }
  const int d = 256 - b;
  const double k = double(d) * d * nd;
  const double bend = 256.0 * (d - 128);
  const double shift = (d - 128) * nd / 256.0;
  for (unsigned long i = 0; i < n; ++i) {
    const double y = last - curve[i];
    curve[i] = y < half ? last - k * y / (16384.0 * nd + bend * y) : last - (y + shift);
  }
}

void MakeContrastCurve(double* curve, unsigned char c, unsigned long n) {
  const double nd = double(n);
  if (c < 128) {
    for (unsigned long i = 0; i < n; ++i)
      curve[i] = (2.0 * c * curve[i] + 128.0 * nd - double(c) * nd) / 256.0;
    return;
  }
  // An S-curve: f on the lower half and its mirror image on the upper half.
  const double last = double(n - 1);
  const double half = double(n / 2);
  const double k = nd * double(256 - c) * double(256 - c);
  const double base = double(c) * c * nd;
  const double bend = 1024.0 * (int(c) - 128);
  auto f = [&](double v) { return k * v / (base - bend * v); };
  for (unsigned long i = 0; i < n; ++i) {
    const double x = curve[i];
    curve[i] = x < half ? f(x) : last - f(last - x);
  }
}

void MakeBalanceCurve(double* curve, unsigned char c, unsigned long n) {
  const double last = double(n - 1);
  if (c >= 128) {
    const double div = 384.0 - c;
    for (unsigned long i = 0; i < n; ++i) curve[i] = std::min(curve[i] * 256.0 / div, last);
    return;
  }
  for (unsigned long i = 0; i < n; ++i) curve[i] = curve[i] * (128.0 + c) / 256.0;
}

void MakeGammaCurve(double* curve, float gamma, unsigned long n, const KunekuneData& k) {
  const double last = double(n - 1);
  const double exponent = 1.0 / gamma;
  double limit = 0;
  const uint32_t count = std::min(k.count, kMaxBendingPoints);
  // A point read from a file can lie beyond 16 bits: held to the top before it becomes a word.
  auto word = [](double v) { return uint32_t(std::min(std::max(v, 0.0), 65535.0)); };
  // Fewer than two points give no bending limit.
  if (gamma > 1.0f && count >= 2) {
    uint32_t points[2 * kMaxBendingPoints];
    for (uint32_t i = 0; i < count; ++i) {
      points[2 * i] = k.x[i];
      points[2 * i + 1] = word(65536.0 * std::pow(k.y[i] / 65536.0, 2.2222 / gamma));
    }
    // The point at the limit lies on the plain gamma curve, so the bend joins it there.
    const uint32_t at = count - 2;
    points[2 * at + 1] = word(65536.0 * std::pow(k.x[at] / 65536.0, exponent));
    // The points are in 16-bit units; a shorter curve takes them in its own scale, which
    // the table does by its input range (a 256-entry curve would else refuse them all and
    // read a table left from another curve). Points the table refuses bend nothing.
    if (Calc_Tone_Table_Gamma(65536, static_cast<unsigned char>(count), points, n, sSplineTable) == 0)
      limit = k.x[at] * (double(n) / 65536.0);
  }
  for (unsigned long i = 0; i < n; ++i) {
    const double x = curve[i];
    curve[i] = x < limit ? double(sSplineTable[IndexOf(x, kMaxEntries)])
                         : last * std::pow(x / last, exponent);
  }
}

void MakeBlackMidWhiteCurve(double* curve, unsigned long black, unsigned long middle,
                            unsigned long white, unsigned long n, const KunekuneData& k) {
  const double last = double(n - 1);
  const double b = double(black);
  const double w = double(white);
  for (unsigned long i = 0; i < n; ++i) {
    const double x = curve[i];
    if (x <= b)
      curve[i] = 0;
    else if (x >= w)
      curve[i] = last;
    else
      curve[i] = (x - b) * last / (w - b);
  }
  // A middle point outside black .. white has no gamma that puts it at the centre (the log
  // would be of a non-positive number, or the gamma 0 or negative): it counts as neutral.
  if (middle <= black || middle >= white) return;
  const float gamma = float(std::log(double(middle - black) / double(white - black)) / std::log(0.5));
  MakeGammaCurve(curve, gamma, n, k);
}

void MakeBlackWhiteCurve(double* curve, unsigned long inLow, unsigned long inHigh,
                         unsigned long outLow, unsigned long outHigh, unsigned long n) {
  const double last = double(n - 1);
  for (unsigned long i = 0; i < n; ++i) {
    if (i <= inLow)
      curve[i] = 0;
    else if (i >= inHigh)
      curve[i] = last;
    else
      curve[i] = double(outLow) +
                 (double(outHigh) - double(outLow)) * double(i - inLow) / double(inHigh - inLow);
  }
}

void maketable_Gamma(unsigned char count, const double* x, const double* y, double* z) {
  const int n = count;
  double* h = sSplineH;
  double* d = sSplineD;
  z[0] = 0;
  z[n - 1] = 0;
  for (int i = 0; i < n - 1; ++i) {
    h[i] = x[i + 1] - x[i];
    d[i] = (y[i + 1] - y[i]) / h[i];
  }
  // Rows 1 .. n-2 of h[i-1] z[i-1] + 2 (h[i-1] + h[i]) z[i] + h[i] z[i+1] = d[i] - d[i-1].
  for (int i = 1; i < n - 1; ++i) z[i] = d[i] - d[i - 1];
  if (n < 3) return;
  d[1] = 2 * (h[0] + h[1]);
  for (int i = 2; i < n - 1; ++i) {
    const double m = h[i - 1] / d[i - 1];
    d[i] = 2 * (h[i - 1] + h[i]) - m * h[i - 1];
    z[i] -= m * z[i - 1];
  }
  z[n - 2] /= d[n - 2];
  for (int i = n - 3; i >= 1; --i) z[i] = (z[i] - h[i] * z[i + 1]) / d[i];
}

double spline_Gamma(unsigned char count, double t, const double* x, const double* y,
                    const double* z) {
  int lo = 0;
  int hi = count - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (x[mid] < t)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo > 0) --lo;
  if (lo > count - 2) lo = count - 2;
  const double h = x[lo + 1] - x[lo];
  const double u = t - x[lo];
  return y[lo] + u * ((y[lo + 1] - y[lo]) / h - h * (2 * z[lo] + z[lo + 1])) + 3 * z[lo] * u * u +
         (z[lo + 1] - z[lo]) / h * u * u * u;
}

short Calc_Tone_Table_Gamma(unsigned long range, unsigned char count, const uint32_t* points,
                            unsigned long entries, uint32_t* table) {
  if (range < 2) return kToneBadRange;
  if (count < 2) return kToneFewPoints;
  if (entries < 2) return kToneBadEntries;
  for (int i = 0; i < count; ++i) {
    if (points[2 * i] >= range) return kToneBadX;
    if (points[2 * i + 1] >= range) return kToneBadY;
    if (i > 0 && points[2 * i] <= points[2 * i - 2]) return kToneXNotRising;
  }

  if (count == 2) {
    const int64_t x0 = int64_t(points[0]) * int64_t(entries - 1) / int64_t(range - 1);
    const int64_t y0 = int64_t(points[1]) * int64_t(entries - 1) / int64_t(range - 1);
    const int64_t x1 = int64_t(points[2]) * int64_t(entries - 1) / int64_t(range - 1);
    const int64_t y1 = int64_t(points[3]) * int64_t(entries - 1) / int64_t(range - 1);
    for (unsigned long i = 0; i < entries; ++i) {
      const int64_t ii = int64_t(i);
      if (ii < x0)
        table[i] = uint32_t(y0);
      else if (ii < x1)
        table[i] = uint32_t(y0 + (y1 - y0) * (ii - x0) / (x1 - x0));
      else
        table[i] = uint32_t(y1);
    }
    return 0;
  }

  double x[256];
  double y[256];
  double z[256];
  const double scale = double(entries) / double(range);
  for (int i = 0; i < count; ++i) {
    x[i] = points[2 * i] * scale;
    y[i] = points[2 * i + 1] * scale;
  }
  maketable_Gamma(count, x, y, z);
  const double top = double(entries - 1);
  const unsigned long first = static_cast<unsigned long>(x[0]);
  const double end = std::floor(x[count - 1]) + scale;
  uint32_t value = uint32_t(y[0]);
  unsigned long i = 0;
  for (; i <= first && i < entries; ++i) table[i] = value;
  for (; double(i) < end && i < entries; ++i) {
    const double v = spline_Gamma(count, double(i), x, y, z);
    value = v <= 0 ? 0 : v >= top ? uint32_t(top) : uint32_t(v);
    table[i] = value;
  }
  for (; i < entries; ++i) table[i] = value;
  return 0;
}

short MakeToneCurve(unsigned char*, const tagMAKETONEPARAM* p, const tagMRGBSETD* input,
                    tagMRGBSETD* output, const KunekuneData& points) {
  if (!p || !input || !output) return paramErr;
  const unsigned long n = p->entries;
  if (n < 2 || n > kMaxEntries) return paramErr;

  for (auto& curve : sCurves)
    for (unsigned long i = 0; i < n; ++i) curve[i] = double(i);

  for (int ch = 0; ch < 3; ++ch)
    BrightnessAndContrast(sCurves[ch], p->brightness[ch + 1], p->contrast[ch + 1], n);
  for (auto& curve : sCurves) BrightnessAndContrast(curve, p->brightness[0], p->contrast[0], n);

  for (int ch = 0; ch < 3; ++ch)
    if (p->balance[ch + 1] != 128) MakeBalanceCurve(sCurves[ch], p->balance[ch + 1], n);

  for (int ch = 0; ch < 3; ++ch) {
    double* curve = sCurves[ch];
    for (unsigned long i = 0; i < n; ++i) {
      const double x = input[IndexOf(curve[i], n)].value[ch + 1];
      curve[i] = input[IndexOf(x, n)].value[kToneMaster];
    }
  }

  for (int ch = 0; ch < 3; ++ch)
    if (p->gamma[ch + 1] != 1.0f) MakeGammaCurve(sCurves[ch], p->gamma[ch + 1], n, points);
  if (p->gamma[0] != 1.0f)
    for (auto& curve : sCurves) MakeGammaCurve(curve, p->gamma[0], n, points);

  for (int ch = 0; ch < 3; ++ch)
    if (!NeutralPoints(*p, ch + 1))
      MakeBlackMidWhiteCurve(sCurves[ch], p->black[ch + 1], p->middle[ch + 1], p->white[ch + 1],
                             n, points);
  if (!NeutralPoints(*p, 0))
    for (auto& curve : sCurves)
      MakeBlackMidWhiteCurve(curve, p->black[0], p->middle[0], p->white[0], n, points);

  const double scale = double(p->outputRange) / double(n);
  for (int ch = 0; ch < 3; ++ch) {
    for (unsigned long i = 0; i < n; ++i) {
      const double v = sCurves[ch][i] * scale;
      const uint32_t word = !(v > 0) ? 0 : v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(v);
      output[p->reverse ? n - 1 - i : i].value[ch + 1] = word;
    }
  }
  return 0;
}
