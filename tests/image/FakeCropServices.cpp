/*
 * Stands in for the crop, block selection, threshold and card/photo services by defining their
 * functions over one shared object, gFakeCrop. A test sets its answers there before the image code
 * runs, then reads back the counts and arguments the calls left. Nothing here resets that object,
 * so state carries over until a test assigns it anew.
 */
#include "FakeCropServices.h"

#include "CMultiMode.h"

SFakeCropServices gFakeCrop;

short CMultiCropThread::DoSearchOnImage(const SMCImageInfo& image, EGetCropMode, TArray<SPoly>* crops,
                                        unsigned long* found) {
  ++gFakeCrop.searches;
  gFakeCrop.searchInput = image;
  // A scripted error leaves crops and found untouched.
  if (gFakeCrop.searchResult) return gFakeCrop.searchResult;
  if (!gFakeCrop.polygons.empty()) {
    crops->RemoveAllItemsAfter(0);
    for (const SPoly& p : gFakeCrop.polygons) crops->AddItem(p);
    *found = gFakeCrop.polygons.size() - 1;
    return 0;
  }
  // Entry 0 is the overall area, hence one extra: photosFound 2 adds three polygons.
  for (unsigned long i = 0; i <= gFakeCrop.photosFound; ++i) crops->AddItem(SPoly{});
  *found = gFakeCrop.photosFound;
  return 0;
}

short CMultiCropThread::DoAdjustImage(SPoly&, const SMCImageInfo&, SMCImageInfo& result, uint8_t) {
  result.pixels = nullptr;
  return kErrEmptyAdjustedImage;
}

CBlockSelection::CBlockSelection(unsigned long borderFlags, bool) { gFakeCrop.borderFlags = borderFlags; }

CBlockSelection::~CBlockSelection() = default;

short CBlockSelection::ExecuteBlockSelection(const SBlockSelectionParam& param) {
  gFakeCrop.selection = param;
  // Blocks are stored even when the scripted result is an error.
  for (const Rect& r : gFakeCrop.blocks) mBlocks.AddItem(r);
  return gFakeCrop.selectionResult;
}

void CBlockSelection::GetBlockArea(TArray<Rect>* blocks) {
  // TArray indexes start at 1, so the count itself is a valid index.
  for (ArrayIndexT i = 1; i <= mBlocks.GetCount(); ++i) {
    Rect r{};
    if (mBlocks.FetchItemAt(i, r)) blocks->AddItem(r);
  }
}

short GetFileThreshold(STHRESHOLD_DATA& record) {
  record = gFakeCrop.threshold;
  return 0;
}

// The multiple-document mode's check of its files reads the binarisation file beside them.
short GetBinalizeData(SBinalizeThrData& data) {
  data = SBinalizeThrData{};
  return 0;
}

// Marks the record as raised: one more on each byte it raises.
void Create_GammaThreshold(STHRESHOLD_DATA& record, double gamma) {
  ++gFakeCrop.gammaRaises;
  gFakeCrop.gamma = gamma;
  for (int i = 2; i <= 10; ++i) ++record.bytes[i];
}

unsigned char CMultiMode::CardPhotoDistinction(EColorMode, unsigned long, unsigned long, unsigned long,
                                               unsigned long, unsigned char*, unsigned char threshold, const Rect*) {
  ++gFakeCrop.cardPhotoTests;
  gFakeCrop.cardPhotoThreshold = threshold;
  return gFakeCrop.cardPhoto;
}
