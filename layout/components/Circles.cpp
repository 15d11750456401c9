/*
 * Fits circular arcs to the edge profiles of components and white areas, groups arcs that agree on
 * a centre, and keeps a circle only if the image shows enough contour marks around it.
 * pick_circular_pattern must run first, since the image, its size and the buffers xb and dxb are
 * module state. For each outline Qarc_n returns to 0, the profiles pass through xb one edge after
 * another, and their arcs gather in Qarc for take_circles. dxb serves twice, first for a profile's
 * differences and then for the inner ring bound of each row, so the differences are gone once a
 * ring is scanned.
 */
#include "Circles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "bm.h"

rectblock *first_circle, *last_circle;
uint8_t** rimg;
int rimg_w, rimg_h, rimg_mpy;
int16_t *xb, *dxb;
arc_record Qarc[16];
int Qarc_n;

namespace {

// Equals the length of Qarc. check stops adding arcs at this count, and the local arrays of
// CentreOf and take_circles are sized by it, so the two must change together.
constexpr int kMostArcs = 16;
constexpr uint16_t kCompWhitesMeasured = 0x2000, kCompWhiteTable = 0x400;

// Marks 48 and 49 count for both sides, so such a pixel can carry a contour in a left quarter as
// well as in a right one.
bool LeftMark(uint8_t m) { return m == 16 || m == 33 || m == 41 || m == 48 || m == 49; }
bool RightMark(uint8_t m) { return m == 17 || m == 32 || m == 40 || m == 48 || m == 49; }
bool AnyMark(uint8_t m) { return m == 16 || m == 17 || m == 32 || m == 33 || m == 40 || m == 48 || m == 49; }

double Dist2(const double* a, const double* b) { return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]); }
double Dist(const double* a, const double* b) { return std::sqrt(Dist2(a, b)); }
// Chord length along the profile index. It holds only while points are (value, index):
// take_circles swaps the coordinates of top and bottom arcs, after which entry 1 is the profile
// value.
double Span(const arc_record& a) { return a.end[1] - a.start[1]; }

// Taking the absolute value first keeps a point marked when it is marked twice. Readers of a
// marked profile take absolute values for the same reason.
void Negate(int16_t& v) { v = int16_t(-std::abs(v)); }

// The chord's perpendicular bisector as a point and a direction in (x, y).
struct Line {
  double px, py, dx, dy;
};

// An arc's bisector after the turn to image coordinates: row profiles have value x, index y.
Line BisectorOf(const arc_record& a) {
  // On left and right edges the bisector reads y = slope * x + intercept, hence direction (1,
  // slope). On top and bottom edges index and value trade places, x = slope * y + intercept, hence
  // (slope, 1). mid must already be turned by take_circles.
  if (a.kind == 0 || a.kind == 2) return {a.mid[0], a.mid[1], 1.0, a.slope};
  return {a.mid[0], a.mid[1], a.slope, 1.0};
}

bool Intersect(const Line& a, const Line& b, double* out) {
  double det = a.dx * b.dy - a.dy * b.dx;
  if (std::fabs(det) < 1e-9) return false;
  double t = ((b.px - a.px) * b.dy - (b.py - a.py) * b.dx) / det;
  out[0] = a.px + t * a.dx;
  out[1] = a.py + t * a.dy;
  return true;
}

// Moves judged by the row they start in: at the top and bottom the contour runs across, at
// the sides along the rows' direction, in between both.
bool Fits(const circle_vector& v, double cy, double rmax, bool upper) {
  const int wide = std::abs(v.x1 - v.x0), high = std::abs(v.y1 - v.y0);
  const double away = upper ? cy - v.y0 : v.y0 - cy;
  // With cy 100 and rmax 20, an upper move starting above row 85 must be at least as wide as high,
  // one from there to above row 92 must go both ways, and one nearer the centre must be at least
  // as high as wide. Below the centre the borders are 12 and 5 rows away.
  const double flat = upper ? 0.75 : 0.6, steep = upper ? 0.4 : 0.25;
  if (away > flat * rmax) return wide >= high;
  if (away > steep * rmax) return wide > 0 && high > 0;
  return high >= wide;
}

// One quarter of the ring scan; returns the steps of the contours that qualify.
int Quarter(bool left, bool upper, double cx, double cy, double rmax, double rmin, int n) {
  const int top = std::max(0, int(cy - rmax)), bottom = std::min(rimg_h - 1, int(cy + rmax));
  const double circle[2] = {cx, cy};
  // The inner ring end of every row: the bound a contour may not pass.
  for (int y = top; y <= bottom; ++y) {
    // px_icircle gives 0 in rows above or below the inner circle, so there the bound is the centre
    // column and a contour may run on to the axis.
    int inner = px_icircle(circle, y, rmin);
    dxb[y] = int16_t(left ? std::max(0, int(cx - inner)) : std::min(rimg_w - 1, int(cx + inner)));
  }
  // Each quarter is traced from the centre row towards its pole, so the codes pair up or down with
  // a sideways move towards the centre column.
  const int direction = left ? (upper ? 2 : 3) : (upper ? 1 : 4);
  const int limit = upper ? top : bottom, step = upper ? -1 : 1;
  int total = 0;
  // The centre row is left to the lower quarters, so it is not scanned by the upper ones too.
  for (int y = upper ? int(cy) - 1 : int(cy); upper ? y >= top : y <= bottom;) {
    if (y < 0 || y >= rimg_h) break;
    double d2 = rmax * rmax - (cy - y) * (cy - y);
    int o = d2 > 0 ? int(std::sqrt(d2)) : 0;
    int outer = left ? std::max(0, int(cx - o)) : std::min(rimg_w - 1, int(cx + o));
    int x = -1;
    // Searching from the outer ring end inwards picks the outermost mark of the row and ignores
    // marks inside the inner bound.
    for (int k = outer; left ? k <= dxb[y] : k >= dxb[y]; k += left ? 1 : -1)
      if (left ? LeftMark(rimg[y][k]) : RightMark(rimg[y][k])) {
        x = k;
        break;
      }
    if (x < 0) {
      y += step;
      continue;
    }
    int count = 1, ex = x, ey = y;
    for (;;) {
      circle_vector v{};
      int whole = search_smallvec(direction, dxb, ex, ey, limit, &v);
      if (!v.steps || !Fits(v, cy, rmax, upper)) break;
      // The steps of an incomplete move still count before the trace ends, but a move whose shape
      // does not fit its place on the circle is dropped whole.
      count += v.steps;
      ex = v.x1;
      ey = v.y1;
      if (!whole) break;
    }
    // A contour counts only if it has more than n pixels, ends closer to the centre column than it
    // began and has left its first row, as an arc running to the pole does.
    if (count > n && std::fabs(ex - cx) < std::fabs(x - cx) && ey != y) total += count;
    // The scan resumes beyond the last row of the trace, even a rejected one, so the same pixels
    // are not added twice.
    y = ey != y ? ey + step : y + step;
  }
  return total;
}

void MakeCircle(rectblock*, double cx, double cy, double r, int score) {
  rectblock* c = bm_block_rect(1);
  const int ix = int(cx), iy = int(cy);
  // The reduced centre indexes the scale tables directly. take_circles has already checked that it
  // lies inside the reduced image.
  c->reducedWidth = int16_t((h1_table[ix] + h2_table[ix]) / 2);
  c->reducedHeight = int16_t((v1_table[iy] + v2_table[iy]) / 2);
  c->sortMark2 = circle_full_radius(r, rimg_mpy);
  c->sortMark1 = int16_t(score);
  c->flags |= kCompCircle;
  if (last_circle) last_circle->next = c;
  else first_circle = c;
  c->prev = last_circle;
  last_circle = c;
}

// Centre and radius of one cluster of arcs; false when no circle comes of it.
void MeanOf(const arc_record* arcs, const int* members, int m, double* cx, double* cy, double* r) {
  *cx = *cy = *r = 0;
  // m must be at least 1 because the sums are divided by it; the callers pass clusters that have a
  // member.
  for (int k = 0; k < m; ++k) {
    *cx += arcs[members[k]].centre[0];
    *cy += arcs[members[k]].centre[1];
    *r += arcs[members[k]].radius;
  }
  *cx /= m;
  *cy /= m;
  *r /= m;
}

// A lone arc keeps its own fitted centre. With more arcs the apexes decide: if one group of
// neighbouring apexes is clearly largest, the mean of its arcs is used, otherwise the centre comes
// from where the arcs' bisectors cross, which needs arcs from different places on the outline.
void CentreOf(const arc_record* arcs, const int* members, int m, double* cx, double* cy, double* r) {
  if (m < 2) {
    MeanOf(arcs, members, m, cx, cy, r);
    return;
  }
  double meanR = 0;
  for (int k = 0; k < m; ++k) meanR += arcs[members[k]].radius;
  meanR /= m;
  double apex[kMostArcs][2], centres[kMostArcs][2];
  int sizes[kMostArcs], labels[kMostArcs];
  for (int k = 0; k < m; ++k) {
    apex[k][0] = arcs[members[k]].apex[0];
    apex[k][1] = arcs[members[k]].apex[1];
  }
  // The threshold is a squared distance that grows with the radius: a mean radius of 40 gives (4 +
  // 1) squared, 25, so apexes less than 5 pixels apart group together. The floor of 10 applies to
  // small circles.
  const double t = std::max(10.0, (meanR / 10 + 1) * (meanR / 10 + 1));
  int nc = simple_clustering(apex, m, centres, sizes, labels, t);
  int best = 0, second = -1;
  for (int k = 1; k < nc; ++k)
    if (sizes[k] > sizes[best]) best = k;
  for (int k = 0; k < nc; ++k)
    if (k != best && sizes[k] == sizes[best]) second = k;
  // A tie for the largest group sets second, so arcs whose apexes all lie apart go on to the
  // intersections.
  if (second < 0 && sizes[best] >= 2) {
    int chosen[kMostArcs], q = 0;
    for (int k = 0; k < m; ++k)
      if (labels[k] == best) chosen[q++] = members[k];
    MeanOf(arcs, chosen, q, cx, cy, r);
    return;
  }
  // Bisector intersections of every pair.
  double points[kMostArcs * kMostArcs / 2][2];
  int np = 0;
  // Sixteen arcs make at most 120 pairs, which fit the 128 places. np advances only on success, so
  // the slot of a parallel pair is used again.
  for (int a = 0; a < m; ++a)
    for (int b = a + 1; b < m; ++b)
      if (Intersect(BisectorOf(arcs[members[a]]), BisectorOf(arcs[members[b]]), points[np])) ++np;
  if (!np) {
    MeanOf(arcs, members, m, cx, cy, r);
    return;
  }
  double centre[2] = {points[0][0], points[0][1]};
  if (np > 1) {
    static double pc[kMostArcs * kMostArcs / 2][2];
    static int ps[kMostArcs * kMostArcs / 2], pl[kMostArcs * kMostArcs / 2];
    // Intersections group within 11 pixels, 121 being the square. The largest group gives the
    // centre, and between equal sizes the tighter one by pt_dist wins.
    int k = simple_clustering(points, np, pc, ps, pl, 121);
    int w = 0;
    for (int i = 1; i < k; ++i)
      if (ps[i] > ps[w] || (ps[i] == ps[w] && pt_dist(points, np, pl, i, pc[i]) < pt_dist(points, np, pl, w, pc[w])))
        w = i;
    centre[0] = pc[w][0];
    centre[1] = pc[w][1];
  }
  *cx = centre[0];
  *cy = centre[1];
  *r = 0;
  // The radius is measured anew from the chosen centre as the mean distance to the apexes of all
  // members, because the fitted radii belong to other centres.
  for (int k = 0; k < m; ++k) *r += Dist(centre, arcs[members[k]].apex);
  *r /= m;
}

}  // namespace

// Half the circle's width in row y, truncated, and 0 for rows on or beyond its top and bottom.
// With centre row 50 and radius 10, row 44 gives sqrt(100 - 36) = 8.
int px_icircle(const double* circle, int y, double r) {
  const double dy = circle[1] - y;
  if (!(y > circle[1] - r && y < circle[1] + r)) return 0;
  return int(std::sqrt(r * r - dy * dy));
}

// The mean squared distance of a label's points to the centre. A label without points gets a large
// value so that it loses a comparison.
double pt_dist(const double (*points)[2], int count, const int* labels, int label, const double* centre) {
  double sum = 0;
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (labels[i] == label) {
      sum += Dist2(points[i], centre);
      ++n;
    }
  return n ? sum / n : 99999.9;
}

// One pass over the points: each joins the nearest centre within the threshold, a squared
// distance, or opens a cluster. Centres move as running means and labels are not revised, so the
// result depends on the point order. The output arrays need room for count clusters.
int simple_clustering(const double (*points)[2], int count, double (*centres)[2], int* sizes, int* labels,
                      double threshold) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    int best = -1;
    double bestD = 0;
    for (int k = 0; k < n; ++k) {
      // Comparing whole numbers lets the earlier cluster win when two distances differ only in the
      // fraction.
      double d = std::floor(Dist2(points[i], centres[k]));
      if (d < threshold && (best < 0 || d < bestD)) {
        best = k;
        bestD = d;
      }
    }
    if (best < 0) {
      best = n++;
      centres[best][0] = points[i][0];
      centres[best][1] = points[i][1];
      sizes[best] = 1;
    } else {
      ++sizes[best];
      centres[best][0] += (points[i][0] - centres[best][0]) / sizes[best];
      centres[best][1] += (points[i][1] - centres[best][1]) / sizes[best];
    }
    labels[i] = best;
  }
  return n;
}

// Neighbours more than 3 apart end a piece at the earlier one. A single point that jumps out and
// back is also replaced by the mean of its neighbours: 10, 20, 10 becomes -10, 10, 10. The last
// point is marked too, so the final piece has an end.
void filltering(int16_t* p, int first, int last) {
  for (int i = first; i < last; ++i) {
    int a = std::abs(p[i]), b = std::abs(p[i + 1]);
    if (std::abs(b - a) <= 3) continue;
    if (i + 2 <= last) {
      int c = std::abs(p[i + 2]);
      if (std::abs(c - b) > 3 && (b - a > 0) != (c - b > 0)) {
        Negate(p[i]);
        p[i + 1] = int16_t((a + c) / 2);
        ++i;
        continue;
      }
    }
    Negate(p[i]);
  }
  Negate(p[last]);
}

// With ends of value 10 at indices 0 and 20 and value 4 at index 10, the apex lies h = 6 from the
// chord's middle and its squared distance to an end is 136. The radius is 136 / 12 = 11.33 and the
// centre value 4 + 11.33 = 15.33. The arc is written only on success.
int get_center(const int16_t* p, int i, int j, int kind, arc_record* arc) {
  if (j <= i) return 0;
  const double vi = std::abs(p[i]), vj = std::abs(p[j]);
  const double slope = (vi - vj) / (j - i);
  const double mv = (vi + vj) / 2, mi = (i + j) / 2.0;
  const double intercept = mi - slope * mv;
  // Where the profile crosses the bisector: the signed offset of a point from it along the index.
  auto off = [&](int k) { return k - (slope * std::abs(p[k]) + intercept); };
  const int m = (i + j) / 2;
  double ax, ay;
  if (off(m) == 0) {
    ax = std::abs(p[m]);
    ay = m;
  } else {
    int found = -1;
    // The search leaves the middle first on the side where a flat profile would cross the
    // bisector, then tries the other side.
    for (int dir : {off(m) > 0 ? -1 : 1, off(m) > 0 ? 1 : -1}) {
      for (int k = m; k + dir >= i && k + dir <= j; k += dir) {
        double a = off(k), b = off(k + dir);
        if (b == 0) {
          found = k + dir;
          break;
        }
        if ((a < 0) != (b < 0)) {
          // The lower index of the crossing pair is kept because get_crsp interpolates between k
          // and k + 1.
          found = std::min(k, k + dir);
          break;
        }
      }
      if (found >= 0) break;
    }
    if (found < 0) return 0;
    if (off(found) == 0) {
      ax = std::abs(p[found]);
      ay = found;
    } else {
      get_crsp(p, found, &ax, &ay, slope, intercept);
    }
  }
  const double apex[2] = {ax, ay}, mid[2] = {mv, mi}, end[2] = {vj, double(j)};
  const double h = Dist(apex, mid);
  if (h == 0) return 0;
  const double c2 = Dist2(apex, end);
  const double radius = c2 / (2 * h);
  // Chords that are nearly straight give huge radii, so a radius above three times the index
  // length or above 200 is refused.
  if (radius > 3.0 * (j - i) || radius > 200) return 0;
  const double cv = ax + (mv - ax) * c2 / (2 * h * h);
  *arc = arc_record{{cv, slope * cv + intercept}, {ax, ay}, {vi, double(i)}, {vj, double(j)}, {mv, mi},
                    slope, intercept, radius, kind, 0};
  return 1;
}

// Intersects the profile segment from k to k + 1 with the bisector. Values 10 and 12 at indices 4
// and 5, slope 0.25 and intercept 1.75 give den 0.5, index 2.25 / 0.5 = 4.5 and value 11.
void get_crsp(const int16_t* p, int k, double* x, double* y, double slope, double intercept) {
  const double v0 = std::abs(p[k]), v1 = std::abs(p[k + 1]);
  if (v0 == v1) {
    *x = v0;
    *y = slope * v0 + intercept;
    return;
  }
  // The points (v0, k) and (v1, k + 1): value = v0 + (index - k) (v1 - v0).
  const double dv = v1 - v0, den = 1 - slope * dv;
  // The segment runs parallel to the bisector here, so its middle stands in for the crossing and
  // the division by zero is avoided.
  if (std::fabs(den) < 1e-12) {
    *x = (v0 + v1) / 2;
    *y = k + 0.5;
    return;
  }
  *y = (slope * (v0 - k * dv) + intercept) / den;
  *x = v0 + (*y - k) * dv;
}

void check(const int16_t* p, const int16_t* d, int start, int end, int kind) {
  const int n = end - start;
  if (n <= 0) return;
  // A circle's differences climb along the whole piece, while a straight edge keeps them level. If
  // they rise by less than 20 per 100 indices, each third must still rise by 2 or more, so one
  // local bend is not taken for an arc.
  if ((d[end] - d[start]) * 100 / n < 20) {
    const int third = n / 3;
    for (int k = 0; k < 3; ++k) {
      int a = start + k * third, b = k == 2 ? end : start + (k + 1) * third;
      if (d[b] - d[a] < 2) return;
    }
  }
  // Differences look 8 ahead, so the piece covers n + 9 profile points. Above 24 points two
  // overlapping arcs are fitted and count only together: with start 0 and n = 21 they span indices
  // 3 to 20 and 10 to 26. With one free slot left the single fit below is used.
  if (n + 9 > 24 && Qarc_n < kMostArcs - 1) {
    if (get_center(p, start + 3, start + (n + 9) * 2 / 3, kind, &Qarc[Qarc_n]) &&
        get_center(p, start + (n + 9) / 3, end + 5, kind, &Qarc[Qarc_n + 1]))
      Qarc_n += 2;
  } else if (Qarc_n < kMostArcs) {
    if (get_center(p, start + 1, end + 7, kind, &Qarc[Qarc_n])) ++Qarc_n;
  }
}

void diff_n_cut(int16_t* d, int16_t* p, int first, int last, int kind) {
  // Right and bottom values fall off towards the ends of a bulge where left and top values grow.
  // Swapping the operands makes differences rise for an outward bulge on all four edges, which
  // check relies on.
  const bool turned = kind == 2 || kind == 3;
  for (int ps = first; ps <= last;) {
    int pe = ps;
    while (pe <= last && p[pe] >= 0) ++pe;
    // Without a marked point ahead, the piece runs to the end of the profile.
    if (pe > last) pe = last;
    p[pe] = int16_t(std::abs(p[pe]));
    const int len = pe - ps + 1;
    if (len > 16) {
      for (int j = ps; j <= pe - 8; ++j) d[j] = int16_t(turned ? p[j] - p[j + 8] : p[j + 8] - p[j]);
      int seg = ps, ref = d[ps], tolerated = 0;
      for (int j = ps + 1; j <= pe - 8; ++j) {
        int rise = d[j] - ref;
        // A rise of 0 or 1 moves the reference. A change of -2, -1 or 2 is passed over up to three
        // times in a row and leaves the reference alone, so noise does not shift it. With
        // reference 5, a 3 is tolerated and an 8 cuts.
        if (rise == 0 || rise == 1) {
          ref = d[j];
          tolerated = 0;
        } else if (std::abs(rise) <= 2 && tolerated < 3) {
          ++tolerated;
        } else {
          if (j - 1 - seg > 8) check(p, d, seg, j - 1, kind);
          seg = j;
          ref = d[j];
          tolerated = 0;
        }
      }
      check(p, d, seg, pe - 8, kind);
    }
    ps = pe + 1;
  }
}

// count must be at least 1. Clusters are tried from the largest down, and score receives the best
// ring score even when it made no circle, while the return value counts the circles made.
int take_circles(rectblock* c, arc_record* arcs, int count, int* score) {
  double s = 0, meanR = 0;
  for (int i = 0; i < count; ++i) {
    s = std::max(s, Span(arcs[i]));
    meanR += arcs[i].radius;
  }
  meanR /= count;
  // Small arcs are noise beside a long one: if the longest spans 40 and the mean radius is below
  // that, arcs spanning under 10 are dropped. This must precede the turn below, which changes what
  // Span reads.
  if (count > 2 && meanR < s)
    for (int i = 0; i < count; ++i)
      if (Span(arcs[i]) < s / 4) arcs[i].flags |= 1;
  // Indices start at the component's corner while values are already image coordinates. Only the
  // index gets the offset, the intercept moves with it, and column profiles are swapped to (x, y).
  for (int i = 0; i < count; ++i) {
    arc_record& a = arcs[i];
    double* pts[] = {a.centre, a.apex, a.start, a.end, a.mid};
    if (a.kind == 0 || a.kind == 2) {
      for (double* q : pts) q[1] += c->y0;
      a.intercept += c->y0;
    } else {
      for (double* q : pts) {
        q[1] += c->x0;
        std::swap(q[0], q[1]);
      }
      a.intercept += c->x0;
    }
  }
  int live[kMostArcs], m = 0;
  double centres[kMostArcs][2], cc[kMostArcs][2];
  for (int i = 0; i < count; ++i)
    if (!(arcs[i].flags & 1)) {
      live[m] = i;
      centres[m][0] = arcs[i].centre[0];
      centres[m][1] = arcs[i].centre[1];
      ++m;
    }
  if (!m) return 0;
  int sizes[kMostArcs], labels[kMostArcs];
  const int nc = simple_clustering(centres, m, cc, sizes, labels, 360);
  // If no two arcs agree on a centre, each is tried alone; otherwise clusters of one are ignored.
  const int least = nc == m ? 1 : 2;
  bool used[kMostArcs] = {};
  int made = 0, best = 0;
  for (;;) {
    int k = -1;
    for (int i = 0; i < nc; ++i)
      if (!used[i] && (k < 0 || sizes[i] > sizes[k])) k = i;
    if (k < 0 || sizes[k] < least) break;
    used[k] = true;
    int members[kMostArcs], q = 0;
    for (int i = 0; i < m; ++i)
      if (labels[i] == k) members[q++] = live[i];
    double cx, cy, r;
    CentreOf(arcs, members, q, &cx, &cy, &r);
    if (!(cx >= 0 && cx <= rimg_w - 1 && cy >= 0 && cy <= rimg_h - 1 && r > 7.5 && r < 75)) continue;
    const double f = r < 18 ? 0.5 : 0.66, outer = r < 18 ? 2 * r : 1.5 * r;
    const double centre[2] = {cx, cy};
    double lo = r, hi = r;
    for (int i = 0; i < q; ++i) {
      double d = Dist(centre, arcs[members[i]].apex);
      // Apexes far from the circle must not widen the ring: for r = 20 only distances from 13.2 to
      // 30 count. Distances 19 and 22 then give rmax = 25.3 and rmin = 17.1.
      if (d >= f * r && d <= outer) {
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
    }
    const double rmax = std::min(hi * 1.15, r + 10), rmin = std::max(lo * 0.9, r - 10);
    const int n = std::min(8, int(rmax / 3));
    int ring = Quarter(true, true, cx, cy, rmax, rmin, n) + Quarter(true, false, cx, cy, rmax, rmin, n) +
               Quarter(false, true, cx, cy, rmax, rmin, n) + Quarter(false, false, cx, cy, rmax, rmin, n);
    // The score is contour steps as a percentage of the radius, so a circle of radius 20 needs at
    // least 20 steps in its four quarters together.
    int sc = ring * 100 / std::max(1, int(r));
    if (sc > 99) {
      MakeCircle(c, cx, cy, r, sc);
      ++made;
    }
    best = std::max(best, sc);
  }
  if (score) *score = best;
  return made;
}

// Takes up to three steps, preferring straight up or down, then the diagonal, then sideways along
// the row. It returns 1 for a full move and 0 when stuck, with v holding the steps made so far.
int search_smallvec(int direction, const int16_t* bounds, int x, int y, int limit, circle_vector* v) {
  const bool up = direction == 1 || direction == 2, right = direction == 2 || direction == 3;
  const int dy = up ? -1 : 1, dx = right ? 1 : -1;
  auto side = [&](uint8_t mk) { return right ? LeftMark(mk) : RightMark(mk); };
  auto within = [&](int px, int py) { return right ? px <= bounds[py] : px >= bounds[py]; };
  v->x0 = v->x1 = x;
  v->y0 = v->y1 = y;
  v->steps = 0;
  for (int s = 0; s < 3; ++s) {
    const bool ahead = up ? y > limit : y < limit;
    const int ny = y + dy;
    if (ahead && ny >= 0 && ny < rimg_h && side(rimg[ny][x])) {
      y = ny;
    } else if (ahead && ny >= 0 && ny < rimg_h && x + dx >= 0 && x + dx < rimg_w && within(x + dx, ny) &&
               side(rimg[ny][x + dx])) {
      y = ny;
      x += dx;
    } else if (x + dx >= 0 && x + dx < rimg_w && within(x + dx, y) && AnyMark(rimg[y][x + dx])) {
      x += dx;
    } else {
      return 0;
    }
    v->x1 = x;
    v->y1 = y;
    ++v->steps;
  }
  return 1;
}

int curvature(rectblock* c, int* score) {
  if (score) *score = 0;
  const int w = c->width, h = c->height;
  if ((c->flags & kCompWhiteTable) &&
      ((c->kind == kKindPicture && (w > MAXFONT_HRI || h > MAXFONT_VRI || w < HSFONT2 || h < VSFONT2)) ||
       c->kind == kKindFrameTable || c->kind == kKindTable))
    return 0;
  if (c->kind == kKindFrameTable && (w > MAXFONT_HRI || h > MAXFONT_VRI)) return 0;
  if (!c->rows) return 0;
  if (!(c->flags & kCompRebuilt)) {
    if (4 * w <= MAXFONT_HRI || 4 * h <= MAXFONT_VRI) return 0;
    // max_vertical uses pub_list1 as its jump table, and xb points to the same buffer, so this has
    // to run before the first profile is written.
    max_vertical(c);
  }
  Qarc_n = 0;
  int16_t* p = xb;
  // A row is a run count followed by start and end pairs, so entry 2 is the first start and entry
  // 1 + 2n the last end. The profile is filled again for every edge because filltering and
  // diff_n_cut change it in place.
  for (int i = 0; i < h; ++i) p[i] = int16_t(c->rows[i][2]);
  filltering(p, 0, h - 1);
  diff_n_cut(dxb, p, 0, h - 1, 0);
  for (int i = 0; i < h; ++i) p[i] = int16_t(c->rows[i][1 + 2 * c->rows[i][0]]);
  filltering(p, 0, h - 1);
  diff_n_cut(dxb, p, 0, h - 1, 2);
  // Rows are visited from the edge inwards and a column keeps its first hit; -1 means not hit yet.
  for (int k = 0; k < 2; ++k) {
    const bool top = k == 0;
    for (int x = 0; x < w; ++x) p[x] = -1;
    for (int i = top ? 0 : h - 1; top ? i < h : i >= 0; i += top ? 1 : -1) {
      const uint16_t* row = c->rows[i];
      for (int r = 0; r < row[0]; ++r)
        for (int x = row[2 + 2 * r]; x <= row[3 + 2 * r]; ++x)
          if (p[x - c->x0] < 0) p[x - c->x0] = int16_t(c->y0 + i);
    }
    // A column without a run repeats its left neighbour, so the gap adds no jump of its own.
    for (int x = 0; x < w; ++x)
      if (p[x] < 0) p[x] = x ? p[x - 1] : int16_t(top ? c->y0 : c->y1);
    filltering(p, 0, w - 1);
    diff_n_cut(dxb, p, 0, w - 1, top ? 1 : 3);
  }
  return Qarc_n ? take_circles(c, Qarc, Qarc_n, score) : 0;
}

// The ink bordering a white is examined: a white run from 12 to 30 gives 31, a left edge of what
// follows, and 11, a right edge of what precedes. The index is the component's row, since
// take_circles adds c->y0.
int w_curvature(white* wh, rectblock* c, int* score) {
  if (score) *score = 0;
  if (!wh->rows) return 0;
  const int h = c->height;
  int16_t* p = xb;
  Qarc_n = 0;
  for (int k = 0; k < 2; ++k) {
    std::fill(p, p + h, int16_t(0));
    for (int i = 0; i < wh->height; ++i) {
      const uint16_t* row = wh->rows[i];
      int y = wh->y0 + i - c->y0;
      if (y < 0 || y >= h || !row[0]) continue;
      p[y] = int16_t(k == 0 ? row[1 + 2 * row[0]] + 1 : row[2] - 1);
    }
    filltering(p, 0, h - 1);
    diff_n_cut(dxb, p, 0, h - 1, k == 0 ? 0 : 2);
  }
  return Qarc_n ? take_circles(c, Qarc, Qarc_n, score) : 0;
}

// Examines the children of c, not c itself. Measured whites are all tried; a table without them
// has its whites tried only if its own outline gave no circle or scored below 200.
void recursive_blk_cur(rectblock* c) {
  for (rectblock* t = c->textHead; t; t = t->next) {
    if (t->flags & kCompCircle) continue;
    int score;
    curvature(t, &score);
    recursive_blk_cur(t);
  }
  for (rectblock* t = c->nonTextHead; t; t = t->next) {
    if (t->flags & kCompCircle) continue;
    int score = 0;
    int found = curvature(t, &score);
    if (t->flags & kCompWhitesMeasured) {
      for (white* w = t->whiteHead; w; w = w->next)
        if (w->rows) w_curvature(w, t, &score);
    } else if (t->kind == kKindTable && (!found || score < 200)) {
      for (white* w = t->whiteHead; w; w = w->next) {
        // A white must span at least a quarter of the table both ways: 50 columns and 30 rows in a
        // table of 200 by 120.
        if (4 * (w->lastColumn - w->firstColumn + 1) < t->width || 4 * (w->lastRow - w->firstRow + 1) < t->height)
          continue;
        if (w->subCount > 0 && w->subAreas)
          for (int k = 0; k < w->subCount; ++k) w_curvature(&w->subAreas[k], t, &score);
        else
          w_curvature(w, t, &score);
      }
    }
    recursive_blk_cur(t);
  }
}

// pub_list1 and pub_list2 are overwritten during the visit, so callers cannot keep data in them.
// The list of circles from an earlier call is forgotten here.
int pick_circular_pattern(rectblock* root, uint8_t** image, int width, int height, int factor) {
  rimg = image;
  rimg_w = width;
  rimg_h = height;
  rimg_mpy = factor;
  xb = pub_list1;
  dxb = pub_list2;
  first_circle = last_circle = nullptr;
  recursive_blk_cur(root);
  return 1;
}

// The measured radius, not its whole part, is scaled.
int16_t circle_full_radius(double radius, int factor) { return int16_t(radius * factor + factor / 2); }
