// The optical path from reflectance to a raw sample: the LEDs (each lit from 23 to its
// exposure end within the line period), the sensor's pixels (signal proportional to on-time
// times reflectance times the pixel's sensitivity, plus its dark level, which grows linearly
// with the line period), and the analogue front end (offset added, gain applied, digitised to
// its bit depth, left-justified in 16 bits).
//
// In 12-bit counts: v = ((k_c x t_on x r / 255) x s + dark + offset_c) x gain_c / 147, with k of
// 1.00, 0.95, 0.90 counts per on-time unit for red, green, blue, s the pixel's sensitivity
// (1 for the nominal pixel), dark about 6 + period / 1500, offset = +-magnitude / 16 (register
// 20h-22h, sign 24h-26h) and gain code 28h-2Ah. The shipped front-end settings (offset E1h,
// gain 93h) give an offset of +14 counts and a gain of 1.
#pragma once
#include "CSimSensor.h"

struct CSimOptics {
  bool lampOn = false;
  UInt32 onTime[3] = {};  // line-period units the LED is lit
  UInt32 period = 0;
  SInt32 offset16[3] = {};  // offset in 1/16 counts
  UInt32 gain[3] = {};
  UInt32 adcBits = 12;
  const CSimSensor* sensor = nullptr;  // none: every pixel nominal

  // channel 0 red, 1 green, 2 blue; a sample over optical pixels [x, x + width), or the
  // nominal pixel at CSimSensor::kNominal.
  // Reflectance of 65535.
  UInt16 Sample(UInt8 channel, UInt16 reflectance, SInt32 x = CSimSensor::kNominal, UInt32 width = 1) const;
};
