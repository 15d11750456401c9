// Tone-curve primitives of the automatic tone engine: the table makers that the photo,
// illustration, through and colour-matched generators combine, one table at a time.
//
//   CalculateLineFuncTable        a straight line from 0 at a lower level to full range at an
//                                 upper one
//   CalculatePowerFuncTable       the same as a power curve
//   CalculatePowerFuncTable2      a power curve over the output of a 65536-entry base table
//   FuncHyperbora1, FuncHyperbora2   the two branches of the hyperbola y (y - b x) = a b
//   CalculateHyperboraFuncTable   knees that bend the ends of a filled line or power curve
//                                 into full range at the catchlight and 0 at the solid point
//   CalculateHyperboraFuncTable2  the same after CalculatePowerFuncTable2, on chords
//
// Level arguments are 16-bit levels, drawn on the table's level scale (STADTableShape.h). A
// knee reads the filled curve at its connection point and replaces the stretch from there to
// its end point by a scaled arc of a hyperbola branch whose asymptotes are the curve's
// tangent at the connection (the chord to the crossing in the second form) and the line of 0
// or full range: the curve leaves the connection along its own slope and runs into the
// extreme without a corner. The knee constant (knee integer times scale, smaller when the
// end point lies close to the crossing) sets how tight the bend is. A knee reads its
// connection point before it writes, so the table must hold the line or power curve first.
#pragma once
#include <cstdint>

#include "STADTableShape.h"

// The eight tone points of a curve, 16-bit levels, in the order the analysis gives them.
struct STonePoints {
  uint16_t catchlight;    // the upper knee reaches full range here
  uint16_t highlightMax;  // not used by the knees
  uint16_t highlightMin;  // the upper knee leaves the curve here
  uint16_t midtoneMax;    // the line or power curve reaches full range here
  uint16_t midtoneMin;    // and leaves 0 here
  uint16_t shadowMax;     // the lower knee leaves the curve here
  uint16_t shadowMin;     // not used by the knees
  uint16_t solid;         // the lower knee reaches 0 here
};

struct SKneeShape {
  double scale;
  int32_t param[6];  // [0] bends the upper knee, [3] the lower one; the others are carried
};

void CalculateLineFuncTable(const SToneTableShape& shape, uint16_t upperLimit, uint16_t lowerLimit, void* table);
void CalculatePowerFuncTable(double gamma, const SToneTableShape& shape, uint16_t upperLimit, uint16_t lowerLimit,
                             void* table);
// The limits and every entry's level go through the base table first.
void CalculatePowerFuncTable2(double gamma, const SToneTableShape& shape, uint16_t upperLimit,
                              uint16_t lowerLimit, const uint16_t* base, void* table);

double FuncHyperbora1(double a, double b, double x);
double FuncHyperbora2(double a, double b, double x);

void CalculateHyperboraFuncTable(double gamma, const SToneTableShape& shape, const STonePoints& points,
                                 const SKneeShape& knee, void* table);
// The gamma and the base table are carried, not used: the crossings lie just beyond the
// limits and the slopes are the chords to them.
void CalculateHyperboraFuncTable2(double gamma, const SToneTableShape& shape, const STonePoints& points,
                                  const SKneeShape& knee, const uint16_t* base, void* table);
