// Document-type recognition of the automatic tone engine.
//
//   AdaptiveGammaDocumentRecognize_MONO, _RGB   the document type from the counted heaps
//   CharacterizeHeapOnLog                       a heap on a logarithmic scale, in segments
//   SeekRangeOverHeap                           the populated width of a density heap
//   EstimeteLine_K                              slope of a line through central segments
//   ConclusionOfCriteria_MONO, _RGB             the line constants against the thresholds
//
// Each heap is looked at through the log10 of its bin counts, clipped at a depth below the
// log of the sample count (RatioParam[0]). The clipped log mass is cut at 10, 20, 40, 50, 60,
// 80 and 90 % into seven segments, each with a log density (mass per level width, less the log
// of the sample count). A least-squares line through the three central segments of an edge heap
// gives a slope: the edge heap of text (paper noise, then the few large steps of the strokes)
// keeps its log density over the central segments, a slope near 0, while the smooth gradients
// of a photo make it fall steeply, and flat colours with hard edges lie between. The slope
// times the populated width of the density heap (the levels whose count reaches the edge heaps'
// mean log level) is the line constant of a direction, across (x) and down (y) the lines, per
// channel. Five thresholds (RatioParam[1..5]) turn the constants into pure text, text, pure
// photo, photo or illustration. A heap with fewer than two occupied levels cannot be judged and
// gives the undetermined type. The info records and line constants stay readable after a call.
#pragma once
#include <cstdint>

#include "STADTypes.h"

struct tagHEAP_LOG_SEGMENT {
  double Start;
  double End;
  double Width;
  double LogDensity;
};

struct tagHEAP_LOG_INFO {
  tagHEAP_LOG_SEGMENT Seg000_009;
  tagHEAP_LOG_SEGMENT Seg010_019;
  tagHEAP_LOG_SEGMENT Seg020_039;
  tagHEAP_LOG_SEGMENT Seg040_059;
  double MedianPosition;
  double MedianHeight;
  tagHEAP_LOG_SEGMENT Seg060_079;
  tagHEAP_LOG_SEGMENT Seg080_089;
  tagHEAP_LOG_SEGMENT Seg090_100;
  uint32_t LogSumCount;   // occupied bins
  double LogLevel;        // mean log10 count of the occupied bins, or the level of the range
  uint32_t RangeThreshold;
  int32_t RangeLast;
  int32_t RangeFirst;
};

// Status of CharacterizeHeapOnLog.
constexpr uint8_t kHeapLogDone = 0;
constexpr uint8_t kHeapLogTooFewLevels = 1;
constexpr uint8_t kHeapLogBorderMissed = 129;

extern tagHEAP_LOG_INFO HeapInfoDensityM, HeapInfoEdgeMx, HeapInfoEdgeMy;
extern tagHEAP_LOG_INFO HeapInfoDensityR, HeapInfoEdgeRx, HeapInfoEdgeRy;
extern tagHEAP_LOG_INFO HeapInfoDensityG, HeapInfoEdgeGx, HeapInfoEdgeGy;
extern tagHEAP_LOG_INFO HeapInfoDensityB, HeapInfoEdgeBx, HeapInfoEdgeBy;
extern double KxM, KyM, KxR, KxG, KxB, KyR, KyG, KyB, Kx, Ky;
extern float paraSTAD_PureText_ALL, paraSTAD_Text_ALL, paraSTAD_Photo_ALL, paraSTAD_Photo_ONE,
    paraSTAD_PurePhoto_ALL;

// Always 0; the type is undetermined (0xF000) when a heap cannot be judged.
uint8_t AdaptiveGammaDocumentRecognize_MONO(const tagSTAD_IMAGE_INFO* info, uint16_t* documentType);
uint8_t AdaptiveGammaDocumentRecognize_RGB(const tagSTAD_IMAGE_INFO* info, uint16_t* documentType);

uint8_t CharacterizeHeapOnLog(const uint32_t* heap, uint32_t samples, tagHEAP_LOG_INFO* info);
void SeekRangeOverHeap(const uint32_t* heap, double level, tagHEAP_LOG_INFO* info);
// n: 3, 4 or 5 segments; 0 for any other n.
double EstimeteLine_K(const tagHEAP_LOG_INFO* info, int n);
uint16_t ConclusionOfCriteria_MONO();
uint16_t ConclusionOfCriteria_RGB();
