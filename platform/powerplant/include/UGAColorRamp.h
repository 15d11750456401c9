// The class library's grey appearance ramp: 0 white to 13 black.
#pragma once
#include "Quickdraw.h"

// Turns a grey step into an RGB colour whose three components are equal, by way of a fixed table.
class UGAColorRamp {
 public:
  UGAColorRamp() = delete;
  static RGBColor GetColor(UInt8 index) {
    static const UInt16 kRamp[14] = {0xFFFF, 0xEEEE, 0xDDDD, 0xCCCC, 0xBBBB, 0xAAAA, 0x9999,
                                     0x8888, 0x7777, 0x6666, 0x5555, 0x4444, 0x2222, 0x0000};
    // Clamped, so 200 gives step 13, black, instead of reading past the table.
    const UInt16 v = kRamp[index > 13 ? 13 : index];
    return {v, v, v};
  }
  static RGBColor GetBlackColor() { return GetColor(13); }
  static RGBColor GetWhiteColor() { return GetColor(0); }
};
