/*
 * Cuts the tab control's shapes from one picture held in sTabsParts. Initialize has to run first:
 * until then DrawParts draws nothing and BuildPartsMask gives an empty region. Both turn a part
 * into its cell with GetPartsRect and into a same-size rectangle at the origin with AtOrigin, and
 * stop when the cell is empty. DrawPartsWithShadow is two DrawParts calls; RotateBits works on the
 * pixel maps it is given and needs no picture.
 */
#include "ULFDrawingUtils.h"

#include <cstring>

#include "LGWorld.h"
#include "MacMemory.h"
#include "Resources.h"
#include "UDrawingState.h"
#include "UException.h"

// Where each part lies in the tab parts picture, in the order of ETabsParts.
const SPartsPlace ULFDrawingUtils::sPartsPlace[kTabsPartsCount] = {
    {12, 20, 0, 0},   {12, 20, 12, 0},  {14, 20, 24, 0},  {20, 12, 38, 0},  {20, 12, 58, 0},  {20, 14, 38, 12},
    {20, 14, 58, 12}, {6, 6, 0, 20},    {6, 6, 6, 20},    {6, 6, 0, 26},    {6, 6, 6, 26},    {6, 6, 12, 20},
    {8, 6, 18, 20},   {6, 8, 12, 26},   {8, 8, 18, 26},   {0, 0, 0, 0},
};

LGWorld* ULFDrawingUtils::sTabsParts = nullptr;

namespace {

Rect AtOrigin(const Rect& r) { return {0, 0, SInt16(r.bottom - r.top), SInt16(r.right - r.left)}; }

}  // namespace

void ULFDrawingUtils::Initialize() {
  if (sTabsParts) return;
  PicHandle picture = GetPicture(kTabsPartsPictureID);
  if (!picture) {
    OSErr err = ResError();
    Throw_(err != noErr ? err : resNotFound);
  }
  Rect frame;
  QDGetPictureBounds(picture, &frame);
  try {
    // 32 bits deep, because BuildPartsMask reads four bytes for each pixel.
    auto* world = new LGWorld(frame, 32);
    if (world->BeginDrawing()) {
      DrawPicture(picture, &frame);
      world->EndDrawing();
    }
    // Set last, so a throw above leaves the pointer null and a later call can try again.
    sTabsParts = world;
  } catch (...) {
    ReleaseResource(reinterpret_cast<Handle>(picture));
    throw;
  }
  ReleaseResource(reinterpret_cast<Handle>(picture));
}

void ULFDrawingUtils::Terminate() {
  delete sTabsParts;
  sTabsParts = nullptr;
}

void ULFDrawingUtils::GetPartsRect(ETabsParts part, Rect& outRect) {
  const SPartsPlace& p = sPartsPlace[part >= 0 && part < kTabsPartsCount ? part : kTabsPartsEmpty];
  // kNorthTabShadow, 14 by 20 at h 24, v 0, gives top 0, left 24, bottom 20, right 38.
  outRect = {SInt16(p.v), SInt16(p.h), SInt16(p.v + p.height), SInt16(p.h + p.width)};
}

RgnHandle ULFDrawingUtils::BuildPartsMask(ETabsParts part) {
  RgnHandle rgn = NewRgn();
  if (!rgn) {
    OSErr err = MemError();
    Throw_(err != noErr ? err : memFullErr);
  }
  if (!sTabsParts) return rgn;  // nothing loaded: nothing to cover
  Rect p;
  GetPartsRect(part, p);
  const Rect l = AtOrigin(p);
  if (l.right == 0 || l.bottom == 0) return rgn;
  GWorldPtr bits = nullptr;
  if (OSErr err = NewGWorld(&bits, 1, &l, nullptr, nullptr, 0); err != noErr) {
    DisposeRgn(rgn);
    Throw_(err);
  }
  PixMapHandle parts = GetGWorldPixMap(sTabsParts->GetMacGWorld());
  PixMapHandle mask = GetGWorldPixMap(bits);
  const auto* src = reinterpret_cast<const UInt8*>(GetPixBaseAddr(parts));
  auto* dst = reinterpret_cast<UInt8*>(GetPixBaseAddr(mask));
  const long srcRow = GetPixRowBytes(parts), dstRow = GetPixRowBytes(mask);
  for (long y = 0; y < l.bottom; ++y)
    for (long x = 0; x < l.right; ++x) {
      // The first byte of a 32-bit pixel is no colour, so only red, green and blue are compared.
      const UInt8* px = src + (p.top + y) * srcRow + (p.left + x) * 4;
      // The leftmost pixel is the high bit: x 10 sets 0x20 in the row's byte 1.
      if (px[1] == 0 && px[2] == 0 && px[3] == 0) dst[y * dstRow + x / 8] |= UInt8(0x80 >> (x % 8));
    }
  OSErr err = BitMapToRegion(rgn, GetPortBitMapForCopyBits(bits));
  DisposeGWorld(bits);
  if (err != noErr) {
    DisposeRgn(rgn);
    Throw_(err);
  }
  return rgn;
}

void ULFDrawingUtils::DrawParts(ETabsParts part, const RGBColor& colour, const BitMap* destination,
                                const Rect& destRect, SInt16 mode, RgnHandle maskRegion) {
  if (!sTabsParts || !destination) return;
  StColorPenState pen;
  // CopyDeepMask colours its pixels through the port's colours, so they are reset to black on
  // white first.
  StColorPenState::Normalize();
  Rect p;
  GetPartsRect(part, p);
  const Rect l = AtOrigin(p);
  if (l.right == 0 || l.bottom == 0) return;
  RGBColor fill = colour;
  LGWorld* colourWorld = nullptr;
  try {
    colourWorld = new LGWorld(l, 32, useTempMem, nullptr, nullptr, &fill);
  } catch (const LException&) {
    colourWorld = new LGWorld(l, 32, 0, nullptr, nullptr, &fill);
  }
  // The solid colour is the source and the part's cell the mask; a destRect of another size scales
  // the shape.
  CopyDeepMask(GetPortBitMapForCopyBits(colourWorld->GetMacGWorld()),
               GetPortBitMapForCopyBits(sTabsParts->GetMacGWorld()), destination, &l, &p, &destRect, mode, maskRegion);
  delete colourWorld;
}

void ULFDrawingUtils::DrawPartsWithShadow(ETabsParts part, ETabsParts shadowPart, const RGBColor& colour,
                                          const BitMap* destination, const Rect& destRect, SInt16 mode) {
  // Both parts index the table directly here, so they have to be valid values below
  // kTabsPartsCount.
  const SPartsPlace& s = sPartsPlace[shadowPart];
  const Rect shadow = {SInt16(destRect.bottom - s.height), SInt16(destRect.right - s.width), destRect.bottom,
                       destRect.right};
  const RGBColor black = {0, 0, 0};
  // Drawn first, so that the body covers the shadow where they overlap.
  DrawParts(shadowPart, black, destination, shadow, mode, nullptr);
  const SPartsPlace& p = sPartsPlace[part];
  const Rect body = {destRect.top, destRect.left, SInt16(destRect.top + p.height), SInt16(destRect.left + p.width)};
  DrawParts(part, colour, destination, body, mode, nullptr);
}

void ULFDrawingUtils::RotateBits(PixMapHandle source, PixMapHandle destination, const Rect& sourceRect,
                                 const Rect& destRect) {
  if (!source || !destination) return;
  Rect sb, db;
  GetPixBounds(source, &sb);
  GetPixBounds(destination, &db);
  const auto* src = reinterpret_cast<const UInt8*>(GetPixBaseAddr(source));
  auto* dst = reinterpret_cast<UInt8*>(GetPixBaseAddr(destination));
  const long srcRow = GetPixRowBytes(source), dstRow = GetPixRowBytes(destination);
  // The loops run over destRect alone, so sourceRect has to be h wide and w high, and both must
  // lie inside their pixel maps.
  const long w = destRect.right - destRect.left, h = destRect.bottom - destRect.top;
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      // Destination rows walk source columns, and destination columns walk source rows from the
      // bottom up. For a source 3 wide and 2 high at the origin, destination x 0, y 0 reads the
      // bottom-left pixel and x 1, y 0 the top-left one.
      const long sx = sourceRect.left + y - sb.left, sy = sourceRect.bottom - 1 - x - sb.top;
      const long dx = destRect.left + x - db.left, dy = destRect.top + y - db.top;
      std::memcpy(dst + dy * dstRow + dx * 4, src + sy * srcRow + sx * 4, 4);
    }
}
