// Crop searches on an image's raw rows: the document search finds picture blocks on a page
// through the block selection, on a 75-dpi copy whatever the preview's resolution; the photo
// search finds the photographs lying on the glass as tilted polygons, and offers the whole
// image when it finds none.
#include "CBlockSelection.h"
#include "CImage.h"
#include "CMultiCropThread.h"
#include "CMultiMode.h"
#include "UException.h"
#include "ValueHelpers.h"
#include "kNewPtr.h"

namespace {

constexpr short kErrScaleMemory = -20013;

// The analyses' colour-mode code of a raw layout.
uint32_t AnalysisColorMode(uint32_t bitsPerPixel) {
  // The argument counts the bits of a whole pixel, not of one sample: three 8-bit samples make 24
  // and fall to the default 3, while three 16-bit samples make 48 and give 5.
  switch (bitsPerPixel) {
    case 8: return 1;
    case 16: return 2;
    case 48: return 5;
    default: return 3;
  }
}

}  // namespace

long CImage::DoScale75DPI(unsigned long resolution, const SImageParam& source, unsigned long* newResolution,
                          SImageParam* destination) {
  // Both outputs start as the source itself, so a destination the scaler leaves alone still
  // describes usable rows. Its data pointer is then the source's own, which the caller must not
  // free.
  if (destination) *destination = source;
  if (newResolution) *newResolution = resolution;
  const long err = UImage::DoScale75DPI(resolution, source, newResolution, destination);
  // Only a full memory gets the crop search's own code; other results pass through unchanged.
  return err == memFullErr ? kErrScaleMemory : err;
}

// Answers noErr and leaves the list alone when there are no rows or no list. The list is emptied
// only once the selection has succeeded, so an earlier failure keeps the previous crops.
short CImage::DoBlockSelection(TArray<SPoly>* crops) {
  LoadRawImage();
  unsigned char* raw = GetRawImage();
  if (!raw || !crops) return noErr;
  SetScanFlow(nullptr);
  const uint32_t bpp = mBitsPerSample * mSamplesPerPixel;
  const SImageParam band{bpp, uint32_t(GetWidth()), uint32_t(GetHeight()), uint32_t(GetRowBytes()), raw};
  // Bit 1 says the image starts at the left edge, bit 2 at the top; an image at the origin gives
  // 3.
  const unsigned long borders = (mBounds.left == 0 ? 1 : 0) | (mBounds.top == 0 ? 2 : 0);
  SImageParam reduced{};
  short result = noErr;
  try {
    STHRESHOLD_DATA threshold{};
    ThrowIfOSErr_(GetFileThreshold(threshold));
    // The same flag adapts the thresholds here and is handed to the selection below, so the two
    // must stay in step.
    const bool gammaApplied = mFlowValid && mFlow.device2ndGamma == 2;
    if (gammaApplied) Create_GammaThreshold(threshold, 1.8);
    bool distinction = false;
    if (mImageClass == 0)
      distinction = CMultiMode::CardPhotoDistinction(EColorMode(AnalysisColorMode(bpp)), mResolution, mResolution,
                                                     band.width, band.height, raw, threshold.bytes[10], &mBounds) == 1;
    unsigned long newResolution = 0;
    ThrowIfOSErr_(OSErr(DoScale75DPI(Reso_(mResolution), band, &newResolution, &reduced)));
    CBlockSelection selection(borders, false);
    const SBlockSelectionParam param{AnalysisColorMode(bpp), uint32_t(newResolution), reduced.width, reduced.height,
                                     reduced.data, uint16_t(mBitsPerSample / 8), uint8_t(distinction),
                                     distinction ? threshold.bytes[7] : threshold.bytes[3], uint8_t(gammaApplied)};
    ThrowIfOSErr_(selection.ExecuteBlockSelection(param));
    TArray<Rect> blocks;
    selection.GetBlockArea(&blocks);
    crops->RemoveAllItemsAfter(0);
    const unsigned long reso = Reso_(mResolution);
    for (ArrayIndexT i = 1; i <= blocks.GetCount(); ++i) {
      Rect b{};
      if (!blocks.FetchItemAt(i, b)) continue;
      // Multiplies before dividing so that little is lost, then drops the fraction: edge 101 on a
      // 75-dpi copy of a 200-dpi image gives 20200 / 75, which is 269.
      auto back = [&](short edge) { return double(static_cast<unsigned long>(edge) * reso / newResolution); };
      SPoly poly{};
      poly.bounds.top = back(b.top);
      poly.bounds.left = back(b.left);
      poly.bounds.bottom = back(b.bottom);
      poly.bounds.right = back(b.right);
      crops->AddItem(poly);
    }
  } catch (const LException& e) {
    result = short(e.GetErrorCode());
  }
  // Runs after success and failure alike, which is why errors inside the try are thrown rather
  // than returned. The rows belong to the image, so only a separate reduced buffer is freed.
  if (reduced.data && reduced.data != raw) kDisposePtr(reinterpret_cast<char*>(reduced.data));
  return result;
}

// On a search error the list still receives one polygon, the image's whole bounds, while the count
// stays 0 and the error is returned. A caller must therefore not take a count of 0 for an empty
// list.
short CImage::DoSearchOnImage(TArray<SPoly>* crops, unsigned long* count) {
  if (count) *count = 0;
  LoadRawImage();
  unsigned char* raw = GetRawImage();
  if (!raw || !crops) return noErr;
  const uint32_t bpp = mBitsPerSample * mSamplesPerPixel;
  const SMCImageInfo info{AnalysisColorMode(bpp), uint32_t(GetWidth()), uint32_t(GetHeight()), uint32_t(GetRowBytes()),
                          uint32_t(Reso_(mResolution)), uint32_t(Reso_(mResolution)), 0, 0, raw};
  unsigned long found = 0;
  const short err = CMultiCropThread::DoSearchOnImage(info, kCropOverallAndEach, crops, &found);
  if (err == noErr) {
    mSkipAdjust = false;
    if (count) *count = found;
    return noErr;
  }
  mSkipAdjust = true;
  crops->RemoveAllItemsAfter(0);
  const TRect<double> whole(mBounds);
  crops->AddItem(SPoly{whole, {whole.TopLeft(), whole.BottomLeft(), whole.BottomRight(), whole.TopRight()}});
  return err;
}
