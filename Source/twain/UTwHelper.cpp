#include "UTwHelper.h"

#include <cmath>
#include <cstring>

namespace {

double Resolution(unsigned long r) { return r ? double(r) : 3200.0 / 48.0; }

// A FIX32 holds a length to 1/65536, so an edge meant to lie on a pixel (the physical size
// the source reports, 4.7 in at 150 dpi) arrives up to half a step short of it; the cut to
// whole pixels takes that half step back first.
constexpr double kHalfFix32Step = 0.5 / 65536.0;

unsigned long ToPixels(double x) {
  if (!(x > 0)) return 0;
  return x >= 4294967295.0 ? 0xFFFFFFFFul : (unsigned long)x;
}

}  // namespace

TW_FIX32 UTwHelper::FloatToFix32(float value) {
  double scaled = double(value) * 65536.0 + 0.5;
  SInt32 n = EdgeCast_<SInt32>(scaled);
  TW_FIX32 f;
  f.Whole = TW_INT16(n >> 16);
  f.Frac = TW_UINT16(n & 0xFFFF);
  return f;
}

float UTwHelper::Fix32ToFloat(TW_FIX32 value) { return float(value.Whole + value.Frac / 65536.0); }

UInt32 UTwHelper::Fix32ToWord(TW_FIX32 value) {
  UInt32 word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

TW_FIX32 UTwHelper::WordToFix32(UInt32 word) {
  TW_FIX32 value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

TW_FIX32 UTwHelper::PixelToInch(unsigned long pixels, unsigned long resolution) {
  return FloatToFix32(float(double(pixels) / Resolution(resolution)));
}

TW_FIX32 UTwHelper::PixelToCm(unsigned long pixels, unsigned long resolution) {
  return FloatToFix32(float(2.54 * double(pixels) / Resolution(resolution)));
}

unsigned long UTwHelper::InchToPixel(TW_FIX32 inches, unsigned long resolution) {
  const float dpi = float(Resolution(resolution));
  return ToPixels(std::trunc(double(dpi * Fix32ToFloat(inches)) + dpi * kHalfFix32Step));
}

unsigned long UTwHelper::CmToPixel(TW_FIX32 cm, unsigned long resolution) {
  const float dpi = float(Resolution(resolution));
  return ToPixels(std::trunc(double(dpi * (Fix32ToFloat(cm) / 2.54f)) + dpi / 2.54 * kHalfFix32Step));
}

void UTwHelper::TwFrameToRect(const TW_FRAME& frame, TRect<long>& rect) {
  rect.SetRect(EdgeCast_<long>(Fix32ToFloat(frame.Left)), EdgeCast_<long>(Fix32ToFloat(frame.Top)),
               EdgeCast_<long>(Fix32ToFloat(frame.Right)), EdgeCast_<long>(Fix32ToFloat(frame.Bottom)));
}

void UTwHelper::RectToTwFrame(const TRect<long>& rect, TW_FRAME& frame) {
  frame.Left = FloatToFix32(float(rect.left));
  frame.Top = FloatToFix32(float(rect.top));
  frame.Right = FloatToFix32(float(rect.right));
  frame.Bottom = FloatToFix32(float(rect.bottom));
}
