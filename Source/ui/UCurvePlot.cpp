/*
 * Draws a tone curve's pane in the current port: border, grid and curve, through separate calls.
 * DrawBorder and PlotCurve leave their last pen colour in the port, while DrawGrid sets none and
 * draws with the one it finds.
 */
#include "UCurvePlot.h"

#include <cstdlib>

#include "LView.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"

namespace UCurvePlot {

void DrawBorder(const Rect& f, bool live, const LView* super, const RGBColor& liveFrame, const RGBColor& dimFrame) {
  if (live) {
    const RGBColor shade = UGAColorRamp::GetColor(7), light = UGAColorRamp::GetColor(0),
                   corner = UGAColorRamp::GetColor(4);
    RGBForeColor(&shade);
    MoveTo(f.left, SInt16(f.bottom - 1));
    LineTo(f.left, f.top);
    LineTo(SInt16(f.right - 1), f.top);
    RGBForeColor(&light);
    MoveTo(f.left, SInt16(f.bottom - 1));
    LineTo(SInt16(f.right - 1), SInt16(f.bottom - 1));
    LineTo(SInt16(f.right - 1), f.top);
    // Both lines cover these two corner pixels, so their own colour goes on last.
    SetCPixel(SInt16(f.right - 1), f.top, &corner);
    SetCPixel(f.left, SInt16(f.bottom - 1), &corner);
  } else {
    StColorPenState colours;
    if (super) super->ApplyForeAndBackColors();
    // Four one-pixel strips, so that the inside of the pane is not erased.
    const Rect ring[4] = {{f.top, f.left, SInt16(f.top + 1), f.right},
                          {SInt16(f.bottom - 1), f.left, f.bottom, f.right},
                          {f.top, f.left, f.bottom, SInt16(f.left + 1)},
                          {f.top, SInt16(f.right - 1), f.bottom, f.right}};
    for (const Rect& edge : ring) EraseRect(&edge);
  }
  const Rect framed = {SInt16(f.top + 1), SInt16(f.left + 1), SInt16(f.bottom - 1), SInt16(f.right - 1)};
  RGBForeColor(live ? &liveFrame : &dimFrame);
  FrameRect(&framed);
}

void DrawGrid(const Rect& p) {
  for (int k = 1; k <= 3; ++k) {
    MoveTo(p.left, SInt16(p.top + 47 * k));
    LineTo(SInt16(p.right - 1), SInt16(p.top + 47 * k));
    MoveTo(SInt16(p.left + 47 * k), p.top);
    LineTo(SInt16(p.left + 47 * k), SInt16(p.bottom - 1));
  }
}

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
      // From 10, 20 to a point at 11, 24 during a run, half is 2: rows 20 and 21 are painted in
      // column 10, rows 22 and 23 in column 11.
      const SInt32 half = std::abs(y - py) / 2;
      SInt32 count = 0;
      if (!run) {
        // After a flat step the previous row is painted already, so the run starts on the next
        // one.
        py += step;
        paint(px, py);
        ++count;
      }
      while (py != y) {
        paint(px, py);
        py += step;
        run = true;
        ++count;
        // A difference of one row makes half 0, which count has passed by now, so the column
        // stays.
        if (count == half) ++px;
      }
    }
    px = x;
    py = y;
  }
}

}  // namespace UCurvePlot
