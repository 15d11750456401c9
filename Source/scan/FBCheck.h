// Whether the light band of the expected pattern lies between two dark zones in a small strip
// of the glass, with parameters that depend on the scanner model.
//
//   FBCheckCalcScanArea   the strip to scan, in millimetres and in pixels at two resolutions
//   FBCheckExecute        the check of a scanned strip: the zones from the model's border lines
//   FBcheckFunc           the decision on the three zone means
//   GetFBcheckParam       a parameter record of one model type
//   GetDevType and the GetCheck... look-ups, CmToPixel_ and ConvertRes_
//
// The strip runs along the scan direction; two border lines cross it. Each zone keeps six rows
// away from a border, and the middle zone must be clearly lighter than both outer ones and
// within the band's thresholds, the outer ones darker than the dark threshold.
#pragma once
#include <cstdint>

#include "MacTypes.h"

enum EDevType : int32_t {
  kDevType0 = 0,
  kDevType1,
  kDevType2,
  kDevType3,
  kDevType4,
  kDevType5,
  kDevType6,
  kDevType7,
  kDevType8,
  kDevType9,
  kDevTypeOther = 10,
};

struct SDevName {
  const char* name;  // the model code and seven blanks; null on the last row
  EDevType type;
};
constexpr int kDevNameRows = 11;
extern const SDevName sDevName[kDevNameRows];

// The strip: lengths in millimetres, then pixels at the scan and at the basic resolution.
struct SFBCheckArea {
  uint16_t colorMode;
  double left, top, width, height;
  uint32_t scanResolution;
  uint32_t scanLeft, scanTop, scanWidth, scanHeight;
  uint32_t basicResolution;
  uint32_t basicLeft, basicTop, basicWidth, basicHeight;
};

// A scanned strip, one row after the other.
struct SFBCheckImage {
  uint32_t width;
  uint32_t rowBytes;
  uint32_t height;
  uint32_t resolution;
  uint16_t colorMode;
  const unsigned char* rows;
};

// What FBcheckFunc decides on: zone rows from..to, the upper bound excluded.
struct SFBCheckFuncParam {
  uint32_t width;
  uint32_t rowBytes;
  uint32_t height;
  uint8_t bandLow, bandHigh, dark, unused;
  uint32_t zone1From, zone1To;
  uint32_t zone2From, zone2To;
  uint32_t zone3From, zone3To;
};
static_assert(sizeof(SFBCheckFuncParam) == 40, "the check parameters are ten words");

struct SFBcheckParam {
  uint32_t length1, length2, length3, length4;
  uint8_t level1, level2;
  int32_t argument;
  uint32_t length5, length6;
  double ratio;
};

EDevType GetDevType(const char* name);
void GetCheckScanArea(double* left, double* top, double* width, double* height, EDevType type);
void GetCheckScanColorMode(unsigned short* mode, EDevType type);
void GetCheckBorderLine(double* first, double* second, EDevType type);
void GetCheckThreshold(unsigned char* bandLow, unsigned char* bandHigh, unsigned char* dark, EDevType type);

// Truncated to whole pixels, negatives 0.
uint32_t CmToPixel_(double resolution, double cm, EDevType type);
uint32_t ConvertRes_(double value, double from, double to, EDevType type);

// in: scan resolution, basic resolution, maximum width, maximum length. 0.
short FBCheckCalcScanArea(const char* name, const unsigned long in[4], SFBCheckArea* out);
// 0 when the check ran (answer 1 present, 0 absent); 1 for an image not in the model's check
// colour mode (answer 2); paramErr when a zone holds no rows of the image (answer 2).
short FBCheckExecute(const char* name, const SFBCheckImage* image, unsigned short* answer);
// 1 pattern present, 0 absent; a zone without rows answers 0.
short FBcheckFunc(const unsigned char* rows, const SFBCheckFuncParam* p);
void GetFBcheckParam(SFBcheckParam* p, int argument, int resolution, EDevType type);
