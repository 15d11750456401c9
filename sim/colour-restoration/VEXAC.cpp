// The colour restoration library's stand-in.
//
// Entry points:
//   VEXACInciry    measure an area into a correction block
//   VEXACExecute   correct one line with a block
//
// Fading lifts each dye's black and lowers its white by its own amount, which both flattens
// the picture and tints it. The measurement takes each channel's histogram over the area and
// finds the levels below which 0.5 % and above which 0.5 % of the pixels lie; the correction
// stretches each channel so that those levels become black and white again, blended with the
// unchanged value by the level (one third, two thirds, all). It is kept as a table of 256
// 16-bit outputs per channel in the first record of the block; 16-bit samples interpolate
// between its entries. A channel whose levels lie too close together stays as it is.
#include "VEXAC.h"

#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x56584143;  // marks a block this library filled
constexpr uint32_t kVersion = 1;
constexpr double kClipShare = 0.005;
constexpr int kMinSpan = 8;  // of 255

// Record 1: three f64 strengths, magic, version, level, then the table [256][3] as u32.
constexpr size_t kStrengthAt = 0;
constexpr size_t kMagicAt = 24;
constexpr size_t kVersionAt = 28;
constexpr size_t kLevelAt = 32;
constexpr size_t kTableAt = 36;

uint32_t GetU32(const unsigned char* b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}
void PutU32(unsigned char* b, size_t at, uint32_t v) { std::memcpy(b + at, &v, 4); }

uint16_t Sample16(const unsigned char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

int Level(const uint32_t* histogram, uint64_t total, double share, bool fromTop) {
  const uint64_t limit = uint64_t(double(total) * share);
  uint64_t sum = 0;
  for (int i = 0; i < 256; ++i) {
    const int bin = fromTop ? 255 - i : i;
    sum += histogram[bin];
    if (sum > limit) return bin;
  }
  return fromTop ? 0 : 255;
}

}  // namespace

uint32_t VEXACInciry(void*, uint32_t, const char*, const uint16_t*, void* block, uint16_t level,
                     const tagVEXAC_AREA_INFO* area, const void* firstPixel) {
  if (!block || !area || !firstPixel) return kVEXACNullArgument;
  if (area->samplesPerPixel != 3) return kVEXACBadSamples;
  if (area->bitsPerSample != 8 && area->bitsPerSample != 16) return kVEXACBadBits;
  if (area->width == 0) return kVEXACNoWidth;
  if (area->height == 0) return kVEXACNoHeight;
  const uint32_t bytes = area->bitsPerSample / 8;
  if (uint64_t(area->rowBytes) < uint64_t(area->width) * 3 * bytes) return kVEXACShortRows;
  if (level > 2) return kVEXACBadLevel;

  uint32_t histogram[3][256] = {};
  const unsigned char* rows = static_cast<const unsigned char*>(firstPixel);
  for (uint32_t y = 0; y < area->height; ++y) {
    const unsigned char* p = rows + size_t(y) * area->rowBytes;
    for (uint32_t x = 0; x < area->width; ++x)
      for (int c = 0; c < 3; ++c, p += bytes) ++histogram[c][bytes == 1 ? *p : Sample16(p) >> 8];
  }
  const uint64_t total = uint64_t(area->width) * area->height;
  const double strength = (level + 1) / 3.0;

  unsigned char* b = static_cast<unsigned char*>(block);
  std::memset(b, 0, kVEXACBlockSize);
  for (int c = 0; c < 3; ++c) {
    const int lo = Level(histogram[c], total, kClipShare, false);
    const int hi = Level(histogram[c], total, kClipShare, true);
    const double s = hi - lo >= kMinSpan ? strength : 0;
    std::memcpy(b + kStrengthAt + 8 * c, &s, 8);
    for (int i = 0; i < 256; ++i) {
      double stretched = s > 0 ? double(i - lo) / double(hi - lo) : i / 255.0;
      if (stretched < 0) stretched = 0;
      if (stretched > 1) stretched = 1;
      const double v = i / 255.0 + s * (stretched - i / 255.0);
      PutU32(b, kTableAt + 4 * (3 * size_t(i) + c), uint32_t(v * 65535 + 0.5));
    }
  }
  PutU32(b, kMagicAt, kMagic);
  PutU32(b, kVersionAt, kVersion);
  PutU32(b, kLevelAt, level);
  PutU32(b, kVEXACRecordSize + kMagicAt, kMagic);
  PutU32(b, kVEXACRecordSize + kVersionAt, kVersion);
  return 0;
}

uint32_t VEXACExecute(const void* block, const tagVEXAC_LINE_INFO* line, const void* input, void* output) {
  if (!block || !line || !input || !output) return kVEXACNullArgument;
  if (line->samplesPerPixel != 3) return kVEXACBadSamples;
  if (line->bitsPerSample != 8 && line->bitsPerSample != 16) return kVEXACBadBits;
  if (line->width == 0) return kVEXACNoWidth;
  const uint32_t bytes = line->bitsPerSample / 8;
  if (uint64_t(line->rowBytes) < uint64_t(line->width) * 3 * bytes) return kVEXACShortRows;
  const unsigned char* b = static_cast<const unsigned char*>(block);
  if (GetU32(b, kMagicAt) != kMagic || GetU32(b, kVersionAt) != kVersion) return kVEXACBadBlock;

  uint32_t table[256][3];
  std::memcpy(table, b + kTableAt, sizeof table);
  const unsigned char* s = static_cast<const unsigned char*>(input);
  unsigned char* d = static_cast<unsigned char*>(output);
  const size_t samples = size_t(line->width) * 3;
  if (bytes == 1) {
    for (size_t i = 0; i < samples; ++i) d[i] = static_cast<unsigned char>((table[s[i]][i % 3] * 255 + 32767) / 65535);
    return 0;
  }
  for (size_t i = 0; i < samples; ++i) {
    // The sample's place between the table's entries, in 1/256 of a step.
    const uint32_t at = uint32_t(Sample16(s + 2 * i)) * 255 * 256 / 65535;
    const int bin = int(at >> 8), c = int(i % 3);
    const uint32_t a = table[bin][c], z = table[bin < 255 ? bin + 1 : 255][c];
    const int64_t out = int64_t(a) + (int64_t(z) - int64_t(a)) * int64_t(at & 255) / 256;
    const uint16_t o = uint16_t(out < 0 ? 0 : out > 65535 ? 65535 : out);
    std::memcpy(d + 2 * i, &o, 2);
  }
  return 0;
}
