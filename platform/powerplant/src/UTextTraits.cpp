/*
 * Reads text traits from Txtr resources and applies them to the current port, returning the
 * justification for the caller to use when drawing.
 */
#include "UTextTraits.h"

#include <cstring>

#include "MacMemory.h"
#include "Resources.h"

namespace {

TextTraitsRecord SystemTraits() {
  TextTraitsRecord t = {};
  t.size = 12;
  t.mode = srcOr;
  return t;
}

}  // namespace

bool UTextTraits::Load(ResIDT traitsID, TextTraitsRecord& out) {
  // The defaults go in first, so a missing or short resource still leaves complete traits in out,
  // and the SetPortTextTraits that takes an ID can ignore the result.
  out = SystemTraits();
  if (traitsID == 0) return true;
  Handle h = GetResource(FOUR_CHAR("Txtr"), traitsID);
  if (!h) return false;
  const auto* p = reinterpret_cast<const UInt8*>(*h);
  const long n = GetHandleSize(h);
  auto u16 = [&](long at) { return UInt16(p[at] << 8 | p[at + 1]); };
  if (n >= 15) {
    out.size = SInt16(u16(0));
    out.style = SInt16(u16(2));
    out.justification = SInt16(u16(4));
    out.mode = SInt16(u16(6));
    out.color = {u16(8), u16(10), u16(12)};
    const long nameLength = p[14];
    // Copies the name with its length byte, and only if all of it lies in the resource: 20 bytes
    // allow a name of up to 5 characters.
    if (15 + nameLength <= n) std::memcpy(out.fontName, p + 14, size_t(nameLength) + 1);
  }
  ReleaseResource(h);
  return n >= 15;
}

SInt16 UTextTraits::SetPortTextTraits(const TextTraitsRecord& traits) {
  TextFont(0);
  TextSize(traits.size);
  TextFace(Style(traits.style));
  TextMode(traits.mode);
  RGBForeColor(&traits.color);
  return traits.justification;
}

SInt16 UTextTraits::SetPortTextTraits(ResIDT traitsID) {
  TextTraitsRecord traits;
  Load(traitsID, traits);
  return SetPortTextTraits(traits);
}
