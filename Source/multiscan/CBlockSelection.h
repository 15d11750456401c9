// The block selection of a document page: a small work copy of the scan turned into a one-bit
// image in which everything but bare white lid is black, its border strips cleaned, run through
// the layout analysis library, and the halftone and picture blocks of the answer that have a
// sensible size and shape handed back as rectangles, optionally merged into one.
//
//   CBlockSelection        one run: ExecuteBlockSelection, then GetBlockArea
//   WhiteBlack, Labeling   the marks of the work copy (255 bare lid, 0 object), measured with
//                          the photo search's calcLuminance and calcSaturation
#pragma once
#include <cstddef>
#include <cstdint>

#include "MC_Image.h"
#include "MC_Measure.h"
#include "MacTypes.h"
#include "TArray.h"
#include "ThresholdFiles.h"

struct SBlockSelectionParam {
  uint32_t colorMode;  // an EColorMode: colour modes have three samples a pixel, the others one
  uint32_t resolution;  // of the image, and what the analysis is told
  uint32_t width;
  uint32_t height;
  unsigned char* pixels;  // packed rows
  uint16_t bytesPerSample;  // 1 or 2
  uint8_t distinction;  // the card-or-photo test was positive; passed along, nothing depends on it
  uint8_t threshold;    // a pixel is black when its mark is at most this
  uint8_t gammaApplied;  // the page went through the gamma: the binarisation's second edge threshold
};

// Bits of the border-strip flags.
constexpr unsigned long kBlockStripLeft = 1;
constexpr unsigned long kBlockStripTop = 2;

class CBlockSelection {
 public:
  CBlockSelection(unsigned long stripFlags, bool unify);
  ~CBlockSelection();
  CBlockSelection(const CBlockSelection&) = delete;
  CBlockSelection& operator=(const CBlockSelection&) = delete;

  // 0 or an error code: -20015 nothing found or the analysis failed, -20013 no memory for the
  // binarisation, -108 no memory for the analysis, the binarisation file's own code.
  short ExecuteBlockSelection(const SBlockSelectionParam& param);
  // The kept blocks (bottom and right inclusive), in the analysed image's pixels.
  void GetBlockArea(TArray<Rect>* blocks);
  void GetBlockArea(Rect* block);
  // Blocks kept by the last run before they were merged.
  uint32_t GetBlockCount() const { return mBlockCount; }

 private:
  friend struct CBlockSelectionTestAccess;

  short GetBinalizeImage(unsigned char* pixels, unsigned short bytesPerSample, unsigned char distinction,
                         unsigned char secondEdge);
  Pixel24* MakePix24(const unsigned char* pixels, unsigned short bytesPerSample);
  void Binalize(const Pixel24* marks);
  void DoRemoveBits(int mode, unsigned char* row);
  short Execute();
  // The kept blocks of a result buffer of the given size: 0, or -20015 when none is left or the
  // buffer's header claims more than it holds.
  short TakeBlocks(const uint8_t* buffer, size_t size);
  void ExamineBlock();

  uint8_t mUnify;
  uint32_t mBlockCount = 0;
  uint32_t mStripFlags;
  uint32_t mThreshold = 0;
  uint32_t mColorMode = 3;
  uint32_t mWidth = 0, mHeight = 0, mResolution = 0;
  unsigned char* mBits = nullptr;
  TArray<Rect> mBlocks;
};

// 0, or 1 when out of memory.
int WhiteBlack(Pixel24* pixels, uint32_t width, uint32_t height, int edgeTh, int saturationTh, int luminanceTh);
int Labeling(Pixel24* pixels, uint32_t width, uint32_t height, int minSize, int top, int left, int bottom, int right);
