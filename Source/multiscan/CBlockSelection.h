// The block selection of a document page as the image class calls it: the page binarised and
// run through the layout analysis, its picture blocks handed back as rectangles. The analysis
// comes with the multiple-document mode; what stands here finds nothing, as on an empty glass.
#pragma once
#include <cstdint>

#include "MacTypes.h"
#include "TArray.h"

struct SBlockSelectionParam {
  uint32_t colorMode;  // 1 grey 8, 2 grey 16, 3 colour 24, 5 colour 48
  uint32_t resolution;
  uint32_t width;
  uint32_t height;
  unsigned char* pixels;
  uint16_t bytesPerSample;
  uint8_t distinction;  // the card-or-photo test was positive
  uint8_t threshold;    // of the binarisation
  uint8_t gammaApplied;  // the page was scanned through the gamma-1.8 curve
};

// The block selection's threshold record: byte 3 the binarisation threshold, byte 7 the one
// after a positive card-or-photo test, byte 10 that test's own threshold.
struct STHRESHOLD_DATA {
  uint8_t bytes[12];
};
static_assert(sizeof(STHRESHOLD_DATA) == 12, "the threshold record is twelve bytes");

class CBlockSelection {
 public:
  // Border flag bit 0: the image touches the glass's left edge; bit 1: its top edge.
  CBlockSelection(unsigned long borderFlags, bool unify);
  ~CBlockSelection();
  CBlockSelection(const CBlockSelection&) = delete;
  CBlockSelection& operator=(const CBlockSelection&) = delete;

  // 0 or an error code (-20015: nothing found).
  short ExecuteBlockSelection(const SBlockSelectionParam& param);
  // The picture blocks found, in the analysed image's pixels.
  void GetBlockArea(TArray<Rect>* blocks);

 private:
  TArray<Rect> mBlocks;
};

// The threshold record of the threshold files; 0 or an error code.
short GetFileThreshold(STHRESHOLD_DATA& record);
// Raises bytes 2 to 10 of the record through the gamma on a 0 to 255 scale.
void Create_GammaThreshold(STHRESHOLD_DATA& record, double gamma);
