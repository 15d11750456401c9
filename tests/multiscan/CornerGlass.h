// Glasses with photos pushed into their corners, as a user lays them against the glass's edges:
// each photo turned about its centre, then moved until its turned outline touches both edges
// of its corner.
#pragma once
#include <cmath>

#include "PhotoGlass.h"

enum class EGlassCorner { TopLeft, TopRight, BottomLeft, BottomRight };

inline GlassPhoto InCorner(const PhotoGlassSpec& glass, EGlassCorner corner, double width, double height,
                           double angle, UInt32 seed) {
  const double a = std::fabs(angle) * M_PI / 180;
  const double halfW = (width * std::cos(a) + height * std::sin(a)) / 2;
  const double halfH = (width * std::sin(a) + height * std::cos(a)) / 2;
  const bool right = corner == EGlassCorner::TopRight || corner == EGlassCorner::BottomRight;
  const bool bottom = corner == EGlassCorner::BottomLeft || corner == EGlassCorner::BottomRight;
  GlassPhoto p;
  p.width = width, p.height = height, p.angle = angle, p.seed = seed;
  p.centreX = right ? glass.width - halfW : halfW;
  p.centreY = bottom ? glass.height - halfH : halfH;
  return p;
}

inline const char* CornerName(EGlassCorner c) {
  switch (c) {
    case EGlassCorner::TopLeft: return "top-left";
    case EGlassCorner::TopRight: return "top-right";
    case EGlassCorner::BottomLeft: return "bottom-left";
    case EGlassCorner::BottomRight: return "bottom-right";
  }
  return "?";
}
