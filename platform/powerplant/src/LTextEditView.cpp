/*
 * Keeps a string with an insertion index and draws the text line by line, broken at carriage
 * returns. Setting text, typing, arrow keys and clicks all work on the same index, which must stay
 * between 0 and the text length because inserting and erasing use it as a position.
 */
#include "LTextEditView.h"

#include "LStream.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "UKeyFilters.h"
#include "UTextTraits.h"

LTextEditView::LTextEditView(LStream* stream) : LView(stream), LCommander(nullptr) {
  *stream >> mTxtrID;
  Str255 text;
  stream->ReadPString(text);
  // The first byte of a Pascal string is its length, so the characters start one byte later.
  SetTextPtr(reinterpret_cast<const char*>(text + 1), text[0]);
}

void LTextEditView::SetTextPtr(const char* text, size_t length) {
  mText.assign(text ? text : "", text ? length : 0);
  mInsertion = mText.size();
  Refresh();
}

Boolean LTextEditView::HandleKeyPress(const EventRecord& event) {
  const UInt16 c = UInt16(event.message & 0xFF);
  if (c == char_Backspace) {
    if (mInsertion > 0) mText.erase(--mInsertion, 1);
  } else if (c == char_LeftArrow || c == char_RightArrow) {
    if (c == char_LeftArrow && mInsertion > 0) --mInsertion;
    if (c == char_RightArrow && mInsertion < mText.size()) ++mInsertion;
    return true;
  } else if (c == char_Return || (c >= 0x20 && c != 0x7F && !(event.modifiers & cmdKey))) {
    mText.insert(mInsertion++, 1, char(c));
  } else {
    return LCommander::HandleKeyPress(event);
  }
  Refresh();
  return true;
}

void LTextEditView::ClickSelf(const SMouseDownEvent&) {
  mInsertion = mText.size();
  SwitchTarget(this);
}

void LTextEditView::DrawSelf() {
  StColorPenState pen;
  StTextState text;
  const RGBColor white = UGAColorRamp::GetColor(0);
  RGBBackColor(&white);
  Rect frame;
  CalcPortFrameRect(frame);
  EraseRect(&frame);
  UTextTraits::SetPortTextTraits(mTxtrID);
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 lineHeight = SInt16(info.ascent + info.descent + info.leading);
  SInt16 baseline = SInt16(frame.top + info.ascent);
  // The <= gives empty text, or the empty line after a final return, a pass of its own: "a\r" runs
  // with from at 0 and 2, then stops at 3.
  for (size_t from = 0; from <= mText.size() && baseline - info.ascent < frame.bottom; baseline += lineHeight) {
    size_t end = mText.find('\r', from);
    if (end == std::string::npos) end = mText.size();
    MoveTo(SInt16(frame.left + 2), baseline);
    DrawText(mText.data(), SInt16(from), SInt16(end - from));
    from = end + 1;
  }
}
