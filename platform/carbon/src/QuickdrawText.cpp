// The pen, lines, frames and text of QuickDraw. Text uses one built-in 5 x 7 bitmap font in a
// 6-pixel cell, whatever font, size or mode is asked for: the interface needs text that is
// measured and drawn the same way on every machine, not good-looking type.
#include <algorithm>
#include <cstring>

#include "QuickdrawInternals.h"

namespace {

constexpr SInt16 kCell = 6;
constexpr SInt16 kAscent = 8;
constexpr SInt16 kDescent = 2;
constexpr SInt16 kLeading = 2;
constexpr UInt8 kEllipsis = 0xC9;

// Columns of each glyph from 0x20 to 0x7E, bit 0 the top row.
const UInt8 kGlyphs[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x56, 0x20, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x2A, 0x1C, 0x7F, 0x1C, 0x2A}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
    {0x3E, 0x41, 0x49, 0x49, 0x7A}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x0C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x07, 0x08, 0x70, 0x08, 0x07}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x0C, 0x52, 0x52, 0x52, 0x3E},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x7F, 0x10, 0x28, 0x44, 0x00}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x08, 0x04, 0x08, 0x10, 0x08}};
const UInt8 kEllipsisGlyph[5] = {0x40, 0x00, 0x40, 0x00, 0x40};
const UInt8 kUnknownGlyph[5] = {0x7F, 0x41, 0x41, 0x41, 0x7F};

const UInt8* GlyphOf(UInt8 c) {
  if (c >= 0x20 && c <= 0x7E) return kGlyphs[c - 0x20];
  if (c == kEllipsis) return kEllipsisGlyph;
  return kUnknownGlyph;
}

SInt16 WidthOf(const OpaqueGrafPtr* p) { return SInt16(kCell + ((p && (p->txFace & bold)) ? 1 : 0)); }

OpaqueGrafPtr* Port() { return kora_qd::Current(); }

// A pen-sized block at each point of the line from the pen to (h, v); while a region is
// open, the line is one of its edges instead.
void StrokeTo(OpaqueGrafPtr* p, SInt16 h, SInt16 v) {
  if (KoraRegionIsOpen()) {
    kora_qd::RecordRegionLine(p->penLoc, Point{v, h});
    p->penLoc = {v, h};
    return;
  }
  long x0 = p->penLoc.h, y0 = p->penLoc.v;
  const long dx = std::abs(h - x0), dy = -std::abs(v - y0);
  const long sx = x0 < h ? 1 : -1, sy = y0 < v ? 1 : -1;
  long err = dx + dy;
  const bool draws = p->penSize.h > 0 && p->penSize.v > 0;
  for (;;) {
    if (draws) {
      Rect dot = {SInt16(y0), SInt16(x0), SInt16(y0 + p->penSize.v), SInt16(x0 + p->penSize.h)};
      PaintRect(&dot);
    }
    if (x0 == h && y0 == v) break;
    const long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  p->penLoc = {v, h};
}

}  // namespace

extern "C" {

void PenSize(SInt16 width, SInt16 height) {
  if (OpaqueGrafPtr* p = Port()) p->penSize = {height, width};
}
void PenPat(const Pattern* pat) {
  if (OpaqueGrafPtr* p = Port(); p && pat) p->penPat = *pat;
}
void PenMode(SInt16 mode) {
  if (OpaqueGrafPtr* p = Port()) p->penMode = mode;
}
void PenNormal(void) {
  OpaqueGrafPtr* p = Port();
  if (!p) return;
  p->penSize = {1, 1};
  p->penMode = patCopy;
  GetQDGlobalsBlack(&p->penPat);
}
void GetPenState(PenState* state) {
  OpaqueGrafPtr* p = Port();
  if (!p || !state) return;
  *state = {p->penLoc, p->penSize, p->penMode, p->penPat};
}
void SetPenState(const PenState* state) {
  OpaqueGrafPtr* p = Port();
  if (!p || !state) return;
  p->penLoc = state->pnLoc;
  p->penSize = state->pnSize;
  p->penMode = state->pnMode;
  p->penPat = state->pnPat;
}
void GetPen(Point* pt) {
  if (OpaqueGrafPtr* p = Port(); p && pt) *pt = p->penLoc;
}
void MoveTo(SInt16 h, SInt16 v) {
  if (OpaqueGrafPtr* p = Port()) p->penLoc = {v, h};
}
void Move(SInt16 dh, SInt16 dv) {
  if (OpaqueGrafPtr* p = Port()) p->penLoc = {SInt16(p->penLoc.v + dv), SInt16(p->penLoc.h + dh)};
}
void LineTo(SInt16 h, SInt16 v) {
  if (OpaqueGrafPtr* p = Port()) StrokeTo(p, h, v);
}
void Line(SInt16 dh, SInt16 dv) {
  if (OpaqueGrafPtr* p = Port()) StrokeTo(p, SInt16(p->penLoc.h + dh), SInt16(p->penLoc.v + dv));
}
void FrameRect(const Rect* r) {
  OpaqueGrafPtr* p = Port();
  if (!p || !r || r->right <= r->left || r->bottom <= r->top) return;
  const SInt16 pw = std::min<SInt16>(p->penSize.h, SInt16(r->right - r->left));
  const SInt16 ph = std::min<SInt16>(p->penSize.v, SInt16(r->bottom - r->top));
  if (pw <= 0 || ph <= 0) return;
  const Rect edges[4] = {{r->top, r->left, SInt16(r->top + ph), r->right},
                         {SInt16(r->bottom - ph), r->left, r->bottom, r->right},
                         {r->top, r->left, r->bottom, SInt16(r->left + pw)},
                         {r->top, SInt16(r->right - pw), r->bottom, r->right}};
  for (const Rect& e : edges) PaintRect(&e);
}
void BackPat(const Pattern* pat) {
  if (OpaqueGrafPtr* p = Port(); p && pat) p->backPat = *pat;
}
void GetBackPat(Pattern* pat) {
  if (OpaqueGrafPtr* p = Port(); p && pat) *pat = p->backPat;
}
Pattern* GetQDGlobalsBlack(Pattern* pat) {
  if (pat) std::memset(pat->pat, 0xFF, 8);
  return pat;
}
Pattern* GetQDGlobalsWhite(Pattern* pat) {
  if (pat) std::memset(pat->pat, 0, 8);
  return pat;
}
Pattern* GetQDGlobalsGray(Pattern* pat) {
  if (!pat) return pat;
  for (int i = 0; i < 8; ++i) pat->pat[i] = i & 1 ? 0x55 : 0xAA;
  return pat;
}
void GetClipRect(Rect* r) {
  if (OpaqueGrafPtr* p = Port(); p && r) *r = p->clip;
}

void TextFont(SInt16 font) {
  if (OpaqueGrafPtr* p = Port()) p->txFont = font;
}
void TextSize(SInt16 size) {
  if (OpaqueGrafPtr* p = Port()) p->txSize = size;
}
void TextFace(Style face) {
  if (OpaqueGrafPtr* p = Port()) p->txFace = face;
}
void TextMode(SInt16 mode) {
  if (OpaqueGrafPtr* p = Port()) p->txMode = mode;
}
SInt16 GetPortTextFont(CGrafPtr port) { return port ? port->txFont : 0; }
SInt16 GetPortTextSize(CGrafPtr port) { return port ? port->txSize : 0; }
Style GetPortTextFace(CGrafPtr port) { return port ? port->txFace : Style(0); }
SInt16 GetPortTextMode(CGrafPtr port) { return port ? port->txMode : 0; }

void GetFontInfo(FontInfo* info) {
  if (info) *info = {kAscent, kDescent, WidthOf(Port()), kLeading};
}
SInt16 CharWidth(SInt16) { return WidthOf(Port()); }
SInt16 TextWidth(const void* text, SInt16, SInt16 byteCount) {
  return text && byteCount > 0 ? SInt16(byteCount * WidthOf(Port())) : 0;
}
SInt16 StringWidth(ConstStr255Param s) { return s ? SInt16(s[0] * WidthOf(Port())) : 0; }

void DrawText(const void* text, SInt16 firstByte, SInt16 byteCount) {
  OpaqueGrafPtr* p = Port();
  if (!p || !text || byteCount <= 0) return;
  const auto* bytes = static_cast<const UInt8*>(text) + firstByte;
  const SInt16 width = WidthOf(p);
  const bool boldFace = (p->txFace & bold) != 0;
  for (SInt16 i = 0; i < byteCount; ++i) {
    const UInt8* glyph = GlyphOf(bytes[i]);
    const long left = p->penLoc.h, top = p->penLoc.v - 7;
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 7; ++row) {
        if (!((glyph[col] >> row) & 1)) continue;
        kora_qd::PutPixel(p, left + col, top + row, p->fore);
        if (boldFace) kora_qd::PutPixel(p, left + col + 1, top + row, p->fore);
      }
    if (p->txFace & underline)
      for (int x = 0; x < width; ++x) kora_qd::PutPixel(p, left + x, p->penLoc.v + 1, p->fore);
    p->penLoc.h = SInt16(p->penLoc.h + width);
  }
}
void DrawChar(SInt16 ch) {
  const UInt8 c = UInt8(ch);
  DrawText(&c, 0, 1);
}
void DrawString(ConstStr255Param s) {
  if (s) DrawText(s + 1, 0, s[0]);
}

SInt16 TruncString(SInt16 width, Str255 s, TruncCode truncWhere) {
  if (!s || StringWidth(s) <= width) return 0;
  const SInt16 cell = WidthOf(Port());
  const int fits = std::max(0, width / cell - 1);  // characters beside the ellipsis
  UInt8 out[256];
  int n = 0;
  if (truncWhere == truncMiddle) {
    const int head = (fits + 1) / 2, tail = fits / 2;
    for (int i = 0; i < head; ++i) out[++n] = s[1 + i];
    out[++n] = kEllipsis;
    for (int i = s[0] - tail; i < s[0]; ++i) out[++n] = s[1 + i];
  } else {
    for (int i = 0; i < fits; ++i) out[++n] = s[1 + i];
    out[++n] = kEllipsis;
  }
  if (width < cell) n = 0;
  out[0] = UInt8(n);
  std::memcpy(s, out, size_t(n) + 1);
  return 1;
}

StyledLineBreakCode StyledLineBreak(Ptr textPtr, SInt32, SInt32 textStart, SInt32 textEnd, SInt32, Fixed* textWidth,
                                    SInt32* textOffset) {
  const SInt32 cell = WidthOf(Port());
  const SInt32 available = textWidth ? *textWidth >> 16 : 0;
  const SInt32 length = std::max<SInt32>(0, textEnd - textStart);
  const SInt32 fits = cell > 0 ? available / cell : length;
  const bool first = textOffset && *textOffset != 0;
  if (length <= fits) {
    if (textWidth) *textWidth -= (length * cell) << 16;
    if (textOffset) *textOffset = textEnd;
    return smBreakOverflow;
  }
  // The last blank that fits ends the line; a word wider than the line breaks inside it.
  SInt32 end = -1;
  for (SInt32 i = fits; i > 0; --i)
    if (textPtr[textStart + i - 1] == ' ' || textPtr[textStart + i] == ' ') {
      end = i;
      break;
    }
  if (end > 0) {
    if (textOffset) *textOffset = textStart + end;
    return smBreakWord;
  }
  if (textOffset) *textOffset = textStart + std::max<SInt32>(fits, first ? 1 : 0);
  return smBreakChar;
}

}  // extern "C"
