/*
 * Reads a line's geometry from its section's first component: outline rows give the slant and
 * width of slanted lines and the width of vertical ones, column runs the height of horizontal
 * ones. The angle must be known first, since ComputeLineThickness corrects the width by it. Runs
 * are sampled at every tenth row or column.
 */
#include "LineMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.1416;

const uint16_t* OutlineRow(const rectblock* c, int k) { return c->rows[k]; }

}  // namespace

int ComputeLineAngle(const sectionblock* s) {
  if (s->kind == kKindVLine) return 90;
  if (s->kind == kKindSlantedHLine || s->kind == kKindSlantedVLine) return compute_angle(s);
  return 0;
}

int compute_angle(const sectionblock* s) {
  const rectblock* c = s->compHead;
  int fallback = s->kind == kKindVLine || s->kind == kKindSlantedVLine ? 90 : 0;
  if (!c || !c->rows || c->reducedHeight < 1) return fallback;
  const uint16_t* top = OutlineRow(c, 0);
  const uint16_t* bottom = OutlineRow(c, c->reducedHeight - 1);
  if (!top || !bottom || top[0] < 1 || bottom[0] < 1) return fallback;
  int xTop = top[3], xBottom = bottom[3];
  if (xTop == xBottom) return 90;
  // With a height of 100 and ends 100 apart the slant is 45, returned as 45 or, when the line
  // falls to the left, as 135.
  double a = std::atan(double(std::abs(c->y1 - c->y0)) / std::abs(xBottom - xTop)) * 180 / kPi;
  return xTop < xBottom ? int(a + 0.5) : int(a + 90 + 0.5);
}

int ComputeLineThickness(const sectionblock* s, int angle) {
  const rectblock* c = s->compHead;
  if (!c) return 0;
  if (s->kind == kKindHLine) {
    if (!c->columnRuns) return 0;
    int longest = 1;
    for (int col = 1; col <= c->reducedWidth; col += 10)
      longest = std::max(longest, c->columnRuns[2 * col + 1] - c->columnRuns[2 * col] + 1);
    return int(longest * 0.5);
  }
  if (!c->rows) return 0;
  int widest = 1;
  for (int k = 0; k < c->reducedHeight; k += 10) {
    const uint16_t* row = OutlineRow(c, k);
    if (!row || row[0] < 1) continue;
    // row[0] counts the runs, so with two runs this is row[5] - row[2] + 1, gaps between the runs
    // included.
    widest = std::max(widest, row[2 + 2 * (row[0] - 1) + 1] - row[2] + 1);
  }
  if (angle == 90) return widest;
  int a = angle > 90 ? angle - 90 : angle;
  return int(widest * std::sin(a * kPi / 180) * 0.5);
}
