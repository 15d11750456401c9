#include "UCurvePlot.h"

#include <cstdlib>

namespace UCurvePlot {

void PlotCurve(const Point (&points)[256], bool stepwise, const RGBColor& colour) {
  RGBForeColor(&colour);
  if (!stepwise) {
    MoveTo(points[0].h, points[0].v);
    for (int i = 1; i < 256; ++i) LineTo(points[i].h, points[i].v);
    return;
  }
  auto paint = [&](SInt32 x, SInt32 y) { SetCPixel(SInt16(x), SInt16(y), &colour); };
  SInt32 px = points[0].h, py = points[0].v;
  bool run = true;
  for (int i = 1; i < 256; ++i) {
    const SInt32 x = points[i].h, y = points[i].v;
    if (x == px) continue;
    if (y == py) {
      paint(px, py);
      run = false;
    } else {
      const SInt32 step = y > py ? 1 : -1;
      const SInt32 half = std::abs(y - py) / 2;
      SInt32 count = 0;
      if (!run) {
        py += step;
        paint(px, py);
        ++count;
      }
      while (py != y) {
        paint(px, py);
        py += step;
        run = true;
        ++count;
        if (count == half) ++px;
      }
    }
    px = x;
    py = y;
  }
}

}  // namespace UCurvePlot
