// Writing direction of an area of the full-resolution page, from its projection profiles.
//
//   img_dir            one window of at most 1024 x 1024: direction and a typical size
//   bs_ocrImgdirLocal  the same measure with its own rule for a doubtful decision
//   bs_ocrImgdirPage   votes over a grid of 400 x 400 windows
//   bs_ocrImgdirAuto   the page vote for areas of at least 901 x 901, else the local measure
//   kumi_test          sets the direction of the text sections of a subtree
//
// Across the lines of horizontal text the profile alternates sharply between text and gaps;
// along them it hardly varies; vertical text is the other way round. Each measure samples
// every second (page: fourth) row and pixel, builds an x profile (black samples per sampled
// column) and a y profile (per sampled row), and compares their coefficients of variation;
// the runs of non-zero entries give the width of a text column or the height of a line.
// Directions: 0 horizontal, 1 vertical, 2 undecided. Refusals: 1 window too small or too
// large, 2 fewer than 5 sampled rows, 3 mean row value below 2, 4 mean column value below 2.
#pragma once
#include <cstdint>

#include "BlockSelection.h"

// An area in full-resolution pixels.
struct DirRect {
  int32_t x, y, width, height;
};

int img_dir(const ScanImage* image, const DirRect* rect, int* dir, int* size);
int bs_ocrImgdirLocal(const ScanImage* image, const DirRect* rect, int* dir, int* size);
int bs_ocrImgdirPage(const ScanImage* image, const DirRect* rect, int* dir);
int bs_ocrImgdirAuto(const ScanImage* image, const DirRect* rect, int* dir);
void kumi_test(const ScanImage* image, sectionblock* section, int documentType);
