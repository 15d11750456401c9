// A tone curve's 256 points, in port pixels, drawn one pixel thick or as a polyline.
//
//   PlotCurve   step by step when the plot is under 256 pixels both ways, else a polyline
//
// Step by step: where several points share a column the first decides; a flat step paints the
// previous point's pixel; a rise or fall paints a vertical run from the previous row toward
// the new one (the new row is left for the next step), moving one column right when half the
// run is painted; a run after a flat step starts one pixel beyond the previous row.
#pragma once
#include "Quickdraw.h"

namespace UCurvePlot {

void PlotCurve(const Point (&points)[256], bool stepwise, const RGBColor& colour);

}  // namespace UCurvePlot
