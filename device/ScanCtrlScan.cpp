// ScanCtrl: one image scan on the controller. The start programs timing, motor, image path,
// lamp, shading and gamma, starts the chip and waits for the first data; the reads deliver
// converted lines; the stop frees the scan buffers and sends the carriage home.
//
// A contact image sensor delivers each line as its colour rows one after another (red, green,
// blue, or blue first with the BGR sequence), so a line is read whole and converted: line-art
// bytes un-rotated, grey copied, colour interleaved, or one channel kept (grey from colour) or
// thresholded (line art from colour). A request may end inside a line: the converted line is
// kept and the next request continues from where the last one stopped.
//
// Other sensors deliver pixel-interleaved lines whose colours lie d lines apart, realigned
// through a ring of 2d + 1 raw lines.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Events.h"
#include "CalibrationSeam.h"
#include "DriverEntries.h"
#include "GammaTables.h"
#include "PlugInUtilities.h"
#include "RegisterDump.h"
#include "ScanCtrl.h"

// The previous raw line, kept while gReduceIrozure is on so that one colour row can be taken from
// it.
UInt8* m_CIS1stBuf = nullptr;
UInt32 Gamma_Enable = 1;
UInt16 api_wShadingEnable = 0;
UInt8 ForewardSteps = 100, BackwardSteps = 100;
// Millisecond stamps, one taken as each stage of StartScan_forScan begins.
UInt32 SttScn_StartScan, SttScn_DLoadM, SttScn_ASIC, SttScn_DLoadM2, SttScn_ASIC2, SttScn_Shad, SttScn_Gamma,
    SttScn_ASIC3, SttScn_EnableScan;

namespace {

constexpr UInt32 kFIFOPollMs = 5;

// Lets the start, read and stop calls return 0 for failure while the cause stays in gErrorCode.
int Fail(UInt32 code) {
  gErrorCode = code;
  return 0;
}

void Free(UInt8*& p) { HeapFreeMemory(reinterpret_cast<void**>(&p), 0); }

// Splits each 16-bit entry low byte first whatever the host's byte order: 0x1234 becomes 0x34,
// 0x12.
std::vector<UInt8> GammaBytes(const UInt16* table) {
  std::vector<UInt8> bytes(kGammaEntries * 2);
  for (UInt32 i = 0; i < kGammaEntries; ++i) {
    bytes[2 * i] = UInt8(table[i]);
    bytes[2 * i + 1] = UInt8(table[i] >> 8);
  }
  return bytes;
}

}  // namespace

// The ring's line pointers point into mLineRingBlock, so freeing the block and the pointer array
// covers the whole ring. Clearing the carry counts keeps a rest of an old line out of the next
// scan.
void ScanCtrl::FreeScanBuffers() {
  Free(mRawLine);
  mRawLineBytes = 0;
  Free(m_CIS1stBuf);
  Free(mLineRingBlock);
  HeapFreeMemory(reinterpret_cast<void**>(&mLineRing), 0);
  Free(mCarry);
  mCarryBytes = mCarryUsed = 0;
}

// A failed configuration write counts only for depths 8 to 48 and only if the caller asks for it;
// line art ignores it. A depth not listed changes nothing and returns 1.
int ScanCtrl::ApplyModeConfiguration(SInt32 mode, bool failOnConfiguration) {
  if (mode == 1) {
    if (!SetAFEMode(SInt32(1))) return 0;
    WriteConfigTable(1);
    return 1;
  }
  if (mode == 8 || mode == 16 || mode == 24 || mode == 42 || mode == 48) {
    if (!SetAFEMode(SInt32(0))) return 0;
    int ok = WriteConfigTable(0);
    return failOnConfiguration && !ok ? 0 : 1;
  }
  return 1;
}

// Polls the count at 0x42 until at least the asked bytes are waiting. The pause between polls
// keeps the loop from flooding the device with register reads.
int ScanCtrl::WaitAvailable(UInt32 bytes) {
  UInt32 start = TickCount();
  for (;;) {
    UInt32 available = 0;
    if (!ReadTriRegister(0x42, &available)) return kStatusIOFailed;
    if (available >= bytes) return 0;
    if (MilliSecondsSince(start) >= kDeviceWaitMs) return kStatusIOFailed;
    DelayTime(kFIFOPollMs);
  }
}

// Returns 1 once data is waiting, or 0 with the cause in gErrorCode. Later stages read registers
// written by earlier ones, such as the step types and the ramp length, so the order of the stages
// matters.
int ScanCtrl::StartScan_forScan(SInt32 xRes, SInt32 yRes, SInt32 mode, const _RECT* area, const SlopeCurvRec* scan,
                                const SlopeCurvRec* second, const SlopeCurvRec*, UInt16 flags) {
  if (!area || xRes <= 0 || yRes <= 0 || !mImageBuffer) return Fail(kStatusBadParameter);
  const SInt32 conn = mConnectionType, idx = ScanTimingIndex();
  SttScn_StartScan = GetTickCountMs();
  gCommFlag = 1;
  if (!WriteRegister(0x0D, 1)) return Fail(kStatusIOFailed);

  if (!SetLinePeriod(Get_LinePeriod38H39H_data(conn, mode, idx, SpecialMode_foSiS))) return Fail(kStatusIOFailed);
  gChangePWMFlag = 0;
  int code = SetPHFREQ(Get_PHFREQ66H_data(conn, mode, idx));
  gChangePWMFlag = 0;
  if (code) return Fail(UInt32(code));
  if (SetMTRPWM(Get_MTRPWM67H_data(conn, mode, idx), 0) || SetFASTPWM(Get_FASTPWM68H_data(conn, mode, idx), 0) ||
      !SetGPIOCntrolData(Get_GPIOControler_data(conn, mode, idx), 1))
    return Fail(kStatusIOFailed);

  ForewardSteps = Get_ForewardSteps_data(conn, mode, idx);
  BackwardSteps = Get_BackwardSteps_data(conn, mode, idx);
  mReadBlockSize = Get_OneReadSize_data(conn, mode, idx);

  SttScn_DLoadM = GetTickCountMs();
  api_pSlopeCurve = GetSlopeCurvPtr(conn, mode, 0);
  // The count check protects the index below: the fast table uses the last record of the slope
  // list.
  if (!api_pSlopeCurve || api_iResolutionCnt < 1) return Fail(kStatusMotor);
  SlopeTblRec fast = CreateFixedSlopeWordTable(&api_pSlopeCurve[api_iResolutionCnt - 1]);
  if (!fast.words) return Fail(kStatusMotor);
  ScaleSlopeWordTable(fast, UInt8(CachedRegister(kRegFASTPWM) >> 6));
  int ok = SetFastSlopeTable(fast.words, SInt32(fast.count));
  FreeSlopeWordTable(fast);
  if (!ok) return Fail(kStatusIOFailed);

  SttScn_ASIC = GetTickCountMs();
  // Acceleration 1 to 4 is stored as 0 to 3 in the low two bits.
  if ((flags & 0x01) && !WriteRegister(0x18, UInt8(CachedRegister(0x18) | ((mScanAcceleration - 1) & 3))))
    return Fail(kStatusIOFailed);

  // The low four bits of 0x1E hold the lines per step less one. They are 0 by default, 1 for the
  // 600 dpi case, and at 1200 dpi whatever the cache holds: 3 there gives 4 lines per step.
  UInt8 r1E = UInt8(CachedRegister(0x1E) & 0xF0);
  mLinesPerStep = 1;
  UInt8 r00 = CachedRegister(0x00);
  if (r00 == 1 && xRes == 600) {
    r1E |= 0x01;
    mLinesPerStep = 2;
  } else if ((r00 == 1 || r00 == 2) && xRes == 1200) {
    r1E = CachedRegister(0x1E);
    mLinesPerStep = UInt8((r1E & 0x0F) + 1);
  }
  if (!WriteRegister(0x1E, r1E)) return Fail(kStatusIOFailed);

  if (!ApplyModeConfiguration(mode, mode == 42 || mode == 48)) return Fail(kStatusIOFailed);

  mDummyPixels = CachedRegister(0x34);
  // The area is in optical pixels. With an optical resolution of 1200, a 300 dpi scan has ratio 4,
  // and an area 2400 wide gives 600 pixels.
  double xRatio = double(mOpticalResolution) / xRes, yRatio = double(mOpticalResolution) / yRes;
  UInt32 pixels = UInt32(double(area->right - area->left) / xRatio);
  if (!SetColorDepth(mode)) return Fail(kStatusIOFailed);
  UInt32 lineBytes = CalcImageRawDataLen(pixels, mode);
  // A zero length must not get further, since the ring setup below writes to the last byte of its
  // block.
  if (lineBytes == 0) return Fail(kStatusBadParameter);
  mColorLineDistance = IsCIS() ? 0 : GetLineDifference(yRes);
  SInt32 dpi = mScanAcceleration * xRes;

  // Releases what an earlier scan may have left before the pointers are overwritten.
  FreeScanBuffers();
  mRingLines = 0;
  if (!IsCIS()) {
    SInt32 d = mColorLineDistance;
    // A line distance of 4 needs 9 lines. A staggered sensor at full resolution also reaches
    // mStaggerDistance lines further, so with a stagger of 2 the ring grows to 2 x (4 + 2) + 1 =
    // 13.
    mRingLines = mStaggered && mOpticalResolution == dpi ? 2 * (d + mStaggerDistance) + 1 : 2 * d + 1;
    mLineRing = static_cast<UInt8**>(HeapAllocate(UInt32(mRingLines) * sizeof(UInt8*), 0));
    mLineRingBlock = static_cast<UInt8*>(HeapAllocate(UInt32(mRingLines) * lineBytes, 0));
    if (!mLineRing || !mLineRingBlock) {
      FreeScanBuffers();
      return Fail(kStatusNoMemory);
    }
    // The lines sit back to back in one block, which lets a single read fill the whole ring at the
    // end of the start.
    for (SInt32 i = 0; i < mRingLines; ++i) mLineRing[i] = mLineRingBlock + size_t(i) * lineBytes;
    mLineRingBlock[size_t(mRingLines) * lineBytes - 1] = 0;
  } else {
    mRawLine = static_cast<UInt8*>(HeapAllocate(lineBytes, 0));
    if (!mRawLine) return Fail(kStatusNoMemory);
    mRawLineBytes = lineBytes;
    if (gReduceIrozure) {
      m_CIS1stBuf = static_cast<UInt8*>(HeapAllocate(lineBytes, 0));
      if (!m_CIS1stBuf) return Fail(kStatusNoMemory);
    }
  }
  mRingIndex = 0;

  if (!scan || !second) return Fail(kStatusMotor);
  SlopeTblRec first = CreateSlopeWordTable(scan), other = CreateSlopeWordTable(second);
  if (!first.words || !other.words) {
    FreeSlopeWordTable(first);
    FreeSlopeWordTable(other);
    return Fail(kStatusNoMemory);
  }
  // These two tables follow the step type of the scan motor value; the fast table above was scaled
  // by the one in kRegFASTPWM.
  UInt8 scanType = UInt8(CachedRegister(kRegMTRPWM) >> 6);
  ScaleSlopeWordTable(first, scanType);
  ScaleSlopeWordTable(other, scanType);
  SttScn_DLoadM2 = GetTickCountMs();
  SInt32 n = SInt32(first.count), m = SInt32(other.count);
  // Below 300 dpi, and for 8-bit grey at 300, a third table is loaded from the first quarter of
  // the scan table: 64 entries give 16.
  if (yRes < 300 || (yRes == 300 && mode == 8)) ok = SetScanSlopeTable(first.words, n, other.words, m, first.words, n / 4);
  else ok = SetScanSlopeTable(first.words, n, other.words, m, nullptr, 0);
  FreeSlopeWordTable(first);
  FreeSlopeWordTable(other);
  if (!ok) return Fail(kStatusIOFailed);
  SetZ1Z2mod(Get_Z1mod(conn, mode, idx, SpecialMode_foSiS), Get_Z2mod(conn, mode, idx, SpecialMode_foSiS));

  SttScn_ASIC2 = GetTickCountMs();
  if (!SetForewordSteps(ForewardSteps) || !SetBackwordSteps(BackwardSteps) ||
      !SetScanResolution(UInt16(std::min<SInt32>(dpi, mOpticalResolution))))
    return Fail(kStatusIOFailed);

  SInt32 a = mScanAcceleration > 0 ? mScanAcceleration : 1;
  // The margins count pixels at the accelerated rate. With acceleration 2, a left edge of 1000 and
  // an offset of 100 give 500 + 50 = 550.
  UInt16 start = UInt16(area->left / a + mBeginPixelOffset / a), end = UInt16(area->right / a + mBeginPixelOffset / a);
  if (!SetScanMargin(start, end)) return Fail(kStatusIOFailed);

  UInt32 feed = mFastStepMultiplier * (mBeginScanLine + 1u);
  if (!SetScanFedSteps(1) || !SetScanStopTimes(0)) return Fail(kStatusIOFailed);
  feed += mExtraFeedSteps;
  UInt32 ramp = 2u * CachedRegister(0x21);
  // The ramps are taken off only if the feed is longer, because the unsigned subtraction would
  // wrap otherwise. A feed of 1000 with 50 in register 0x21 becomes 900; a feed of 80 stays 80.
  if (feed > ramp) feed -= ramp;
  if (!EnableFastMoveSlope(0) || !SetFeedSteps(feed)) return Fail(kStatusIOFailed);

  UInt32 lines = UInt32(double(area->bottom - area->top) / yRatio);
  // The first line serves only as history for the colour shift, so one more has to be scanned.
  if (gReduceIrozure) ++lines;
  // A contact sensor counts each colour row as a line, so 100 colour lines need a length of 300.
  // Other sensors need the ring's lines on top.
  UInt32 length = !IsCIS() ? lines + UInt32(mRingLines) : (mode >= 24 ? 3 * lines : lines);
  if (!SetScanLength(length)) return Fail(kStatusIOFailed);
  mBytesLeft = (UInt32(mRingLines) + lines + 1) * lineBytes;
  if (!SetWordPerLine(lineBytes, mColorDepth)) return Fail(kStatusIOFailed);

  if (!SetLightPWM(511) || !(flags & 0x10 ? SetXPLampOnOff(1) : SetLampOnOff(1))) return Fail(kStatusIOFailed);
  if (!SetMotorDirect(1) || !SetMotorPowerBit(1)) return Fail(kStatusIOFailed);

  SttScn_Shad = GetTickCountMs();
  // The carriage has to be at rest before the shading and gamma tables go out and the scan is
  // started.
  code = WaitEnddingFastMotorProc();
  if (code) return Fail(UInt32(code));
  if (api_wShadingEnable) {
    if (!EnableShading(1) || !SetShaddingData(1) || !SetShaddingData(2) || !SetShaddingData(3))
      return Fail(kStatusIOFailed);
    FreeShadBuff();
  } else if (!EnableShading(0)) {
    return Fail(kStatusIOFailed);
  }

  DelayTime(50);
  SttScn_Gamma = GetTickCountMs();
  // Gamma tables are loaded for depths 1, 8 and 24; at other depths, or with Gamma_Enable at 0,
  // gamma is switched off so that no earlier setting stays active.
  if (Gamma_Enable && (mode == 1 || mode == 8 || mode == 24)) {
    std::vector<UInt8> r = GammaBytes(GammaRTable), g = GammaBytes(GammaGTable), b = GammaBytes(GammaBTable);
    if (!EnableGamma(1) || !GammaOpe(1) || !SetGammaTable(1, r.data(), UInt16(r.size())) ||
        !SetGammaTable(2, g.data(), UInt16(g.size())) || !SetGammaTable(3, b.data(), UInt16(b.size())))
      return Fail(kStatusIOFailed);
  } else if (!DisableGamma() || !GammaOpe(0)) {
    return Fail(kStatusIOFailed);
  }
  DelayTime(50);
  if (!EnableAutoGoHome(0)) return Fail(kStatusIOFailed);

  SttScn_ASIC3 = GetTickCountMs();
  code = SendAllRegister(nullptr);
  if (code) return Fail(UInt32(code));
  if (!SetBufferAddress(kScanDataAddress)) return Fail(kStatusIOFailed);
  GetRegisterData("StartScan");
  GetAFERegisterData("StartScan");
  UInt32 fed = 0;
  if (!ReadTriRegister(0x3D, &fed)) return Fail(kStatusIOFailed);
  GetRegisterData("StartScan");

  SttScn_EnableScan = GetTickCountMs();
  if (!EnableScan(1) || !SetMotorOnOff(1)) return Fail(kStatusIOFailed);
  // Once bit 0x40 clears, a full raw line must be waiting before the start reports success.
  code = WaitRegister(kRegDeviceStatus, 0x40, 0);
  if (!code) code = WaitAvailable(lineBytes);
  if (code) {
    // A chip left scanning would take the next motor start for another scan.
    EnableScan(0);
    SetMotorPowerBit(0);
    return Fail(UInt32(code));
  }

  gDeviceExtension.dwStopFlag = 0;
  mBufferHandlerActive = 1;
  mBytesRead = 0;
  mReadPointer = mBufferStart = mImageBuffer;
  mBytesRemaining = !IsCIS() ? (UInt32(mRingLines) + lines + 1) * lineBytes : lines * lineBytes;
  DelayTime(100);
  // GetRingImageData mixes lines that lie apart, so the whole ring has to hold data before the
  // first request.
  if (!IsCIS() && !GetRawImage(mLineRingBlock, UInt32(mRingLines) * lineBytes)) return 0;
  return 1;
}

// Reads into the start of mImageBuffer in blocks, then moves the result to dest. With a block size
// of 4096, 10000 bytes are read as 4096, 4096 and 1808; a block size of 0 reads them in one go.
// The request must fit dwScanBufferSize.
int ScanCtrl::GetRawImage(UInt8* dest, UInt32 n, void*) {
  if (!dest || !mImageBuffer) return Fail(kStatusBadParameter);
  if (n > dwScanBufferSize) return Fail(kStatusNoMemory);
  mBufferStart = mImageBuffer;
  mReadPointer = mBufferStart;
  for (UInt32 r = n; r > 0;) {
    UInt32 c = mReadBlockSize && mReadBlockSize < r ? mReadBlockSize : r;
    if (!ReadRawData(mReadPointer, c)) return Fail(kStatusIOFailed);
    mReadPointer += c;
    mBytesRead += c;
    mBytesRemaining = mBytesRemaining > c ? mBytesRemaining - c : 0;
    r -= c;
  }
  // The destination may lie inside the image buffer, so the ranges can overlap and memcpy would
  // not do.
  if (dest != mBufferStart) std::memmove(dest, mBufferStart, n);
  return 1;
}

int ScanCtrl::ReadRawLine() { return GetRawImage(mRawLine, mRawLineBytes); }

// One raw line into q bytes of output.
int ScanCtrl::ConvertCISLine(UInt8* dest, UInt32 q) {
  if (!mRawLine || !ReadRawLine()) return Fail(kStatusIOFailed);
  const UInt8* raw = mRawLine;
  const UInt32 lineBytes = mRawLineBytes;
  // Less than one byte per pixel means line art.
  if (mBytesPerPixel < 1.0f) {
    if (q > lineBytes) return Fail(kStatusBadParameter);
    dest[0] = raw[0];
    if (q > 1) dest[1] = raw[q - 1];
    // Even bytes stay in place and odd ones move up by two, with the last raw byte coming round to
    // position 1. For q = 6 the output is raw bytes 0, 5, 2, 1, 4, 3.
    for (UInt32 k = 2; k < q; ++k) dest[k] = k % 2 ? raw[k - 2] : raw[k];
    return 1;
  }
  if (mBytesPerPixel < 3.0f) {
    if (q > lineBytes) return Fail(kStatusBadParameter);
    std::memcpy(dest, raw, q);
    return 1;
  }
  const bool wide = mBytesPerPixel > 3.0f;
  // Each colour row takes a third of the line: 3000 raw bytes put the rows at 0, 1000 and 2000.
  // More than three bytes per pixel means two-byte samples.
  const UInt32 rowBytes = lineBytes / 3, sample = wide ? 2 : 1;
  const UInt8* red = mBGRLineSequence ? raw + 2 * rowBytes : raw;
  const UInt8* green = raw + rowBytes;
  const UInt8* blue = mBGRLineSequence ? raw : raw + 2 * rowBytes;
  const UInt16 c2g = gDeviceExtension.wColorToGray;
  // Grey from colour is the green row alone, so the output may not be longer than one row.
  if (c2g == 1) {
    if (q > rowBytes) return Fail(kStatusBadParameter);
    std::memcpy(dest, green, q);
    return 1;
  }
  if (c2g == 2) {
    // Line art made from colour: the green row against the chip's threshold, set bit = black.
    if (UInt64(q) * 8 * sample > rowBytes) return Fail(kStatusBadParameter);
    UInt8 threshold = GetThreshold();
    for (UInt32 k = 0; k < q; ++k) {
      UInt8 bits = 0;
      for (UInt32 j = 0; j < 8; ++j) {
        size_t i = (size_t(k) * 8 + j) * sample;
        // The high byte of a 16-bit sample comes second and is compared with the 8-bit threshold.
        UInt8 v = wide ? green[i + 1] : green[i];
        // With a threshold of 128, first samples of 100 and 200 set bit 0x80 and leave 0x40 clear;
        // the leftmost pixel is the highest bit.
        if (v < threshold) bits |= UInt8(0x80 >> j);
      }
      dest[k] = bits;
    }
    return 1;
  }
  if (q / 3 > rowBytes) return Fail(kStatusBadParameter);
  if (gReduceIrozure) {
    if (!m_CIS1stBuf) return Fail(kStatusIOFailed);
    // On the first line of a scan there is no previous line yet, so one is read and stored as
    // history. The change to 2 makes this happen once.
    if (gReduceIrozure == 1) {
      std::memcpy(m_CIS1stBuf, raw, lineBytes);
      if (!ReadRawLine()) return Fail(kStatusIOFailed);
      gReduceIrozure = 2;
    }
    // The colour read last in a line comes from the previous line's last row.
    if (mBGRLineSequence) red = m_CIS1stBuf + 2 * rowBytes;
    else blue = m_CIS1stBuf + 2 * rowBytes;
    // Stops at the last pixel that fits in whole, so no sample is written beyond q.
    for (UInt32 k = 0, i = 0; k + 3 * sample <= q; k += 3 * sample, i += sample) {
      std::memcpy(dest + k, red + i, sample);
      std::memcpy(dest + k + sample, green + i, sample);
      std::memcpy(dest + k + 2 * sample, blue + i, sample);
    }
    // Must follow the loop, which still reads the previous line from this buffer.
    std::memcpy(m_CIS1stBuf, raw, lineBytes);
    return 1;
  }
  for (UInt32 k = 0, i = 0; k + 3 * sample <= q; k += 3 * sample, i += sample) {
    std::memcpy(dest + k, red + i, sample);
    std::memcpy(dest + k + sample, green + i, sample);
    std::memcpy(dest + k + 2 * sample, blue + i, sample);
  }
  // Fine mode scans more lines than asked for. A rate of 4 keeps this line and drops the next
  // three; the reads overwrite mRawLine, so they come after the conversion.
  if (gDeviceExtension.dwFineMode && gFineModeRate > 1)
    for (UInt8 drop = 1; drop < gFineModeRate; ++drop)
      if (!ReadRawLine()) return Fail(kStatusIOFailed);
  return 1;
}

// For a contact sensor a request is met from the carry first, then with whole lines, then with the
// start of a new carry line. With lines of 100 bytes, a request of 250 converts three lines and
// leaves 50 bytes for the next call.
int ScanCtrl::GetImageData(UInt8* dest, UInt32 n) {
  if (!dest && n) return Fail(kStatusBadParameter);
  if (!mBufferHandlerActive) return Fail(kStatusIOFailed);
  if (!IsCIS()) {
    if (mColorLineDistance > 0) return GetRingImageData(dest, n);
    return GetRawImage(dest, n);
  }
  const UInt32 p = gDeviceExtension.wOutputLineLength;
  if (p == 0) return Fail(kStatusBadParameter);
  UInt32 done = 0;
  if (mCarry && mCarryUsed < mCarryBytes) {
    UInt32 c = std::min(n, mCarryBytes - mCarryUsed);
    std::memcpy(dest, mCarry + mCarryUsed, c);
    mCarryUsed += c;
    done = c;
  }
  // Whole lines are converted straight into the caller's buffer and skip the carry.
  while (n - done >= p) {
    if (!ConvertCISLine(dest + done, p)) return 0;
    done += p;
  }
  if (done == n) return 1;
  if (!mCarry || mCarryBytes != p) {
    Free(mCarry);
    mCarry = static_cast<UInt8*>(HeapAllocate(p, 0));
    if (!mCarry) return Fail(kStatusNoMemory);
  }
  mCarryBytes = p;
  if (!ConvertCISLine(mCarry, p)) {
    // Marks the carry as used up, so that the next request does not deliver bytes of a failed
    // line.
    mCarryUsed = mCarryBytes;
    return 0;
  }
  mCarryUsed = n - done;
  std::memcpy(dest + done, mCarry, mCarryUsed);
  return 1;
}

// Red, green and blue of one output line come from ring lines d apart; the oldest line is then
// refilled. A request must fit one raw line.
int ScanCtrl::GetRingImageData(UInt8* dest, UInt32 n) {
  const UInt32 lineBytes = mBytesPerLine;
  if (!mLineRing || mRingLines <= 0 || n > lineBytes) return Fail(kStatusBadParameter);
  const SInt32 N = mRingLines, d = mColorLineDistance, i = mRingIndex;
  const UInt8* red = mLineRing[(mBGRLineSequence ? i + 2 * d : i) % N];
  const UInt8* green = mLineRing[(i + d) % N];
  const UInt8* blue = mLineRing[(mBGRLineSequence ? i : i + 2 * d) % N];
  for (UInt32 k = 0; k < n; k += 3) {
    dest[k] = red[k];
    if (k + 1 < n) dest[k + 1] = green[k + 1];
    if (k + 2 < n) dest[k + 2] = blue[k + 2];
  }
  // The oldest line is no longer needed once the output is built. The index moves on only after a
  // good read, so it keeps pointing at the line to refill.
  if (!GetRawImage(mLineRing[i], n)) return 0;
  mRingIndex = (i + 1) % N;
  return 1;
}

// For a staggered sensor: in each pair of pixels the first comes from lines s further on in the
// ring and the second from the base lines. A pair is six bytes, hence the test for a multiple of
// 6.
int ScanCtrl::GetStgImageData(UInt8* dest, UInt32 n) {
  const UInt32 lineBytes = mBytesPerLine;
  if (!dest || !mLineRing || mRingLines <= 0 || n > lineBytes || n % 6) return Fail(kStatusBadParameter);
  const SInt32 N = mRingLines, d = mColorLineDistance, s = mStaggerDistance, i = mRingIndex;
  SInt32 r = (mBGRLineSequence ? i + 2 * d : i) % N, g = (i + d) % N, b = (mBGRLineSequence ? i : i + 2 * d) % N;
  const UInt8 *red = mLineRing[r], *green = mLineRing[g], *blue = mLineRing[b];
  const UInt8 *red2 = mLineRing[(r + s) % N], *green2 = mLineRing[(g + s) % N], *blue2 = mLineRing[(b + s) % N];
  for (UInt32 k = 0; k < n; k += 6) {
    dest[k] = red2[k];
    dest[k + 1] = green2[k + 1];
    dest[k + 2] = blue2[k + 2];
    dest[k + 3] = red[k + 3];
    dest[k + 4] = green[k + 4];
    dest[k + 5] = blue[k + 5];
  }
  if (!GetRawImage(mLineRing[i], n)) return 0;
  mRingIndex = (i + 1) % N;
  return 1;
}

// With the flag cleared, GetImageData refuses further requests until the next successful start.
int ScanCtrl::TerminateBufferHandler() {
  mBufferHandlerActive = 0;
  gDeviceExtension.dwStopFlag = 1;
  return 0;
}

int ScanCtrl::StopScan_forScan(SInt32) {
  if (mBytesRemaining) mBufferHandlerActive = 0;
  TerminateBufferHandler();
  // The home sensor is powered before the return move below, which relies on it to stop.
  if (!EnableScan(0) || !HPSnsPowerOn()) return Fail(kStatusIOFailed);
  for (int pass = 0; pass < 2; ++pass) {
    UInt8 v = 0;
    UInt32 available = 0;
    if (!ReadRegister(0x40, &v) || !ReadRegister(kRegDeviceStatus, &v) || !ReadTriRegister(0x42, &available) ||
        !ReadRegister(0x40, &v))
      return Fail(kStatusIOFailed);
    // The first pass reads the state, then stops the scan again and cuts motor power; the second
    // pass only reads.
    if (pass == 0 && (!EnableScan(0) || !SetMotorPowerBit(0))) return Fail(kStatusIOFailed);
  }
  FreeScanBuffers();
  if (!EnableFastMoveSlope(0) || !SetGPIOCntrolData(0, 0)) return Fail(kStatusIOFailed);
  GetRegisterData("StopScan");
  GetAFERegisterData("StopScan");
  // Makes the return move collect its registers and send them together.
  gMotorCommFlag = 0;
  gChangePWMFlag = 0;
  // Called without waiting, so the carriage is still on its way home when this returns.
  int code = MoveMotor_atTbl0(SInt32(kReturnSteps), 0, 24);
  if (code) return Fail(UInt32(code));
  return 1;
}

int ScanCtrl::GetValidImageSize(UInt32* out) { return ReadTriRegister(0x42, out) ? 0 : kStatusIOFailed; }

int ScanCtrl::SetDefaultDataPixels() { return SetScanMargin(124, 10332) ? 0 : kStatusIOFailed; }

// Does nothing if the carriage is already home. Otherwise it starts the motor and waits for status
// bit 0x08 to be set, not for the busy bit to clear.
int ScanCtrl::ReturnCarriage() {
  int home = 0;
  if (CarriageHome(&home)) return kStatusIOFailed;
  if (home) return 0;
  // Millimetres to steps, with one added to cover the fraction: 297 mm at 1200 dpi is 14031.5,
  // which gives 14032.
  UInt32 steps = UInt32(double(mMaxLength) / 25.4 * mVerticalResolution + 1);
  if (!SetFeedSteps(steps) || !SetMotorDirect(0) || !SetMotorOnOff(1)) return kStatusIOFailed;
  return WaitRegister(kRegDeviceStatus, 0x08, 0x08);
}
