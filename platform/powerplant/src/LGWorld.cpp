/*
 * Owns an offscreen GWorld from construction to destruction. BeginDrawing locks its pixels and
 * makes it the current port, EndDrawing returns to the saved port and device, and CopyImage
 * transfers the result. There is room for one saved port, so the Begin and End pairs must not be
 * nested.
 */
#include "LGWorld.h"

LGWorld::LGWorld(const Rect& bounds, SInt16 pixelDepth, GWorldFlags flags, CTabHandle colorTable, GDHandle device,
                 RGBColor* backColor)
    : mBounds(bounds) {
  ThrowIfOSErr_(NewGWorld(&mMacGWorld, pixelDepth, &bounds, colorTable, device, flags));
  if (!backColor || !BeginDrawing()) return;
  RGBBackColor(backColor);
  EraseRect(&mBounds);
  EndDrawing();
}

LGWorld::~LGWorld() {
  // Drawing still in progress is ended first, so the current port is not left pointing at a
  // disposed world.
  if (mDrawing) EndDrawing();
  DisposeGWorld(mMacGWorld);
}

SInt16 LGWorld::GetPixelDepth() const { return GetPixDepth(GetGWorldPixMap(mMacGWorld)); }

bool LGWorld::BeginDrawing() {
  // LockPixels fails when the pixel memory has been purged; the current port is then left as it
  // was.
  if (!LockPixels(GetGWorldPixMap(mMacGWorld))) return false;
  GetGWorld(&mSavePort, &mSaveDevice);
  SetGWorld(mMacGWorld, nullptr);
  mDrawing = true;
  return true;
}

void LGWorld::EndDrawing() {
  if (!mDrawing) return;
  SetGWorld(mSavePort, mSaveDevice);
  UnlockPixels(GetGWorldPixMap(mMacGWorld));
  mDrawing = false;
}

void LGWorld::CopyImage(GrafPtr destPort, const Rect& destRect, SInt16 xferMode, RgnHandle maskRegion) const {
  if (!destPort) return;
  CopyBits(GetPortBitMapForCopyBits(mMacGWorld), GetPortBitMapForCopyBits(destPort), &mBounds, &destRect, xferMode,
           maskRegion);
}
