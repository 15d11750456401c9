// Inline unit and number helpers: inch, centimetre and pixel conversions, resolution
// changes (resolution 0 stands for 3200/48 dpi), rounding to hundredths, 16-bit halves of a
// word, and the small min, max and swap helpers.
#pragma once
#include <cmath>
#include <cstring>
#include <utility>

#include "MacTypes.h"
#include "TWAIN/TWAIN.h"
#include "UTwHelper.h"

constexpr double kCmPerInch = 2.54;
constexpr double kZeroResNumerator = 3200;
constexpr double kZeroResDenominator = 48;

inline double CmToInch_(double x) { return x / kCmPerInch; }
inline double InchToCm_(double x) { return kCmPerInch * x; }
inline double PixelToInch_(double resolution, double px) { return px / resolution; }
inline double PixelToCm_(double resolution, double px) { return kCmPerInch * px / resolution; }
inline double InchToPixel_(double resolution, double in) { return resolution * in; }
inline double CmToPixel_(double resolution, double cm) { return resolution * cm / kCmPerInch; }

// Declared without a general body: just the double and unsigned long versions below are defined,
// so another type compiles here but has nothing to link to.
template <class T>
T ConvertRes_(T value, T from, T to);

template <>
inline double ConvertRes_<double>(double value, double from, double to) {
  // Taken first, this also settles 0 to 0, so at most one resolution is zero in the branches
  // below.
  if (from == to) return value;
  // 100 pixels from resolution 0 to 600 give 100 * 48 * 600 / 3200 = 900, and the next branch
  // turns 900 back into 100.
  if (from == 0) return value * kZeroResDenominator * to / kZeroResNumerator;
  if (to == 0) return value * kZeroResNumerator / from / kZeroResDenominator;
  return value * to / from;
}

// Computed wide and held to 0..4294967295, so no product wraps.
template <>
inline unsigned long ConvertRes_<unsigned long>(unsigned long value, unsigned long from, unsigned long to) {
  constexpr unsigned long kMax = 0xFFFFFFFFul;
  if (from == to) return value;
  if (from == 0 || to == 0) {
    // Resolution 0 stands for a fraction, so this case goes through double and drops the decimals
    // at the end.
    double d = ConvertRes_<double>(double(value), double(from), double(to));
    if (!(d > 0)) return 0;
    // The limit is tested before the cast, because converting a double that does not fit the
    // integer type is undefined.
    return d >= double(kMax) ? kMax : (unsigned long)d;
  }
  // The division truncates: 100 from 300 to 200 gives 66.
  unsigned __int128 product = (unsigned __int128)value * to / from;
  return product > kMax ? kMax : (unsigned long)product;
}

// 3200/48 is about 66.67, so 67 is the nearest whole resolution for 0.
inline unsigned long Reso_(unsigned long r) { return r ? r : 67; }
// Half a hundredth is added before the cut: 1.236 becomes 124.1, then 124, then 1.24.
inline double Round_(double x) { return std::trunc(100 * (x + 0.005)) / 100; }
inline SInt16 Width_(const Rect& r) { return SInt16(r.right - r.left); }
inline SInt16 Height_(const Rect& r) { return SInt16(r.bottom - r.top); }

// The halves by address: HiWord_ is the lower-addressed one.
inline UInt32 MakeUInt32_(UInt16 first, UInt16 second) {
  // Copying bytes instead of shifting makes the result follow the machine's byte order. On a
  // little-endian machine first 1 and second 2 give 0x00020001, and HiWord_ of that returns 1.
  UInt16 halves[2] = {first, second};
  UInt32 v;
  std::memcpy(&v, halves, sizeof v);
  return v;
}
inline UInt16 HiWord_(UInt32 v) {
  UInt16 halves[2];
  std::memcpy(halves, &v, sizeof v);
  return halves[0];
}
inline UInt16 LoWord_(UInt32 v) {
  UInt16 halves[2];
  std::memcpy(halves, &v, sizeof v);
  return halves[1];
}

// The overloads match exact types. Two int arguments fit several of them equally well and do not
// compile, so callers must cast.
inline unsigned long Max_(unsigned long a, unsigned long b) { return a > b ? a : b; }
inline long Max_(long a, long b) { return a > b ? a : b; }
inline short Max_(short a, short b) { return a > b ? a : b; }
inline unsigned char Max_(unsigned char a, unsigned char b) { return a > b ? a : b; }
inline unsigned long Min_(unsigned long a, unsigned long b) { return a < b ? a : b; }
inline long Min_(long a, long b) { return a < b ? a : b; }
inline short Min_(short a, short b) { return a < b ? a : b; }
inline unsigned char Min_(unsigned char a, unsigned char b) { return a < b ? a : b; }

inline void Swap_(double& a, double& b) { std::swap(a, b); }
inline void Swap_(long& a, long& b) { std::swap(a, b); }
inline void Swap_(unsigned long& a, unsigned long& b) { std::swap(a, b); }
inline void Swap_(short& a, short& b) { std::swap(a, b); }
inline void Swap_(unsigned short& a, unsigned short& b) { std::swap(a, b); }
inline void Swap_(unsigned char& a, unsigned char& b) { std::swap(a, b); }

inline TW_FIX32 ff_(float x) { return UTwHelper::FloatToFix32(x); }
inline TW_FIX32 ffx_(float x) { return UTwHelper::FloatToFix32(x); }
inline long kErr_Encode(long code) { return code; }
