// The tone page's record of every tone setting of one image, and the tone files that carry it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Files.h"
#include "MacTypes.h"

constexpr OSType kToneKindColor = FOUR_CHAR("ColO");
constexpr OSType kToneKindGray = FOUR_CHAR("GraY");
constexpr uint32_t kToneInfoVersion = 7;
constexpr int kToneChannels = 4;     // master, red, green, blue
constexpr int kTonePointSlots = 15;  // the curve editor keeps at most this many points
constexpr size_t kToneInfoSize = 412;
constexpr short kToneStrings = 16025;  // 1 open title, 2 save title, 3/4 name suffix, 5/6 format
constexpr short kToneIconColor = 18001;
constexpr short kToneIconGray = 18002;

// 0 brightness and contrast, 1 gamma, 2 black, middle and white points, 3 custom curve.
enum EToneMode : int32_t { kToneModeNone = -1, kToneModeBrightness = 0, kToneModeGamma = 1, kToneModePoints = 2,
                           kToneModeCurve = 3 };

struct SToneInfoPoint {
  uint16_t v;  // output level
  uint16_t h;  // input level
};

// Host order in memory with the offsets of the stored form: images keep it as plain bytes.
// The doubles lie off their natural alignment: read and write them by value, never bind a
// reference or pointer to one.
#pragma pack(push, 4)
struct SToneInfo {
  uint32_t kind;
  uint32_t version;
  int32_t toneMode;
  uint32_t brightness[kToneChannels];
  uint32_t contrast[kToneChannels];
  double gamma[kToneChannels];
  uint32_t blackPoint[kToneChannels];
  uint32_t middlePoint[kToneChannels];
  uint32_t whitePoint[kToneChannels];
  SToneInfoPoint points[kToneChannels][kTonePointSlots];
  int16_t pointCount[kToneChannels];
  uint16_t specialCurve[kToneChannels];  // 1 to 4 a built-in curve, 5 edited by hand
  double reciprocalGamma[kToneChannels];
};
#pragma pack(pop)
static_assert(sizeof(SToneInfo) == kToneInfoSize, "tone record size");
static_assert(offsetof(SToneInfo, gamma) == 44 && offsetof(SToneInfo, points) == 124 &&
                  offsetof(SToneInfo, pointCount) == 364 && offsetof(SToneInfo, reciprocalGamma) == 380,
              "tone record offsets");

namespace UToneInfo {

// The record kind of a colour mode (capability 0x8001): 3, 4 and 5 are colour.
OSType KindOfColorMode(uint32_t colorMode);
void Default(SToneInfo& info, uint32_t colorMode);
// Version 7, a kind that fits the colour mode and point counts the curve editor can hold.
bool Acceptable(const SToneInfo& info, uint32_t colorMode);

// In place, every field and every point slot whatever the counts.
void SwapHostToBig(SToneInfo* info);
void SwapBigToHost(SToneInfo* info);
void ToBigEndian(const SToneInfo& info, uint8_t out[kToneInfoSize]);
SToneInfo FromBigEndian(const uint8_t in[kToneInfoSize]);

// A tone file: the big-endian record as its data fork, the kind as type, creator '????' and
// the kind's custom icon. The new file is written beside an existing one and takes its place
// only when complete.
OSErr WriteFile(const FSSpec& spec, const SToneInfo& info);
// eofErr for a data fork shorter than a record.
OSErr ReadFile(const FSSpec& spec, SToneInfo& info);

}  // namespace UToneInfo
