// Drawing of a rectangle into an offscreen world, copied onto the port that was current, with
// a transfer mode, at the end of the scope. The world takes the caller's local coordinates and
// starts erased in the back colour given, or in the port's theme drawing state.
#pragma once
#include "Quickdraw.h"

class StOffscreen {
 public:
  // Depth 0 takes the depth of the screen under the rectangle. Throws when no world can be
  // made; nothing has changed then.
  StOffscreen(const Rect& rect, short depth, CTabHandle table, GDHandle device, RGBColor* backColor,
              short transferMode);
  ~StOffscreen();
  StOffscreen(const StOffscreen&) = delete;
  StOffscreen& operator=(const StOffscreen&) = delete;

  GWorldPtr GetMacGWorld() const { return mGWorld; }

 private:
  GWorldPtr mGWorld = nullptr;
  Rect mRect;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
  SInt16 mTransferMode;
};
