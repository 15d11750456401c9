// Quadrilaterals of the components and the choice of the photos.
//
//   Selection
//   GetRectanglePoint, NomalizeRect, CalcPointMinMax, ColigionDetect, CheckRect
//
// A photo's corners are the extreme pixels of its component: along the diagonals (x + y and
// y - x) for a photo lying nearly square to the glass, along the axes for one turned by π/8 or
// more. The candidate with the smaller error of its corner angles from a right angle gives the
// tilt of the photo, which picks one of the two. The corner with a usable angle and the
// longest sides becomes the anchor and the corner opposite it is moved so that the four form a
// parallelogram. A candidate is kept when its corners keep off every photo already kept and
// its sides at the first corner are long enough; too many short ones, or too many components,
// mean the glass holds no photos. Entry 0 is the union of the photos found, or the extent of
// what was labelled when there are none.
#include "MC_Selection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "MC_Measure.h"

namespace {

constexpr int kMaxComponents = 14;  // more, and the glass holds no photos

struct Angles {
  double a[4];
  double Error() const {
    double e = 0;
    for (double v : a) e += std::fabs(v - M_PI / 2);
    return e;
  }
};

Angles CornerAngles(MC_POINT const q[4]) {
  Angles r;
  for (int i = 0; i < 4; ++i) {
    const MC_POINT &p = q[i], &next = q[(i + 1) % 4], &prev = q[(i + 3) % 4];
    // Corner 0 measures from P0->P1 to P0->P3, corner 1 from P1->P0 to P1->P2, and so on:
    // the angle is the same either way round.
    r.a[i] = CalcAngle(next.x - p.x, next.y - p.y, prev.x - p.x, prev.y - p.y);
  }
  return r;
}

double DegreesToRadians(double d) { return d * M_PI / 180.0; }

// The tilt of a photo from one of its sides, folded into [-pi/4, pi/4): the axis extremes of a
// photo turned clockwise start at its bottom-left corner, so their first side is the photo's
// left side, standing nearly upright however little the photo is turned.
double SideTilt(const MC_POINT& a, const MC_POINT& b) {
  double t = std::atan2(double(b.y - a.y), double(b.x - a.x));
  while (t >= M_PI / 4) t -= M_PI / 2;
  while (t < -M_PI / 4) t += M_PI / 2;
  return t;
}

void ClampEntry(MC_PICTURE_INFO& e, int w, int h) {
  e.x0 = std::clamp(e.x0, 0, w - 1), e.x1 = std::clamp(e.x1, 0, w - 1);
  e.y0 = std::clamp(e.y0, 0, h - 1), e.y1 = std::clamp(e.y1, 0, h - 1);
  for (MC_POINT& c : e.corner) c.x = std::clamp(c.x, 0, w - 1), c.y = std::clamp(c.y, 0, h - 1);
}

// Entry 0 with no photo: from the origin to the last column and row holding a label.
void ExtentOfLabels(const MC_IMAGE_INFO& work, const int* labels, MC_PICTURE_INFO& e) {
  int right = -1, bottom = -1;
  for (int y = 0; y < work.height; ++y)
    for (int x = 0; x < work.width; ++x)
      if (labels[size_t(y) * work.width + x]) right = std::max(right, x), bottom = y;
  e.x0 = e.y0 = 0;
  e.x1 = right < 0 ? work.width - 1 : right;
  e.y1 = bottom < 0 ? work.height - 1 : bottom;
}

}  // namespace

void GetRectanglePoint(MC_IMAGE_INFO* work, int* labels, int label, MC_POINT q0[4], MC_POINT q1[4]) {
  int lo0[2] = {INT_MAX, INT_MAX}, hi0[2] = {INT_MIN, INT_MIN};  // x + y, y - x
  int lo1[2] = {INT_MAX, INT_MAX}, hi1[2] = {INT_MIN, INT_MIN};  // x, y
  for (int i = 0; i < 4; ++i) q0[i] = q1[i] = {0, 0};
  for (int y = 0; y < work->height; ++y) {
    const int* row = labels + size_t(y) * work->width;
    for (int x = 0; x < work->width; ++x) {
      if (row[x] != label) continue;
      const int d[2] = {x + y, y - x}, a[2] = {x, y};
      for (int k = 0; k < 2; ++k) {
        if (d[k] < lo0[k]) lo0[k] = d[k], q0[k] = {x, y};
        if (d[k] > hi0[k]) hi0[k] = d[k], q0[k + 2] = {x, y};
        if (a[k] < lo1[k]) lo1[k] = a[k], q1[k] = {x, y};
        if (a[k] > hi1[k]) hi1[k] = a[k], q1[k + 2] = {x, y};
      }
    }
  }
}

int NomalizeRect(MC_POINT out[4], MC_POINT const q0[4], MC_POINT const q1[4], double minAngle, double maxAngle) {
  const Angles e0 = CornerAngles(q0), e1 = CornerAngles(q1);
  const MC_POINT* t = e0.Error() < e1.Error() ? q0 : q1;
  const double tilt = SideTilt(t[0], t[1]);
  const MC_POINT* q = tilt <= -M_PI / 8 || tilt >= M_PI / 8 ? q1 : q0;
  const Angles a = CornerAngles(q);
  const double lo = DegreesToRadians(minAngle), hi = DegreesToRadians(maxAngle);
  auto usable = [&](int i) { return a.a[i] > lo && a.a[i] < hi; };

  int anchor = 0;
  if (q0[0].x != 0 || q0[0].y != 0) {
    double best = 0;
    for (int i = 0; i < 4; ++i) {
      if (!usable(i)) continue;
      const MC_POINT &p = q[i], &next = q[(i + 1) % 4], &prev = q[(i + 3) % 4];
      const double sides = CalcLength(p.x, p.y, next.x, next.y) + CalcLength(p.x, p.y, prev.x, prev.y);
      if (sides > best) best = sides, anchor = i;
    }
  }
  if (!usable(anchor)) {
    std::copy(q0, q0 + 4, out);
    return 1;
  }
  std::copy(q, q + 4, out);
  // The corner opposite the anchor completes the parallelogram on the anchor's two sides.
  const int o = (anchor + 2) % 4;
  const MC_POINT &a0 = q[anchor], &n = q[(anchor + 1) % 4], &pr = q[(anchor + 3) % 4];
  out[o] = {n.x + pr.x - a0.x, n.y + pr.y - a0.y};
  return 0;
}

void CalcPointMinMax(MC_PICTURE_INFO* e) {
  e->x0 = e->x1 = e->corner[0].x;
  e->y0 = e->y1 = e->corner[0].y;
  for (const MC_POINT& c : e->corner) {
    e->x0 = std::min(e->x0, c.x), e->x1 = std::max(e->x1, c.x);
    e->y0 = std::min(e->y0, c.y), e->y1 = std::max(e->y1, c.y);
  }
}

int ColigionDetect(MC_PICTURE_INFO a, MC_PICTURE_INFO b) {
  for (const MC_POINT& p : a.corner) {
    bool inside = true;
    for (int i = 0; i < 4 && inside; ++i) {
      const MC_POINT &s = b.corner[i], &t = b.corner[(i + 1) % 4];
      const int64_t cross = int64_t(p.x - s.x) * (t.y - s.y) - int64_t(p.y - s.y) * (t.x - s.x);
      inside = cross <= 0;
    }
    if (inside) return 1;
  }
  return 0;
}

int CheckRect(MC_PICTURE_INFO* e, MC_PARAM* p) {
  const MC_POINT* c = e->corner;
  const int top = int(CalcLength(c[0].x, c[0].y, c[1].x, c[1].y));
  const int left = int(CalcLength(c[0].x, c[0].y, c[3].x, c[3].y));
  return top >= p->MinLength && left >= p->MinLength ? 1 : 0;
}

int Selection(MC_IMAGE_INFO* work, int* labels, int count, MC_SEARCH_RESULT* result, MC_PARAM* p) {
  const int n = count - 1;
  int k = 1, rejected = 0;
  if (count <= kMaxComponents + 1) {
    for (int label = 1; label <= n; ++label) {
      MC_PICTURE_INFO& e = result->info[k];
      MC_POINT q0[4], q1[4];
      GetRectanglePoint(work, labels, label, q0, q1);
      const int r = NomalizeRect(e.corner, q0, q1, p->MinAngle, p->MaxAngle);
      CalcPointMinMax(&e);
      int collisions = 0;
      for (int j = 1; j < k; ++j) collisions += ColigionDetect(e, result->info[j]);
      if (r == 0 && collisions == 0) k += CheckRect(&e, p);
      else ++rejected;
    }
  }
  const int tooShort = n - (k - 1) - rejected;
  if (tooShort >= p->NgPaper || count > kMaxComponents + 1) k = 1;
  result->count = uint16_t(k);

  MC_PICTURE_INFO& all = result->info[0];
  if (k == 1) {
    ExtentOfLabels(*work, labels, all);
  } else if (k == 2) {
    all = result->info[1];
  } else {
    all.x0 = all.y0 = INT_MAX, all.x1 = all.y1 = INT_MIN;
    for (int j = 1; j < k; ++j) {
      const MC_PICTURE_INFO& e = result->info[j];
      all.x0 = std::min(all.x0, e.x0), all.y0 = std::min(all.y0, e.y0);
      all.x1 = std::max(all.x1, e.x1), all.y1 = std::max(all.y1, e.y1);
    }
  }
  ClampEntry(all, work->width, work->height);
  return 0;
}
