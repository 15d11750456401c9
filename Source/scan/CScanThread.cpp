/*
 * Runs scan jobs on a worker thread: starts the device, reads the image in bands, scales and
 * corrects each band and passes its rows to the scanner's line FIFO. Job sets up two geometries,
 * the device's and the wanted one, and MakeScaleInfo changes the first into the size the bands
 * have before the second zoom. Zoom streams, gamma table and masking pointer carry over from band
 * to band, so bands must go through in order. Attachments can replace the built-in steps or cancel
 * the job. Errors travel as short codes, and FreeBufferMemory clears up after success and failure
 * alike.
 */
#include "CScanThread.h"

#include <algorithm>
#include <cstring>

#include "CCommonRoutine.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CocoaBridge.h"
#include "ColorMatching.h"
#include "Events.h"
#include "FImage.h"
#include "FilterTeam.h"
#include "GammaTable.h"
#include "LAttachment.h"
#include "LFileStream.h"
#include "MacMemory.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "StStopMainThread.h"
#include "UException.h"
#include "UImage.h"
#include "ValueHelpers.h"
#include "kImg_Zoom.h"
#include "kNewPtr.h"

// "~LFTemp.tmp", with its length first.
const unsigned char kScanSpoolFileName[] = {11, '~', 'L', 'F', 'T', 'e', 'm', 'p', '.', 't', 'm', 'p'};

namespace {

constexpr short kUserCancelled = -128;
constexpr short kOutOfMemory = -108;
constexpr uint32_t kBandBytes = 524288;
constexpr uint32_t kMaxBandLines = 64;
constexpr uint32_t kMinBandLines = 24;
constexpr UInt32 kYieldTicks = 30;
// Settings 0 to 2 turn dust removal on at levels 2 to 0; see FinalSteps.
constexpr uint32_t kDustOff = 3;
constexpr OSType kUnknownType = FOUR_CHAR("????");

// A null block can come with MemError still at noErr; the fixed code keeps such a failure from
// being returned as success.
short MemoryCode() {
  const OSErr err = MemError();
  return err != noErr ? err : kOutOfMemory;
}

// Callers multiply in 64 bits, so an oversized request is refused here instead of wrapping to a
// small block.
unsigned char* NewBlock(uint64_t size) {
  if (size > uint64_t(0x7FFFFFFF)) return nullptr;
  return reinterpret_cast<unsigned char*>(kNewPtr(long(size)));
}

// Frees a block at the end of its scope.
class StBlock {
 public:
  explicit StBlock(unsigned char* block) : mBlock(block) {}
  ~StBlock() { kDisposePtr(reinterpret_cast<char*>(mBlock)); }
  StBlock(const StBlock&) = delete;
  StBlock& operator=(const StBlock&) = delete;
  unsigned char* Get() const { return mBlock; }

 private:
  unsigned char* mBlock;
};

// The negated test also sends NaN to 0. Large values are clamped because converting a double
// outside the range of uint32_t is undefined.
uint32_t Trunc32(double v) {
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(v);
}

// An exception that carries code 0 becomes -1, so that it does not read as success.
short CodeOf(const LException& e) { return e.GetErrorCode() ? short(e.GetErrorCode()) : -1; }

OSErr SpoolSpec(FSSpec* spec) {
  short vRefNum = 0;
  SInt32 dirID = 0;
  const OSErr err = kFindTempFolder(&vRefNum, &dirID);
  if (err != noErr) return err;
  const OSErr made = FSMakeFSSpec(vRefNum, dirID, kScanSpoolFileName, spec);
  // The spool file need not exist yet; the spec is usable for creating it.
  return made == fnfErr ? noErr : made;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

CScanThread::CScanThread(CScanner* scanner, long stackSize)
    : CThread(kThreadOptions, (unsigned long)stackSize), mScanner(scanner) {}

CScanThread::~CScanThread() { FreeBufferMemory(); }

void CScanThread::SetFilmModeParam(bool film, uint32_t value) {
  mFilm = film ? 1 : 0;
  mFilmOption = film ? value : 0;
}

void CScanThread::SetMonitorGamma(const double* gamma) {
  // Copies the full size of the member array, so the caller's array must be at least that long.
  if (gamma) std::memcpy(mMonitorGamma, gamma, sizeof mMonitorGamma);
}

short CScanThread::ZoomError(uint32_t code) {
  // Codes in these two ranges are merged into the out-of-memory code and shown to the user here;
  // the others are only narrowed to short.
  if ((code >= 768 && code <= 771) || (code >= 1776 && code <= 1779)) {
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  return short(code);
}

bool CScanThread::ExecuteAttachments(long message, void* data) {
  // True leaves the built-in step to the caller. The first attachment that answers false ends the
  // round, and the caller then skips its own step.
  for (LAttachment* a : GetAttachments())
    if (!a->Execute(MessageT(message), data)) return false;
  return true;
}

uint32_t CScanThread::CalcBandPixel(uint32_t rowBytes) {
  if (rowBytes == 0) return kMaxBandLines;
  // Rounds down to a multiple of 16 and then clamps to 24 to 64. Rows of 15300 bytes give 34, then
  // 32 lines; rows of 30600 bytes give 17, then 16, raised to 24.
  const uint32_t lines = (kBandBytes / rowBytes) & ~uint32_t(15);
  return std::max(kMinBandLines, std::min(kMaxBandLines, lines));
}

void CScanThread::SetImageInfo(SImageInfo& info, uint8_t colorMode, uint8_t bits) {
  switch (colorMode) {
    case kScanLineArt:
      info.bitsPerPixel = 1;
      info.bytesPerPixel = 0;
      // Rounded up to whole bytes: 2550 pixels take 319. There is no whole number of bytes per
      // pixel, hence the 0 above.
      info.rowBytes = (info.width + 7) / 8;
      return;
    case kScanGray:
      info.bitsPerPixel = bits <= 8 ? 8 : 16;
      info.bytesPerPixel = bits <= 8 ? 1 : 2;
      break;
    case kScanColor:
      info.bitsPerPixel = bits <= 24 ? 24 : 48;
      info.bytesPerPixel = bits <= 24 ? 3 : 6;
      break;
    default:
      // An unknown mode leaves the depth and row length as they were.
      return;
  }
  info.rowBytes = info.width * info.bytesPerPixel;
}

void CScanThread::DeleteTempFiles() {
  FSSpec spec;
  if (SpoolSpec(&spec) == noErr) FSpDelete(&spec);
}

// ---- the job loop --------------------------------------------------------------------------------

void* CScanThread::Run() {
  for (;;) {
    {
      StAutoreleasePool pool;
      mZoom1 = mZoom2 = nullptr;  // the last job closed them
      mSpool = 0;
      mNextYield = 0;
      // Removes a spool file that is still in the folder before the job decides whether to write
      // its own.
      DeleteTempFiles();
      short result;
      try {
        result = Job();
      } catch (const LException& e) {
        result = CodeOf(e);
      } catch (...) {
        result = -1;
      }
      {
        StCurResAndSetLFResFile resources;
        SScanAttachRecord record{};
        // Sent for failed jobs too. A cancel answered here replaces only a successful result, so
        // an earlier error keeps its code.
        ExecuteAttachments(kScanMsgEnd, &record);
        if (result == 0 && (record.cancel & 0xFF)) result = kUserCancelled;
      }
      mScanner->SetScanError(result);
      mScanner->FinishScan();
      // Comes after FinishScan and before the suspension, so the thread holds no band, table or
      // spool file while it waits for the next job.
      FreeBufferMemory();
      mSpool = 0;
    }
    Suspend();
  }
  return nullptr;
}

short CScanThread::Job() {
  short err = 0;
  {
    StCurResAndSetLFResFile resources;
    SScanAttachRecord record{};
    if (ExecuteAttachments(kScanMsgStart, &record)) {
      StStopMainThread stop(CThread::GetMainThreadID());
      err = mScanner->StartScan();
    }
    // Only the low byte of cancel counts, and it is tested even when an attachment took over the
    // start.
    if (err == 0 && (record.cancel & 0xFF)) err = kUserCancelled;
    if (err) return err;
  }

  const SScanInfo& scan = mScanner->ScanInfo();
  mScanInfo = SImageInfo{};
  mScanInfo.xResolution = scan.xResolution;
  mScanInfo.yResolution = scan.yResolution;
  mScanInfo.width = Trunc32(scan.width);
  mScanInfo.height = Trunc32(scan.height);
  SetImageInfo(mScanInfo, scan.colorMode, scan.bits);

  mOutInfo = SImageInfo{};
  mOutInfo.xResolution = uint32_t(std::max<SInt16>(0, mScanner->GetXResolution()));
  mOutInfo.yResolution = uint32_t(std::max<SInt16>(0, mScanner->GetYResolution()));
  mOutInfo.width = Trunc32(mScanner->GetArea().Width());
  mOutInfo.height = Trunc32(mScanner->GetArea().Height());
  SetImageInfo(mOutInfo, mScanner->GetOutputColorMode(), mScanner->GetOutputBits());

  if (ExecuteAttachments(kScanMsgSpool, nullptr)) {
    mSpool = 1;
    err = ReadImage(mScanInfo);
    // The file now holds the whole image, so the device's part ends here and the bands below are
    // read from the spool.
    mScanner->FinishScan();
    if (err) return err;
  }

  // A copy, taken before MakeScaleInfo rewrites mScanInfo: band keeps the geometry of the rows as
  // they are read, and the first zoom leads from it to mScanInfo.
  SImageInfo band = mScanInfo;
  if (band.height == 0 || band.rowBytes == 0) return 0;
  uint32_t bandLines = std::min(CalcBandPixel(band.rowBytes), band.height);
  // Rounded up: 3300 lines in bands of 64 make 52 bands, the last with 36 lines. The processing
  // steps recognise the last band by this count.
  const uint32_t bandCount = (band.height + bandLines - 1) / bandLines;

  if ((err = MakeScaleInfo())) return err;
  mBand = new FImage;

  // Worker threads for the bands' stages, for this scan: each stage cuts its rows (or a line's
  // pixels) among them and has them all done before it returns.
  StFilterTeam team;
  uint32_t linesDone = 0, remaining = band.height;
  for (uint32_t index = 0; remaining > 0; ++index) {
    {
      StCurResAndSetLFResFile resources;
      // bandLines comes back as the number of lines read, which is smaller for a short last band;
      // the two counters below rely on that.
      if ((err = MakeFinalImage(band, bandLines, linesDone))) return err;
    }
    linesDone += bandLines;
    remaining -= bandLines;
    if ((err = Scale(band, mScanInfo, mZoom1))) return err;
    SScanAttachRecord record{};
    if (ExecuteAttachments(kScanMsgBandProcess, &record)) {
      // On return the low byte of lines is a set of flags from the attachments. 0 asks for the
      // full processing; anything else asks only for the steps whose bits are set.
      const uint32_t flags = record.lines & 0xFF;
      err = flags == 0 ? DoFinalImageProcessing(bandCount, index) : MultiDescreenAndScale(bandCount, index, flags);
      if (err == 0 && (record.cancel & 0xFF)) err = kUserCancelled;
    }
    if (err) return err;
    // If an attachment answered false above, the band is passed on as it stands.
    if ((err = SetImage())) return err;
  }
  return 0;
}

// ---- spooling and reading bands -----------------------------------------------------------------

void CScanThread::CloseSpool(bool remove) {
  if (mSpoolStream) {
    try {
      mSpoolStream->CloseDataFork();
    } catch (const LException&) {
      // the file is deleted below in any case
    }
    delete mSpoolStream;
    mSpoolStream = nullptr;
  }
  if (remove) DeleteTempFiles();
}

// Copies the whole scan into the spool file and leaves the stream open at its start for
// GetImageData. On an error the stream is closed and the file deleted.
short CScanThread::ReadImage(const SImageInfo& info) {
  short err = 0;
  try {
    // At least one line, since a count of 0 would never bring done up to the height.
    const unsigned long deviceLines = std::max<unsigned long>(1, mScanner->GetBandPixel(false));
    StBlock buffer(NewBlock(uint64_t(info.rowBytes) * deviceLines));
    if (!buffer.Get()) {
      err = MemoryCode();
    } else {
      FSSpec spec;
      ThrowIfOSErr_(SpoolSpec(&spec));
      const OSErr made = FSpCreate(&spec, kUnknownType, kUnknownType, smSystemScript);
      // An existing file is accepted, and SetLength(0) below empties it so that no old bytes
      // follow the new rows.
      if (made != noErr && made != dupFNErr) Throw_(made);
      mSpoolStream = new LFileStream(spec);
      mSpoolStream->OpenDataFork(fsCurPerm);
      mSpoolStream->SetLength(0);

      const unsigned long start = mScanner->GetStartPercentVal();
      // Spooling takes half of the progress that is left: a start of 20 gives a span of 40, so the
      // value climbs from 20 towards 60.
      const unsigned long span = start < 100 ? (100 - start) / 2 : 0;
      uint32_t done = 0;
      while (done < info.height && err == 0) {
        if (TickCount() > mNextYield) {
          CThread::Yield(nullptr);
          mNextYield = TickCount() + kYieldTicks;
        }
        StCurResAndSetLFResFile resources;
        // Whatever code is stored, the spooling ends as a cancel.
        if (mScanner->GetScanError()) {
          err = kUserCancelled;
          break;
        }
        mScanner->SetStartPercentVal(start + span * done / info.height);
        const uint32_t n = uint32_t(std::min<unsigned long>(info.height - done, deviceLines));
        SScanAttachRecord record{n, info.rowBytes, buffer.Get(), 0, 0};
        // An attachment that answers false takes the place of the device read; what the buffer
        // then holds is spooled in the same way.
        if (ExecuteAttachments(kScanMsgDeviceRead, &record)) {
          StStopMainThread stop(CThread::GetMainThreadID());
          err = mScanner->ContinueScan(long(n), buffer.Get());
        }
        if (err == 0 && (record.cancel & 0xFF)) err = kUserCancelled;
        for (uint32_t i = 0; i < n && err == 0; ++i) {
          SInt32 count = SInt32(info.rowBytes);
          err = short(mSpoolStream->PutBytes(buffer.Get() + size_t(i) * info.rowBytes, count));
        }
        done += n;
      }
      // Back to the start, because GetImageData reads on from the current position and never sets
      // it.
      if (err == 0) mSpoolStream->SetMarker(0, streamFrom_Start);
    }
  } catch (const LException& e) {
    err = CodeOf(e);
  }
  if (err) {
    mScanner->SetScanError(err);
    CloseSpool(true);
  }
  return err;
}

short CScanThread::GetImageData(uint32_t lines, unsigned char* buffer, uint32_t rowBytes) {
  short err = 0;
  // The request carries no row position: both the spool and the device deliver the next rows in
  // sequence, so each band must be asked for once and in order.
  SScanAttachRecord record{lines, rowBytes, buffer, 0, 0};
  if (ExecuteAttachments(kScanMsgBandRead, &record)) {
    if (mSpool) {
      // A short or failed read ends the scan: damaged rows never pass as a good image.
      if (!mSpoolStream) return fnOpnErr;
      SInt32 count = SInt32(uint64_t(lines) * rowBytes);
      // GetBytes changes count to the number of bytes it read, so the request is kept for the
      // comparison.
      const SInt32 wanted = count;
      err = short(mSpoolStream->GetBytes(buffer, count));
      if (err == noErr && count != wanted) err = eofErr;
    } else {
      StStopMainThread stop(CThread::GetMainThreadID());
      err = mScanner->ContinueScan(long(lines), buffer);
    }
  }
  if (err == 0 && (record.cancel & 0xFF)) err = kUserCancelled;
  return err;
}

short CScanThread::MakeFinalImage(const SImageInfo& geometry, uint32_t& bandLines, uint32_t linesDone) {
  // Freed on return, so the band must not be left pointing into this block after SetFImage.
  StBlock buffer(NewBlock(uint64_t(bandLines) * geometry.rowBytes));
  if (!buffer.Get()) return MemoryCode();
  const uint32_t n = std::min(bandLines, geometry.height - linesDone);
  short err = GetImageData(n, buffer.Get(), geometry.rowBytes);
  if (err == 0)
    err = mBand->SetFImage(geometry.width, n, geometry.rowBytes, geometry.bitsPerPixel, buffer.Get(),
                           geometry.xResolution, geometry.yResolution);
  bandLines = n;
  return err;
}

// ---- scaling -----------------------------------------------------------------------------------

void CScanThread::GetDescreenScaleRatio(uint16_t& x, uint16_t& y) const {
  long inX = 0, inY = 0, outX = 0, outY = 0;
  const long dpi = mScanner->GetXResolution();
  CScanner::GetInputDescreenResolution(mFilm != 0, dpi, inX, inY);
  CScanner::GetOutputDescreenResolution(mFilm != 0, dpi, outX, outY);
  // Whole-number ratio of input to output resolution: 600 over 300 gives 2, and a remainder is
  // dropped. Where the output is 0 or exceeds the input the answer is 1, so MakeScaleInfo never
  // divides by 0.
  x = uint16_t(outX > 0 && inX >= outX ? inX / outX : 1);
  y = uint16_t(outY > 0 && inY >= outY ? inY / outY : 1);
}

// Opens the zooms a job needs. The first one evens out unequal resolutions on reading; the second
// leads to the output size. mScanInfo is changed to the size between them, with the descreening
// reduction already taken off, since DoDescreen shrinks the band before the second zoom. A 1-bit
// scan gets neither zoom.
short CScanThread::MakeScaleInfo() {
  if (mScanInfo.bitsPerPixel == 1) return 0;
  const SImageInfo device = mScanInfo;
  bool descreened = false;
  const long askedX = mScanner->GetXResolution();
  if (!OutputIsLineArt()) {
    if (!mFilm && mScanner->GetDescreen() && askedX < CScanner::GetDPI(kResModeDescreenLimit, 0)) {
      uint16_t rx = 1, ry = 1;
      GetDescreenScaleRatio(rx, ry);
      mScanInfo.xResolution /= rx;
      mScanInfo.yResolution /= ry;
      mScanInfo.width /= rx;
      mScanInfo.height /= ry;
      descreened = true;
    } else if ((!mFilm && mScanner->GetRemoveDust() != kDustOff) || mScanner->GetUnsharpMask()) {
      // Square pixels at the larger resolution.
      if (mScanInfo.yResolution < mScanInfo.xResolution) {
        // At 600 by 300 dpi the height is converted from 300 to 600 dpi. The resolution is
        // overwritten only afterwards, because the conversion needs the old value.
        mScanInfo.height = uint32_t(ConvertRes_<unsigned long>(mScanInfo.height, mScanInfo.yResolution,
                                                               mScanInfo.xResolution));
        mScanInfo.yResolution = mScanInfo.xResolution;
      } else if (mScanInfo.xResolution < mScanInfo.yResolution) {
        mScanInfo.width = uint32_t(ConvertRes_<unsigned long>(mScanInfo.width, mScanInfo.xResolution,
                                                              mScanInfo.yResolution));
        mScanInfo.xResolution = mScanInfo.yResolution;
      }
    }
  }
  const SScanInfo& scan = mScanner->ScanInfo();
  // The width may have changed above, so the row length has to be worked out again.
  SetImageInfo(mScanInfo, scan.colorMode, scan.bits);

  // When descreening, the reduction by rx and ry already accounts for the new size, so no first
  // zoom is opened.
  if (!descreened && device.xResolution != device.yResolution) {
    const long err = kImg_ZoomOpen(&mZoom1, long(mScanInfo.width), long(mScanInfo.height), long(device.width),
                                   long(device.height), long(device.bitsPerPixel));
    if (err) return short(err);
  }
  if (mScanInfo.width != mOutInfo.width || mScanInfo.height != mOutInfo.height) {
    // Line art is thresholded after this zoom, so the 1-bit output depth cannot be used and the
    // scanned depth is passed instead.
    const uint32_t bits = OutputIsLineArt() ? mScanInfo.bitsPerPixel : mOutInfo.bitsPerPixel;
    const long err = kImg_ZoomOpen(&mZoom2, long(mOutInfo.width), long(mOutInfo.height), long(mScanInfo.width),
                                   long(mScanInfo.height), long(bits));
    if (err) return short(err);
  }
  return 0;
}

short CScanThread::Scale(const SImageInfo& source, const SImageInfo& destination, kZoomInfo* zoom) {
  // No stream means that this step is not needed, and the band stays as it is.
  if (!zoom) return 0;
  const uint32_t bandHeight = mBand->GetHeight();
  // The band's share of the output height: 64 of 3300 lines going to 1650 give 32, and the block
  // then has room for 66. The slack is there because the rows a stream gives out for one band need
  // not equal that share.
  const uint64_t expected =
      std::max<uint64_t>(1, source.height ? uint64_t(destination.height) * bandHeight / source.height : 1);
  // Eight times the packed length gives one byte per pixel, rounded up to a multiple of 8: a width
  // of 2550 has 319 packed bytes and takes 2552 here.
  const uint32_t rowBytes = destination.bitsPerPixel == 1 ? destination.rowBytes * 8 : destination.rowBytes;
  const uint64_t capacity = expected * 2 + 2;
  StBlock buffer(NewBlock(uint64_t(rowBytes) * capacity));
  if (!buffer.Get()) return MemoryCode();
  uint64_t produced = 0;
  try {
    for (uint32_t y = 0; y < bandHeight; ++y) {
      long ready = 0;
      long err = kImg_ZoomSend(zoom, mBand->GetImage() + size_t(y) * mBand->GetRowBytes(), &ready);
      // One row sent can make several ready, or none. All ready rows are taken before the next is
      // sent.
      while (err == 0 && ready > 0) {
        // Stops with an error rather than writing past the block.
        if (produced >= capacity) return short(kZoomErrState);
        err = kImg_ZoomRead(zoom, buffer.Get() + size_t(produced) * rowBytes, &ready);
        if (err == 0) ++produced;
      }
      if (err) return short(err);
    }
  } catch (const LException& e) {
    return CodeOf(e);
  }
  // SetImage is given only a byte count, so the new dimensions are set one by one. The height is
  // the number of rows that came out, not the expected one.
  mBand->SetWidth(destination.width);
  mBand->SetRowBytes(rowBytes);
  mBand->SetHeight(uint32_t(produced));
  mBand->SetXResolution(destination.xResolution);
  mBand->SetYResolution(destination.yResolution);
  return mBand->SetImage(buffer.Get(), uint32_t(produced * rowBytes));
}

// ---- final processing of a band -------------------------------------------------------------------

short CScanThread::CreateMonitorGamma(uint32_t kind) {
  if (mDegamma) return 0;
  if (kind == 3) {
    mDegamma = UImage::GetDefDegammaCurve16();
    // This table is not allocated here, and the flag keeps FreeBufferMemory from disposing of it.
    mOwnsDegamma = false;
    return mDegamma ? 0 : kOutOfMemory;
  }
  mDegamma = reinterpret_cast<unsigned short*>(kNewPtr(256 * sizeof(unsigned short)));
  if (!mDegamma) return MemoryCode();
  mOwnsDegamma = true;
  const double gamma = mScanner->GetMonitorGamma();
  // The last argument is the inverse of the monitor gamma, about 0.556 for 1.8. A gamma of 0 or
  // less gives 1, which also avoids dividing by 0.
  Create_GammaTable(mDegamma, 256, 65536, gamma > 0 ? 1 / gamma : 1);
  return 0;
}

void CScanThread::CloseColorWorld() {
  if (!mColorWorld) return;
  cmm_Close(mColorWorld);
  // Cleared so that the call from FreeBufferMemory does nothing after the last band has closed it.
  mColorWorld = nullptr;
}

short CScanThread::DoDescreen(const char* name, uint32_t bandCount, uint32_t bandIndex) {
  uint16_t rx = 1, ry = 1;
  // These must be the ratios by which MakeScaleInfo divided mScanInfo, because the second zoom was
  // opened for that reduced size.
  GetDescreenScaleRatio(rx, ry);
  return mBand->DoMoire(name, bandCount, bandIndex, rx, ry);
}

short CScanThread::DoFinalImageProcessing(uint32_t bandCount, uint32_t bandIndex) {
  short err;
  try {
    err = FinalSteps(bandCount, bandIndex);
  } catch (const LException& e) {
    err = CodeOf(e);
  }
  // The colour world and the band's filter state last across bands, so they are ended only after
  // the last band or when an error means that no further band follows.
  if (err || bandIndex + 1 >= bandCount) {
    CloseColorWorld();
    mBand->EndImageProcessing();
  }
  if (err) mScanner->SetScanError(err);
  return err;
}

// Degamma, masking, grey, tone curves and the narrowing to 8 bits, which work row by row: one
// pass over parts of the band's rows, on the scan's team of threads.
short CScanThread::RowSteps(const SScanFlow& flow, uint32_t matching) {
  const bool colour = mBand->GetImageype() == 24 || mBand->GetImageype() == 48;
  SRowSteps steps;
  // One table serves all three channels.
  if (flow.degamma && mDegamma) steps.degamma[0] = steps.degamma[1] = steps.degamma[2] = mDegamma;
  if (flow.softMasking && colour) steps.masking = mMasking;
  steps.colorToGray = uint8_t(flow.colorToGray);
  if (flow.toneCurves) {
    steps.tone = true;
    unsigned short *r = nullptr, *g = nullptr, *b = nullptr;
    mScanner->GetUserGamma(&r, &g, &b);
    unsigned short *ar = nullptr, *ag = nullptr, *ab = nullptr;
    // The automatic curves are asked for only under colour setting 0.
    if (matching == 0) mScanner->GetSTADGamma(&ar, &ag, &ab);
    const bool automatic = ar && ag && ab;
    const bool both = automatic && r && g && b;
    // With only one complete set of curves, that set goes into curves. With both, the user's
    // curves go there and the automatic ones into first. If any of the three user curves is
    // missing while the automatic set is complete, the automatic set is used alone.
    steps.curves[0] = automatic && !both ? ar : r;
    steps.curves[1] = automatic && !both ? ag : g;
    steps.curves[2] = automatic && !both ? ab : b;
    if (both) steps.first[0] = ar, steps.first[1] = ag, steps.first[2] = ab;
  }
  steps.narrow = mScanner->GetOutputBits() != 16 && mScanner->GetOutputBits() != 48;
  return mBand->DoRowSteps(steps);
}

// The same steps with colour matching between the curves and the narrowing, one after another.
short CScanThread::MatchedSteps(const SScanFlow& flow) {
  short err = 0;
  const bool colour = mBand->GetImageype() == 24 || mBand->GetImageype() == 48;
  if (flow.degamma && mDegamma && (err = mBand->DoApplyGammaAnd8bitTo16bit(mDegamma, mDegamma, mDegamma))) return err;
  if (flow.softMasking && colour) mBand->DoMaskingImage(mMasking);
  if (flow.colorToGray && (err = mBand->DoColorToGray(flow.colorToGray == 2))) return err;
  if (flow.toneCurves) {
    // The curve and the colour matching below work on 16-bit samples, so an 8-bit band is widened
    // first.
    if (!mBand->Is16bitMode() && (err = mBand->Do8bitTo16bit())) return err;
    // Of the tone settings only 3 applies a curve on this path; another non-zero value just widens
    // the band.
    if (flow.toneCurves == 3) {
      unsigned short* curve = UImage::GetSoftGamma18Curve();
      mBand->DoApply16bitUserGamma(curve, curve, curve);
    }
  }
  // The type is asked for again because the grey step may have changed it since colour was set; a
  // grey band is not matched.
  if (mBand->GetImageype() == 24 || mBand->GetImageype() == 48) {
    if (!mBand->Is16bitMode() && (err = mBand->Do8bitTo16bit())) return err;
    mBand->DoColorSync(mColorWorld);  // an unmatched band goes on
  }
  // Narrowing comes last so that the steps before it keep 16-bit precision; an output depth of 16
  // or 48 keeps it altogether.
  if (mBand->Is16bitMode() && mScanner->GetOutputBits() != 16 && mScanner->GetOutputBits() != 48 &&
      (err = mBand->Do16bitTo8bit()))
    return err;
  return 0;
}

short CScanThread::FinalSteps(uint32_t bandCount, uint32_t bandIndex) {
  // The row was made current by the code that started the read. Without one there is nothing to
  // say which steps apply, so the band is refused.
  const CScanFlow* holder = CScanFlow::GetScanFlow();
  const SScanFlow* flow = holder ? holder->GetCurrent() : nullptr;
  if (!flow) return kErrNoScanFlow;
  const bool first = bandIndex == 0;
  const uint32_t matching = mScanner->GetColorSetting();
  const bool colour = mBand->GetImageype() == 24 || mBand->GetImageype() == 48;
  short err = 0;

  if (first && matching == 1) {
    CloseColorWorld();
    // Profiles that cannot be opened do not end the scan; the handle is only left null.
    if (cmm_Open(mScanner->GetCMProf(kProfileInput, 0), mScanner->GetCMProf(kProfileOutput, 0), &mColorWorld))
      mColorWorld = nullptr;
  }
  if (flow->degamma && first && (err = CreateMonitorGamma(flow->degamma))) return err;
  // Fetched with the first band and used for all later ones. The pointer is borrowed and never
  // disposed of here.
  if (flow->softMasking && colour && first) mMasking = mScanner->GetSoftMasking();
  if ((err = matching == 1 ? MatchedSteps(*flow) : RowSteps(*flow, matching))) return err;

  unsigned char name[300] = {};
  mScanner->GetDeviceName(name);
  const char* product = reinterpret_cast<const char*>(name);
  if (!mFilm && !OutputIsLineArt()) {
    if (mScanner->GetDescreen() && mScanner->GetXResolution() <= CScanner::GetDPI(kResModeDescreenLimit, 0)) {
      if ((err = DoDescreen(product, bandCount, bandIndex))) return err;
    } else if (mScanner->GetRemoveDust() != kDustOff) {
      // The setting is turned round: 0 becomes level 2, 1 becomes 1 and 2 becomes 0.
      const uint16_t level = uint16_t(2 - std::min<uint32_t>(2, mScanner->GetRemoveDust()));
      if ((err = mBand->DoPrim2(product, bandCount, bandIndex, level, mDocumentType))) return err;
    }
  }
  // Descreening and dust removal work at the scanned resolution, while the filters below see rows
  // of the output size, which is why they are set up with the height from mOutInfo.
  if ((err = Scale(mScanInfo, mOutInfo, mZoom2))) return err;

  if (first) {
    mBand->BeginImageProcessing(product, mFilm, uint8_t(mFilmOption & 0xFF), mDocumentType, mOutInfo.height);
    if (mScanner->GetVexaG() && !OutputIsLineArt()) {
      err = mBand->InitVexaG(mScanner->GetVexaG());
      // -1 does not stop the scan; any other code does.
      if (err && err != -1) return err;
      err = 0;
    }
    // Left out for output below 24 bits and when colour matching is on.
    if (mScanner->GetVexaC() && mOutInfo.bitsPerPixel >= 24 && matching != 1 &&
        (err = mBand->InitVexaC(mScanner->GetVexaC())))
      return err;
    if (!OutputIsLineArt() && mScanner->GetUnsharpMask() && (err = mBand->InitAdvUSM(mUSMOption))) return err;
  }
  if ((err = mBand->ImageProcessing(bandCount, bandIndex))) return err;

  // The threshold comes after the filters so that they still work on grey levels. Only the table's
  // black and white rows have a non-zero convertBW.
  if (flow->convertBW) mBand->DoGray2BW(mScanner->GetThreshold(), ESFConvertBW(flow->convertBW));
  if (mScanner->GetNegaPosiMode()) mBand->DoNegaPosi();
  if (mScanner->GetMirror()) mBand->DoMirror();
  return 0;
}

// The short path for attachments that do the rest themselves: no gamma, masking, tone, filter or
// threshold step runs here. The two bits are independent, and descreening goes first because the
// zoom expects the reduced size.
short CScanThread::MultiDescreenAndScale(uint32_t bandCount, uint32_t bandIndex, uint32_t flags) {
  short err = 0;
  try {
    unsigned char name[300] = {};
    mScanner->GetDeviceName(name);
    if ((flags & kBandDescreen) && !mFilm && !OutputIsLineArt() && mScanner->GetDescreen() &&
        mScanner->GetXResolution() <= CScanner::GetDPI(kResModeDescreenLimit, 0))
      err = DoDescreen(reinterpret_cast<const char*>(name), bandCount, bandIndex);
    if (err == 0 && (flags & kBandScale)) err = Scale(mScanInfo, mOutInfo, mZoom2);
  } catch (const LException& e) {
    err = CodeOf(e);
  }
  if (err) mScanner->SetScanError(err);
  return err;
}

// ---- the FIFO ----------------------------------------------------------------------------------

short CScanThread::SetImage() {
  const uint32_t rows = mBand->GetHeight(), rowBytes = mBand->GetRowBytes();
  uint32_t appended = 0;
  while (appended < rows) {
    unsigned long count = rows - appended;
    // count goes in as the rows offered and comes back as the rows taken, which may be fewer when
    // the FIFO has little room; the rest is offered again on the next turn.
    mScanner->AppendImageData(mBand->GetImage() + size_t(appended) * rowBytes, &count);
    appended += uint32_t(std::min<unsigned long>(count, rows - appended));
    // While no rows are accepted, a stored scan error is the way out of this loop.
    if (mScanner->GetScanError()) return kUserCancelled;
    if (TickCount() > mNextYield) {
      // Lets other threads run, so that rows can be taken out of the FIFO while this one waits for
      // room.
      CThread::Yield(nullptr);
      mNextYield = TickCount() + kYieldTicks;
    }
  }
  return 0;
}

// ---- the end of a job ----------------------------------------------------------------------------

void CScanThread::FreeBufferMemory() {
  // Runs after each job and again from the destructor. Pointers are cleared once released, so a
  // second call finds nothing left to free; mMasking is only forgotten because this thread does
  // not own it.
  CloseSpool(true);
  delete mBand;
  mBand = nullptr;
  kImg_ZoomClose(&mZoom1);
  kImg_ZoomClose(&mZoom2);
  CloseColorWorld();
  if (mOwnsDegamma) kDisposePtr(reinterpret_cast<char*>(mDegamma));
  mDegamma = nullptr;
  mOwnsDegamma = false;
  mMasking = nullptr;
}
