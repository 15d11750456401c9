// TW_FIX32, unit and frame conversions. Resolution 0 stands for 3200/48 dpi; results out of
// the target's range are held to it.
#pragma once
#include "MacTypes.h"
#include "TRect.h"
#include "TWAIN/TWAIN.h"

class UTwHelper {
 public:
  static TW_FIX32 FloatToFix32(float value);
  static float Fix32ToFloat(TW_FIX32 value);
  // A TW_FIX32 as the 32-bit word it is held in (Whole in the low 16 bits), and back.
  static UInt32 Fix32ToWord(TW_FIX32 value);
  static TW_FIX32 WordToFix32(UInt32 word);

  static TW_FIX32 PixelToInch(unsigned long pixels, unsigned long resolution);
  static TW_FIX32 PixelToCm(unsigned long pixels, unsigned long resolution);
  static unsigned long InchToPixel(TW_FIX32 inches, unsigned long resolution);
  static unsigned long CmToPixel(TW_FIX32 cm, unsigned long resolution);

  // Frames in pixels: 32-bit edges, so frames wider than 32767 pixels keep their size.
  static void TwFrameToRect(const TW_FRAME& frame, TRect<long>& rect);
  static void RectToTwFrame(const TRect<long>& rect, TW_FRAME& frame);
};
