// Shared by the multi-crop thread tests: a root of the test's own whose Preferences folder holds
// the parameter file (without a controller the driver folder is the Preferences folder itself),
// the framework's resources open for its name, and images of generated glasses as the
// statics take them.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CMultiCropThread.h"
#include "FrameworkResources.h"
#include "SearchFixture.h"
#include "TextUtils.h"

namespace mc {

class CropRoot {
 public:
  CropRoot() {
    Str255 name{};
    GetIndString(name, 16200, 6);
    mFile = mRoot.Path() + "/Library/Preferences/" + std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    std::ifstream in(ShippedParamPath());
    std::stringstream text;
    text << in.rdbuf();
    mShipped = text.str();
    Write(mShipped);
    param = MC_PARAM{};
  }
  bool ResourcesOpen() const { return mResources.Open(); }
  const std::string& File() const { return mFile; }
  // The shipped file with lines added at its end (a later line wins).
  void Write(const std::string& text, const std::string& more = "") const {
    std::ofstream out(mFile, std::ios::trunc);
    out << text << more;
  }
  void WriteShippedWith(const std::string& more) const { Write(mShipped, more); }
  void Remove() const { std::remove(mFile.c_str()); }

 private:
  KoraTestRoot mRoot;
  FrameworkResources mResources;
  std::string mFile;
  std::string mShipped;
};

// A glass as the statics take it, rows of 3 bytes a pixel (1 for grey).
struct Image {
  SMCImageInfo info{};
  std::vector<uint8_t> pixels;
};

inline Image AsImage(const Prescan& p, uint32_t xRes, uint32_t yRes) {
  Image im;
  im.pixels = p.pixels;
  im.info = SMCImageInfo{p.info.bitsPerPixel == 24 ? 3u : 1u, p.info.width, p.info.height, p.info.rowBytes, xRes,
                         yRes, 0, 0, nullptr};
  return im;
}

inline SMCImageInfo Bind(Image& im) {
  im.info.pixels = im.pixels.data();
  return im.info;
}

}  // namespace mc
