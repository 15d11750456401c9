/*
 * MakeValue turns one length into inches, centimetres and pixels in a single step, and its other
 * forms work out the number or the resolution first and end in the same switch. The getters cut or
 * round a copy, so reading does not wear down the held precision. Compare goes through GetValue
 * and so matches two lengths in the form a reader would get them.
 */
#include "CImageValue.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "LocalizedNumber.h"
#include "ValueHelpers.h"

CImageValue::CImageValue(double value, unsigned long resolution, unsigned long unit) {
  MakeValue(value, double(resolution), unit, *this);
}

// Two inches at 300 dpi give 600 pixels, and 600 pixels give two inches back. Pixels are not
// rounded to whole numbers. The pixel case divides by the resolution, so it must not be 0 there;
// MakeValue_ takes care of that.
void CImageValue::MakeValue(double value, double resolution, unsigned long unit, CImageValue& out) {
  switch (unit) {
    case kUnitCentimetres:
      out.mCm = value;
      out.mInch = CmToInch_(value);
      out.mPixel = resolution * value / kCmPerInch;
      break;
    case kUnitInches:
      out.mInch = value;
      out.mCm = InchToCm_(value);
      out.mPixel = resolution * value;
      break;
    case kUnitPixels:
      out.mPixel = value;
      out.mInch = value / resolution;
      out.mCm = kCmPerInch * value / resolution;
      break;
    default: break;
  }
}

void CImageValue::MakeValue(double value, double numerator, double denominator, unsigned long unit,
                            CImageValue& out) {
  MakeValue(value, numerator / denominator, unit, out);
}

void CImageValue::MakeValue(const unsigned char* text, double resolution, unsigned long unit, CImageValue& out) {
  MakeValue(StrToDouble(text, true), resolution, unit, out);
}

void CImageValue::MakeValue_(double value, double resolution, unsigned long unit, CImageValue& out) {
  if (resolution == 0) {
    MakeValue(value, kZeroResNumerator, kZeroResDenominator, unit, out);
    return;
  }
  MakeValue(value, resolution, unit, out);
}

void CImageValue::OmitValue(double& value, short decimals) {
  if (decimals < 0) return;
  char text[512];
  // Printing to six places first absorbs binary noise: 28.999999999999996 becomes "29.000000" and
  // cuts to 29, not 28. 1.239 at 2 places becomes "1.23", and -1.239 becomes "-1.23". Asking for
  // more than six places still leaves six.
  std::snprintf(text, sizeof text, "%f", value);
  if (char* point = std::strchr(text, '.')) {
    // With 0 decimals the point itself goes too; otherwise it is kept along with the digits.
    size_t keep = decimals == 0 ? 0 : size_t(decimals) + 1;
    if (std::strlen(point) > keep) point[keep] = 0;
  }
  value = std::strtod(text, nullptr);
}

void CImageValue::RoundValue(double& value, short decimals) {
  if (decimals < 0) return;
  Str255 text;
  // Both conversions must agree on the decimal point, since the rounded number travels through
  // text.
  DoubleToStr(value, text, decimals);
  value = StrToDouble(text, true);
}

double CImageValue::Cut(double value, short decimals, unsigned char rounding) {
  if (decimals < 0) return value;
  if (rounding)
    RoundValue(value, decimals);
  else
    OmitValue(value, decimals);
  return value;
}

void CImageValue::SetIn(double value, short decimals) {
  // The other two units do not follow: after this, inches and pixels may describe different
  // lengths until MakeValue runs again.
  OmitValue(value, decimals);
  mInch = value;
}
void CImageValue::SetCm(double value, short decimals) {
  OmitValue(value, decimals);
  mCm = value;
}
void CImageValue::SetPx(double value, short decimals) {
  OmitValue(value, decimals);
  mPixel = value;
}

double CImageValue::GetIn(short decimals, unsigned char rounding) const { return Cut(mInch, decimals, rounding); }
double CImageValue::GetCm(short decimals, unsigned char rounding) const { return Cut(mCm, decimals, rounding); }
double CImageValue::GetPx(short decimals, unsigned char rounding) const { return Cut(mPixel, decimals, rounding); }

double CImageValue::GetValue(unsigned long unit, short decimals, unsigned char rounding) const {
  // Exactly -1 is not standard: it passes through and returns the held value uncut.
  bool standard = decimals < -1;
  switch (unit) {
    case kUnitInches: return GetIn(standard ? 2 : decimals, rounding);
    case kUnitCentimetres: return GetCm(standard ? 2 : decimals, rounding);
    case kUnitPixels: return GetPx(standard ? 0 : decimals, rounding);
    default: return 0;
  }
}

bool CImageValue::Compare(const CImageValue& a, const CImageValue& b, unsigned long unit, short decimals,
                          unsigned char rounding) {
  // GetValue gives 0 for an unknown unit, which would make any two lengths look equal.
  if (unit != kUnitInches && unit != kUnitCentimetres && unit != kUnitPixels) return false;
  // At 2 places 1.231 and 1.239 both cut to 1.23 and match. From 1 upward neighbouring doubles lie
  // at least this far apart, so the test amounts to equality.
  return std::fabs(a.GetValue(unit, decimals, rounding) - b.GetValue(unit, decimals, rounding)) < DBL_EPSILON;
}

void Swap_(CImageValue& a, CImageValue& b) { std::swap(a, b); }
