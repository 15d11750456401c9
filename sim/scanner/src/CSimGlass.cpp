/*
 * Answers what the sensor sees at a place, from the frame and strip before kGlassOrigin and the
 * document after it. Reflectance samples one point; Mean averages a footprint, using Reflectance
 * before the glass and weighing image pixels itself beyond it. Wherever the image does not reach,
 * the lid's value stands in, so a glass without an image still gives readings.
 */
#include "CSimGlass.h"

#include <algorithm>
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

// Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 gives 65535 and 128 gives
// 32896.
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
  // A failed read is not remembered, so the next call tries again; meanwhile mImage becomes null,
  // whereas a failed Load keeps the old image.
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
  // Rounds down to the image pixel: at a quarter of kOpticalDPI, x = 10 falls in column 2.
  UInt64 col = UInt64(x) * mImage->dpi / kOpticalDPI;
  UInt64 row = UInt64(y - kGlassOrigin) * mImage->dpi / kStepsPerInch;
  if (col >= mImage->width || row >= mImage->height) return Of255(kLidValue);
  return mImage->rgb[(row * mImage->width + col) * 3 + channel];
}

// The document's part is weighed exactly, by how much of each of its pixels the footprint
// covers (lengths scaled by the image's resolution, so they are whole numbers); before the
// document the strip and the frame change only along the glass, and a step's value across the
// footprint is taken from its middle.
UInt16 CSimGlass::Mean(UInt8 channel, SInt32 x, UInt32 width, SInt32 y, UInt32 height) const {
  using namespace KoraSim;
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  const UInt64 dpi = mImage ? mImage->dpi : kOpticalDPI;
  const SInt64 end = SInt64(y) + height;
  UInt64 sum = 0, weight = 0;
  for (SInt64 at = y; at < end && at < kGlassOrigin; ++at) {
    // One sensor pixel by one step measures dpi by dpi in the scaled units used below, so both
    // parts of the footprint weigh alike.
    const UInt64 w = UInt64(width) * dpi * dpi;
    sum += Reflectance(channel, x + SInt32(width / 2), SInt32(at)) * w;
    weight += w;
  }
  const SInt64 from = std::max<SInt64>(y, kGlassOrigin);
  if (from < end) {
    const SInt64 y0 = (from - kGlassOrigin) * SInt64(dpi), y1 = (end - kGlassOrigin) * SInt64(dpi);
    const SInt64 x0 = SInt64(x) * SInt64(dpi), x1 = (SInt64(x) + width) * SInt64(dpi);
    const SInt64 cellX = kOpticalDPI, cellY = kStepsPerInch;
    // Rounds towards minus infinity. Plain division would turn -1 / 4 into 0 and lose the lid's
    // share left of the image.
    auto down = [](SInt64 a, SInt64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    for (SInt64 row = y0 / cellY; row * cellY < y1; ++row) {
      const SInt64 oy = std::min(y1, (row + 1) * cellY) - std::max(y0, row * cellY);
      for (SInt64 col = down(x0, cellX); col * cellX < x1; ++col) {
        // The overlap of footprint and pixel: with cells of 4, a span from 3 to 5 gives columns 0
        // and 1 a length of 1 each.
        const SInt64 ox = std::min(x1, (col + 1) * cellX) - std::max(x0, col * cellX);
        const bool inside = mImage && channel < 3 && col >= 0 && col < SInt64(mImage->width) && row < SInt64(mImage->height);
        const UInt64 v = inside ? mImage->rgb[(UInt64(row) * mImage->width + UInt64(col)) * 3 + channel] : Of255(kLidValue);
        sum += v * UInt64(ox) * UInt64(oy);
        weight += UInt64(ox) * UInt64(oy);
      }
    }
  }
  // Adding half the weight rounds to nearest: a sum of 7 over a weight of 2 gives 4.
  return UInt16((sum + weight / 2) / weight);
}
