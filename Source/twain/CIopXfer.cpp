// The controller's side of a buffered memory transfer: the image information, the proposed
// buffer sizes, the transfer steps that start the scan and hand the host the rows the scan
// thread put into the line FIFO (turned by quarter turns when the host asked for an
// orientation, inverted for hosts that need it), the end of an image and the pending counts.
//
// Every step yields once to the scan thread before it reads the FIFO. A turned image goes
// either straight from the FIFO to the host in tiles placed by XOffset and YOffset, or, for
// hosts that need whole rows from the top, through the band store: empty steps while the
// turned strips are stored, then whole rows. An image ends on the last row, on a cancel or a
// scan error, on a band-file error, and when the scan thread has stopped with rows still
// missing and nothing left in the FIFO: that image fails rather than waiting for ever.
#include <cstring>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CIop.h"
#include "CImageBuffer.h"
#include "CRotateBand.h"
#include "CScanner.h"
#include "CTwException.h"
#include "CThread.h"
#include "EColorMode.h"
#include "FSSpecItem.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "UImage.h"
#include "UTwHelper.h"
#include "tpm.h"

namespace {

constexpr long kMessageImageInfo = 10000;
constexpr long kMessageShowProgress = 10001;
constexpr long kMessageCloseProgress = 10003;
constexpr long kMessagePendingXfer = 10004;
constexpr long kMessageReset = 10005;
constexpr long kMessagePendingGet = 10013;
constexpr long kMessageInvertPixels = 10014;
constexpr CommandT kCmdProgressCancel = FOUR_CHAR("piCl");
constexpr UInt32 kNoStartPercent = 0xFFFFFFFF;
constexpr long kMaxBandRows = 50;

bool QuarterTurn(unsigned long orientation) { return orientation == TWOR_ROT90 || orientation == TWOR_ROT270; }
UInt32 RowBytes(const TW_IMAGEINFO& info, UInt32 width) { return (UInt32(info.BitsPerPixel) * width + 7) / 8; }

// The bits of a pixel of the FIFO's lines, by the colour mode.
UInt32 SourceBits(unsigned long colorMode) {
  switch (colorMode) {
    case kColorModeBW: return 1;
    case kColorModeGray: return 8;
    case kColorModeGray16: return 16;
    case kColorModeColor:
    case kColorModeColorDoc: return 24;
    case kColorModeColor48: return 48;
    default: return 0;
  }
}

// Lines of a 1-bit quarter turn: every tile starts on a byte of the host's row. Tiles from
// the left (270 degrees) are whole bytes wide but the last; tiles from the right (90 degrees)
// take the odd remainder first, so that every later tile ends on a byte boundary.
UInt32 AlignedBitTile(UInt32 n, UInt32 remaining, UInt32 counter, unsigned long orientation) {
  if (n >= remaining) return remaining;
  const UInt32 odd = remaining % 8;
  if (orientation == TWOR_ROT90 && counter == 0 && odd != 0) return n >= odd ? odd : 0;
  return n / 8 * 8;
}

}  // namespace

TW_UINT16 CIop::Failed(TW_UINT16 condition) {
  mFailCondition = condition;
  return TWRC_FAILURE;
}

TW_UINT16 CIop::TakeFailCondition() {
  const TW_UINT16 condition = mFailCondition ? mFailCondition : TW_UINT16(TWCC_OPERATIONERROR);
  mFailCondition = 0;
  return condition;
}

TW_UINT16 CIop::GetImageInfo(TW_IMAGEINFO* info) {
  if (!info) return Failed(TWCC_BADVALUE);
  TW_UINT16 result = TWRC_SUCCESS;
  if (mImageInfoPending) {
    mImageInfoPending = 0;
    if (!ExecuteAttachments(kMessageImageInfo, info)) {
      result = CheckScanErr();
      if (result == TWRC_FAILURE) Failed(ConditionOfError(mScanner->GetScanError()));
    } else if (Cap(kCapUIOff)) {
      const bool grey16Bridge = Cap(ICAP_LIGHTPATH) == TWLP_REFLECTIVE && Cap(kCapColorMode) == kColorModeGray16 &&
                                !tpm::IsPermitted(kAskNotTwainBridge, nullptr);
      if (!grey16Bridge)
        if (short err = SetUIOffScanGamma()) result = Failed(ConditionOfError(err));
    }
  }
  if (result != TWRC_SUCCESS && result != TWRC_CANCEL) return result;

  info->XResolution = UTwHelper::WordToFix32(UInt32(Cap(ICAP_XRESOLUTION)));
  info->YResolution = UTwHelper::WordToFix32(UInt32(Cap(ICAP_YRESOLUTION)));
  unsigned long width = 0, length = 0;
  GetMaxScanSize(&width, &length);
  info->ImageWidth = TW_INT32(width);
  info->ImageLength = TW_INT32(length);
  const TW_UINT16 pixelType = TW_UINT16(Cap(ICAP_PIXELTYPE));
  info->SamplesPerPixel = pixelType == TWPT_RGB ? 3 : 1;
  const TW_INT16 depth = TW_INT16(Cap(ICAP_BITDEPTH) & 0xFFFF);
  for (int i = 0; i < info->SamplesPerPixel; ++i) info->BitsPerSample[i] = depth;
  info->BitsPerPixel = TW_INT16(depth * info->SamplesPerPixel);
  info->Planar = TW_BOOL(Cap(ICAP_PLANARCHUNKY));
  info->PixelType = TW_INT16(pixelType);
  info->Compression = TW_UINT16(Cap(ICAP_COMPRESSION));
  return result;
}

TW_UINT16 CIop::SetupMemXfer(TW_SETUPMEMXFER* setup) {
  TW_IMAGEINFO info = {};
  TW_UINT16 result = GetImageInfo(&info);
  if (!setup) return result;
  const unsigned long orientation = Cap(ICAP_ORIENTATION);
  const bool quarter = QuarterTurn(orientation);
  const UInt32 width = UInt32(info.ImageWidth), length = UInt32(info.ImageLength);
  const UInt32 rowBytes = RowBytes(info, quarter && length > width ? length : width);
  if (rowBytes == 0) return result;  // an empty frame: the sizes already given stand
  TW_UINT32 preferred = 16 * rowBytes, maximum = 16 * rowBytes;
  TW_UINT32 minimum = quarter && info.BitsPerPixel == 1 ? 8 * rowBytes : rowBytes;
  setup->MinBufSize = minimum < preferred ? minimum : preferred;
  setup->Preferred = preferred > setup->MinBufSize ? preferred : setup->MinBufSize;
  setup->MaxBufSize = maximum > setup->Preferred ? maximum : setup->Preferred;
  if (tpm::IsPermitted(kAskImageReady, nullptr) && info.BitsPerPixel == 1) {
    if (setup->MinBufSize < 4096) setup->MinBufSize = 4096;
    if (setup->Preferred < 0x10000) setup->Preferred = 0x10000;
    if (setup->MaxBufSize < 0x10000) setup->MaxBufSize = 0x10000;
  }
  return result;
}

TW_UINT16 CIop::CheckScanErr() {
  if (!mScanner) return TWRC_SUCCESS;
  const short err = mScanner->GetScanError();
  if (err == 0) return TWRC_SUCCESS;
  return err == userCanceledErr ? TWRC_CANCEL : TWRC_FAILURE;
}

bool CIop::IsScanCancel() {
  if (mScanner && mScanner->GetScanError() != 0) {
    mCancelRequested = 1;
  } else if (mCancelRequested) {
    if (mScanner) mScanner->SetScanError(userCanceledErr);
  } else {
    ProcessCommand(kCmdProgressCancel, &mCancelRequested);
    if (mCancelRequested && mScanner) mScanner->SetScanError(userCanceledErr);
  }
  return mCancelRequested != 0;
}

bool CIop::GetImageXfer() {
  if (tpm::IsPermitted(kAskImageReady, nullptr)) return true;
  return !tpm::IsPermitted(kAskAdobe, nullptr);
}

bool CIop::IsReversePixelMode(TW_UINT16 pixelType) {
  TW_UINT16 pair[2] = {pixelType, TW_UINT16(Cap(ICAP_PIXELFLAVOR))};
  return tpm::IsPermitted(kAskInvertPixels, pair);
}

void CIop::HandlePixelFlaver(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER* xfer, unsigned char* dest) {
  UInt32 bits = 0;
  switch (info.PixelType) {
    case TWPT_BW: bits = 1; break;
    case TWPT_GRAY: bits = info.BitsPerPixel == 16 ? 16 : 8; break;
    case TWPT_RGB: bits = info.BitsPerPixel == 48 ? 48 : 24; break;
    default: return;
  }
  SImageParam band = {bits, UInt32(xfer->Columns), UInt32(xfer->Rows), UInt32(xfer->BytesPerRow), dest};
  UImage::DoNegaPosi(&band);
}

short CIop::RotateImageXfer(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER* xfer, UInt32& counter, unsigned char* dest) {
  CImageBuffer* fifo = mScanner ? mScanner->GetImageBuffer() : nullptr;
  if (!fifo) return noErr;
  const unsigned long orientation = Cap(ICAP_ORIENTATION);
  const bool quarter = QuarterTurn(orientation);
  const UInt32 W = UInt32(info.ImageWidth), L = UInt32(info.ImageLength), bpp = UInt32(info.BitsPerPixel);
  const UInt32 lines = quarter ? W : L;
  const UInt32 lineBytes = RowBytes(info, quarter ? L : W);
  if (!lineBytes) return paramErr;
  UInt32 n = UInt32(xfer->Memory.Length / lineBytes);
  if (quarter && (unsigned long long)L * ((bpp * (unsigned long long)n + 7) / 8) > xfer->Memory.Length) n = n / 8 * 8;
  if (counter + n > lines) n = lines > counter ? lines - counter : 0;

  fifo->LockImage();
  if (n > fifo->GetCurrentPos()) n = UInt32(fifo->GetCurrentPos());
  const unsigned long colorMode = Cap(kCapColorMode);
  UInt32 w = W, h = L;
  if (quarter) std::swap(w, h);
  if (n > 0 && colorMode == kColorModeBW && quarter) n = AlignedBitTile(n, h - counter, counter, orientation);

  switch (orientation) {
    case TWOR_ROT180:
      xfer->BytesPerRow = RowBytes(info, W);
      xfer->Columns = W;
      xfer->XOffset = 0;
      xfer->YOffset = L - (counter + n);
      xfer->Rows = n;
      xfer->BytesWritten = xfer->BytesPerRow * n;
      break;
    case TWOR_ROT270:
    case TWOR_ROT90:
      xfer->BytesPerRow = (bpp * n + 7) / 8;
      xfer->Columns = n;
      xfer->XOffset = orientation == TWOR_ROT270 ? counter : W - (counter + n);
      xfer->YOffset = 0;
      xfer->Rows = n ? L : 0;
      xfer->BytesWritten = n ? L * xfer->BytesPerRow : 0;
      break;
    default: break;
  }
  if (n > 0) {
    SImageParam source = {SourceBits(colorMode), w, n, (bpp * w + 7) / 8, fifo->GetImagePtr()};
    UImage::DoRotate(&source, UInt8(orientation), dest);
  }
  fifo->UnlockImage();
  if (n > 0) fifo->Seek(n);
  counter += n;
  return noErr;
}

short CIop::BufferdRotateImageXfer(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER* xfer, UInt32& counter,
                                   unsigned char* dest) {
  if (!mRotateBand) return fnfErr;
  const bool quarter = QuarterTurn(Cap(ICAP_ORIENTATION));
  const UInt32 W = UInt32(info.ImageWidth), L = UInt32(info.ImageLength);
  const UInt32 lines = quarter ? W : L;
  if (mBandLines < lines) {
    const UInt32 before = mBandLines;
    short err = RotateImageXfer(info, xfer, mBandLines, dest);
    if (err == noErr && xfer->Rows * xfer->BytesPerRow != 0) {
      if (mStartPercent == kNoStartPercent) mStartPercent = UInt32(mScanner->GetStartPercentVal());
      mScanner->SetStartPercentVal(mStartPercent + (100 - mStartPercent) / 4 * before / lines);
      err = mRotateBand->Append(SBandRect{xfer->Rows, xfer->BytesPerRow}, dest);
    }
    xfer->XOffset = xfer->YOffset = 0;
    xfer->BytesPerRow = xfer->Columns = xfer->Rows = xfer->BytesWritten = 0;
    counter = 0;
    return err;
  }
  const UInt32 rowBytes = RowBytes(info, W);
  if (!rowBytes) return paramErr;
  long n = long(xfer->Memory.Length / rowBytes);
  if (tpm::IsPermitted(kAskGrey16RowByRow, nullptr) && info.SamplesPerPixel == 1 && info.BitsPerPixel == 16) n = 1;
  if (n > kMaxBandRows) n = kMaxBandRows;
  if (n > long(L - counter)) n = long(L - counter);
  xfer->Compression = TWCP_NONE;
  xfer->BytesPerRow = rowBytes;
  xfer->Columns = W;
  xfer->XOffset = 0;
  xfer->YOffset = counter;
  if (short err = mRotateBand->Read(long(counter), n, long(rowBytes), dest)) return err;
  xfer->Rows = TW_UINT32(n);
  xfer->BytesWritten = rowBytes * TW_UINT32(n);
  counter += UInt32(n);
  return noErr;
}

TW_UINT16 CIop::ImageMemXfer(TW_IMAGEMEMXFER* xfer) {
  if (!xfer) return Failed(TWCC_BADVALUE);
  if (!mScanner) return Failed(TWCC_OPERATIONERROR);
  // A device error the scan thread stored between two steps must end this image, so the
  // error is cleared only when an image starts.
  if (!mXferActive) mScanner->ClearScanError();
  TW_IMAGEINFO info = {};
  const TW_UINT16 infoResult = GetImageInfo(&info);
  const unsigned long orientation = Cap(ICAP_ORIENTATION);

  if (!mXferActive && infoResult == TWRC_SUCCESS) {
    if (!xfer->Memory.TheMem) return Failed(TWCC_BADVALUE);
    if (tpm::GetState() == kTwainStateTransferReady && !tpm::IsPermitted(kAskAdobeWindows, nullptr))
      AppliedIdleHalt();
    TW_SETUPMEMXFER setup = {};
    SetupMemXfer(&setup);
    if (xfer->Memory.Length < setup.MinBufSize) return Failed(TWCC_BADVALUE);
    if (short err = SetScanParameter(0, 0, nullptr)) {
      ShowMessage(err, nullptr, false);
      return Failed(ConditionOfError(err));
    }
    CThread::SetMainThreadID();
    Boolean showNow = false;
    ExecuteAttachments(kMessageShowProgress, &showNow);
    CreateProgressWindow(showNow);
    if (mScanner->Scan() != noErr) {
      CloseProgressWindow();
      return TWRC_CANCEL;
    }
    mXferActive = 1;
    mCancelRequested = 0;
    mRowsDone = 0;
    mStartPercent = kNoStartPercent;
    mBufferedRotate = 0;
    delete mRotateBand;
    mRotateBand = nullptr;
    mBandLines = 0;
    // An unturned image never stores a band.
    short volume = 0;
    SInt32 directory = 0;
    if (orientation != TWOR_ROT0 && kFindTempFolder(&volume, &directory) == noErr) {
      try {
        const SBandRect size = {UInt32(info.ImageLength), RowBytes(info, UInt32(info.ImageWidth))};
        mRotateBand = new CRotateBand(size, UInt32(orientation), volume, directory);
      } catch (const LException&) {
        mRotateBand = nullptr;  // a transfer that needs it fails below
      }
    }
  }
  if (infoResult != TWRC_SUCCESS) {
    CloseProgressWindow();
    if (mXferActive) return EndMemXferImage(true, false);
    return TWRC_CANCEL;
  }

  const bool quarter = QuarterTurn(orientation);
  UInt32 total = UInt32(info.ImageLength);
  unsigned char* dest = reinterpret_cast<unsigned char*>(xfer->Memory.TheMem);
  if ((xfer->Memory.Flags & TWMF_HANDLE) && dest) dest = *reinterpret_cast<unsigned char**>(dest);
  xfer->Compression = TWCP_NONE;
  xfer->BytesPerRow = xfer->Columns = xfer->Rows = 0;
  xfer->XOffset = xfer->YOffset = 0;
  xfer->BytesWritten = 0;
  if (!dest) return EndMemXferImage(true, true, TWCC_BADVALUE);

  CThread::Yield(nullptr);

  const bool oneRow =
      tpm::IsPermitted(kAskGrey16RowByRow, nullptr) && info.SamplesPerPixel == 1 && info.BitsPerPixel == 16;
  if (orientation != TWOR_ROT0) {
    mBufferedRotate = GetImageXfer() || oneRow;
    if (!mBufferedRotate && quarter) total = UInt32(info.ImageWidth);  // scan lines
  }
  const bool collecting = orientation != TWOR_ROT0 && mBufferedRotate;
  const UInt32 collectLines = quarter ? UInt32(info.ImageWidth) : UInt32(info.ImageLength);

  // Rows outstanding, none in the FIFO and a scan thread that has stopped: nothing will come.
  CImageBuffer* fifo = mScanner->GetImageBuffer();
  CThread* worker = mScanner->GetScanThread();
  const bool needRows = collecting ? mBandLines < collectLines : mRowsDone < total;
  const bool stalled = needRows && (!fifo || fifo->GetCurrentPos() == 0) && mScanner->GetScanError() == 0 &&
                       (!worker || worker->GetState() == kStoppedThreadState);
  if (stalled) return EndMemXferImage(false, true);

  short err = noErr;
  if (orientation == TWOR_ROT0) {
    const UInt32 rowBytes = RowBytes(info, UInt32(info.ImageWidth));
    unsigned long n = rowBytes ? xfer->Memory.Length / rowBytes : 0;
    if (oneRow && n > 1) n = 1;
    if (mRowsDone + n > total) n = total - mRowsDone;
    xfer->BytesPerRow = rowBytes;
    xfer->Columns = TW_UINT32(info.ImageWidth);
    xfer->XOffset = 0;
    xfer->YOffset = mRowsDone;
    mScanner->GetImageData(n, dest);
    xfer->Rows = TW_UINT32(n);
    xfer->BytesWritten = rowBytes * TW_UINT32(n);
    mRowsDone += UInt32(n);
  } else if (mBufferedRotate) {
    err = BufferdRotateImageXfer(info, xfer, mRowsDone, dest);
  } else {
    err = RotateImageXfer(info, xfer, mRowsDone, dest);
  }
  if (err != noErr) {
    ShowMessage(err, nullptr, false);
    xfer->BytesWritten = xfer->Rows = 0;  // the rows of a failed step are not the image's
    if (mScanner->GetScanError() == 0) mScanner->SetScanError(err);
    return EndMemXferImage(true, true);
  }

  if (xfer->BytesWritten != 0 && ExecuteAttachments(kMessageInvertPixels, xfer) && IsReversePixelMode(TW_UINT16(info.PixelType)))
    HandlePixelFlaver(info, xfer, dest);
  SetProgress(mRowsDone);

  const bool cancel = IsScanCancel();
  if (cancel || mRowsDone == total) return EndMemXferImage(cancel, false);
  return TWRC_SUCCESS;
}

TW_UINT16 CIop::EndMemXferImage(bool cancel, bool failed, TW_UINT16 condition) {
  const short decided = mScanner->GetScanError();
  mScanner->WaitThreadClosed(false);
  // The thread stores its own result at its end: a 0 does not undo the cancel seen here.
  if (mScanner->GetScanError() == 0 && decided != 0) mScanner->SetScanError(decided);
  if (!failed && !cancel && mScanner->GetScanError() != 0) cancel = true;  // stored while we waited
  TW_UINT16 result = TWRC_XFERDONE;
  if (failed || cancel) {
    const bool userCancel = !failed && mScanner->GetScanError() == userCanceledErr;
    result = userCancel ? TWRC_CANCEL : Failed(condition ? condition : ConditionOfError(mScanner->GetScanError()));
    if (!userCancel) SetExitDriverFlag(0);
  }
  mScanner->FinishScan();
  // Pending mouse-down events would be flushed here; the event queue has none to flush yet.
  mRowsDone = 0;
  mXferActive = 0;
  mImageInfoPending = 1;
  Boolean closeProgress = true;
  if (cancel || failed || ExecuteAttachments(kMessageCloseProgress, &closeProgress)) CloseProgressWindow();
  if (result == TWRC_XFERDONE && closeProgress && mScanner->GetScanError() == 0 && Cap(kCapSoundAtEnd)) {
    FSSpec spec = {};
    GetFSSpecItem(reinterpret_cast<const unsigned char*>(Cap(kCapSoundFile)), spec);
    if (spec.name[0]) PlaySound(spec);
  }
  delete mRotateBand;
  mRotateBand = nullptr;
  return result;
}

short CIop::GetPendingGet(unsigned short* count) {
  unsigned char record[16] = {};
  if (ExecuteAttachments(kMessagePendingGet, record)) {
    *count = 1;
    return noErr;
  }
  std::memcpy(count, record, 2);
  return noErr;
}

// A host that ends or resets in the middle of an image abandons it: the scan stops and the
// next transfer starts a new image.
void CIop::AbandonMemXferImage() {
  if (!mXferActive) return;
  ScanThreadClosed();
  if (mScanner) mScanner->FinishScan();
  mRowsDone = 0;
  mXferActive = 0;
  mImageInfoPending = 1;
  CloseProgressWindow();
  delete mRotateBand;
  mRotateBand = nullptr;
}

short CIop::GetPendingXfer(unsigned short* count) {
  AbandonMemXferImage();
  unsigned char record[16] = {};
  if (ExecuteAttachments(kMessagePendingXfer, record)) {
    CCapMgr::SetCapValue(CAP_XFERCOUNT, 0, -1);
    mXferEnded = 1;
    sIsMultiSendMode = 0;
    *count = !Cap(kCapAutoQuit) && !Cap(kCapUIOff) && tpm::IsPermitted(kAskAdobe, nullptr) ? 1 : 0;
  } else {
    std::memcpy(count, record, 2);
  }
  CanceledIdleHalt();
  return noErr;
}

short CIop::GetPendingReset() {
  AppliedIdleHalt();
  AbandonMemXferImage();
  ScanThreadClosed();
  ExecuteAttachments(kMessageReset, nullptr);
  mXferEnded = 1;
  CanceledIdleHalt();
  return noErr;
}
