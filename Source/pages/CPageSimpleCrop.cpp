// What the selected output size allows of the crop frame, and the input resolution that makes
// the crop come out at the output size.
#include <algorithm>
#include <cmath>

#include "CCapMgr.h"
#include "CImage.h"
#include "CImageValue.h"
#include "CImageView.h"
#include "CLumiformUI.h"
#include "COutputSizeItem.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPurposeItem.h"
#include "CScanner.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "StStopBroadcaster.h"
#include "StSwapMode.h"
#include "TWAIN/TWAIN.h"
#include "ValueHelpers.h"

namespace {
// Read here only while the light path is transmissive. At 0 the crop frame may not be removed; any
// other value allows that and makes the image's own bounds the preview area.
constexpr UInt32 kCapFilmCropFree = 0x806D;
constexpr short kErrSizeDoesNotFit = -20064;
constexpr double kPixelItemDPI = 300;  // pixel sizes are laid out at 300 dpi on the glass
constexpr double kLengthDPI = 1200;    // other sizes are in 1/1200 inch

bool Transparency() { return Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE; }

// A null item counts as not fixed, so callers can pass the popup's selection without checking it
// first.
bool IsFixed(const COutputSizeItem* item) { return item && !item->IsFreeCropItem(); }

double PreviewDPI() { return CPageSimple::sMainUI ? double(CPageSimple::sMainUI->GetPreviewDPI()) : 75.0; }

// A length of the item in preview pixels.
double ToPreview(const COutputSizeItem* item, double value) {
  // At a preview of 75 dpi, a pixel item 600 wide and a length item 2400 wide both come to 150
  // preview pixels.
  return ConvertRes_<double>(value, item->GetUnits() == kUnitPixels ? kPixelItemDPI : kLengthDPI, PreviewDPI());
}

CPageMain* AdvancedPage() { return CPageSimple::sMainUI ? CPageSimple::sMainUI->GetPageMain() : nullptr; }

long OutputResolution() { return long(CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5)); }
}  // namespace

bool CPageSimple::IsRatioFixedMode() { return IsFixed(GetSelectedOutputSizeItem()); }

bool CPageSimple::UseFreeCropItem() {
  COutputSizeItem* item = GetSelectedOutputSizeItem();
  return item && item->IsFreeCropItem();
}

// The turned size is tested from the item's defined orientation, so the answer stays the same
// whether or not the item is swapped at the moment.
bool CPageSimple::IsAvailAspectRatio() {
  COutputSizeItem* item = GetSelectedOutputSizeItem();
  return IsFixed(item) && !IsInvalidOutputSizeItem(item, 1);
}

// On film with the capability at 0 even a free-crop item must keep its frame.
bool CPageSimple::IsRemovableCropMode(COutputSizeItem* item) {
  if (Transparency() && Cap(kCapFilmCropFree) == 0) return false;
  return !IsFixed(item);
}

// True only when the main view has no crop although the item or the film setting demands one. The
// last condition is the exact opposite of IsRemovableCropMode.
bool CPageSimple::IsForceResetCrop(COutputSizeItem* item) {
  CImageView* view = MainView();
  if (!view || !CLumiformUI::IsAvailableCropMode()) return false;
  TRect<double> crop;
  view->GetCropRect(crop);
  if (!crop.IsEmpty()) return false;
  return IsFixed(item) || (Transparency() && Cap(kCapFilmCropFree) == 0);
}

bool CPageSimple::IsInvalidOutputSizeItem(COutputSizeItem* item, unsigned char swapped) {
  if (!item) return true;
  if (item->IsFreeCropItem()) return false;
  // The item itself is turned to be measured, so the guard has to be taken before ResetSwapWH
  // touches its swap state.
  StSwapMode keep(item);
  item->ResetSwapWH();
  if (swapped) item->SwapWH();
  const TRect<double> size(0, 0, ToPreview(item, item->GetWidth()), ToPreview(item, item->GetHeight()));
  const long views = sMainUI ? sMainUI->GetImageViewCount() : 0;
  for (long n = 1; n <= views; ++n) {
    TRect<double> area = GetPreviewArea(short(n));
    // Moved to the origin, the area is compared by size alone. A 600 by 900 item over a 640 by 880
    // area intersects to 600 by 880, differs from its own size and is rejected. One such view is
    // enough; with no views the item passes.
    area.OffsetRect(-area.left, -area.top);
    if (size.SectRect(area) != size) return true;
  }
  return false;
}

// False means that another entry has already been chosen through OnOutputSizeItem, so the caller
// must stop working with its own item. A missing purpose or item passes as true.
bool CPageSimple::CheckOutputSizeItem(CPurposeItem* purpose, COutputSizeItem* item, unsigned char notify) {
  if (!purpose || !item || !IsInvalidOutputSizeItem(item, 0)) return true;
  ShowMessage(kErrSizeDoesNotFit, nullptr, false);
  const long i = purpose->GetIndex(long(item->GetItemID()));
  const long j = purpose->GetIndex(long(mState.outputSizeID));
  auto* previous = dynamic_cast<COutputSizeItem*>(j ? purpose->FindSubItem(long(mState.outputSizeID)) : nullptr);
  long fallback = j;
  unsigned char reset = 0;
  // The former selection is kept only if this purpose still lists it, it is not the rejected entry
  // itself, and it is free or fits. Otherwise the default size is chosen, with a crop reset.
  if (!previous || j == i || (IsFixed(previous) && IsInvalidOutputSizeItem(previous, 0))) {
    fallback = purpose->GetIndex(long(SSimPageState::kDefaultOutputSize));
    reset = 1;
  }
  OnOutputSizeItem(fallback, reset, notify);
  return false;
}

TRect<double> CPageSimple::GetPreviewArea(short index) {
  if (!sMainUI) return TRect<double>();
  CImage* image = index < 1 ? sMainUI->GetImage(false) : sMainUI->GetIndImage(index);
  // Only this case depends on the index; in all others every view gets the same scan area.
  if (Transparency() && Cap(kCapFilmCropFree) != 0 && image) return TRect<double>(image->GetBounds());
  return TRect<double>(sMainUI->GetPreviewScanArea());
}

bool CPageSimple::SetSimpleDefaultCrop(unsigned char notify, CPurposeItem* purpose, COutputSizeItem* item) {
  CImageView* view = MainView();
  if (!item) item = GetSelectedOutputSizeItem();
  if (!purpose) purpose = GetSelectedPurposeItem();
  if (!item || !view) return false;
  if (!CheckOutputSizeItem(purpose, item, notify)) return false;

  // Decided before the saved crop is cleared below. A saved crop goes to the main view alone and
  // keeps the item's swap state, while a fresh one goes to all views.
  const bool fresh = mState.savedCrop.IsEmpty();
  TRect<double> rect = mState.savedCrop;
  if (fresh) {
    // The size must be read in the defined orientation, the one CheckOutputSizeItem has just
    // tested.
    item->ResetSwapWH();
    mState.savedSwapMode = -1;
    TRect<double> d;
    sMainUI->GetNormalDefaultCrop(d);
    rect = d;
    if (IsFixed(item))
      rect.SetRect(d.left, d.top, d.left + ToPreview(item, item->GetWidth()), d.top + ToPreview(item, item->GetHeight()));
  }
  SetCrop(item, rect, 0, fresh, notify);
  if (CPageMain* advanced = AdvancedPage()) advanced->ScaleAdjust();
  mState.cropForgotten = 0;
  mState.savedCrop = TRect<double>();
  return true;
}

void CPageSimple::SetCrop(COutputSizeItem* item, const TRect<double>& rect, unsigned char keepSize,
                          unsigned char allViews, unsigned char notify) {
  if (!CLumiformUI::IsAvailableCropMode() || !sMainUI) return;
  long n = sMainUI->GetImageViewCount();
  if (!allViews) n = std::min(n, 1L);
  TRect<double> working = rect;
  for (long i = 1; i <= n; ++i) {
    const TRect<double> area = GetPreviewArea(allViews ? short(i) : short(-1));
    if (allViews) working.OffsetRect(area.left, area.top);
    CImageView* view = allViews ? sMainUI->GetIndImageView(i) : sMainUI->GetImageView(false);
    if (!view) continue;
    // The upper limit comes first because shrinking can take the crop below the minimum;
    // CheckMinCrop then enlarges it and moves it back inside the area itself.
    CheckMaxCrop(area, keepSize, working);
    CheckMinCrop(item, view, area, working);
    view->SetDimensionsRatio(0, 0);
    if (notify) {
      view->SetCropRect(working, true);
    } else {
      // The guard ends with this block, so the two calls below run outside it.
      StStopBroadcaster quiet(view);
      view->SetCropRect(working, true);
    }
    KeepAspectRatio(item, view);
    // Must follow SetCropRect, since the resolution is worked out from the crop read back from the
    // view.
    CorrectScale(item, view);
  }
}

void CPageSimple::SetCropAfterAdjustingRatio(TRect<double> rect, unsigned char grow) {
  COutputSizeItem* item = GetSelectedOutputSizeItem();
  if (!IsFixed(item) || !MainView()) return;
  const double w = item->GetWidth(), h = item->GetHeight();
  const double W = rect.Width(), H = rect.Height();
  // Growing keeps one side and lengthens the other. For a 4 by 6 item, a 200 by 200 rectangle
  // becomes 200 by 300, and 200 by 400 becomes about 267 by 400.
  if (grow) {
    if (W * h / w > H)
      rect.bottom = rect.top + W * h / w;
    else
      rect.right = rect.left + H * w / h;
  } else {
    const TRect<double> shape(0, 0, w, h);
    rect = shape.ExpandRect(rect, false);
  }
  SetCrop(item, rect, 1, 0, 1);
}

void CPageSimple::CheckMaxCrop(const TRect<double>& limit, unsigned char keepSize, TRect<double>& crop) {
  // An empty crop passes through untouched and gets its size, if it needs one, in CheckMinCrop.
  if (crop.IsEmpty() || crop.SectRect(limit) == crop) return;
  if (keepSize) {
    ResetCropIntoRect(crop, limit);
    return;
  }
  crop = crop.ExpandRect(TRect<double>(crop.left, crop.top, limit.right, limit.bottom), false);
}

void CPageSimple::CheckMinCrop(COutputSizeItem* item, CImageView* view, const TRect<double>& limit, TRect<double>& crop) {
  // Where the crop may be removed, no minimum is forced and an empty crop stays empty.
  if (!item || !view || IsRemovableCropMode(item)) return;
  const SCropSize least = CScanner::GetCropSize(kCropModeMin);
  const double from = least.resolution ? double(least.resolution) : kPixelItemDPI;
  const double minW = ConvertRes_<double>(double(least.width), from, PreviewDPI());
  const double minH = ConvertRes_<double>(double(least.height), from, PreviewDPI());
  if (!crop.IsEmpty() && crop.Width() >= minW && crop.Height() >= minH) return;
  const double w = item->GetWidth(), h = item->GetHeight();
  if (item->IsFreeCropItem()) {
    crop.right = crop.left + minW;
    crop.bottom = crop.top + minH;
  } else if (w < h) {
    // The shorter side takes its minimum and the longer follows the ratio: with minW 20, a 4 by 6
    // item gives 20 by 30.
    crop.right = crop.left + minW;
    crop.bottom = crop.top + minW * h / w;
  } else {
    crop.bottom = crop.top + minH;
    crop.right = crop.left + minH * w / h;
  }
  ResetCropIntoRect(crop, limit);
}

void CPageSimple::ResetCropIntoRect(TRect<double>& crop, const TRect<double>& limit) {
  if (crop.top < limit.top) crop.OffsetRect(0, limit.top - crop.top);
  if (crop.left < limit.left) crop.OffsetRect(limit.left - crop.left, 0);
  // Against the limit's own top and left, so that an area away from 0 keeps the crop inside.
  if (crop.bottom > limit.bottom) {
    // With a limit from 0 to 800, a crop from 100 to 850 just moves up to 50. One from 100 to 950
    // would start at -50, so it is rescaled first; the offset is then taken from its new bottom.
    if (crop.top - (crop.bottom - limit.bottom) < limit.top) crop = crop.ExpandRect(limit, false);
    crop.OffsetRect(0, limit.bottom - crop.bottom);
  }
  if (crop.right > limit.right) {
    if (crop.left - (crop.right - limit.right) < limit.left) crop = crop.ExpandRect(limit, false);
    crop.OffsetRect(limit.right - crop.right, 0);
  }
}

void CPageSimple::KeepAspectRatio(COutputSizeItem* item, CImageView* view) {
  if (!item || !view) return;
  if (CPageMain* advanced = AdvancedPage()) advanced->OnKeepProportions(item->IsFreeCropItem() ? 0 : 1, 1);
  view->SetRemovalCropMode(IsRemovableCropMode(item) ? 1 : 0);
}

void CPageSimple::CorrectScale(COutputSizeItem* item, CImageView* view) {
  if (!item) item = GetSelectedOutputSizeItem();
  if (!view) view = MainView();
  if (!item || !view) return;
  if (item->IsFreeCropItem()) {
    // A free crop has no target size, so the input resolution is set to 0 instead of a computed
    // value.
    CCapMgr::SetCapValue(kCapInputResolution, 0, -1);
    return;
  }
  TRect<double> crop;
  view->GetCropRect(crop);
  // Longer side is compared with longer side, so a turned item or crop gives the same resolution.
  const double a = std::max(item->GetWidth(), item->GetHeight());
  const double c = std::max(crop.Width(), crop.Height());
  // No crop to measure: the resolution stays as it was.
  if (!(c > 0)) return;
  const double dpi = PreviewDPI();
  // At 75 dpi preview, a crop 300 long covers 4 inches. A 1500 pixel item needs 75 * 1500 / 300 =
  // 375 dpi. A length item of 7200, or 6 inches, with output at 300 dpi needs 300 * 450 / 300 =
  // 450 dpi.
  const double value = item->GetUnits() == kUnitPixels ? dpi * a / c : double(OutputResolution()) * (a * dpi / kLengthDPI) / c;
  CCapMgr::SetCapValue(kCapInputResolution, (unsigned long)UInt32(value), -1);
}

void CPageSimple::OnSwapAspectRatio() {
  COutputSizeItem* item = GetSelectedOutputSizeItem();
  CImageView* view = MainView();
  if (!item || !view) return;
  TRect<double> crop;
  view->GetCropRect(crop);
  // The item is turned before SetCrop, because CheckMinCrop takes the ratio from its current width
  // and height.
  item->SwapWH();
  const TRect<double> turned(crop.left, crop.top, crop.left + crop.Height(), crop.top + crop.Width());
  SetCrop(item, turned, 0, 0, 1);
}

bool CPageSimple::GetOutputDimension(bool asPixels, double& width, double& height) {
  COutputSizeItem* item = GetSelectedOutputSizeItem();
  // Without a fixed item both results are left as the caller had them.
  if (!IsFixed(item)) return false;
  width = item->GetWidth();
  height = item->GetHeight();
  // Pixel items give their pixel count whatever asPixels asks for.
  if (item->GetUnits() == kUnitPixels) return true;
  if (asPixels) {
    const double r = double(OutputResolution());
    width = width * r / kLengthDPI;
    height = height * r / kLengthDPI;
  } else {
    // A width of 4800 is 4 inches, returned as 10.16 for a centimetre item and as 4 otherwise.
    const double perInch = item->GetUnits() == kUnitCentimetres ? 2.54 : 1.0;
    width = perInch * width / kLengthDPI;
    height = perInch * height / kLengthDPI;
  }
  return true;
}
