// The rules of the tone page's fields, sliders, arrows and histogram control. Values shown in
// the controls are set with the page deaf, so that no control's message comes back into it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CCurveEditView.h"
#include "CGammaView.h"
#include "CHistControl.h"
#include "CImageValue.h"
#include "CLFEditText.h"
#include "CLumiformUI.h"
#include "CPageTone.h"
#include "LCommander.h"
#include "LControl.h"
#include "ShowMessage.h"
#include "StStopBroadcaster.h"
#include "StStopListener.h"

namespace {
constexpr short kErrorOutOfRange = -20011;
constexpr PaneIDT kPointFields[3] = {FOUR_CHAR("TnHB"), FOUR_CHAR("TnHM"), FOUR_CHAR("TnHW")};
constexpr PaneIDT kPointArrows[3] = {FOUR_CHAR("ArHB"), FOUR_CHAR("ArHM"), FOUR_CHAR("ArHW")};

std::string TextOf(LPane* pane) {
  Str255 p = {0};
  if (pane) pane->GetDescriptor(p);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// True when the text changed.
bool SetText(LPane* pane, const std::string& text) {
  if (!pane || TextOf(pane) == text) return false;
  Str255 p;
  p[0] = UInt8(std::min<size_t>(text.size(), 255));
  for (size_t i = 0; i < p[0]; ++i) p[1 + i] = UInt8(text[i]);
  pane->SetDescriptor(p);
  return true;
}

std::string Decimal2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A whole number with nothing after it; false for any other text.
bool ReadWhole(const std::string& text, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol skips leading blanks and takes a sign, so " 12" and "+5" pass while "12 " and "1.5"
  // fail on what is left over. A number too large for long comes back as the nearest limit, which
  // the callers' range tests then refuse.
  out = std::strtol(text.c_str(), &end, 10);
  return end && *end == 0;
}

bool ReadDecimal(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod also accepts words such as "inf" and "nan"; isfinite turns them away, since a NaN would
  // pass the callers' range comparisons.
  return end && *end == 0 && std::isfinite(out);
}

void SetControl(LView* view, PaneIDT id, SInt32 value) {
  if (auto* control = dynamic_cast<LControl*>(view->FindPaneByID(id))) control->SetValue(value);
}

// A missing control reads as 0, the same as a control standing at 0.
SInt32 ControlValue(LView* view, PaneIDT id) {
  auto* control = dynamic_cast<LControl*>(view->FindPaneByID(id));
  return control ? control->GetValue() : 0;
}

void MakeTarget(LView* view, PaneIDT id) {
  if (auto* field = dynamic_cast<LCommander*>(view->FindPaneByID(id))) LCommander::SwitchTarget(field);
}

void Refused(bool report) {
  if (report) ShowMessage(kErrorOutOfRange, nullptr, 0);
}
}  // namespace

// ---- brightness and contrast

void CPageTone::OnBrightnessContrast() {
  PostToneChange();
  // Both sliders are read whichever one moved; their values are already on the stored scale, with
  // 128 as the middle.
  SetBrightnessContrast(mChannel, UInt32(ControlValue(this, FOUR_CHAR("TnBr"))),
                        UInt32(ControlValue(this, FOUR_CHAR("TnCo"))), false, false);
  UpdateBCControls(mChannel);
  if (sMainUI) sMainUI->UpdatePort();
}

void CPageTone::OnBrightnessArrow(SInt32 value) {
  PostToneChange();
  // The arrows work on the stored scale like the sliders, so the value goes in without the offset
  // of 128 that the field needs.
  SetBrightnessContrast(mChannel, UInt32(value), mContrast[mChannel], false, false);
  MakeTarget(this, FOUR_CHAR("TnBe"));
  UpdateBCControls(mChannel);
  if (sMainUI) sMainUI->UpdatePort();
}

void CPageTone::OnContrastArrow(SInt32 value) {
  PostToneChange();
  SetBrightnessContrast(mChannel, mBrightness[mChannel], UInt32(value), false, false);
  MakeTarget(this, FOUR_CHAR("TnCe"));
  UpdateBCControls(mChannel);
  if (sMainUI) sMainUI->UpdatePort();
}

// Returns true when the text is refused, after putting the stored value back. The field shows the
// stored value less 128, so -127, 0 and 127 stand for 1, 128 and 255; a stored 0 cannot be typed.
// The field must not be null.
bool CPageTone::OnBrightnessField(CLFEditText* field, bool report, bool brightness) {
  const UInt32 stored = brightness ? mBrightness[mChannel] : mContrast[mChannel];
  long value = 0;
  if (!ReadWhole(TextOf(field), value) || value < -127 || value > 127) {
    Refused(report);
    SetText(field, std::to_string(long(stored) - 128));
    field->Refresh();
    return true;
  }
  // The text is written back in plain form, so "+5" becomes "5" even when the value itself is
  // unchanged.
  SetText(field, std::to_string(value));
  if (value != long(stored) - 128) {
    if (brightness) SetBrightnessContrast(mChannel, UInt32(value + 128), mContrast[mChannel], false, false);
    else SetBrightnessContrast(mChannel, mBrightness[mChannel], UInt32(value + 128), false, false);
    UpdateBCControls(mChannel);
  }
  field->SelectAll();
  if (sMainUI) sMainUI->UpdatePort();
  return false;
}

void CPageTone::UpdateBCControls(short channel) {
  StStopListener deaf(this);
  SetControl(this, FOUR_CHAR("TnBr"), SInt32(mBrightness[channel]));
  SetControl(this, FOUR_CHAR("TnCo"), SInt32(mContrast[channel]));
  SetControl(this, FOUR_CHAR("arBe"), SInt32(mBrightness[channel]));
  SetControl(this, FOUR_CHAR("arCe"), SInt32(mContrast[channel]));
  // Sliders and arrows above take the stored value, the two fields the signed one: a stored 140
  // reads 12. A field is redrawn only if its text changed.
  for (PaneIDT id : {FOUR_CHAR("TnBe"), FOUR_CHAR("TnCe")}) {
    const UInt32 v = id == FOUR_CHAR("TnBe") ? mBrightness[channel] : mContrast[channel];
    if (LPane* field = FindPaneByID(id); SetText(field, std::to_string(long(v) - 128))) field->Refresh();
  }
}

// ---- gamma

void CPageTone::OnGamma() {
  PostToneChange();
  // The slider counts in hundredths: 180 stands for a gamma of 1.80.
  SetGamma(mChannel, ControlValue(this, FOUR_CHAR("TnGa")) / 100.0, false, false, false);
  UpdateGammaControls(mChannel);
  if (sMainUI) sMainUI->UpdatePort();
}

void CPageTone::OnGammaMGArrow(SInt32 value) {
  OnGammaArrow(FOUR_CHAR("ArMG"), FOUR_CHAR("TnMG"), value, mGamma[mChannel]);
}

void CPageTone::OnGammaLFArrow(SInt32 value) {
  OnGammaArrow(FOUR_CHAR("ArLF"), FOUR_CHAR("TnLF"), value, mReciprocalGamma[mChannel]);
}

void CPageTone::OnGammaArrow(PaneIDT arrows, PaneIDT fieldID, SInt32 value, double stored) {
  {
    StStopListener deaf(this);
    // The arrows carry a direction rather than a value, so they go back to 0 after each click,
    // with the page deaf to that change.
    SetControl(this, arrows, 0);
  }
  MakeTarget(this, fieldID);
  // A step is one hundredth: from 1.80, a value of 1 or more leads to 1.81 and anything lower to
  // 1.79.
  const double next = RoundTo2(stored + (value >= 1 ? 0.01 : -0.01));
  // At either end of the range the click is dropped without a message, and the field keeps its
  // text.
  if (next < 0.1 || next > 10.0) return;
  auto* field = dynamic_cast<CLFEditText*>(FindPaneByID(fieldID));
  if (!field) return;
  SetText(field, Decimal2(next));
  field->Draw(nullptr);
  // No gamma is stored here: the new text is put in the field, drawn at once, and the field is
  // asked to confirm it like typed text.
  field->Confirm(false);
}

// One method serves gamma and its reciprocal. The range 0.1 to 10 suits both, since each limit is
// the reciprocal of the other. True means refused, with the stored value shown again.
bool CPageTone::OnGammaField(CLFEditText* field, bool report, bool reciprocal) {
  double& stored = reciprocal ? mReciprocalGamma[mChannel] : mGamma[mChannel];
  double value = 0;
  if (!ReadDecimal(TextOf(field), value) || value < 0.1 || value > 10.0) {
    Refused(report);
    SetText(field, Decimal2(stored));
    field->Refresh();
    return true;
  }
  CImageValue::OmitValue(value, 2);
  SetText(field, Decimal2(value));
  field->Refresh();
  // The values are compared as shown, to two places. A stored 0.5555 reads 0.56, and confirming
  // that text unchanged must not replace the finer value.
  if (Decimal2(value) != Decimal2(stored)) {
    SetGamma(mChannel, value, reciprocal, false, false);
    UpdateGammaControls(mChannel);
  }
  return false;
}

void CPageTone::UpdateGammaControls(short channel) {
  StStopListener deaf(this);
  // The small addition makes up for binary fractions: 100 * 1.15 comes out just under 115 and
  // would be cut to 114 without it.
  SetControl(this, FOUR_CHAR("TnGa"), SInt32(std::trunc(100 * mGamma[channel] + 1e-9)));
  if (LPane* field = FindPaneByID(FOUR_CHAR("TnMG")); SetText(field, Decimal2(mGamma[channel]))) field->Refresh();
  if (LPane* field = FindPaneByID(FOUR_CHAR("TnLF")); SetText(field, Decimal2(mReciprocalGamma[channel])))
    field->Refresh();
}

// ---- black, middle and white points

void CPageTone::LoadHistControl(short channel) {
  StStopBroadcaster quiet(mHistControl);
  mHistControl->SetShadow(UInt8(mBlack[channel]), 0);
  mHistControl->SetHighlight(UInt8(mWhite[channel]), 0);
  mHistControl->SetMidtone(UInt8(mMiddle[channel]), 1);
}

// Returns the value itself when it was stored. When refused, nothing is stored and the nearest
// allowed value comes back for the caller to set: with black at 20, a white of 25 returns 30. The
// gap of 10 leaves room for a middle point 5 away from both ends.
UInt32 CPageTone::SetWhitePoint(short c, UInt32 value, bool report, bool update) {
  if (value > 255 || value < mBlack[c] + 10) {
    Refused(report);
    return value > 255 ? 255 : mBlack[c] + 10;
  }
  {
    StStopBroadcaster quiet(mHistControl);
    mHistControl->SetHighlight(UInt8(value), 1);
  }
  // The middle is read from the control after its highlight has changed, not from mMiddle, so the
  // control must already hold the points of channel c.
  SetBlackMiddleWhitePoint(c, mBlack[c], mHistControl->GetMidtone(), value, false, false);
  if (update) UpdateBlackMiddleWhiteControls(c, false);
  return value;
}

// The counterpart of SetWhitePoint, with the same kind of result: with white at 200, a black of
// 195 is refused and 190 comes back.
UInt32 CPageTone::SetBlackPoint(short c, UInt32 value, bool report, bool update) {
  if (mWhite[c] < 10 || value > mWhite[c] - 10) {
    Refused(report);
    return mWhite[c] - 10;
  }
  {
    StStopBroadcaster quiet(mHistControl);
    mHistControl->SetShadow(UInt8(value), 1);
  }
  SetBlackMiddleWhitePoint(c, value, mHistControl->GetMidtone(), mWhite[c], false, false);
  if (update) UpdateBlackMiddleWhiteControls(c, false);
  return value;
}

// The middle keeps 5 levels from both ends: between black 20 and white 200 it may run from 25 to
// 195. At the smallest gap, black 20 and white 30, only 25 is left.
UInt32 CPageTone::SetMiddlePoint(short c, UInt32 value, bool report, bool update) {
  if (value < mBlack[c] + 5) {
    Refused(report);
    return mBlack[c] + 5;
  }
  if (value > mWhite[c] - 5) {
    Refused(report);
    return mWhite[c] - 5;
  }
  {
    StStopBroadcaster quiet(mHistControl);
    mHistControl->SetMidtone(UInt8(value), 1);
  }
  SetBlackMiddleWhitePoint(c, mBlack[c], mHistControl->GetMidtone(), mWhite[c], false, false);
  // Here the middle itself was set, so the controls are updated with rebase on; the black and
  // white setters pass false.
  if (update) UpdateBlackMiddleWhiteControls(c, true);
  return value;
}

void CPageTone::OnPointArrow(int which, SInt32 value) {
  PostToneChange();
  // A negative arrow value is held at 0 first; as an unsigned number -1 would become the largest
  // value there is.
  const UInt32 v = UInt32(std::max<SInt32>(value, 0));
  const UInt32 set = which == 0 ? SetBlackPoint(mChannel, v, false, true)
                     : which == 1 ? SetMiddlePoint(mChannel, v, false, true)
                                  : SetWhitePoint(mChannel, v, false, true);
  // Refused: the nearest allowed value stands instead.
  if (set != v) {
    if (which == 0) SetBlackPoint(mChannel, set, false, true);
    else if (which == 1) SetMiddlePoint(mChannel, set, false, true);
    else SetWhitePoint(mChannel, set, false, true);
    StStopListener deaf(this);
    SetControl(this, kPointArrows[which], SInt32(set));
  }
  MakeTarget(this, kPointFields[which]);
}

bool CPageTone::OnPointField(CLFEditText* field, bool report, int which) {
  const short c = mChannel;
  const UInt32 stored = which == 0 ? mBlack[c] : which == 1 ? mMiddle[c] : mWhite[c];
  long value = 0;
  const bool number = ReadWhole(TextOf(field), value);
  // The limits are signed here, so white - 10 can fall below zero and then refuses every black
  // value instead of wrapping round.
  const long black = long(mBlack[c]), white = long(mWhite[c]);
  const bool ok = number && (which == 0   ? value >= 0 && value <= white - 10
                             : which == 1 ? value >= black + 5 && value <= white - 5
                                          : value >= black + 10 && value <= 255);
  if (!ok) {
    Refused(report);
    SetText(field, std::to_string(stored));
    field->Refresh();
    return true;
  }
  // The same number written differently, such as "007" for 7, is only tidied up; no new curve is
  // calculated.
  if (UInt32(value) == stored) {
    SetText(field, std::to_string(stored));
    field->Refresh();
    return false;
  }
  if (which == 0) SetBlackPoint(c, UInt32(value), report, true);
  else if (which == 1) SetMiddlePoint(c, UInt32(value), report, true);
  else SetWhitePoint(c, UInt32(value), report, true);
  return false;
}

// Shows a level in its field and arrows but stores nothing; OnHistChanged takes the points over. A
// message that is neither shadow nor midtone counts as the highlight.
void CPageTone::OnHistValueChanged(MessageT message, const unsigned char* level) {
  if (!level) return;
  const int which = message == CHistControl::msg_ShadowChanged ? 0 : message == CHistControl::msg_MidtoneChanged ? 1 : 2;
  if (LPane* field = FindPaneByID(kPointFields[which]); SetText(field, std::to_string(unsigned(*level))))
    field->Draw(nullptr);
  StStopListener deaf(this);
  SetControl(this, kPointArrows[which], SInt32(*level));
}

// The three points are taken over together from the histogram control, and the curve is calculated
// from them once, after the last is stored.
void CPageTone::OnHistChanged() {
  PostToneChange();
  const short c = mChannel;
  mBlack[c] = mHistControl->GetShadow();
  mMiddle[c] = mHistControl->GetMidtone();
  mWhite[c] = mHistControl->GetHighlight();
  CalcCurveFromBlackMiddleWhite(c, true);
}

void CPageTone::UpdateBlackMiddleWhiteControls(short channel, bool rebase) {
  StStopListener deaf(this);
  SetControl(this, kPointArrows[0], SInt32(mBlack[channel]));
  SetControl(this, kPointArrows[1], SInt32(mMiddle[channel]));
  SetControl(this, kPointArrows[2], SInt32(mWhite[channel]));
  {
    StStopBroadcaster quiet(mHistControl);
    mHistControl->SetShadow(UInt8(mBlack[channel]), 1);
    mHistControl->SetHighlight(UInt8(mWhite[channel]), 1);
    // The midtone is set after both ends are in place. The caller's rebase flag decides how the
    // control takes it, and is true when the middle itself was chosen.
    mHistControl->SetMidtone(UInt8(mMiddle[channel]), rebase ? 1 : 0);
  }
  // The control's messages were stopped above, so it is drawn here directly rather than at the
  // next update.
  mHistControl->Draw(nullptr);
  const UInt32 values[3] = {mBlack[channel], mMiddle[channel], mWhite[channel]};
  for (int i = 0; i < 3; ++i)
    if (LPane* field = FindPaneByID(kPointFields[i]); SetText(field, std::to_string(values[i]))) field->Draw(nullptr);
}

// ---- custom curve

void CPageTone::OnSpecialToneCurve(SInt32 value) {
  PostToneChange();
  const short c = mChannel;
  // The old points go first and the two ends come back, so each preset starts from a straight
  // line; a value without a case below stays that line.
  mCurveEdit->Reset(c);
  mCurveEdit->AddPoint(c, Point{0, 0});
  mCurveEdit->AddPoint(c, Point{255, 255});
  mSpecialCurve[c] = UInt16(value);
  // Points as {output, input}.
  switch (value) {
    case 2:
      // Input 30 gives 103 and input 100 gives 195, so this preset lifts the dark levels most.
      mCurveEdit->AddPoint(c, Point{103, 30});
      mCurveEdit->AddPoint(c, Point{195, 100});
      break;
    case 3:
      // A single point below the line: input 155 gives 131, which darkens the middle levels.
      mCurveEdit->AddPoint(c, Point{131, 155});
      break;
    case 4:
      // Input 75 drops to 40 and input 175 rises to 225, so 100 input levels spread over 185 and
      // contrast grows.
      mCurveEdit->AddPoint(c, Point{40, 75});
      mCurveEdit->AddPoint(c, Point{225, 175});
      break;
    default:
      break;
  }
  mCurveEdit->DeselectHandle();
  mCurveEdit->GenerateCurve(c, true);
  OnCalcToneCurve(true);
}

void CPageTone::OnCustomCurve() {
  PostToneChange();
  // 5 marks a curve shaped by hand; OnSpecialToneCurve has no points for it.
  mSpecialCurve[mChannel] = 5;
  // Were the page to hear this change, OnSpecialToneCurve would reset the channel and wipe out the
  // points just edited.
  StStopListener deaf(this);
  SetControl(this, FOUR_CHAR("TnSC"), 5);
}
