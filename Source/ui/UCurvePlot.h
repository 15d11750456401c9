// A tone curve's 256 points, in port pixels, drawn one pixel thick or as a polyline.
//
//   DrawBorder  the pane's border, raised while live, else erased in the enclosing view's
//               colours, and the frame inside it
//   DrawGrid    lines every 47 pixels from the plot's top-left corner, whatever its size
//   PlotCurve   step by step when the plot is under 256 pixels both ways, else a polyline
//
// Step by step: where several points share a column the first decides; a flat step paints the
// previous point's pixel; a rise or fall paints a vertical run from the previous row toward
// the new one (the new row is left for the next step), moving one column right when half the
// run is painted; a run after a flat step starts one pixel beyond the previous row.
#pragma once
#include "Quickdraw.h"

class LView;

namespace UCurvePlot {

void DrawBorder(const Rect& frame, bool live, const LView* super, const RGBColor& liveFrame, const RGBColor& dimFrame);
void DrawGrid(const Rect& plot);
void PlotCurve(const Point (&points)[256], bool stepwise, const RGBColor& colour);

}  // namespace UCurvePlot
