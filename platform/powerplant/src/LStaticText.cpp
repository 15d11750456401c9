#include "LStaticText.h"

#include "CoreFoundation/CFString.h"
#include "Appearance.h"
#include "LStream.h"
#include "UDrawingState.h"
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
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 width = StringWidth(mText);
  SInt16 left = frame.left;
  if (just == teCenter) left = SInt16(frame.left + (frame.right - frame.left - width) / 2);
  else if (just == teFlushRight) left = SInt16(frame.right - width);
  MoveTo(left, SInt16(frame.top + info.ascent));
  DrawString(mText);
}
