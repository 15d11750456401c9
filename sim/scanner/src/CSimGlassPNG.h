// Reading a document for the glass from a PNG file. The file's samples are encoded values; the
// sensor sees reflectance, so they are decoded to linear reflectance by the file's own colour
// information: its ICC profile (iCCP), else its sRGB chunk, else its gamma (gAMA), else as
// sRGB, the encoding of a file that says nothing. 8- and 16-bit, grey, palette and RGB files
// are taken; alpha is ignored.
//
// The file is untrusted: a header larger than the glass at the sensor's resolution, or one that
// the file's size cannot hold, is refused before any image memory is taken, and libpng reads
// with its size limits set.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

struct CSimImage {
  UInt32 width = 0, height = 0, dpi = 0;
  std::vector<UInt16> rgb;  // linear reflectance of 65535, red, green, blue
};

namespace CSimGlassPNG {

// The largest document: the glass at 1200 dpi, the sensor's width by the carriage's travel.
constexpr UInt32 kMaxWidth = 10208;
constexpr UInt32 kMaxHeight = 14032;

// Null, and why, when the file cannot be read or is refused.
std::shared_ptr<const CSimImage> Read(const std::string& path, std::string* why);

}  // namespace CSimGlassPNG
