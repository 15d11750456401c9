#include "CpreProgDiolog.h"

#include <cstdio>
#include <cstring>

#include "Events.h"
#include "LControl.h"
#include "RaisedError.h"
#include "UUI.h"

namespace {

constexpr UInt32 kFullBarTicks = 30;

}  // namespace

void CpreProgDiolog::FinishCreate() {
  LDialogBox::FinishCreate();
  if (auto* bar = dynamic_cast<LControl*>(FindPaneByID(kProgressBar))) {
    bar->SetMaxValue(100);
    bar->SetMinValue(0);
    bar->SetValue(0);
  }
}

void CpreProgDiolog::SetProgress(SInt32 value, UInt32 max, Boolean percent) {
  LWindow* window = FindWindowByID(kLayoutID);
  if (!window) return;
  auto* bar = dynamic_cast<LControl*>(window->FindPaneByID(kProgressBar));
  if (bar && !percent && max != 0) bar->SetMaxValue(SInt32(max));
  // Nothing to measure against shows an empty bar rather than dividing by zero.
  UInt32 shown = UInt32(value);
  if (percent) shown = max == 0 ? 0 : UInt32(value) * 100u / max;
  if (bar) bar->SetValue(SInt32(shown));

  LPane* text = window->FindPaneByID(kPercentText);
  if (!text) return;
  Str255 wanted;
  wanted[0] = UInt8(std::snprintf(reinterpret_cast<char*>(wanted + 1), 254, "%lu%%", static_cast<unsigned long>(shown)));
  Str255 current;
  text->GetDescriptor(current);
  if (current[0] == wanted[0] && std::memcmp(current + 1, wanted + 1, wanted[0]) == 0) return;
  text->SetDescriptor(wanted);
  text->Refresh();
  UUI::UpdatePort(text);
  if (shown > 99) Delay(kFullBarTicks, nullptr);
}

// The dialog is no window of the driver's base: a click's errors are caught here.
void CpreProgDiolog::ClickInContent(const EventRecord& event) {
  CatchEventError([&] { LDialogBox::ClickInContent(event); });
}
