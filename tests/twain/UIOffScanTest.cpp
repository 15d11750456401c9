// The host program scans a grey patch without user interface: the host's brightness reaches
// the pixels once.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PngFile.h"
#include "TestRoot.h"

namespace {

bool WriteGreyPatch(const std::string& path, unsigned size, png_byte level) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = size;
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixels(size_t(size) * size, level);
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// The grey level at the centre of a scan, or -1.
int CentrePixel(const std::string& path) {
  KoraPngPixels image;
  if (!KoraReadPng(path, 1, &image)) return -1;
  return image.At(image.width / 2, image.height / 2);
}

int Scan(const KoraTestRoot& root, const std::string& glass, const std::string& set, const std::string& out) {
  const std::string command = std::string("'") + KORA_SCAN_EXE + "' --root '" + root.Path() + "' --glass '" + glass +
                              "' -m grey -r 75 -x 20 -y 20 " + set + " --out '" + out + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  return CentrePixel(out);
}

// Mid-grey on the glass (128, sRGB: reflectance 0.216) comes out at 112 with brightness and
// contrast neutral: the curve's gamma 1.8 puts it there from a device level
// v = 65535 (112 / 255)^1.8, about 14900 (the shading's white lies a little above the strip's,
// so the level is some 5 % above 0.216 x 65535). The host's brightness 148 is the device's 107,
// which bends a level below 32768 to 107^2 x 65536 v / (16384 x 65536 - 256 x 21 v): 11254,
// and 255 (11254 / 65535)^(1 / 1.8) = 96. Applied twice the level would fall to about 8334 and
// the pixel to 81.
TEST(UIOffScan, TheHostsBrightnessReachesAScannedGreyPatchOnce) {
  KoraTestRoot root;
  const std::string glass = root.Path() + "/grey.png";
  ASSERT_TRUE(WriteGreyPatch(glass, 400, 128));
  EXPECT_NEAR(Scan(root, glass, "", root.Path() + "/neutral.png"), 112, 1);
  EXPECT_NEAR(Scan(root, glass, "--set ICAP_BRIGHTNESS=148", root.Path() + "/darker.png"), 96, 1);
}

}  // namespace
