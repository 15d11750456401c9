// Automatic tone, the histogram under the black, middle and white points, and picking the
// points with the mouse in the preview. They act on the target image rather than on the
// page's own settings; the availability of automatic tone is kept by the image and shown to
// the host in 0x802B, its use in 0x801A.
#include <algorithm>
#include <cmath>
#include <string>

#include "AlertText.h"
#include "CCurveEditView.h"
#include "CGammaView.h"
#include "CHistControl.h"
#include "CImage.h"
#include "CImageValue.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "CPageTone.h"
#include "LControl.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "SPoly.h"
#include "StDisableRefresh.h"
#include "StStopListener.h"

namespace {
constexpr UInt32 kCapAutoToneAvailable = 0x802B;
constexpr short kPointStrings = 17007;  // 1 to 3 the labels, 4 the colour readout
constexpr long kMsgRefreshTools = 1600;
constexpr PaneIDT kStatusText = FOUR_CHAR("stPt");

// A pane that is missing or is not an LControl counts as off, so callers need not look for the
// button first.
bool IsOn(LView* view, PaneIDT id) {
  auto* control = dynamic_cast<LControl*>(view->FindPaneByID(id));
  return control && control->GetValue() != 0;
}

long Whole(double value) {
  CImageValue::OmitValue(value, 0);
  return long(value);
}
}  // namespace

// ---- automatic tone

bool CPageTone::CheckAutoTone(long, long, CImage* image, CImageView* view) {
  // Image and view may both be null: each falls back to the one sMainUI holds. Without sMainUI
  // they stay null and the overlap test below is skipped.
  if (!image && sMainUI) image = sMainUI->GetImage(false);
  const bool old = image && image->IsStadAvailable();
  // Until set-up is over the stored state is returned as it is, and neither the image nor the
  // capability is written.
  if (!CIop::IsPastSetUp()) return old;
  bool available = true;
  if (!view && sMainUI) view = sMainUI->GetImageView(false);
  // The crop counts only when the view shows this very image; otherwise availability stays true.
  if (image && view && view->GetImage() == image) {
    TRect<double> frame;
    view->GetImageFrame(frame);
    // The frame keeps its top but is made as tall as the image itself: a top of 20 and an image
    // height of 500 put the bottom at 520.
    frame.bottom = frame.top + double(image->GetImageHeight());
    TRect<double> crop;
    view->GetCropRect(crop);
    if (crop.IsEmpty()) crop = TRect<double>(image->GetBounds());
    available = !frame.SectRect(crop).IsEmpty();
  }
  // Image, capability and controls are touched only when the answer changes. While automatic tone
  // is disabled nothing is stored, so the returned value can then differ from the image's own
  // state.
  if (!AutoToneDisabled() && available != old) {
    if (image) image->SetStadAvailable(available);
    CCapMgr::SetCapValue(kCapAutoToneAvailable, available ? 1 : 0, -1);
    if (sMainUI) sMainUI->UpdateControls();
  }
  return available;
}

void CPageTone::OnAutoTone() {
  if (AutoToneDisabled()) return;
  CImage* image = nullptr;
  CImageView* view = nullptr;
  GetTargetImage(&image, &view);
  const EColorMode mode = ColorMode();
  const unsigned long setting = Cap(kCapColorSetting);
  // Setting 2 runs in every colour mode, setting 0 in all but black and white. With another
  // setting only the controls are updated.
  const bool runs = setting == 2 || (setting == 0 && mode != kColorModeBW);
  if (image && runs) {
    {
      // The scope ends before the gamma is generated, so the reset is kept from refreshing the
      // image but ApplySTADGamma below is not.
      StDisableRefresh noRefresh(image);
      ToneAllReset();
    }
    image->SetStadAvailable(0);
    CCapMgr::SetCapValue(kCapAutoToneAvailable, 0, -1);
    CCapMgr::SetCapValue(kCapStadProcessing, 1, -1);

    bool multi = view && view->GetMultiCropMode();
    SPoly nearest = {};
    if (view) view->GetNearestCrop(&nearest.bounds);
    TRect<double> area = nearest.bounds;
    const Rect bounds = image->GetBounds();
    if (area.IsEmpty()) {
      area = TRect<double>(bounds);
      // The whole image is a single area, so the multi-crop mode of the view no longer applies.
      multi = false;
    }
    // From here the area counts from the image's own top left corner: with bounds.left at 100, a
    // crop starting at 150 starts at 50.
    area.OffsetRect(-bounds.left, -bounds.top);
    const double width = double(Whole(area.Width())), height = double(Whole(area.Height()));
    area.right = area.left + width;
    area.bottom = area.top + height;
    // A crop that reaches past the image moves back inside it with its size.
    if (area.right > double(image->GetWidth())) area.OffsetRect(double(image->GetWidth()) - area.right, 0);
    // In an image 800 high, an area from 700 to 900 shifts by -100 to 600 to 800 and stays 200
    // high.
    if (area.bottom > double(image->GetHeight())) area.OffsetRect(0, double(image->GetHeight()) - area.bottom);
    area.NormalRect();

    const bool ok = image->AdaptiveGammaGenerate(&area, false, multi);
    if (!ok) CCapMgr::SetCapValue(kCapStadProcessing, 0, -1);
    image->ApplySTADGamma(ok, true);
    UpdateHistogram(false);
  }
  if (sMainUI) sMainUI->UpdateControls();
}

void CPageTone::OnAutoToneReset() {
  StStopListener deaf(this);
  CImage* image = nullptr;
  CImageView* view = nullptr;
  GetTargetImage(&image, &view);
  // OnAutoTone marked the function unavailable, so availability is worked out afresh here. The
  // null view makes CheckAutoTone take the view from sMainUI.
  CheckAutoTone(0, 0, image, nullptr);
  CCapMgr::SetCapValue(kCapStadProcessing, 0, -1);
  if (image) {
    image->ApplySTADGamma(false, true);
    if (sMainUI) sMainUI->RefreshImage(view);
    UpdateHistogram(false);
  }
  if (sMainUI) sMainUI->UpdateControls();
}

void CPageTone::OnAllReset() {
  StStopListener deaf(this);
  CImage* image = nullptr;
  CImageView* view = nullptr;
  GetTargetImage(&image, &view);
  {
    // OnAutoToneReset refreshes the image itself. That is held back here because the tone reset
    // and the image processing are still to come.
    StDisableRefresh noRefresh(image);
    OnAutoToneReset();
  }
  ToneAllReset();
  if (image) image->ImageProcessing(0, image->GetHeight(), true, true);
  UpdateHistogram(image == nullptr);
  if (sMainUI) {
    sMainUI->RefreshImage(view);
    sMainUI->UpdateControls();
  }
}

// ---- histogram

void CPageTone::UpdateHistogram(bool clear) {
  CImage* image = nullptr;
  GetTargetImage(&image, nullptr);
  CMessageSender* queue = CMessageSender::GetCurrentSender();
  if (!clear && IsVisible() && GetToneMode() == kToneModePoints && image && queue) {
    // Taking out a waiting request before posting a new one keeps repeated tone changes from
    // piling up counts in the queue.
    queue->RemoveMessage(kMsgCalcHistogram, 0);
    queue->PostMessage(nullptr, kMsgCalcHistogram, 0, 0, 0);
    return;
  }
  // With nothing to count, or no queue to post to, the histogram is emptied at once; the area
  // passed is not looked at.
  CalcHistogram(TRect<double>(), true);
}

void CPageTone::OnCalcHistogram() {
  CImageView* view = nullptr;
  GetTargetImage(nullptr, &view);
  // The page may have been hidden or switched to another mode since a count was asked for, so the
  // conditions are tested again.
  if (!IsVisible() || GetToneMode() != kToneModePoints || !view) return;
  TRect<double> crop;
  view->GetCropRect(crop);
  CalcHistogram(crop, false);
}

void CPageTone::CheckHistogram() {
  if (GetToneMode() == kToneModePoints) UpdateHistogram(false);
}

void CPageTone::CalcHistogram(const TRect<double>& area, bool clear) {
  // Row 0 is the master, rows 1 to 3 are the channels. The zeros matter: they are what the view
  // gets when clearing or without an image.
  unsigned long counts[4][256] = {};
  CImage* image = nullptr;
  GetTargetImage(&image, nullptr);
  if (!clear && image) {
    const Rect bounds = image->GetBounds();
    TRect<double> inImage = area.IsEmpty() ? TRect<double>(bounds) : area;
    inImage.OffsetRect(-bounds.left, -bounds.top);
    image->GetHistogram(Rect(inImage), counts[0], counts[1], counts[2], counts[3]);
    // In colour the master row is the sum of the three channels: 3, 5 and 2 pixels at level 40
    // give it 10 there.
    if (IsColorMode(ColorMode()))
      for (int level = 0; level < 256; ++level) counts[0][level] = counts[1][level] + counts[2][level] + counts[3][level];
  }
  // The counts are handed over in every tone mode, so the view never keeps old ones; only the
  // redraw depends on the mode.
  for (short c = 0; c < 4; ++c) mGammaViews[2]->SetHistogram(c, counts[c], false);
  if (GetToneMode() == kToneModePoints) mGammaViews[2]->Refresh();
}

// ---- point picking

bool CPageTone::IsPicking() const {
  if (!sMainUI) return false;
  const EViewState state = sMainUI->GetViewState(nullptr);
  // This needs the black, gray and white states to follow one another in EViewState, with no other
  // state between them. OnPointChanging also counts its label number from the black state.
  return state >= kViewStateBlack && state <= kViewStateWhite;
}

void CPageTone::EndPicking() {
  if (sMainUI) sMainUI->SetViewState(kViewStateCrop);
}

void CPageTone::OnBlackButton() {
  if (sMainUI) sMainUI->SetViewState(kViewStateBlack);
}

void CPageTone::OnMiddleButton() {
  if (sMainUI) sMainUI->SetViewState(kViewStateGray);
}

void CPageTone::OnWhiteButton() {
  if (sMainUI) sMainUI->SetViewState(kViewStateWhite);
}

void CPageTone::OnPointChanging(Point* point) {
  if (!sMainUI) return;
  LPane* status = sMainUI->FindPaneByID(kStatusText);
  if (!status) return;
  // A null point clears the readout. It comes before the picking test so that the text also goes
  // away once picking has ended.
  if (!point) {
    const Str255 empty = {0};
    status->SetDescriptor(empty);
    status->Refresh();
    return;
  }
  if (!IsPicking()) return;
  // The readout follows the view under the mouse, which need not be the page's target.
  CImageView* view = CImageView::GetPointedImageView();
  CImage* image = view ? view->GetImage() : nullptr;
  if (!image) return;
  const EViewState state = sMainUI->GetViewState(nullptr);
  Str255 text;
  GetIndString(text, kPointStrings, SInt16(state - kViewStateBlack + 1));
  std::string shown(reinterpret_cast<const char*>(text + 1), text[0]);
  const EColorMode mode = ColorMode();
  if (mode != kColorModeBW) {
    const Rect bounds = image->GetBounds();
    // Coordinates left of or above the image are held at 0; a negative number would turn into a
    // huge one in the unsigned conversion.
    const unsigned long x = static_cast<unsigned long>(std::max<long>(0, long(point->h) - bounds.left));
    const unsigned long y = static_cast<unsigned long>(std::max<long>(0, long(point->v) - bounds.top));
    const unsigned long pixel = image->GetPixel(x, y, 1, 1);
    // The pixel is packed as 0xRRGGBB: 0xC86432 gives red 200, green 100 and blue 50.
    const long red = long(pixel >> 16 & 0xFF), green = long(pixel >> 8 & 0xFF), blue = long(pixel & 0xFF);
    if (IsColorMode(mode)) {
      // The readout's format is a resource: only its placeholders are filled.
      Str255 readout;
      GetIndString(readout, kPointStrings, 4);
      FormatAlertText(readout, {SAlertArg::Integer(red), SAlertArg::Integer(green), SAlertArg::Integer(blue)});
      shown.append(reinterpret_cast<const char*>(readout + 1), readout[0]);
    } else {
      shown += std::to_string(red);
    }
  }
  Str255 out;
  // The first byte of a Str255 is its length, so label and readout together are cut at 255
  // characters.
  out[0] = UInt8(std::min<size_t>(shown.size(), 255));
  std::copy(shown.begin(), shown.begin() + out[0], out + 1);
  status->SetDescriptor(out);
  status->Refresh();
}

void CPageTone::OnPointSelected(const TRect<double>& picked) {
  CImageView* view = sMainUI ? sMainUI->GetImageView(false) : nullptr;
  CImage* image = view ? view->GetImage() : nullptr;
  if (!image || !IsPicking()) return;
  // The target becomes the view picked in, before the points are changed for it.
  SetTargetImage(nullptr, view);
  const Rect bounds = image->GetBounds();
  TRect<double> area = picked;
  area.OffsetRect(-bounds.left, -bounds.top);
  // A plain click can give an empty rectangle, so at least one pixel is read.
  const long width = std::max<long>(1, Whole(area.Width())), height = std::max<long>(1, Whole(area.Height()));
  const long left = std::max<long>(0, Whole(area.left)), top = std::max<long>(0, Whole(area.top));
  const unsigned long pixel = image->GetPixel(static_cast<unsigned long>(left), static_cast<unsigned long>(top),
                                              static_cast<unsigned long>(width), static_cast<unsigned long>(height));
  const bool black = IsOn(this, FOUR_CHAR("TnBB")), white = IsOn(this, FOUR_CHAR("TnBW")),
             middle = IsOn(this, FOUR_CHAR("TnBM"));
  UInt32 values[4] = {0, UInt32(pixel >> 16 & 0xFF), UInt32(pixel >> 8 & 0xFF), UInt32(pixel & 0xFF)};
  short first = 0, last = 0;
  if (IsColorMode(ColorMode())) {
    // In colour the master has no level of its own in the pixel, so it gets a neutral value: 0 for
    // black, 255 for white, 128 for the middle.
    values[0] = black ? 0 : white ? 255 : 128;
    // On the master, a pick sets the master and all three channels, each to its own component; on
    // a single channel it sets that one alone.
    first = mChannel == 0 ? 0 : mChannel;
    last = mChannel == 0 ? 3 : mChannel;
  } else {
    // Grey, and black and white before the threshold acts: the grey level goes to the master.
    values[0] = values[1];
  }
  PostToneChange();
  for (short c = first; c <= last; ++c) {
    // The point setters take the middle from the histogram control, so it must hold channel c
    // before they run.
    LoadHistControl(c);
    const bool update = c == mChannel;
    // A refused value gives way to the nearest one allowed.
    if (black)
      if (const UInt32 got = SetBlackPoint(c, values[c], false, update); got != values[c]) SetBlackPoint(c, got, false, update);
    // With black at 100 a picked white of 60 is refused and 110 comes back, which the second call
    // stores.
    if (white)
      if (const UInt32 got = SetWhitePoint(c, values[c], false, update); got != values[c]) SetWhitePoint(c, got, false, update);
    if (middle)
      if (const UInt32 got = SetMiddlePoint(c, values[c], false, update); got != values[c])
        SetMiddlePoint(c, got, false, update);
  }
  // The loop may have left another channel's points in the histogram control; this brings back
  // those of the channel on show.
  UpdateBlackMiddleWhiteControls(mChannel, middle);
  if (LPane* crop = sMainUI->FindPaneByID(FOUR_CHAR("tCrp")))
    if (auto* control = dynamic_cast<LControl*>(crop)) control->SetValue(1);
}

void CPageTone::HideSelf() {
  if (IsPicking()) {
    EndPicking();
    CMessageSender* queue = CMessageSender::GetCurrentSender();
    // One waiting request to refresh the tools is enough, so a second is not posted.
    if (queue && !queue->ContainsMessage(kMsgRefreshTools, nullptr, nullptr))
      queue->PostMessage(sMainUI, kMsgRefreshTools, 0, 0, 0);
  }
  LView::HideSelf();
}
