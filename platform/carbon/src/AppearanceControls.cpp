// The theme's controls: buttons of every kind, tracks, focus rings, frames, groups and
// separators, drawn as the system's appearance shows them: white gel faces with grey edges,
// blue gel for what is on, default or pressed, graphite grey for what is on in an inactive
// window, and pale faces and edges for what is unavailable.
#include <algorithm>

#include "Appearance.h"
#include "ThemeShapes.h"

using namespace kora_theme;

namespace {

// Faces, from the lightest to the strongest.
constexpr Gel kWhite = {Hex(0xFFFFFF), Hex(0xEEEEEE), Hex(0xFAFAFA)};
constexpr Gel kWhitePressed = {Hex(0xD6D6D6), Hex(0xC2C2C2), Hex(0xD8D8D8)};
constexpr Gel kPale = {Hex(0xFAFAFA), Hex(0xF4F4F4), Hex(0xF8F8F8)};
constexpr Gel kBlue = {Hex(0xC8E1FA), Hex(0x6FA8EC), Hex(0xA9D2FA)};
constexpr Gel kBluePressed = {Hex(0x98BEEA), Hex(0x3F7ED4), Hex(0x7DB2EE)};
constexpr Gel kGraphite = {Hex(0xEAEAEA), Hex(0xB4B8BE), Hex(0xDCDEE2)};
constexpr Gel kTrough = {Hex(0xD8D8D8), Hex(0xEFEFEF), Hex(0xFAFAFA)};

constexpr Rgb kEdge = Hex(0x7C7C7C);
constexpr Rgb kEdgeInactive = Hex(0xA8A8A8);
constexpr Rgb kEdgePale = Hex(0xC8C8C8);
constexpr Rgb kEdgeBlue = Hex(0x3A68AE);
constexpr Rgb kMark = Hex(0x141820);
constexpr Rgb kMarkInactive = Hex(0x4A4A4A);
constexpr Rgb kMarkPale = Hex(0xA8A8A8);
constexpr Rgb kRingInner = Hex(0x6A98DE);
constexpr Rgb kRingOuter = Hex(0xAECBF0);

bool Unavailable(ThemeDrawState s) { return s == kThemeStateUnavailable || s == kThemeStateUnavailableInactive; }
bool Pressed(ThemeDrawState s) { return s == kThemeStatePressedUp || s == kThemeStatePressedDown; }

// A face and its edge: blue when it stands out (on, default or pressed) in an active window,
// graphite when it would stand out in an inactive one.
struct Look {
  Gel face;
  Rgb edge;
  // Colour of the tick, dash, dot or arrowheads; Face does not use it and leaves them to its
  // callers.
  Rgb mark;
};

// Unavailable comes first and ignores standsOut, so a control that is on shows the same pale face
// as one that is off. An inactive window keeps that difference through kGraphite, and only the
// remaining states can turn blue.
Look LookOf(ThemeDrawState state, bool standsOut) {
  if (Unavailable(state)) return {kPale, kEdgePale, kMarkPale};
  if (state == kThemeStateInactive) return {standsOut ? kGraphite : kWhite, kEdgeInactive, kMarkInactive};
  if (Pressed(state)) return {standsOut ? kBluePressed : kWhitePressed, standsOut ? kEdgeBlue : kEdge, kMark};
  return {standsOut ? kBlue : kWhite, standsOut ? kEdgeBlue : kEdge, kMark};
}

void Face(const Rect& r, int radius, const Look& look) {
  FillRound(r, radius, look.face);
  FrameRound(r, radius, look.edge);
}

// The 12-pixel square of check and radio buttons, at the left and centred on the height.
Rect MarkBox(const Rect& b) {
  // For bounds from 10 to 30 the middle is 20, so the box spans rows 14 to 25. In bounds lower
  // than 12 pixels it reaches beyond them.
  const int top = (b.top + b.bottom) / 2 - 6;
  return {SInt16(top), b.left, SInt16(top + 12), SInt16(b.left + 12)};
}

void Tick(const Rect& box, Rgb c) {
  const int h = box.left, v = box.top;
  for (int x = 3; x <= 5; ++x) {  // the short stroke, down to the right
    // Each column gets two pixels, which makes the stroke two thick: rows 5 and 6 at x = 3, rows 7
    // and 8 at x = 5.
    Pixel(h + x, v + x + 2, c);
    Pixel(h + x, v + x + 3, c);
  }
  for (int x = 6; x <= 9; ++x) {  // the long one, up to the right
    Pixel(h + x, v + 13 - x, c);
    Pixel(h + x, v + 12 - x, c);
  }
}

void Dash(const Rect& box, Rgb c) { Fill({SInt16(box.top + 5), SInt16(box.left + 3), SInt16(box.top + 7), SInt16(box.left + 9)}, c); }

void CheckOrRadio(const Rect& b, bool radio, const ThemeButtonDrawInfo& info) {
  const Rect box = MarkBox(b);
  // A mixed value counts as marked and gets the face that stands out, but a dash replaces the tick
  // or dot.
  const bool marked = info.value != kThemeButtonOff;
  const Look look = LookOf(info.state, marked);
  Face(box, radio ? 6 : 2, look);
  if (info.value == kThemeButtonMixed) return Dash(box, look.mark);
  if (!marked) return;
  if (!radio) return Tick(box, look.mark);
  // The dot is 6 pixels across with radius 3. The same colour in all three places of the gel makes
  // it flat.
  FillRound({SInt16(box.top + 3), SInt16(box.left + 3), SInt16(box.top + 9), SInt16(box.left + 9)}, 3,
            {look.mark, look.mark, look.mark});
}

void Push(const Rect& b, const ThemeButtonDrawInfo& info) {
  const bool active = info.state == kThemeStateActive || Pressed(info.state);
  // A pressed button stands out whatever its adornment, a default one only in the active state. In
  // an inactive window a default button is therefore plain white, not graphite.
  const bool standsOut = Pressed(info.state) || (active && info.adornment & kThemeAdornmentDefault);
  Face(b, (b.bottom - b.top) / 2, LookOf(info.state, standsOut));
}

void Bevel(const Rect& b, const ThemeButtonDrawInfo& info) {
  Look look = LookOf(info.state, false);
  // LookOf was asked for a face that does not stand out, so a bevel button never turns blue: on is
  // shown by a darker face and pressed by a darker one still. The edge and mark keep the colours
  // of the state.
  if (!Unavailable(info.state) && (info.value == kThemeButtonOn || Pressed(info.state)))
    look.face = Pressed(info.state) ? Gel{Hex(0xA8A8A8), Hex(0xB8B8B8), Hex(0xC6C6C6)} : kWhitePressed;
  Face(b, 0, look);
}

// A group box: a pale rounded panel and its edge.
OSStatus Group(const Rect* bounds, ThemeDrawState state, Rgb panel, Rgb edge) {
  if (!bounds) return paramErr;
  StThemePen pen;
  FillRound(*bounds, 4, {panel, panel, panel});
  FrameRound(*bounds, 4, Unavailable(state) || state == kThemeStateInactive ? kEdgePale : edge);
  return noErr;
}

constexpr int kPopupArrows = 16;  // the width of a popup button's arrows segment

// The body is drawn as a plain button and the segment at its right as one that stands out, so an
// active popup is white with its arrows on blue.
void Popup(const Rect& b, const ThemeButtonDrawInfo& info) {
  const Look body = LookOf(info.state, false);
  const Look arrows = LookOf(info.state, true);
  FillRound(b, 4, body.face);
  // The segment: the body's shape, its part right of the divider.
  const int divider = b.right - kPopupArrows;
  const int height = b.bottom - b.top;
  // The segment is filled row by row so that its right side follows the rounded corners. The gel
  // is taken over the full height, which keeps its shading in step with the body.
  for (int v = b.top; v < b.bottom; ++v) {
    const Span s = RoundRow(b, 4, v);
    Fill({SInt16(v), SInt16(std::max(divider, s.left)), SInt16(v + 1), SInt16(s.right)}, arrows.face.At(v - b.top, height));
  }
  FrameRound(b, 4, body.edge);
  Fill({SInt16(b.top + 1), SInt16(divider - 1), SInt16(b.bottom - 1), SInt16(divider)}, arrows.edge);
  const Rgb ink = Unavailable(info.state) ? kMarkPale : info.state == kThemeStateInactive ? kMark : Hex(0xFFFFFF);
  const int h = divider + (kPopupArrows - 1) / 2, mid = (b.top + b.bottom) / 2;
  Arrowhead(h, mid - 3, 7, true, false, ink);
  Arrowhead(h, mid + 3, 7, false, false, ink);
}

void LittleArrows(const Rect& bounds, const ThemeButtonDrawInfo& info) {
  // At most 13 pixels wide, centred in the bounds.
  const int width = std::min(13, bounds.right - bounds.left);
  const int left = bounds.left + (bounds.right - bounds.left - width) / 2;
  const Rect b = {bounds.top, SInt16(left), bounds.bottom, SInt16(left + width)};
  const int mid = (b.top + b.bottom) / 2;
  const Look look = LookOf(info.state == kThemeStatePressedDown ? kThemeStateActive : info.state, false);
  FillRound(b, 4, look.face);
  const Gel pressed = kWhitePressed;
  const Rect upper = {b.top, b.left, SInt16(mid), b.right}, lower = {SInt16(mid), b.left, b.bottom, b.right};
  // An empty rectangle has no rows, so the loop below draws nothing when neither half is pressed.
  const Rect half = info.state == kThemeStatePressedUp ? upper : info.state == kThemeStatePressedDown ? lower : Rect{};
  for (int v = half.top; v < half.bottom; ++v) {
    // The span comes from the whole shape, so the half is rounded at its outer end only and
    // straight at the middle.
    const Span s = RoundRow(b, 4, v);
    Fill({SInt16(v), SInt16(s.left), SInt16(v + 1), SInt16(s.right)}, pressed.At(v - half.top, half.bottom - half.top));
  }
  FrameRound(b, 4, look.edge);
  Fill({SInt16(mid), SInt16(b.left + 1), SInt16(mid + 1), SInt16(b.right - 1)}, look.edge);
  const int h = b.left + width / 2;
  Arrowhead(h, (b.top + mid) / 2 + 1, 7, true, false, look.mark);
  Arrowhead(h, (mid + b.bottom) / 2, 7, false, false, look.mark);
}

// ---- tracks

void ProgressBar(const ThemeTrackDrawInfo& t) {
  const Rect& b = t.bounds;
  const bool pale = t.enableState == kThemeTrackDisabled;
  FillRound(b, 3, pale ? kPale : kTrough);
  const SInt32 span = t.max - t.min;
  const SInt32 value = std::clamp(t.value, t.min, t.max);
  const int inner = b.right - b.left - 2;
  // The product is taken in 64 bits so that large values do not overflow it. With 98 pixels inside
  // and a value of 50 out of 200, 98 * 50 / 200 gives 24. An equal min and max give an empty bar
  // instead of a division by zero.
  const int filled = span > 0 ? int(SInt64(inner) * (value - t.min) / span) : 0;
  if (filled > 0) {
    const Gel gel = pale ? kPale : t.enableState == kThemeTrackInactive ? kGraphite : kBlue;
    const Rect bar = {SInt16(b.top + 1), SInt16(b.left + 1), SInt16(b.bottom - 1), SInt16(b.left + 1 + filled)};
    const int height = bar.bottom - bar.top;
    for (int v = bar.top; v < bar.bottom; ++v) {
      // The row follows the rounded inside of the bar and is cut off at the filled length, so the
      // moving end stays square until it reaches the corners at the right.
      const Span s = RoundRow(Inset(b, 1), 2, v);
      Fill({SInt16(v), SInt16(std::max<int>(s.left, bar.left)), SInt16(v + 1), SInt16(std::min<int>(s.right, bar.right))},
           gel.At(v - bar.top, height));
    }
  }
  FrameRound(b, 3, pale ? kEdgePale : t.enableState == kThemeTrackInactive ? kEdgeInactive : kEdge);
}

// The round thumb of a slider: as tall as the slider, at most 15 pixels.
int SliderThumb(const Rect& b) { return std::min(15, b.bottom - b.top); }

void Slider(const ThemeTrackDrawInfo& t) {
  const Rect& b = t.bounds;
  const int d = SliderThumb(b);
  const int mid = (b.top + b.bottom) / 2;
  const bool pale = t.enableState == kThemeTrackDisabled;
  const Rect groove = {SInt16(mid - 2), SInt16(b.left + d / 2 - 2), SInt16(mid + 3), SInt16(b.right - d / 2 + 2)};
  FillRound(groove, 2, pale ? kPale : kTrough);
  FrameRound(groove, 2, pale ? kEdgePale : kEdgeInactive);
  const SInt32 span = t.max - t.min;
  const SInt32 value = std::clamp(t.value, t.min, t.max);
  // The thumb's left edge moves over the width less the thumb itself, so the thumb stays inside
  // the bounds: at 115 wide with a 15-pixel thumb, a value of 25 out of 100 puts it 25 pixels in.
  const int travel = b.right - b.left - d;
  const int left = b.left + (span > 0 ? int(SInt64(travel) * (value - t.min) / span) : 0);
  const ThemeDrawState state = pale                                            ? kThemeStateUnavailable
                               : t.enableState == kThemeTrackInactive          ? kThemeStateInactive
                               : t.trackInfo.slider.pressState & kThemeThumbPressed ? kThemeStatePressed
                                                                               : kThemeStateActive;
  const Rect thumb = {SInt16(mid - d / 2), SInt16(left), SInt16(mid - d / 2 + d), SInt16(left + d)};
  // An active thumb is blue; passing false for an inactive one gives it the white face instead of
  // graphite.
  Face(thumb, d / 2, LookOf(state, state != kThemeStateInactive));
}

constexpr int kBar = 15;  // a scroll bar's breadth, and the length of each arrow

// The scroll bar's parts along its length: [0, track) the track, then the two arrows.
struct BarParts {
  bool horizontal;
  int length, breadth;
  int track;              // pixels of the track
  int thumbFrom, thumbTo;  // along the track; empty without a thumb
};

BarParts PartsOf(const ThemeTrackDrawInfo& t) {
  BarParts p{};
  p.horizontal = (t.attributes & kThemeTrackHorizontal) != 0;
  p.length = p.horizontal ? t.bounds.right - t.bounds.left : t.bounds.bottom - t.bounds.top;
  p.breadth = p.horizontal ? t.bounds.bottom - t.bounds.top : t.bounds.right - t.bounds.left;
  p.track = std::max(0, p.length - 2 * kBar);
  const SInt32 range = t.max - t.min;
  // Both ends of the thumb are still zero here, which the callers read as no thumb. It is left out
  // when the bar is not active, when there is nothing to scroll, or when the track is under 8
  // pixels.
  if (t.enableState != kThemeTrackActive || range <= 0 || p.track < 8) return p;
  const SInt64 view = std::max<SInt32>(t.trackInfo.scrollbar.viewsize, 1);
  // The thumb takes the share of the content that is in view: a track of 200, a range of 300 and a
  // view of 100 give 200 * 100 / 400 = 50. It is at least 16 long, or the whole track when that is
  // shorter, which also keeps the lower limit of std::clamp from passing the upper one.
  const int thumb = std::clamp(int(SInt64(p.track) * view / (range + view)), std::min(16, p.track), p.track);
  const SInt32 value = std::clamp(t.value, t.min, t.max);
  // The thumb moves over the part of the track it leaves free, so the value max brings it exactly
  // to the end. In the same example a value of 150 above min puts it at 150 * 150 / 300 = 75.
  p.thumbFrom = int(SInt64(p.track - thumb) * (value - t.min) / range);
  p.thumbTo = p.thumbFrom + thumb;
  return p;
}

// Turns distances along the bar into a rectangle over its full breadth, so that one calculation
// serves both directions.
Rect Along(const ThemeTrackDrawInfo& t, const BarParts& p, int from, int to) {
  const Rect& b = t.bounds;
  if (p.horizontal) return {b.top, SInt16(b.left + from), b.bottom, SInt16(b.left + to)};
  return {SInt16(b.top + from), b.left, SInt16(b.top + to), b.right};
}

// A gel across the breadth of a bar: the rows of a vertical bar's thumb run left to right.
void FillAcross(const Rect& r, int radius, const Gel& gel, bool horizontal) {
  if (horizontal) return FillRound(r, radius, gel);
  const int width = r.right - r.left;
  for (int h = r.left; h < r.right; ++h) {
    // The rounding of the same row of the shape turned on its side.
    const Rect turned = {r.left, r.top, r.right, r.bottom};
    // Left and right have changed places with top and bottom, so h stands for the row, and the
    // span's left and right are the top and bottom of this column.
    const Span s = RoundRow(turned, radius, h);
    Fill({SInt16(s.left), SInt16(h), SInt16(s.right), SInt16(h + 1)}, gel.At(h - r.left, width));
  }
}

void ScrollBar(const ThemeTrackDrawInfo& t) {
  const BarParts p = PartsOf(t);
  const Rect& b = t.bounds;
  const bool active = t.enableState == kThemeTrackActive || t.enableState == kThemeTrackNothingToScroll;
  // The track: pale, with a shadow along its upper (left) side.
  const Rect track = Along(t, p, 0, p.track);
  Fill(track, Hex(0xF0F0F0));
  Fill(p.horizontal ? Rect{track.top, track.left, SInt16(track.top + 1), track.right}
                    : Rect{track.top, track.left, track.bottom, SInt16(track.left + 1)},
       Hex(0xC4C4C4));
  // The arrows, together at the end: the one that takes away, then the one that adds.
  for (int i = 0; i < 2; ++i) {
    const Rect arrow = Along(t, p, p.track + i * kBar, p.track + (i + 1) * kBar);
    const bool pressed = t.trackInfo.scrollbar.pressState & (i ? kThemeRightInsideArrowPressed : kThemeLeftInsideArrowPressed);
    FillRound(arrow, 0, pressed ? kWhitePressed : kWhite);
    const Rgb ink = active && t.enableState != kThemeTrackNothingToScroll ? kMark : kMarkPale;
    const int ch = (arrow.left + arrow.right) / 2, cv = (arrow.top + arrow.bottom) / 2;
    Arrowhead(ch, cv, 7, i == 0, p.horizontal, ink);
    // The line between the arrows and before the first.
    Fill(p.horizontal ? Rect{arrow.top, arrow.left, arrow.bottom, SInt16(arrow.left + 1)}
                      : Rect{arrow.top, arrow.left, SInt16(arrow.top + 1), arrow.right},
         kEdgeInactive);
  }
  // The edge along the view.
  Fill(p.horizontal ? Rect{b.top, b.left, SInt16(b.top + 1), b.right} : Rect{b.top, b.left, b.bottom, SInt16(b.left + 1)},
       kEdgeInactive);
  // A bar without a thumb is complete once its track, arrows and edge are drawn.
  if (p.thumbTo <= p.thumbFrom) return;
  const Rect thumb = Inset(Along(t, p, p.thumbFrom, p.thumbTo), 2);
  // One more pixel comes off on the side of the shadow. Of a breadth of 15 the thumb then keeps 15
  // - 4 - 1 = 10, and the radius of 11 / 2 = 5 makes its ends fully round.
  const Rect inThumb = p.horizontal ? Rect{SInt16(thumb.top + 1), thumb.left, thumb.bottom, thumb.right}
                                    : Rect{thumb.top, SInt16(thumb.left + 1), thumb.bottom, thumb.right};
  const int radius = (p.breadth - 4) / 2;
  const bool pressed = t.trackInfo.scrollbar.pressState & kThemeThumbPressed;
  FillAcross(inThumb, radius, t.enableState == kThemeTrackInactive ? kGraphite : pressed ? kBluePressed : kBlue,
             p.horizontal);
}

}  // namespace

extern "C" {

// Only the button itself is drawn; its label belongs in the area that GetThemeButtonContentBounds
// gives. A kind not listed is refused with paramErr.
OSStatus DrawThemeButton(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
                         const ThemeButtonDrawInfo*, void*, void*, UInt32) {
  if (!bounds || !info) return paramErr;
  StThemePen pen;
  switch (kind) {
    case kThemePushButton: Push(*bounds, *info); break;
    case kThemeCheckBox: CheckOrRadio(*bounds, false, *info); break;
    case kThemeRadioButton: CheckOrRadio(*bounds, true, *info); break;
    case kThemeBevelButton: Bevel(*bounds, *info); break;
    case kThemePopupButton: Popup(*bounds, *info); break;
    case kThemeIncDecButton: LittleArrows(*bounds, *info); break;
    default: return paramErr;
  }
  return noErr;
}

OSStatus GetThemeButtonContentBounds(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo*,
                                     Rect* outBounds) {
  if (!bounds || !outBounds) return paramErr;
  // The work is done on a copy, so bounds and outBounds may be the same rectangle.
  Rect r = *bounds;
  switch (kind) {
    case kThemeCheckBox:
    // The 12-pixel mark and a gap of 4.
    case kThemeRadioButton: r.left = SInt16(r.left + 16); break;
    case kThemePopupButton:
      r.left = SInt16(r.left + 8);
      r.right = SInt16(r.right - kPopupArrows - 4);
      break;
    case kThemePushButton:
      r.left = SInt16(r.left + 8);
      r.right = SInt16(r.right - 8);
      break;
    default: r = Inset(r, 2); break;
  }
  *outBounds = r;
  return noErr;
}

OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* info, RgnHandle, void*, UInt32) {
  if (!info) return paramErr;
  StThemePen pen;
  switch (info->kind) {
    case kThemeProgressBar: ProgressBar(*info); break;
    case kThemeSlider: Slider(*info); break;
    case kThemeScrollBar: ScrollBar(*info); break;
    default: return paramErr;
  }
  return noErr;
}

// The inverse of Slider: it uses the same thumb size and travel, so the value it finds is the one
// whose thumb would be centred nearest the point.
OSStatus KoraThemeSliderValueAt(const ThemeTrackDrawInfo* info, Point where, SInt32* outValue) {
  if (!info || !outValue || info->kind != kThemeSlider) return paramErr;
  const Rect& b = info->bounds;
  const int d = SliderThumb(b);
  const int travel = b.right - b.left - d;
  // A slider no longer than its thumb has no travel to divide by, so each point stands for min.
  if (travel <= 0) {
    *outValue = info->min;
    return noErr;
  }
  // Half the thumb is taken off because the point marks its centre. With a 15-pixel thumb, a
  // travel of 100 and values from 0 to 10, a point 42 pixels in gives x = 35 and (350 + 50) / 100
  // = 4; the added half travel rounds to the nearest value.
  const int x = std::clamp(where.h - b.left - d / 2, 0, travel);
  *outValue = info->min + SInt32((SInt64(info->max - info->min) * x + travel / 2) / travel);
  return noErr;
}

// Parts 1 and 2 are the arrows and 3 is the thumb, placed by PartsOf as in ScrollBar so that hits
// agree with the drawing. The thumb is reported over the full breadth, without the margin it is
// drawn with. A false result leaves outBounds untouched.
Boolean KoraThemeScrollBarPart(const ThemeTrackDrawInfo* info, SInt16 part, Rect* outBounds) {
  if (!info || info->kind != kThemeScrollBar) return false;
  const BarParts p = PartsOf(*info);
  Rect r = {};
  if (part == 1 || part == 2) r = Along(*info, p, p.track + (part - 1) * kBar, p.track + part * kBar);
  else if (part == 3 && p.thumbTo > p.thumbFrom) r = Along(*info, p, p.thumbFrom, p.thumbTo);
  else return false;
  if (outBounds) *outBounds = r;
  return true;
}

OSStatus DrawThemeFocusRect(const Rect* bounds, Boolean hasFocus) {
  if (!bounds) return paramErr;
  // Losing the focus draws nothing. The ring lies up to two pixels outside the bounds, and the
  // caller has to repaint that area to remove it.
  if (!hasFocus) return noErr;
  StThemePen pen;
  const Rect inner = Inset(*bounds, -1), outer = Inset(*bounds, -2);
  FrameRound(inner, 0, kRingInner);
  FrameRound(outer, 2, kRingOuter);
  return noErr;
}

OSStatus DrawThemeSeparator(const Rect* bounds, ThemeDrawState state) {
  if (!bounds) return paramErr;
  StThemePen pen;
  const Rect& f = *bounds;
  const bool vertical = f.bottom - f.top > f.right - f.left;
  const Rgb line = Unavailable(state) || state == kThemeStateInactive ? kEdgePale : Hex(0xB4B4B4);
  if (vertical) {
    // A dark and a white line meet at the centre: in bounds from 10 to 14 they take columns 11 and
    // 12.
    const SInt16 mid = SInt16((f.left + f.right) / 2 - 1);
    Fill({f.top, mid, f.bottom, SInt16(mid + 1)}, line);
    Fill({f.top, SInt16(mid + 1), f.bottom, SInt16(mid + 2)}, Hex(0xFFFFFF));
  } else {
    const SInt16 mid = SInt16((f.top + f.bottom) / 2 - 1);
    Fill({mid, f.left, SInt16(mid + 1), f.right}, line);
    Fill({SInt16(mid + 1), f.left, SInt16(mid + 2), f.right}, Hex(0xFFFFFF));
  }
  return noErr;
}

OSStatus DrawThemeGenericWell(const Rect* bounds, ThemeDrawState state, Boolean fillCenter) {
  if (!bounds) return paramErr;
  StThemePen pen;
  const Rect& r = *bounds;
  // Without fillCenter the inside keeps what is there, apart from the shadow row below the top
  // edge.
  if (fillCenter) Fill(Inset(r, 1), Hex(0xE4E4E4));
  const Rgb edge = Unavailable(state) || state == kThemeStateInactive ? kEdgePale : Hex(0x8C8C8C);
  FrameRound(r, 0, edge);
  Fill({SInt16(r.top + 1), SInt16(r.left + 1), SInt16(r.top + 2), SInt16(r.right - 1)}, Hex(0xB8B8B8));
  return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* bounds, ThemeDrawState state) {
  if (!bounds) return paramErr;
  StThemePen pen;
  // The frame lies one pixel outside the bounds, so it does not cover what they hold.
  const Rect f = Inset(*bounds, -1);
  const bool pale = Unavailable(state) || state == kThemeStateInactive;
  FrameRound(f, 0, pale ? kEdgePale : Hex(0x9C9C9C));
  // Drawn after the frame to darken its top row; in the pale states it has the frame's own colour.
  Fill({f.top, f.left, SInt16(f.top + 1), f.right}, pale ? kEdgePale : Hex(0x6C6C6C));
  return noErr;
}

OSStatus DrawThemeListBoxFrame(const Rect* bounds, ThemeDrawState state) {
  if (!bounds) return paramErr;
  StThemePen pen;
  const bool pale = Unavailable(state) || state == kThemeStateInactive;
  FrameRound(Inset(*bounds, -1), 0, pale ? kEdgePale : Hex(0x8C8C8C));
  return noErr;
}

OSStatus DrawThemePrimaryGroup(const Rect* bounds, ThemeDrawState state) {
  return Group(bounds, state, Hex(0xEDEDED), Hex(0xBABABA));
}

OSStatus DrawThemeSecondaryGroup(const Rect* bounds, ThemeDrawState state) {
  return Group(bounds, state, Hex(0xF5F5F5), Hex(0xCCCCCC));
}

}  // extern "C"
