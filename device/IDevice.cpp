#include "IDevice.h"

#include "DriverRecords.h"
#include "USBAccessBundle.h"

namespace {

UInt8 StepMode(UInt8 value, int apply, UInt8 mode) {
  if (!apply) return value;
  if (mode == 1) return value & 0x3F;
  if (mode == 2) return UInt8((value & 0x3F) | 0x40);
  return value;
}

}  // namespace

int IDevice::OpenDevice(const char* path) {
  if (mContext) CloseDevice();  // a device opened twice is not left open behind the new one
  if (!load_driver(path)) return 0;
  UInt16 version = 0;
  mContext = OpenUSBScannerDriver(&gScannerUSBDesc, &version);
  if (!mContext) return 0;
  mVersion = version;
  GetDeviceFeatures();
  return 1;
}

void IDevice::CloseDevice() {
  CloseUSBScannerDriver(mContext);
  mContext = nullptr;
  unload_driver();
}

int IDevice::BindDevice(char**) { return 1; }

int IDevice::GetDeviceStatus(UInt8* status) { return ReadRegister(kRegDeviceStatus, status); }

int IDevice::Enable16BitsBus(int on) { return WriteUsbRegister(kUSBRegBusWidth, on ? 0x79 : 0x78); }

int IDevice::SetLinePeriod(UInt16 period) {
  if (!WriteTwiRegister(kRegLinePeriod, period)) return 0;
  mLinePeriod = period;
  return 1;
}

int IDevice::SetPHFREQ(UInt8 value) { return WriteRegister(kRegPHFREQ, value) ? 0 : kStatusIOFailed; }

int IDevice::SetMTRPWM(UInt8 value, int applyStepMode) {
  return WriteRegister(kRegMTRPWM, StepMode(value, applyStepMode, gScanStepMode)) ? 0 : kStatusIOFailed;
}

int IDevice::SetFASTPWM(UInt8 value, int applyStepMode) {
  return WriteRegister(kRegFASTPWM, StepMode(value, applyStepMode, gFastStepMode)) ? 0 : kStatusIOFailed;
}

// The original value is taken only by the first change, so a restore after several changes
// still returns the register to what it was before them.
int IDevice::SetGPIOCntrolData(UInt16 data, int set) {
  if (set == 1) {
    if (!GPIO_setFlag) {
      bReg6b_GPIO_ControlData = mRegCache[kRegGPIOControl].value;
      GPIO_setFlag = 1;
    }
    UInt8 v = mRegCache[kRegGPIOControl].value;
    v = data & 1 ? UInt8(v | 0x02) : UInt8(v & ~0x02);
    return WriteRegister(kRegGPIOControl, v);
  }
  if (!GPIO_setFlag) return 1;
  if (!WriteRegister(kRegGPIOControl, bReg6b_GPIO_ControlData)) return 0;
  GPIO_setFlag = 0;
  return 1;
}
