// Glasses with photos on them, for the photo search: synthetic photos of our own (smooth colour
// fields and gradients, a few shapes, a thin dark line a few pixels inside each edge, a marker
// in the top-left corner, optionally a white frame), each turned about its centre and laid on
// the lid at a given place, drawn at a given resolution. With the image comes the truth: where
// each photo's corners lie on the glass and the photo as it was drawn upright.
#pragma once
#include <vector>

#include "MacTypes.h"

constexpr UInt8 kPhotoGlassLid = 240;  // what the simulator shows beyond its image

struct GlassPhoto {
  double width = 3, height = 4;       // inches, upright
  double centreX = 0, centreY = 0;    // inches from the glass's top-left corner
  double angle = 0;                   // degrees, counter-clockwise as the glass is seen
  double frame = 0;                   // inches of white frame around the picture (0: none)
  UInt32 seed = 1;
  double shade = 1;                   // the picture's colours scaled: below 1 a darker photo
};

// A block of text: rows of letter-like marks (strokes, bowls and bars of one letter height, in
// words) on a white sheet, as a printed page shows them to the scanner.
struct GlassText {
  double left = 1, top = 1, width = 6.5, height = 9;  // inches on the glass: the sheet's text area
  double letter = 0.12;                               // inches: the height of a capital
  bool sheet = true;                                  // white paper under the block
  UInt32 seed = 1;
};

struct PhotoGlassSpec {
  UInt32 dpi = 300;
  double width = 8.5, height = 11.69;  // inches: the glass
  double darkBand = 0;                 // inches of dark glass edge along the top and the left
  std::vector<GlassText> texts;        // drawn first, under the photos
  std::vector<GlassPhoto> photos;      // drawn in order, later ones on top
};

struct PhotoTruth {
  double corner[4][2];  // x, y in glass pixels of the upright top-left, top-right, bottom-right, bottom-left
  UInt32 width = 0, height = 0;  // pixels, upright
  std::vector<UInt8> rgb;        // the photo upright, 8-bit RGB
};

struct PhotoGlass {
  UInt32 width = 0, height = 0, dpi = 0;
  std::vector<UInt8> rgb;
  std::vector<PhotoTruth> photos;
};

PhotoGlass MakePhotoGlass(const PhotoGlassSpec& spec);
// The glass shipped as data/PhotoGlass.png (there at 300 dpi): three photos of 3 x 4 inches
// at 0, +7 and -12 degrees.
PhotoGlassSpec ShippedPhotoGlass(UInt32 dpi);
// A letter page: one block of text over the sheet, without photos.
PhotoGlassSpec TextPageGlass(UInt32 dpi);
// A page with one large photo (5 x 4 inches, upright, its centre at 4.25, 3.5) over a short block
// of text 7 inches down.
PhotoGlassSpec PhotoAndTextGlass(UInt32 dpi);
// An 8-bit RGB PNG stating its resolution; false on failure.
bool WritePhotoGlassPNG(const PhotoGlass& glass, const char* path);
// Reflectances as the scanner hands them over through its output gamma.
std::vector<UInt8> ThroughGamma(const std::vector<UInt8>& samples, double gamma);
