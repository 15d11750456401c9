/*
 * Reads one preview for each resume: starts the device, takes the lines in groups until the height
 * runs out, and copies each group both to the scanner's preview buffer and to a block from which
 * the picture is processed. Run turns what Pass returns or throws into the scan error, calls
 * FinishScan and suspends the thread. Pass clears that error at the start and looks at it before
 * each group, so a code set elsewhere ends the read.
 */
#include "CPreviewThread.h"

#include <algorithm>
#include <cstring>

#include "CImage.h"
#include "CScanner.h"
#include "CocoaBridge.h"
#include "Events.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "StStopMainThread.h"
#include "UException.h"
#include "kNewPtr.h"

namespace {

// Ticks are about a sixtieth of a second, so the read loop yields roughly twice a second.
constexpr UInt32 kYieldTicks = 30;
constexpr EImageClass kImageClassFilmPositive = 2;


void YieldForATick() {
  const UInt32 until = TickCount() + 1;
  do {
    CThread::Yield(nullptr);
  } while (TickCount() < until);
}

}  // namespace

CPreviewThread::CPreviewThread(CScanner* scanner, long stackSize)
    : CThread(kThreadOptions, static_cast<unsigned long>(stackSize)), mScanner(scanner) {}

CPreviewThread::~CPreviewThread() = default;

void* CPreviewThread::Run() {
  for (;;) {
    {
      StAutoreleasePool pool;
      short result;
      try {
        result = Pass();
      } catch (const LException& e) {
        // A pass ended by an exception never reads as a complete preview.
        result = e.GetErrorCode() ? short(e.GetErrorCode()) : memFullErr;
      } catch (...) {
        result = memFullErr;
      }
      mScanner->SetScanError(result);
      mScanner->FinishScan();
    }
    Suspend();
  }
  return nullptr;
}

short CPreviewThread::Pass() {
  StCurResAndSetLFResFile resources;
  mScanner->ClearScanError();
  CImage* picture = nullptr;
  mScanner->GetPreviewImage(&picture);
  short result;
  {
    StStopMainThread stop(CThread::GetMainThreadID());
    // The argument is false only for a picture of image class 2; without a picture it is true.
    result = mScanner->StartPreview(!picture || picture->GetImageClass() != kImageClassFilmPositive);
  }
  if (result) return result;

  // At least one line, so that remaining shrinks on every pass.
  const unsigned long linesPerRead = std::max<unsigned long>(mScanner->GetBandPixel(true), 1);
  const SScanInfo& scan = mScanner->ScanInfo();
  const unsigned long deviceRowBytes = scan.rowBytes;
  unsigned long remaining = scan.height > 0 ? static_cast<unsigned long>(scan.height) : 0;
  // The device's rows come in at its row length; the preview buffer and the picture keep
  // rows of their own lengths, and rows past either are dropped.
  const unsigned long bufferRowBytes = mScanner->GetImageWidthBytes();
  const unsigned long bufferRows = mScanner->GetPreviewBufferRows();
  const unsigned long pictureRowBytes = picture ? picture->GetRowBytes() : 0;
  const unsigned long pictureRows = picture ? static_cast<unsigned long>(std::max<long>(picture->GetHeight(), 0)) : 0;
  // Both blocks ask for at least one byte even when a size is 0, so a null pointer below means
  // that memory ran out.
  StKNewPtr group(long(linesPerRead * std::max<unsigned long>(deviceRowBytes, 1)));
  StKNewPtr rows(long(std::max<unsigned long>(pictureRowBytes * pictureRows, 1)));
  if (!group.Get() || !rows.Get()) {
    ShowMessage(memFullErr, nullptr, false);
    return memFullErr;
  }

  YieldForATick();
  UInt32 nextYield = 0;
  unsigned long line = 0;
  while (remaining > 0) {
    if (TickCount() > nextYield) {
      CThread::Yield(nullptr);
      nextYield = TickCount() + kYieldTicks;
    }
    StCurResAndSetLFResFile current;
    if ((result = mScanner->GetScanError()) != 0) break;
    const unsigned long n = std::min(linesPerRead, remaining);
    {
      StStopMainThread stop(CThread::GetMainThreadID());
      result = mScanner->ContinueScan(long(n), group.Get());
    }
    if (result) break;
    remaining -= n;
    for (unsigned long i = 0; i < n; ++i) {
      const unsigned char* source = group.Get() + i * deviceRowBytes;
      // Rows are clipped at the shorter length: 3000 device bytes into a 2400-byte row copy 2400.
      if (line + i < bufferRows)
        std::memcpy(mScanner->GetPreviewBuffer() + (line + i) * bufferRowBytes, source,
                    std::min(deviceRowBytes, bufferRowBytes));
      if (line + i < pictureRows)
        std::memcpy(rows.Get() + (line + i) * pictureRowBytes, source, std::min(deviceRowBytes, pictureRowBytes));
    }
    if (picture && line < pictureRows) {
      const long first = long(line), last = long(std::min(line + n, pictureRows));
      result = picture->SetRawData(first, last, rows.Get());
      if (result == 0) result = short(picture->ImageProcessing(first, last, 0, 1));
      if (result) ShowMessage(result, nullptr, false);
    }
    line += n;
    // Counted before the error test, because these lines are already in the preview buffer.
    mScanner->AddPreviewLines(n);
    if (result) break;
  }
  if (result) mScanner->SetScanError(result);
  return result;
}
