#include "CPageTone.h"

#include <cstring>

#include "CCapMgr.h"
#include "CImage.h"
#include "CLumiformUI.h"
#include "PrivateCaps.h"
#include "ToneCurve.h"
#include "UImage.h"

CLumiformUI* CPageTone::sMainUI = nullptr;

namespace {
constexpr UInt32 kCapAutoToneAvailable = 0x802B;
constexpr double kMonitorGamma[4] = {1.8, 1.0, 1.0, 1.0};
}  // namespace

void CPageTone::GetTargetImage(CImage** image, CImageView** view) {
  if (image) *image = mTargetImage;
  if (view) *view = mTargetView;
}

void CPageTone::GetDefaultToneInfo(SToneInfo& info) { UToneInfo::Default(info, ColorMode()); }

void CPageTone::MakeDefaultCurve() {
  if (!mCurve.empty()) return;
  mCurve.assign(65536, 0);
  SToneParam param;
  UImage::GetDefaultParam(&param);
  UImage::MakeToneCurve(param, mCurve.data(), nullptr, nullptr, 65536, sMainUI ? sMainUI->GetWindingParam() : nullptr);
}

void CPageTone::GetToneCurve16(UInt16** c0, UInt16** c1, UInt16** c2, UInt16** h0, UInt16** h1, UInt16** h2) {
  MakeDefaultCurve();
  for (UInt16** out : {c0, c1, c2, h0, h1, h2})
    if (out) *out = mCurve.data();
}

void CPageTone::GetMonitorGamma(double* out) {
  for (int c = 0; c < 4; ++c) out[c] = kMonitorGamma[c];
}

void CPageTone::OnCalcToneCurve(unsigned char redraw) {
  if (mCalcToneDisabled.Get() > 0) return;
  CImage* image = mTargetImage;
  if (!image && !mTargetView && sMainUI) image = sMainUI->GetImage(false);
  if (!image) return;
  UInt16 *c0, *c1, *c2, *h0, *h1, *h2;
  GetToneCurve16(&c0, &c1, &c2, &h0, &h1, &h2);
  image->SetHistCurve(h0, h1, h2);
  image->SetToneCurve(c0, c1, c2, redraw != 0);
}

bool CPageTone::CheckAutoTone(long, long, CImage*, CImageView*) {
  CCapMgr::SetCapValue(kCapAutoToneAvailable, 0, -1);
  return false;
}
