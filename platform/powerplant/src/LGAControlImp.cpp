/*
 * Reads a control's kind, text traits and title from a stream, in that order, and passes them to
 * the longer Init, which here keeps the pane and kind.
 */
#include "LGAControlImp.h"

#include "LStream.h"

void LGAControlImp::Init(LControl* pane, LStream* stream) {
  SInt16 kind = 0, traits = 0;
  Str255 title;
  *stream >> kind >> traits;
  stream->ReadPString(title);
  Init(pane, kind, title, traits, 0);
}

void LGAControlImp::Init(LControl* pane, SInt16 kind, ConstStr255Param, ResIDT, SInt32) {
  mControlPane = pane;
  mControlKind = kind;
}
