// Draws a glass with photos: make-photo-glass <out.png> [dpi, default 300]
//   [--photo W,H,X,Y,ANGLE[,FRAME[,SEED]]]... [--text L,T,W,H[,LETTER[,SEED]]]... [--band INCHES]
// Without --photo or --text the glass is the shipped one (three photos at 0, +7 and -12
// degrees). --text lays a white sheet with a block of text (LETTER: a capital's height).
// Sizes and places are inches; X, Y the photo's centre from the glass's top-left corner.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PhotoGlass.h"

namespace {

// Up to `count` comma-separated numbers into v (which holds the defaults); how many were read,
// or -1 when the text is not such a list.
int ParseNumbers(const char* text, double* v, int count) {
  int n = 0;
  for (const char* s = text; n < count && *s;) {
    char* end = nullptr;
    v[n++] = std::strtod(s, &end);
    if (end == s) return -1;
    s = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return -1;
  }
  return n;
}

bool ParsePhoto(const char* text, GlassPhoto& p) {
  double v[7] = {0, 0, 0, 0, 0, 0, 1};
  const int n = ParseNumbers(text, v, 7);
  if (n < 5 || v[0] <= 0 || v[1] <= 0 || v[5] < 0) return false;
  p.width = v[0], p.height = v[1], p.centreX = v[2], p.centreY = v[3], p.angle = v[4], p.frame = v[5];
  p.seed = UInt32(v[6]);
  return true;
}

bool ParseText(const char* text, GlassText& t) {
  double v[6] = {0, 0, 0, 0, 0.12, 1};
  const int n = ParseNumbers(text, v, 6);
  if (n < 4 || v[2] <= 0 || v[3] <= 0 || v[4] <= 0) return false;
  t.left = v[0], t.top = v[1], t.width = v[2], t.height = v[3], t.letter = v[4];
  t.seed = UInt32(v[5]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s out.png [dpi] [--photo W,H,X,Y,ANGLE[,FRAME[,SEED]]]... [--text L,T,W,H[,LETTER[,SEED]]]... "
                 "[--band INCHES]\n",
                 argv[0]);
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
    GlassText t;
    if (std::strcmp(argv[i], "--photo") == 0 && i + 1 < argc && ParsePhoto(argv[i + 1], p)) {
      if (!own) spec.photos.clear(), own = true;
      spec.photos.push_back(p);
      ++i;
    } else if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc && ParseText(argv[i + 1], t)) {
      if (!own) spec.photos.clear(), own = true;
      spec.texts.push_back(t);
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
