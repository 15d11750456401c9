// Draws a glass with photos: make-photo-glass <out.png> [dpi, default 300]
//   [--photo W,H,X,Y,ANGLE[,FRAME[,SEED]]]... [--band INCHES]
// Without --photo the glass is the shipped one (three photos at 0, +7 and -12 degrees).
// Sizes and places are inches; X, Y the photo's centre from the glass's top-left corner.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PhotoGlass.h"

namespace {

bool ParsePhoto(const char* text, GlassPhoto& p) {
  double v[7] = {0, 0, 0, 0, 0, 0, 1};
  int n = 0;
  for (const char* s = text; n < 7 && *s;) {
    char* end = nullptr;
    v[n++] = std::strtod(s, &end);
    if (end == s) return false;
    s = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return false;
  }
  if (n < 5 || v[0] <= 0 || v[1] <= 0 || v[5] < 0) return false;
  p.width = v[0], p.height = v[1], p.centreX = v[2], p.centreY = v[3], p.angle = v[4], p.frame = v[5];
  p.seed = UInt32(v[6]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s out.png [dpi] [--photo W,H,X,Y,ANGLE[,FRAME[,SEED]]]... [--band INCHES]\n", argv[0]);
    return 2;
  }
  UInt32 dpi = 300;
  int i = 2;
  if (i < argc && argv[i][0] != '-') dpi = UInt32(std::strtoul(argv[i++], nullptr, 10));
  if (dpi < 30 || dpi > 1200) {
    std::fprintf(stderr, "dpi between 30 and 1200\n");
    return 2;
  }
  PhotoGlassSpec spec = ShippedPhotoGlass(dpi);
  bool own = false;
  for (; i < argc; ++i) {
    GlassPhoto p;
    if (std::strcmp(argv[i], "--photo") == 0 && i + 1 < argc && ParsePhoto(argv[i + 1], p)) {
      if (!own) spec.photos.clear(), own = true;
      spec.photos.push_back(p);
      ++i;
    } else if (std::strcmp(argv[i], "--band") == 0 && i + 1 < argc) {
      spec.darkBand = std::strtod(argv[++i], nullptr);
    } else {
      std::fprintf(stderr, "bad argument %s\n", argv[i]);
      return 2;
    }
  }
  if (!WritePhotoGlassPNG(MakePhotoGlass(spec), argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
