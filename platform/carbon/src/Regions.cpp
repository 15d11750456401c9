// Regions as pixel sets: bounds and one byte a pixel inside them. Set operations go row by row
// over plain bytes: a window's whole frame less a few panes (a clip the main window draws
// with) is cheap enough that way.
#include <algorithm>
#include <vector>

#include "MacWindows.h"
#include "QuickdrawInternals.h"

struct OpaqueRgnHandle {
  Rect bounds = {0, 0, 0, 0};
  std::vector<UInt8> in;  // row by row over bounds

  long Width() const { return bounds.right - bounds.left; }
  bool Has(long h, long v) const {
    if (h < bounds.left || h >= bounds.right || v < bounds.top || v >= bounds.bottom) return false;
    return in[size_t(v - bounds.top) * size_t(Width()) + size_t(h - bounds.left)] != 0;
  }
};

namespace {

// Sets a region to the bytes given over a rectangle (one a pixel, row by row), its bounds
// shrunk to the pixels set.
void Keep(RgnHandle rgn, const Rect& r, const std::vector<UInt8>& in) {
  const long width = r.right - r.left;
  long top = r.bottom, left = r.right, bottom = r.top, right = r.left;
  for (long v = r.top; v < r.bottom; ++v) {
    const UInt8* row = in.data() + size_t(v - r.top) * size_t(width);
    const UInt8* first = std::find_if(row, row + width, [](UInt8 b) { return b != 0; });
    if (first == row + width) continue;
    const UInt8* last = std::find_if(std::make_reverse_iterator(row + width), std::make_reverse_iterator(row),
                                     [](UInt8 b) { return b != 0; })
                            .base();
    top = std::min(top, v);
    bottom = v + 1;
    left = std::min(left, r.left + long(first - row));
    right = std::max(right, r.left + long(last - row));
  }
  if (bottom <= top) {
    rgn->bounds = {0, 0, 0, 0};
    rgn->in.clear();
    return;
  }
  std::vector<UInt8> kept(size_t(bottom - top) * size_t(right - left));
  for (long v = top; v < bottom; ++v)
    std::copy_n(in.data() + size_t(v - r.top) * size_t(width) + size_t(left - r.left), right - left,
                kept.data() + size_t(v - top) * size_t(right - left));
  rgn->bounds = {SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
  rgn->in.swap(kept);
}

// Sets a region to the pixels of a rectangle the predicate admits, then shrinks its bounds.
template <class Pred>
void Fill(RgnHandle rgn, const Rect& area, Pred covered) {
  const Rect& r = area;
  std::vector<UInt8> in;
  if (r.right > r.left && r.bottom > r.top) {
    in.assign(size_t(r.bottom - r.top) * size_t(r.right - r.left), 0);
    for (long v = r.top; v < r.bottom; ++v)
      for (long h = r.left; h < r.right; ++h)
        in[size_t(v - r.top) * size_t(r.right - r.left) + size_t(h - r.left)] = covered(h, v) ? 1 : 0;
  }
  Keep(rgn, r, in);
}

// The region's bytes of row v over [h0, h1), 0 outside it.
void RowOf(const OpaqueRgnHandle& r, long v, long h0, long h1, UInt8* out) {
  std::fill(out, out + (h1 - h0), UInt8(0));
  if (v < r.bounds.top || v >= r.bounds.bottom) return;
  const long from = std::max<long>(h0, r.bounds.left), to = std::min<long>(h1, r.bounds.right);
  if (from >= to) return;
  std::copy_n(r.in.data() + size_t(v - r.bounds.top) * size_t(r.Width()) + size_t(from - r.bounds.left), to - from,
              out + (from - h0));
}

Rect Hull(const Rect& a, const Rect& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

// Set operations through a copy, so the destination may be one of the operands; row by row
// over the hull of both.
template <class Op>
void Combine(RgnHandle a, RgnHandle b, RgnHandle dst, Op op) {
  if (!a || !b || !dst) return;
  const OpaqueRgnHandle ca = *a, cb = *b;
  const Rect r = Hull(ca.bounds, cb.bounds);
  const long width = r.right - r.left;
  std::vector<UInt8> in;
  if (width > 0 && r.bottom > r.top) {
    in.assign(size_t(r.bottom - r.top) * size_t(width), 0);
    std::vector<UInt8> rowA(static_cast<size_t>(width)), rowB(static_cast<size_t>(width));
    for (long v = r.top; v < r.bottom; ++v) {
      RowOf(ca, v, r.left, r.right, rowA.data());
      RowOf(cb, v, r.left, r.right, rowB.data());
      UInt8* out = in.data() + size_t(v - r.top) * size_t(width);
      for (long i = 0; i < width; ++i) out[i] = op(rowA[size_t(i)] != 0, rowB[size_t(i)] != 0) ? 1 : 0;
    }
  }
  Keep(dst, r, in);
}

// The edges and ovals recorded between OpenRgn and CloseRgn.
bool gOpen = false;
std::vector<std::pair<Point, Point>> gEdges;
std::vector<Rect> gOvals;

bool InOval(const Rect& r, long h, long v) {
  const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (h + 0.5 - (r.left + rx)) / rx, dy = (v + 0.5 - (r.top + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

bool KoraRegionIsOpen() { return gOpen; }

const UInt8* kora_qd::RegionRow(RgnHandle rgn, long v, Rect* bounds) {
  if (!rgn || v < rgn->bounds.top || v >= rgn->bounds.bottom) return nullptr;
  *bounds = rgn->bounds;
  return rgn->in.data() + size_t(v - rgn->bounds.top) * size_t(rgn->Width());
}

void kora_qd::RecordRegionLine(Point from, Point to) {
  if (gOpen) gEdges.emplace_back(from, to);
}

extern "C" {

void OpenRgn(void) {
  gOpen = true;
  gEdges.clear();
  gOvals.clear();
}

void CloseRgn(RgnHandle dst) {
  gOpen = false;
  if (!dst) return;
  Rect hull = {0, 0, 0, 0};
  for (const auto& e : gEdges)
    for (const Point& p : {e.first, e.second})
      hull = Hull(hull, Rect{p.v, p.h, SInt16(p.v + 1), SInt16(p.h + 1)});
  for (const Rect& r : gOvals) hull = Hull(hull, r);
  // A pixel is inside when a ray from its centre to the right crosses the edges an odd
  // number of times.
  Fill(dst, hull, [](long h, long v) {
    const double x = h + 0.5, y = v + 0.5;
    bool inside = false;
    for (const auto& e : gEdges) {
      const double y0 = e.first.v, y1 = e.second.v, x0 = e.first.h, x1 = e.second.h;
      if ((y0 > y) == (y1 > y)) continue;
      if (x < x0 + (y - y0) * (x1 - x0) / (y1 - y0)) inside = !inside;
    }
    for (const Rect& r : gOvals)
      if (InOval(r, h, v)) inside = !inside;
    return inside;
  });
  gEdges.clear();
  gOvals.clear();
}

void FrameOval(const Rect* r) {
  if (!r) return;
  if (gOpen) {
    gOvals.push_back(*r);
    return;
  }
  for (long v = r->top; v < r->bottom; ++v)
    for (long h = r->left; h < r->right; ++h) {
      if (!InOval(*r, h, v)) continue;
      if (InOval(*r, h - 1, v) && InOval(*r, h + 1, v) && InOval(*r, h, v - 1) && InOval(*r, h, v + 1)) continue;
      const Rect dot = {SInt16(v), SInt16(h), SInt16(v + 1), SInt16(h + 1)};
      PaintRect(&dot);
    }
}

void InvalWindowRgn(WindowRef window, RgnHandle rgn) {
  Rect bounds;
  if (rgn) InvalWindowRect(window, GetRegionBounds(rgn, &bounds));
}


RgnHandle NewRgn(void) { return new OpaqueRgnHandle(); }
void DisposeRgn(RgnHandle rgn) { delete rgn; }
void CopyRgn(RgnHandle src, RgnHandle dst) {
  if (src && dst && src != dst) *dst = *src;
}
void SetEmptyRgn(RgnHandle rgn) {
  if (rgn) *rgn = OpaqueRgnHandle();
}
void RectRgn(RgnHandle rgn, const Rect* r) {
  if (!rgn || !r) return;
  if (EmptyRect(r)) return SetEmptyRgn(rgn);  // an empty or crossed rectangle covers nothing
  rgn->bounds = *r;
  rgn->in.assign(size_t(r->bottom - r->top) * size_t(r->right - r->left), 1);
}
void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (!rgn || EmptyRgn(rgn)) return;
  Rect& b = rgn->bounds;
  b = {SInt16(b.top + dv), SInt16(b.left + dh), SInt16(b.bottom + dv), SInt16(b.right + dh)};
}
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Combine(a, b, dst, [](bool x, bool y) { return x || y; }); }
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Combine(a, b, dst, [](bool x, bool y) { return x && y; }); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { Combine(a, b, dst, [](bool x, bool y) { return x && !y; }); }
Boolean EmptyRgn(RgnHandle rgn) { return !rgn || rgn->in.empty(); }
Boolean PtInRgn(Point pt, RgnHandle rgn) { return rgn && rgn->Has(pt.h, pt.v); }
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
  if (bounds) *bounds = rgn ? rgn->bounds : Rect{0, 0, 0, 0};
  return bounds;
}

OSErr BitMapToRegion(RgnHandle rgn, const BitMap* bits) {
  if (!rgn || !bits || !bits->baseAddr) return paramErr;
  // A 1-bit pixel map (an offscreen's) serves as well as a bitmap.
  if ((bits->rowBytes & 0x8000) && reinterpret_cast<const PixMap*>(bits)->pixelSize != 1) return paramErr;
  const long rowBytes = bits->rowBytes & 0x3FFF;
  const Rect& b = bits->bounds;
  const auto* base = reinterpret_cast<const UInt8*>(bits->baseAddr);
  Fill(rgn, b, [&](long h, long v) {
    const long x = h - b.left, y = v - b.top;
    return (base[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
  });
  return noErr;
}

Boolean PtInRect(Point pt, const Rect* r) {
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Boolean EmptyRect(const Rect* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

Boolean EqualRect(const Rect* a, const Rect* b) {
  return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b || !dst) return false;
  const Rect r = {std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                  std::min(a->right, b->right)};
  *dst = EmptyRect(&r) ? Rect{0, 0, 0, 0} : r;
  return !EmptyRect(dst);
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b || !dst) return;
  *dst = {std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
          std::max(a->right, b->right)};
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (r) *r = {SInt16(r->top + dv), SInt16(r->left + dh), SInt16(r->bottom + dv), SInt16(r->right + dh)};
}

void InsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (r) *r = {SInt16(r->top + dv), SInt16(r->left + dh), SInt16(r->bottom - dv), SInt16(r->right - dh)};
}

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  if (r) *r = {top, left, bottom, right};
}

}  // extern "C"
