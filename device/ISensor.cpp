/*
 * Sets the sensor timing and thresholds through registers and reads the home position from the
 * device status register. The setters return 1 or 0, while the two home queries return 0 for
 * success and leave the answer untouched if the read fails.
 */
#include "ISensor.h"

#include "DriverRecords.h"

namespace {
constexpr UInt8 kMotorBusy = 0x01;
constexpr UInt8 kStatusHome = 0x08;
}  // namespace

int ISensor::SetCCDDummyPixel(UInt8 n) { return WriteRegister(0x34, n); }

int ISensor::SetTGPeriod(UInt16 period) {
  if (!WriteTwiRegister(kRegLinePeriod, period)) return 0;
  // Kept only once the device has taken the period.
  mLinePeriod = period;
  return 1;
}

int ISensor::WriteExposure(UInt8 reg, UInt16 t) {
  return WriteRegister(reg, UInt8(t >> 8)) && WriteRegister(UInt8(reg + 1), UInt8(t)) ? 1 : 0;
}

int ISensor::SetRCISExpTim(UInt16 t) { return WriteExposure(0x10, t); }
int ISensor::SetGCISExpTim(UInt16 t) { return WriteExposure(0x12, t); }
int ISensor::SetBCISExpTim(UInt16 t) { return WriteExposure(0x14, t); }

int ISensor::SetThresHold(UInt8 a, UInt8 b) { return WriteRegister(0x2E, a) && WriteRegister(0x2F, b) ? 1 : 0; }

int ISensor::CarriageHome(int* home) {
  UInt8 v = 0;
  if (!ReadRegister(kRegDeviceStatus, &v)) return kStatusIOFailed;
  // Status 08h gives 1; 09h gives 0, as the motor is still busy.
  if (home) *home = (v & (kStatusHome | kMotorBusy)) == kStatusHome ? 1 : 0;
  return 0;
}

int ISensor::GetHomeSensor(int* home) {
  UInt8 v = 0;
  if (!ReadRegister(kRegDeviceStatus, &v)) return kStatusIOFailed;
  if (home) *home = v & kStatusHome ? 1 : 0;
  return 0;
}
