// The scan engine: a scan started by the controller produces lines into the image FIFO. Lines
// are made when the driver reads them (the FIFO's count only says what the chip would have
// produced by now), up to the programmed scan length; a read past it is refused. A disabled
// scan keeps what it produced readable, for the driver's drain.
//
// One line of the contact sensor is its rows one after another: three (red, green, blue, or
// blue first) for colour, one (lit green) for grey and line art. A sample is the optical
// path's raw 16-bit value of the glass under it, shading applied when enabled, then either
// kept as 16 bits (little-endian), reduced to 8 bits by the gamma tables (or its high byte),
// or thresholded to one bit (set = black) and packed so that the driver's byte rotation
// restores the image.
#pragma once
#include <string>
#include <vector>

#include "CSimCarriage.h"
#include "CSimGlass.h"
#include "CSimOptics.h"
#include "KoraSim.h"

struct CSimScanSetup {
  CSimOptics optics;
  UInt32 rowsPerLine = 1;
  UInt32 bytesPerLine = 0;
  UInt32 lines = 0;
  UInt8 bitsPerSample = 8;
  bool oneChannel = false;
  bool bgrRows = false;
  SInt32 left = 0;
  UInt32 step = 1;
  UInt32 samplesPerRow = 0;
  bool motion = false;
  SInt32 preLine = 0;
  UInt32 stepsPerLine = 0;
  UInt32 microsPerLine = 1000;
  bool shading = false;
  UInt32 shadingUnity = 0x2000;
  UInt32 shadingDivisor = 1;          // optical pixels per shading entry
  std::vector<UInt16> shading3[3][2];  // per channel: dark, gain
  bool gamma = false;
  UInt8 gammaControl = 0;
  UInt16 gammaTable[3][256] = {};
  UInt8 threshold = 0x80;
};

class CSimScanEngine {
 public:
  void Reset();
  void Start(const CSimScanSetup& setup, CSimCarriage& carriage, UInt64 now);
  void Disable(UInt64 now);
  bool Enabled() const { return mEnabled; }
  bool Started() const { return mStarted; }
  bool Starting(UInt64 now) const;
  UInt32 Available(UInt64 now) const;
  // False (and why) when more is asked than the scan will give.
  bool Read(UInt8* out, UInt32 n, CSimCarriage& carriage, const CSimGlass& glass, UInt64 now, std::string* why);
  const KoraSim::ScanRecord& Record() const { return mRecord; }

  static constexpr UInt64 kStartMicros = 5000;
  bool neverStarts = false;
  bool stalled = false;

 private:
  UInt64 Produced(UInt64 now) const;
  void MakeLine(CSimCarriage& carriage, const CSimGlass& glass);
  UInt16 Shade(UInt8 channel, SInt32 x, UInt16 raw) const;
  UInt8 Gamma(UInt8 channel, UInt16 raw) const;

  CSimScanSetup mSetup;
  KoraSim::ScanRecord mRecord;
  bool mStarted = false;
  bool mEnabled = false;
  UInt64 mStart = 0;
  UInt64 mFrozen = 0;  // bytes produced when the scan was disabled
  UInt64 mRead = 0;
  UInt32 mMade = 0;    // lines made
  std::vector<UInt8> mPending;
  size_t mPendingAt = 0;
};
