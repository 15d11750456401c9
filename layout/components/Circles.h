// Circles and circular arcs (seals, stamps, round frames) on the outlines of components and
// of the white areas of frames and tables.
//
//   pick_circular_pattern   sets the module state and visits the tree
//   recursive_blk_cur       the visit
//   curvature, w_curvature  the arcs of a component's four edge profiles, or of a white's two
//   filltering              marks the break points of a profile by negating them
//   diff_n_cut, check       pieces of even curvature from 8-step differences, arcs from them
//   get_center, get_crsp    the circle through a chord's ends and its apex on the profile
//   take_circles            clusters the arcs' centres and accepts a circle when enough of
//                           the traced contour lies on a ring around it
//   simple_clustering, pt_dist, px_icircle, search_smallvec   helpers of the clustering and
//                           the ring scan
//
// A found circle becomes a component record of its own: trace start at the centre and second
// mark word the radius, both at full resolution, first mark word the score, flag 0x1000, an
// empty box. It is kept on the circle list only, never in the tree, so no later stage places
// it as a block; the result records have no type for it.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

constexpr uint16_t kCompCircle = 0x1000;

// One arc: points as (value, index) of its profile until take_circles turns them to (x, y).
struct arc_record {
  double centre[2], apex[2], start[2], end[2], mid[2];
  double slope, intercept;  // the chord's perpendicular bisector: index = slope x value + intercept
  double radius;
  int32_t kind;  // 0 left edge, 1 top edge, 2 right edge, 3 bottom edge
  uint32_t flags;  // bit 0: dropped
};
static_assert(sizeof(arc_record) == 14 * sizeof(double), "an arc is 14 doubles");

struct circle_vector {
  int x0, y0, x1, y1, steps;
};

extern rectblock *first_circle, *last_circle;

extern uint8_t** rimg;
extern int rimg_w, rimg_h, rimg_mpy;
extern int16_t *xb, *dxb;
extern arc_record Qarc[16];
extern int Qarc_n;

int pick_circular_pattern(rectblock* root, uint8_t** image, int width, int height, int factor);
void recursive_blk_cur(rectblock* c);
int curvature(rectblock* c, int* score);
int w_curvature(white* w, rectblock* c, int* score);
int take_circles(rectblock* c, arc_record* arcs, int count, int* score);
void filltering(int16_t* profile, int first, int last);
void diff_n_cut(int16_t* differences, int16_t* profile, int first, int last, int kind);
void check(const int16_t* profile, const int16_t* differences, int start, int end, int kind);
int get_center(const int16_t* profile, int i, int j, int kind, arc_record* arc);
void get_crsp(const int16_t* profile, int k, double* x, double* y, double slope, double intercept);
int simple_clustering(const double (*points)[2], int count, double (*centres)[2], int* sizes, int* labels,
                      double threshold);
double pt_dist(const double (*points)[2], int count, const int* labels, int label, const double* centre);
int px_icircle(const double* circle, int y, double radius);
int search_smallvec(int direction, const int16_t* bounds, int x, int y, int limit, circle_vector* vector);
// A reduced radius at full resolution: radius x factor + factor / 2, truncated.
int16_t circle_full_radius(double radius, int factor);
