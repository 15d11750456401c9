/*
 * Switches the two light sources through separate bits of register 03h, and reads the lamp state
 * from the device status register.
 */
#include "ILamp.h"

int ILamp::SetLightPWM(UInt16 value) { return WriteRegister(0x29, UInt8(value & 0xFF)); }
int ILamp::SetLampOnOff(int on) { return WriteRegisterBit(0x03, 0x10, on != 0); }
int ILamp::SetXPLampOnOff(int on) { return WriteRegisterBit(0x03, 0x20, on != 0); }

int ILamp::LampState() {
  UInt8 v = 0;
  if (!ReadRegister(kRegDeviceStatus, &v)) return 0;
  return v & 0x04 ? 1 : 0;
}

int EnableLampWatchDog(int) { return 0; }
