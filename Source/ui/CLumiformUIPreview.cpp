// The preview half of the main window: starting a run, the progress window, the idle poll of
// the preview thread, the end of a run, the zoom and its undo, discarding the preview.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "CCapMgr.h"
#include "CDefaultCommandKeyAttachment.h"
#include "CImage.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CPreviewFrame.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CSoundThread.h"
#include "CpreProgDiolog.h"
#include "Events.h"
#include "FSSpecItem.h"
#include "LControl.h"
#include "MacWindows.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "ShowMessage.h"
#include "StDisableAutoTone.h"
#include "StStopBroadcaster.h"
#include "StStopListener.h"
#include "StTargetImage.h"
#include "TextUtils.h"
#include "UDesktop.h"
#include "UException.h"
#include "UTwHelper.h"

namespace {

constexpr long kMsgImageChanged = 1000;
constexpr long kMsgStartPreview = 1001;
constexpr SInt16 kProgressWindowKind = 19999;
constexpr MessageT kCancelKeyMessage = 814;
constexpr short kCancelled = -128;
constexpr long kSoundTicks = 300;
constexpr short kWindowStrings = 17001, kZoomTitle = 9, kUnzoomTitle = 10;

bool Transparency() { return CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) == TWLP_TRANSMISSIVE; }

// A zero source resolution gives the value back unchanged instead of dividing by zero. A length of
// 300 at 600 dpi becomes 75 at 150 dpi.
double ConvertRes(double value, double from, double to) { return from ? value * to / from : value; }

}  // namespace

// Type 0 posts the start message, so the run begins when that message is handled and not inside
// this call; without a current sender nothing starts. Type 1 loads the saved preview, and type 2
// just clears the negative setting.
void CLumiformUI::PreviewSetting() {
  switch (Cap(kCapPreviewType)) {
    case 0:
      CCapMgr::SetCapValue(kCapNegaPosi, 0, -1);
      if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->PostMessage(nullptr, kMsgStartPreview, 0, 0, 0);
      break;
    case 1: LoadPreviewImage(false); break;
    case 2: CCapMgr::SetCapValue(kCapNegaPosi, 0, -1); break;
    default: break;
  }
}

void CLumiformUI::OnPreview(bool zoom) {
  SetViewState(kViewStateCrop);
  UpdatePort();
  DoPreview(zoom);
}

// Prepares a run and returns while the scan is still going on. The new image is handed to the
// scanner and stays out of mPreviewImage until ShowPreviewImage adopts it; from StartIdling on,
// SpendTime polls the run and FinishPreview ends it.
void CLumiformUI::DoPreview(bool zoom) {
  if (!mImageView || !mScanner) return;
  StStopListener quietTone(mPageTone);
  const bool film = Transparency();
  long orientation = long(CCapMgr::GetCapValue(ICAP_ORIENTATION, -1));
  mImageView->ResetZoom(true);
  TRect<double> crop;
  // While zoomed in, the view's crop is in zoom resolution units, so it is brought back to the
  // normal resolution. This has to come before mZoomIn is cleared below.
  if (mZoomIn) GetCropAfterUndoZoom(crop);
  else mImageView->GetCropRect(crop);
  if (!film) mImageView->SetRemovalCropMode(true);

  if (!zoom) {
    mZoomIn = 0;
    const unsigned long cropType = Cap(kCapPreviewCropType);
    if (!film && IsSimpleMode() && mPageSimple && mPageSimple->IsRatioFixedMode() && cropType == 2)
      mPageSimple->OnOutputSizeItem(-1, true, true);
    // Only a reflective scan with crop type 1 keeps the crop. It is stored before the old preview
    // is discarded and the area reset.
    const bool resetCrop = film || cropType != 1;
    if (!mImageView->GetMultiCropMode() && !resetCrop) mKeptCrop = crop;
    DeletePreviewImage(1);
    ResetPreviewArea(IsResetTonetab(), false, resetCrop);
    // Read again after the reset, so that the new image is created with the orientation now in
    // force.
    orientation = long(CCapMgr::GetCapValue(ICAP_ORIENTATION, -1));
    UpdatePort();
  } else {
    // SetZoomArea refuses an empty area before it changes mPreviewArea or mPreviewDPI, and mZoomIn
    // is set only after it succeeds, so the three stay in step.
    if (!SetZoomArea(crop, orientation)) return;
    mZoomIn = 1;
  }

  CImage* image = nullptr;
  try {
    if (SetScanGamma(true) != noErr) return;
    CIop* iop = CIop::GetIop();
    if (!iop) return;
    if (short err = iop->SetScanParameter(true, mPreviewDPI, &mPreviewArea)) {
      ShowMessage(err, nullptr, false);
      return;
    }
    image = CreateNewImage(GetPreviewScanArea(), long(mPreviewDPI), orientation);
    if (!image) {
      ShowMessage(memFullErr, nullptr, false);
      return;
    }
    // A zoom takes over the gamma curves of the preview it enlarges, while that preview is still
    // in mPreviewImage.
    if (zoom && mPreviewImage) {
      unsigned short *r = nullptr, *g = nullptr, *b = nullptr;
      mPreviewImage->GetSTADGamma(&r, &g, &b);
      if (r) image->SetSTADGamma(r);
    }
    // The scanner needs the image before Preview starts, and the progress window must exist by
    // then too, because creating it hidden also registers the scanner's progress callback.
    mScanner->SetPreviewImage(image);
    SetDisableUI(true);
    CreateProgressWindow(false, false);
    if (mScanner->Preview() != noErr) {
      SetDisableUI(false);
      CloseProgressWindow();
      // The scanner gets the former preview back before the new image is deleted, so it is not
      // left with a dangling pointer.
      mScanner->SetPreviewImage(mPreviewImage);
      delete image;
      return;
    }
    // Zero marks a fresh run: ShowPreviewImage adopts the scanner's image only while no lines have
    // been shown.
    mShownLines = 0;
    image->ConvertColor(ColorMode(), false);
    // Mirror and negative are carried into a zoom only. For a normal preview, ShowPreviewImage
    // sets both capabilities back to 0 when it adopts the image.
    if (zoom && (Cap(kCapMirror) & 0xFF)) image->MirrorImage(true, false, nullptr);
    image->NegaPosiImage(zoom && Cap(kCapNegaPosi) != 0, false);
    image->SetThreshold(CCapMgr::GetCapValue(ICAP_THRESHOLD, TWTY_UINT32), false);
    image->SetColorSetting(EColorSetting(Cap(kCapColorSetting)), false, mScanner->GetCMProf(kProfileInput, true),
                           mScanner->GetCMProf(kProfileOutput, true));
    image->SetUnsharp(Cap(kCapUnsharpMask) != 0, false);
    {
      StTargetImage target(mPageTone, image, mImageView);
      if (mPageTone) mPageTone->OnCalcToneCurve(false);
    }
    mEmptyZoom = 0;
    // A change message still queued belongs to the previous image; FinishPreview posts a new one
    // if it is needed.
    if (CMessageSender* sender = CMessageSender::GetCurrentSender()) sender->RemoveMessage(kMsgImageChanged, true);
    StartIdling();
  } catch (...) {
    // The callee showed its own message where it has one.
  }
}

// The area round the crop, enlarged so the crop fills 80 % of it, becomes the preview area at
// a resolution that makes it fill the image pane.
bool CLumiformUI::SetZoomArea(const TRect<double>& crop, long orientation) {
  const TRect<double> kept = crop;
  double w = crop.Width(), h = crop.Height();
  const bool heightLarger = h >= w;
  double large = heightLarger ? h : w, small = heightLarger ? w : h;
  // A 400 x 200 crop has ratio 0.5 and grows to 500 x 250. A 400 x 40 crop would become 500 x 50,
  // but the short side is raised to a fifth of the long one, giving 500 x 100. An empty crop gets
  // ratio 0 and is refused below.
  const double ratio = large > 0 ? small / large : 0;
  large = large * 100 / 80;
  small = large * ratio;
  if (large > 5 * small) small = large / 5;
  const double nw = heightLarger ? small : large, nh = heightLarger ? large : small;
  TRect<double> area(crop.left, crop.top, crop.left + nw, crop.top + nh);
  // Half the difference, negative when the area is larger, centres it on the crop: 400 growing to
  // 500 moves the left edge by -50. Clipping to the preview area can then put the crop off centre.
  area.OffsetRect((w - nw) / 2, (h - nh) / 2);
  area = area.SectRect(mPreviewArea);
  // The zoom resolution divides by the area's sides.
  if (area.IsEmpty()) return false;

  const TRect<double> savedArea = mPreviewArea;
  // The zoom area stands in mPreviewArea just for this layout call, so that the frame measured
  // below has the zoom's proportions. mPreviewDPI still has its old value here.
  mPreviewArea = area;
  CalcFrameRect(false);
  mPreviewArea = savedArea;
  LPane* pane = FindPaneByID(FOUR_CHAR("Imge"));
  Rect local = {};
  if (pane) pane->CalcLocalFrameRect(local);
  // The shape of the pane, not of the crop, decides whether width or height sets the resolution.
  const bool landscape = local.right - local.left >= local.bottom - local.top;
  Rect frame = {};
  if (mPreviewFrame) mPreviewFrame->CalcLocalFrameRect(frame);
  const double W = frame.right - frame.left, H = frame.bottom - frame.top;
  w = area.Width();
  h = area.Height();
  // Orientations 1 and 3 are quarter turns, so the sides are swapped to match the frame as it
  // appears on screen.
  if (orientation == 1 || orientation == 3) std::swap(w, h);
  // The w - 1 term adds almost one whole current resolution to the plain quotient. With w = 500, W
  // = 800 and 75 dpi the result is 1299 * 75 / 500 = 194.85, cut to 194. GetPreScanDPI then sees
  // the value before anything is converted with it.
  unsigned long dpi = landscape ? (unsigned long)((w - 1 + W) * mPreviewDPI / w)
                                : (unsigned long)((h - 1 + H) * mPreviewDPI / h);
  mScanner->GetPreScanDPI(dpi, -1);

  // The area and the crop are converted with the old mPreviewDPI, which is why that member is
  // replaced only afterwards. From 75 to 150 dpi, a left edge of 100 and a width of 500 become 200
  // and 1000.
  const double from = mPreviewDPI, to = double(dpi);
  const double top = ConvertRes(area.top, from, to), left = ConvertRes(area.left, from, to);
  mPreviewArea = TRect<double>(left, top, left + ConvertRes(area.Width(), from, to),
                               top + ConvertRes(area.Height(), from, to));
  const double kTop = ConvertRes(kept.top, from, to), kLeft = ConvertRes(kept.left, from, to);
  // This is the crop as it was before the enlargement, in zoom units. FinishPreview puts it back
  // on the view when the zoom has been scanned.
  mKeptCrop = TRect<double>(kLeft, kTop, kLeft + ConvertRes(kept.Width(), from, to),
                            kTop + ConvertRes(kept.Height(), from, to));
  mPreviewDPI = UInt32(dpi);
  {
    // The view's crop is emptied in this block while page and view are kept quiet; the real crop
    // is already held in mKeptCrop.
    StStopListener quietMain(mPageMain);
    StStopBroadcaster quietView(mImageView);
    mImageView->SetImage(nullptr);
    mImageView->SetCropRect(TRect<double>(), false);
    mImageView->SetImageFrame(mPreviewArea);
  }
  if (mPageTone) mPageTone->UpdateHistogram(true);
  CalcFrameRect(false);
  AdjustRulers(false);
  if (mPreviewFrame) mPreviewFrame->Refresh();
  UpdatePort();
  return true;
}

// Gives the preview area in the 16-bit coordinates of a Rect, so position and size must fit that
// range. The corner is truncated, and the sides are rounded through the device resolution.
Rect CLumiformUI::GetPreviewScanArea() {
  short bx = 0, by = 0;
  if (mScanner) mScanner->GetBasicResolution(bx, by);
  // Without a scanner or a positive base resolution, the round trip uses the preview resolution on
  // both sides and merely drops fractions.
  const unsigned long base = bx > 0 ? static_cast<unsigned long>(bx) : mPreviewDPI;
  const unsigned long dpi = mPreviewDPI ? mPreviewDPI : 1;
  // Through the device's base resolution and back, so the size is whole device pixels.
  auto roundTrip = [&](double size) {
    // With a base of 300 and a preview at 200 dpi, 101 becomes 151.5, cut to 151, and returns as
    // 100. The clamp comes before the cast because converting a negative or too large double to an
    // unsigned integer is undefined.
    double atBase = ConvertRes(size, dpi, base);
    atBase = std::min(std::max(atBase, 0.0), 4294967295.0);
    const unsigned long long device = (unsigned long long)(atBase);
    return SInt16(device * dpi / base);
  };
  Rect r;
  r.top = SInt16(mPreviewArea.top);
  r.left = SInt16(mPreviewArea.left);
  r.bottom = SInt16(r.top + roundTrip(mPreviewArea.Height()));
  r.right = SInt16(r.left + roundTrip(mPreviewArea.Width()));
  return r;
}

// Depth and samples follow the scan flow row for the current colour settings, with 24-bit colour
// as the fallback when there is no row. The caller owns the result; null means the image could not
// be constructed, which DoPreview reports as a memory error.
CImage* CLumiformUI::CreateNewImage(const Rect& bounds, long dpi, long orientation) {
  const uint32_t mode = uint32_t(Cap(kCapColorMode));
  const SFlowHeader key = {FlowColorSetting(uint32_t(Cap(kCapColorSetting)), mode), 0, FlowMaskOfColorMode(mode)};
  const SScanFlow* row = CScanFlow::GetScanFlow() ? CScanFlow::GetScanFlow()->Get(key) : nullptr;
  const uint32_t format = row ? row->scanFormat : kFlowFormatColor24;
  // The 48-bit format gives 16 bits with 3 samples, 16-bit gray gives 16 with 1, 24-bit colour
  // gives 8 with 3, and other formats give 8 with 1.
  const long bits = format == kFlowFormatColor48 || format == kFlowFormatGray16 ? 16 : 8;
  const long samples = format == kFlowFormatColor24 || format == kFlowFormatColor48 ? 3 : 1;
  CImage* image = nullptr;
  try {
    image = new CImage(bounds, dpi, bits, samples, orientation, EImageClass(0), 0);
  } catch (...) {
    return nullptr;
  }
  image->SetVEXAC(EVexaC(Cap(kCapVexaC)), false, true);
  return image;
}

// With showNow the window appears at once and no callback is registered. Otherwise it stays hidden
// and the scanner gets the progress callback. Null means the window could not be made, and then no
// callback is set either.
CpreProgDiolog* CLumiformUI::CreateProgressWindow(bool showNow, bool noCancel) {
  CpreProgDiolog* window = nullptr;
  try {
    window = dynamic_cast<CpreProgDiolog*>(LWindow::CreateWindow(CpreProgDiolog::kLayoutID, this));
  } catch (...) {
    return nullptr;
  }
  if (!window) return nullptr;
  SetWindowKind(window->GetMacWindow(), kProgressWindowKind);
  LControl* cancel = dynamic_cast<LControl*>(window->FindPaneByID(CpreProgDiolog::kCancelButton));
  if (!noCancel) {
    // The command key attachment and the button listener are the two ways to cancel, and both are
    // left out when noCancel is set.
    window->AddAttachment(new CDefaultCommandKeyAttachment(kCancelKeyMessage, true));
    if (cancel) cancel->AddListener(this);
  } else if (cancel) {
    cancel->Hide();
  }
  if (showNow) {
    window->Show();
    window->Select();
    window->UpdatePort();
    UpdatePort();
  } else if (mScanner) {
    // The callback's data is the layout ID itself, carried in the pointer argument, so there is no
    // memory to keep alive and it must not be dereferenced.
    mScanner->SetScanCallbackProc(CIop::ShowProgressFunc, reinterpret_cast<void*>(intptr_t(CpreProgDiolog::kLayoutID)));
  }
  return window;
}

// May be called when no progress window is open: the callback is cleared either way. A failed
// start in DoPreview and FinishPreview both come through here.
void CLumiformUI::CloseProgressWindow() {
  if (LWindow* window = LWindow::FindWindowByID(CpreProgDiolog::kLayoutID)) delete window;
  if (mScanner) mScanner->SetScanCallbackProc(nullptr, nullptr);
}

void CLumiformUI::ReadtoSetProgress() {
  auto* window = dynamic_cast<CpreProgDiolog*>(LWindow::FindWindowByID(CpreProgDiolog::kLayoutID));
  if (window && mPreviewImage) window->SetProgress(mShownLines, UInt32(mPreviewImage->GetHeight()), true);
}

// One idle step of a run. Without an error it shows new lines until the image is complete; with
// one it first settles which image survives, then stops idling and finishes.
void CLumiformUI::SpendTime(const EventRecord&) {
  if (!mScanner) return;
  const short err = mScanner->GetScanError();
  if (err == noErr) {
    if (ShowPreviewImage()) {
      StopIdling();
      FinishPreview(noErr);
    } else {
      ReadtoSetProgress();
    }
    return;
  }
  CImage* image = nullptr;
  const short rows = mScanner->GetPreviewImage(&image);
  // The least number of lines worth keeping after a cancel, scaled to the resolution: at 150 dpi
  // it is 96 * 150 / 600 = 24.
  const long minimum = long(96 * mPreviewDPI / 600);
  if (err == kCancelled) {
    if (rows < minimum) {
      // Records that the zoomed area has no image, so that FinishPreview still restores the crop
      // for it.
      if (mZoomIn) mEmptyZoom = 1;
      // ShowPreviewImage may already have adopted the scanner's image, in which case both pointers
      // are the same object and it must be deleted just once.
      if (image != mPreviewImage) delete image;
      delete mPreviewImage;
      mPreviewImage = nullptr;
      if (mPageTone) mPageTone->SetTargetImage(nullptr, nullptr);
      mImageView->SetImage(nullptr);
      mScanner->SetPreviewImage(nullptr);
    }
  } else if (image != mPreviewImage) {
    delete image;
    if (mPageTone) mPageTone->SetTargetImage(mPreviewImage, mImageView);
    mImageView->SetImage(mPreviewImage);
    mScanner->SetPreviewImage(mPreviewImage);
  }
  // Shows lines that arrived since the last idle step, which includes what is kept of a cancelled
  // scan.
  ShowPreviewImage();
  StopIdling();
  const short end = mScanner->GetScanError();
  FinishPreview(end);
  if (end != kCancelled) CIop::SetExitDriverFlag(false);
}

// Returns true only in the call that shows the last lines. For a height of 1000, polls finding 0,
// 400 and 1000 rows return false, false and true; a further poll returns false because no row is
// new.
Boolean CLumiformUI::ShowPreviewImage() {
  if (!mScanner || !mImageView) return false;
  CImage* image = nullptr;
  const short rows = mScanner->GetPreviewImage(&image);
  // Adoption happens once per run, before any line is shown. From here this class owns the image,
  // although the scanner still points to it.
  if (mShownLines == 0 && image != mPreviewImage) {
    delete mPreviewImage;
    if (mPageTone) mPageTone->SetTargetImage(nullptr, nullptr);
    mPreviewImage = image;
    mImageView->SetImage(nullptr);
    if (!mZoomIn) {
      CCapMgr::SetCapValue(kCapMirror, 0, -1);
      CCapMgr::SetCapValue(kCapNegaPosi, 0, -1);
    }
    mImageView->SetMirror(mZoomIn && (Cap(kCapMirror) & 0xFF));
  }
  if (rows != mShownLines && mPreviewImage) {
    // View and tone page are given the image again each time the row count changes, so both work
    // with the lines received so far.
    mImageView->SetImage(mPreviewImage);
    if (mPageTone) mPageTone->SetTargetImage(mPreviewImage, mImageView);
    mShownLines = rows;
    return rows >= mPreviewImage->GetHeight();
  }
  return false;
}

// Ends a run for SpendTime. A cancel is not a failure here: what was scanned goes through the same
// steps as a complete preview, apart from the sound.
void CLumiformUI::FinishPreview(short error) {
  const bool failed = error != noErr && error != kCancelled;
  CImageView* view = GetImageView(false);
  if (mPreviewImage && mShownLines == mPreviewImage->GetHeight()) ReadtoSetProgress();
  CloseProgressWindow();
  UpdatePort();
  if (failed) return;

  const bool reflective = !Transparency();
  const unsigned long cropType = Cap(kCapPreviewCropType);
  // A normal reflective preview was cancelled too early to leave an image, so only the default
  // crop is set.
  if (!mPreviewImage && !mEmptyZoom && !mZoomIn && reflective && cropType == 0) {
    SetDefaultCrop(false);
  } else if ((mPreviewImage || mEmptyZoom) && view) {
    {
      StDisableAutoTone noAutoTone(mPageTone);
      // The height is set to the lines shown before the image is saved, so a scan cancelled at 400
      // of 1000 lines is saved as 400.
      if (mPreviewImage) mPreviewImage->SetImageHeight(mEmptyZoom ? -1 : mShownLines);
      // Zooms are not saved, so the normal preview remains available for DoUndo to load.
      if (!mZoomIn) SavePreviewImage(true);
      view->InvalidateCrop();
    }
    if (!mZoomIn) {
      if (reflective) {
        view->SetRemovalCropMode(true);
        if (cropType == 0) {
          SetDefaultCrop(false);
          // The default crop is replaced by an empty one before automatic cropping. Without an
          // image the crop stays empty.
          view->SetCropRect(TRect<double>(), false);
          if (mPreviewImage) OnAutoCropTool();
        }
      } else {
        SetDefaultCrop(false);
        ResetOutputSizeItem(false, true);
      }
    } else {
      {
        StDisableAutoTone noAutoTone(mPageTone);
        // Raised just for the call, so that code running inside SetCropRect can tell that the crop
        // is being set from here. OnZoomPreview does the same.
        mSettingCrop = 1;
        view->SetCropRect(mKeptCrop, true);
        mSettingCrop = 0;
      }
      view->SetRemovalCropMode(false);
      if (mPreviewImage) {
        mPreviewImage->ApplySTADGamma(UInt8(Cap(kCapStadProcessing)), reflective);
        if (reflective) view->Refresh();
      }
      SDimension32 size = {};
      GetCropDimension(size, &mKeptCrop, view);
      if (mPageTone) mPageTone->CheckAutoTone(long(size.width), long(size.height), nullptr, nullptr);
    }
    if (!mZoomIn) {
      TRect<double> crop;
      view->GetCropRect(crop);
      OnCropChanged(crop);
    }
    if (mPageTone && !mPageTone->AutoToneDisabled() && mPreviewImage && mPreviewImage->IsDirty()) {
      if (CMessageSender* sender = CMessageSender::GetCurrentSender()) {
        // Removing a queued message before posting keeps image changes from piling up.
        sender->RemoveMessage(kMsgImageChanged, true);
        sender->PostMessage(nullptr, kMsgImageChanged, 0, 1, 0);
      }
    }
    if (reflective && mPageTone) mPageTone->UpdateHistogram(false);
  }

  if ((mPreviewImage || mEmptyZoom) && error == noErr && Cap(kCapSoundAtEnd)) {
    FSSpec spec = {};
    // The capability value is used as a pointer to a Pascal string. The spec starts zeroed, so a
    // length byte of 0 in its name means that there is no file to play.
    GetFSSpecItem(reinterpret_cast<const unsigned char*>(Cap(kCapSoundFile)), spec);
    if (mSoundThread && spec.name[0]) {
      mSoundThread->SetPlayInfo(spec, kSoundTicks);
      mSoundThread->Resume();
    }
  }
  SetDisableUI(false);
  UpdateControls();
  // The progress window took the activation: the front window, this one, has it back now that
  // its controls are enabled again (help tags and the rulers' pointer line follow it).
  UDesktop::Activate();
  // Clicks made during the run are dropped, as they would otherwise land on the controls just
  // enabled.
  if (IsActive()) FlushEvents(mDownMask, 0);
}

// Only asks the scan to stop. The next SpendTime finds the cancel code and does the cleaning up,
// so no image or window is deleted here.
void CLumiformUI::DoCancel() {
  if (LWindow* window = LWindow::FindWindowByID(CpreProgDiolog::kLayoutID))
    if (LPane* cancel = window->FindPaneByID(CpreProgDiolog::kCancelButton)) cancel->Disable();
  if (!mScanner) return;
  mScanner->SetScanError(kCancelled);
  mScanner->FinishScan();
  FlushEvents(mDownMask, 0);
}

// The scanner, the view and the tone page let go of the image before it is deleted. A different
// image held by the scanner is left alone.
void CLumiformUI::DeletePreview() {
  SetViewState(kViewStateCrop);
  mShownLines = 0;
  if (mScanner) {
    CImage* held = nullptr;
    mScanner->GetPreviewImage(&held);
    if (held && held == mPreviewImage) mScanner->SetPreviewImage(nullptr);
  }
  if (mImageView) mImageView->SetImage(nullptr);
  if (mPageTone) mPageTone->SetTargetImage(nullptr, nullptr);
  delete mPreviewImage;
  mPreviewImage = nullptr;
  mEmptyZoom = 0;
}

// Worked out from the preview setting and not from mPreviewDPI, so it is also right while zoomed
// in.
unsigned long CLumiformUI::NormalPreviewDPI() const {
  unsigned long dpi = static_cast<unsigned long>(CScanner::GetDPI(kResModePreview, 0));
  if (mScanner) mScanner->GetPreScanDPI(dpi, -1);
  return dpi;
}

// Must run while mPreviewDPI still has the zoom value. With a zoom at 300 dpi and a normal preview
// at 75, a left edge of 400 and a width of 800 become 100 and 200.
void CLumiformUI::GetCropAfterUndoZoom(TRect<double>& crop) {
  crop = TRect<double>();
  if (mImageView) mImageView->GetCropRect(crop);
  const double normal = double(NormalPreviewDPI());
  if (mPreviewDPI == normal) return;
  const double top = ConvertRes(crop.top, mPreviewDPI, normal), left = ConvertRes(crop.left, mPreviewDPI, normal);
  crop = TRect<double>(left, top, left + ConvertRes(crop.Width(), mPreviewDPI, normal),
                       top + ConvertRes(crop.Height(), mPreviewDPI, normal));
}

void CLumiformUI::OnZoomPreview() {
  LPane* button = FindPaneByID(FOUR_CHAR("ZomB"));
  Str255 title, zoomed;
  if (button) button->GetDescriptor(title);
  GetIndString(zoomed, kWindowStrings, kUnzoomTitle);
  // The button's title decides the direction: the unzoom title means undo, while any other title,
  // or no button at all, starts a zoom.
  if (!button || !EqualString(title, zoomed, true, true)) {
    OnPreview(true);
    return;
  }
  TRect<double> crop;
  GetCropAfterUndoZoom(crop);
  {
    StDisableUpdateControls noControls(this);
    // Changed only after the crop has been converted, and before DoUndo, which works at the normal
    // resolution.
    mPreviewDPI = UInt32(NormalPreviewDPI());
    if (mPageTone) mPageTone->UpdateHistogram(true);
    StStopBroadcaster quietView(mImageView);
    DoUndo();
  }
  {
    StDisableAutoTone noAutoTone(mPageTone);
    StDisableUpdate noUpdate(this);
    mSettingCrop = 1;
    // DoUndo has replaced the image by now, so the crop converted above can go on the view in
    // normal units.
    if (mImageView) mImageView->SetCropRect(crop, false);
    mSettingCrop = 0;
  }
  CMessageSender* sender = CMessageSender::GetCurrentSender();
  // While message 2000 is queued, the reprocessing and the title change are left out; the crop
  // size, the tone check and the controls are still brought up to date.
  if (!(sender && sender->ContainsMessage(2000, nullptr, nullptr))) {
    if (mPreviewImage) mPreviewImage->ImageProcessing(0, mPreviewImage->GetHeight(), true, true);
    if (mImageView) mImageView->Refresh();
    GetIndString(title, kWindowStrings, kZoomTitle);
    button->SetDescriptor(title);
    button->Refresh();
  }
  SDimension32 size = {};
  GetCropDimension(size, &crop, mImageView);
  if (mPageTone) mPageTone->CheckAutoTone(long(size.width), long(size.height), nullptr, nullptr);
  UpdateControls();
}

// Leaves the zoom by loading the saved normal preview and applying the current settings to it. The
// caller sets mPreviewDPI beforehand and restores the crop afterwards.
void CLumiformUI::DoUndo() {
  if (!mImageView) return;
  const bool film = Transparency();
  mImageView->ResetZoom(false);
  SetViewState(kViewStateCrop);
  if (!film) mImageView->SetRemovalCropMode(true);
  std::vector<unsigned short> curves;
  if (mZoomIn && mPreviewImage) {
    unsigned short *r = nullptr, *g = nullptr, *b = nullptr;
    mPreviewImage->GetSTADGamma(&r, &g, &b);
    // The curves are copied because the zoomed image that holds them is about to be replaced. Red,
    // green and blue lie one after another, 65536 entries each, as SetSTADGamma takes a single
    // pointer. If memory is short, the undo goes on without them.
    if (r && g && b) {
      try {
        curves.resize(3 * 65536);
      } catch (const std::bad_alloc&) {
        curves.clear();
      }
      if (!curves.empty()) {
        std::memcpy(curves.data(), r, 65536 * sizeof(unsigned short));
        std::memcpy(curves.data() + 65536, g, 65536 * sizeof(unsigned short));
        std::memcpy(curves.data() + 2 * 65536, b, 65536 * sizeof(unsigned short));
      }
    }
  }
  mZoomIn = 0;
  LoadPreviewImage(true);
  if (!curves.empty() && mPreviewImage) {
    mPreviewImage->SetSTADGamma(curves.data());
    mPreviewImage->ApplySTADGamma(UInt8(Cap(kCapStadProcessing)), false);
  }
  if (mPreviewImage) {
    // Refreshing is held off until all the settings are applied, so the half-adjusted states in
    // between are not drawn.
    mPreviewImage->DisableRefresh();
    mPreviewImage->NegaPosiImage(Cap(kCapNegaPosi) != 0, false);
    mPreviewImage->RotateImage(long(CCapMgr::GetCapValue(ICAP_ORIENTATION, -1)), false);
    mPreviewImage->MirrorImage(Cap(kCapMirror) != 0, false, nullptr);
    mPreviewImage->SetThreshold(CCapMgr::GetCapValue(ICAP_THRESHOLD, TWTY_UINT32), false);
    mPreviewImage->SetVEXAC(EVexaC(Cap(kCapVexaC)), false, true);
    mPreviewImage->EnableRefresh();
    mImageView->SetImage(mPreviewImage);
    if (mPageTone) {
      mPageTone->SetTargetImage(nullptr, mImageView);
      mPageTone->OnCalcToneCurve(true);
    }
  } else {
    // No undo file: the normal preview area, without a preview.
    ResetPreviewArea(true, true, true);
  }
  mImageView->SetMirror(Cap(kCapMirror) != 0);
  {
    StStopBroadcaster quietView(mImageView);
    mImageView->SetRotate(SInt16(CCapMgr::GetCapValue(ICAP_ORIENTATION, -1)));
  }
  CalcFrameRect(false);
  AdjustRulers(false);
  UpdateControls();
  if (mPreviewFrame) mPreviewFrame->Refresh();
}

// True when the button in use, the zoom button while zoomed in, does not show the busy title. A
// missing button counts as false.
Boolean CLumiformUI::IsStartPreview() {
  LPane* button = FindPaneByID(mZoomIn ? FOUR_CHAR("ZomB") : FOUR_CHAR("PrvB"));
  if (!button) return false;
  Str255 title, busy;
  button->GetDescriptor(title);
  GetIndString(busy, 17001, 2);
  return !EqualString(title, busy, true, true);
}
