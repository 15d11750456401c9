// CPageTone: the page's tone record, handed out, applied and compared, and its byte order.
#include <algorithm>

#include "CPageTone.h"
#include "PrivateCaps.h"

void CPageTone::GetToneInfo(SToneInfo& info) {
  if (!mHasToneInfo) {
    GetDefaultToneInfo(info);
    return;
  }
  info = mToneInfo;
  info.kind = UToneInfo::KindOfColorMode(ColorMode());
  info.version = kToneInfoVersion;
}

bool CPageTone::SetToneInfo(const SToneInfo& info, short channel, unsigned char noRecalc) {
  if (!UToneInfo::Acceptable(info, ColorMode())) return false;
  mToneInfo = info;
  // Tone files are the user's: a level beyond 255 would index past the 8-bit tables.
  for (auto& slots : mToneInfo.points)
    for (SToneInfoPoint& p : slots) {
      p.v = std::min<uint16_t>(p.v, 255);
      p.h = std::min<uint16_t>(p.h, 255);
    }
  mHasToneInfo = true;
  if (channel != -1) mChannel = channel;
  if (!noRecalc) OnCalcToneCurve(true);
  return true;
}

bool CPageTone::EqualToneInfo(const SToneInfo& info) {
  if (info.version != kToneInfoVersion || info.kind != UToneInfo::KindOfColorMode(ColorMode())) return false;
  SToneInfo current;
  GetToneInfo(current);
  for (int c = 0; c < kToneChannels; ++c) {
    if (info.brightness[c] != current.brightness[c] || info.contrast[c] != current.contrast[c] ||
        info.gamma[c] != current.gamma[c] || info.blackPoint[c] != current.blackPoint[c] ||
        info.middlePoint[c] != current.middlePoint[c] || info.whitePoint[c] != current.whitePoint[c] ||
        info.pointCount[c] != current.pointCount[c])
      return false;
    const int count = std::clamp<int>(info.pointCount[c], 0, kTonePointSlots);
    for (int s = 0; s < count; ++s)
      if (info.points[c][s].v != current.points[c][s].v || info.points[c][s].h != current.points[c][s].h)
        return false;
  }
  return true;
}

void CPageTone::GetToneInfoSwapHostToBig(SToneInfo* info) { UToneInfo::SwapHostToBig(info); }

void CPageTone::SetToneInfoSwapBigToHost(SToneInfo* info) { UToneInfo::SwapBigToHost(info); }
