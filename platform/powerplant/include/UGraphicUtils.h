// Graphic helpers of the class library.
#pragma once
#include "Quickdraw.h"

class UGraphicUtils {
 public:
  UGraphicUtils() = delete;
  // Paints the rectangle black in the blend mode with the colour as weight: what is there
  // darkens by the colour's share.
  static void BlendGraphic(const Rect& rect, const RGBColor& weight);
  // The same with another colour than black: what is there moves towards the colour by the
  // weight's share.
  static void BlendGraphic(const Rect& rect, const RGBColor& weight, const RGBColor& colour);
};
