// The motor: its registers (direction, power, fast slope, auto home and back-track bits of
// 02h; feed, scan-fed and forward/backward steps; slope table sizes; Z1MOD/Z2MOD) and the slope
// tables it writes into device memory. A slope table entry is one step period; the first three
// table addresses hold the scan tables, the fourth and fifth the fast table.
#pragma once
#include "UsbScan.h"

class IMotor : public virtual UsbScan {
 public:
  IMotor();
  virtual ~IMotor() = default;

  // 1 or 0 unless noted.
  virtual int SetDebugMoveTable(const UInt16* table, SInt32 n);
  virtual int SetFastSlopeTable(const UInt16* table, SInt32 n);
  // A missing second or third table (or one whose half count is 0) is replaced by the first.
  virtual int SetScanSlopeTable(const UInt16* first, SInt32 n1, const UInt16* second, SInt32 n2,
                                const UInt16* third, SInt32 n3);
  virtual UInt32 CountStepsSlopeTable(const UInt16* table, SInt32 n);
  virtual UInt16 LastStepsSlopeTable(const UInt16* table, SInt32 n);
  virtual int SetZ1Z2mod(UInt32 z1, UInt32 z2);  // 0 on success
  // The transfer's result; *out is set to 0.
  virtual int SetSlopeTable(UInt16 address, const UInt16* table, SInt32 n, UInt16* out);
  virtual int GetSlopeTable(UInt16 address, UInt16* table, SInt32 n, UInt16* unused);
  virtual int SetForewordSteps(UInt8 steps);
  virtual int SetBackwordSteps(UInt8 steps);
  virtual int SetFeedSteps(UInt32 steps);  // 18 bits
  virtual int SetScanFedSteps(UInt8 steps);
  virtual int SetScanStopTimes(UInt8 n);
  virtual int SetMotorDirect(SInt32 forward);
  // On: register 02h rewritten from the cache, then the start command; off: power bit cleared.
  virtual int SetMotorOnOff(SInt32 on);

  int SetMotorPowerBit(SInt32 on);
  int EnableFastMoveSlope(SInt32 on);
  int EnableAutoGoHome(SInt32 on);
  int DisableBackTrack(SInt32 on);
  int FeedFinish();
  void SetBeginScanLine(UInt16 lines) { mBeginScanLine = lines; }

  UInt16 SlopeAddress(int i) const { return mSlopeAddress[i]; }
  UInt32 ScanStepMultiplier() const { return mScanStepMultiplier; }
  UInt32 FastStepMultiplier() const { return mFastStepMultiplier; }
  void SetScanStepMultiplier(UInt32 m) { mScanStepMultiplier = m; }

 protected:
  // Each entry in the device's byte order (least significant byte first).
  int WriteSlope(UInt16 address, const UInt16* table, SInt32 n);

  UInt8 mForwardSteps;
  UInt8 mBackwardSteps;
  UInt8 mLinesPerStep;
  UInt16 mBeginScanLine;
  SInt32 mVerticalResolution;
  UInt32 mFastSlopeAllowed;
  UInt32 mAutoHomeAllowed;
  UInt16 mSlopeAddress[5];
  UInt32 mScanStepMultiplier;
  UInt32 mFastStepMultiplier;
};
