// Tone-curve engine: look-up curves made from brightness, contrast, balance, gamma, black,
// middle and white points and custom curves. See ToneCurve.cpp for the method.
#pragma once
#include <cstdint>

// Per-channel groups hold four entries: master, red, green, blue. The master entry acts on
// all three colour channels after the channel's own entry.
enum { kToneMaster = 0, kToneRed = 1, kToneGreen = 2, kToneBlue = 3 };

// The tone settings of the tone page, the database or a scan without user interface.
struct SToneParam {
  uint32_t brightness[4];  // 0..255, 128 neutral; only the low byte is used
  uint32_t contrast[4];    // 0..255, 128 neutral; only the low byte is used
  double gamma[4];         // 1.0 neutral
  uint32_t black[4];       // 0..255
  uint32_t middle[4];      // 0..255
  uint32_t white[4];       // 0..255
  // As many entries as the curve being made: bytes for 256 entries or fewer, else 16-bit.
  const void* curve[4];
};

// The engine's settings; points are in the scale of the curve (0 .. entries - 1).
struct tagMAKETONEPARAM {
  uint32_t entries;
  uint32_t outputRange;  // results are scaled by outputRange / entries
  uint8_t reverse;       // 1: entry i is written at entries - 1 - i
  uint32_t black[4];
  uint32_t middle[4];
  uint32_t white[4];
  uint8_t brightness[4];
  uint8_t contrast[4];
  uint8_t balance[4];    // the master entry is not used
  float gamma[4];
};

// One curve entry for all channels.
struct tagMRGBSETD {
  uint32_t value[4];  // master, red, green, blue
};

// Bending points of the gamma curve, in 16-bit units.
constexpr uint32_t kMaxBendingPoints = 15;
struct KunekuneData {
  uint32_t count;
  uint32_t x[kMaxBendingPoints];
  uint32_t y[kMaxBendingPoints];
};

// Result codes of the spline table.
constexpr short kToneBadRange = 0x10;
constexpr short kToneBadX = 0x20;
constexpr short kToneBadY = 0x21;
constexpr short kToneXNotRising = 0x22;
constexpr short kToneFewPoints = 0x30;
constexpr short kToneBadEntries = 0x40;

// The whole curve: writes the red, green and blue words of output. Returns 0, or paramErr for
// a null record or a number of entries outside 2 .. 65536. The first argument is not used.
short MakeToneCurve(unsigned char*, const tagMAKETONEPARAM* param, const tagMRGBSETD* input,
                    tagMRGBSETD* output, const KunekuneData& points);

void MakeBrightnessCurve(double* curve, unsigned char brightness, unsigned long n);
void MakeContrastCurve(double* curve, unsigned char contrast, unsigned long n);
void MakeBalanceCurve(double* curve, unsigned char balance, unsigned long n);
void MakeGammaCurve(double* curve, float gamma, unsigned long n, const KunekuneData& points);
void MakeBlackMidWhiteCurve(double* curve, unsigned long black, unsigned long middle,
                            unsigned long white, unsigned long n, const KunekuneData& points);
// A fresh piecewise-linear curve: 0 up to inLow, outLow to outHigh between, N - 1 from inHigh.
void MakeBlackWhiteCurve(double* curve, unsigned long inLow, unsigned long inHigh,
                         unsigned long outLow, unsigned long outHigh, unsigned long n);

// Fills entries words of table through count (x, y) pairs given in a range of inputRange.
short Calc_Tone_Table_Gamma(unsigned long inputRange, unsigned char count,
                            const uint32_t* points, unsigned long entries, uint32_t* table);
// Natural cubic spline: z gets the second derivatives divided by 6; then the value at t.
void maketable_Gamma(unsigned char count, const double* x, const double* y, double* z);
double spline_Gamma(unsigned char count, double t, const double* x, const double* y,
                    const double* z);
