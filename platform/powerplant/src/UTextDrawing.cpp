/*
 * Draws one line of text with the current port's font settings, cut to the box width on request
 * and placed left, centred or flush right.
 */
#include "UTextDrawing.h"

#include <algorithm>
#include <cstring>

#include "Appearance.h"

void UTextDrawing::DrawTruncatedWithJust(const void* text, SInt32 length, const Rect& box, SInt16 justification,
                                         bool truncate, TruncCode where) {
  if (!text || length <= 0) return;
  Str255 line;
  // The length byte of a Str255 cannot exceed 255, so longer text is cut here.
  line[0] = UInt8(std::min<SInt32>(length, 255));
  std::memcpy(line + 1, text, line[0]);
  const SInt16 width = SInt16(box.right - box.left);
  if (truncate) TruncString(width, line, where);
  const SInt16 drawn = StringWidth(line);
  SInt16 h = box.left;
  if (justification == teCenter)
    h = SInt16(box.left + (width - drawn) / 2);
  else if (justification == teFlushRight)
    h = SInt16(box.right - drawn);
  FontInfo info;
  GetFontInfo(&info);
  // Raises the baseline by the descent so that letters reaching below it stay inside the box.
  MoveTo(h, SInt16(box.bottom - info.descent));
  DrawString(line);
}
