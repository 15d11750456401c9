/*
 * Draws Pascal strings in the font and colour set by a text traits id. LCaption places one line by
 * the traits' justification, while LStaticText breaks the text at spaces into lines that all start
 * at the left edge.
 */
#include "LStaticText.h"

#include "CoreFoundation/CFString.h"
#include "Appearance.h"
#include "LStream.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "UTextTraits.h"

LCaption::LCaption(LStream* stream) : LPane(stream) {
  stream->ReadPString(mText);
  *stream >> mTxtrID;
}

void LCaption::DrawSelf() {
  Rect frame;
  CalcPortFrameRect(frame);
  StColorPenState pen;
  StTextState text;
  const SInt16 just = UTextTraits::SetPortTextTraits(mTxtrID);
  // A disabled caption is dimmed as the controls beside it are.
  if (!IsEnabled()) {
    const RGBColor dimmed = UGAColorRamp::GetColor(7);
    RGBForeColor(&dimmed);
  }
  // Measured after the traits are set, because the font metrics and widths are those of the port's
  // current font.
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 width = StringWidth(mText);
  SInt16 left = frame.left;
  // A text 40 wide in a frame from 10 to 110 starts at 10 + (100 - 40) / 2 = 40.
  if (just == teCenter) left = SInt16(frame.left + (frame.right - frame.left - width) / 2);
  else if (just == teFlushRight) left = SInt16(frame.right - width);
  MoveTo(left, SInt16(frame.top + info.ascent));
  DrawString(mText);
}

void LStaticText::DrawSelf() {
  Rect frame;
  CalcPortFrameRect(frame);
  StColorPenState pen;
  StTextState text;
  UTextTraits::SetPortTextTraits(mTxtrID);
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 lineHeight = SInt16(info.ascent + info.descent + info.leading);
  const SInt16 width = SInt16(frame.right - frame.left);
  const char* chars = reinterpret_cast<const char*>(mText + 1);
  const SInt16 length = mText[0];
  SInt16 start = 0;
  // The last line's leading may hang below the frame: with a line height of 12 and leading of 1,
  // two lines fit in 23 pixels.
  for (SInt16 top = frame.top; start < length && top + lineHeight <= frame.bottom + info.leading; top += lineHeight) {
    // The longest run of whole words from start that fits; a word wider than the frame alone.
    SInt16 end = start, fit = start;
    while (end < length) {
      SInt16 next = end;
      while (next < length && chars[next] == ' ') ++next;
      while (next < length && chars[next] != ' ') ++next;
      // The first word is taken without measuring, so each line moves start forward and the loop
      // ends.
      if (fit > start && TextWidth(chars, start, SInt16(next - start)) > width) break;
      fit = end = next;
    }
    MoveTo(frame.left, SInt16(top + info.ascent));
    DrawText(chars, start, SInt16(fit - start));
    start = fit;
    while (start < length && chars[start] == ' ') ++start;
  }
}
