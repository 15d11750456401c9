// The device: opening and closing it through the USB access bundle, and a handful of register
// shortcuts (status, bus width, line period, motor PWM, the GPIO control bit).
#pragma once
#include "UsbScan.h"

class IDevice : public virtual UsbScan {
 public:
  // 1 when the device is open.
  int OpenDevice(const char* path);
  void CloseDevice();
  int BindDevice(char** path);

  int GetDeviceStatus(UInt8* status);
  int Enable16BitsBus(int on);
  int SetLinePeriod(UInt16 period);
  // 0 for success or status 155.
  int SetPHFREQ(UInt8 value);
  int SetMTRPWM(UInt8 value, int applyStepMode);
  int SetFASTPWM(UInt8 value, int applyStepMode);
  // set 1: remember register 6Bh (once) and drive its bit 1 from data bit 0; otherwise put
  // the remembered value back. 1 or 0.
  int SetGPIOCntrolData(UInt16 data, int set);
};
