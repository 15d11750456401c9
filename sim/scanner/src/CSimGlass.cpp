#include "CSimGlass.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "KoraSim.h"

namespace {

UInt32 BigEndian32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// The resolution a PNG states in its pHYs chunk (pixels per metre), 0 when it states none.
UInt32 StatedDPI(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  UInt8 head[8];
  UInt32 dpi = 0;
  if (std::fread(head, 1, 8, f) == 8) {
    for (;;) {
      UInt8 chunk[8];
      if (std::fread(chunk, 1, 8, f) != 8) break;
      UInt32 length = BigEndian32(chunk);
      if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0) break;
      if (std::memcmp(chunk + 4, "pHYs", 4) == 0 && length == 9) {
        UInt8 body[9];
        if (std::fread(body, 1, 9, f) == 9 && body[8] == 1)
          dpi = UInt32((double(BigEndian32(body)) * 0.0254) + 0.5);
        break;
      }
      if (std::fseek(f, long(length) + 4, SEEK_CUR) != 0) break;
    }
  }
  std::fclose(f);
  return dpi;
}

std::string DefaultGlassPath() {
  if (const char* env = std::getenv("KORA_SIM_GLASS")) return env;
#ifdef KORA_SIM_DEFAULT_GLASS
  return KORA_SIM_DEFAULT_GLASS;
#else
  return "";
#endif
}

}  // namespace

std::shared_ptr<const CSimImage> CSimGlass::ReadPNG(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
  image.format = PNG_FORMAT_RGB;
  auto out = std::make_shared<CSimImage>();
  out->width = image.width;
  out->height = image.height;
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  UInt32 dpi = StatedDPI(path);
  out->dpi = dpi ? dpi : KoraSim::kDefaultGlassDPI;
  return out;
}

bool CSimGlass::Load(const std::string& path) {
  auto image = ReadPNG(path);
  if (!image) return false;
  mImage = std::move(image);
  return true;
}

bool CSimGlass::UseDefault() {
  static std::mutex lock;
  static std::shared_ptr<const CSimImage> chart;
  std::lock_guard<std::mutex> guard(lock);
  if (!chart) chart = ReadPNG(DefaultGlassPath());
  mImage = chart;
  return chart != nullptr;
}

UInt8 CSimGlass::Value(UInt8 channel, SInt32 x, SInt32 y) const {
  using namespace KoraSim;
  if (y < kStripStart) return kFrameValue;
  if (y < kStripStart + kStripLength) return kStripValue;
  if (y < kGlassOrigin) return kFrameValue;
  if (!mImage || x < 0 || channel > 2) return kLidValue;
  UInt64 col = UInt64(x) * mImage->dpi / kOpticalDPI;
  UInt64 row = UInt64(y - kGlassOrigin) * mImage->dpi / kStepsPerInch;
  if (col >= mImage->width || row >= mImage->height) return kLidValue;
  return mImage->rgb[(row * mImage->width + col) * 3 + channel];
}
