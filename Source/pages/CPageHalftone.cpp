/*
 * Keeps the halftone threshold the same in four places: the text field, the control, the
 * capability and the current image. A move of the control enters at OnThreshold, which updates the
 * field; typed text enters at OnConfirmThreshold, which checks the range and updates the control.
 * Both end in ApplyThreshold, which writes the capability and the image. Initialize must run
 * first, since it finds the capability whose range and value the other steps use.
 */
#include "CPageHalftone.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "CCapMgr.h"
#include "CCapRange.h"
#include "CImage.h"
#include "CLFEditText.h"
#include "CLumiformUI.h"
#include "CTwException.h"
#include "LControl.h"
#include "ShowMessage.h"
#include "StStopBroadcaster.h"
#include "UReanimator.h"
#include "UTwHelper.h"

CLumiformUI* CPageHalftone::sMainUI = nullptr;

namespace {
constexpr PaneIDT kField = FOUR_CHAR("HtST");
constexpr PaneIDT kControl = FOUR_CHAR("HtSS");
constexpr MessageT kReset = FOUR_CHAR("HtRs");
constexpr short kErrorOutOfRange = -20011;

// A capability word is TW_FIX32 bits; negative values give 0.
unsigned long WordToLevel(UInt32 word) {
  const float value = UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(word));
  return value > 0 ? static_cast<unsigned long>(std::trunc(value)) : 0;
}

void SetText(LPane* pane, unsigned long value) {
  if (!pane) return;
  const std::string text = std::to_string(value);
  Str255 p;
  // A Pascal string starts with its length; the digits of an unsigned long are far fewer than the
  // 255 characters it can hold.
  p[0] = UInt8(text.size());
  for (size_t i = 0; i < text.size(); ++i) p[1 + i] = UInt8(text[i]);
  pane->SetDescriptor(p);
}

std::string GetText(LPane* pane) {
  Str255 p = {0};
  if (pane) pane->GetDescriptor(p);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}
}  // namespace

void CPageHalftone::FinishCreateSelf() {
  LView::FinishCreateSelf();
  UReanimator::LinkListenerToControls(this, this, kListenerLinks);
}

void CPageHalftone::Initialize() {
  CCapMgr* caps = CCapMgr::GetCapMgr();
  if (!caps) CTwException::Throw(TWRC_FAILURE, TWCC_BADCAP);
  mThreshold = dynamic_cast<CCapRange*>(caps->GetCapability(ICAP_THRESHOLD, true));
  if (!mThreshold) CTwException::Throw(TWRC_FAILURE, TWCC_BADCAP);
  const unsigned long value = WordToLevel(UInt32(mThreshold->GetCurrentValue()));
  if (auto* control = dynamic_cast<LControl*>(FindPaneByID(kControl))) control->SetValue(SInt32(value));
  SetText(FindPaneByID(kField), value);
}

// Changes only what the page shows. The control is kept from broadcasting, so neither the
// capability nor the image is written.
void CPageHalftone::SetThreshold(unsigned long threshold) {
  SetText(FindPaneByID(kField), threshold);
  if (auto* control = dynamic_cast<LControl*>(FindPaneByID(kControl))) {
    StStopBroadcaster quiet(control);
    control->SetValue(SInt32(threshold));
  }
}

void CPageHalftone::ApplyThreshold(long value) {
  if (mThreshold) mThreshold->SetCurrentValue(UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(float(value))));
  CImage* image = sMainUI ? sMainUI->GetImage(false) : nullptr;
  if (!image) return;
  image->SetThreshold(static_cast<unsigned long>(value), true);
  sMainUI->RefreshImage(nullptr);
}

void CPageHalftone::OnThreshold() {
  auto* control = dynamic_cast<LControl*>(FindPaneByID(kControl));
  if (!control) return;
  const SInt32 value = control->GetValue();
  LPane* field = FindPaneByID(kField);
  // The field is rewritten only when its text differs, which avoids needless drawing during a
  // drag. The texts are compared, so "0128" is still replaced by "128".
  if (field && GetText(field) != std::to_string(value)) {
    SetText(field, static_cast<unsigned long>(value));
    field->Draw(nullptr);
  }
  ApplyThreshold(value);
}

unsigned char CPageHalftone::OnConfirmThreshold(unsigned char alert) {
  LPane* field = FindPaneByID(kField);
  if (!field || !mThreshold) return 1;
  const std::string text = GetText(field);
  // Text without leading digits gives 0 and "12x" gives 12, so the number alone cannot show that
  // the field was empty; the test below asks that separately.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  const unsigned long maximum = WordToLevel(mThreshold->GetMaxValue());
  const unsigned long minimum = WordToLevel(mThreshold->GetMinValue());
  // Compared unsigned, so a negative number lies above every maximum.
  const unsigned long asUnsigned = static_cast<unsigned long>(value);
  if (text.empty() || asUnsigned > maximum || asUnsigned < minimum) {
    if (alert) ShowMessage(kErrorOutOfRange, nullptr, 0);
    // A refused entry is replaced by the value still in the capability, and the 1 returned marks
    // the confirmation as handled.
    SetText(field, WordToLevel(UInt32(mThreshold->GetCurrentValue())));
    field->Refresh();
    return 1;
  }
  Str255 p;
  field->GetDescriptor(p);
  field->SetDescriptor(p);
  if (auto* control = dynamic_cast<LControl*>(FindPaneByID(kControl))) {
    // Otherwise the control's message would run OnThreshold and the image would be processed a
    // second time for the same value.
    StStopBroadcaster quiet(control);
    control->SetValue(SInt32(value));
  }
  ApplyThreshold(value);
  return 0;
}

void CPageHalftone::OnReset() {
  if (!mThreshold) return;
  // The control's own message carries the change to the field, the capability and the image.
  if (auto* control = dynamic_cast<LControl*>(FindPaneByID(kControl)))
    control->SetValue(SInt32(WordToLevel(UInt32(mThreshold->GetDefaultValue()))));
}

void CPageHalftone::ListenToMessage(MessageT message, void* ioParam) {
  if (message == kReset) {
    OnReset();
  } else if (message == kControl) {
    OnThreshold();
  } else if (message == CLFEditText::msg_Confirm) {
    // The answer goes back to the edit field through the record, so handled has to be set before
    // this method returns.
    auto* param = static_cast<SConfParam*>(ioParam);
    if (param && param->field && param->field->GetPaneID() == kField)
      param->handled = OnConfirmThreshold(param->byUser) != 0;
  }
}
