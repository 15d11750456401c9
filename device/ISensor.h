// The contact image sensor: its timing (line period, dummy pixels, the red, green and blue LED
// exposure ends), the line-art thresholds, and the home sensor.
#pragma once
#include "UsbScan.h"

class ISensor : public virtual UsbScan {
 public:
  virtual ~ISensor() = default;
  // 1 or 0. An exposure's high byte is written first; a failure stops before the low byte.
  virtual int SetCCDDummyPixel(UInt8 n);
  virtual int SetTGPeriod(UInt16 period);
  virtual int SetRCISExpTim(UInt16 t);
  virtual int SetGCISExpTim(UInt16 t);
  virtual int SetBCISExpTim(UInt16 t);
  virtual int SetThresHold(UInt8 a, UInt8 b);

  // 0 or 155. Home: at home and not busy (register 41h bits 3 and 0).
  int CarriageHome(int* home);
  int GetHomeSensor(int* home);

 private:
  int WriteExposure(UInt8 reg, UInt16 t);
};
