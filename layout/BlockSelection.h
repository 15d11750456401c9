// The pipeline driver of one analysis, and the page-wide values every stage reads.
//
//   BlockSelection            checks, arena, reduction, the stages in order, conversion to full
//                             resolution, reading order and clean-ups; returns the layout tree
//   BlockSelectionWithBGroup  the same, driven by a caller's group tree
//   BSSetSpecMode             the variant bits that select versions of the stages
//   FreeBlockInfo             ends the analysis arena
//
// The page is reduced by 1, 2 or 4 (from the resolution, and further while a side would
// exceed 5400 reduced pixels) into one byte a pixel with a white border; the stages work in
// reduced pixels and the axis tables map each reduced column and row back to the full-
// resolution pixels it stands for. A failure anywhere ends the analysis through nrerror,
// caught here: the arena is dropped and no tree returned.
#pragma once
#include <cstddef>
#include <cstdint>

#include "LayoutRecords.h"
#include "QBX4b.h"

// The variant bits that the mode word's value 2 selects, and the bits read here.
constexpr uint32_t kVariantsOfModeTwo = 0x820730;
constexpr uint32_t kSpecComponentsOnly = 0x10000;
constexpr uint32_t kSpecSectionsOnly = 0x40000;
constexpr uint32_t kSpecGroups = 0x100000;
constexpr uint32_t kSpecGroupsByCaller = 0x200000;
constexpr uint32_t kSpecSplitCellText = 0x2000000;

// The driver's copy of the page and of the target rectangle.
struct ScanImage {
  const uint8_t* baseAddr;
  int32_t rowBytes;
  int32_t width;  // set by the reading order as rowBytes * 8
  int32_t height;
  int32_t resolution;
};
struct TargetRect {
  int32_t x0, y0, width, height;
};
struct ReducedImage {
  uint16_t x, y;  // origin in full-resolution pixels: x on a byte boundary
  uint16_t width, height;
  uint8_t** rows;  // one byte a pixel, 1 black
};

extern uint32_t spm_flag;
extern ScanImage scimg;
extern TargetRect trect;
extern ReducedImage reduce_image;
extern int16_t *h1_table, *h2_table, *v1_table, *v2_table;
extern rectblock* firstblock;
extern sectionblock* firstsectionblock;

extern uint16_t SCAN_DPI, MAXFONT, HSCALE_RATIO, VSCALE_RATIO, DOCUMENT_T, COLUMN_STYLE;
extern uint16_t MAXFONT_HRI, MAXFONT_VRI, MAXFONT_HRI15, MAXFONT_VRI15;
extern uint16_t HSPOINT10, VSPOINT10, HSPOINTI, VSPOINTI, HSFONT10, VSFONT10;
extern uint16_t HSFONT, VSFONT, HSFONT05, VSFONT05, HSFONT2, VSFONT2, HSFONT15, VSFONT15;
extern uint16_t HSFONT064, VSFONT064, PAIRT, IMAGE_WIDTH, IMAGE_HEIGHT;

uint32_t BSSetSpecMode(uint32_t bits);
void FreeBlockInfo();
sectionblock* BlockSelection(const BSImage* image, const BSRect* rect, int documentType, int columnStyle,
                             int flowFlag, void* workArea, size_t workSize, int32_t* error);
sectionblock* BlockSelectionWithBGroup(const BSImage* image, const BSRect* rect, int documentType,
                                       int columnStyle, int flowFlag, void* workArea, size_t workSize,
                                       int32_t* error, void* groupTree);

// The reduction factor for a resolution and a target size; 0 when even 4 leaves a side above
// 5400 reduced pixels.
int reduction_factor(int dpi, int width, int height);
