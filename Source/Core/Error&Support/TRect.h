// A rectangle kept in the QuickDraw order top, left, bottom, right, made and set in the order
// left, top, right, bottom. Made for double, long, short and unsigned long. Crossed edges
// give width 0 and an empty rectangle.
#pragma once
#include "TPoint.h"

template <class T>
struct TRect {
  T top = 0;
  T left = 0;
  T bottom = 0;
  T right = 0;

  TRect() = default;
  TRect(T l, T t, T r, T b) : top(t), left(l), bottom(b), right(r) {}
  TRect(const TPoint<T>& topLeft, T width, T height) { SetRect(topLeft, width, height); }
  explicit TRect(const Rect& r) { SetRect(r); }
  // From another coordinate type; a double edge is truncated toward zero.
  template <class U>
  explicit TRect(const TRect<U>& r)
      : top(EdgeCast_<T>(r.top)), left(EdgeCast_<T>(r.left)), bottom(EdgeCast_<T>(r.bottom)),
        right(EdgeCast_<T>(r.right)) {}

  TRect& operator=(const Rect& r) {
    SetRect(r);
    return *this;
  }

  void Empty() { top = left = bottom = right = 0; }
  void SetRect(T l, T t, T r, T b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetRect(const TPoint<T>& topLeft, T width, T height) {
    SetRect(topLeft.h, topLeft.v, topLeft.h + width, topLeft.v + height);
  }
  void SetRect(const TPoint<T>& topLeft, const TPoint<T>& bottomRight) {
    SetRect(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
  }
  void SetRect(const Rect& r) { SetRect(T(r.left), T(r.top), T(r.right), T(r.bottom)); }

  // double: each edge truncated toward zero to 16 bits; integers: their low 16 bits.
  operator Rect() const {
    Rect r;
    r.top = Coordinate(top);
    r.left = Coordinate(left);
    r.bottom = Coordinate(bottom);
    r.right = Coordinate(right);
    return r;
  }

  T Width() const { return right > left ? T(right - left) : T(0); }
  T Height() const { return bottom > top ? T(bottom - top) : T(0); }
  bool IsEmpty() const { return !(Width() > 0) || !(Height() > 0); }

  bool EqualRect(const TRect& o) const {
    return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
  }
  bool EqualRect(const Rect& o) const { return EqualRect(TRect(o)); }
  bool operator==(const TRect& o) const { return EqualRect(o); }
  bool operator!=(const TRect& o) const { return !EqualRect(o); }
  bool operator!=(const Rect& o) const { return !EqualRect(o); }

  void OffsetRect(T dh, T dv) {
    left += dh;
    right += dh;
    top += dv;
    bottom += dv;
  }
  void InsetRect(T dh, T dv) {
    left += dh;
    top += dv;
    right -= dh;
    bottom -= dv;
  }
  // The overlap; rectangles that do not meet give crossed edges, which count as empty.
  TRect SectRect(const TRect& o) const {
    TRect r;
    if (IsEmpty()) return r;
    r.left = left > o.left ? left : o.left;
    r.top = top > o.top ? top : o.top;
    r.right = right < o.right ? right : o.right;
    r.bottom = bottom < o.bottom ? bottom : o.bottom;
    return r;
  }
  TRect SectRect(const Rect& o) const { return SectRect(TRect(o)); }
  TRect UnionRect(const TRect& o) const {
    return TRect(left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
                 bottom > o.bottom ? bottom : o.bottom);
  }
  // Each negative edge becomes 0.
  void NormalRect() {
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom < 0) bottom = 0;
    if (right < 0) right = 0;
  }

  TPoint<T> TopLeft() const { return TPoint<T>(left, top); }
  TPoint<T> TopRight() const { return TPoint<T>(right, top); }
  TPoint<T> BottomLeft() const { return TPoint<T>(left, bottom); }
  TPoint<T> BottomRight() const { return TPoint<T>(right, bottom); }
  // Edges included.
  bool PtInRect(const TPoint<T>& pt) const { return top <= pt.v && pt.v <= bottom && left <= pt.h && pt.h <= right; }

  // The largest rectangle of this one's proportions inside the bounds, at their top-left
  // corner or, with center, in their middle.
  TRect ExpandRect(const TRect& bounds, bool center) const {
    TRect r;
    if (IsEmpty()) return r;
    const T w = Width(), h = Height(), W = bounds.Width(), H = bounds.Height();
    T newW = W, newH = W * h / w;
    if (H < newH) {
      newW = H * w / h;
      newH = H;
    }
    r.SetRect(bounds.left, bounds.top, bounds.left + newW, bounds.top + newH);
    if (center) r.OffsetRect((W - newW) / 2, (H - newH) / 2);
    return r;
  }

 private:
  static SInt16 Coordinate(T x) {
    if constexpr (std::is_floating_point_v<T>)
      return EdgeCast_<SInt16>(x);
    else
      return LowWord16_(long(x));
  }
};
