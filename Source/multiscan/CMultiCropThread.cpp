/*
 * Finds the photos on a scanned image and cuts one of them out as an image of its own.
 * DoSearchOnImage turns the entries of a search into polygons, and DoAdjustImage takes one polygon
 * with its source image and produces the adjusted pixels. Both first pass the image through
 * Describe, and both work with the shared detection parameters, which have to be loaded before
 * use. The two conversions at the end carry bounds and corners between the search's integer
 * records and the polygons.
 */
#include "CMultiCropThread.h"

#include <algorithm>
#include <cmath>

#include "CCommonRoutine.h"
#include "CMultiCropThreadSupport.h"
#include "CScanner.h"
#include "CocoaBridge.h"
#include "EColorMode.h"
#include "Events.h"
#include "Files.h"
#include "MC_AdjustImage.h"
#include "MC_Param.h"
#include "MC_Search.h"
#include "MacMemory.h"
#include "StCurResAndSetLFResFile.h"
#include "TextUtils.h"
#include "ThresholdFiles.h"
#include "UImage.h"
#include "ValueHelpers.h"
#include "kNewPtr.h"

using namespace multicrop;

namespace {

// One overall polygon plus the ten single ones allowed without it.
constexpr ArrayIndexT kMaxPolygonsWithOverall = 11;
constexpr ArrayIndexT kMaxPolygons = 10;

// The image as the detection's 16-bit record describes it; -50 when it does not fit there or
// its rows are too short for its pixels.
short Describe(const SMCImageInfo& image, MC_IMAGE_INFO* info) {
  const uint64_t bytes = BytesPerPixel(image.colorMode);
  if (!image.pixels || image.width == 0 || image.height == 0) return paramErr;
  // These limits come before the narrowing below, which would otherwise wrap a large value
  // silently. The row limit also bounds the width: at three bytes a pixel, 65535 row bytes hold at
  // most 21845 pixels.
  if (image.width > 65535 || image.height > 65535 || image.rowBytes > 65535 || image.xResolution > 65535 ||
      image.yResolution > 65535)
    return paramErr;
  if (uint64_t(image.rowBytes) < image.width * bytes) return paramErr;
  *info = MC_IMAGE_INFO{};
  info->width = uint16_t(image.width);
  info->height = uint16_t(image.height);
  info->xResolution = uint16_t(image.xResolution);
  info->yResolution = uint16_t(image.yResolution);
  info->rowBytes = uint16_t(image.rowBytes);
  info->bitsPerPixel = uint16_t(bytes * 8);
  info->xOrigin = uint16_t(image.xOrigin);
  info->yOrigin = uint16_t(image.yOrigin);
  return noErr;
}

// The basis may not exceed the resolution of either axis. Testing it for being positive first
// keeps a negative value from turning into a huge unsigned one in the casts.
bool FitsResolutions(const SMCImageInfo& image) {
  return param.BasisResolution > 0 && uint32_t(param.BasisResolution) <= image.xResolution &&
         uint32_t(param.BasisResolution) <= image.yResolution;
}

}  // namespace

short CMultiCropThread::DoSearchOnImage(const SMCImageInfo& image, EGetCropMode mode, TArray<SPoly>* crops,
                                        unsigned long* found) {
  if (!crops) return paramErr;
  short err = CMultiCropThread::LoadParamFile();
  if (err != noErr) return err;
  // From here on the earlier crops are gone, even if a later step fails; a failed parameter load
  // leaves them as they were.
  crops->RemoveAllItemsAfter(0);
  if (found) *found = 0;
  if (Is16bitMode(EColorMode(image.colorMode))) return paramErr;
  MC_IMAGE_INFO info{};
  err = Describe(image, &info);
  if (err != noErr) return err;

  MC_SEARCH_RESULT result{};
  const int code = MC_SearchOnImage(&info, image.pixels, &result);
  if (code != 0) return AsDriverError(code);
  // Entry 0 describes the whole, and the single photos start at entry 1, so fewer than two entries
  // means no photo.
  if (result.count < 2) return kErrNothingFound;
  if (mode & kCropOverall) {
    // With one photo the overall polygon takes that photo's own corners, tilt included. With more,
    // its corners are replaced by those of the upright bounds, in the order top left, bottom left,
    // bottom right, top right.
    if (result.count == 2) result.info[0] = result.info[1];
    SPoly overall;
    Picinfo2Poly(&result.info[0], &overall);
    if (result.count > 2) {
      const TRect<double>& b = overall.bounds;
      overall.corners[0] = b.TopLeft(), overall.corners[1] = b.BottomLeft();
      overall.corners[2] = b.BottomRight(), overall.corners[3] = b.TopRight();
    }
    crops->AddItem(overall);
  }
  if (mode & kCropEach) {
    for (int i = 1; i < result.count; ++i) {
      SPoly poly;
      Picinfo2Poly(&result.info[i], &poly);
      crops->AddItem(poly);
    }
  }
  if (crops->GetCount() == 0) return kErrNothingFound;
  // The overall polygon was added first, so trimming the tail never drops it.
  crops->RemoveAllItemsAfter((mode & kCropOverall) ? kMaxPolygonsWithOverall : kMaxPolygons);
  // Counted from the search and not from the trimmed list: 13 entries report 12 photos, though the
  // list then holds at most 11 polygons.
  if (found) *found = result.count - 1;
  return noErr;
}

// The area is only read; clamping works on a copy. The result is emptied before the source is
// read, so the two must be different objects. On success the result's pixels are the block the
// adjustment allocated, which the caller has to dispose of.
short CMultiCropThread::DoAdjustImage(SPoly& area, const SMCImageInfo& source, SMCImageInfo& result, uint8_t flag) {
  SPoly poly = area;
  result = SMCImageInfo{};
  MC_IMAGE_INFO info{};
  short err = Describe(source, &info);
  if (err != noErr) return err;
  if (info.bitsPerPixel != 8 && info.bitsPerPixel != 24) return kMCUnsupportedDepth;
  // A crop from a kept preview can come before any search has read the file.
  if (param.BasisResolution == 0 && (err = CMultiCropThread::LoadParamFile()) != noErr) return err;
  if (!FitsResolutions(source)) return kFileNotFound;
  // The corners are BasisResolution pixels; so must the origin be.
  const double basis = param.BasisResolution;
  const double x = ConvertRes_<double>(source.xOrigin, source.xResolution, basis);
  const double y = ConvertRes_<double>(source.yOrigin, source.yResolution, basis);
  if (x > 65535 || y > 65535) return paramErr;
  // Replaces the origins Describe copied in source pixels; the cast drops any fraction.
  info.xOrigin = uint16_t(x), info.yOrigin = uint16_t(y);

  const TRect<double>& b = poly.bounds;
  // Pulls stray corners back onto the bounds: with left 10 and right 200, a corner at 8.5 moves to
  // 10 and one at 203 to 200.
  for (TPoint<double>& c : poly.corners) {
    c.h = std::min(std::max(c.h, b.left), b.right);
    c.v = std::min(std::max(c.v, b.top), b.bottom);
  }
  MC_PICTURE_INFO photo{};
  Poly2Picinfo(&poly, &photo);

  MC_IMAGE_INFO adjusted{};
  void* block = nullptr;
  const int code = MC_AdjustImage(&info, source.pixels, &photo, &adjusted, &block, flag ? 1 : 0);
  if (code == 0 && (adjusted.width == 0 || adjusted.height == 0)) {
    kDisposePtr(static_cast<char*>(block));
    return kErrEmptyAdjustedImage;
  }
  if (!block) return MemoryError();
  if (code != 0) {
    kDisposePtr(static_cast<char*>(block));  // a failed step leaves the block of the step before
    return AsDriverError(code);
  }
  result.pixels = static_cast<unsigned char*>(block);
  result.width = adjusted.width;
  result.height = adjusted.height;
  result.xResolution = adjusted.xResolution;
  result.yResolution = adjusted.yResolution;
  // Rows are described as packed, without padding: 100 pixels of three bytes give 300.
  result.rowBytes = adjusted.width * BytesPerPixel(source.colorMode);
  return noErr;
}

void CMultiCropThread::Picinfo2Poly(const MC_PICTURE_INFO* info, SPoly* poly) {
  if (!info || !poly) return;
  poly->bounds.top = info->y0, poly->bounds.left = info->x0;
  poly->bounds.bottom = info->y1, poly->bounds.right = info->x1;
  for (int i = 0; i < 4; ++i) poly->corners[i].SetPoint(info->corner[i].x, info->corner[i].y);
}

// Corners keep their index in both directions, so their order survives a round trip.
void CMultiCropThread::Poly2Picinfo(const SPoly* poly, MC_PICTURE_INFO* info) {
  if (!poly || !info) return;
  info->x0 = EdgeCast_<int32_t>(poly->bounds.left), info->y0 = EdgeCast_<int32_t>(poly->bounds.top);
  info->x1 = EdgeCast_<int32_t>(poly->bounds.right), info->y1 = EdgeCast_<int32_t>(poly->bounds.bottom);
  for (int i = 0; i < 4; ++i) info->corner[i] = MC_POINT{EdgeCast_<int32_t>(poly->corners[i].h), EdgeCast_<int32_t>(poly->corners[i].v)};
}
