/*
 * Draws the chosen theme frame where the host would have drawn itself, then lays the caption's
 * text over it. The stream gives the frame kind and title flag in that order, and each draw
 * message then passes through ExecuteSelf with the frame rectangle in ioParam.
 */
#include "CFrameAttachment.h"

#include "Appearance.h"
#include "LStaticText.h"
#include "LStream.h"
#include "UDrawingState.h"
#include "UTextTraits.h"

namespace {

Rect Inset(const Rect& r, SInt16 d) { return {SInt16(r.top + d), SInt16(r.left + d), SInt16(r.bottom - d), SInt16(r.right - d)}; }

}  // namespace

CFrameAttachment::CFrameAttachment(LStream* stream) : LAttachment(msg_DrawOrPrint, true) {
  UInt8 drawTitle = 0;
  *stream >> mFrameKind >> drawTitle;
  mDrawTitle = drawTitle != 0;
}

void CFrameAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  if (message != msg_DrawOrPrint || !ioParam) return;
  // Set before the kind is looked at, so an unknown kind draws no frame but still keeps the host
  // from drawing.
  SetExecuteHost(false);
  const Rect frame = *static_cast<const Rect*>(ioParam);
  const ThemeDrawState state = kThemeStateActive;
  switch (mFrameKind) {
    case 0: {
      Rect r = Inset(frame, 2);
      DrawThemeGenericWell(&r, state, true);
      break;
    }
    case 1: {
      Rect r = Inset(frame, 2);
      StColorPenState pen;
      Pattern white;
      BackPat(GetQDGlobalsWhite(&white));
      RGBColor whiteColour = {0xFFFF, 0xFFFF, 0xFFFF};
      RGBBackColor(&whiteColour);
      EraseRect(&r);
      DrawThemeEditTextFrame(&r, state);
      break;
    }
    case 2: DrawThemePrimaryGroup(&frame, state); break;
    case 3: DrawThemeListBoxFrame(&frame, state); break;
    default: break;
  }
  // A host that is not a caption gives null here and gets the frame without a title.
  auto* caption = dynamic_cast<LCaption*>(GetOwnerHost());
  if (!mDrawTitle || !caption) return;
  StColorPenState pen;
  StTextState text;
  const SInt16 just = UTextTraits::SetPortTextTraits(caption->GetTextTraitsID());
  Str255 title;
  caption->GetDescriptor(title);
  CFStringRef string = CFStringCreateWithPascalString(nullptr, title, CFStringGetSystemEncoding());
  if (!string) return;
  DrawThemeTextBox(string, kThemeSystemFont, state, true, &frame, just, nullptr);
  CFRelease(string);
}
