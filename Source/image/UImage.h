// Static operations on bands of pixels and on the tables that go with them: offscreens and
// colour tables, packed and offscreen rows, colour masking, gamma and tone tables, 8 and 16
// bits, colour to grey, black and white, negative, mirror, quarter turns and tone curves.
#pragma once
#include <cstdint>

#include "Quickdraw.h"
#include "TRect.h"
#include "ToneCurve.h"

class LGWorld;

// A band: bits per pixel 1 (most significant bit first, a set bit black), 8 or 16 (grey),
// 24 (red, green, blue), 32 (a spare byte, then red, green, blue) or 48 (red, green, blue
// 16-bit samples); 16-bit samples are in the processor's byte order.
struct SImageParam {
  uint32_t bitsPerPixel;
  uint32_t width;
  uint32_t height;
  uint32_t rowBytes;
  unsigned char* data;
};

// Three 16-bit samples a pixel that all hold one grey value (the six-table user gamma only).
constexpr uint32_t kGray48Layout = 128;

// The software colour-masking matrix: for output red, green and blue the weights of R, G, B,
// R², G², B², RG, GB and BR in 1/8192 units. Three terms make a linear matrix.
struct SMasking {
  uint32_t termCount;
  int32_t coefficient[3][9];
};

// The hardware masking table: 27 words in 1/8192 units, the sign in bit 15.
constexpr int kMaskingTableWords = 27;
typedef unsigned short MaskingTable[kMaskingTableWords];

// How a threshold is taken: not at all, as it is, remapped onto the device's curve, or
// moved through a gamma of 1.8.
enum ESFConvertBW { kSFConvertBWNone = 0, kSFConvertBWPlain = 1, kSFConvertBWCurve = 2, kSFConvertBWGamma = 3 };

class UImage {
 public:
  UImage() = delete;

  // Module statics: the default degamma curves (256 entries), the gamma-1.8 curve (65536),
  // whether ColorSync matches 16-bit samples, and the cached software masking matrix.
  // Initialize answers 0 or the Memory Manager's error; curves made before a failure stay.
  static OSErr Initialize();
  static void Terminate();
  static bool IsColorSync48bit();
  static unsigned char* GetDefDegammaCurve8();
  static unsigned short* GetDefDegammaCurve16();
  static unsigned short* GetSoftGamma18Curve();

  // 32-bit offscreen rows (rowBytes apart) to packed 24-bit rows and back.
  static void XRGBToRawData(unsigned long width, unsigned long height, unsigned long rowBytes,
                            unsigned char* xrgb, unsigned char* raw);
  static void XRGBToRawData(PixMap** pixMap, unsigned char* raw);
  static void RawDataToXRGB(unsigned long width, unsigned long height, unsigned long rowBytes,
                            unsigned char* raw, unsigned char* xrgb);
  static void RawDataToXRGB(unsigned char* raw, PixMap** pixMap);

  // New offscreens; a failure throws the class library's exception.
  static LGWorld* CreateOffscreen(const Rect& bounds, short depth, CTabHandle table, RGBColor* background);
  static LGWorld* CreateOffscreen(const LGWorld& world);
  // The world itself when its bounds are these, else (deleting it) a new 32-bit one.
  static LGWorld* UpdateOffscreen(LGWorld* world, const Rect& bounds, RGBColor* background);
  // 1 and 8 bits: mode 1 puts white at index 0, any other mode black. Else null.
  static CTabHandle CreateCTabHandle(short depth, short mode);

  // Masking from the device parameter database: the table is left as it was without a
  // record; the matrix is null then.
  static unsigned short* GetDownloadMaskingData(long id, unsigned char mode, long resolution,
                                                unsigned char sixteenBit, unsigned short* table);
  static SMasking* GetSoftMaskingData(long id, unsigned char mode, long resolution, unsigned char sixteenBit);
  static unsigned short* MakeLinearMasking(unsigned short* table);
  static void DoMaskingImage(SImageParam* band, const SMasking* masking);

  // Gamma and tone tables. Operations that make a buffer (kNewPtr, height + 4 packed rows)
  // answer it, or null for a depth they do not take or when memory runs out.
  static unsigned char* DoApplyGammaAnd8bitTo16bit(SImageParam* band, const unsigned short* red,
                                                   const unsigned short* green, const unsigned short* blue,
                                                   unsigned char* output);
  static void DoApplyGammaRGB48(SImageParam* band, const unsigned short* red, const unsigned short* green,
                                const unsigned short* blue);
  static unsigned char* Do16bitTo8bit(SImageParam* band, bool newBuffer);
  // The same into the caller's rows of width x samples bytes each; null for another depth.
  static unsigned char* Do16bitTo8bitInto(const SImageParam* band, unsigned char* output);
  static unsigned char* Do8bitTo16bit(SImageParam* band, unsigned char* output);
  static void DoApply8bitUserGamma(SImageParam* band, const unsigned char* red, const unsigned char* green,
                                   const unsigned char* blue, unsigned char* output);
  static void DoApply16bitUserGamma(SImageParam* band, const unsigned short* red, const unsigned short* green,
                                    const unsigned short* blue);
  static void DoApply16bitUserGamma(SImageParam* band, const unsigned short* red, const unsigned short* green,
                                    const unsigned short* blue, const unsigned short* red2,
                                    const unsigned short* green2, const unsigned short* blue2);

  static void DoColorToGray(const SImageParam& source, const SImageParam& destination, bool greenOnly);
  static void ChangeGammaOfThreshold(unsigned long& threshold, double gamma);
  // Sets the destination's row bytes; the last argument is not used.
  static void DoConvertToBW(const SImageParam& source, SImageParam& destination, unsigned long threshold,
                            ESFConvertBW mode, unsigned char);
  static void DoNegaPosi(SImageParam* band);
  static void DoInversion(SImageParam* band);
  // Direction 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn counter-clockwise.
  static void DoRotate(SImageParam* band, unsigned char direction, unsigned char* output);
  static void DoRotateBW(SImageParam* band, unsigned char direction, unsigned char* output);
  // Answers 0, the resampler's code, or -108; the destination's buffer is the caller's.
  static long DoScale75DPI(unsigned long resolution, const SImageParam& source, unsigned long* newResolution,
                           SImageParam* destination);

  // Tone curves (UImage.cpp). The curves made are 16-bit tables of 256 or 65536 entries;
  // points is a bending-point record of the device parameter database, or null.
  static void GetDefaultParam(SToneParam* param);
  static void GetDefaultToneCurve(unsigned short* red, unsigned short* green,
                                  unsigned short* blue, void* points);
  // Throws the Memory Manager's error when its work arrays cannot be had, paramErr for a
  // number of entries outside 2 .. 65536. A null output is not written.
  static void MakeToneCurve(SToneParam& param, unsigned short* red, unsigned short* green,
                            unsigned short* blue, long entries, void* points);
  static void MakeToneCurve(SToneParam& param, unsigned char* red, unsigned char* green,
                            unsigned char* blue, void* points);
  static void CurveFromBCG(unsigned char* curve, unsigned char brightness,
                           unsigned char contrast, double gamma, void* points);
  static void CurveFromBlackMiddleWhite(unsigned char* curve, unsigned long black,
                                        unsigned long middle, unsigned long white, void* points);
  // The record {u32 count, u32 skipped, count pairs (x, y)} as the module's bending points.
  static KunekuneData& TranslateWDParam(void* points);
};

// One 32-bit offscreen pixel from 1 or 3 samples: a zero byte, the samples, then the first
// sample again until three are written.
void CopyPixel_(unsigned char* destination, const unsigned char* source, unsigned char samples);

template <class T>
void MakeLinearCurve(T* table, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) table[i] = static_cast<T>(i);
}

// A rectangle from one resolution to another: left and right by the x resolutions, top and
// bottom by the y ones. Source and result may be the same. Made for double and unsigned
// long; the unsigned long form goes through double, truncated and held to 0 .. 4294967295.
template <class T>
void GetContrastBounds(long fromX, long fromY, const TRect<T>& source, long toX, long toY, TRect<T>& result);
template <class T>
void GetContrastBounds(long from, const TRect<T>& source, long to, TRect<T>& result) {
  GetContrastBounds<T>(from, from, source, to, to, result);
}
