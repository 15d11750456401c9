// A point: h (horizontal), then v (vertical). Made for double, long and unsigned long.
#pragma once
#include <cmath>
#include <limits>
#include <type_traits>

#include "MacTypes.h"

// A number turned into an integer type, truncated toward zero and held to the type's range.
template <class To, class From>
inline To EdgeCast_(From x) {
  if constexpr (std::is_integral_v<To> && std::is_floating_point_v<From>) {
    if (std::isnan(x)) return 0;
    const long double t = std::trunc(static_cast<long double>(x));
    if (t <= static_cast<long double>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (t >= static_cast<long double>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(t);
  } else {
    return static_cast<To>(x);
  }
}

// A QuickDraw coordinate of a long: its low 16 bits.
inline SInt16 LowWord16_(long x) { return SInt16(UInt16(static_cast<unsigned long>(x) & 0xFFFF)); }

template <class T>
struct TPoint {
  T h = 0;
  T v = 0;

  TPoint() = default;
  TPoint(T hh, T vv) : h(hh), v(vv) {}
  void SetPoint(T hh, T vv) {
    h = hh;
    v = vv;
  }
  // Each coordinate truncated toward zero.
  operator Point() const {
    Point p;
    p.h = EdgeCast_<SInt16>(h);
    p.v = EdgeCast_<SInt16>(v);
    return p;
  }
};
