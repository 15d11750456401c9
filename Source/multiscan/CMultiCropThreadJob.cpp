// The multi-crop thread's job: the series of polygons of one image, each adjusted (or copied)
// and broadcast, and the helpers the job and the mode share. Apart from the searches so that
// what links the job alone does not take the searches with it.
#include <algorithm>
#include <cmath>

#include "CCommonRoutine.h"
#include "CMultiCropThread.h"
#include "CMultiCropThreadSupport.h"
#include "CScanner.h"
#include "CocoaBridge.h"
#include "Events.h"
#include "Files.h"
#include "MC_Param.h"
#include "StCurResAndSetLFResFile.h"
#include "TextUtils.h"
#include "ThresholdFiles.h"
#include "UImage.h"
#include "ValueHelpers.h"
#include "kNewPtr.h"

using namespace multicrop;

namespace {
// Ticks are sixtieths of a second, so this is half a second.
constexpr uint32_t kYieldTicks = 30;
}  // namespace

// The parameter file of the driver folder, local domain first, read into param.
short CMultiCropThread::LoadParamFile() {
  short volume = 0;
  SInt32 directory = 0;
  OSErr err = kFindPrefDriverFolder(&volume, &directory, true);
  if (err != noErr) return err;
  Str255 name{};
  {
    StCurResAndSetLFResFile resources;
    GetIndString(name, kMultiFileNamesList, kMultiCropFileItem);
  }
  // Byte 0 of a Pascal string is its length: a name the list does not hold stays empty and counts
  // as a missing file.
  if (name[0] == 0) return kFileNotFound;
  FSSpec spec{};
  err = FSMakeFSSpec(volume, directory, name, &spec);
  if (err != noErr) return err;
  return AsDriverError(MC_Initialize(&spec));
}

CMultiCropThread::CMultiCropThread(CScanner* scanner, unsigned long options, unsigned long stackSize)
    : CThread(options, stackSize), mScanner(scanner) {}

CMultiCropThread::~CMultiCropThread() { ReleaseResult(); }

// Clearing the pointer lets Run and the destructor both call this without freeing one block twice.
void CMultiCropThread::ReleaseResult() {
  kDisposePtr(reinterpret_cast<char*>(mResult.pixels));
  mResult.pixels = nullptr;
}

// Call it while the thread is stopped, since Run reads these fields directly. The pixels stay the
// caller's. With three polygons, first 0 and last 0 give the series 1 to 3, while 2 and 2 give the
// second alone.
void CMultiCropThread::SetAdjustImageParam(const SMCImageInfo& source, const TArray<SPoly>& polygons,
                                           unsigned char whiteFrame, long first, long last, unsigned char copyOnly) {
  mSource = source;
  mPolygons = polygons;
  mWhiteFrame = whiteFrame;
  mFirst = uint32_t(first == 0 ? 1 : first);
  mLast = uint32_t(last == 0 ? mPolygons.GetCount() : last);
  mCopyOnly = copyOnly;
}

// Does not return: each pass of the outer loop is one series, and Suspend parks the thread until a
// Resume starts the next. CMultiMode takes the stopped state as the end of a series, so the error
// is stored before it.
void* CMultiCropThread::Run() {
  for (;;) {
    void* pool = AutoreleasePool();
    short err = noErr;
    UInt32 nextYield = 0;
    for (uint32_t i = mFirst; i <= mLast; ++i) {
      err = mScanner ? mScanner->GetScanError() : noErr;
      if (err != noErr) break;
      // nextYield starts at 0, so the first polygon yields at once; after a yield at tick 1000 the
      // next comes at 1031 or later.
      if (TickCount() > nextYield) {
        Yield(nullptr);
        nextYield = TickCount() + kYieldTicks;
      }
      StCurResAndSetLFResFile resources;
      // One photo is held at a time, so a listener must take what it needs during the broadcast,
      // as SetCorrectSlantImage does by writing the pixels to a file.
      ReleaseResult();
      SPoly polygon{};
      if (!mPolygons.FetchItemAt(ArrayIndexT(i), polygon)) break;  // a series past the array ends with it
      err = mCopyOnly ? DoAdjustImageSelf(polygon, mSource, mResult)
                      : DoAdjustImage(polygon, mSource, mResult, mWhiteFrame);
      if (err != noErr) break;
      BroadcastMessage(msg_MultiCropDone, &mResult);
    }
    ReleaseResult();
    if (mScanner) mScanner->SetScanError(err);
    ReleasePool(pool);
    Suspend();
  }
}


short CMultiCropThread::DoAdjustImageSelf(const SPoly& polygon, const SMCImageInfo& source, SMCImageInfo& result) {
  result = source;
  // Drops the pointer copied just above: on an early return the result would otherwise carry the
  // caller's block, and ReleaseResult would free it.
  result.pixels = nullptr;
  const uint64_t bytes = BytesPerPixel(source.colorMode);
  if (!source.pixels || uint64_t(source.rowBytes) < source.width * bytes) return paramErr;
  // The bounds clamped into the source: nothing is read outside it.
  const TRect<double>& b = polygon.bounds;
  // Whole pixels from the image's corner. With origin 50 and width 200, a left edge of 49.7
  // becomes -1 and then 0, a right edge of 300.2 becomes 250 and then 200.
  auto clamp = [](double edge, double origin, double size) {
    return std::min(std::max(std::trunc(edge) - origin, 0.0), size);
  };
  const double x0 = clamp(b.left, source.xOrigin, source.width), x1 = clamp(b.right, source.xOrigin, source.width);
  const double y0 = clamp(b.top, source.yOrigin, source.height), y1 = clamp(b.bottom, source.yOrigin, source.height);
  if (x1 <= x0 || y1 <= y0) {
    result.width = result.height = result.rowBytes = 0;
    return kErrEmptyAdjustedImage;
  }
  result.width = uint32_t(x1 - x0);
  result.height = uint32_t(y1 - y0);
  result.rowBytes = uint32_t(result.width * bytes);
  unsigned char* out = reinterpret_cast<unsigned char*>(kNewPtr(long(uint64_t(result.rowBytes) * result.height)));
  if (!out) return MemoryError();
  const size_t left = size_t(x0) * bytes, top = size_t(y0);
  for (uint32_t row = 0; row < result.height; ++row)
    std::copy_n(source.pixels + (top + row) * source.rowBytes + left, result.rowBytes, out + size_t(row) * result.rowBytes);
  result.pixels = out;
  return noErr;
}


void CMultiCropThread::SetRect2Point(SPoly& poly) {
  const TRect<double>& b = poly.bounds;
  poly.corners[0] = b.TopLeft(), poly.corners[1] = b.TopRight();
  poly.corners[2] = b.BottomRight(), poly.corners[3] = b.BottomLeft();
}


// source and result may be one object, as in CMultiMode::SetMultiImageInfo, so all values are read
// from a copy.
void CMultiCropThread::CalculateChangeRes(double fromRes, const SPoly& source, double toRes, SPoly& result) {
  const SPoly in = source;
  GetContrastBounds<double>(long(fromRes), in.bounds, long(toRes), result.bounds);
  for (int i = 0; i < 4; ++i)
    result.corners[i].SetPoint(ConvertRes_<double>(in.corners[i].h, fromRes, toRes),
                               ConvertRes_<double>(in.corners[i].v, fromRes, toRes));
}
