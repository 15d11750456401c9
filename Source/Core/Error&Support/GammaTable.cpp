/*
 * Fills a lookup table with a power curve held to 16 bits.
 */
#include "GammaTable.h"

#include <cmath>

#include "MacTypes.h"

long Create_GammaTable(unsigned short* table, long width, long height, double gamma) {
  if (!table) return paramErr;
  if (width <= 0) return 0;
  if (width < 2) {
    table[0] = 0;
    return 0;
  }
  const double exponent = gamma > 0 ? 1.0 / gamma : 1.0;
  const double top = double(height - 1);
  for (long i = 0; i < width; ++i) {
    // With width 5, height 101 and gamma 2, entry 1 is 100 x 0.25 ^ 0.5 = 50.
    double v = std::trunc(top * std::pow(double(i) / double(width - 1), exponent));
    table[i] = v <= 0 ? 0 : v >= 65535 ? 65535 : (unsigned short)v;
  }
  return 0;
}
