// The bridge between the driver's objects and the photo search and adjustment: two statics that
// find the photos on an image and cut one polygon out deskewed and trimmed (the image class, the
// crop trackers and the multiple-document mode call them directly, without a session), and a
// cooperative worker that adjusts a series of polygons of one scanned image and broadcasts each
// finished photo.
#pragma once
#include <cstddef>
#include <cstdint>

#include "CThread.h"
#include "LBroadcaster.h"
#include "MC_Image.h"
#include "SPoly.h"
#include "TArray.h"

class CScanner;

// An image handed to the searches; the colour mode is 1 grey 8, 2 grey 16, 3 colour 24 or
// 5 colour 48. The origin is the image's place on the glass, in its own pixels.
struct SMCImageInfo {
  uint32_t colorMode;
  uint32_t width;
  uint32_t height;
  uint32_t rowBytes;
  uint32_t xResolution;
  uint32_t yResolution;
  uint32_t xOrigin;
  uint32_t yOrigin;
  unsigned char* pixels;
};
static_assert(offsetof(SMCImageInfo, pixels) == 32 && sizeof(SMCImageInfo::pixels) == sizeof(void*),
              "eight 32-bit fields and a native pointer");

// What a search gives: bit 1 the polygon around all photographs, bit 2 one a photograph.
enum EGetCropMode : uint32_t { kCropOverall = 1, kCropEach = 2, kCropOverallAndEach = 3 };

constexpr short kErrNothingFound = -20015;
constexpr short kErrEmptyAdjustedImage = -20005;
// Broadcast once a finished photo; the parameter is the thread's result record.
constexpr MessageT msg_MultiCropDone = FOUR_CHAR("MCdi");

class CMultiCropThread : public CThread, public LBroadcaster {
 public:
  // The controller passes options 5 (created suspended) and a stack of 0x10000 bytes.
  CMultiCropThread(CScanner* scanner, unsigned long options, unsigned long stackSize);
  ~CMultiCropThread() override;

  // The image (unchanged and allocated while the series runs) and a copy of its polygons;
  // first 0 means 1, last 0 the number of polygons. The caller then resumes the thread.
  void SetAdjustImageParam(const SMCImageInfo& source, const TArray<SPoly>& polygons, unsigned char whiteFrame,
                           long first, long last, unsigned char copyOnly);
  // Adjusts the series, then hands its error to the scanner and suspends; again when resumed.
  void* Run() override;

  // Appends the polygons the mode asks for (BasisResolution pixels); 0 or an error code.
  static short DoSearchOnImage(const SMCImageInfo& image, EGetCropMode mode, TArray<SPoly>* crops,
                               unsigned long* found);
  // The polygon's photo deskewed and trimmed, in new pixels (the caller frees them with
  // kDisposePtr) that result describes; its colour mode and origin stay 0. 0 or an error code.
  static short DoAdjustImage(SPoly& area, const SMCImageInfo& source, SMCImageInfo& result, uint8_t flag);
  // The polygon's bounding rectangle (source pixels) copied out of the source; 0 or an error code.
  static short DoAdjustImageSelf(const SPoly& polygon, const SMCImageInfo& source, SMCImageInfo& result);
  static void Picinfo2Poly(const MC_PICTURE_INFO* info, SPoly* poly);
  static void Poly2Picinfo(const SPoly* poly, MC_PICTURE_INFO* info);
  // Corners from the bounds: top-left, top-right, bottom-right, bottom-left.
  static void SetRect2Point(SPoly& poly);
  static void CalculateChangeRes(double fromRes, const SPoly& source, double toRes, SPoly& result);
  // Reads the multi-crop parameter file of the driver folder into the search's record; 0 or
  // an error code.
  static short LoadParamFile();

 private:
  void ReleaseResult();

  CScanner* mScanner;
  SMCImageInfo mSource{};
  TArray<SPoly> mPolygons;
  uint8_t mWhiteFrame = 1;
  uint32_t mFirst = 0;
  uint32_t mLast = 0;
  uint8_t mCopyOnly = 0;
  SMCImageInfo mResult{};  // its pixel block is the thread's
};
