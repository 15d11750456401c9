// The light sources: the reflective LEDs and the transparency lamp (register 03h) and the
// light PWM (29h).
#pragma once
#include "UsbScan.h"

class ILamp : public virtual UsbScan {
 public:
  // 1 or 0.
  int SetLightPWM(UInt16 value);
  int SetLampOnOff(int on);
  int SetXPLampOnOff(int on);
  // 1 when register 41h reports the lamp on; 0 when off or unreadable.
  int LampState();
};

int EnableLampWatchDog(int on);
