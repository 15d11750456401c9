#include "UGraphicUtils.h"

#include "UDrawingState.h"

void UGraphicUtils::BlendGraphic(const Rect& rect, const RGBColor& weight) {
  StColorPenState pen;
  PenNormal();
  const RGBColor black = {0, 0, 0};
  RGBForeColor(&black);
  OpColor(&weight);
  PenMode(blend);
  PaintRect(&rect);
}
