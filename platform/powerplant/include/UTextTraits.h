// Text traits: 'Txtr' resources that set a port's font, size, style, justification and
// colour. Id 0 (or a missing resource) is the system font, black, left-justified.
//   'Txtr': i16 size, i16 style, i16 justification, i16 mode, u16 red green blue, pstr font name
#pragma once
#include "PP_Types.h"
#include "Quickdraw.h"

struct TextTraitsRecord {
  SInt16 size;
  SInt16 style;
  SInt16 justification;
  SInt16 mode;
  RGBColor color;
  Str255 fontName;
};

class UTextTraits {
 public:
  UTextTraits() = delete;
  // Sets the current port's text from the traits; answers their justification.
  static SInt16 SetPortTextTraits(ResIDT traitsID);
  static SInt16 SetPortTextTraits(const TextTraitsRecord& traits);
  // The traits of an id (the system's when it has none); false when the resource is missing.
  static bool Load(ResIDT traitsID, TextTraitsRecord& out);
};
