/*
 * Turns the tone settings of four channels into 16-bit lookup curves and hands them to the target
 * image. A control message changes a setting, the matching 8-bit curve is redrawn in the visible
 * panel, and OnCalcToneCurve then builds the image's curves from all settings together. The panel
 * on show decides the tone mode, so it must be switched before anything that asks for the mode.
 * Seven shared buffers hold the built curves, and the last parameters are remembered to avoid
 * needless rebuilding. Scoped holds and counters keep half-finished changes away from the image.
 */
#include "CPageTone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCurveEditView.h"
#include "CImageValue.h"
#include "CGammaView.h"
#include "CHistControl.h"
#include "CImage.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLFEditText.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "CTwException.h"
#include "LStaticText.h"
#include "LStdControls.h"
#include "PrivateCaps.h"
#include "Quickdraw.h"
#include "Resources.h"
#include "StDisableCalcTone.h"
#include "StDisableRefresh.h"
#include "StDisableSetTone.h"
#include "StStopBroadcaster.h"
#include "StStopListener.h"
#include "UException.h"
#include "UIcons.h"
#include "UImage.h"
#include "UReanimator.h"
#include "UTextTraits.h"
#include "UUI.h"
#include "UUIKeyFilters.h"

CLumiformUI* CPageTone::sMainUI = nullptr;

namespace {
constexpr short kTitleStrings = 17001;  // items 3 to 6 the panels' titles
constexpr PaneIDT kPanelView = FOUR_CHAR("TnPn");
constexpr PaneIDT kTitle = FOUR_CHAR("Ttle");
constexpr PaneIDT kGammaViewIds[3] = {FOUR_CHAR("TnV1"), FOUR_CHAR("TnV2"), FOUR_CHAR("TnV3")};
constexpr PaneIDT kModeRadios[4] = {FOUR_CHAR("TnBC"), FOUR_CHAR("TnGm"), FOUR_CHAR("TnHg"), FOUR_CHAR("TnCv")};

// Pairs a button pane with the icon that FinishCreateSelf puts on it.
struct SToneIcon {
  PaneIDT pane;
  long icon;
};
constexpr SToneIcon ToneIcons[] = {
    {FOUR_CHAR("ToLo"), 20100}, {FOUR_CHAR("ToSa"), 20101}, {FOUR_CHAR("TnBC"), 20104}, {FOUR_CHAR("TnGm"), 20105},
    {FOUR_CHAR("TnHg"), 20106}, {FOUR_CHAR("TnCv"), 20107}, {FOUR_CHAR("TnBB"), 20111}, {FOUR_CHAR("TnBM"), 20112},
    {FOUR_CHAR("TnBW"), 20113}, {FOUR_CHAR("TCha"), 20114},
};

// Gives null before there is a main UI, as can happen when the constructor builds the default
// curve.
void* WindingParam() { return CPageTone::sMainUI ? CPageTone::sMainUI->GetWindingParam() : nullptr; }

bool ProgramStarted() { return CIop::IsPastSetUp(); }

}  // namespace

// Rounds to two decimals, halves going up: 0.5556 becomes 55.56, plus 0.5 is 56.06, floored to 56,
// giving 0.56.
double CPageTone::RoundTo2(double value) { return std::floor(value * 100 + 0.5) / 100; }

CPageTone::CPageTone(LStream* stream) : LView(stream) {
  // Buffers 0 to 2 hold the tone curves, 3 to 5 the histogram curves and 6 the default curve. A
  // failed allocation leaves as memFullErr instead of a C++ bad_alloc.
  for (auto& buffer : mBuffers) {
    try {
      buffer.assign(kCurveEntries, 0);
    } catch (const std::bad_alloc&) {
      Throw_(memFullErr);
    }
  }
  // Starting values that change nothing: 128 is the middle for brightness and contrast, and 0,
  // 128, 255 are the points BuildToneCurves treats as neutral.
  for (int c = 0; c < 4; ++c) {
    mBrightness[c] = mContrast[c] = 128;
    mGamma[c] = kDefaultGamma[c];
    mReciprocalGamma[c] = RoundTo2(1.0 / kDefaultGamma[c]);
    mBlack[c] = 0;
    mMiddle[c] = 128;
    mWhite[c] = 255;
    mSpecialCurve[c] = 1;
  }
  // Must follow the allocation loop, because it writes into buffers 0 and 6.
  MakeDefaultParam();
}

CPageTone::~CPageTone() = default;

// Prepares the untouched settings and their finished curve once, so that BuildToneCurves can
// recognise them and copy buffer 6 instead of calculating.
void CPageTone::MakeDefaultParam() {
  std::memset(&mDefaultParam, 0, sizeof mDefaultParam);
  UImage::GetDefaultParam(&mDefaultParam.param);
  for (int c = 0; c < 4; ++c) {
    mDefaultParam.count[c] = 2;
    mDefaultParam.points[c][0] = Point{0, 0};
    mDefaultParam.points[c][1] = Point{255, 255};
  }
  // Buffer 0 is only scratch space here, holding the custom curve through the two end points while
  // buffer 6 is built from it.
  CCurveEditView::GenerateCurve16(mBuffers[0].data(), mDefaultParam.points[0], 2);
  for (auto& curve : mDefaultParam.param.curve) curve = mBuffers[0].data();
  // One output is enough: BuildToneCurves copies this single curve to all three colours, for tone
  // and histogram alike.
  UImage::MakeToneCurve(mDefaultParam.param, mBuffers[6].data(), nullptr, nullptr, long(kCurveEntries), WindingParam());
  // The pointers are cleared because buffer 0 is overwritten by the next real build and would no
  // longer hold the default custom curve.
  for (auto& curve : mDefaultParam.param.curve) curve = nullptr;
}

// ---- building from the layout

void CPageTone::FinishCreateSelf() {
  // Everything below looks up panes of the layout, so the base class has to finish first.
  LView::FinishCreateSelf();
  // The title's first place and size are kept relative to the page, because SwitchPanel resizes
  // and moves it each time and needs a fixed starting point.
  if (LPane* title = FindPaneByID(kTitle)) {
    Rect page, own;
    CalcPortFrameRect(page);
    title->CalcPortFrameRect(own);
    mTitleOffset = TPoint<long>(long(own.left - page.left), long(own.top - page.top));
    mTitleWidth = own.right - own.left;
    mTitleHeight = own.bottom - own.top;
  }
  mPanels = dynamic_cast<LMultiPanelView*>(FindPaneByID(kPanelView));
  ThrowIfNil_(mPanels);
  // Each panel is switched to before its controls are linked. Panel numbers start at 1 and layout
  // ids at kFirstPanel, so panel 3 belongs to layout kFirstPanel + 2. Counting down ends on panel
  // 1.
  for (UInt16 n = mPanels->GetPanelCount(); n >= 1; --n) {
    mPanels->SwitchToPanel(n, false);
    UReanimator::LinkListenerToControls(this, mPanels->GetPanel(n), ResIDT(kFirstPanel + n - 1));
  }
  // Gamma view i sits in panel i + 1. Later code uses these views without testing them, so a
  // missing one must raise here.
  for (int i = 0; i < 3; ++i) {
    mGammaViews[i] = dynamic_cast<CGammaView*>(mPanels->GetPanel(UInt16(i + 1))
                                                   ? mPanels->GetPanel(UInt16(i + 1))->FindPaneByID(kGammaViewIds[i])
                                                   : nullptr);
    ThrowIfNil_(mGammaViews[i]);
  }
  // Panel 3 needs no test: the loop above has already raised if it or its gamma view was missing.
  mHistControl = dynamic_cast<CHistControl*>(mPanels->GetPanel(3)->FindPaneByID(FOUR_CHAR("Hstc")));
  mCurveEdit = dynamic_cast<CCurveEditView*>(mPanels->GetPanel(4) ? mPanels->GetPanel(4)->FindPaneByID(FOUR_CHAR("TnEC"))
                                                                  : nullptr);
  ThrowIfNil_(mHistControl);
  ThrowIfNil_(mCurveEdit);
  mHistControl->AddListener(this);
  mCurveEdit->AddListener(this);
  for (PaneIDT id : {FOUR_CHAR("TnLF"), FOUR_CHAR("TnMG")})
    if (auto* field = dynamic_cast<LEditText*>(FindPaneByID(id))) field->SetKeyFilter(&UUIKeyFilters::DecimalField);
  for (const SToneIcon& row : ToneIcons) UIcons::SetIcon(this, long(row.pane), row.icon);
  UReanimator::LinkListenerToControls(this, this, kCommonControls);
  mPanels->SwitchToPanel(1, false);
}

void CPageTone::Initialize() {
  // Holds OnCalcToneCurve back until the function ends, so the setters below fill and draw the
  // views without touching the target image.
  StDisableCalcTone noCalc(this);
  if (sMainUI && sMainUI->GetImageView(false)) sMainUI->GetImageView(false)->AddListener(this);
  // Comes first so that a panel is on show, and GetToneMode has an answer, before the settings are
  // applied.
  SwitchPanel(kFirstPanel);
  const short c = mChannel;
  SetBrightnessContrast(c, mBrightness[c], mContrast[c], true, true);
  SetGamma(c, mGamma[c], false, true, true);
  SetBlackMiddleWhitePoint(c, mBlack[c], mMiddle[c], mWhite[c], true, true);
  UpdateBCControls(c);
  UpdateGammaControls(c);
  UpdateBlackMiddleWhiteControls(c, true);
}

// ---- target

void CPageTone::GetTargetImage(CImage** image, CImageView** view) {
  // Image and view fall back separately. The image comes from the set image, then the set view,
  // then the main UI; the view from the set view, then the main UI. With only an image set, the
  // view is therefore the main one. Both results can be null, and a caller may pass null for the
  // one it doesn't want.
  CImage* i = mTargetImage;
  if (!i && mTargetView) i = mTargetView->GetImage();
  if (!i && sMainUI) i = sMainUI->GetImage(false);
  CImageView* v = mTargetView;
  if (!v && sMainUI) v = sMainUI->GetImageView(false);
  if (image) *image = i;
  if (view) *view = v;
}

// ---- modes and panels

EToneMode CPageTone::GetToneMode() const {
  // The mode isn't stored but derived from the panel: kFirstPanel gives 0, the next layout 1, and
  // so on. A layout outside the range gives kToneModeNone.
  if (mShownPanel >= kFirstPanel && mShownPanel <= kLastPanel) return EToneMode(mShownPanel - kFirstPanel);
  return kToneModeNone;
}

// Only turns the radio button on; the panel itself changes when the button's message reaches
// ListenToMessage. A mode outside brightness to curve selects the first button.
void CPageTone::SetToneMode(EToneMode mode) {
  const int index = mode >= kToneModeBrightness && mode <= kToneModeCurve ? int(mode) : 0;
  if (auto* radio = dynamic_cast<LControl*>(FindPaneByID(kModeRadios[index]))) radio->SetValue(1);
}

void CPageTone::SwitchPanel(UInt16 layout) {
  // Set before anything else because RecomputeCurve and UpdateControls, called below, choose their
  // work by GetToneMode, which reads it.
  mShownPanel = layout;
  const UInt16 index = UInt16(layout - kFirstPanel + 1);
  Str255 text;
  // Panel 1 takes string 3 and panel 4 takes string 6.
  GetIndString(text, kTitleStrings, SInt16(3 + index - 1));
  // Each view remembers its own active channel. If the channel was changed while another panel was
  // showing, this view is behind and has to catch up below.
  short shown = mChannel;
  if (index <= 3 && mGammaViews[index - 1]) shown = mGammaViews[index - 1]->GetActiveChannel();
  else if (index == 4 && mCurveEdit) shown = mCurveEdit->GetActiveChannel();
  const bool differs = shown != mChannel;
  if (auto* title = dynamic_cast<LCaption*>(FindPaneByID(kTitle))) {
    title->Hide();
    title->SetDescriptor(text);
    // A text that fits one line takes half the height, centred where the title stood.
    UTextTraits::SetPortTextTraits(title->GetTextTraitsID());
    // StringWidth measures in the port's current font, hence the text traits set just before. For
    // a title 32 high, a short text gets 16 and starts 8 lower.
    const long height = long(StringWidth(text)) <= mTitleWidth ? mTitleHeight / 2 : mTitleHeight;
    title->ResizeFrameTo(SInt16(mTitleWidth), SInt16(height), false);
    Rect page, now;
    CalcPortFrameRect(page);
    title->CalcPortFrameRect(now);
    // Worked out from the offset kept at creation, not from the present position, so repeated
    // switches don't make the title drift.
    const long top = page.top + mTitleOffset.v + (mTitleHeight - height) / 2;
    const long left = page.left + mTitleOffset.h;
    title->MoveBy(SInt32(left - now.left), SInt32(top - now.top), false);
    title->Show();
  }
  // The curves are brought up to date before the panel appears, the controls after it is in place.
  if (differs) RecomputeCurve();
  if (mPanels) mPanels->SwitchToPanel(index, false);
  // Picking a point belongs to the panel being left, so it ends with the switch.
  if (IsPicking()) EndPicking();
  if (differs) UpdateControls();
}

void CPageTone::ToneModeChanged() {
  // While the record is held off, a change of panel leaves the image's record as it is.
  if (mSetToneDisabled.Get() > 0) return;
  CImage* image = nullptr;
  CImageView* view = nullptr;
  GetTargetImage(nullptr, &view);
  // Uses the image of the view, even when a separate target image has been set.
  image = view ? view->GetImage() : nullptr;
  if (image) {
    SToneInfo info;
    // This is where a newly picked mode enters the image's record; OnCalcToneCurve deliberately
    // carries the old mode over.
    GetToneInfo(info);
    image->SetToneInfo(&info, long(sizeof info));
  }
  if (sMainUI) sMainUI->UpdatePort();
}

// ---- messages

void CPageTone::ListenToMessage(MessageT message, void* ioParam) {
  // Only the controls' value messages carry a 32-bit value; the curve editor sends its byte
  // table, the histogram control a byte level.
  const auto value = [ioParam] { return UUI::MessageValue(ioParam); };
  switch (message) {
    case FOUR_CHAR("TnBC"):
    case FOUR_CHAR("TnGm"):
    case FOUR_CHAR("TnCv"):
      // A radio button also reports being turned off, with value 0. Only the one turned on may
      // switch the panel.
      if (!value()) return;
      SwitchPanel(message == FOUR_CHAR("TnBC") ? 134 : message == FOUR_CHAR("TnGm") ? 135 : 137);
      ToneModeChanged();
      return;
    case FOUR_CHAR("TnHg"):
      if (!value()) return;
      SwitchPanel(136);
      // Drops a separately set image and aims at the main view. This has to precede
      // ToneModeChanged, which finds its image through the target.
      SetTargetImage(nullptr, sMainUI ? sMainUI->GetImageView(false) : nullptr);
      UpdateHistogram(false);
      ToneModeChanged();
      return;
    case FOUR_CHAR("TnCn"):
      OnToneChannel(value());
      return;
    case FOUR_CHAR("TnBr"):
    case FOUR_CHAR("TnCo"):
      OnBrightnessContrast();
      return;
    case FOUR_CHAR("ArBr"):
      OnBrightnessArrow(value());
      return;
    case FOUR_CHAR("ArCr"):
      OnContrastArrow(value());
      return;
    case FOUR_CHAR("TnGa"):
      OnGamma();
      return;
    case FOUR_CHAR("ArrM"):
      OnGammaMGArrow(value());
      return;
    case FOUR_CHAR("ArrS"):
      OnGammaLFArrow(value());
      return;
    case FOUR_CHAR("Arrb"):
      OnPointArrow(0, value());
      return;
    case FOUR_CHAR("Arrm"):
      OnPointArrow(1, value());
      return;
    case FOUR_CHAR("Arrw"):
      OnPointArrow(2, value());
      return;
    case FOUR_CHAR("TnBe"):
    case FOUR_CHAR("TnCe"):
    case FOUR_CHAR("TnHB"):
    case FOUR_CHAR("TnHM"):
    case FOUR_CHAR("TnHW"):
    case FOUR_CHAR("TnMG"):
    case FOUR_CHAR("TnLF"):
      // Field edits are only announced here; the number is read when the field sends msg_Confirm.
      PostToneChange();
      return;
    case CLFEditText::msg_Confirm:
      OnConfirmDescriptor(static_cast<SConfParam*>(ioParam));
      return;
    case CHistControl::msg_ShadowChanged:
    case CHistControl::msg_MidtoneChanged:
    case CHistControl::msg_HighlightChanged:
      OnHistValueChanged(message, static_cast<const unsigned char*>(ioParam));
      return;
    case CHistControl::msg_TrackEnded:
      OnHistChanged();
      return;
    case FOUR_CHAR("TnSC"):
      OnSpecialToneCurve(value());
      return;
    case CCurveEditView::msg_CurveChanging:
      OnCustomCurve();
      return;
    case CCurveEditView::msg_CurveChanged:
      // The editor already holds the finished curve, so nothing is recalculated for the panel and
      // the image is updated straight away.
      OnCalcToneCurve(true);
      return;
    case FOUR_CHAR("TRes"):
      OnReset();
      return;
    case FOUR_CHAR("TReA"):
      OnAllReset();
      return;
    case FOUR_CHAR("TnAu"):
      OnAutoTone();
      return;
    case FOUR_CHAR("TnAb"):
      // Unlike 'TnAu', this message and 'TnAr' announce the change before the automatic tone work
      // starts.
      SendToneChange();
      OnAutoTone();
      return;
    case FOUR_CHAR("TnAr"):
      SendToneChange();
      OnAutoToneReset();
      return;
    case FOUR_CHAR("TnBB"):
      if (value()) OnBlackButton();
      return;
    case FOUR_CHAR("TnBM"):
      if (value()) OnMiddleButton();
      return;
    case FOUR_CHAR("TnBW"):
      if (value()) OnWhiteButton();
      return;
    case msg_PointColor:
      OnPointChanging(static_cast<Point*>(ioParam));
      return;
    case msg_PointSelect:
      if (ioParam) OnPointSelected(*static_cast<TRect<double>*>(ioParam));
      return;
    default:
      // What the page doesn't know itself is offered to the tone file buttons.
      HandleToneFileMessage(message);
      return;
  }
}

// Receives the messages that were queued. Setters called with now false end up here by way of
// PostCalcTone.
void CPageTone::HandleMessage(long message, unsigned long, unsigned long) {
  if (message == kMsgCalcTone) OnCalcTone();
  else if (message == kMsgCalcHistogram) OnCalcHistogram();
}

void CPageTone::PostToneChange() {
  CMessageSender* queue = CMessageSender::GetCurrentSender();
  // One waiting message is enough, so a burst of keystrokes leads to a single announcement.
  // Nothing is posted until the program is set up.
  if (!queue || !ProgramStarted() || queue->ContainsMessage(kMsgToneChanged, nullptr, nullptr)) return;
  queue->PostMessage(nullptr, kMsgToneChanged, 0, 0, 0);
}

void CPageTone::SendToneChange() {
  // Goes out directly, without the tests for a waiting message or a finished start that
  // PostToneChange makes.
  if (CMessageSender* queue = CMessageSender::GetCurrentSender()) queue->SendMessage(nullptr, kMsgToneChanged, 0, 0);
}

void CPageTone::PostCalcTone() {
  CMessageSender* queue = CMessageSender::GetCurrentSender();
  // The setters have stored their values already, so the one waiting message will work with the
  // newest of them.
  if (!queue || queue->ContainsMessage(kMsgCalcTone, nullptr, nullptr)) return;
  queue->PostMessage(nullptr, kMsgCalcTone, 0, 0, 0);
}

// ---- the change cycle

void CPageTone::OnCalcTone() {
  if (sMainUI) sMainUI->UpdatePort();
  // In curve mode the editor's curve is current and only the image needs it. In the other modes
  // the active channel's curve is recalculated first, and that path ends in OnCalcToneCurve by
  // itself.
  if (GetToneMode() == kToneModeCurve) OnCalcToneCurve(true);
  else RecomputeChannel(mChannel, true);
}

// With redraw false only the stored curve of the channel changes; with redraw true the three gamma
// view modes also draw and update the image. The curve editor branch never updates the image, so
// callers in that mode must call OnCalcToneCurve themselves.
void CPageTone::RecomputeChannel(short channel, bool redraw) {
  switch (GetToneMode()) {
    case kToneModeBrightness:
      CalcCurveFromBC(channel, redraw);
      return;
    case kToneModeGamma:
      CalcCurveFromGamma(channel, redraw);
      return;
    case kToneModePoints:
      CalcCurveFromBlackMiddleWhite(channel, redraw);
      return;
    default:
      if (mCurveEdit) mCurveEdit->GenerateCurve(channel, redraw);
      return;
  }
}

void CPageTone::CalcCurveFromBC(short channel, bool redraw) {
  unsigned char curve[256];
  // Gamma is fixed at 1.0, so the panel shows the effect of brightness and contrast alone. The
  // curve is for display; the image's 16-bit curves are built from the stored settings. Both
  // values are narrowed to a byte and must lie within 0 to 255.
  UImage::CurveFromBCG(curve, UInt8(mBrightness[channel]), UInt8(mContrast[channel]), 1.0, nullptr);
  mGammaViews[0]->SetCurve(channel, curve, false);
  if (!redraw) return;
  mGammaViews[0]->Draw(nullptr);
  OnCalcToneCurve(true);
}

void CPageTone::CalcCurveFromGamma(short channel, bool redraw) {
  unsigned char curve[256];
  // Brightness and contrast stay at their neutral 128, so this panel shows gamma alone.
  UImage::CurveFromBCG(curve, 128, 128, mGamma[channel], nullptr);
  mGammaViews[1]->SetCurve(channel, curve, false);
  if (!redraw) return;
  mGammaViews[1]->Draw(nullptr);
  OnCalcToneCurve(true);
}

void CPageTone::CalcCurveFromBlackMiddleWhite(short channel, bool redraw) {
  unsigned char curve[256];
  UImage::CurveFromBlackMiddleWhite(curve, mBlack[channel], mMiddle[channel], mWhite[channel], nullptr);
  mGammaViews[2]->SetCurve(channel, curve, true);
  if (!redraw) return;
  mGammaViews[2]->Draw(nullptr);
  OnCalcToneCurve(true);
}

// The values are stored in either case. With now false the calculation waits for the queue and
// redraw has no effect.
void CPageTone::SetBrightnessContrast(short channel, UInt32 brightness, UInt32 contrast, bool now, bool redraw) {
  mBrightness[channel] = brightness;
  mContrast[channel] = contrast;
  if (now) CalcCurveFromBC(channel, redraw);
  else PostCalcTone();
}

void CPageTone::SetGamma(short channel, double value, bool isReciprocal, bool now, bool redraw) {
  // Zero and negative values are ignored, which also keeps the divisions below from dividing by
  // zero.
  if (value <= 0) return;
  if (isReciprocal) {
    mReciprocalGamma[channel] = value;
    mGamma[channel] = 1.0 / value;
  } else {
    mGamma[channel] = value;
    mReciprocalGamma[channel] = 1.0 / value;
  }
  // Both are rounded after the division, so they are only nearly reciprocal: 1.8 is kept with
  // 0.56, and a reciprocal of 0.45 gives gamma 2.22.
  mGamma[channel] = RoundTo2(mGamma[channel]);
  mReciprocalGamma[channel] = RoundTo2(mReciprocalGamma[channel]);
  if (now) CalcCurveFromGamma(channel, redraw);
  else PostCalcTone();
}

void CPageTone::SetBlackMiddleWhitePoint(short channel, UInt32 black, UInt32 middle, UInt32 white, bool now,
                                         bool redraw) {
  mBlack[channel] = black;
  mMiddle[channel] = middle;
  mWhite[channel] = white;
  if (now) CalcCurveFromBlackMiddleWhite(channel, redraw);
  else PostCalcTone();
}

// ---- curves

void CPageTone::GetToneParam(SPageToneParam& param, long entries) {
  // Collects the settings of all channels. The curve pointers refer to the curve editor's own
  // tables, so the result is good only while the editor keeps them.
  std::memset(&param, 0, sizeof param);
  for (int c = 0; c < 4; ++c) {
    param.param.brightness[c] = mBrightness[c];
    param.param.contrast[c] = mContrast[c];
    param.param.gamma[c] = mGamma[c];
    param.param.black[c] = mBlack[c];
    param.param.middle[c] = mMiddle[c];
    param.param.white[c] = mWhite[c];
    const Point* points = nullptr;
    const short count = mCurveEdit ? mCurveEdit->GetPoints(short(c), &points) : 0;
    // The count is limited to 15 points, and the copy below relies on that limit.
    param.count[c] = std::min<short>(count, 15);
    for (short i = 0; i < param.count[c]; ++i) param.points[c][i] = points[i];
    if (mCurveEdit)
      param.param.curve[c] = entries > 256 ? static_cast<const void*>(mCurveEdit->GetGraphData16(short(c)))
                                           : static_cast<const void*>(mCurveEdit->GetGraphData(short(c)));
  }
  // Without an editor the curve is described by its two end points, as in the default parameters,
  // and the curve pointers stay null.
  if (!mCurveEdit) {
    for (int c = 0; c < 4; ++c) {
      param.count[c] = 2;
      param.points[c][0] = Point{0, 0};
      param.points[c][1] = Point{255, 255};
    }
  }
}

// The curve pointers are left out on purpose: the points describe the custom curve, and the same
// curve may lie at another address. Gammas are compared exactly.
bool CPageTone::EqualToneParam(const SPageToneParam& a, const SPageToneParam& b) {
  for (int c = 0; c < 4; ++c) {
    if (a.param.brightness[c] != b.param.brightness[c] || a.param.contrast[c] != b.param.contrast[c] ||
        a.param.gamma[c] != b.param.gamma[c] || a.param.black[c] != b.param.black[c] ||
        a.param.middle[c] != b.param.middle[c] || a.param.white[c] != b.param.white[c] || a.count[c] != b.count[c])
      return false;
    for (short i = 0; i < a.count[c]; ++i)
      if (a.points[c][i].h != b.points[c][i].h || a.points[c][i].v != b.points[c][i].v) return false;
  }
  return true;
}

void CPageTone::BuildToneCurves(SPageToneParam& param, bool histogram) {
  const bool sameAsLast = EqualToneParam(param, mLastParam);
  // Buffers of the last parameters serve as they are, unless histogram curves are asked for
  // that the last build did not make.
  if (sameAsLast && (!histogram || mLastHasHistogram)) return;
  // Untouched settings need no calculation. Buffer 6 fills both sets, so the histogram curves
  // count as made even if they weren't asked for.
  if (EqualToneParam(param, mDefaultParam)) {
    for (int i = 0; i < 6; ++i) std::copy(mBuffers[6].begin(), mBuffers[6].end(), mBuffers[i].begin());
    mLastParam = param;
    mLastHasHistogram = true;
    return;
  }
  // If only the histogram curves are missing, buffers 0 to 2 are already right and are left alone.
  if (!sameAsLast)
    UImage::MakeToneCurve(param.param, mBuffers[0].data(), mBuffers[1].data(), mBuffers[2].data(), long(kCurveEntries),
                          WindingParam());
  if (histogram) {
    // Histogram curves take in every setting except the black, middle and white points. When those
    // are neutral in all channels, both sets are equal and a copy will do.
    bool neutral = true;
    for (int c = 0; c < 4; ++c)
      neutral = neutral && param.param.black[c] == 0 && param.param.middle[c] == 128 && param.param.white[c] == 255;
    if (neutral) {
      for (int i = 0; i < 3; ++i) std::copy(mBuffers[i].begin(), mBuffers[i].end(), mBuffers[3 + i].begin());
    } else {
      // The copy shares the custom curve pointers with param; only the points are put back to
      // neutral.
      SPageToneParam flat = param;
      for (int c = 0; c < 4; ++c) {
        flat.param.black[c] = 0;
        flat.param.middle[c] = 128;
        flat.param.white[c] = 255;
      }
      UImage::MakeToneCurve(flat.param, mBuffers[3].data(), mBuffers[4].data(), mBuffers[5].data(),
                            long(kCurveEntries), WindingParam());
    }
  }
  // New settings without histogram curves clear the flag, because buffers 3 to 5 still belong to
  // the earlier settings.
  mLastHasHistogram = histogram || (sameAsLast && mLastHasHistogram);
  // The curve pointers copied here may refer to tables that vanish after the call, as with a
  // record. They must not be followed; EqualToneParam reads only the settings and points.
  mLastParam = param;
}

void CPageTone::GetToneCurve16(UInt16** r, UInt16** g, UInt16** b, UInt16** hr, UInt16** hg, UInt16** hb) {
  // A null record stands for the page's present settings.
  GetToneCurve16(nullptr, r, g, b, hr, hg, hb);
}

void CPageTone::GetToneCurve16(const void* record, UInt16** r, UInt16** g, UInt16** b, UInt16** hr, UInt16** hg,
                               UInt16** hb) {
  // The results point into the page's own buffers. Callers must not free them, and the next build
  // with other settings overwrites them.
  UInt16** outs[6] = {r, g, b, hr, hg, hb};
  for (int i = 0; i < 6; ++i)
    if (outs[i]) *outs[i] = mBuffers[i].data();
  // While calculation is held off, the caller still gets the pointers, with whatever the last
  // build left in the buffers.
  if (mCalcToneDisabled.Get() > 0) return;
  // Histogram curves are made only when all three are asked for.
  const bool histogram = hr && hg && hb;
  SPageToneParam param;
  if (!record) {
    GetToneParam(param, long(kCurveEntries));
    BuildToneCurves(param, histogram);
    return;
  }
  // A record: its own points make the custom curves, in buffers of this call.
  SToneInfo info;
  std::memcpy(&info, record, sizeof info);
  std::memset(&param, 0, sizeof param);
  std::vector<UInt16> curves[4];
  for (int c = 0; c < 4; ++c) {
    param.param.brightness[c] = info.brightness[c];
    param.param.contrast[c] = info.contrast[c];
    param.param.gamma[c] = info.gamma[c];
    param.param.black[c] = info.blackPoint[c];
    param.param.middle[c] = info.middlePoint[c];
    param.param.white[c] = info.whitePoint[c];
    // A count outside the range is pulled in: 0 becomes 2 and 20 becomes 15, so the loop stays
    // within the points.
    param.count[c] = SInt16(std::clamp<int>(info.pointCount[c], 2, 15));
    // A Point has its vertical part first, so v is given before h.
    for (short i = 0; i < param.count[c]; ++i)
      param.points[c][i] = Point{SInt16(info.points[c][i].v), SInt16(info.points[c][i].h)};
    // These tables must live until BuildToneCurves has returned, since param only points to them.
    curves[c].assign(kCurveEntries, 0);
    CCurveEditView::GenerateCurve16(curves[c].data(), param.points[c], param.count[c]);
    param.param.curve[c] = curves[c].data();
  }
  BuildToneCurves(param, histogram);
}

void CPageTone::OnCalcToneCurve(unsigned char redraw) {
  // Nothing at all happens while held off, so whoever holds it must call again after letting go.
  if (mCalcToneDisabled.Get() > 0) return;
  UInt16 *r, *g, *b, *hr, *hg, *hb;
  GetToneCurve16(&r, &g, &b, &hr, &hg, &hb);
  CImage* image = nullptr;
  CImageView* view = nullptr;
  GetTargetImage(&image, &view);
  if (!image) return;
  // The record and the curves are separate: with the record held off, the image still gets its new
  // curves.
  if (mSetToneDisabled.Get() <= 0) {
    SToneInfo info;
    GetToneInfo(info);
    // The kept record's mode changes only when the user picks another panel.
    if (const void* kept = image->GetToneInfo()) {
      SToneInfo old;
      std::memcpy(&old, kept, sizeof old);
      info.toneMode = old.toneMode;
    }
    image->SetToneInfo(&info, long(sizeof info));
  }
  // The histogram curves go in first because SetToneCurve carries the redraw flag.
  image->SetHistCurve(hr, hg, hb);
  image->SetToneCurve(r, g, b, redraw != 0);
  // Without redraw the image has its new curves, but neither the view nor the histogram is
  // refreshed.
  if (!redraw) return;
  if (sMainUI) sMainUI->RefreshImage(view);
  UpdateHistogram(false);
}

void CPageTone::GetMonitorGamma(double* out) {
  // The caller's array must have room for four values.
  for (int c = 0; c < 4; ++c) out[c] = mGamma[c];
}

// ---- channel

void CPageTone::OnToneChannel(SInt32 value) {
  // The popup counts from 1: value 3 means channel 2. Values outside the menu are limited to
  // channels 0 and 3.
  mChannel = SInt16(std::clamp<SInt32>(value - 1, 0, 3));
  UpdateControls();
  RecomputeCurve();
}

// Brings the visible panel to the active channel. Other panels stay behind until SwitchPanel
// notices the difference.
void CPageTone::UpdateControls() {
  const short c = mChannel;
  switch (GetToneMode()) {
    case kToneModeBrightness:
      mGammaViews[0]->SetActiveChannel(c);
      UpdateBCControls(c);
      return;
    case kToneModeGamma:
      mGammaViews[1]->SetActiveChannel(c);
      UpdateGammaControls(c);
      return;
    case kToneModePoints:
      mGammaViews[2]->SetActiveChannel(c);
      UpdateBlackMiddleWhiteControls(c, true);
      return;
    case kToneModeCurve: {
      mCurveEdit->SetActiveChannel(c);
      mCurveEdit->Draw(nullptr);
      if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(kSpecialPopup))) {
        // Without this, setting the popup would be broadcast and taken for the user's choice of a
        // special curve.
        StStopBroadcaster quiet(popup);
        popup->SetValue(mSpecialCurve[c]);
      }
      return;
    }
    default:
      return;
  }
}

void CPageTone::RecomputeCurve() {
  const short c = mChannel;
  if (GetToneMode() == kToneModeCurve) {
    // For a colour channel the other two are refreshed first and the active one last: channel 2
    // gives 1, 3, 2. Only the active one updates the image, so that happens once. For channel 0
    // the others are left alone.
    if (c != 0)
      for (short other = 1; other <= 3; ++other)
        if (other != c) mCurveEdit->GenerateCurve(other, true);
    mCurveEdit->GenerateCurve(c, true);
    OnCalcToneCurve(true);
    return;
  }
  if (c != 0)
    for (short other = 1; other <= 3; ++other)
      if (other != c) RecomputeChannel(other, false);
  RecomputeChannel(c, true);
}

// ---- resets

void CPageTone::ResetTone(short c, bool all) {
  CImage* image = nullptr;
  GetTargetImage(&image, nullptr);
  // The setters below update the image for the active channel, up to once per setting, and this
  // keeps it from being refreshed each time.
  StDisableRefresh noRefresh(image);
  // Only the active channel is on show, so the others are reset without drawing or touching
  // controls.
  const bool current = c == mChannel;
  // With all set, the settings of every panel are reset; otherwise just those of the panel
  // showing.
  if (all || mShownPanel == 137) {
    mCurveEdit->Reset(c);
    // The reset editor gets its two end points back before the curve is generated from them.
    mCurveEdit->AddPoint(c, Point{0, 0});
    mCurveEdit->AddPoint(c, Point{255, 255});
    mCurveEdit->GenerateCurve(c, current);
    mSpecialCurve[c] = 1;
    if (current)
      if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(kSpecialPopup))) {
        StStopBroadcaster quiet(popup);
        popup->SetValue(1);
      }
  }
  if (all || mShownPanel == 136) {
    SetBlackMiddleWhitePoint(c, 0, 128, 255, true, current);
    if (current) UpdateBlackMiddleWhiteControls(c, true);
  }
  if (all || mShownPanel == 134) {
    SetBrightnessContrast(c, 128, 128, true, current);
    if (current) UpdateBCControls(c);
  }
  if (all || mShownPanel == 135) {
    SetGamma(c, kDefaultGamma[c], false, true, current);
    if (current) UpdateGammaControls(c);
  }
}

void CPageTone::OnReset() {
  CImage* image = nullptr;
  GetTargetImage(&image, nullptr);
  {
    // The inner block ends the hold before OnCalcToneCurve below, so that its refresh gets
    // through.
    StDisableRefresh noRefresh(image);
    ResetTone(mChannel, false);
    if (mShownPanel == 136 && IsPicking()) EndPicking();
  }
  if (sMainUI) sMainUI->UpdatePort();
  OnCalcToneCurve(true);
}

void CPageTone::ToneAllReset() {
  CImage* image = nullptr;
  GetTargetImage(&image, nullptr);
  {
    // With the page deaf, setting the popups doesn't come back as messages; with calculation held
    // off, the sixteen setting changes don't reach the image one by one.
    StStopListener deaf(this);
    StDisableRefresh noRefresh(image);
    StDisableCalcTone noCalc(this);
    mChannel = 0;
    if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(kChannelPopup))) popup->SetValue(1);
    for (short c = 0; c < 4; ++c) ResetTone(c, true);
    if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(kSpecialPopup))) popup->SetValue(mSpecialCurve[0]);
    // All views are moved to channel 0, not only the visible one, so a later SwitchPanel finds no
    // difference.
    for (CGammaView* view : mGammaViews) view->SetActiveChannel(0);
    mCurveEdit->SetActiveChannel(0);
    if (IsPicking()) EndPicking();
  }
  // Has to stand outside the block, since OnCalcToneCurve returns at once while the hold lasts.
  RecomputeCurve();
}

// ---- the record

void CPageTone::GetDefaultToneInfo(SToneInfo& info) { UToneInfo::Default(info, UInt32(ColorMode())); }

void CPageTone::UpdateToneInfo(short channel) {
  CImage* image = nullptr;
  GetTargetImage(&image, nullptr);
  if (!image) return;
  const void* kept = image->GetToneInfo();
  if (!kept) {
    ToneAllReset();
    // Comes after the reset, which left channel 0 active and has stopped being deaf. Channel 2
    // sets the popup to 3, and its message makes OnToneChannel choose channel 2 again.
    if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(kChannelPopup))) popup->SetValue(channel + 1);
    return;
  }
  SToneInfo info;
  std::memcpy(&info, kept, sizeof info);
  SetToneInfo(info, channel, false);
}

// ---- numeric fields

void CPageTone::OnConfirmDescriptor(SConfParam* param) {
  if (!param || !param->field) return;
  // Passed on to the field handlers, so they know whether the user caused the confirmation.
  const bool report = param->byUser;
  bool refused = false;
  switch (param->field->GetPaneID()) {
    case FOUR_CHAR("TnBe"):
      refused = OnBrightnessField(param->field, report, true);
      break;
    case FOUR_CHAR("TnCe"):
      refused = OnBrightnessField(param->field, report, false);
      break;
    case FOUR_CHAR("TnHB"):
      refused = OnPointField(param->field, report, 0);
      break;
    case FOUR_CHAR("TnHM"):
      refused = OnPointField(param->field, report, 1);
      break;
    case FOUR_CHAR("TnHW"):
      refused = OnPointField(param->field, report, 2);
      break;
    case FOUR_CHAR("TnMG"):
      refused = OnGammaField(param->field, report, false);
      break;
    case FOUR_CHAR("TnLF"):
      refused = OnGammaField(param->field, report, true);
      break;
    default:
      return;
  }
  // Tells the sender that the entry was refused. Fields not listed above return earlier and leave
  // param as it was.
  param->handled = refused;
}
