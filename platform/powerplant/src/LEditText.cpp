#include "LEditText.h"

#include "Appearance.h"
#include "LStream.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "UTextTraits.h"

LEditText::LEditText(LStream* stream) : LPane(stream), LCommander(nullptr) {
  stream->ReadPString(mText);
  SInt16 maxChars = 255;
  UInt8 filter = 0;
  *stream >> mTxtrID >> maxChars >> filter;
  mMaxChars = UInt8(maxChars < 0 || maxChars > 255 ? 255 : maxChars);
  mFilter = filter == keyFilter_Integer ? keyFilter_Integer : keyFilter_Any;
}

Boolean LEditText::HandleKeyPress(const EventRecord& event) {
  const UInt8 c = UInt8(event.message & 0xFF);
  if (c == 8) {
    if (mText[0]) --mText[0];
    Refresh();
    return true;
  }
  if (c >= 28 && c <= 31) return true;  // arrows: there is no insertion point to move
  if (c < 0x20) return true;            // a field takes every key, the tab included
  if (mFilter == keyFilter_Integer && !(c >= '0' && c <= '9') && !(c == '-' && mText[0] == 0)) return true;
  if (mText[0] < mMaxChars) {
    mText[++mText[0]] = c;
    Refresh();
  }
  return true;
}

void LEditText::ClickSelf(const SMouseDownEvent&) { SwitchTarget(this); }

void LEditText::DrawSelf() {
  Rect frame;
  CalcPortFrameRect(frame);
  StColorPenState pen;
  StTextState text;
  RGBColor white = UGAColorRamp::GetColor(0);
  RGBForeColor(&white);
  PaintRect(&frame);
  DrawThemeEditTextFrame(&frame, IsActive() ? kThemeStateActive : kThemeStateInactive);
  UTextTraits::SetPortTextTraits(mTxtrID);
  FontInfo info;
  GetFontInfo(&info);
  MoveTo(SInt16(frame.left + 2), SInt16(frame.bottom - (frame.bottom - frame.top - info.ascent - info.descent) / 2 - info.descent));
  DrawString(mText);
}
