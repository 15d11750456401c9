// The block selection of a document page as the image class calls it: the page binarised and
// run through the layout analysis, its picture blocks handed back as rectangles. The analysis
// comes with the multiple-document mode; what stands here finds nothing, as on an empty glass.
#pragma once
#include <cstdint>

#include "MacTypes.h"
#include "TArray.h"
#include "ThresholdFiles.h"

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
