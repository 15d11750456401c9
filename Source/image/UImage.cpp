// The image utilities.
#include "UImage.h"

#include <cstring>

#include "MacMemory.h"
#include "UException.h"
#include "kNewPtr.h"

namespace {

// The bending points last translated; the tone-curve engine reads them.
KunekuneData sBendingPoints;

constexpr long kMaxCurveEntries = 65536;

// A block from kNewPtr freed at the end of its scope.
class StCurveBlock {
 public:
  explicit StCurveBlock(long entries)
      : mBlock(reinterpret_cast<tagMRGBSETD*>(kNewPtr(entries * long(sizeof(tagMRGBSETD))))) {}
  ~StCurveBlock() { kDisposePtr(reinterpret_cast<char*>(mBlock)); }
  StCurveBlock(const StCurveBlock&) = delete;
  StCurveBlock& operator=(const StCurveBlock&) = delete;
  tagMRGBSETD* Get() const { return mBlock; }

 private:
  tagMRGBSETD* mBlock;
};

void ThrowMemError() {
  const OSErr err = MemError();
  Throw_(err != noErr ? err : memFullErr);
}

void FillIdentity(tagMRGBSETD* curve, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i)
    for (auto& v : curve[i].value) v = uint32_t(i);
}

// A neutral 256-entry engine record: every channel's settings leave the curve as it is.
tagMAKETONEPARAM NeutralParam256() {
  tagMAKETONEPARAM p{};
  p.entries = 256;
  p.outputRange = 256;
  for (int ch = 0; ch < 4; ++ch) {
    p.black[ch] = 0;
    p.middle[ch] = 128;
    p.white[ch] = 255;
    p.brightness[ch] = 128;
    p.contrast[ch] = 128;
    p.balance[ch] = 128;
    p.gamma[ch] = 1.0f;
  }
  return p;
}

void MakeByteCurve(const tagMAKETONEPARAM& p, void* points, unsigned char* curve) {
  tagMRGBSETD input[256];
  tagMRGBSETD output[256];
  FillIdentity(input, 256);
  MakeToneCurve(nullptr, &p, input, output, UImage::TranslateWDParam(points));
  for (int i = 0; i < 256; ++i) curve[i] = static_cast<unsigned char>(output[i].value[kToneRed]);
}

}  // namespace

void UImage::GetDefaultParam(SToneParam* param) {
  if (!param) return;
  for (int ch = 0; ch < 4; ++ch) {
    param->brightness[ch] = 128;
    param->contrast[ch] = 128;
    param->gamma[ch] = ch == kToneMaster ? 1.8 : 1.0;
    param->black[ch] = 0;
    param->middle[ch] = 128;
    param->white[ch] = 255;
    param->curve[ch] = nullptr;
  }
}

void UImage::GetDefaultToneCurve(unsigned short* red, unsigned short* green,
                                 unsigned short* blue, void* points) {
  SToneParam param;
  GetDefaultParam(&param);
  param.curve[kToneMaster] = green;
  param.curve[kToneRed] = red;
  param.curve[kToneGreen] = green;
  param.curve[kToneBlue] = blue;
  MakeToneCurve(param, red, green, blue, kMaxCurveEntries, points);
}

void UImage::MakeToneCurve(SToneParam& param, unsigned short* red, unsigned short* green,
                           unsigned short* blue, long entries, void* points) {
  if (entries < 2 || entries > kMaxCurveEntries) Throw_(paramErr);
  StCurveBlock input(entries);
  StCurveBlock output(entries);
  if (!input.Get() || !output.Get()) ThrowMemError();

  const bool bytes = entries <= 256;
  for (int ch = 0; ch < 4; ++ch) {
    const void* curve = param.curve[ch];
    tagMRGBSETD* in = input.Get();
    // A channel without a custom curve keeps its values.
    for (long i = 0; i < entries; ++i) {
      uint32_t v = uint32_t(i);
      if (curve)
        v = bytes ? static_cast<const uint8_t*>(curve)[i] : static_cast<const uint16_t*>(curve)[i];
      in[i].value[ch] = v;
    }
  }

  tagMAKETONEPARAM p{};
  p.entries = uint32_t(entries);
  p.outputRange = uint32_t(entries);
  p.reverse = 0;
  for (int ch = 0; ch < 4; ++ch) {
    if (bytes) {
      auto scaled = [entries](uint32_t v) { return uint32_t(v * double(entries - 1) / 255.0 + 0.5); };
      p.black[ch] = scaled(param.black[ch]);
      p.middle[ch] = scaled(param.middle[ch]);
      p.white[ch] = scaled(param.white[ch]);
    } else {
      // The middle point is scaled by 256 so that 128 lands exactly on the neutral 32768.
      p.black[ch] = param.black[ch] * 257;
      p.middle[ch] = param.middle[ch] * 256;
      p.white[ch] = param.white[ch] * 257;
    }
    p.brightness[ch] = static_cast<uint8_t>(param.brightness[ch]);
    p.contrast[ch] = static_cast<uint8_t>(param.contrast[ch]);
    p.balance[ch] = 128;
    p.gamma[ch] = float(param.gamma[ch]);
  }

  ::MakeToneCurve(nullptr, &p, input.Get(), output.Get(), TranslateWDParam(points));

  const tagMRGBSETD* out = output.Get();
  unsigned short* outputs[3] = {red, green, blue};
  for (int ch = 0; ch < 3; ++ch) {
    if (!outputs[ch]) continue;
    for (long i = 0; i < entries; ++i)
      outputs[ch][i] = static_cast<unsigned short>(out[i].value[ch + 1]);
  }
}

void UImage::MakeToneCurve(SToneParam& param, unsigned char* red, unsigned char* green,
                           unsigned char* blue, void* points) {
  unsigned short curves[3][256];
  MakeToneCurve(param, red ? curves[0] : nullptr, green ? curves[1] : nullptr,
                blue ? curves[2] : nullptr, 256, points);
  unsigned char* outputs[3] = {red, green, blue};
  for (int ch = 0; ch < 3; ++ch) {
    if (!outputs[ch]) continue;
    for (int i = 0; i < 256; ++i) outputs[ch][i] = static_cast<unsigned char>(curves[ch][i]);
  }
}

void UImage::CurveFromBCG(unsigned char* curve, unsigned char brightness,
                          unsigned char contrast, double gamma, void* points) {
  if (!curve) return;
  tagMAKETONEPARAM p = NeutralParam256();
  p.brightness[kToneMaster] = brightness;
  p.contrast[kToneMaster] = contrast;
  p.gamma[kToneMaster] = float(gamma);
  MakeByteCurve(p, points, curve);
}

void UImage::CurveFromBlackMiddleWhite(unsigned char* curve, unsigned long black,
                                       unsigned long middle, unsigned long white,
                                       void* points) {
  if (!curve) return;
  tagMAKETONEPARAM p = NeutralParam256();
  p.black[kToneMaster] = uint32_t(black);
  p.middle[kToneMaster] = uint32_t(middle);
  p.white[kToneMaster] = uint32_t(white);
  MakeByteCurve(p, points, curve);
}

KunekuneData& UImage::TranslateWDParam(void* points) {
  std::memset(&sBendingPoints, 0, sizeof sBendingPoints);
  if (!points) {
    sBendingPoints.count = 2;
    return sBendingPoints;
  }
  const uint32_t* words = static_cast<const uint32_t*>(points);
  // The table holds at most 15 points; more would run past it.
  const uint32_t count = words[0] < kMaxBendingPoints ? words[0] : kMaxBendingPoints;
  sBendingPoints.count = count;
  for (uint32_t i = 0; i < count; ++i) {
    sBendingPoints.x[i] = words[2 + 2 * i];
    sBendingPoints.y[i] = words[3 + 2 * i];
  }
  return sBendingPoints;
}
