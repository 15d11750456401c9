// The theme's drawing primitives: colours as 0xRRGGBB, rounded shapes as one span a row, and
// vertical blends, all in integers so that a drawing is the same pixel for pixel whatever
// built it. Everything paints with the current port's pen, clipped as the port clips.
#pragma once
#include <cstdint>

#include "Quickdraw.h"

namespace kora_theme {

// Draws with the port's pen and colours as they were before.
class StThemePen {
 public:
  StThemePen() {
    GetPenState(&mPen);
    GetForeColor(&mFore);
    GrafPtr port = nullptr;
    GetPort(&port);
    GetPortOpColor(port, &mOp);
    PenNormal();
  }
  ~StThemePen() {
    SetPenState(&mPen);
    RGBForeColor(&mFore);
    OpColor(&mOp);
  }
  StThemePen(const StThemePen&) = delete;
  StThemePen& operator=(const StThemePen&) = delete;

 private:
  PenState mPen;
  RGBColor mFore;
  RGBColor mOp;
};

struct Rgb {
  int r, g, b;
};

constexpr Rgb Hex(uint32_t v) { return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)}; }

// a + (b - a) * num / den, channel by channel.
Rgb Mix(Rgb a, Rgb b, int num, int den);
void Ink(Rgb c);
void Fill(const Rect& r, Rgb c);
void Pixel(int h, int v, Rgb c);
// A vertical blend through three colours: top, the middle row, bottom.
struct Gel {
  Rgb top, middle, bottom;
  Rgb At(int row, int height) const;
};

// A rectangle with corners rounded to the radius (held to half the shorter side): the row's
// span [left, right), empty outside the rectangle.
struct Span {
  int left, right;
};
Span RoundRow(const Rect& r, int radius, int v);
// The shape filled row by row with the blend; its edge, one pixel wide, in one colour. Pixels
// the rounded corners cut through take their share of the colour over what is there.
void FillRound(const Rect& r, int radius, const Gel& gel);
void FrameRound(const Rect& r, int radius, Rgb edge);
// A triangle pointing up or down (or left or right), its base `base` pixels wide, centred on
// (h, v): the rows (columns) narrow by two pixels towards the point.
void Arrowhead(int h, int v, int base, bool upOrLeft, bool horizontal, Rgb c);

Rect Inset(const Rect& r, int d);

}  // namespace kora_theme
