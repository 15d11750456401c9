#include "STADPhotoAnalysis.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "STADDensity.h"
#include "STADLevelRange.h"
#include "STADTableShape.h"

namespace {

constexpr int32_t kChangeLimit10 = 128;
constexpr uint16_t kCodeLimited = 0x0008;
constexpr int kMaxSamples = 11;  // points spaced in level, and again in count

// The cumulative heaps, fixed module storage.
uint32_t SumHeap[256];
uint32_t SumHeap2[65536];

struct SThreshold {
  int32_t count;
  int32_t level;  // the first level whose cumulative count reaches it, -1 when none does
};

// The cumulative table, the level of every threshold and the two levels around the half count.
void CumulativePass(const uint32_t* heap, int32_t levels, uint32_t* sum, SThreshold* thresholds, int n,
                    int32_t half, int32_t* halfLow, int32_t* halfHigh) {
  for (int t = 0; t < n; ++t) thresholds[t].level = -1;
  *halfLow = *halfHigh = -1;
  uint32_t s = 0;
  for (int32_t i = 0; i < levels; ++i) {
    s += heap[i];
    sum[i] = s;
    const int32_t v = int32_t(s);
    for (int t = 0; t < n; ++t)
      if (thresholds[t].level == -1 && v >= thresholds[t].count) thresholds[t].level = i;
    if (*halfHigh != -1) continue;
    if (v == half) {
      *halfLow = *halfHigh = i;
    } else if (v < half) {
      *halfLow = i;
    } else {
      *halfHigh = i;
      if (*halfLow == -1) *halfLow = i;
    }
  }
}

double Median(const uint32_t* sum, int32_t levels, int32_t halfLow, int32_t halfHigh, double top) {
  // A heap that holds fewer samples than its count says never reaches the half.
  if (halfHigh == -1) halfHigh = levels - 1;
  if (halfLow == -1) halfLow = halfHigh;
  const double sl = sum[halfLow], sh = sum[halfHigh];
  double p = sl + sh > 0 ? (sl * halfHigh + halfLow * sh) / (sh + sl) : (halfLow + halfHigh) / 2.0;
  if (p < 0.001) p = 0.001;
  if (p > top) p = top;
  return p;
}

// The gamma of the cumulative table between two levels; false when it cannot be fitted.
bool FitGamma(const uint32_t* sum, int32_t iMin, int32_t iMax, uint32_t total, double effectBelow1,
              double effectFrom1, double limitPercent, double* gamma) {
  *gamma = 1.0;
  if (iMin < 0 || iMax <= iMin) return false;  // no slope over a single level
  const int32_t sumMin = int32_t(sum[iMin]), sumMax = int32_t(sum[iMax]);
  double px[2 * kMaxSamples], py[2 * kMaxSamples];

  const int nx = iMax - iMin + 1 < kMaxSamples ? iMax - iMin + 1 : kMaxSamples;
  for (int i = 0; i < nx; ++i) {
    const int32_t ix = iMin + ((iMax - iMin) * i + (nx - 1) / 2) / (nx - 1);
    px[i] = ix;
    py[i] = sum[ix];
  }

  int ny = kMaxSamples;
  int32_t k = iMin;
  for (int i = 0; i < ny;) {
    const double q = ((double(sumMax) - sumMin) * i + (ny - 1) / 2.0) / (ny - 1.0);
    const int32_t t = int32_t(uint32_t(sumMin) + (q > 0 ? uint32_t(std::min(q, 4294967295.0)) : 0u));
    for (; k <= iMax; ++k) {
      const int32_t sk = int32_t(sum[k]);
      if (sk == t) {
        px[nx + i] = k;
        py[nx + i++] = t;
        break;
      }
      if (t > sk && k < iMax && int32_t(sum[k + 1]) > t) {
        px[nx + i] = k + double(t - sk) / (double(int32_t(sum[k + 1])) - sk);
        py[nx + i++] = t;
        break;
      }
    }
    if (k >= iMax) {
      ny = i;
      break;
    }
  }

  const int n = nx + ny;
  const double zero = total ? 1.0 / total : HUGE_VAL;
  double lx[2 * kMaxSamples], ly[2 * kMaxSamples];
  for (int i = 0; i < n; ++i) {
    const double x = px[i] - iMin, y = py[i];
    lx[i] = x >= zero ? std::log(x) : 0;
    ly[i] = y >= zero ? std::log(y) : 0;
  }
  double slope = 0, intercept = 0;
  if (!LinearMatching(lx, ly, n, &slope, &intercept)) return false;

  // A flat cumulative table (slope 0) measures an infinitely steep gamma.
  const double measured = slope != 0 ? 1 / slope : HUGE_VAL;
  const double effect = (measured < 1.0 ? effectBelow1 : effectFrom1) / 100;
  const double d = std::pow(measured, effect);
  double g = d != 0 ? 1 / d : HUGE_VAL;
  if (!(g == g)) return false;  // a falling fit: no gamma to take
  const double limit = limitPercent / 100;
  if (g > limit)
    g = limit;
  else if (limit != 0 && g < 1 / limit)
    g = 1 / limit;
  *gamma = g;
  return true;
}

// How far the range reaches out around the median: above 1 once the median lies in roughly
// the outer quarter on its side; infinite when the median sits just below the range.
double Enhancement(double width, double distance) {
  const double d = 1 + distance;
  const double v = d != 0 ? (width - distance * 3.0) / d : HUGE_VAL;
  return v < 1.0 ? 1.0 : std::sqrt(v);
}

// Widens the range at the end that lies relatively farther from its limit, to the relative
// distance of the other end.
void Shorten(int32_t& iMin, int32_t& iMax, double pHalf, double ratioLow, double ratioHigh) {
  if (ratioLow > ratioHigh) {
    const int32_t n = STADTrunc(pHalf * ratioHigh);
    if (iMin > n) iMin = n;
  } else {
    const int32_t n = STADTrunc(255 - (255 - pHalf) * ratioLow);
    if (iMax < n) iMax = n;
  }
}

uint16_t ClassifyExposure(uint16_t mode, double kd, double kl, int32_t iMin, int32_t iMax) {
  static const uint16_t kByMode[8] = {0, 0x3010, 0x3020, 0x3030, 0x3040, 0x3050, 0x3080, 0x3090};
  if (mode >= 1 && mode <= 7) return kByMode[mode];
  if (kd > 1.0) return iMin > 8 ? 0x3040 : iMax <= 223 ? 0x3020 : 0x3060;
  if (kl > 1.0) return iMax <= 246 ? 0x3050 : iMin > 31 ? 0x3030 : 0x3070;
  return 0x3000;
}

uint16_t ToLevel16(int64_t v) { return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v); }

}  // namespace

uint16_t AnalyzeGammaPhoto_ver10(const uint32_t* heap, uint32_t total, uint16_t effectBelow1, uint16_t effectFrom1,
                                 uint16_t gammaLimit, uint16_t exposureMode, uint16_t highlightClip,
                                 uint16_t shadowClip, float clipRatio, double* gamma, uint16_t* highlight,
                                 uint16_t* shadow) {
  const int32_t clipLight = std::max(1, STADTrunc(double(clipRatio) * (double(total) * highlightClip)));
  const int32_t clipShadow = std::max(1, STADTrunc(double(clipRatio) * (double(total) * shadowClip)));
  SThreshold th[2] = {{clipShadow, -1}, {int32_t(total - uint32_t(clipLight)), -1}};
  int32_t halfLow, halfHigh;
  CumulativePass(heap, 256, SumHeap, th, 2, int32_t(total >> 1), &halfLow, &halfHigh);
  int32_t iMin = th[0].level, iMax = th[1].level;
  STADWidenRange(iMin, iMax);

  const double pHalf = Median(SumHeap, 256, halfLow, halfHigh, 254.999);
  const double ww = iMax - iMin, ll = pHalf - iMin, hh = iMax - pHalf;
  const double kd = Enhancement(ww, ll), kl = Enhancement(ww, hh);
  const double ratioHigh = (255 - iMax) / (255 - pHalf), ratioLow = iMin / pHalf;

  // The light end pulled in towards the median enhanced by KD, on the scale of 0..255.
  int32_t iMaxEnh;
  if (std::isinf(kd)) {
    iMaxEnh = iMin - 1;
  } else {
    const int32_t e = STADTrunc(pHalf + (iMax - pHalf) * kd);
    if (e >= 255) {
      iMaxEnh = iMax;
    } else {
      iMaxEnh = STADTrunc(pHalf + ((iMax - pHalf) * (255 - pHalf) + 0.5 * (e - pHalf)) / (e - pHalf));
      if (iMaxEnh > 255) iMaxEnh = 255;
    }
  }

  uint16_t code = ClassifyExposure(exposureMode, kd, kl, iMin, iMax);
  switch (code) {
    case 0x3020:
    case 0x3040:
    case 0x3060: {  // dark side: the shadow end stays
      const int32_t keep = iMin;
      Shorten(iMin, iMax, pHalf, ratioLow, ratioHigh);
      iMax = std::min(iMax, iMaxEnh);
      iMin = std::max(iMin, keep);
      break;
    }
    case 0x3050: {  // light side
      const int32_t keep = iMax;
      Shorten(iMin, iMax, pHalf, ratioLow, ratioHigh);
      if (iMax > keep) iMax = keep + STADTrunc(0.5 + (iMax - keep) / kl);
      break;
    }
    case 0x3080: break;
    case 0x3090:
      iMin = 0;
      iMax = 255;
      break;
    default: Shorten(iMin, iMax, pHalf, ratioLow, ratioHigh); break;
  }
  if (iMin < 0) iMin = 0;
  if (iMax > 255) iMax = 255;
  if (iMin > iMax) iMin = 0, iMax = 255;
  if (STADLimitCut(iMin, iMax, kChangeLimit10)) code |= kCodeLimited;

  if (!FitGamma(SumHeap, iMin, iMax, total, effectBelow1, effectFrom1, gammaLimit, gamma)) {
    iMin = 0;
    iMax = 255;
  }
  *highlight = uint16_t(iMax);
  *shadow = uint16_t(iMin);
  return code;
}

uint16_t AnalyzeGammaPhoto_ver11(const uint32_t* heap, uint32_t total, double ratio,
                                 const int32_t params[kPhotoVer11Params], double* gamma, STonePoints* points) {
  const int32_t* p = params;
  auto volume = [&](int k) { return std::max(1, STADTrunc(0.5 + (double(p[k]) * total) * ratio)); };
  auto upper = [&](int k) { return int32_t(total - uint32_t(volume(k))); };
  enum { kHMax, kHMin, kMMax, kHTh1, kHTh2, kHTh3, kMMin, kSMax, kSMin, kSTh1, kSTh2, kSTh3, kCount };
  SThreshold th[kCount] = {
      {upper(kPhotoHighlightMaxVolume), -1}, {upper(kPhotoHighlightMinVolume), -1},
      {upper(kPhotoMidtoneMaxVolume), -1},   {upper(kPhotoHighlightTh1Volume), -1},
      {upper(kPhotoHighlightTh2Volume), -1}, {upper(kPhotoHighlightTh3Volume), -1},
      {volume(kPhotoMidtoneMinVolume), -1},  {volume(kPhotoShadowMaxVolume), -1},
      {volume(kPhotoShadowMinVolume), -1},   {volume(kPhotoShadowTh1Volume), -1},
      {volume(kPhotoShadowTh2Volume), -1},   {volume(kPhotoShadowTh3Volume), -1},
  };
  const int32_t median = std::max(1, STADTrunc(0.5 + total * 0.5));
  int32_t halfLow, halfHigh;
  CumulativePass(heap, 65536, SumHeap2, th, kCount, median, &halfLow, &halfHigh);
  const double pHalf = Median(SumHeap2, 65536, halfLow, halfHigh, 65534.999);
  uint16_t code = 0x3080;

  int64_t l[kCount];
  for (int t = 0; t < kCount; ++t) l[t] = th[t].level;
  for (int t : {kHMin, kMMin, kSMin})
    if (l[t] == -1) l[t] = 0;

  // The change limit, on the midtone pair (moving the thresholds along) and on the outer pair;
  // the excess is taken off the two ends in proportion to what each cuts.
  const int64_t limit = p[kPhotoChangeLimit];
  int64_t maxDif = 65535 - l[kMMax], minDif = l[kMMin], d = maxDif + minDif;
  if (d > limit) {
    const int64_t maxOrg = l[kMMax], minOrg = l[kMMin];
    l[kMMax] = std::min<int64_t>(65535, l[kMMax] + STADTrunc(0.5 + double(d - limit) * maxDif / d));
    l[kMMin] = std::max<int64_t>(0, limit + l[kMMax] - 65535);
    for (int t : {kHTh1, kHTh2, kHTh3}) l[t] = std::min<int64_t>(65535, l[t] + l[kMMax] - maxOrg);
    for (int t : {kSTh1, kSTh2, kSTh3}) l[t] = std::max<int64_t>(0, l[t] - (minOrg - l[kMMin]));
    code |= kCodeLimited;
  }
  maxDif = 65535 - l[kHMax], minDif = l[kSMin], d = maxDif + minDif;
  if (d > limit) {
    l[kHMax] = std::min<int64_t>(65535, l[kHMax] + STADTrunc(0.5 + double(d - limit) * maxDif / d));
    l[kSMin] = std::max<int64_t>(0, limit + l[kHMax] - 65535);
    code |= kCodeLimited;
  }
  l[kHMax] = std::max(l[kHMax], l[kMMax]);
  l[kSMin] = std::min(l[kSMin], l[kMMin]);

  // The second set of points, spaced over the span by the four factors, never across the median.
  int64_t hMin2 = l[kHMax], mMax2 = l[kHMax], mMin2 = l[kSMin], sMax2 = l[kSMin];
  const int64_t span = l[kHMax] - l[kSMin];
  if (span > 1) {
    auto w = [&](int k) { return STADTrunc(0.9 + (double(p[k]) * span) * ratio); };
    hMin2 = l[kHMax] - w(kPhotoHighlightMinFactor);
    mMax2 = l[kHMax] - w(kPhotoMidtoneMaxFactor);
    mMin2 = l[kSMin] + w(kPhotoMidtoneMinFactor);
    sMax2 = l[kSMin] + w(kPhotoShadowMaxFactor);
    hMin2 = std::max<int64_t>(hMin2, STADTrunc(pHalf + 0.99));
    mMax2 = std::max<int64_t>(mMax2, STADTrunc(pHalf + 0.5));
    mMin2 = std::min<int64_t>(mMin2, STADTrunc(pHalf + 0.5));
    sMax2 = std::min<int64_t>(sMax2, STADTrunc(pHalf + 0.01));
  }

  FitGamma(SumHeap2, int32_t(l[kMMin]), int32_t(l[kMMax]), total, p[kPhotoEffectBelow1], p[kPhotoEffectFrom1],
           p[kPhotoGammaLimit], gamma);

  // Catchlight and solid: beyond the outer thresholds by the geometric mean of the widths
  // between the three thresholds of each end.
  auto width = [](int64_t a, int64_t b) { return double(std::max<int64_t>(1, a - b + 1)); };
  int32_t enh = STADTrunc(std::sqrt(width(l[kHTh1], l[kHTh2]) * width(l[kHTh2], l[kHTh3])));
  enh = STADTrunc((double(p[kPhotoCatchlightWidth]) * enh) * ratio);
  points->catchlight = ToLevel16(l[kHTh1] + enh);
  enh = STADTrunc(std::sqrt(width(l[kSTh2], l[kSTh1]) * width(l[kSTh3], l[kSTh2])));
  enh = STADTrunc((double(p[kPhotoSolidWidth]) * enh) * ratio);
  points->solid = ToLevel16(l[kSTh1] - enh);

  points->highlightMax = ToLevel16(l[kHMax]);
  points->highlightMin = ToLevel16(std::min(l[kHMin], hMin2));
  points->midtoneMax = ToLevel16(std::min(l[kMMax], mMax2));
  points->midtoneMin = ToLevel16(std::max(l[kMMin], mMin2));
  points->shadowMax = ToLevel16(std::max(l[kSMax], sMax2));
  points->shadowMin = ToLevel16(l[kSMin]);
  return code;
}
