/*
 * Fills tone tables with line or power curves and bends the two ends of a filled curve towards
 * full range and 0. The fill comes first; a knee maker then converts the tone points to table
 * levels, reads the curve at both connection points, works out slopes and crossings and hands them
 * to one shared routine that overwrites the end stretches. The two knee makers differ in where
 * slopes and crossings come from: the first uses the power curve's formula, the second the limits
 * and the values read. The table itself carries the curve from fill to knee.
 */
#include "STADCurvePrimitives.h"

#include <cmath>

namespace {

// The knee points on the table's level scale and the curve's values at the connections.
struct SKneeFrame {
  int32_t catchlight, upperConnectX, upperLimit, lowerLimit, lowerConnectX, solid;
  double upperConnectY, lowerConnectY;
};

SKneeFrame Frame(const SToneTableShape& s, const STonePoints& p, const void* table) {
  SKneeFrame f;
  f.catchlight = s.ToLevel(p.catchlight);
  f.upperConnectX = s.ToLevel(p.highlightMin);
  f.upperLimit = s.ToLevel(p.midtoneMax);
  f.lowerLimit = s.ToLevel(p.midtoneMin);
  f.lowerConnectX = s.ToLevel(p.shadowMax);
  f.solid = s.ToLevel(p.solid);
  // Each knee starts from the entry it writes first.
  int64_t upper = s.FirstAtOrAbove(f.upperConnectX);
  // The search can give an index past the table; the last entry is then read instead.
  if (upper >= s.tableSize) upper = s.tableSize - 1;
  f.upperConnectY = s.Get(table, uint32_t(upper));
  f.lowerConnectY = s.Get(table, uint32_t(s.LastAtOrBelow(f.lowerConnectX)));
  return f;
}

double AtLeast(double v, double floor) { return v >= floor ? v : floor; }  // NaN gives the floor

// A knee constant, smaller when the end point lies closer to the crossing than the other span.
double KneeConstant(int32_t param, double scale, double ratio) {
  // A param of 20 at scale 0.01 gives 0.2; a ratio of 0.5 halves that, a ratio of 3 leaves it. The
  // floors keep the constant positive, so the root in the hyperbola stays real even for a param of
  // 0 or less.
  double c = param * scale;
  ratio = AtLeast(ratio, 0.001);
  if (ratio < 1.0) c *= ratio;
  return AtLeast(c, 0.001);
}

void BendEnds(const SToneTableShape& s, const SKneeFrame& f, int32_t upperCross, int32_t lowerCross,
              double upperSlant, double lowerSlant, const SKneeShape& knee, void* table) {
  const double r = s.unitRange;
  // Without a crossing strictly between the connection and the catchlight the filled curve stays
  // as it is. The test also keeps the divisor of sx positive.
  if (f.catchlight > upperCross && upperCross > f.upperConnectX) {
    const int32_t span = upperCross - f.lowerConnectX;
    const double c = KneeConstant(knee.param[0], knee.scale,
                                  span != 0 ? double(f.catchlight - upperCross) / span : HUGE_VAL);
    // x is -1 at the connection and 0 at the crossing. With range 255, connection 200 at value
    // 200, crossing 220, catchlight 240, slant 2.75 and c about 0.387, yMin is -3.094, yMax
    // -0.344, sy 20 and shift 261.875: the arc runs from 200 through 241.25 at the crossing to
    // 255, before the 0.5 is added.
    const double sx = 1.0 / (upperCross - f.upperConnectX);
    const double yMin = FuncHyperbora2(c, upperSlant, (f.upperConnectX - upperCross) * sx);
    const double yMax = FuncHyperbora2(c, upperSlant, (f.catchlight - upperCross) * sx);
    const double sy = (r - f.upperConnectY) / (yMax - yMin);
    // The two shifts are equal but for rounding: the first fixes the arc at the connection, the
    // second at the catchlight.
    const double shift1 = (f.upperConnectY - r) - sy * yMin, shift2 = -sy * yMax;
    const double shift = (shift1 - shift2 > 0 ? shift1 : shift2) + r;
    // Entries from the catchlight on keep the value of the earlier fill.
    for (int64_t i = s.FirstAtOrAbove(f.upperConnectX); i < s.tableSize && s.Level(uint32_t(i)) < f.catchlight;
         ++i) {
      const double x = (s.Level(uint32_t(i)) - upperCross) * sx;
      s.Put(table, uint32_t(i), FuncHyperbora2(c, upperSlant, x) * sy + shift + 0.5);
    }
  }
  if (lowerCross > f.solid && f.lowerConnectX > f.solid && f.lowerConnectX > lowerCross) {
    // The crossing lies between the solid point and the connection, so this ratio is below 1 and
    // reduces the constant.
    const double c = KneeConstant(knee.param[3], knee.scale,
                                  double(lowerCross - f.solid) / (f.lowerConnectX - f.solid));
    // Here x is 1 at the connection, 0 at the crossing and negative towards the solid point.
    const double sx = 1.0 / (f.lowerConnectX - lowerCross);
    const double yMin = FuncHyperbora1(c, lowerSlant, (f.solid - lowerCross) * sx);
    const double yMax = FuncHyperbora1(c, lowerSlant, (f.lowerConnectX - lowerCross) * sx);
    const double sy = f.lowerConnectY / (yMax - yMin);
    const double shift1 = f.lowerConnectY - sy * yMax, shift2 = -sy * yMin;
    const double shift = shift1 - shift2 > 0 ? shift1 : shift2;
    for (int64_t i = s.LastAtOrBelow(f.lowerConnectX); i >= 0 && s.Level(uint32_t(i)) > f.solid; --i) {
      const double x = (s.Level(uint32_t(i)) - lowerCross) * sx;
      s.Put(table, uint32_t(i), FuncHyperbora1(c, lowerSlant, x) * sy + shift + 0.5);
    }
  }
}

// 0 up to the lower limit, full range from the upper one on, the curve's value between.
template <class Curve>
void DrawBetweenLimits(const SToneTableShape& s, uint16_t upperLimit, uint16_t lowerLimit, void* table,
                       Curve value) {
  const int32_t upper = s.ToLevel(upperLimit), lower = s.ToLevel(lowerLimit);
  // Equal or reversed limits never reach the curve: the tests below then make a step, 0 up to the
  // lower limit and full range above it.
  const double range = upper - lower != 0 ? upper - lower : 1;
  for (uint32_t i = 0; i < s.tableSize; ++i) {
    const double level = s.Level(i);
    if (level <= lower)
      s.Put(table, i, 0);
    else if (level >= upper)
      s.Put(table, i, s.unitRange);
    else
      s.Put(table, i, value(level - lower, range));
  }
}

}  // namespace

void CalculateLineFuncTable(const SToneTableShape& s, uint16_t upperLimit, uint16_t lowerLimit, void* table) {
  const double r = s.unitRange;
  DrawBetweenLimits(s, upperLimit, lowerLimit, table,
                    [r](double above, double range) { return (r * above) / range; });
}

void CalculatePowerFuncTable(double gamma, const SToneTableShape& s, uint16_t upperLimit, uint16_t lowerLimit,
                             void* table) {
  const double r = s.unitRange;
  // The base of the power lies strictly between 0 and 1, because levels at or beyond the limits
  // are handled before the call.
  DrawBetweenLimits(s, upperLimit, lowerLimit, table,
                    [r, gamma](double above, double range) { return std::pow(above / range, gamma) * r; });
}

void CalculatePowerFuncTable2(double gamma, const SToneTableShape& s, uint16_t upperLimit,
                              uint16_t lowerLimit, const uint16_t* base, void* table) {
  const int32_t upper = s.ToLevel(base[upperLimit]), lower = s.ToLevel(base[lowerLimit]);
  const double range = upper - lower != 0 ? upper - lower : 1;
  const double step = s.BaseStep();
  for (uint32_t i = 0; i < s.tableSize; ++i) {
    int32_t level16 = STADTrunc(step * i);
    // Keeps the index inside the 65536 entries of the base table.
    if (level16 > 65535) level16 = 65535;
    double level = s.BaseOutputLevel(base[level16]) - lower;
    // Both ends are clamped so that the power gets a base from 0 to 1. With limits at 20 and 220,
    // an output level of 120 gives 0.5, and gamma 2 then gives a quarter of the range.
    if (level < 0.001) level = 0.0;
    if (range - level < 0.001) level = range;
    s.Put(table, i, std::pow(level / range, gamma) * s.unitRange);
  }
}

// The positive root: it nears 0 for very negative x and b x for large x. With a = 1 and b = 4 it
// is 2 at x = 0. b must not be 0.
double FuncHyperbora1(double a, double b, double x) { return (-x - std::sqrt(4 * a / b + x * x)) * (-b) / 2; }

// The negative root, equal to -FuncHyperbora1(a, b, -x): it nears b x on the left and 0 on the
// right, which is full range once shifted.
double FuncHyperbora2(double a, double b, double x) { return (std::sqrt(4 * a / b + x * x) - x) * (-b) / 2; }

void CalculateHyperboraFuncTable(double gamma, const SToneTableShape& s, const STonePoints& points,
                                 const SKneeShape& knee, void* table) {
  const SKneeFrame f = Frame(s, points, table);
  const double r = s.unitRange;
  const double range = f.upperLimit - f.lowerLimit != 0 ? f.upperLimit - f.lowerLimit : 1;
  // Slopes of r ((x - lower) / range)^gamma at the two connection points.
  const double upperSlant =
      AtLeast(std::pow((f.upperConnectX - f.lowerLimit) / range, gamma - 1) * (r * gamma / range), 0.001);
  // The floor also replaces a NaN from a connection below the lower limit, and keeps the divisions
  // by the slope small enough for int32_t: 65535 / 0.001 is about 65.5 million.
  const double lowerSlant =
      AtLeast(std::pow((f.lowerConnectX - f.lowerLimit) / range, gamma - 1) * (r * gamma / range), 0.001);
  // Where the tangents reach full range and 0.
  int32_t upperCross = STADTrunc(0.99 + (f.upperConnectX + (r - f.upperConnectY) / upperSlant));
  int32_t lowerCross = STADTrunc(f.lowerConnectX - f.lowerConnectY / lowerSlant);
  if (upperCross > int32_t(s.unitRange)) upperCross = int32_t(s.unitRange);
  if (lowerCross < 0) lowerCross = 0;
  BendEnds(s, f, upperCross, lowerCross, upperSlant, lowerSlant, knee, table);
}

void CalculateHyperboraFuncTable2(double /*gamma*/, const SToneTableShape& s, const STonePoints& points,
                                  const SKneeShape& knee, const uint16_t* /*base*/, void* table) {
  const SKneeFrame f = Frame(s, points, table);
  const double r = s.unitRange;
  int32_t upperCross = f.upperLimit + 1, lowerCross = f.lowerLimit - 1;
  // The 0.0001 is only a filler: when the crossing is not beyond the connection, BendEnds skips
  // that knee.
  const double upperSlant = upperCross > f.upperConnectX
                                ? AtLeast((r - f.upperConnectY) / (upperCross - f.upperConnectX), 0.001)
                                : 0.0001;
  const double lowerSlant = f.lowerConnectX > lowerCross
                                ? AtLeast(f.lowerConnectY / (f.lowerConnectX - lowerCross), 0.001)
                                : 0.0001;
  // Clamped after the slopes are taken, so a chord still runs to the crossing one level beyond the
  // limit.
  if (upperCross > int32_t(s.unitRange)) upperCross = int32_t(s.unitRange);
  if (lowerCross < 0) lowerCross = 0;
  BendEnds(s, f, upperCross, lowerCross, upperSlant, lowerSlant, knee, table);
}
