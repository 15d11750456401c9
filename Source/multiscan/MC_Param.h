// The multi-crop parameter record and its text file. Every threshold of the photo search and
// of the trimming of a found photo comes from the file; a key the file does not give keeps what
// the record held before (zero when nothing was ever read).
#pragma once
#include <cstdint>
#include <cstdio>

#include "Files.h"

// Work pixels are pixels of the search's work image (BasisResolution dpi); 16-bit luminance is
// (3R + 6G + B) / 10 on the work image's 0..65535 scale, 8-bit luminance the same on 0..255.
struct MC_PARAM {
  int32_t Debug_flag;               // stored only
  int32_t BasisResolution;          // dpi of the work image
  double MinAngle;                  // degrees: a usable corner lies strictly above ...
  double MaxAngle;                  // ... and strictly below
  int32_t NgPaper;                  // this many too-short candidates: no photo reported
  int32_t ImagePreprocessing_bkth;  // 16-bit luminance of a dark border
  int32_t ImagePreprocessing_defth; // 16-bit luminance step ending a dark border
  int32_t ImagePreprocessing_len;   // work pixels: where the border walk starts
  int32_t ImagePreprocessing_edge;  // work pixels: strip searched for the darkest pixel
  int32_t WhiteBlack_eth;           // background: both edge magnitudes below this
  int32_t WhiteBlack_sth;           // ... saturation below this
  int32_t WhiteBlack_vth;           // ... 16-bit luminance above this
  int32_t WhiteBlack_start_edge;    // work pixels: border extension search starts
  int32_t WhiteBlack_end_edge;      // work pixels: ... and ends
  int32_t NoiseS;                   // work pixels: smallest component kept
  int32_t MinLength;                // work pixels: shortest first-corner sides
  double MaxDiff;                   // 8-bit luminance step that stops a side search early
  double WhiteTh;                   // 8-bit luminance: darker bands are searched to their end
  int32_t Trimming_adjust;
  int32_t Trimming_range;
  int32_t Trimming_white_range;
  int32_t Trimming_outer_th;
  int32_t Trimming_inner_th;
  int32_t Trimming_inner_range;
  int32_t Trimming_wf_adjust;
  int32_t Trimming_wf_range;
  int32_t Trimming_wf_start;
};

// The one record the search and the trimming read; not re-entrant.
extern MC_PARAM param;

// Reads the file into param: 0 when it was opened and read to its end, 1 when it cannot be
// opened (param unchanged).
int MC_Initialize(FSSpec* file);
// The file an FSSpec names, opened with the C library; null when any step fails.
FILE* FSp_fopen(FSSpec const* file, char const* mode);
