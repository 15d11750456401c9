/*
 * Paints a colour over a rectangle in blend mode, where a higher weight lets less of the
 * background show; black is the default.
 */
#include "UGraphicUtils.h"

#include "UDrawingState.h"

void UGraphicUtils::BlendGraphic(const Rect& rect, const RGBColor& weight) {
  BlendGraphic(rect, weight, RGBColor{0, 0, 0});
}

void UGraphicUtils::BlendGraphic(const Rect& rect, const RGBColor& weight, const RGBColor& colour) {
  StColorPenState pen;
  PenNormal();
  RGBForeColor(&colour);
  OpColor(&weight);
  PenMode(blend);
  PaintRect(&rect);
}
