#include "CSimGlass.h"

#include <cstdlib>
#include <mutex>

#include "KoraSim.h"

namespace {

std::string DefaultGlassPath() {
  if (const char* env = std::getenv("KORA_SIM_GLASS")) return env;
#ifdef KORA_SIM_DEFAULT_GLASS
  return KORA_SIM_DEFAULT_GLASS;
#else
  return "";
#endif
}

constexpr UInt16 Of255(UInt8 v) { return UInt16(v * 257); }

}  // namespace

bool CSimGlass::Load(const std::string& path, std::string* why) {
  auto image = CSimGlassPNG::Read(path, why);
  if (!image) return false;
  mImage = std::move(image);
  return true;
}

bool CSimGlass::UseDefault() {
  static std::mutex lock;
  static std::shared_ptr<const CSimImage> chart;
  std::lock_guard<std::mutex> guard(lock);
  if (!chart) chart = CSimGlassPNG::Read(DefaultGlassPath(), nullptr);
  mImage = chart;
  return chart != nullptr;
}

UInt16 CSimGlass::Reflectance(UInt8 channel, SInt32 x, SInt32 y) const {
  using namespace KoraSim;
  if (strip == CSimStrip::Missing && y >= 0 && y < kGlassOrigin)
    return Of255(x % kHousingRibPitch < kHousingRibWidth ? kHousingRibValue : kHousingValue);
  if (y < kStripStart) return Of255(kFrameValue);
  if (y < kStripStart + kStripLength) {
    bool stain = strip == CSimStrip::Stained && x >= kStainFrom && x < kStainFrom + kStainWidth;
    return Of255(stain ? kStainValue : kStripValue);
  }
  if (y < kGlassOrigin) return Of255(kFrameValue);
  if (!mImage || x < 0 || channel > 2) return Of255(kLidValue);
  UInt64 col = UInt64(x) * mImage->dpi / kOpticalDPI;
  UInt64 row = UInt64(y - kGlassOrigin) * mImage->dpi / kStepsPerInch;
  if (col >= mImage->width || row >= mImage->height) return Of255(kLidValue);
  return mImage->rgb[(row * mImage->width + col) * 3 + channel];
}
