// Control points to lookup table: the curve behind every tone-curve channel.
#pragma once
#include <cstdint>

#include "MacTypes.h"

class CSpline {
 public:
  // At most this many points are read from a list; every working array has this room.
  static constexpr int kMaxPoints = 15;

  CSpline() {}
  ~CSpline() {}
  void Reset() {}

  // Fills 256 entries from the points (h the input, v the output; a negative v marks a point
  // that is left out).
  void CalculateGraph(unsigned char* table, Point* points, int count);
  // Fills 65536 entries; levels 0 to 255 of the points span 0 to 65535.
  void CalculateGraph16(unsigned short* table, Point* points, int count);

  // The usable points in rising input; returns their number.
  long SortXYTable(double* x, double* y);
  // One sixth of the natural spline's second derivative at each point.
  void MakeSplineTable(long n, double* x, double* y, double* z);
  long GetSpline(long n, double t, double* x, double* y, double* z);
  // Divided-difference coefficients of the polynomial through the points.
  void MakeNewtonTable(long n, double* x, double* y, double* c);
  long GetNewton(long n, double t, double* x, double* c);

  void CalcSplineGraph(long n, double* x, double* y, double* z);
  void CalcNewtonGraph(long n, double* x, double* y, double* c);
  void CalcSplineGraph16(long n, double* x, double* y, double* z);
  void CalcNewtonGraph16(long n, double* x, double* y, double* c);

 private:
  unsigned char* mTable = nullptr;
  Point* mPoints = nullptr;
  int32_t mCount = 0;
  unsigned short* mTable16 = nullptr;
};
