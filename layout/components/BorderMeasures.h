// Measuring a ruled table's border segments in the reduced image.
//
//   mat_setbd     every segment measured, in the matrix's order, then the decisions run
//   mat_chkbd     one border along a run of places: is a straight dark line there, how
//                 strong, how thick, how much of the run it covers, is it dotted
//   mat_bddotl    the segments a dotted line covers
//   mat_bdfilled  every word of a block measured
//   dtl_match     the dotted lines across a window that cover a segment
//
// A segment is searched in a window around its expected position that the rulings' skew
// widens and a nineteen-pixel bound limits; the line is the peak of the black count across
// the window, its edges the rows (or columns) where most places turn from white to black
// and back. The findings are ORed into the segment's border words (bits in RuledTables.h).
#pragma once
#include <cstdint>

#include "RuledTables.h"

void mat_setbd(cpform* f);
void mat_chkbd(cpform* f, rl_list* A, rl_list* B, rectblock* cell, int k, int s, int e);
void mat_bddotl(cpform* f, rl_list* A, rl_list* B, int value, int low, int high);
int mat_bdfilled(int kind, cpform* f, int c0, int r0, int c1, int r1);
int dtl_match(cpform* f, const rl_list* A, const rl_list* B, int low, int high, int start, int end);
// The border word of border k of list L at place j along it.
uint16_t& bd_word(cpform* f, const rl_list* L, int k, int j);
