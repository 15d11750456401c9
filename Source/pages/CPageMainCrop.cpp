// The advanced page's crop: the input-size fields and the crop frame as two views of the
// scanned area, held between the minimum crop and the largest area, proportions fixed on
// request, and the switch into and out of one crop per photograph.
#include <cfloat>
#include <cmath>
#include <string>

#include "CCapMgr.h"
#include "CImage.h"
#include "CImageValue.h"
#include "CImageView.h"
#include "CLFEditText.h"
#include "CLumiformUI.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CScanner.h"
#include "ItemTables.h"
#include "LControl.h"
#include "LPopupButton.h"
#include "LocalizedNumber.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "StDisableAutoTone.h"
#include "StDisableRefresh.h"
#include "StDisableSTAD.h"
#include "StStopBroadcaster.h"
#include "StStopListener.h"
#include "UIcons.h"
#include "UImage.h"
#include "UUI.h"
#include "ValueHelpers.h"

namespace {
constexpr PaneIDT kColorModePane = FOUR_CHAR("aCMd"), kResolutionPane = FOUR_CHAR("aRes"),
                  kScaleArrowsPane = FOUR_CHAR("arSc"), kWidthPane = FOUR_CHAR("aWid"),
                  kProportionsPane = FOUR_CHAR("KPro");
// Size fields on the page and, in the next array, fields on the main window that describe one
// single crop. OnMultipleCrop blanks both groups, because with a crop for each photograph there is
// no one size to show.
constexpr PaneIDT kEmptiedInMultiCrop[] = {FOUR_CHAR("aWid"), FOUR_CHAR("aHei"), FOUR_CHAR("aWiS"),
                                           FOUR_CHAR("aHeS")};
constexpr PaneIDT kEmptiedOnWindow[] = {FOUR_CHAR("stVt"), FOUR_CHAR("stHz"), FOUR_CHAR("stIS")};
constexpr short kSizeRefused = -20011;
constexpr short kProportionsOn = 20002, kProportionsOff = 20003;
constexpr short kMultiCropResolutions = 16012, kReflectiveResolutions = 16030, kTransparencyResolutions = 16002;
// Paper sizes in the table are counted in 1200ths of an inch, so a width of 10200 becomes 2550
// pixels at 300 dpi.
constexpr double kPaperDPI = 1200;
// The paper-size row of no fixed size: the whole bed.
constexpr UInt32 kNoFixedSize = 0;
// A minimum that a fixed ratio cannot meet at the maximum would be corrected for ever.
constexpr int kMaxCorrections = 4;

// Null until the page knows its main window, so callers check the result before they use the view.
CImageView* MainView() { return CPageMain::sMainUI ? CPageMain::sMainUI->GetImageView(false) : nullptr; }

// The resolution of the crops: the view's image, or the preview's when it has none.
double ViewDPI(CImageView* view) {
  // Crop rectangles are in pixels of this resolution, while typed sizes and capabilities use
  // ScanDPI. A length must be converted when it passes from one to the other. With no image and no
  // window, 75 stands in.
  if (view && view->GetImage()) return double(view->GetImage()->GetResolution());
  return CPageMain::sMainUI ? double(CPageMain::sMainUI->GetPreviewDPI()) : 75.0;
}

double ScanDPI() { return double(CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5)); }

// The rotation counts quarter turns, so its lowest bit is set for 1 and 3. In those positions the
// width shown to the user runs along the height of the scanned image.
bool Turned(const CImageView* view) { return view && (view->GetRotate() & 1); }

bool Zoomed() { return CPageMain::sMainUI && CPageMain::sMainUI->IsZoomInMode(); }

bool Reflective() { return Cap(ICAP_LIGHTPATH) == 0; }

// Pixels are shown whole and other units with two decimals. Comparisons meant to match what the
// user sees must use the same count.
short Decimals(unsigned long unit) { return unit == kUnitPixels ? 0 : 2; }

CImageValue Pixels(double pixels, double dpi) {
  CImageValue v;
  CImageValue::MakeValue_(pixels, dpi, kUnitPixels, v);
  return v;
}

// The main window's minimum crop at dpi.
void MinimumAt(double dpi, double& width, double& height) {
  // The 48 by 48 at 300 dpi stands when there is no main window. Converted, it is 96 by 96 at 600
  // dpi and 12 by 12 at 75 dpi.
  long from = 300;
  SDimension32 size = {48, 48};
  if (CPageMain::sMainUI) CPageMain::sMainUI->GetMinCropSize(from, size);
  width = ConvertRes_<double>(double(size.width), double(from), dpi);
  height = ConvertRes_<double>(double(size.height), double(from), dpi);
}

// Each of the three numbers of v held in [lo, hi], the maximum winning.
void Hold(CImageValue& v, const CImageValue& lo, const CImageValue& hi) {
  // A value under the lower limit becomes the smaller of the two limits, so a minimum larger than
  // the maximum cannot push the result past the maximum: with limits 10 and 8, both 5 and 12 give
  // 8.
  auto held = [](double x, double a, double b) { return x < a ? (a < b ? a : b) : x > b ? b : x; };
  // Each unit is held against the limits in that same unit, so a length inside the range keeps its
  // own inches and centimetres instead of having them worked out again from pixels.
  v.SetIn(held(v.GetIn(-1, 0), lo.GetIn(-1, 0), hi.GetIn(-1, 0)), -1);
  v.SetPx(held(v.GetPx(-1, 0), lo.GetPx(-1, 0), hi.GetPx(-1, 0)), -1);
  v.SetCm(held(v.GetCm(-1, 0), lo.GetCm(-1, 0), hi.GetCm(-1, 0)), -1);
}

std::string Shown(double value, short decimals) {
  Str255 s;
  DoubleToStr(value, s, decimals);
  // Str255 is a Pascal string: byte 0 holds the length and the characters start at byte 1.
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

void SetText(LView* view, PaneIDT id, const std::string& text, bool redraw) {
  Str255 s;
  // The length byte can count no further than 255, so longer text is cut.
  const size_t n = text.size() < 255 ? text.size() : 255;
  s[0] = UInt8(n);
  text.copy(reinterpret_cast<char*>(s + 1), n);
  if (redraw) {
    UUI::SetDescriptor(view, id, s, true);
    return;
  }
  // Set without drawing: the field is redrawn with the page.
  if (LPane* pane = view ? view->FindPaneByID(id) : nullptr) pane->SetDescriptor(s);
}

void SetQuietly(LView* view, PaneIDT id, long value) {
  auto* control = dynamic_cast<LControl*>(view ? view->FindPaneByID(id) : nullptr);
  if (!control) return;
  // The control is silenced while its value is set from code. Otherwise the change would be sent
  // out as if the user had made it, and the page's handler would run again.
  StStopBroadcaster quiet(control);
  control->SetValue(SInt32(value));
}

void SetResolutionMenu(LView* page, short menuID) {
  auto* popup = dynamic_cast<LPopupButton*>(page->FindPaneByID(kResolutionPane));
  // A popup that already has this menu is left alone, so its menu and current row are not replaced
  // without need.
  if (!popup || GetMenuID(popup->GetMacMenuH()) == menuID) return;
  StStopBroadcaster quiet(popup);
  if (MenuRef menu = GetMenu(menuID)) popup->SetMacMenuH(menu, true);
}

void SetCropQuietly(CImageView* view, const TRect<double>& crop) {
  StStopBroadcaster quiet(view);
  view->SetCropRect(crop, true);
}

// The edges of one row of the edge table: the typed length moves one edge, a fixed ratio
// the other pair's far edge; the mirror swaps which horizontal edge moves.
void MoveEdges(TRect<double>& c, long rotation, bool widthField, bool mirror, double len, double r) {
  // The ratio r is the shown height divided by the shown width, and 0 means free proportions. It
  // refers to the picture as the user sees it, which is why the turned cases multiply where the
  // upright ones divide.
  const bool fixed = r != 0;
  // The key is twice the rotation, plus 1 for the height field: a quarter turn with the height
  // field gives 3. Rotation must already be reduced to 0 to 3, since the default branch takes
  // whatever is left.
  switch (rotation * 2 + (widthField ? 0 : 1)) {
    case 0:  // upright, width
      // The edge opposite the moved one stays in place. With left 100, top 50, a typed 400 and r
      // 0.75, right becomes 500 and bottom 50 + 300 = 350. The second edge is worked out from the
      // new width, so the order of the two steps matters.
      if (mirror) c.left = c.right - len; else c.right = c.left + len;
      if (fixed) c.bottom = c.top + c.Width() * r;
      break;
    case 1:  // upright, height
      c.bottom = c.top + len;
      if (fixed) { if (mirror) c.left = c.right - c.Height() / r; else c.right = c.left + c.Height() / r; }
      break;
    case 2:  // a quarter, width
      // After a quarter turn the shown width is the crop's height in the image, so the width field
      // moves the top edge and a fixed ratio then sets the horizontal extent as height times r.
      c.top = c.bottom - len;
      if (fixed) { if (mirror) c.left = c.right - c.Height() * r; else c.right = c.left + c.Height() * r; }
      break;
    case 3:  // a quarter, height
      if (mirror) c.left = c.right - len; else c.right = c.left + len;
      if (fixed) c.top = c.bottom - c.Width() / r;
      break;
    case 4:  // half, width
      if (mirror) c.right = c.left + len; else c.left = c.right - len;
      if (fixed) c.top = c.bottom - c.Width() * r;
      break;
    case 5:  // half, height
      c.top = c.bottom - len;
      if (fixed) { if (mirror) c.right = c.left + c.Height() / r; else c.left = c.right - c.Height() / r; }
      break;
    case 6:  // three quarters, width
      c.bottom = c.top + len;
      if (fixed) { if (mirror) c.right = c.left + c.Height() * r; else c.left = c.right - c.Height() * r; }
      break;
    default:  // three quarters, height
      if (mirror) c.right = c.left + len; else c.left = c.right - len;
      if (fixed) c.bottom = c.top + c.Width() / r;
      break;
  }
}
}  // namespace

void CPageMain::GetMaxAreaSize(EColorMode, unsigned long dpi, double* width, double* height, TRect<double>* area,
                               CImage*) {
  // A base of 0 means that no scanner gave its bed. The bed then stays empty and is used neither
  // for rescaling nor for cutting the paper.
  unsigned long base = 0;
  TRect<unsigned long> bed;
  if (CScanner* scanner = sMainUI ? sMainUI->GetScanner() : nullptr) scanner->GetBookScanArea(&base, &bed);
  TRect<double> bedAt(bed);
  if (base) GetContrastBounds<double>(long(base), TRect<double>(bed), long(dpi), bedAt);

  // The two size tables are parallel: the row found for the capability's value in one is used to
  // fetch the dimensions from the other. A value without a row falls back to the row of no fixed
  // size.
  short row = mSupportedSizeItems->GetIndex(UInt32(Cap(ICAP_SUPPORTEDSIZES)));
  if (row < 1) row = mSupportedSizeItems->GetIndex(kNoFixedSize);
  const SDim32* paper = mPaperSizeItems->GetValue(row);
  // A row without dimensions takes the whole bed, already expressed at dpi.
  double w = paper ? ConvertRes_<double>(double(paper->width), kPaperDPI, double(dpi)) : bedAt.Width();
  double h = paper ? ConvertRes_<double>(double(paper->height), kPaperDPI, double(dpi)) : bedAt.Height();
  // Each side is cut on its own. At 300 dpi a paper width of 10200 gives 2550, and a bed 2500 wide
  // reduces it to 2500 while the height may stay as it is. Without a base the empty bed would cut
  // both sides to 0.
  if (base) {
    if (bedAt.Width() < w) w = bedAt.Width();
    if (bedAt.Height() < h) h = bedAt.Height();
  }
  if (width) *width = w;
  if (height) *height = h;
  if (area) {
    *area = bedAt;
    // The area keeps the bed's top left corner and takes the reduced size, so a smaller paper lies
    // against that corner.
    area->right = area->left + w;
    area->bottom = area->top + h;
  }
}

// Converts from view pixels to scan pixels, applies the fixed ratio, then holds the result between
// the limits. Limits and result are all at the scan resolution. Either output pointer may be null.
void CPageMain::CalcCropSize(double width, double height, CImageValue* outWidth, CImageValue* outHeight,
                             CImageView* view) {
  if (!view) view = MainView();
  const double d = ViewDPI(view), res = ScanDPI();
  double maxW = 0, maxH = 0;
  // While zoomed, the preview covers only part of the bed, so its frame is the limit instead of
  // the paper or bed.
  if (Zoomed()) {
    const TRect<double>* frame = sMainUI->GetPreviewScanRect();
    maxW = ConvertRes_<double>(frame->Width(), d, res);
    maxH = ConvertRes_<double>(frame->Height(), d, res);
  } else {
    GetMaxAreaSize(EColorMode(Cap(kCapColorMode)), static_cast<unsigned long>(res), &maxW, &maxH, nullptr, nullptr);
  }
  const CImageValue MaxW = Pixels(maxW, res), MaxH = Pixels(maxH, res);
  double minW, minH;
  MinimumAt(res, minW, minH);
  const CImageValue MinW = Pixels(minW, res), MinH = Pixels(minH, res);

  CImageValue W = MaxW, H = MaxH;
  // Both sides must be above zero to count as a crop. If either is zero, the maximum set just
  // above is the result.
  if (width >= DBL_EPSILON && height >= DBL_EPSILON) {
    double pw = ConvertRes_<double>(width, d, res), ph = ConvertRes_<double>(height, d, res);
    if (const double r = view ? view->GetDimensionsRatio() : 0) {
      if (Turned(view)) {
        pw = ph * r;
        if (pw >= maxW) ph = maxW / r;
        if (ph >= maxH) pw = maxH * r;
      } else {
        // The width leads here and the height follows. With limits 2550 by 3300, r 1.5 and a width
        // of 2400, the height would be 3600, so the width drops to 3300 / 1.5 = 2200. The height
        // is still 3600 at this point, and Hold below cuts it to 3300.
        ph = pw * r;
        if (ph >= maxH) pw = maxH / r;
        if (pw >= maxW) ph = maxW * r;
      }
    }
    // The output as it stands keeps its inches and centimetres exactly.
    CImageValue curW, curH;
    GetImageValue(curW, curH, 0);
    W = std::fabs(pw - curW.GetPx(-1, 0)) < DBL_EPSILON ? curW : Pixels(pw, res);
    H = std::fabs(ph - curH.GetPx(-1, 0)) < DBL_EPSILON ? curH : Pixels(ph, res);
  }
  Hold(W, MinW, MaxW);
  Hold(H, MinH, MaxH);
  if (outWidth) *outWidth = W;
  if (outHeight) *outHeight = H;
}

// The flag says which side of the scanned image was edited, not which field: the caller has
// already allowed for a turned view. Only that side and the limits decide when a ratio is fixed,
// because the other is then derived from it.
bool CPageMain::CheckInputRange(unsigned char widthEdited, CImageValue& width, CImageValue& height) {
  const double res = ScanDPI();
  double maxW = 0, maxH = 0;
  GetMaxAreaSize(EColorMode(Cap(kCapColorMode)), static_cast<unsigned long>(res), &maxW, &maxH, nullptr, nullptr);
  const unsigned long unit = Cap(kCapUnits);
  const double maxWv = Pixels(maxW, res).GetValue(unit, -1, 0), maxHv = Pixels(maxH, res).GetValue(unit, -1, 0);
  double wv = width.GetValue(unit, -1, 0), hv = height.GetValue(unit, -1, 0);

  CImageView* view = MainView();
  if (const double r = view ? view->GetDimensionsRatio() : 0) {
    if (Turned(view)) {
      // With r 1.5 in a turned view, an edited width of 6 asks for a height of 4, and a height of
      // 4 for a width of 6. The derived side must pass the limits too.
      if (!widthEdited) wv = hv * r; else hv = wv / r;
    } else {
      if (!widthEdited) wv = hv / r; else hv = wv * r;
    }
  }
  if (wv - maxWv > DBL_EPSILON || hv - maxHv > DBL_EPSILON) return false;

  double minWpx, minHpx;
  MinimumAt(res, minWpx, minHpx);
  const CImageValue MinW = Pixels(minWpx, res), MinH = Pixels(minHpx, res);
  const double minW = MinW.GetValue(unit, -1, 0), minH = MinH.GetValue(unit, -1, 0);
  if (wv < minW || hv < minH) {
    // The exact minimum may need more decimals than the field shows: 48 pixels at 300 dpi are
    // 0.4064 cm. A typed value is therefore refused only when it is below the minimum as
    // displayed, and is otherwise raised to the exact one.
    double shownW = minW, shownH = minH;
    CImageValue::OmitValue(shownW, Decimals(unit));
    CImageValue::OmitValue(shownH, Decimals(unit));
    if (wv < shownW || hv < shownH) return false;
    // Typed as the minimum is shown: the exact minimum.
    if (wv < minW) width = MinW;
    if (hv < minH) height = MinH;
  }
  return true;
}

unsigned char CPageMain::OnImageSizeEdit(long paneId, unsigned char showError) {
  const unsigned long unit = Cap(kCapUnits);
  const double res = ScanDPI();
  Str255 text = {0};
  UUI::GetDescriptor(this, PaneIDT(paneId), text);
  CImageValue typed;
  CImageValue::MakeValue_(StrToDouble(text, true), res, unit, typed);

  CImageView* view = MainView();
  CImageValue W0, H0;
  GetImageValue(W0, H0, 0);
  const bool turned = Turned(view);
  const bool widthPane = paneId == long(kWidthPane);
  // A shown width edits the image's width when upright and its height when turned, and a shown
  // height the reverse. The old value is kept so that a refused entry can be put back in the
  // field.
  CImageValue target = (widthPane != turned) ? W0 : H0;
  const CImageValue old = target;
  const bool widthEdited = widthPane != turned;

  // The standing length goes in as the unedited side, and typed may come back raised to the exact
  // minimum.
  bool ok = widthEdited ? CheckInputRange(1, typed, H0) : CheckInputRange(0, W0, typed);
  if (ok) {
    target = typed;
    // SetCropWH allows for the turn itself, so it is given the field as shown and not the swapped
    // side. It can still refuse a length within the limits when the crop's position would carry it
    // over the area's edge.
    ok = SetCropWH(widthPane, typed.GetPx(-1, 0), view, 1);
  }
  unsigned char refused = 0;
  if (!ok) {
    if (showError) ShowMessage(kSizeRefused, nullptr, 0);
    target = old;
    refused = 1;
  }
  // The field is rewritten after success as well as refusal, so it shows the accepted length in
  // the standard number of decimals or the old one again.
  SetText(this, PaneIDT(paneId), Shown(target.GetValue(unit, Decimals(unit), 0), Decimals(unit)), false);
  UUI::UpdatePort(this);
  return refused;
}

bool CPageMain::SetCropWH(unsigned char widthField, double pixels, CImageView* view, unsigned char broadcast) {
  if (!view) view = MainView();
  if (!view) return false;
  const double d = ViewDPI(view), res = ScanDPI();
  const double len = ConvertRes_<double>(pixels, res, d);

  TRect<double> area;
  if (Zoomed()) {
    const TRect<double>& frame = *sMainUI->GetPreviewScanRect();
    // The zoomed frame is rounded to whole scan pixels and converted back. A frame 100.2 wide at
    // 75 dpi is 400.8 at 300 dpi, becomes 401 and returns as 100.25. A crop from the frame's left
    // edge can then be 401 pixels wide, which the unrounded frame would refuse.
    const double w = std::trunc(ConvertRes_<double>(frame.Width(), d, res) + 0.5);
    const double h = std::trunc(ConvertRes_<double>(frame.Height(), d, res) + 0.5);
    area.SetRect(frame.left, frame.top, frame.left + ConvertRes_<double>(w, res, d),
                 frame.top + ConvertRes_<double>(h, res, d));
  } else {
    GetMaxAreaSize(EColorMode(Cap(kCapColorMode)), static_cast<unsigned long>(d), nullptr, nullptr, &area,
                   view->GetImage());
  }

  TRect<double> crop;
  view->GetCropRect(crop);
  // Without a crop the edit starts from the full area, so the side that was not typed gets its
  // largest length.
  if (crop.IsEmpty()) crop = area;
  const double r = view->GetDimensionsRatio();
  MoveEdges(crop, view->GetRotate() & 3, widthField != 0, view->GetMirror(), len, r);

  const bool horizontal = (widthField != 0) != Turned(view);
  const bool fixed = r != 0;
  const bool across = crop.left >= area.left && crop.right <= area.right;
  const bool down = crop.top >= area.top && crop.bottom <= area.bottom;
  // Only the direction that the field moved is checked, unless a fixed ratio moved both. The check
  // comes before the crop is set, so a refusal leaves the view as it was.
  if (((horizontal || fixed) && !across) || ((!horizontal || fixed) && !down)) return false;
  if (broadcast)
    view->SetCropRect(crop, true);
  else
    SetCropQuietly(view, crop);
  return true;
}

bool CPageMain::CorrectMinCropSize(double w, double h) {
  // Only a crop with both sides at zero counts as none here. One that is merely thin goes on and
  // is enlarged.
  if (w < DBL_EPSILON && h < DBL_EPSILON) return false;
  CImageView* view = MainView();
  if (!view) return false;
  const double d = ViewDPI(view);
  double minW, minH, maxW = 0, maxH = 0;
  MinimumAt(d, minW, minH);
  GetMaxAreaSize(EColorMode(Cap(kCapColorMode)), static_cast<unsigned long>(d), &maxW, &maxH, nullptr,
                 view->GetImage());
  const double r = view->GetDimensionsRatio();
  const bool turned = Turned(view);
  bool corrected = false;

  // Sizes are compared as whole pixels, so a fraction of a pixel below the minimum does not start
  // a correction.
  if (Round_(h) < Round_(minH)) {
    h = minH;
    if (r != 0) {
      bool e = true;
      // With a fixed ratio, raising the height widens the crop. If the width is already at its
      // maximum, the height can only be what that width allows. With maxW 640, r 0.01 and minH 12
      // it ends at 6.4, still too low, so the next call corrects again. OnCropChanged limits its
      // passes for this.
      if (Round_(w) >= Round_(maxW)) {
        h = turned ? maxW / r : maxW * r;
        e = Round_(h) < Round_(minH);
      }
      if (e) w = turned ? h * r : h / r;
    }
    corrected = true;
  }
  // The width is tested after the height step, using the width that step may have changed, so a
  // crop too small both ways can be corrected twice in one call.
  if (Round_(w) < Round_(minW)) {
    w = minW;
    if (r != 0) {
      bool e = true;
      if (Round_(h) >= Round_(maxH)) {
        w = turned ? maxH * r : maxH / r;
        e = Round_(w) < Round_(minW);
      }
      if (e) h = turned ? w / r : w * r;
    }
    corrected = true;
  }
  if (corrected) {
    // The view stays silent because the caller reads the corrected crop back and goes round its
    // loop. A message here would start a second round inside the first.
    StStopBroadcaster quiet(view);
    view->SetCropSize(w, h, true);
  }
  return corrected;
}

void CPageMain::AdjustMaximumCrop(const CImageValue& width, const CImageValue& height) {
  CImageView* view = MainView();
  if (!view || !sMainUI) return;
  TRect<double> crop;
  view->GetCropRect(crop);
  if (crop.IsEmpty()) return;
  const double d = ViewDPI(view), res = ScanDPI();
  double maxW = 0, maxH = 0;
  if (Zoomed()) {
    maxW = ConvertRes_<double>(sMainUI->GetPreviewScanRect()->Width(), d, res);
    maxH = ConvertRes_<double>(sMainUI->GetPreviewScanRect()->Height(), d, res);
  } else {
    GetMaxAreaSize(EColorMode(Cap(kCapColorMode)), static_cast<unsigned long>(res), &maxW, &maxH, nullptr, nullptr);
  }
  const unsigned long unit = Cap(kCapUnits);
  // Both sides are compared with the maximum in the current unit and at the decimals shown. A crop
  // that reads as the full size but lies slightly inside the frame after conversion is thus
  // stretched to the frame.
  if (CImageValue::Compare(width, Pixels(maxW, res), unit, Decimals(unit), 1) &&
      CImageValue::Compare(height, Pixels(maxH, res), unit, Decimals(unit), 1))
    SetCropQuietly(view, *sMainUI->GetPreviewScanRect());
}

void CPageMain::OnCropChanged(const TRect<double>& rect) {
  CImageView* view = MainView();
  TRect<double> crop = rect;
  // Each pass computes, shows and stores the size and then tests the minimum. A correction alters
  // the crop, so everything is done again with the crop read back from the view.
  for (int pass = 0; pass < kMaxCorrections; ++pass) {
    CImageValue W, H;
    CalcCropSize(crop.Width(), crop.Height(), &W, &H, nullptr);
    DrawCropSize(W, H);
    SetImageValue(W, H, 0);
    AdjustMaximumCrop(W, H);
    if (!view) break;
    TRect<double> now;
    // Read again after AdjustMaximumCrop, which may have replaced the crop by the whole frame. The
    // image must be given the rectangle that the view now holds.
    view->GetCropRect(now);
    if (CImage* image = view->GetImage()) image->SetSelectInfo(now);
    if (!CorrectMinCropSize(crop.Width(), crop.Height())) break;
    view->GetCropRect(crop);
  }
  if (sMainUI && sMainUI->IsSimpleMode())
    if (CPageSimple* simple = sMainUI->GetPageSimple()) simple->CorrectScale(nullptr, nullptr);
  UUI::UpdatePort(this);
}

void CPageMain::OnCropChanging(const TRect<double>& rect) {
  CImageValue W, H;
  // Shows the size of the passing rectangle without storing it or correcting the minimum. Both are
  // left to OnCropChanged.
  CalcCropSize(rect.Width(), rect.Height(), &W, &H, nullptr);
  DrawCropSize(W, H);
  UUI::UpdatePort(this);
}

void CPageMain::OnKeepProportions(long on, unsigned char setIcon) {
  StStopListener deaf(this);
  if (setIcon) UIcons::SetIcon(this, long(kProportionsPane), on ? kProportionsOn : kProportionsOff);
  SetQuietly(this, kProportionsPane, on);
  CImageView* main = MainView();
  if (!main || !sMainUI) return;

  double rw = 0, rh = 0;
  if (on) {
    TRect<double> crop;
    main->GetCropRect(crop);
    // The old ratio must be cleared before measuring, or CalcCropSize would bend the crop to it. A
    // crop of 4 by 6 then gives rh 1.5 and rw 0.667.
    main->SetDimensionsRatio(0, 0);
    CImageValue W, H;
    CalcCropSize(crop.Width(), crop.Height(), &W, &H, main);
    const unsigned long unit = Cap(kCapUnits);
    const double w = W.GetValue(unit, -1, 0), h = H.GetValue(unit, -1, 0);
    rh = h / w;
    rw = w / h;
  }
  auto apply = [&](CImageView* view, long index) {
    if (on) {
      view->SetDimensionsRatio(rw, rh);
      return;
    }
    // The ratio goes first, because SetCropWH would otherwise move both directions for each side.
    // The two calls then set the sides separately to the stored lengths, with the sides exchanged
    // when the view is turned.
    view->SetDimensionsRatio(0, 0);
    TRect<double> crop;
    view->GetCropRect(crop);
    if (crop.IsEmpty()) return;
    CImageValue W, H;
    GetImageValue(W, H, index);
    StStopBroadcaster quiet(view);
    const bool turned = Turned(view);
    SetCropWH(1, (turned ? H : W).GetPx(-1, 0), view, 0);
    SetCropWH(0, (turned ? W : H).GetPx(-1, 0), view, 0);
  };
  // The loop finds the main view's number while it treats the others, and the main view follows
  // last with that number. It stays 0 if the main view is not among the numbered ones.
  long mainIndex = 0;
  for (long i = 1; i <= sMainUI->GetImageCount(); ++i) {
    CImageView* view = sMainUI->GetIndImageView(i);
    if (view == main) mainIndex = i;
    if (view && view != main) apply(view, i);
  }
  apply(main, mainIndex);
}

void CPageMain::OnMultipleCrop() {
  CImageView* main = MainView();
  CImage* image = main ? main->GetImage() : nullptr;
  if (!sMainUI || !main || !image) return;
  {
    StStopBroadcaster quiet(main);
    StDisableUpdateControls controls(sMainUI);
    StDisableUpdate hold(sMainUI);
    sMainUI->DoReset(false, true);
    // For this crop type the crop left by the reset is handed to the main window now, before the
    // crops of the photographs replace it.
    if (Cap(kCapPreviewCropType) == 1) {
      TRect<double> crop;
      main->GetCropRect(crop);
      sMainUI->SetKeptCrop(crop);
    }
  }

  TArray<SPoly> polys;
  unsigned long count = 0;
  image->DoSearchOnImage(&polys, &count);
  // The first polygon encloses all the others. For three photographs the list holds four entries:
  // a single scan keeps only the first, separate scans drop it and keep three. A list of one is
  // used as it is.
  if (polys.GetCount() > 1) {
    if (Cap(kCapSingleScan) != 0) {
      // One transfer: the area round all photographs, scanned as it lies.
      polys.RemoveAllItemsAfter(1);
      if (count > 1) image->SetSkipAdjustImageFlag(1);
    } else {
      polys.RemoveItemsAt(1, 1);
    }
  }

  main->SetMultiCropMode(true, false);
  SetQuietly(this, kProportionsPane, 0);
  // Only the control moves to 100 here. It is silenced, so no scale message follows.
  SetQuietly(this, kScaleArrowsPane, 100);
  for (PaneIDT id : kEmptiedInMultiCrop) SetText(this, id, std::string(), true);
  for (PaneIDT id : kEmptiedOnWindow) SetText(sMainUI, id, std::string(), true);
  {
    // Tone, controls, window and refresh are all held while the polygons become crops, so none of
    // them reacts to a half-built set.
    StDisableSTAD noAutoTone(image);
    StDisableUpdateControls controls(sMainUI);
    StDisableUpdate hold(sMainUI);
    StDisableRefresh still(image);
    StStopBroadcaster quiet(main);
    main->SetPolyCrop(polys, false);
  }
  SelectMultiCropModeColorType();

  const long limit = CScanner::GetDPI(EDefaultResMode(Reflective() ? 2 : 7), 0);
  SetResolutionMenu(this, kMultiCropResolutions);
  // The resolution is only lowered to the limit, which depends on the light path, and a lower one
  // stays. Both axes are written because ScanDPI reads the horizontal one alone.
  if (long(ScanDPI()) > limit) {
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, static_cast<unsigned long>(limit), 5);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, static_cast<unsigned long>(limit), 5);
  }
  sMainUI->UpdateControls();
  UUI::UpdatePort(this);
  {
    StDisableUpdateControls controls(sMainUI);
    StDisableUpdate hold(sMainUI);
    OnResolution(0, 1);
    CImageValue W, H;
    GetImageValue(W, H, 0);
    DrawCropSize(W, H);
    // This changes the image's own setting and leaves the capability alone, so OnResetMultipleCrop
    // can restore the setting from kCapVexaC.
    if (image->GetVEXAC() != kVexaCOff) image->SetVEXAC(kVexaCOff, false, 0);
    if (CPageTone* tone = sMainUI->GetPageTone()) tone->OnAutoTone();
  }
  sMainUI->UpdateControls();
}

void CPageMain::OnResetMultipleCrop() {
  CImageView* main = MainView();
  if (!sMainUI || !main) return;
  // The mode ends before the default crop is made, so that crop is set as a single one.
  main->SetMultiCropMode(false, false);
  CPageTone* tone = sMainUI->GetPageTone();
  if (sMainUI->GetImage(false)) {
    // Tone stays held while the old crops are dropped and the default one is set. It is worked out
    // further down, once the resolution and the image setting are back.
    StDisableAutoTone hold(tone);
    main->InvalidateCrop();
    sMainUI->SetDefaultCrop(true);
  }
  DoApllyColorMenu(0);
  SetResolutionMenu(this, Reflective() ? kReflectiveResolutions : kTransparencyResolutions);
  {
    StDisableUpdateControls controls(sMainUI);
    StDisableUpdate hold(sMainUI);
    OnResolution(0, 1);
    CImage* image = main->GetImage();
    if (image) image->SetVEXAC(EVexaC(Cap(kCapVexaC)), false, 0);
    if (tone) {
      // Where automatic tone does not apply, the tone is reset instead, so the tone worked out for
      // several crops does not stay on the image.
      if (AutoToneAvailable(image))
        tone->OnAutoTone();
      else
        tone->OnAutoToneReset();
    }
    CImageValue W, H;
    GetImageValue(W, H, 0);
    DrawCropSize(W, H);
  }
  sMainUI->UpdateControls();
}

void CPageMain::OnEndMultiCrop() { OnResetMultipleCrop(); }

void CPageMain::SelectMultiCropModeColorType() {
  // For film the colour menu is left as it is.
  if (Reflective()) SetMultiCropModeColorType();
}

void CPageMain::SetMultiCropModeColorType() {
  // The menu is changed before the row is looked up, since the row must belong to the menu now
  // shown.
  SetColorMenu(true);
  // 48-bit colour has no row here: the 24-bit row stands for it, the mode itself kept.
  unsigned long mode = Cap(kCapColorMode);
  if (mode == 5) mode = 3;
  SetQuietly(this, kColorModePane, mColorModeItems->GetIndex(EColorMode(mode)));
}
