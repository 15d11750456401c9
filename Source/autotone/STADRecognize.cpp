/*
 * Decides the document type from one density heap and two edge heaps per channel. MeasureChannel
 * characterises a channel's heaps into the global info records and finds the populated range,
 * LineConstant combines that range with the slope of each edge heap, and Conclude sets the
 * constants against the thresholds. The constants and their means travel through globals, so they
 * must be written before a ConclusionOfCriteria function runs. Heaps, sample counts and RatioParam
 * must be ready before recognition starts.
 */
#include "STADRecognize.h"

#include <cmath>

#include "STADState.h"

tagHEAP_LOG_INFO HeapInfoDensityM, HeapInfoEdgeMx, HeapInfoEdgeMy;
tagHEAP_LOG_INFO HeapInfoDensityR, HeapInfoEdgeRx, HeapInfoEdgeRy;
tagHEAP_LOG_INFO HeapInfoDensityG, HeapInfoEdgeGx, HeapInfoEdgeGy;
tagHEAP_LOG_INFO HeapInfoDensityB, HeapInfoEdgeBx, HeapInfoEdgeBy;
double KxM, KyM, KxR, KxG, KxB, KyR, KyG, KyB, Kx, Ky;
float paraSTAD_PureText_ALL, paraSTAD_Text_ALL, paraSTAD_Photo_ALL, paraSTAD_Photo_ONE, paraSTAD_PurePhoto_ALL;

namespace {

const double kLn10 = std::log(10.0);
double Log10(double x) { return std::log(x) / kLn10; }

// The clipped log heights of the heap being characterised.
double gClippedHeight[256];

// The seven borders, in walking order: 10, 20, 40, 50, 60, 80, 90 %.
constexpr int kBorders = 7;
constexpr double kBorderFraction[kBorders] = {0.1, 0.2, 0.4, 0.5, 0.6, 0.8, 0.9};
constexpr int kMedian = 3;

struct SChannel {
  const uint32_t* density;
  const uint32_t* edgeX;
  const uint32_t* edgeY;
  uint32_t densityCount;
  uint32_t edgeXCount;
  uint32_t edgeYCount;
  tagHEAP_LOG_INFO* densityInfo;
  tagHEAP_LOG_INFO* edgeXInfo;
  tagHEAP_LOG_INFO* edgeYInfo;
};

// Characterises the channel's three heaps (all of them, even after a failure) and measures
// the populated width of its density heap. False when a heap cannot be judged.
bool MeasureChannel(const SChannel& c, double* range) {
  uint8_t s1 = CharacterizeHeapOnLog(c.density, c.densityCount, c.densityInfo);
  uint8_t s2 = CharacterizeHeapOnLog(c.edgeX, c.edgeXCount, c.edgeXInfo);
  uint8_t s3 = CharacterizeHeapOnLog(c.edgeY, c.edgeYCount, c.edgeYInfo);
  if (s1 || s2 || s3) return false;
  const uint32_t edges = c.edgeXCount + c.edgeYCount;
  // The edge levels are weighted by sample count: level 3 from 1000 samples and 4 from 3000 give
  // 3.75. Capping the result at the density heap's own mean log count keeps the threshold from
  // rising above its fullest bin, so a range is found.
  double level = (c.edgeXInfo->LogLevel * c.edgeXCount + c.edgeYInfo->LogLevel * c.edgeYCount) / double(edges);
  if (level - c.densityInfo->LogLevel > 0) level = c.densityInfo->LogLevel;
  SeekRangeOverHeap(c.density, level, c.densityInfo);
  *range = double(c.densityInfo->RangeLast - c.densityInfo->RangeFirst + 1);
  return true;
}

// This is a quarter of slope times range: slope -0.02 over 200 levels gives 64 * -0.02 * 200 / 256
// = -1.
double LineConstant(const tagHEAP_LOG_INFO* edge, double range) { return 64 * EstimeteLine_K(edge, 3) * range / 256; }

void CopyThresholds() {
  paraSTAD_PureText_ALL = IPPforSTAD.RatioParam[1];
  paraSTAD_Text_ALL = IPPforSTAD.RatioParam[2];
  paraSTAD_Photo_ALL = IPPforSTAD.RatioParam[3];
  paraSTAD_Photo_ONE = IPPforSTAD.RatioParam[4];
  paraSTAD_PurePhoto_ALL = IPPforSTAD.RatioParam[5];
}

// The rules over n channels' constants kx[c], ky[c] and their means mx, my; the first that
// holds decides. All comparisons are strict, so a NaN constant fails every one of them.
uint16_t Conclude(const double* kx, const double* ky, int n, double mx, double my) {
  CopyThresholds();
  const double pt = paraSTAD_PureText_ALL, tx = paraSTAD_Text_ALL, ph = paraSTAD_Photo_ALL,
               p1 = paraSTAD_Photo_ONE, pp = paraSTAD_PurePhoto_ALL;
  auto all = [&](auto pred) {
    for (int c = 0; c < n; ++c)
      if (!pred(kx[c]) || !pred(ky[c])) return false;
    return true;
  };
  if (all([&](double v) { return v > pt; })) return kDocPureText;
  if (all([&](double v) { return v > tx; })) return kDocText;
  const bool abovePhoto = all([&](double v) { return v > ph; });
  bool eachChannelOneAbove = true, oneChannelBothAbove = false;
  for (int c = 0; c < n; ++c) {
    if (!(kx[c] > tx || ky[c] > tx)) eachChannelOneAbove = false;
    if (kx[c] > tx && ky[c] > tx) oneChannelBothAbove = true;
  }
  // One strong direction can make up for a weak one. With tx -0.5 and ph -1.5, constants -0.1 and
  // -0.7 add up to -0.8, above 2 * tx = -1, so the page is text although -0.7 alone fails the text
  // rule.
  if (mx + my > 2 * tx && eachChannelOneAbove && abovePhoto) return kDocText;
  // One clear channel can carry the others if both means pass. With a single channel the means
  // equal its constants, so the text rule above has already returned.
  if (mx > tx && my > tx && oneChannelBothAbove && abovePhoto) return kDocText;
  if (all([&](double v) { return pp > v; })) return kDocPurePhoto;
  bool allXBelowPhoto = true, allYBelowPhoto = true, anyBelowOne = false;
  for (int c = 0; c < n; ++c) {
    if (!(ph > kx[c])) allXBelowPhoto = false;
    if (!(ph > ky[c])) allYBelowPhoto = false;
    if (p1 > kx[c] || p1 > ky[c]) anyBelowOne = true;
  }
  // Needs at least one x and one y constant not below ph, from whichever channels, and no constant
  // under p1.
  if (!allXBelowPhoto && !allYBelowPhoto && !anyBelowOne) return kDocIllustration;
  if (all([&](double v) { return tx > v; })) return kDocPhoto;
  // Constants that no rule claims end as illustration, and so does a set holding a NaN, which
  // fails every all() test above.
  return kDocIllustration;
}

}  // namespace

uint8_t CharacterizeHeapOnLog(const uint32_t* heap, uint32_t samples, tagHEAP_LOG_INFO* info) {
  const double logSum = Log10(double(samples));
  // Bins at or below the clip add no mass. A million samples give logSum 6; with RatioParam[0] at
  // 4 the clip is 2, and bins of 100 counts or fewer drop out.
  double clip = logSum - IPPforSTAD.RatioParam[0];
  if (clip < 0) clip = 0;

  // An empty heap keeps both defaults, so it leaves by the same start == end return as a heap with
  // one level.
  int start = 255, end = 255;
  for (int b = 0; b < 256; ++b)
    if (heap[b]) {
      start = b;
      break;
    }
  for (int b = 255; b >= 0; --b)
    if (heap[b]) {
      end = b;
      break;
    }
  double rawSum = 0, total = 0;
  uint32_t occupied = 0;
  for (int b = 0; b < start; ++b) gClippedHeight[b] = 0;
  for (int b = start; b < 256; ++b) {
    double h = 0;
    if (heap[b]) {
      h = Log10(double(heap[b]));
      rawSum += h;
      ++occupied;
    }
    gClippedHeight[b] = h - clip > 0 ? h - clip : 0;
    total += gClippedHeight[b];
  }
  info->Seg000_009.Start = start;
  info->Seg090_100.End = end;
  info->LogSumCount = occupied;
  // Uses the unclipped heights, so this is the log of the geometric mean count of the occupied
  // bins. For an empty heap it is 0 / 0, and the status returned next tells the caller not to use
  // it.
  info->LogLevel = rawSum / occupied;
  if (start == end) return kHeapLogTooFewLevels;

  double border[kBorders], position[kBorders];
  bool found[kBorders];
  for (int k = 0; k < kBorders; ++k) {
    border[k] = kBorderFraction[k] * total;
    position[k] = -1.0;
    found[k] = false;
  }
  info->Seg000_009.End = info->Seg010_019.End = info->Seg020_039.End = info->Seg040_059.End =
      info->Seg060_079.End = info->Seg080_089.End = -1.0;
  info->Seg010_019.Start = info->Seg020_039.Start = info->Seg040_059.Start = info->Seg060_079.Start =
      info->Seg080_089.Start = info->Seg090_100.Start = -1.0;
  info->MedianPosition = -1.0;

  double cum = 0;
  for (int b = start; b <= end; ++b) {
    const double old = cum, height = gClippedHeight[b];
    cum += height;
    for (int k = 0; k < kBorders; ++k) {
      // A bin of zero height leaves cum unchanged, so without this test an exact hit would slide
      // on to later bins.
      if (found[k]) continue;
      // An exact hit lies at the right edge of bin b, any other border inside the bin in
      // proportion to its height. Four bins of height 2 from bin 100 give total 8: the 10 %
      // border, 0.8, lies at 100.4 and the 50 % border, 4, at 102.
      if (cum == border[k]) {
        position[k] = b + 1;
        if (k == kMedian) info->MedianHeight = height;
      } else if (border[k] > old && cum > border[k]) {
        position[k] = b + (border[k] - old) / height;
        if (k == kMedian) info->MedianHeight = border[k] - old;
      } else {
        continue;
      }
      found[k] = true;
    }
  }
  for (int k = 0; k < kBorders; ++k)
    if (!found[k]) return kHeapLogBorderMissed;
  // Bin edges run over 0..256; this brings them onto a 0..255 scale.
  for (int k = 0; k < kBorders; ++k) position[k] = position[k] * 255 / 256;

  // Segment k runs from border k - 1 to border k; the median is not a segment border.
  tagHEAP_LOG_SEGMENT* seg[7] = {&info->Seg000_009, &info->Seg010_019, &info->Seg020_039, &info->Seg040_059,
                                 &info->Seg060_079, &info->Seg080_089, &info->Seg090_100};
  const int segmentEnd[6] = {0, 1, 2, 4, 5, 6};  // borders that end the first six segments
  for (int s = 0; s < 6; ++s) seg[s]->End = position[segmentEnd[s]];
  info->MedianPosition = position[kMedian];
  for (int s = 1; s < 7; ++s) seg[s]->Start = seg[s - 1]->End;
  double lower = 0;
  for (int s = 0; s < 7; ++s) {
    // Skipping the median gives the fourth segment border 4 less border 2, a fifth of the mass. A
    // mass of 1.6 over width 20 with logSum 6 gives 0.08 - 6 = -5.92.
    const double upper = s < 6 ? border[segmentEnd[s]] : total;
    seg[s]->Width = seg[s]->End - seg[s]->Start;
    seg[s]->LogDensity = (upper - lower) / seg[s]->Width - logSum;
    lower = upper;
  }
  info->MedianHeight -= logSum;
  return kHeapLogDone;
}

void SeekRangeOverHeap(const uint32_t* heap, double level, tagHEAP_LOG_INFO* info) {
  double t = std::exp(kLn10 * level);
  if (!(t > 0)) t = 0;  // NaN as well
  // Limited before the cast, because converting a double outside the 32-bit range is undefined.
  if (t > 4294967295.0) t = 4294967295.0;
  info->RangeThreshold = uint32_t(t);
  info->RangeFirst = info->RangeLast = -1;
  for (int b = 0; b < 256; ++b) {
    if (heap[b] < info->RangeThreshold) continue;
    if (info->RangeFirst < 0) info->RangeFirst = b;
    info->RangeLast = b;
  }
  // Replaces the mean log count from CharacterizeHeapOnLog, so MeasureChannel has to compare
  // against it before this call.
  info->LogLevel = level;
}

double EstimeteLine_K(const tagHEAP_LOG_INFO* info, int n) {
  const tagHEAP_LOG_SEGMENT* points[5];
  switch (n) {
    case 3:
      points[0] = &info->Seg020_039, points[1] = &info->Seg040_059, points[2] = &info->Seg060_079;
      break;
    case 4:
      points[0] = &info->Seg020_039, points[1] = &info->Seg040_059, points[2] = &info->Seg060_079;
      points[3] = &info->Seg080_089;
      break;
    case 5:
      points[0] = &info->Seg010_019, points[1] = &info->Seg020_039, points[2] = &info->Seg040_059;
      points[3] = &info->Seg060_079, points[4] = &info->Seg080_089;
      break;
    default:
      return 0;
  }
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (int i = 0; i < n; ++i) {
    // Each segment counts as one point at its centre. Points (100, -1), (120, -1.4) and (140,
    // -1.8) give (3 * -520 + 360 * 4.2) / (3 * 44000 - 360 * 360) = -48 / 2400 = -0.02.
    const double x = (points[i]->Start + points[i]->End) / 2, y = points[i]->LogDensity;
    sx += x;
    sy += y;
    sxy += x * y;
    sxx += x * x;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

uint16_t ConclusionOfCriteria_MONO() {
  const double kx[1] = {KxM}, ky[1] = {KyM};
  return Conclude(kx, ky, 1, Kx, Ky);
}

uint16_t ConclusionOfCriteria_RGB() {
  const double kx[3] = {KxR, KxG, KxB}, ky[3] = {KyR, KyG, KyB};
  return Conclude(kx, ky, 3, Kx, Ky);
}

uint8_t AdaptiveGammaDocumentRecognize_MONO(const tagSTAD_IMAGE_INFO* /*info*/, uint16_t* documentType) {
  const SChannel m = {HeapDensityM,    HeapEdgeMx,      HeapEdgeMy,      SampleOfDensityMONO, SampleOfEdgeMx,
                      SampleOfEdgeMy,  &HeapInfoDensityM, &HeapInfoEdgeMx, &HeapInfoEdgeMy};
  double range = 0;
  // On failure the line constants keep their values from an earlier call.
  if (!MeasureChannel(m, &range)) {
    *documentType = kDocUndetermined;
    return 0;
  }
  KxM = LineConstant(&HeapInfoEdgeMx, range);
  Kx = KxM;
  KyM = LineConstant(&HeapInfoEdgeMy, range);
  Ky = KyM;
  *documentType = ConclusionOfCriteria_MONO();
  return 0;
}

uint8_t AdaptiveGammaDocumentRecognize_RGB(const tagSTAD_IMAGE_INFO* /*info*/, uint16_t* documentType) {
  const SChannel channels[3] = {
      {HeapDensityR, HeapEdgeRx, HeapEdgeRy, SampleOfDensityRGB, SampleOfEdgeRx, SampleOfEdgeRy, &HeapInfoDensityR,
       &HeapInfoEdgeRx, &HeapInfoEdgeRy},
      {HeapDensityG, HeapEdgeGx, HeapEdgeGy, SampleOfDensityRGB, SampleOfEdgeGx, SampleOfEdgeGy, &HeapInfoDensityG,
       &HeapInfoEdgeGx, &HeapInfoEdgeGy},
      {HeapDensityB, HeapEdgeBx, HeapEdgeBy, SampleOfDensityRGB, SampleOfEdgeBx, SampleOfEdgeBy, &HeapInfoDensityB,
       &HeapInfoEdgeBx, &HeapInfoEdgeBy},
  };
  double range[3] = {0, 0, 0};
  bool judged = true;
  // There is no early exit, so all three channels' records are refreshed even when one cannot be
  // judged.
  for (int c = 0; c < 3; ++c)
    if (!MeasureChannel(channels[c], &range[c])) judged = false;
  if (!judged) {
    *documentType = kDocUndetermined;
    return 0;
  }
  // Both directions of a channel are scaled by that channel's own density range.
  KxR = LineConstant(&HeapInfoEdgeRx, range[0]);
  KxG = LineConstant(&HeapInfoEdgeGx, range[1]);
  KxB = LineConstant(&HeapInfoEdgeBx, range[2]);
  Kx = (KxR + KxG + KxB) / 3;
  KyR = LineConstant(&HeapInfoEdgeRy, range[0]);
  KyG = LineConstant(&HeapInfoEdgeGy, range[1]);
  KyB = LineConstant(&HeapInfoEdgeBy, range[2]);
  Ky = (KyR + KyG + KyB) / 3;
  *documentType = ConclusionOfCriteria_RGB();
  return 0;
}
