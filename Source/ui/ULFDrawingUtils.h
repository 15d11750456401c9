// Drawing utilities of the driver's windows. They keep no offscreen images yet.
#pragma once

class ULFDrawingUtils {
 public:
  ULFDrawingUtils() = delete;
  // Frees the offscreen images the utilities keep.
  static void Terminate();
};
