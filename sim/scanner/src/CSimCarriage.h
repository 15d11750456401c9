// The carriage, its stepper motor and the home sensor. A move runs on the device's time: slowly
// for its first steps (the motor starts gently, so the home sensor's release is met within a
// few steps of where the driver stops it), then at full speed. Backward it stops at the home
// stop inside the home sensor's zone, forward at the end of travel; clearing the motor power
// stops it where it is. During a scan the carriage moves with the lines the scan delivers.
#pragma once
#include "MacTypes.h"

class CSimCarriage {
 public:
  static constexpr SInt32 kSlowSteps = 256;
  static constexpr UInt64 kSlowMicrosPerStep = 500;  // 2 steps a millisecond
  static constexpr UInt64 kFastMicrosPerStep = 62;   // 16 steps a millisecond

  void Reset();
  // Brings the position up to now.
  void Update(UInt64 nowMicros);
  void Start(SInt32 direction, SInt32 steps, UInt64 nowMicros);
  void Stop(UInt64 nowMicros);
  // An immediate shift by a scan (clamped to the travel).
  void Shift(SInt32 steps);

  SInt32 Position() const { return mPosition; }
  bool Moving() const { return mMoving; }
  bool FeedFinished() const { return mFinished; }
  bool AtHome() const { return mPosition < 0; }

  bool stuck = false;

 private:
  static SInt64 Travelled(UInt64 micros);
  SInt32 mPosition = 0;
  bool mMoving = false;
  bool mFinished = false;
  SInt32 mDirection = 1;
  SInt32 mSteps = 0;
  SInt32 mFrom = 0;
  UInt64 mStart = 0;
};
