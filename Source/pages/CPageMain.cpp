#include "CPageMain.h"

#include <cstdio>

#include "CCapMgr.h"
#include "CImageValue.h"
#include "CLumiformUI.h"
#include "PrivateCaps.h"
#include "UTwHelper.h"

CLumiformUI* CPageMain::sMainUI = nullptr;

void CPageMain::GetImageValue(CImageValue& width, CImageValue& height, long) {
  TRect<double> crop;
  CImageView* view = sMainUI ? sMainUI->GetImageView(false) : nullptr;
  if (view) {
    Rect r;
    view->GetCropRect(r);
    crop = TRect<double>(r);
  }
  if (crop.IsEmpty() && sMainUI) crop = *sMainUI->GetPreviewScanRect();
  const double dpi = sMainUI ? double(sMainUI->GetPreviewDPI()) : 75.0;
  // The lengths of the crop; their pixels are those of the scan.
  const double res = double(CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5));
  width = CImageValue(crop.Width() / dpi, res, kUnitInches);
  height = CImageValue(crop.Height() / dpi, res, kUnitInches);
}

uint64_t CPageMain::GetCurrentImageSize(const CImageValue& width, const CImageValue& height,
                                        unsigned long colorMode) {
  const double res = double(CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5));
  const double scale = double(CCapMgr::GetCapValue(kCapScale, -1)) / 100.0;
  const uint64_t w = uint64_t(width.GetIn(-1, false) * res * scale);
  const uint64_t h = uint64_t(height.GetIn(-1, false) * res * scale);
  static const unsigned bits[] = {1, 8, 16, 24, 24, 48};
  const unsigned b = colorMode < 6 ? bits[colorMode] : 24;
  return (w * b + 7) / 8 * h;
}

void CPageMain::OnScaleArrow(long percent, bool) {
  CCapMgr::SetCapValue(kCapScale, static_cast<unsigned long>(percent), -1);
  if (LPane* field = FindPaneByID(FOUR_CHAR("aSca"))) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%ld", percent);
    Str255 s;
    s[0] = UInt8(n);
    for (int i = 0; i < n; ++i) s[i + 1] = UInt8(text[i]);
    field->SetDescriptor(s);
  }
}
