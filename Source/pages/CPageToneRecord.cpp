// CPageTone: the page's tone record, handed out, applied and compared, and its byte order.
#include <algorithm>
#include <cstring>

#include "CCurveEditView.h"
#include "CImage.h"
#include "CPageTone.h"
#include "LControl.h"
#include "PrivateCaps.h"
#include "StDisableCalcTone.h"
#include "StDisableRefresh.h"
#include "StDisableSetTone.h"
#include "StStopBroadcaster.h"

// Builds the page's whole tone record, which EqualToneInfo also uses as its side of the
// comparison. The record is zeroed first, so point slots past a channel's count hold zeros instead
// of stack leftovers. Without a curve view every channel reports 0 points, while the other values
// still come from the page's own arrays.
void CPageTone::GetToneInfo(SToneInfo& info) {
  std::memset(&info, 0, sizeof info);
  info.kind = UToneInfo::KindOfColorMode(UInt32(ColorMode()));
  info.version = kToneInfoVersion;
  info.toneMode = GetToneMode();
  for (int c = 0; c < 4; ++c) {
    const Point* points = nullptr;
    const short count = mCurveEdit ? mCurveEdit->GetPoints(short(c), &points) : 0;
    // The cap keeps the copy below inside the record's fixed slots, however many points the view
    // holds.
    info.pointCount[c] = std::min<short>(count, kTonePointSlots);
    for (short i = 0; i < info.pointCount[c]; ++i)
      info.points[c][i] = SToneInfoPoint{UInt16(points[i].v), UInt16(points[i].h)};
    info.brightness[c] = mBrightness[c];
    info.contrast[c] = mContrast[c];
    info.gamma[c] = mGamma[c];
    info.blackPoint[c] = mBlack[c];
    info.middlePoint[c] = mMiddle[c];
    info.whitePoint[c] = mWhite[c];
    info.specialCurve[c] = mSpecialCurve[c];
    info.reciprocalGamma[c] = mReciprocalGamma[c];
  }
}

bool CPageTone::SetToneInfo(const SToneInfo& info, short channel, unsigned char noRecalc) {
  // This test comes before any change, so a refused record leaves the page as it was.
  if (!UToneInfo::Acceptable(info, UInt32(ColorMode()))) return false;
  CImage* image = nullptr;
  GetTargetImage(&image, nullptr);
  {
    // These three guards end at the block's closing brace. OnCalcToneCurve stands after that brace
    // so that it runs with them released.
    StDisableRefresh noRefresh(image);
    StDisableCalcTone noCalc(this);
    StDisableSetTone noSet(this);
    // A channel of -1 keeps the current one. Other values are forced into 0 to 3, so 7 selects
    // channel 3.
    if (channel != -1) mChannel = SInt16(std::clamp<short>(channel, 0, 3));
    for (short c = 0; c < 4; ++c) {
      Point points[kTonePointSlots];
      // SetPoints gets at least two points: a count of 0 or 1 still takes the record's slots 0 and
      // 1.
      const short count = SInt16(std::clamp<int>(info.pointCount[c], 2, kTonePointSlots));
      // Tone files are the user's: a level beyond 255 would index past the 8-bit tables.
      for (short i = 0; i < count; ++i)
        points[i] = Point{SInt16(std::min<uint16_t>(info.points[c][i].v, 255)),
                          SInt16(std::min<uint16_t>(info.points[c][i].h, 255))};
      mCurveEdit->SetPoints(c, points, count);
      mCurveEdit->GenerateCurve(c, c == 3);
      mSpecialCurve[c] = info.specialCurve[c];
    }
    // This follows the loop because it shows the special curve just stored, for the channel chosen
    // above.
    if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(kSpecialPopup))) {
      StStopBroadcaster quiet(popup);
      popup->SetValue(mSpecialCurve[mChannel]);
    }
    // All four channels are stored first, then the controls are brought up to date once, for the
    // shown channel. Gamma and the black, middle and white points follow the same pattern.
    for (short c = 0; c < 4; ++c) SetBrightnessContrast(c, info.brightness[c], info.contrast[c], true, true);
    UpdateBCControls(mChannel);
    for (short c = 0; c < 4; ++c) {
      mReciprocalGamma[c] = info.reciprocalGamma[c];
      // A tone file is the user's: a gamma the page's own field and arrows would not take
      // (0.1 to 10, so every file the page writes) takes the channel's default, as one of 0
      // or below does; a huge one would overflow the slider's value.
      const double gamma = info.gamma[c];
      // A gamma of 12 becomes the channel's default, while 0.1 and 10 are kept. A NaN fails both
      // comparisons and so takes the default too.
      SetGamma(c, gamma >= 0.1 && gamma <= 10.0 ? gamma : kDefaultGamma[c], false, true, true);
    }
    UpdateGammaControls(mChannel);
    for (short c = 0; c < 4; ++c)
      SetBlackMiddleWhitePoint(c, info.blackPoint[c], info.middlePoint[c], info.whitePoint[c], true, true);
    UpdateBlackMiddleWhiteControls(mChannel, true);
    // The popup's items count from 1, so channel 0 is item 1.
    if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(kChannelPopup))) popup->SetValue(mChannel + 1);
  }
  if (!noRecalc) OnCalcToneCurve(true);
  return true;
}

// Tone mode, special curve and reciprocal gamma take no part, so records that differ only there
// count as equal.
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

// A record held in big-endian order has to pass through here before SetToneInfo or EqualToneInfo,
// which read its fields in host order.
void CPageTone::SetToneInfoSwapBigToHost(SToneInfo* info) { UToneInfo::SwapBigToHost(info); }
