// One length held at once in inches, pixels and centimetres; the pixels belong to the
// resolution at which the value was made. Units are TWAIN's: 0 inches, 1 centimetres,
// 5 pixels. Lengths are cut to decimals toward zero unless rounding is asked for.
#pragma once
#include "MacTypes.h"

constexpr unsigned long kUnitInches = 0;
constexpr unsigned long kUnitCentimetres = 1;
constexpr unsigned long kUnitPixels = 5;

class CImageValue {
 public:
  CImageValue() = default;
  CImageValue(double value, unsigned long resolution, unsigned long unit);

  // Other units leave the output as it was.
  static void MakeValue(double value, double resolution, unsigned long unit, CImageValue& out);
  static void MakeValue(double value, double numerator, double denominator, unsigned long unit, CImageValue& out);
  // The number of a length-prefixed text, read with the localized decimal point.
  static void MakeValue(const unsigned char* text, double resolution, unsigned long unit, CImageValue& out);
  // Resolution 0 stands for 3200/48 dpi.
  static void MakeValue_(double value, double resolution, unsigned long unit, CImageValue& out);

  // One unit only, first cut to `decimals` places when that is 0 or more.
  void SetIn(double value, short decimals);
  void SetCm(double value, short decimals);
  void SetPx(double value, short decimals);
  // Cut, or with `rounding` rounded, to `decimals` places when that is 0 or more.
  double GetIn(short decimals, unsigned char rounding) const;
  double GetCm(short decimals, unsigned char rounding) const;
  double GetPx(short decimals, unsigned char rounding) const;
  // The value in unit 0, 1 or 5 (0 otherwise); below -1 decimals, inches and centimetres are
  // cut to 2 places and pixels to 0.
  double GetValue(unsigned long unit, short decimals, unsigned char rounding) const;

  // The two values in the unit, cut alike, differ by less than the double epsilon.
  static bool Compare(const CImageValue& a, const CImageValue& b, unsigned long unit, short decimals,
                      unsigned char rounding);
  static void RoundValue(double& value, short decimals);
  static void OmitValue(double& value, short decimals);

  friend void Swap_(CImageValue& a, CImageValue& b);

 private:
  static double Cut(double value, short decimals, unsigned char rounding);

  double mInch = 0;
  double mPixel = 0;
  double mCm = 0;
};

void Swap_(CImageValue& a, CImageValue& b);
