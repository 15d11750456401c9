// What lies under the sensor: the dark frame and white strip near home and the document on the
// glass, an RGB image of linear reflectance placed with its top-left corner at (0, kGlassOrigin).
// Images are shared and never changed once made, so the default chart is read once per process.
#pragma once
#include <memory>
#include <string>

#include "CSimGlassPNG.h"
#include "MacTypes.h"

// The calibration strip as it is, or stained across part of its width, or gone: then the bare
// housing shows from the home sensor to the glass, a grey with darker ribs.
enum class CSimStrip : UInt8 { Normal, Stained, Missing };

class CSimGlass {
 public:
  // False, and why, when the file is not a PNG the glass takes; the glass is left as it was.
  bool Load(const std::string& path, std::string* why);
  void Set(std::shared_ptr<const CSimImage> image) { mImage = std::move(image); }
  bool UseDefault();
  // Reflectance of 65535 at sensor pixel x and step y, channel 0-2.
  UInt16 Reflectance(UInt8 channel, SInt32 x, SInt32 y) const;
  // Its mean over sensor pixels [x, x + width) and steps [y, y + height): what a sample of that
  // footprint sees.
  UInt16 Mean(UInt8 channel, SInt32 x, UInt32 width, SInt32 y, UInt32 height) const;

  CSimStrip strip = CSimStrip::Normal;

 private:
  std::shared_ptr<const CSimImage> mImage;
};
