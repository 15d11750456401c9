// The output scale and the paper size: the largest scale at a resolution, the printed size,
// the two modes' scales, the automatic photo scale, and the preview area reset to the paper.
#include <cmath>
#include <cstring>

#include "CCapMgr.h"
#include "CImage.h"
#include "CImageValue.h"
#include "CLumiformUI.h"
#include "CPreviewFrame.h"
#include "CPageHalftone.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CScanner.h"
#include "ItemTables.h"
#include "StStopBroadcaster.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "UTwHelper.h"
#include "ValueHelpers.h"

namespace {

// Units per inch of the paper tables. ScaleAutoAdjust converts from this value directly, while
// SetPaperSize uses it when the scanner reports no base of its own.
constexpr long kPaperDPI = 1200;
constexpr UInt32 kSizeWholeGlass = 0;
constexpr UInt32 kSizePhotoJapanese = 5, kSizePhoto = 16;

bool IsJapanese() {
  Str255 language;
  GetIndString(language, 17000, 1);
  static const char kJapanese[] = "Japanese";
  // GetIndString fills a Pascal string, so the length byte must be 8 before the characters are
  // compared; a longer word that starts the same does not match.
  return language[0] == sizeof kJapanese - 1 && std::memcmp(language + 1, kJapanese, language[0]) == 0;
}

// The code and size tables are parallel: a row found in one is used in the other. Both must
// therefore be chosen by the same language test.
const TItem<UInt32>& SizeCodes() { return IsJapanese() ? sSupportedSizeItemsJap : sSupportedSizeItems; }
const TItem<SDim32>& PaperSizes() { return IsJapanese() ? sPaperSizeJapItems : sPaperSizeItems; }

// The paper of a size code; a code the table lacks takes the whole glass.
SDim32 PaperOf(UInt32 code) {
  // Rows count from 1, so anything below that means the code was not found.
  short row = SizeCodes().GetIndex(code);
  if (row < 1) row = SizeCodes().GetIndex(kSizeWholeGlass);
  const SDim32* paper = PaperSizes().GetValue(row);
  return paper ? *paper : SDim32{0, 0};
}

// A scale with the fraction cut, held to what 32 unsigned bits hold.
unsigned long ClampScale(double value) {
  // Written as a negated test so that NaN gives 0 as well. The upper limit also takes infinity,
  // whose conversion to an integer would be undefined.
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return 4294967295ul;
  return static_cast<unsigned long>(value);
}

}  // namespace

// Keeps scale times resolution within 960000. With a base of 600, 1200 dpi allows 800 percent and
// 400 dpi counts as 600, allowing 1600; 300 dpi or less counts as 300, allowing 3200. Without a
// positive resolution the result is 0.
unsigned long CLumiformUI::CalculateScaleMax(long dpi) {
  const long base = CScanner::GetDPI(EDefaultResMode(5), 0);
  long d = dpi > base ? dpi : base;
  if (base > 300 && dpi <= 300) d = 300;
  return d > 0 ? 960000ul / static_cast<unsigned long>(d) : 0;
}

void CLumiformUI::CalcPrintSize(const CImageValue& width, const CImageValue& height, unsigned long unit,
                                double& outWidth, double& outHeight, unsigned long scale) {
  // In simple mode the page may supply the dimensions itself; if it declines, the calculation
  // below applies.
  if (sMainUI && sMainUI->IsSimpleMode() && sMainUI->mPageSimple &&
      sMainUI->mPageSimple->GetOutputDimension(unit == 5, outWidth, outHeight))
    return;
  // A scale of 0 stands for the current capability. 150 gives a factor of 1.5.
  const double f = double(scale ? scale : CCapMgr::GetCapValue(kCapScale, -1)) / 100.0;
  outWidth = width.GetValue(unit, -1, true) * f;
  outHeight = height.GetValue(unit, -1, true) * f;
}

void CLumiformUI::ChangeScale() {
  StDisableUpdate hold(this);
  // The low half is the scale in use and the high half the other mode's: 0x006400C8 becomes
  // 0x00C80064, so 200 gives way to 100. A second call swaps them back.
  mSavedScales = mSavedScales >> 16 | mSavedScales << 16;
  if (mPreviewImage)
    for (long i = 1; i <= GetImageCount(); ++i)
      if (CImage* image = GetIndImage(i)) image->ScaleChange();
  if (mPageMain) mPageMain->OnScaleArrow(long(mSavedScales & 0xFFFF), false);
}

void CLumiformUI::ResetPreviewArea(bool tone, bool threshold, bool clear) { SetPaperSize(tone, threshold, clear, false); }

void CLumiformUI::SetPaperSize(bool tone, bool threshold, bool clear, bool resetOutputSize) {
  // The tone page lets go of its target before the preview images are deleted.
  if (mPageTone) mPageTone->SetTargetImage(nullptr, nullptr);
  if (mPreviewImage || mEmptyZoom) {
    DeletePreview();  // the preview files go with the kept previews
    DeletePreviewImage(0);
    DeletePreviewImage(1);
  }
  if (mImageView) {
    mImageView->SetImage(nullptr);
    mImageView->ResetZoom(false);
    {
      StStopBroadcaster quiet(mImageView);
      mImageView->SetRotate(0);
    }
    mImageView->SetMirror(false);
  }
  if (mPageMain) {
    mPageMain->OnKeepProportions(0, true);
    mPageMain->OnResetMultipleCrop();
  }
  // Without clear the kept crop is put back. The copy below ensures that the view and the main
  // page, which is told at the end, get the same rectangle.
  if (clear) mKeptCrop = TRect<double>();
  const TRect<double> crop = mKeptCrop;
  if (mImageView) mImageView->SetCropRect(crop, false);
  if (mPageTone) {
    mPageTone->UpdateHistogram(true);
    if (tone) mPageTone->OnAllReset();
  }
  if (tone && threshold) {
    const unsigned long thr = DefaultThreshold();
    CCapMgr::SetCapValue(ICAP_THRESHOLD, thr, TWTY_UINT32);
    if (mPageHalftone) mPageHalftone->SetThreshold(thr);
  }
  // Reset before the frame and rulers are worked out: both read the orientation, and a leftover
  // quarter turn would swap the sides of the new paper.
  CCapMgr::SetCapValue(ICAP_ORIENTATION, 0, -1);
  CCapMgr::SetCapValue(kCapMirror, 0, -1);
  CCapMgr::SetCapValue(kCapNegaPosi, 0, -1);

  const SDim32 paper = PaperOf(UInt32(CCapMgr::GetCapValue(ICAP_SUPPORTEDSIZES, -1)));
  mZoomIn = 0;
  unsigned long dpi = static_cast<unsigned long>(CScanner::GetDPI(kResModePreview, 0));
  // The scanner may replace the preview resolution, so it is asked before the area is computed.
  if (mScanner) mScanner->GetPreScanDPI(dpi, -1);
  mPreviewDPI = UInt32(dpi);
  const double unit = double(CScanner::GetDPI(kResModePaperBase, 0) > 0 ? CScanner::GetDPI(kResModePaperBase, 0)
                                                                        : kPaperDPI);
  // The area is the paper in preview pixels: 9600 units at 1200 per inch are 8 inches, or 600
  // pixels at 75 dpi. CalcFrameRect and then AdjustRulers depend on it, so it must be set before
  // them.
  mPreviewArea = TRect<double>(0, 0, ConvertRes_(double(paper.width), unit, double(mPreviewDPI)),
                               ConvertRes_(double(paper.height), unit, double(mPreviewDPI)));
  if (mImageView) mImageView->SetImageFrame(mPreviewArea);
  CalcFrameRect(false);
  AdjustRulers(false);
  if (mPageMain) {
    mPageMain->OnScaleArrow(100, true);
    mPageMain->OnCropChanged(crop);
  }
  if (resetOutputSize) ResetOutputSizeItem(true, true);
  mPreviewFrame->Refresh();
}

unsigned long CLumiformUI::ScaleAutoAdjust(CImage* image, bool apply) {
  const unsigned long res = CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32);
  unsigned long scale = 100;
  // Without an image, or above this resolution limit, the scale stays at 100.
  if (long(res) <= CScanner::GetDPI(EDefaultResMode(6), 0) && image) {
    const Rect& bounds = image->GetBounds();
    const double r = double(image->GetResolution());
    const double w = std::trunc(ConvertRes_(double(bounds.right - bounds.left), r, double(res)));
    const double h = std::trunc(ConvertRes_(double(bounds.bottom - bounds.top), r, double(res)));
    const bool japanese = IsJapanese();
    const TItem<UInt32>& codes = japanese ? sSupportedSizeItemsJap : sSupportedSizeItems;
    const TItem<SDim32>& sizes = japanese ? sPaperSizeJapItems : sPaperSizeItems;
    const SDim32* paper = sizes.GetValue(codes.GetIndex(japanese ? kSizePhotoJapanese : kSizePhoto));
    double pw = paper ? paper->width : 0, ph = paper ? paper->height : 0;
    // Turns the paper to lie the same way as the image. A square image or paper is left as it is.
    if ((h < w && pw < ph) || (w < h && ph < pw)) std::swap(pw, ph);
    pw = std::trunc(ConvertRes_(pw, double(kPaperDPI), double(res)));
    ph = std::trunc(ConvertRes_(ph, double(kPaperDPI), double(res)));
    // An empty side asks for an endless scale, which the limit below takes down.
    const double sx = w > 0 ? pw * 100 / w : HUGE_VAL;
    const double sy = h > 0 ? ph * 100 / h : HUGE_VAL;
    // Adding 0.9 before the cut rounds up unless the excess is under a tenth: 133.33 gives 134,
    // 100 stays 100. The larger scale wins so that the image covers the paper both ways: 900 by
    // 800 on 1800 by 1200 asks for 200 and 150, and takes 200.
    const unsigned long ax = ClampScale(sx + 0.9), ay = ClampScale(sy + 0.9);
    scale = ax > ay ? ax : ay;
    const unsigned long most = CalculateScaleMax(long(res));
    if (scale > most) scale = most;
  }
  if (apply && image) image->SetScale(scale);
  return scale;
}
