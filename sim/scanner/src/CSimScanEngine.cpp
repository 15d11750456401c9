/*
 * Turns a scan setup into a stream of image bytes and keeps two measures of progress: what the
 * clock says has been produced, and what has been read. Start copies the setup and fixes the first
 * line's position; Available answers from the clock, while Read builds lines on demand through
 * MakeLine. Each line passes its samples through optics, shading and gamma as the setup asks, then
 * moves the carriage.
 */
#include "CSimScanEngine.h"

#include <algorithm>
#include <cstring>

// neverStarts and stalled are left as they are, so a fault set before Start still applies to the
// new scan.
void CSimScanEngine::Reset() {
  mStarted = mEnabled = false;
  mRead = mFrozen = 0;
  mMade = 0;
  mPending.clear();
  mPendingAt = 0;
  mRecord = KoraSim::ScanRecord();
}

void CSimScanEngine::Start(const CSimScanSetup& setup, CSimCarriage& carriage, UInt64 now) {
  Reset();
  mSetup = setup;
  mStarted = mEnabled = true;
  mStart = now;
  // This shift comes before Position() is recorded below, because every row's place is counted
  // from firstLineY.
  if (setup.motion) carriage.Shift(setup.preLine);
  KoraSim::ScanRecord& r = mRecord;
  r.lines = setup.lines;
  r.rowsPerLine = setup.rowsPerLine;
  r.bytesPerLine = setup.bytesPerLine;
  r.samplesPerRow = setup.samplesPerRow;
  r.bitsPerSample = setup.bitsPerSample;
  r.leftOptical = setup.left;
  r.stepOptical = setup.step;
  r.firstLineY = carriage.Position();
  r.stepsPerLine = setup.motion ? setup.stepsPerLine : 0;
  r.lampOn = setup.optics.lampOn;
  r.shading = setup.shading;
  r.gamma = setup.gamma;
}

UInt64 CSimScanEngine::Produced(UInt64 now) const {
  UInt64 total = UInt64(mSetup.lines) * mSetup.bytesPerLine;
  // Reads may run ahead of the clock, so the count is never allowed to fall below mRead.
  if (!mEnabled) return std::max(mFrozen, mRead);
  if (stalled) return mRead;
  UInt64 elapsed = now > mStart + kStartMicros ? now - mStart - kStartMicros : 0;
  // Whole lines only: at 1000 microseconds a line, 7500 after the start gives 2500 elapsed and so
  // 2 lines. A line time of 0 makes the whole scan ready at once.
  UInt64 lines = mSetup.microsPerLine ? elapsed / mSetup.microsPerLine : mSetup.lines;
  return std::min(total, std::max(lines * mSetup.bytesPerLine, mRead));
}

void CSimScanEngine::Disable(UInt64 now) {
  if (!mEnabled) return;
  // Must come before mEnabled is cleared, since Produced answers from mFrozen once the scan is
  // disabled.
  mFrozen = Produced(now);
  mEnabled = false;
}

bool CSimScanEngine::Starting(UInt64 now) const { return mEnabled && (neverStarts || now < mStart + kStartMicros); }

UInt32 CSimScanEngine::Available(UInt64 now) const {
  if (!mStarted || (stalled && mEnabled)) return 0;
  UInt64 produced = Produced(now);
  UInt64 left = produced > mRead ? produced - mRead : 0;
  return UInt32(std::min<UInt64>(left, 0xFFFFFF));
}

bool CSimScanEngine::Read(UInt8* out, UInt32 n, CSimCarriage& carriage, const CSimGlass& glass, UInt64 now,
                          std::string* why) {
  if (!mStarted) {
    *why = "image data read with no scan started";
    return false;
  }
  // A running scan may be read to its full length, even beyond what Available reports; a disabled
  // one only as far as it had got.
  UInt64 limit = mEnabled ? UInt64(mSetup.lines) * mSetup.bytesPerLine : Produced(now);
  if (mRead + n > limit) {
    *why = "image data read past what the scan gives (" + std::to_string(limit - std::min(limit, mRead)) + " left)";
    return false;
  }
  UInt32 done = 0;
  while (done < n) {
    // A new line is made only when the last is used up, so a read may stop inside a line and the
    // next one carries on there.
    if (mPendingAt == mPending.size()) {
      MakeLine(carriage, glass);
      mPendingAt = 0;
    }
    UInt32 c = UInt32(std::min<size_t>(n - done, mPending.size() - mPendingAt));
    std::memcpy(out + done, mPending.data() + mPendingAt, c);
    mPendingAt += c;
    done += c;
  }
  mRead += n;
  return true;
}

// The sample sees the mean of its footprint: the step of sensor pixels across, and along the
// glass what its row passes over in a line.
UInt16 CSimScanEngine::Sample16(UInt8 channel, SInt32 x, SInt32 y, const CSimGlass& glass) const {
  const UInt32 travel = mRecord.stepsPerLine / mSetup.rowsPerLine;
  UInt16 raw = mSetup.optics.Sample(channel, glass.Mean(channel, x, mSetup.step, y, travel), x, mSetup.step);
  return mSetup.shading ? Shade(channel, x, raw) : raw;
}

UInt16 CSimScanEngine::Shade(UInt8 channel, SInt32 x, UInt16 raw) const {
  const std::vector<UInt16>& dark = mSetup.shading3[channel][0];
  const std::vector<UInt16>& gain = mSetup.shading3[channel][1];
  // With a divisor of 2, x = 10 uses entry 9; a negative x uses entry 4.
  size_t entry = size_t(std::max<SInt32>(x, 0)) / mSetup.shadingDivisor + 4;
  if (entry >= dark.size()) return raw;
  // Raw 30000, dark 2000, gain 0x4000 and unity 0x2000 give 28000 x 2 = 56000. A raw value below
  // dark goes negative and is clamped to 0.
  SInt64 v = (SInt64(raw) - dark[entry]) * gain[entry] / SInt64(mSetup.shadingUnity);
  return UInt16(std::clamp<SInt64>(v, 0, 65535));
}

// The table holds, per output level, the input where the output reaches it; Z and FF flags
// mark the ends as levels rather than inputs.
UInt8 CSimScanEngine::Gamma(UInt8 channel, UInt16 x) const {
  const UInt16* t = mSetup.gammaTable[channel];
  UInt8 control = mSetup.gammaControl;
  bool decreasing = control & 0x40;
  // Red tests 0x20 here and 0x04 below; green and blue each test the next lower bit.
  bool ff = control & (0x20 >> channel);
  bool z = control & (0x04 >> channel);
  int from = z ? 1 : 0, to = ff ? 254 : 255;
  int level = z ? t[0] : 0;
  // Searches from the top level down and stops at the first one reached. In a rising table with
  // t[k] = 256 x k and no flags, x = 32784 gives level 128.
  for (int k = to; k >= from; --k) {
    if (decreasing ? t[k] >= x : t[k] <= x) {
      level = std::max(level, k);
      break;
    }
  }
  if (ff) level = std::min<int>(level, t[255]);
  return UInt8(std::clamp(level, 0, 255));
}

void CSimScanEngine::MakeLine(CSimCarriage& carriage, const CSimGlass& glass) {
  const CSimScanSetup& s = mSetup;
  const SInt32 y = mRecord.firstLineY + SInt32(mMade) * SInt32(mRecord.stepsPerLine);
  mPending.assign(s.bytesPerLine, 0);
  const UInt32 rowBytes = s.bytesPerLine / s.rowsPerLine;
  for (UInt32 row = 0; row < s.rowsPerLine; ++row) {
    UInt8 channel = s.oneChannel ? 1 : UInt8(s.bgrRows ? 2 - row : row);
    // The rows of a colour line lie a third of a line apart: 12 steps per line puts them at 0, 4
    // and 8.
    SInt32 rowY = y + SInt32(row * mRecord.stepsPerLine / 3);
    UInt8* out = mPending.data() + size_t(row) * rowBytes;
    std::vector<UInt8> bits;
    if (s.bitsPerSample == 1) bits.assign(rowBytes, 0);
    for (UInt32 i = 0; i < s.samplesPerRow; ++i) {
      UInt16 raw = Sample16(channel, s.left + SInt32(i * s.step), rowY, glass);
      if (s.bitsPerSample == 16) {
        out[2 * i] = UInt8(raw);
        out[2 * i + 1] = UInt8(raw >> 8);
        continue;
      }
      UInt8 v = s.gamma ? Gamma(channel, raw) : UInt8(raw >> 8);
      if (s.bitsPerSample == 8) out[i] = v;
      else if (v < s.threshold) bits[i / 8] |= UInt8(0x80 >> (i % 8));
    }
    if (s.bitsPerSample != 1) continue;
    // Inverse of the driver's rotation: it takes byte 1 from the last and odd bytes from two before.
    const UInt32 q = rowBytes;
    // With six bytes, the output takes bytes 0, 3, 2, 5, 4, 1 of bits.
    for (UInt32 j = 0; j < q; j += 2) out[j] = bits[j];
    for (UInt32 j = 1; j + 2 < q; j += 2) out[j] = bits[j + 2];
    if (q > 1) out[q - 1] = bits[1];
  }
  ++mMade;
  // The carriage moves as lines are made by reading, not as time passes.
  if (s.motion) carriage.Shift(SInt32(mRecord.stepsPerLine));
  ++mRecord.linesDelivered;
}
