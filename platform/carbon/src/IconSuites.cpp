/*
 * Loads a 16 by 16 one-bit icon from an ics# resource and paints it pixel by pixel in the current
 * port. GetIconSuite copies 32 bytes of image and 32 bytes of mask into a new handle, so the suite
 * outlives the resource it came from. PlotIconSuite reads that handle, and the caller ends with
 * DisposeIconSuite.
 */
#include "IconSuites.h"

#include "MacMemory.h"
#include "Resources.h"

namespace {

constexpr int kSide = 16;
constexpr Size kIconBytes = 2 * kSide * kSide / 8;

// A row is two bytes with the leftmost pixel in the high bit: x 10, y 3 reads byte 7 shifted right
// by 5.
bool Bit(const UInt8* bits, int x, int y) { return (bits[y * 2 + x / 8] >> (7 - x % 8)) & 1; }

}  // namespace

OSErr GetIconSuite(IconSuiteRef* theIconSuite, SInt16 theResID, IconSelectorValue) {
  if (!theIconSuite) return paramErr;
  *theIconSuite = nullptr;
  Handle icon = GetResource(FOUR_CHAR("ics#"), theResID);
  if (!icon || GetHandleSize(icon) < kIconBytes) return resNotFound;
  Handle suite = NewHandle(kIconBytes);
  if (!suite) return memFullErr;
  BlockMoveData(*icon, *suite, kIconBytes);
  ReleaseResource(icon);
  *theIconSuite = suite;
  return noErr;
}

OSErr PlotIconSuite(const Rect* theRect, IconAlignmentType, IconTransformType transform, IconSuiteRef theIconSuite) {
  if (!theRect || !theIconSuite) return paramErr;
  const auto* image = reinterpret_cast<const UInt8*>(*theIconSuite);
  const UInt8* mask = image + kIconBytes / 2;
  RGBColor saved;
  GetForeColor(&saved);
  for (int y = 0; y < kSide && theRect->top + y < theRect->bottom; ++y)
    for (int x = 0; x < kSide && theRect->left + x < theRect->right; ++x) {
      if (!Bit(mask, x, y)) continue;
      UInt16 v = Bit(image, x, y) ? 0 : 0xFFFF;
      // Disabled turns black into 0x7FFF and leaves white alone.
      if (transform == kTransformDisabled) v = UInt16((v + 0xFFFFu) / 2);
      if (transform == kTransformSelected) v = UInt16(v / 2);
      const RGBColor c = {v, v, v};
      RGBForeColor(&c);
      const Rect dot = {SInt16(theRect->top + y), SInt16(theRect->left + x), SInt16(theRect->top + y + 1),
                        SInt16(theRect->left + x + 1)};
      PaintRect(&dot);
    }
  RGBForeColor(&saved);
  return noErr;
}

OSErr DisposeIconSuite(IconSuiteRef theIconSuite, Boolean) {
  if (theIconSuite) DisposeHandle(theIconSuite);
  return noErr;
}
