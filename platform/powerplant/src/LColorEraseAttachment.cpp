/*
 * Paints the rectangle that comes with the draw-or-print message in one colour, given directly or
 * read from a stream.
 */
#include "LColorEraseAttachment.h"

#include "LPane.h"
#include "LStream.h"
#include "UDrawingState.h"

LColorEraseAttachment::LColorEraseAttachment(const RGBColor& colour) : LAttachment(msg_DrawOrPrint), mColour(colour) {}

LColorEraseAttachment::LColorEraseAttachment(LStream* stream) : LAttachment(msg_DrawOrPrint), mColour{} {
  *stream >> mColour.red >> mColour.green >> mColour.blue;
}

void LColorEraseAttachment::ExecuteSelf(MessageT, void* ioParam) {
  const auto* frame = static_cast<const Rect*>(ioParam);
  if (!frame) return;
  // Puts the fore colour back afterwards, so the host's own drawing does not inherit mColour.
  StColorPenState pen;
  RGBForeColor(&mColour);
  PaintRect(frame);
}
