// What lies under the sensor: the dark frame and white strip near home and the document on the
// glass, an RGB image placed with its top-left corner at (0, kGlassOrigin). Images are shared
// and never changed once made, so the default chart is read once per process.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

struct CSimImage {
  UInt32 width = 0, height = 0, dpi = 0;
  std::vector<UInt8> rgb;
};

class CSimGlass {
 public:
  // False when the file is not a readable PNG.
  bool Load(const std::string& path);
  void Set(std::shared_ptr<const CSimImage> image) { mImage = std::move(image); }
  bool UseDefault();
  // Reflectance of 255 at sensor pixel x and step y, channel 0-2.
  UInt8 Value(UInt8 channel, SInt32 x, SInt32 y) const;

  static std::shared_ptr<const CSimImage> ReadPNG(const std::string& path);

 private:
  std::shared_ptr<const CSimImage> mImage;
};
