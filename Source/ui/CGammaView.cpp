// Drawing: a border (raised while active and enabled), a frame, the plot area in 0xDDDD with
// a white grid, the active channel's histogram in black bars scaled so that 2 % of all counts
// reaches the top, the grid again in 0x4444 with addMax (grey over the bars, unchanged
// elsewhere), then the curves. All of it goes through one offscreen copied to the window.
//
// A curve of a plot area under 256 pixels both ways is painted pixel by pixel so that it stays
// one pixel thick: where several levels share a column the first decides, and a jump between
// two columns is drawn as two half-runs, the first in the old column, the second in the next.
#include "CGammaView.h"

#include <algorithm>
#include <cstring>

#include "LStream.h"
#include "StOffscreen.h"
#include "UCurvePlot.h"
#include "UDrawingState.h"

namespace {

RGBColor Grey(UInt16 level) { return {level, level, level}; }

void ForeIn(const RGBColor& c) { RGBForeColor(&c); }

bool ValidChannel(short channel) { return channel >= 0 && channel < 4; }

}  // namespace

CGammaView::CGammaView(LStream* stream) : LView(stream) {
  for (auto& curve : mCurves)
    for (int i = 0; i < 256; ++i) curve[i] = UInt8(i);
  *stream >> mHistogramMode;
}

void CGammaView::SetCurve(short channel, const unsigned char* curve, bool refresh) {
  if (!ValidChannel(channel) || !curve) return;
  std::memcpy(mCurves[channel], curve, 256);
  if (refresh) Refresh();
}

void CGammaView::SetHistogram(short channel, const unsigned long* histogram, bool refresh) {
  if (!ValidChannel(channel) || !histogram) return;
  mNoHistogram = false;
  for (int i = 0; i < 256; ++i) mHistograms[channel][i] = UInt32(histogram[i]);
  if (refresh) Refresh();
}

void CGammaView::GetHistogram(short channel, unsigned long* out) const {
  if (!ValidChannel(channel) || !out) return;
  for (int i = 0; i < 256; ++i) out[i] = mHistograms[channel][i];
}

void CGammaView::ActivateSelf() {
  if (IsEnabled()) Refresh();
}

void CGammaView::DeactivateSelf() {
  if (IsEnabled()) Refresh();
}

void CGammaView::EnableSelf() {
  if (IsActive()) Refresh();
}

void CGammaView::DisableSelf() {
  if (IsActive()) Refresh();
}

void CGammaView::CalcPlotRect(Rect& out) const {
  CalcLocalFrameRect(out);
  out = {SInt16(out.top + 2), SInt16(out.left + 2), SInt16(out.bottom - 2), SInt16(out.right - 2)};
}

void CGammaView::DrawGrid(const Rect& p) const {
  UCurvePlot::DrawGrid(p);
}

void CGammaView::DrawHistogram(const Rect& p) const {
  const UInt32* h = mHistograms[ValidChannel(mActiveChannel) ? mActiveChannel : 0];
  UInt64 total = 0;
  for (int i = 0; i < 256; ++i) total += h[i];
  const UInt64 scale = std::max<UInt64>(total / 50, 1);
  const SInt32 width = p.right - p.left, height = p.bottom - p.top;
  StClipRgnState clip(p);
  ForeIn(Grey(0));
  for (int i = 0; i < 256; ++i) {
    const SInt32 x = p.left + i * width / 256;
    // In wide arithmetic and held to the plot area, so a huge count cannot wrap round into
    // a short bar.
    const UInt64 rise = std::min<UInt64>(UInt64(height - 1) * h[i] / scale, UInt64(height));
    const SInt32 y = p.bottom - SInt32(rise);
    MoveTo(SInt16(x), p.bottom);
    LineTo(SInt16(x), SInt16(y));
  }
}

void CGammaView::DrawSelf() {
  Rect f;
  CalcLocalFrameRect(f);
  if (f.right <= f.left || f.bottom <= f.top) return;
  StOffscreen offscreen(f, 0, nullptr, nullptr, nullptr, srcCopy);
  StColorPenState pen;
  StColorPenState::Normalize();

  UCurvePlot::DrawBorder(f, IsActive() && IsEnabled(), GetSuperView(), Grey(0), Grey(0x5555));
  Rect p;
  CalcPlotRect(p);
  ForeIn(Grey(0xDDDD));
  PaintRect(&p);

  ForeIn(Grey(0xFFFF));
  DrawGrid(p);
  if (mHistogramMode == 1 && !mNoHistogram) DrawHistogram(p);
  ForeIn(Grey(0x4444));
  PenMode(addMax);
  DrawGrid(p);
  PenNormal();

  static const RGBColor kCurveColours[4] = {Grey(0x7777), {0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0xFFFF}};
  const short active = ValidChannel(mActiveChannel) ? mActiveChannel : 0;
  if (active == 0) {
    PaintCurve(0, kCurveColours[0]);
  } else {
    for (short c = 1; c <= 3; ++c)
      if (c != active) PaintCurve(c, kCurveColours[c]);
    PaintCurve(active, kCurveColours[active]);
  }
}

void CGammaView::PaintCurve(short channel, const RGBColor& colour) {
  if (!ValidChannel(channel)) return;
  Rect p;
  CalcPlotRect(p);
  const SInt32 width = p.right - p.left, height = p.bottom - p.top;
  const UInt8* c = mCurves[channel];
  Point points[256];
  for (int i = 0; i < 256; ++i)
    points[i] = {SInt16(p.bottom - (height - 1) * c[i] / 255 - 1), SInt16(p.left + width * i / 255)};
  UCurvePlot::PlotCurve(points, width < 256 && height < 256, colour);
}
