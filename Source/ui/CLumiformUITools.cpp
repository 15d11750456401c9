// The preview's tools: tool state, turn, mirror and negative, the rulers and the image pane's
// place in the preview frame.
#include "CCapMgr.h"
#include "CImage.h"
#include "CImageValue.h"
#include "CLumiformUI.h"
#include "CPreviewFrame.h"
#include "CPageTone.h"
#include "CRuler.h"
#include "CScanner.h"
#include "PrivateCaps.h"
#include "StDisableAutoTone.h"
#include "StDisableCalcTone.h"
#include "StDisableRefresh.h"
#include "StDisableSTAD.h"
#include "UTwHelper.h"
#include "ValueHelpers.h"

namespace {

// The step is one pixel more than the thickness, which leaves a gap between ruler and picture.
constexpr SInt16 kRulerThickness = 24, kRulerStep = 25;
constexpr UInt8 kBindLeft = 1, kBindTop = 2, kBindRight = 4, kBindBottom = 8;

void TurnOn(LView* view, PaneIDT id) {
  if (LPane* pane = view ? view->FindPaneByID(id) : nullptr) pane->SetValue(1);
}

// The scopes a turn or mirror of the preview holds: no refresh, automatic tone or curve
// recalculation of the image and page, no port updates.
class StHoldPreview {
 public:
  // The image may be null, as DoRotate passes it without a preview, so the scopes it is handed to
  // have to accept that.
  StHoldPreview(CLumiformUI* window, CImage* image, CPageTone* page)
      : mRefresh(image), mSTAD(image), mCalcTone(page), mUpdate(window), mAutoTone(page) {}

 private:
  // Members are set up in this order and released in reverse, so refreshing is the last thing to
  // come back. Reordering them changes that.
  StDisableRefresh mRefresh;
  StDisableSTAD mSTAD;
  StDisableCalcTone mCalcTone;
  StDisableUpdate mUpdate;
  StDisableAutoTone mAutoTone;
};

}  // namespace

void CLumiformUI::SetViewState(EViewState state) {
  for (long i = 1; i <= GetImageCount(); ++i)
    if (CImageView* view = GetIndImageView(i)) view->SetViewState(state);
  if (mImageView) mImageView->SetViewState(state);
  if (state <= kViewStateZoom) {
    LPane* crop = FindPaneByID(FOUR_CHAR("tCrp"));
    // With the crop tool still off, switching it on re-enters this method, and that inner call
    // finds the value set and finishes the work. Returning here avoids doing it twice.
    if (state == kViewStateCrop && crop && crop->GetValue() == 0) {
      crop->SetValue(1);  // its broadcast comes back here
      return;
    }
    TurnOn(mPageTone, FOUR_CHAR("Dumy"));
    return;
  }
  TurnOn(this, FOUR_CHAR("tDmy"));
}

EViewState CLumiformUI::GetViewState(CImageView* view) {
  if (!view) view = mImageView;
  return view ? view->GetViewState() : kViewStateCrop;
}

void CLumiformUI::OnRotateTool(bool forward) {
  const unsigned long o = Cap(ICAP_ORIENTATION);
  // Adding 3 modulo 4 is one step back without going below zero: 0 becomes 3. The capability is
  // set first because DoRotate reads the orientation from it.
  CCapMgr::SetCapValue(ICAP_ORIENTATION, forward ? (o + 1) % 4 : (o + 3) % 4, -1);
  DoRotate(true);
}

void CLumiformUI::DoRotate(bool drawNow) {
  const long o = long(Cap(ICAP_ORIENTATION));
  if (mPreviewImage) {
    mPreviewImage->RotateImage(o, true);
    if (mImageView) mImageView->SetImage(mPreviewImage);
  }
  // Held until the method returns, so the frame, the rulers and the optional draw all fall inside
  // it. The frame is fitted again because a quarter turn swaps the sides of the picture.
  StHoldPreview hold(this, mPreviewImage, mPageTone);
  if (mImageView) mImageView->SetRotate(o);
  CalcFrameRect(false);
  AdjustRulers(false);
  if (drawNow) mPreviewFrame->Draw(nullptr);
}

void CLumiformUI::OnMirrorTool() {
  CCapMgr::SetCapValue(kCapMirror, Cap(kCapMirror) ? 0 : 1, -1);
  DoMirror(false);
}

void CLumiformUI::DoMirror(bool drawNow) {
  // Without a preview the new mirror setting lives in the capability alone.
  if (!mPreviewImage) return;
  long o = long(Cap(ICAP_ORIENTATION));
  const bool m = Cap(kCapMirror) != 0;
  // Receives the orientation by pointer and may change it, which is why the value is written back
  // to the capability and the view below.
  mPreviewImage->MirrorImage(m, true, &o);
  if (mImageView) mImageView->SetMirror(m);
  {
    // The inner block releases the holds before the draw that follows.
    StHoldPreview hold(this, mPreviewImage, mPageTone);
    CCapMgr::SetCapValue(ICAP_ORIENTATION, static_cast<unsigned long>(o), -1);
    if (mImageView) {
      mImageView->SetRotate(o);
      mImageView->SetImage(mPreviewImage);
    }
  }
  if (drawNow) mPreviewFrame->Draw(nullptr);
}

void CLumiformUI::OnNegaPosiTool() {
  // Judges by the low byte alone, and a zero there switches the negative on.
  const bool negative = (Cap(kCapNegaPosi) & 0xFF) == 0;
  CCapMgr::SetCapValue(kCapNegaPosi, negative ? 1 : 0, -1);
  if (mPreviewImage) mPreviewImage->NegaPosiImage(negative, true);
  if (mImageView) mImageView->Refresh();
  if (mPageTone) mPageTone->UpdateHistogram(false);
}

void CLumiformUI::OnRulerTool(bool show) {
  LPane* scroller = FindPaneByID(FOUR_CHAR("ImgS"));
  if (!mRulersShown && show) {
    // Set before CalcFrameRect, which reads it to reserve room for the rulers. MakeRulers in turn
    // takes its lengths from the frame fitted here.
    mRulersShown = 1;
    CalcFrameRect(false);
    // Moving by 25 and shrinking by 25 keeps the right and bottom edges in place: a span of 0 to
    // 400 becomes 25 to 400. Hiding the rulers undoes exactly this.
    scroller->MoveBy(kRulerStep, kRulerStep, false);
    scroller->ResizeFrameBy(-kRulerStep, -kRulerStep, false);
    if (!mVRuler || !mHRuler) {
      MakeRulers();
      AdjustRulers(false);
    }
    if (mVRuler) mVRuler->Show();
    if (mHRuler) mHRuler->Show();
  } else if (mRulersShown && !show) {
    mRulersShown = 0;
    CalcFrameRect(false);
    delete mVRuler;
    delete mHRuler;
    // Cleared at once, since AdjustRulers and the next showing use these pointers to tell whether
    // the rulers exist.
    mVRuler = mHRuler = nullptr;
    scroller->MoveBy(-kRulerStep, -kRulerStep, false);
    scroller->ResizeFrameBy(kRulerStep, kRulerStep, false);
  }
  mPreviewFrame->Refresh();
}

void CLumiformUI::MakeRulers() {
  auto* container = static_cast<LView*>(FindPaneByID(FOUR_CHAR("Imge")));
  const Rect& frame = container->GetFrame();
  const SInt16 w = SInt16(frame.right - frame.left), h = SInt16(frame.bottom - frame.top);
  SViewInfo view;
  SPaneInfo pane;
  // Created hidden; OnRulerTool shows them once AdjustRulers has set their units and scale.
  pane.visible = false;
  pane.enabled = false;
  // Rect order is top, left, bottom, right. Each ruler starts 25 pixels along its length, which
  // leaves the corner where they would meet free, and its bindings stretch it with the container.
  pane.frame = {kRulerStep, 0, h, kRulerThickness};
  pane.bindings = kBindLeft | kBindTop | kBindBottom;
  mVRuler = new CRuler(pane, view, mImageView, kRulerVertical);
  container->AddSubPane(mVRuler);
  mVRuler->FinishCreate();
  pane.frame = {0, kRulerStep, kRulerThickness, w};
  pane.bindings = kBindLeft | kBindTop | kBindRight;
  mHRuler = new CRuler(pane, view, mImageView, kRulerHorizontal);
  container->AddSubPane(mHRuler);
  mHRuler->FinishCreate();
}

void CLumiformUI::AdjustRulers(bool refresh) {
  if (!mVRuler && !mHRuler) return;
  ERulerUnits unit = kRulerPixels;
  switch (Cap(kCapUnits)) {
    case 0: unit = kRulerInches; break;
    case 1: unit = kRulerCentimeters; break;
    default: break;
  }
  const auto res = SInt16(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
  const unsigned long o = Cap(ICAP_ORIENTATION);
  SDimension32 image = {0, 0};
  if (mImageView) mImageView->GetImageSize(image);
  const double zoom = mImageView ? mImageView->GetZoomRatio() : 1.0;
  const double inches = double(long(mPreviewArea.right) - long(mPreviewArea.left)) / double(Reso_(mPreviewDPI));
  // An empty preview area has no marks to place.
  const double side = double(o == 1 || o == 3 ? image.height : image.width);
  // Pixels per inch with the zoom taken out, as the ruler gets the zoom separately. An image 425
  // wide at zoom 0.5 over an area of 8.5 inches gives 425 / 0.5 / 8.5 = 100.
  const double viewDPI = inches > 0 && zoom > 0 ? side / zoom / inches : 0;
  for (CRuler* ruler : {mVRuler, mHRuler}) {
    if (!ruler) continue;
    ruler->SetUnit(unit);
    ruler->SetResolution(res);
    ruler->SetViewDPI(viewDPI);
    ruler->SetZoom(zoom);
    ruler->AdjustRuler(refresh);
    ruler->SetMousePosition(Point{-1, -1});
  }
}

// Fits the preview area into the frame with its proportions kept, then centres it. In a 622 by 452
// frame in simple mode, without rulers, 600 by 428 is free; an 850 by 1100 area becomes 330 by
// 428.
void CLumiformUI::CalcFrameRect(bool) {
  Rect f;
  mPreviewFrame->CalcPortFrameRect(f);
  const long header = mAdvancedMode ? 40 : 12;
  long h = long(mPreviewArea.bottom) - long(mPreviewArea.top);
  long w = long(mPreviewArea.right) - long(mPreviewArea.left);
  const unsigned long o = Cap(ICAP_ORIENTATION);
  if (o == 1 || o == 3) std::swap(h, w);
  // The 22 pixels are 10 on the left and 12 on the right; vertically the header is kept above and
  // 12 below.
  long aw = (f.right - f.left) - 22, ah = (f.bottom - f.top) - header - 12;
  if (mRulersShown) {
    // Taken off before the fit and added back after it, so the proportions apply to the picture
    // and not to picture plus rulers.
    aw -= kRulerThickness;
    ah -= kRulerThickness;
  }
  // An empty area gives a zero side instead of a division by zero.
  auto ratio = [](long a, long b, long c) { return c ? a * b / c : 0; };
  long width, height;
  if (h < w) {
    width = aw;
    height = ratio(aw, h, w);
    if (height > ah) {
      height = ah;
      width = ratio(ah, w, h);
    }
  } else {
    height = ah;
    width = ratio(ah, w, h);
    if (width > aw) {
      width = aw;
      height = ratio(aw, h, w);
    }
  }
  if (mRulersShown) {
    width += kRulerThickness;
    height += kRulerThickness;
  }
  LPane* pane = FindPaneByID(FOUR_CHAR("Imge"));
  pane->ResizeFrameTo(SInt16(width), SInt16(height), false);
  const long x = f.left + ((f.right - f.left) - 22 - width) / 2 + 10;
  const long y = f.top + ((f.bottom - f.top) - header - 12 - height) / 2 + header;
  Rect now;
  // MoveBy takes a distance, so the present position is measured after the resize and subtracted
  // from the target.
  pane->CalcPortFrameRect(now);
  pane->MoveBy(SInt32(x - now.left), SInt32(y - now.top), true);
}

void CLumiformUI::ResizeFrameBy(SInt16 dw, SInt16 dh, Boolean refresh) {
  // The window is resized first, because CalcFrameRect measures the preview frame inside it and
  // AdjustRulers then reads the fitted view.
  CLFWindow::ResizeFrameBy(dw, dh, refresh);
  CalcFrameRect(refresh);
  AdjustRulers(refresh);
}

void CLumiformUI::RefreshImage(CImageView* view) {
  if (!view) view = mImageView;
  if (!view || !view->GetImage()) return;
  view->SetImage(view->GetImage());
}

void CLumiformUI::GetMinCropSize(long& dpi, SDimension32& size) {
  const SCropSize row = CScanner::GetCropSize(kCropModeMin);
  dpi = long(row.resolution);
  size.width = SInt32(row.width);
  size.height = SInt32(row.height);
}

void CLumiformUI::GetCropDimension(SDimension32& size, const TRect<double>* rect, CImageView* view) {
  if (!view) view = mImageView;
  TRect<double> r;
  if (rect) {
    r = *rect;
  } else if (view) {
    Rect crop;
    view->GetCropRect(crop);
    r = TRect<double>(crop);
  }
  // An empty rectangle, whether passed in or taken from the view, means the whole image. It is
  // cleared first so that the size is 0 by 0 when there is no image either.
  if (r.IsEmpty()) {
    r = TRect<double>();
    if (CImage* image = view ? view->GetImage() : nullptr) r = TRect<double>(image->GetBounds());
  }
  double width = r.right - r.left, height = r.bottom - r.top;
  // The difference is rounded, not the edges: 0.4 to 10.6 is 10.2 and gives 10, where rounded
  // edges would give 11.
  CImageValue::RoundValue(width, 0);
  CImageValue::RoundValue(height, 0);
  size.width = SInt32(width);
  size.height = SInt32(height);
}
