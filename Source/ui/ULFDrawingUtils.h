// Drawing utilities of the driver's tab control. Its rounded tab ends, panel corners and soft
// shadows are cut from one small grey-scale picture (the tab parts picture, 'PICT' 16100),
// kept in an offscreen: each part paints a colour through its cell used as a soft mask
// (black: the colour, white: nothing, grey: a blend), or gives the region of its pure black
// pixels. RotateBits turns a block of pixels a quarter turn for the titles of east tabs.
//
//   Initialize, Terminate       the picture loaded once, freed at disable
//   GetPartsRect                where a part lies in the picture
//   BuildPartsMask              the region of a part's black pixels, at (0, 0)
//   DrawParts, DrawPartsWithShadow
//   RotateBits
#pragma once
#include "Quickdraw.h"

class LGWorld;

enum ETabsParts : SInt16 {
  kNorthTabTLSlope = 0,
  kNorthTabBRSlope,
  kNorthTabShadow,
  kEastTabTLSlope,
  kEastTabBRSlope,
  kEastTabShadowTop,
  kEastTabShadowBottom,
  kPanelTLCorner,
  kPanelTRCorner,
  kPanelBLCorner,
  kPanelBRCorner,
  kPanelTLShadow,
  kPanelTRShadow,
  kPanelBLShadow,
  kPanelBRShadow,
  kTabsPartsEmpty,
  kTabsPartsCount
};

// One part's size and top-left corner in the picture.
struct SPartsPlace {
  SInt16 width;
  SInt16 height;
  SInt32 h;
  SInt32 v;
};

class ULFDrawingUtils {
 public:
  ULFDrawingUtils() = delete;
  static constexpr SInt16 kTabsPartsPictureID = 16100;

  // Loads the picture unless it is loaded; throws the resource error when it is missing.
  static void Initialize();
  // Frees the picture.
  static void Terminate();
  static void GetPartsRect(ETabsParts part, Rect& outRect);
  // A new region (the caller's) of the part's pure black pixels, its top left at (0, 0); an
  // empty one before Initialize.
  static RgnHandle BuildPartsMask(ETabsParts part);
  // Paints the colour into the destination at the rectangle, shaped by the part.
  static void DrawParts(ETabsParts part, const RGBColor& colour, const BitMap* destination, const Rect& destRect,
                        SInt16 mode, RgnHandle maskRegion);
  // The shadow part in black at the rectangle's bottom right, then the part in the colour at
  // its top left.
  static void DrawPartsWithShadow(ETabsParts part, ETabsParts shadowPart, const RGBColor& colour,
                                  const BitMap* destination, const Rect& destRect, SInt16 mode);
  // 32-bit pixels turned a quarter turn clockwise: the source's top edge becomes the
  // destination's right edge.
  static void RotateBits(PixMapHandle source, PixMapHandle destination, const Rect& sourceRect, const Rect& destRect);

  static const SPartsPlace sPartsPlace[kTabsPartsCount];
  static LGWorld* sTabsParts;
};
