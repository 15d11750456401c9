// Angle and thickness of a line section, for its result record.
//
//   ComputeLineAngle      0 for horizontal kinds, 90 for vertical, measured for slanted lines
//   compute_angle         the slant from the ends of the first and last outline rows
//   ComputeLineThickness  across the line, from its first component's runs
//
// A slanted line's angle is that of the segment joining the right ends of the first runs of
// its top and bottom outline rows: below 90 when it falls to the right, 90 plus the slant when
// it falls to the left. A line without a first component or without its outline or column runs
// (only trees built by hand) measures angle 0, 90 for the vertical kinds, and thickness 0.
#pragma once
#include "LayoutRecords.h"

int ComputeLineAngle(const sectionblock* section);
int compute_angle(const sectionblock* section);
int ComputeLineThickness(const sectionblock* section, int angle);
