/*
 * Base scanner object that turns a scan request into device geometry, owns the two worker threads
 * and hands image rows from producer to consumer. SetScanParam stores the request, and its area
 * and output mode later size the buffers, so it has to run before StartPreview or StartScan.
 * Preview and Scan clear the error state and resume a worker. A preview gets one buffer for the
 * whole area, while a scan gets a bounded line FIFO that AppendImageData fills and GetImageData
 * drains. The stored scan error links the two sides: setting it ends a producer's wait for room.
 */
#include "CScanner.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CImageBuffer.h"
#include "CPreviewThread.h"
#include "CScanThread.h"
#include "CThread.h"
#include "MacMemory.h"
#include "Resources.h"
#include "ShowMessage.h"
#include "UByteOrder.h"
#include "UException.h"
#include "ValueHelpers.h"
#include "kNewPtr.h"

bool CScanner::sIs2ndScanner = false;

namespace {

constexpr ResType kModelPropertiesType = FOUR_CHAR("LFtp");
constexpr short kModelPropertiesID = 128;
// Bits tested against the columns field of a resolution row; a row with both bits set, 3, serves
// film and reflective scans alike.
constexpr unsigned long kTableFilm = 2, kTableReflective = 1;

// Truncation of a width or height, held to 0 .. 2^32 - 1.
unsigned long Trunc32(double v) {
  // Written as a negated comparison so that NaN, as well as zero and negatives, gives 0;
  // converting NaN to an integer would be undefined.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFul;
  return (unsigned long)v;
}

// Bytes of one row of width pixels in a colour kind and bit depth; 0 for another kind.
unsigned long RowBytesOf(UInt8 colorMode, UInt8 bits, double width) {
  // Depth counts all channels of a pixel. A width of 2550 gives 7650 bytes in 24-bit colour, 48 /
  // 24 * 3 = 6 bytes per pixel or 15300 in 48-bit colour, and (2550 + 7) / 8 = 319 in line art,
  // the last byte being partly padding. Grey below 8 bits or colour below 24 divides to 0.
  switch (colorMode) {
    case kScanGray: return Trunc32(width) * (bits / 8);
    case kScanColor: return Trunc32(width) * (bits / 24) * 3;
    case kScanLineArt: return (Trunc32(width) + 7) / 8;
    default: return 0;
  }
}

}  // namespace

CScanner::CScanner() = default;

// The workers are ended through DeleteThread, not delete. The preview CImage is not touched,
// because the scanner only borrows that pointer.
CScanner::~CScanner() {
  kDisposePtr(reinterpret_cast<char*>(mPreviewBuffer));
  mPreviewBuffer = nullptr;
  if (mPreviewThread) mPreviewThread->DeleteThread();
  mPreviewThread = nullptr;
  delete mImageBuffer;
  mImageBuffer = nullptr;
  if (mScanThread) mScanThread->DeleteThread();
  mScanThread = nullptr;
}

// ---- the virtual operations

bool CScanner::Find(unsigned char) { return false; }

CThread* CScanner::CreatePreviewThread() { return new CPreviewThread(this, kWorkerStackSize); }
CThread* CScanner::CreateScanThread() { return new CScanThread(this, kWorkerStackSize); }

// Creates just the workers that are still absent, so a call after a partial failure keeps what
// already exists. The factories are virtual, and a constructor could not reach a derived class's
// override, which is why this is a separate step. Exceptions end here and become error codes.
short CScanner::Initialize() {
  try {
    if (!mPreviewThread) mPreviewThread = CreatePreviewThread();
    if (!mScanThread) mScanThread = CreateScanThread();
    return noErr;
  } catch (const LException& e) {
    // An exception carrying code 0 would read as noErr, so it is reported as memFullErr instead.
    return e.GetErrorCode() ? short(e.GetErrorCode()) : memFullErr;
  } catch (...) {
    return memFullErr;
  }
}

// The old error and line count are cleared before the worker resumes, so results of the last job
// are not taken for new ones. The noErr result says nothing about the job's outcome; that is read
// through GetScanError.
short CScanner::Preview() {
  ClearScanError();
  mPreviewLines = 0;
  if (mPreviewThread) mPreviewThread->Resume();
  return noErr;
}

short CScanner::Scan() {
  ClearScanError();
  mPreviewLines = 0;
  if (mScanThread) mScanThread->Resume();
  return noErr;
}

// The buffer stays the scanner's property, and the pointer holds only until the next StartPreview
// or the destructor frees it.
unsigned char* CScanner::GetPreviewImage(short* lines) {
  if (lines) *lines = SInt16(mPreviewLines & 0xFFFF);
  return mPreviewBuffer;
}

short CScanner::GetPreviewImage(CImage** image) {
  if (image) *image = mPreviewImage;
  return SInt16(mPreviewLines & 0xFFFF);
}

// The count goes in and out: it is handed to the buffer's Read by the caller, and is set to 0 here
// when there is no buffer or no destination.
void CScanner::GetImageData(unsigned long& lines, unsigned char* dst) {
  if (!mImageBuffer || !dst) {
    lines = 0;
    return;
  }
  mImageBuffer->Read(dst, lines);
}

bool CScanner::GetNegaPosiMode() { return mNegaPosi != 0; }

short CScanner::PrepareScan(bool prescan) {
  mScanRunning = 1;
  mPrescan = prescan;
  mLinesRead = 0;
  mPreviewLines = 0;
  mScanError = 0;
  return noErr;
}

short CScanner::ContinueScan(long, unsigned char*) { return noErr; }

// Drops the callback along with the running state, so a caller must register it again for the next
// scan.
void CScanner::FinishScan() {
  mScanRunning = 0;
  mCallback = nullptr;
  mCallbackData = nullptr;
}

void CScanner::GetBasicResolution(short& x, short& y) { x = y = 600; }
void CScanner::GetPreScanDPI(unsigned long& dpi, SInt8) { dpi = 75; }

// Hands the code back so that a failing step can record and return it in one statement.
short CScanner::SetScanError(short error) {
  mScanError = error;
  return error;
}

short CScanner::GetScanError() { return mScanError; }
void CScanner::ClearScanError() { mScanError = 0; }
unsigned long CScanner::GetBandPixel(bool preview) { return preview ? 10 : 1; }
void CScanner::SetStartPercentVal(unsigned long percent) { mStartPercent = UInt32(percent); }
unsigned long CScanner::GetStartPercentVal() { return mStartPercent; }
short CScanner::DoTestScanner() { return noErr; }
short CScanner::SetLampOffCount(long) { return noErr; }
short CScanner::DoCalibration() { return noErr; }

// Appends seven spaces to the name; the caller's buffer must offer the size of mDeviceName plus 8
// bytes, the limit given to snprintf.
void CScanner::GetDeviceName(unsigned char* dst) {
  if (!dst) return;
  std::snprintf(reinterpret_cast<char*>(dst), sizeof mDeviceName + 8, "%s       ", mDeviceName);
}

void CScanner::CloseDriver() {}
bool CScanner::IsEnableFAU() { return mFilmUnit != 0; }

void CScanner::GetScanInfo(SScanInfo* info) {
  if (info) *info = mScanInfo;
}

void CScanner::SetScanInfo(SScanInfo* info) {
  if (info) mScanInfo = *info;
}

short CScanner::StartPreview(bool prescan) {
  if (short err = PrepareScan(prescan)) return err;
  // The old preview is released before the new one is allocated, so the two never take up memory
  // together.
  kDisposePtr(reinterpret_cast<char*>(mPreviewBuffer));
  // The product is formed in 64 bits: 100000 bytes by 50000 rows is 5000000000, which would wrap
  // to 705032704 in 32 bits and pass the limit below with far too small a buffer.
  const unsigned long long size = (unsigned long long)GetImageWidthBytes() * Trunc32(mArea.Height());
  mPreviewBuffer = size <= 0x7FFFFFFFull ? reinterpret_cast<unsigned char*>(kNewPtr(long(size))) : nullptr;
  // The row count follows the allocation, so it is 0 whenever there is no buffer to write into.
  mPreviewBufferRows = mPreviewBuffer ? Trunc32(mArea.Height()) : 0;
  if (!mPreviewBuffer) {
    ShowMessage(memFullErr, nullptr, false);
    return SetScanError(memFullErr);
  }
  return noErr;
}

short CScanner::StartScan() {
  if (short err = PrepareScan(false)) return err;
  CreateImageBuffer();
  return noErr;
}

void CScanner::GetUploadAGData(void*) {}
void CScanner::GetDownloadAGData(void*) {}
void CScanner::SetDownloadAGData(void*) {}
short CScanner::ChangeTheLamp(bool, unsigned long, unsigned char) { return noErr; }

void CScanner::GetBookScanArea(unsigned long* dpi, TRect<unsigned long>* area) {
  if (dpi) *dpi = 75;
  if (area) area->SetRect(0, 0, 5104, 7016);
}

void CScanner::GetFilmScanArea(unsigned long* dpi, TRect<unsigned long>* area) {
  if (dpi) *dpi = 75;
  if (area) area->SetRect(0, 0, 2952, 2830);
}

short CScanner::ExamineFilmRotate(CImage*) { return noErr; }
short CScanner::AutoDetectImage() { return noErr; }
short CScanner::GetBasicImage(unsigned char*, const TRect<unsigned long>&, long, unsigned char, UInt32) { return noErr; }

short CScanner::GetInterfaceMode(EInterfaceMode& mode) {
  mode = kInterfaceUSB1;
  return noErr;
}

short CScanner::DoForcedCalibration() { return noErr; }

// The base takes the requested resolution as it is, cut to whole numbers; zero, negative and NaN
// values become 0.
void CScanner::GetActualResolution(const SScanParam& param, unsigned long& x, unsigned long& y, bool) {
  x = param.xResolution > 0 ? (unsigned long)param.xResolution : 0;
  y = param.yResolution > 0 ? (unsigned long)param.yResolution : 0;
}

// Returns false once the line is stored and true when the wait was given up because of a scan
// error, so true means stop. Yielding lets the consumer drain the FIFO. The error is looked at
// only after a failed append, so a line that fits is still accepted while an error is set.
bool CScanner::AppendImageData(unsigned char* line) {
  for (;;) {
    if (mImageBuffer && mImageBuffer->Append(line)) return false;
    CThread::Yield(nullptr);
    if (GetScanError() != 0) return true;
  }
}

// Same wait and same inverted result as the single-line form, but for a block of lines whose count
// the buffer's Append receives by pointer.
bool CScanner::AppendImageData(unsigned char* lines, unsigned long* count) {
  for (;;) {
    if (mImageBuffer && mImageBuffer->Append(lines, count)) return false;
    CThread::Yield(nullptr);
    if (GetScanError() != 0) return true;
  }
}

// Works the width back from the row size the device really delivers: 15300 bytes of 48-bit colour
// give 15300 / 3 / 2 = 2550 pixels. In line art 319 bytes give 2552, padding bits included.
short CScanner::ResetImageInfo(unsigned long rowBytes, unsigned long lines) {
  mScanInfo.rowBytes = UInt32(rowBytes);
  mScanInfo.height = double(lines);
  const UInt8 bits = mScanInfo.bits;
  switch (mScanInfo.colorMode) {
    case kScanGray:
      // The depth test keeps bits / 8 from being 0 as a divisor; with a smaller depth the earlier
      // width stays.
      if (bits >= 8) mScanInfo.width = double(rowBytes / (bits / 8));
      break;
    case kScanColor:
      if (bits >= 24) mScanInfo.width = double(rowBytes / 3 / (bits / 24));
      break;
    case kScanLineArt: mScanInfo.width = double(rowBytes * 8); break;
    default: break;
  }
  return noErr;
}

// ---- static look-ups

unsigned long CScanner::GetDeviceType(EDeviceType type) {
  // Type 0 is a 32-bit big-endian number at the start of the resource; types 1 to 7 are single
  // bytes at offsets 4, 6 and so on to 16. An unknown type, a missing resource or one too short
  // for the offset gives 0.
  if (type < 0 || type > 7) return 0;
  Handle h = GetResource(kModelPropertiesType, kModelPropertiesID);
  if (!h || !*h) return 0;
  // A resource handle is relocatable, so it is locked while p points into it; the value is copied
  // out before the unlock and release.
  HLock(h);
  const Size size = GetHandleSize(h);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  unsigned long value = 0;
  if (type == 0) {
    if (size >= 4) value = UByteOrder::GetU32BE(p);
  } else if (size > 2 + 2 * type) {
    value = p[2 + 2 * type];
  }
  HUnlock(h);
  ReleaseResource(h);
  return value;
}

// The first matching row wins, so rows for the same column must stand in ascending order of upTo,
// with the unlimited row, -1, last. With limits 150 and 300, a request for 200 skips the first row
// and takes the second. When no row fits, both results are 0.
void CScanner::GetScanResolution(const SScanResolution* table, unsigned long rows, bool film, long dpi, long& x,
                                 long& y) {
  x = y = 0;
  if (!table) return;
  const UInt32 column = film ? kTableFilm : kTableReflective;
  for (unsigned long i = 0; i < rows; ++i) {
    const SScanResolution& r = table[i];
    if (!(r.columns & column)) continue;
    if (r.upTo != -1 && r.upTo < dpi) continue;
    x = long(r.x);
    y = long(r.y);
    return;
  }
}

void CScanner::GetInputDescreenResolution(bool film, long dpi, long& x, long& y) {
  GetScanResolution(sDescreenResolutions, 3, film, dpi, x, y);
}

void CScanner::GetOutputDescreenResolution(bool film, long dpi, long& x, long& y) {
  GetScanResolution(sDescreenOutputResolutions, 5, film, dpi, x, y);
}

// An unknown mode and an index outside the row both give -1.
long CScanner::GetDPI(EDefaultResMode mode, long index) {
  for (const SDefaultDPI& row : sDefaultDPI) {
    if (row.key != mode) continue;
    if (index < 0 || (unsigned long)index >= row.count) return -1;
    return row.values[index];
  }
  return -1;
}

// The returned pointer leads into the table itself, so the caller must not free it; an unknown
// mode gives null and a count of 0.
const SInt32* CScanner::GetDPIList(EDefaultResMode mode, long& count) {
  for (const SDefaultDPI& row : sDefaultDPI) {
    if (row.key != mode) continue;
    count = long(row.count);
    return row.values;
  }
  count = 0;
  return nullptr;
}

// An unlisted mode gives an all-zero record, which callers have to tell apart from a real size.
SCropSize CScanner::GetCropSize(ECropMode mode) {
  for (const SCropSize& row : sCropSizeTable)
    if (row.mode == mode) return row;
  return SCropSize{0, 0, 0, 0};
}

// Starts from the target resolution and raises each axis separately to what descreening and prim
// ask for. A target of 300 with a descreen row of 400 gives 400. A table without a fitting row
// yields 0, which cannot lower the result.
void CScanner::GetRealScanRes(bool targetOnly, unsigned long dpi, bool descreen, bool prim, unsigned long& x,
                              unsigned long& y) {
  const bool film = mScanInfo.film != 0;
  long sx, sy;
  GetScanResolution(sTargetScanResolutions, sNumOfTargetScanResolutions, film, long(dpi), sx, sy);
  x = (unsigned long)sx;
  y = (unsigned long)sy;
  if (targetOnly) return;
  long ax, ay;
  if (descreen) {
    GetInputDescreenResolution(film, long(dpi), ax, ay);
    x = Max_(x, (unsigned long)ax);
    y = Max_(y, (unsigned long)ay);
  }
  if (prim) {
    GetScanResolution(sTargetPrimResolutions, sNumOfTargetPrimResolutions, film, long(dpi), ax, ay);
    x = Max_(x, (unsigned long)ax);
    y = Max_(y, (unsigned long)ay);
  }
}

// ---- the request

short CScanner::SetScanParam(const SScanParam* param, bool preview, unsigned long x, unsigned long y) {
  if (!param) return paramErr;
  const SScanParam& p = *param;
  mXResolution = SInt16(std::trunc(p.xResolution));
  mYResolution = SInt16(std::trunc(p.yResolution));
  mArea = p.area;
  mOrientation = p.orientation;
  mOutputColorMode = p.outputColorMode;
  mOutputBits = p.outputBits;
  mDescreen = p.descreen;
  mUnsharpMask = p.unsharpMask;
  mRemoveDust = UInt16(p.removeDust);
  mMirror = p.mirror;
  mColorSetting = UInt16(p.colorSetting);
  mThreshold = p.threshold;
  mSecondColorMode = p.secondColorMode;
  mNegaPosi = p.negaPosi;
  mCalibEveryScan = p.calibEveryScan;
  mSpareOption = p.spareOption;
  mDeviceOption = p.deviceOption;
  mScanInfo.film = p.film;
  mScanInfo.filmKind = p.filmKind;
  mScanInfo.filmOption = p.filmOption != 0;

  // One missing axis is enough to have both replaced: a call with x = 600 and y = 0 discards the
  // 600 too.
  if (x == 0 || y == 0) GetActualResolution(p, x, y, preview);
  mScanInfo.xResolution = UInt32(x);
  mScanInfo.yResolution = UInt32(y);

  const double askedX = double(mXResolution), askedY = double(mYResolution);
  // The area arrives in pixels of the requested resolution and is converted to pixels of the one
  // the device will use. mArea keeps the requested units, since the output buffers are sized from
  // it.
  mScanInfo.left = ConvertRes_<double>(p.area.left, askedX, double(x));
  mScanInfo.top = ConvertRes_<double>(p.area.top, askedY, double(y));
  mScanInfo.width = ConvertRes_<double>(p.area.Width(), askedX, double(x));
  mScanInfo.height = ConvertRes_<double>(p.area.Height(), askedY, double(y));

  mScanInfo.colorMode = p.scanColorMode;
  mScanInfo.bits = p.scanBits;
  mScanInfo.rowBytes = UInt32(RowBytesOf(p.scanColorMode, p.scanBits, mScanInfo.width));
  if (p.scanColorMode == kScanLineArt) {
    // The width is widened to whole bytes so that it agrees with rowBytes: 2550 pixels need 319
    // bytes, so 2552 are scanned. This must follow the rowBytes calculation.
    mScanInfo.width = double(mScanInfo.rowBytes) * 8;
    mScanInfo.threshold = UInt8(p.threshold & 0xFF);
  } else {
    mScanInfo.threshold = 128;
  }
  return noErr;
}

namespace {

// Only the pointers are stored, not the table contents, so the caller keeps ownership and must
// keep the tables alive while the scanner may hand them out.
void Keep(unsigned short* (&tables)[3], unsigned short* r, unsigned short* g, unsigned short* b) {
  tables[0] = r;
  tables[1] = g;
  tables[2] = b;
}

void Give(unsigned short* const (&tables)[3], unsigned short** r, unsigned short** g, unsigned short** b) {
  if (r) *r = tables[0];
  if (g) *g = tables[1];
  if (b) *b = tables[2];
}

}  // namespace

void CScanner::SetDownload1stGamma(unsigned short* r, unsigned short* g, unsigned short* b) { Keep(mFirstGamma, r, g, b); }
void CScanner::SetDownload2ndGamma(unsigned short* r, unsigned short* g, unsigned short* b) { Keep(mSecondGamma, r, g, b); }
void CScanner::SetUserGamma(unsigned short* r, unsigned short* g, unsigned short* b) { Keep(mUserGamma, r, g, b); }
void CScanner::SetSTADGamma(unsigned short* r, unsigned short* g, unsigned short* b) { Keep(mSTADGamma, r, g, b); }

void CScanner::GetDownload1stGamma(unsigned short** r, unsigned short** g, unsigned short** b) const {
  Give(mFirstGamma, r, g, b);
}
void CScanner::GetDownload2ndGamma(unsigned short** r, unsigned short** g, unsigned short** b) const {
  Give(mSecondGamma, r, g, b);
}
void CScanner::GetUserGamma(unsigned short** r, unsigned short** g, unsigned short** b) const { Give(mUserGamma, r, g, b); }
void CScanner::GetSTADGamma(unsigned short** r, unsigned short** g, unsigned short** b) const { Give(mSTADGamma, r, g, b); }

void CScanner::SetScanCallbackProc(ScanCallbackProc proc, void* data) {
  mCallback = proc;
  mCallbackData = data;
}

// Resets the line count because it described the rows of the previous image. The image is
// borrowed, not owned.
void CScanner::SetPreviewImage(CImage* image) {
  mPreviewImage = image;
  mPreviewLines = 0;
}

// Copies kCMMProfInfoSize bytes, so the caller's record must be at least that long and may be
// released afterwards. The flag is kept for the output profile only; for an input profile it is
// ignored.
void CScanner::SetCMProf(EProfileType type, const SCMMProfInfo* record, unsigned char flag) {
  if (!record) return;
  if (type == kProfileInput) {
    std::memcpy(mInputProfile, record, kCMMProfInfoSize);
  } else if (type == kProfileOutput) {
    std::memcpy(mOutputProfile, record, kCMMProfInfoSize);
    mOutputProfileFlag = flag;
  }
}

// Returns a pointer into the scanner's own copy, which a later SetCMProf overwrites. The output
// profile is withheld when both the stored flag and the caller's flag are nonzero.
SCMMProfInfo* CScanner::GetCMProf(EProfileType type, unsigned char flag) {
  if (type == kProfileInput) return reinterpret_cast<SCMMProfInfo*>(mInputProfile);
  if (type != kProfileOutput) return nullptr;
  if (mOutputProfileFlag && flag) return nullptr;
  return reinterpret_cast<SCMMProfInfo*>(mOutputProfile);
}

// Each destination must be as large as the whole stored field, since the full array is copied
// whatever the length of its text.
void CScanner::GetDriverInfo(unsigned char* firmware, unsigned char* interfaceName) const {
  if (firmware) std::memcpy(firmware, mFirmwareVersion, sizeof mFirmwareVersion);
  if (interfaceName) std::memcpy(interfaceName, mInterface, sizeof mInterface);
}

// ---- buffers and workers

void CScanner::SetMultiScanParam(unsigned long xres, unsigned long yres, unsigned long width, unsigned long height,
                                 unsigned long dpi) {
  mScanInfo.xResolution = UInt32(xres);
  mScanInfo.yResolution = UInt32(yres);
  mXResolution = mYResolution = SInt16(dpi);
  mScanInfo.left = mScanInfo.top = 0;
  mScanInfo.width = double(width);
  mScanInfo.height = double(height);
  if (mScanInfo.colorMode == kScanLineArt)
    mScanInfo.rowBytes = UInt32(Trunc32((double(width) + 7) / 8));
  else
    mScanInfo.rowBytes = UInt32(RowBytesOf(mScanInfo.colorMode, mScanInfo.bits, double(width)));
}

short CScanner::StartMultiScan() {
  if (short err = PrepareScanBase(false)) return err;
  CreateImageBuffer();
  return noErr;
}

unsigned long CScanner::GetImageWidthBytes() const { return RowBytesOf(mOutputColorMode, mOutputBits, mArea.Width()); }

void CScanner::CreateImageBuffer() {
  delete mImageBuffer;
  // Cleared before the allocation below, so that if new throws, the destructor does not delete the
  // old buffer a second time.
  mImageBuffer = nullptr;
  unsigned long bytesPerPixel = 1;
  if (mOutputColorMode == kScanGray) bytesPerPixel = mOutputBits < 9 ? 1 : 2;
  if (mOutputColorMode == kScanColor) bytesPerPixel = mOutputBits < 25 ? 3 : 6;
  const unsigned long width = Trunc32(mArea.Width());
  const unsigned long bytesPerLine = mOutputColorMode == kScanLineArt ? (width + 7) / 8 : width * bytesPerPixel;
  const unsigned long height = Trunc32(mArea.Height());
  // A request without a width has no lines to hold; a line above the limit is still held
  // alone, or the scan thread would wait for room for ever.
  unsigned long capacity = bytesPerLine ? kImageBufferBytes / bytesPerLine : 0;
  if (bytesPerLine && capacity == 0) capacity = 1;
  // No more lines are reserved than the image has; a short image therefore fits whole and its
  // producer need not wait for room.
  if (height < capacity) capacity = height;
  mImageBuffer = new CImageBuffer(long(bytesPerLine), long(capacity));
}

// Polls until the worker reports the stopped state, yielding to it each time so that it can get
// there. The pointer is read again on every pass, and a worker that does not exist counts as
// closed.
void CScanner::WaitThreadClosed(bool preview) {
  for (;;) {
    CThread* worker = preview ? mPreviewThread : mScanThread;
    if (!worker || worker->GetState() == kStoppedThreadState) return;
    CThread::Yield(worker);
  }
}
